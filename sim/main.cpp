// qxr-sim: the simulated inverter on a pseudo-terminal.

#include "Kommandozeile.h"
#include "Portverzeichnis.h"
#include "Pty.h"
#include "Schubtakt.h"
#include "Umrichter.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>
#include <vector>

using namespace qxr::sim;

namespace {

// Set in the signal handler and polled by the main loop, hence the volatile sig_atomic_t.
volatile std::sig_atomic_t beenden = 0;
int weckerSchreiben = -1;
std::FILE* protokollZiel = stderr;

void signalEmpfangen(int)
{
    // The flag is set before the byte is written, so the loop finds it set once the pipe has woken
    // it.
    beenden = 1;
    // wakes the loop's poll; a write blocked on a full stderr returns EINTR
    const char b = 1;
    [[maybe_unused]] const ssize_t n = ::write(weckerSchreiben, &b, 1);
}

void protokolliere(const Umrichter::Protokolleintrag& e)
{
    std::FILE* f = protokollZiel;
    std::fprintf(f, "[%11.6f] %c", static_cast<double>(e.zeitUs) / 1e6, e.richtung);
    for (size_t i = 0; i < e.n; ++i)
        std::fprintf(f, " %02X", e.rahmen[i]);
    if (!e.vermerk.empty())
        std::fprintf(f, "  (%.*s)", static_cast<int>(e.vermerk.size()), e.vermerk.data());
    std::fputc('\n', f);
}

// One run of the program: lauf() sets up the pseudo-terminal, the link, the trace and the signals,
// schleife() carries bytes between the pseudo-terminal and the simulated device, and lauf() then
// takes everything down. All device times are microseconds since start_.
class Programm {
public:
    explicit Programm(const Programmoptionen& o)
        : o_(o), umrichter_(o.geraet, o.stoerungen), schub_(o.schubUs)
    {
    }

    int lauf()
    {
        std::string fehler;
        if (!pty_.oeffne(fehler)) {
            std::fprintf(stderr, "qxr-sim: %s\n", fehler.c_str());
            return 1;
        }
        const auto verzeichnis =
            portVerzeichnis(o_.portsDir, std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME"));
        // The link can only be made after the pseudo-terminal is open, because it needs the device
        // path.
        if (!link_.anlegen(verzeichnis, o_.com, pty_.geraet(), fehler)) {
            std::fprintf(stderr, "qxr-sim: %s\n", fehler.c_str());
            return 1;
        }
        if (!o_.protokollDatei.empty()) {
            protokollZiel = std::fopen(o_.protokollDatei.c_str(), "w");
            if (!protokollZiel) {
                std::fprintf(stderr, "qxr-sim: %s kann nicht geschrieben werden\n",
                             o_.protokollDatei.c_str());
                return 1;
            }
            // Line by line, so that a harness may read it while the device runs.
            std::setvbuf(protokollZiel, nullptr, _IOLBF, 0);
        }
        if (o_.ausfuehrlich || !o_.protokollDatei.empty())
            umrichter_.setProtokoll(protokolliere);

        int wecker[2];
        if (::pipe(wecker) != 0) {
            std::perror("qxr-sim: pipe");
            return 1;
        }
        // Both ends are non-blocking: the handler must not hang on a full pipe, and the loop that
        // empties the pipe relies on read failing once nothing is left.
        for (int fd : wecker)
            ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
        weckerLesen_ = wecker[0];
        // Must hold the descriptor before the handlers are installed, because a signal may arrive
        // right after that.
        weckerSchreiben = wecker[1];
        struct sigaction sa {};
        // No SA_RESTART is set, so blocking calls come back with EINTR instead of resuming.
        sa.sa_handler = signalEmpfangen;
        sigaction(SIGINT, &sa, nullptr);
        sigaction(SIGTERM, &sa, nullptr);
        sigaction(SIGHUP, &sa, nullptr);
        // Writing to a pipe whose reader has gone then returns an error instead of killing the
        // process, and the clean-up after the loop still runs.
        std::signal(SIGPIPE, SIG_IGN);

        start_ = std::chrono::steady_clock::now();
        std::printf("bereit COM%d %s %s\n", o_.com, pty_.geraet().c_str(), link_.pfad().c_str());
        // Into a pipe stdout is block-buffered; without the flush a waiting harness would not see
        // that the device is ready.
        std::fflush(stdout);

        const int ergebnis = schleife();
        // The link goes before the pseudo-terminal is closed, so that it does not point to a dead
        // device in between.
        link_.entfernen();
        pty_.schliesse();
        if (protokollZiel != stderr)
            std::fclose(protokollZiel);
        protokollZiel = stderr;
        if (!o_.zustandDatei.empty() && !zustandSchreiben())
            std::fprintf(stderr, "qxr-sim: %s kann nicht geschrieben werden\n", o_.zustandDatei.c_str());
        std::fprintf(stderr, "qxr-sim: beendet\n");
        return ergebnis;
    }

private:
    bool zustandSchreiben() const
    {
        // Whole or not at all: a harness reads it once the program has ended.
        const std::string neu = o_.zustandDatei + ".neu";
        std::FILE* f = std::fopen(neu.c_str(), "w");
        if (!f)
            return false;
        const std::string text = zustandText(umrichter_.zustand());
        const bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
        // fclose comes first in the condition, so the file is closed even after a short write, and
        // errors that only show when the buffer is flushed count too. The rename puts the finished
        // file in place in one step.
        if (std::fclose(f) != 0 || !ok || std::rename(neu.c_str(), o_.zustandDatei.c_str()) != 0) {
            std::remove(neu.c_str());
            return false;
        }
        return true;
    }

    int64_t jetztUs() const
    {
        return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() -
                                                                     start_)
            .count();
    }

    void schreibe()
    {
        // A write may take only part of the bytes; the rest stays queued. When nothing more goes
        // out the loop gives up, and schleife() asks for POLLOUT as long as bytes are pending.
        while (!ausstehend_.empty()) {
            const ssize_t n = ::write(pty_.master(), ausstehend_.data(), ausstehend_.size());
            if (n <= 0)
                break;
            ausstehend_.erase(ausstehend_.begin(), ausstehend_.begin() + n);
        }
        // Nobody reads the line: what the device sends into it is lost.
        constexpr size_t Grenze = 64 * 1024;
        // Keeps the newest bytes: with 70,000 pending, the oldest 4,464 go and 65,536 stay.
        if (ausstehend_.size() > Grenze)
            ausstehend_.erase(ausstehend_.begin(), ausstehend_.end() - static_cast<long>(Grenze));
    }

    int schleife()
    {
        std::vector<uint8_t> puffer(4096);
        // Whether the terminal's end is closed: what the device sends then is
        // lost, as on a serial line with nobody at the other end.
        bool getrennt = false;
        while (!beenden) {
            const int64_t jetzt = jetztUs();
            size_t n;
            bool neu = false;
            // Fetched even while the terminal's end is closed, so that the device's output is used
            // up at its proper time and does not pile up for the next one who opens the line.
            while ((n = umrichter_.ausgabe(jetzt, puffer.data(), puffer.size())) > 0) {
                neu = true;
                if (!getrennt)
                    ausstehend_.insert(ausstehend_.end(), puffer.begin(),
                                       puffer.begin() + static_cast<long>(n));
            }
            if (neu)
                schub_.abgegeben(jetzt);
            schreibe();

            // Hang up a moment after the last answer has left, so that the
            // terminal has read it before its end of the line goes dead.
            constexpr int64_t NachlaufUs = 100'000;
            const int64_t auflegen =
                umrichter_.auflegezeitUs() < 0 ? -1 : umrichter_.auflegezeitUs() + NachlaufUs;
            // Pending bytes hold the hang-up back, unless nobody is there to read them.
            if (auflegen >= 0 && jetzt >= auflegen && (ausstehend_.empty() || getrennt)) {
                std::fprintf(stderr, "qxr-sim: aufgelegt nach %d Antworten\n", umrichter_.antworten());
                return 0;
            }

            int64_t warte = 100'000; // the drive runs on while the line is quiet
            const int64_t naechste = schub_.weckzeit(umrichter_.naechsteAusgabeUs());
            // Each deadline can only shorten the wait, and one already past gives 0. With a byte
            // due in 30,000 us and the hang-up in 10,000 us, the wait goes from 100,000 to 30,000
            // to 10,000.
            if (naechste >= 0)
                warte = std::clamp<int64_t>(naechste - jetzt, 0, warte);
            if (auflegen >= 0)
                warte = std::clamp<int64_t>(auflegen - jetzt, 0, warte);
            if (getrennt)
                warte = std::min<int64_t>(warte, 20'000); // a closed end cannot be watched
            // poll ignores a negative descriptor. Left in, a closed end would report POLLHUP at
            // once every time and the loop would spin.
            pollfd pfd[2] = {{getrennt ? -1 : pty_.master(),
                              static_cast<short>(POLLIN | (ausstehend_.empty() ? 0 : POLLOUT)), 0},
                             {weckerLesen_, POLLIN, 0}};
            // ppoll takes nanoseconds, so waits below a millisecond are kept: 30,500 us become 0 s
            // and 30,500,000 ns.
            const timespec ts{static_cast<time_t>(warte / 1'000'000),
                              static_cast<long>(warte % 1'000'000) * 1000};
            if (ppoll(pfd, 2, &ts, nullptr) < 0) {
                // A signal interrupted the wait; going round again tests the flag and works out
                // new deadlines.
                if (errno == EINTR)
                    continue;
                std::perror("qxr-sim: poll");
                return 1;
            }
            if (pfd[1].revents & POLLIN) {
                char b[16];
                // Emptied completely, otherwise a leftover byte would end the next wait at once.
                while (::read(weckerLesen_, b, sizeof b) > 0) {
                }
            }
            if (pfd[0].revents & POLLIN) {
                const ssize_t k = ::read(pty_.master(), puffer.data(), puffer.size());
                // The clock is read again because jetzt dates from before the wait, and the device
                // must not be told that the bytes arrived earlier than they did.
                if (k > 0)
                    umrichter_.empfange(puffer.data(), static_cast<size_t>(k), jetztUs());
            }
            if (getrennt || (pfd[0].revents & POLLHUP)) {
                // While disconnected, the main poll skips the line and reports nothing about it.
                // This second poll with no timeout finds out whether someone has opened the other
                // end again.
                pollfd p{pty_.master(), POLLIN, 0};
                ::poll(&p, 1, 0);
                const bool jetztGetrennt = p.revents & POLLHUP;
                // Only on the change from open to closed; later rounds have nothing left to drop.
                if (jetztGetrennt && !getrennt) {
                    // drop what the terminal left unread
                    ::tcflush(pty_.master(), TCIOFLUSH);
                    ausstehend_.clear();
                }
                getrennt = jetztGetrennt;
            }
        }
        return 0;
    }

    Programmoptionen o_;
    Umrichter umrichter_;
    Schubtakt schub_;
    Pty pty_;
    Portlink link_;
    int weckerLesen_ = -1;
    std::chrono::steady_clock::time_point start_;
    // Bytes the device has put out that the pseudo-terminal has not yet accepted, oldest first.
    std::vector<uint8_t> ausstehend_;
};

} // namespace

int main(int argc, char** argv)
{
    Programmoptionen optionen;
    std::string fehler;
    if (!werteAus(std::vector<std::string>(argv + 1, argv + argc), optionen, fehler)) {
        std::fprintf(stderr, "qxr-sim: %s\n\n%s", fehler.c_str(), hilfetext().c_str());
        // 2 marks a bad command line; failures while running return 1.
        return 2;
    }
    if (optionen.hilfe) {
        std::fputs(hilfetext().c_str(), stdout);
        return 0;
    }
    return Programm(optionen).lauf();
}

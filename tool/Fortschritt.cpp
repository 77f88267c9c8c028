/*
 * Prints the progress of a running transfer to a stream, either as one terminal line that is
 * rewritten or as separate plain lines. start() resets the counters, stand() stores each new count
 * but prints only when enough time has passed, and ende() prints the last state regardless of
 * time. Calls to stand() or ende() outside a run do nothing.
 */
#include "Fortschritt.h"

#include <algorithm>
#include <cstdio>

namespace qxr::werkzeug {

namespace {

constexpr int kBalken = 24;
constexpr auto kTerminalTakt = std::chrono::milliseconds(100);
constexpr auto kZeilenTakt = std::chrono::seconds(5);

} // namespace

Fortschritt::Fortschritt(std::ostream& aus, bool terminal, bool still)
    : aus_(aus), terminal_(terminal), still_(still)
{
}

void Fortschritt::start(std::string titel, int gesamt, std::string einheit)
{
    // A run still open is finished first, so its last state is not lost.
    if (laeuft_)
        ende();
    titel_ = std::move(titel);
    einheit_ = std::move(einheit);
    gesamt_ = std::max(gesamt, 0);
    n_ = 0;
    // No count equals -1, so even a first count of 0 passes as new.
    gezeigtN_ = -1;
    laeuft_ = true;
    beginn_ = Uhr::now();
    gezeigt_ = beginn_;
    if (terminal_)
        zeigen(false);
}

void Fortschritt::stand(int n)
{
    if (!laeuft_)
        return;
    n_ = n;
    const auto jetzt = Uhr::now();
    // A plain line only when there is something new to say.
    if (!terminal_ && n_ == gezeigtN_)
        return;
    // Measured from the start at first, so a plain transfer shorter than 5 seconds prints only its
    // final line.
    if (jetzt - gezeigt_ >= (terminal_ ? std::chrono::duration_cast<Uhr::duration>(kTerminalTakt)
                                       : std::chrono::duration_cast<Uhr::duration>(kZeilenTakt))) {
        gezeigt_ = jetzt;
        zeigen(false);
    }
}

void Fortschritt::ende()
{
    if (!laeuft_)
        return;
    zeigen(true);
    laeuft_ = false;
}

std::string Fortschritt::zeile() const
{
    const double sekunden = std::chrono::duration<double>(Uhr::now() - beginn_).count();
    char rate[32] = "";
    // The rate is left out at the very start, where the tiny divisor would give wild numbers, and
    // below one per second.
    if (sekunden > 0.05 && n_ / sekunden >= 1)
        std::snprintf(rate, sizeof rate, "  %.0f/s", n_ / sekunden);
    std::string text = titel_;
    if (gesamt_ > 0) {
        const int prozent = std::clamp(n_ * 100 / gesamt_, 0, 100);
        if (terminal_) {
            // Rounded down: 7 of 20 is 35 percent, and 35 * 24 / 100 fills 8 of the 24 places.
            const int voll = prozent * kBalken / 100;
            text += "  [" + std::string(static_cast<size_t>(voll), '#') +
                    std::string(static_cast<size_t>(kBalken - voll), '.') + "]";
        }
        char zahl[64];
        std::snprintf(zahl, sizeof zahl, "  %3d %%  %d/%d ", prozent, n_, gesamt_);
        text += zahl;
    } else {
        text += "  " + std::to_string(n_) + " ";
    }
    text += einheit_;
    text += rate;
    return text;
}

void Fortschritt::zeigen(bool endgueltig)
{
    if (still_)
        return;
    gezeigtN_ = n_;
    if (terminal_) {
        // Carriage return, the line, the rest of the old line erased.
        aus_ << '\r' << zeile() << "\x1b[K";
        if (endgueltig)
            aus_ << '\n';
        aus_.flush();
        return;
    }
    aus_ << zeile() << '\n';
    aus_.flush();
}

} // namespace qxr::werkzeug

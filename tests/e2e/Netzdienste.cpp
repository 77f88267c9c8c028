/*
 * Provides the network side of the tests: a ser2net child process in front of serial devices, and
 * a relay that delays, stalls or adds to a TCP stream. The server is started on freshly chosen
 * ports and counts as ready once the kernel's socket table shows them all listening. The relay has
 * one thread accepting connections and one per connection; these share the end and stall flags,
 * the byte counter and, under a mutex, the bytes to be inserted.
 */
#include "e2e/Netzdienste.h"

#include <arpa/inet.h>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sstream>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace qxr::test {

namespace fs = std::filesystem;
using Uhr = std::chrono::steady_clock;

uint16_t freierPort()
{
    const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    // Binding to port 0 lets the kernel choose; getsockname tells which port it took.
    socklen_t l = sizeof a;
    ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &l);
    ::close(s);
    return ntohs(a.sin_port);
}

bool lauscht(uint16_t port)
{
    std::ifstream f("/proc/net/tcp");
    std::string zeile;
    // The first line of the table holds the column headings.
    std::getline(f, zeile);
    char gesucht[16];
    // The table writes ports as four upper-case hex digits, so 8080 is looked for as ":1F90".
    std::snprintf(gesucht, sizeof gesucht, ":%04X", port);
    while (std::getline(f, zeile)) {
        std::istringstream z(zeile);
        std::string nr, lokal, fern, zustand;
        z >> nr >> lokal >> fern >> zustand;
        // State 0A is a listening socket; the last five characters of the local address are the
        // colon and the port.
        if (zustand == "0A" && lokal.size() > 5 && lokal.substr(lokal.size() - 5) == gesucht)
            return true;
    }
    return false;
}

Ser2net::Ser2net(const std::string& geraet, Art art) : Ser2net(std::vector<std::string>{geraet}, art) {}

Ser2net::Ser2net(const std::vector<std::string>& geraete, Art art, int faeden) : art_(art), faeden_(faeden)
{
    char muster[] = "/tmp/qxr-ser2net-XXXXXX";
    if (::mkdtemp(muster) == nullptr)
        return;
    verzeichnis_ = muster;
    // A port taken between choosing and binding: choose again.
    for (int versuch = 0; versuch < 5 && !bereit_; ++versuch)
        starten(geraete);
}

void Ser2net::starten(const std::vector<std::string>& geraete)
{
    // An earlier attempt may have run out of time with its process still alive; it must go before
    // its configuration is overwritten.
    toeten();
    ports_.clear();
    std::ofstream cfg(verzeichnis_ + "/ser2net.yaml");
    for (size_t i = 0; i < geraete.size(); ++i) {
        ports_.push_back(freierPort());
        // One connection per device, with c0, c1 and so on as anchors, in the same order as
        // ports_, so that name(i) and port(i) belong to device i.
        cfg << "connection: &c" << i << "\n"
            << "  accepter: " << (art_ == Art::Rfc2217 ? "telnet(rfc2217),tcp," : "tcp,") << "127.0.0.1,"
            << ports_.back() << "\n"
            << "  connector: serialdev," << geraete[i] << ",115200n81,local\n";
    }
    cfg.close();
    const std::string konfig = verzeichnis_ + "/ser2net.yaml";
    const std::string pidDatei = verzeichnis_ + "/ser2net.pid";
    const std::string log = verzeichnis_ + "/ser2net.log";
    pid_ = ::fork();
    if (pid_ == 0) {
        // The child's output goes to a log in the folder; if the log cannot be opened, the server
        // runs on with the test's own output.
        const int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (fd >= 0) {
            ::dup2(fd, 1);
            ::dup2(fd, 2);
        }
        const std::string t = std::to_string(faeden_);
        if (faeden_ > 1)
            ::execlp("ser2net", "ser2net", "-n", "-u", "-t", t.c_str(), "-c", konfig.c_str(), "-P",
                     pidDatei.c_str(), static_cast<char*>(nullptr));
        else
            ::execlp("ser2net", "ser2net", "-n", "-u", "-c", konfig.c_str(), "-P", pidDatei.c_str(),
                     static_cast<char*>(nullptr));
        ::_exit(127);
    }
    if (pid_ < 0)
        return;
    // All ports must be listening within five seconds, asked every 20 ms.
    const auto frist = Uhr::now() + std::chrono::seconds(5);
    while (Uhr::now() < frist) {
        bool alle = true;
        for (uint16_t p : ports_)
            alle = alle && lauscht(p);
        if (alle) {
            bereit_ = true;
            return;
        }
        int status = 0;
        // The child has ended early, for instance with 127 when ser2net could not be run. It is
        // reaped here, so pid_ is cleared to keep toeten() from signalling a number that may since
        // belong to another process.
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            return;
        }
        ::usleep(20000);
    }
}

Ser2net::~Ser2net()
{
    // The process goes first, as its configuration, log and pid file lie in the folder removed
    // next.
    toeten();
    if (!verzeichnis_.empty()) {
        std::error_code ec;
        fs::remove_all(verzeichnis_, ec);
    }
}

std::string Ser2net::name(size_t i) const
{
    return std::string(art_ == Art::Rfc2217 ? "rfc2217://" : "tcp://") +
           "127.0.0.1:" + std::to_string(ports_[i]);
}

bool Ser2net::toeten()
{
    if (pid_ <= 0)
        return false;
    ::kill(pid_, SIGKILL);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
    bereit_ = false;
    return true;
}

// A round trip of 50 ms holds each chunk for 25 ms per direction; an odd value is rounded down, 25
// to 12.
DelayRelay::DelayRelay(uint16_t ziel, std::chrono::milliseconds rundlauf) : ziel_(ziel), halb_(rundlauf / 2)
{
    hoerer_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(hoerer_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::listen(hoerer_, 4);
    socklen_t l = sizeof a;
    ::getsockname(hoerer_, reinterpret_cast<sockaddr*>(&a), &l);
    port_ = ntohs(a.sin_port);
    // Started last, when the socket is listening and port_ is set.
    annahme_ = std::thread([this] { annehmen(); });
}

DelayRelay::~DelayRelay()
{
    ende_ = true;
    // Only the accepting thread adds to faeden_, so once it is joined the list cannot change under
    // the loop.
    annahme_.join();
    for (std::thread& f : faeden_)
        f.join();
    ::close(hoerer_);
}

void DelayRelay::einfuegen(std::vector<uint8_t> bytes)
{
    const std::lock_guard<std::mutex> s(sperre_);
    einfuegen_.insert(einfuegen_.end(), bytes.begin(), bytes.end());
}

void DelayRelay::annehmen()
{
    while (!ende_) {
        pollfd p{hoerer_, POLLIN, 0};
        // The 20 ms limit lets the loop notice ende_ even if nobody connects.
        if (::poll(&p, 1, 20) <= 0)
            continue;
        const int c = ::accept4(hoerer_, nullptr, nullptr, SOCK_CLOEXEC);
        if (c >= 0)
            faeden_.emplace_back([this, c] { verbindung(c); });
    }
}

void DelayRelay::verbindung(int client)
{
    const int server = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(ziel_);
    if (::connect(server, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        ::close(server);
        ::close(client);
        return;
    }
    // Without this, Nagle's algorithm could hold back small frames and add to the chosen delay.
    int an = 1;
    ::setsockopt(server, IPPROTO_TCP, TCP_NODELAY, &an, sizeof an);
    ::setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &an, sizeof an);
    struct Stueck {
        Uhr::time_point ab;
        std::vector<uint8_t> bytes;
    };
    // [0]: client to server, [1]: server to client.
    std::deque<Stueck> warteschlange[2];
    const int von[2] = {client, server};
    const int nach[2] = {server, client};
    bool offen[2] = {true, true};
    while (!ende_) {
        {
            const std::lock_guard<std::mutex> s(sperre_);
            if (!einfuegen_.empty()) {
                // Inserted bytes are due at once but join the end of the queue, so they wait
                // behind chunks from the server that are not yet due.
                warteschlange[1].push_back({Uhr::now(), std::move(einfuegen_)});
                // A moved-from vector has no guaranteed content; clearing it keeps the bytes from
                // going out twice.
                einfuegen_.clear();
            }
        }
        const auto jetzt = Uhr::now();
        for (int r = 0; r < 2; ++r) {
            // Stalling stops only the sending. Reading goes on, so the queues grow and are passed
            // on in order afterwards.
            while (!angehalten_ && !warteschlange[r].empty() && warteschlange[r].front().ab <= jetzt) {
                const auto& b = warteschlange[r].front().bytes;
                ::send(nach[r], b.data(), b.size(), MSG_NOSIGNAL);
                if (r == 0)
                    hin_ += b.size();
                warteschlange[r].pop_front();
            }
        }
        // One side gone and everything passed on: the other goes too.
        if ((!offen[0] && warteschlange[0].empty()) || (!offen[1] && warteschlange[1].empty()))
            break;
        pollfd p[2] = {{client, static_cast<short>(offen[0] ? POLLIN : 0), 0},
                       {server, static_cast<short>(offen[1] ? POLLIN : 0), 0}};
        ::poll(p, 2, 1);
        for (int r = 0; r < 2; ++r) {
            if (!(p[r].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            uint8_t puffer[4096];
            const ssize_t n = ::recv(von[r], puffer, sizeof puffer, 0);
            // End of stream or an error closes this direction for reading; what is queued is still
            // delivered.
            if (n <= 0) {
                offen[r] = false;
                continue;
            }
            // The due time is fixed on arrival: with a 50 ms round trip, a chunk read at 100 ms
            // leaves at 125 ms.
            warteschlange[r].push_back({Uhr::now() + halb_, std::vector<uint8_t>(puffer, puffer + n)});
        }
    }
    ::close(server);
    ::close(client);
}

} // namespace qxr::test

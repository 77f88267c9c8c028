/*
 * Runs one TCP connection over a non-blocking socket and hides the differences between POSIX and
 * Winsock behind small helpers. verbinden() must succeed first; it stores the socket in s_, which
 * senden(), empfangen(), lesbar() and the watch calls then use. When sending or receiving finds
 * the connection gone, the reason goes into verlust_ and further transfers fail at once, while the
 * socket stays open until schliessen(). Waiting is done in warten(), whose result tells ready
 * (above 0), time-out (0) and failure (below 0) apart.
 */
#include "platform/NetSocket.h"

#include <cstring>

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <cerrno>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace qxr {

namespace {

#ifdef _WIN32
using Sock = SOCKET;
const std::intptr_t kKein = static_cast<std::intptr_t>(INVALID_SOCKET);
int letzterFehler()
{
    return ::WSAGetLastError();
}
bool wartetNoch(int e)
{
    return e == WSAEWOULDBLOCK || e == WSAEINPROGRESS;
}
bool abgewiesen(int e)
{
    return e == WSAECONNREFUSED;
}
bool zurueckgesetzt(int e)
{
    return e == WSAECONNRESET || e == WSAECONNABORTED;
}
void zu(std::intptr_t s)
{
    ::closesocket(static_cast<Sock>(s));
}

// Winsock wants to be started once per process.
bool winsockBereit()
{
    // The start runs at the first call; later calls get its result, a failure included.
    static const bool bereit = [] {
        WSADATA d;
        return ::WSAStartup(MAKEWORD(2, 2), &d) == 0;
    }();
    return bereit;
}

int warten(std::intptr_t s, bool schreiben, int ms)
{
    WSAPOLLFD p{};
    p.fd = static_cast<Sock>(s);
    p.events = schreiben ? POLLWRNORM : POLLRDNORM;
    const int r = ::WSAPoll(&p, 1, ms);
    if (r > 0 && (p.revents & (POLLERR | POLLHUP | POLLNVAL)) && schreiben)
        return -1;
    return r;
}
#else
using Sock = int;
const std::intptr_t kKein = -1;
int letzterFehler()
{
    return errno;
}
bool wartetNoch(int e)
{
    // EINTR belongs here because a connect() cut short by a signal goes on in the background, and
    // a send() can simply be tried again.
    return e == EINPROGRESS || e == EAGAIN || e == EWOULDBLOCK || e == EINTR;
}
bool abgewiesen(int e)
{
    return e == ECONNREFUSED;
}
bool zurueckgesetzt(int e)
{
    return e == ECONNRESET || e == EPIPE || e == ECONNABORTED || e == ETIMEDOUT;
}
void zu(std::intptr_t s)
{
    ::close(static_cast<Sock>(s));
}
bool winsockBereit()
{
    return true;
}

int warten(std::intptr_t s, bool schreiben, int ms)
{
    pollfd p{static_cast<Sock>(s), static_cast<short>(schreiben ? POLLOUT : POLLIN), 0};
    int r;
    do
        r = ::poll(&p, 1, ms);
    while (r < 0 && errno == EINTR);
    // A failure flag counts as -1 just for writing. A reader gets the positive result, so that the
    // following recv() can fetch the last bytes and the reason.
    if (r > 0 && (p.revents & (POLLERR | POLLHUP | POLLNVAL)) && schreiben)
        return -1;
    return r;
}
#endif

std::string systemGrund(int e)
{
    if (abgewiesen(e))
        return "Verbindung abgewiesen";
    if (zurueckgesetzt(e))
        return "Verbindung zurueckgesetzt";
    return "Netzwerkfehler " + std::to_string(e);
}

// How the user wrote the address, so that a message names the one that failed.
std::string adresse(const std::string& host, uint16_t port)
{
    // A colon in the host means an IPv6 address: "::1" and port 4000 become "[::1]:4000".
    const bool v6 = host.find(':') != std::string::npos;
    return (v6 ? "[" + host + "]" : host) + ":" + std::to_string(port);
}

bool nichtBlockierend(std::intptr_t s)
{
#ifdef _WIN32
    u_long an = 1;
    return ::ioctlsocket(static_cast<Sock>(s), FIONBIO, &an) == 0;
#else
    const int flags = ::fcntl(static_cast<Sock>(s), F_GETFL);
    return flags >= 0 && ::fcntl(static_cast<Sock>(s), F_SETFL, flags | O_NONBLOCK) == 0;
#endif
}

} // namespace

NetSocket::NetSocket() : s_(kKein) {}

NetSocket::~NetSocket()
{
    schliessen();
}

bool NetSocket::offen() const
{
    return s_ != kKein;
}

bool NetSocket::verbinden(const std::string& host, uint16_t port, std::chrono::milliseconds frist,
                          std::string& grund, bool& hostFehlt)
{
    // An earlier connection ends here even if the new one fails.
    schliessen();
    hostFehlt = false;
    if (!winsockBereit()) {
        grund = "Netzwerk nicht verfuegbar";
        return false;
    }
    addrinfo hinweis{};
    hinweis.ai_family = AF_UNSPEC;
    hinweis.ai_socktype = SOCK_STREAM;
    hinweis.ai_protocol = IPPROTO_TCP;
    addrinfo* liste = nullptr;
    const std::string dienst = std::to_string(port);
    if (::getaddrinfo(host.c_str(), dienst.c_str(), &hinweis, &liste) != 0 || liste == nullptr) {
        hostFehlt = true;
        grund = "Rechner " + host + " nicht gefunden";
        return false;
    }
    // One deadline serves the whole list: with 5 s in all, an address refused after 2 s leaves 3 s
    // for the next.
    const auto ende = std::chrono::steady_clock::now() + frist;
    const std::string wohin = " (" + adresse(host, port) + ")";
    grund = "Verbindung abgewiesen" + wohin;
    for (addrinfo* a = liste; a != nullptr; a = a->ai_next) {
#ifdef _WIN32
        const std::intptr_t s =
            static_cast<std::intptr_t>(::socket(a->ai_family, a->ai_socktype, a->ai_protocol));
#else
        // Close-on-exec keeps programs started from here from inheriting the connection.
        const std::intptr_t s = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
#endif
        if (s == kKein || !nichtBlockierend(s)) {
            if (s != kKein)
                zu(s);
            grund = systemGrund(letzterFehler()) + wohin;
            continue;
        }
        int fehler = 0;
        if (::connect(static_cast<Sock>(s), a->ai_addr, static_cast<int>(a->ai_addrlen)) != 0) {
            fehler = letzterFehler();
            if (wartetNoch(fehler)) {
                const auto rest = std::chrono::duration_cast<std::chrono::milliseconds>(
                    ende - std::chrono::steady_clock::now());
                const int r = warten(s, true, static_cast<int>(rest.count() > 0 ? rest.count() : 0));
                // The shared deadline has passed, so the remaining addresses are not tried.
                if (r == 0) {
                    zu(s);
                    grund = "keine Antwort von " + adresse(host, port) + " innerhalb von " +
                            std::to_string(frist.count() / 1000) + " s";
                    ::freeaddrinfo(liste);
                    return false;
                }
                // The end of the wait does not tell whether the connect worked; SO_ERROR holds its
                // result, 0 for success.
                fehler = 0;
                socklen_t l = sizeof fehler;
                if (::getsockopt(static_cast<Sock>(s), SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&fehler),
                                 &l) != 0)
                    fehler = letzterFehler();
                // The poll saw a failure that SO_ERROR does not name; -1 keeps the socket from
                // passing as connected.
                if (fehler == 0 && r < 0)
                    fehler = -1;
            }
        }
        if (fehler != 0) {
            zu(s);
            grund = systemGrund(fehler) + wohin;
            continue;
        }
        // Frames are small and each waits for its answer: no batching.
        int an = 1;
        ::setsockopt(static_cast<Sock>(s), IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&an),
                     sizeof an);
#ifdef SO_NOSIGPIPE
        ::setsockopt(static_cast<Sock>(s), SOL_SOCKET, SO_NOSIGPIPE, &an, sizeof an);
#endif
        // s_ is set on full success alone, so offen() stays false after a failed attempt.
        s_ = s;
        verlust_.clear();
        grund.clear();
        ::freeaddrinfo(liste);
        return true;
    }
    ::freeaddrinfo(liste);
    return false;
}

long NetSocket::senden(const uint8_t* daten, size_t n, std::chrono::milliseconds frist)
{
    // A recorded loss stays until schliessen() or a new verbinden() clears it.
    if (!offen() || !verlust_.empty())
        return -1;
    const auto ende = std::chrono::steady_clock::now() + frist;
    size_t fertig = 0;
    while (fertig < n) {
#ifdef _WIN32
        const int r = ::send(static_cast<Sock>(s_), reinterpret_cast<const char*>(daten + fertig),
                             static_cast<int>(n - fertig), 0);
#else
        // Without MSG_NOSIGNAL a peer that has left could raise SIGPIPE, which ends the program by
        // default; this way send() fails with EPIPE.
        const ssize_t r = ::send(static_cast<Sock>(s_), daten + fertig, n - fertig, MSG_NOSIGNAL);
#endif
        if (r > 0) {
            // send() may take a part: if it takes 6 of 10 bytes, the next round offers the 4 from
            // daten + 6.
            fertig += static_cast<size_t>(r);
            continue;
        }
        const int e = letzterFehler();
        if (r < 0 && !wartetNoch(e)) {
            verlust_ = systemGrund(e);
            return -1;
        }
        const auto rest =
            std::chrono::duration_cast<std::chrono::milliseconds>(ende - std::chrono::steady_clock::now())
                .count();
        // Running out of time is no loss: the caller gets the count so far and has to keep the
        // rest itself.
        if (rest <= 0)
            break;
        if (warten(s_, true, static_cast<int>(rest)) < 0) {
            verlust_ = "Verbindung unterbrochen";
            return -1;
        }
    }
    return static_cast<long>(fertig);
}

long NetSocket::empfangen(uint8_t* ziel, size_t n)
{
    if (!offen() || !verlust_.empty())
        return -1;
#ifdef _WIN32
    const int r = ::recv(static_cast<Sock>(s_), reinterpret_cast<char*>(ziel), static_cast<int>(n), 0);
#else
    ssize_t r;
    do
        r = ::recv(static_cast<Sock>(s_), ziel, n, 0);
    while (r < 0 && errno == EINTR);
#endif
    if (r > 0) {
#ifdef TCP_QUICKACK
        // An answer that reaches the server in two pieces (a USB adapter's
        // packets) leaves it in two segments; a server that batches small
        // segments holds the second until the first is acknowledged, so a
        // delayed acknowledgement here would cost 40 ms per exchange. The
        // kernel drops the flag again by itself: set it after every read.
        int an = 1;
        ::setsockopt(static_cast<Sock>(s_), IPPROTO_TCP, TCP_QUICKACK, &an, sizeof an);
#endif
        return static_cast<long>(r);
    }
    // 0 is the peer's orderly end of the stream. A read of 0 bytes would look the same, so n must
    // be above 0.
    if (r == 0) {
        verlust_ = "Gegenstelle hat die Verbindung beendet";
        return -1;
    }
    const int e = letzterFehler();
    if (wartetNoch(e))
        return 0;
    verlust_ = systemGrund(e);
    return -1;
}

bool NetSocket::lesbar(std::chrono::milliseconds frist)
{
    // The peer leaving also makes the socket readable, so true may be followed by -1 from
    // empfangen(). A negative frist would wait without limit.
    return offen() && warten(s_, false, static_cast<int>(frist.count())) > 0;
}

void NetSocket::schliessen()
{
#ifdef _WIN32
    if (ereignis_ != nullptr) {
        // The event is detached before it is closed, so that Winsock no longer refers to it.
        if (offen())
            ::WSAEventSelect(static_cast<Sock>(s_), nullptr, 0);
        ::WSACloseEvent(static_cast<WSAEVENT>(ereignis_));
        ereignis_ = nullptr;
    }
#endif
    if (offen())
        zu(s_);
    // Marks the socket as closed, so that a second call, such as the destructor's, does not close
    // a number that may by then belong to something else.
    s_ = kKein;
    verlust_.clear();
}

int NetSocket::descriptor() const
{
#ifdef _WIN32
    return -1;
#else
    // Gives -1 while closed, as kKein is -1 here.
    return static_cast<int>(s_);
#endif
}

void* NetSocket::ereignis()
{
#ifdef _WIN32
    if (!offen())
        return nullptr;
    // One event serves repeated calls until schliessen() closes it; a handle obtained earlier is
    // invalid after that.
    if (ereignis_ == nullptr)
        ereignis_ = ::WSACreateEvent();
    if (ereignis_ == nullptr)
        return nullptr;
    // Selecting anew records a read that is already possible: the event
    // then fires at once, as the watch expects.
    ::WSAResetEvent(static_cast<WSAEVENT>(ereignis_));
    if (::WSAEventSelect(static_cast<Sock>(s_), static_cast<WSAEVENT>(ereignis_), FD_READ | FD_CLOSE) != 0)
        return nullptr;
    return ereignis_;
#else
    return nullptr;
#endif
}

} // namespace qxr

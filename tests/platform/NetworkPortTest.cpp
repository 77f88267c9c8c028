// The network port against a device server of the test's own on the
// loopback address: what goes over the connection, byte for byte.
#include "platform/NetworkPort.h"

#include "platform/PollLoop.h"
#include "platform/PortSwitch.h"
#include "platform/PosixSerialPort.h"
#include "platform/TelnetCodec.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

using qxr::NetworkPort;
using qxr::OpenFailure;
using qxr::TelnetCodec;
namespace LF = qxr::Leitungsfehler;

namespace {

using Bytes = std::vector<uint8_t>;
constexpr uint8_t IAC = TelnetCodec::IAC;

// One listening socket on 127.0.0.1 and the one connection it accepts.
class FakeServer {
public:
    FakeServer()
    {
        hoerer_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(hoerer_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(hoerer_, 1);
        socklen_t l = sizeof a;
        ::getsockname(hoerer_, reinterpret_cast<sockaddr*>(&a), &l);
        port = ntohs(a.sin_port);
    }
    ~FakeServer()
    {
        trennen();
        if (hoerer_ >= 0)
            ::close(hoerer_);
    }
    std::string name(const char* schema) const
    {
        return std::string(schema) + "127.0.0.1:" + std::to_string(port);
    }
    bool annehmen()
    {
        pollfd p{hoerer_, POLLIN, 0};
        if (::poll(&p, 1, 2000) <= 0)
            return false;
        c_ = ::accept(hoerer_, nullptr, nullptr);
        return c_ >= 0;
    }
    bool senden(const Bytes& b)
    {
        return ::send(c_, b.data(), b.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(b.size());
    }
    // Reads until n bytes came (or nothing more comes for a while).
    Bytes lesen(size_t n)
    {
        Bytes z;
        while (z.size() < n) {
            pollfd p{c_, POLLIN, 0};
            if (::poll(&p, 1, 2000) <= 0)
                break;
            uint8_t puffer[512];
            const ssize_t r = ::recv(c_, puffer, std::min(sizeof puffer, n - z.size()), 0);
            if (r <= 0)
                break;
            z.insert(z.end(), puffer, puffer + r);
        }
        return z;
    }
    void trennen()
    {
        if (c_ >= 0)
            ::close(c_);
        c_ = -1;
    }
    uint16_t port = 0;

private:
    int hoerer_ = -1;
    int c_ = -1;
};

// Reads from the port what has come, waiting on its descriptor, until n
// bytes or a loss; the flags met on the way are collected.
Bytes portLesen(qxr::SerialPort& port, size_t n, uint32_t& fehler)
{
    Bytes z;
    for (int runde = 0; runde < 200 && z.size() < n && !port.verloren(); ++runde) {
        pollfd p{port.descriptor(), POLLIN, 0};
        ::poll(&p, 1, 20);
        size_t wartend = 0;
        fehler |= port.clearErrors(wartend);
        if (wartend == 0)
            continue;
        Bytes stueck(wartend);
        const long r = port.read(stueck.data(), stueck.size());
        if (r > 0)
            z.insert(z.end(), stueck.begin(), stueck.begin() + r);
    }
    return z;
}

} // namespace

TEST(NetworkPort, Rfc2217GreetsSetsTheLineAndCarriesBytesBothWays)
{
    FakeServer server;
    NetworkPort port;
    TelnetCodec erwartet;
    Bytes gruss = erwartet.begruessung();
    const Bytes frage = erwartet.baudrateFragen();
    gruss.insert(gruss.end(), frage.begin(), frage.end());
    // Opening waits for the server's answer to its question (the round
    // trip): the server answers from a thread of its own.
    Bytes gelesen;
    std::thread gegenstelle([&] {
        if (!server.annehmen())
            return;
        gelesen = server.lesen(gruss.size());
        server.senden(
            {IAC, TelnetCodec::SB, TelnetCodec::COM_PORT, 101, 0, 0, 0x25, 0x80, IAC, TelnetCodec::SE});
    });
    const bool offen = port.open(server.name("rfc2217://"));
    gegenstelle.join();
    ASSERT_TRUE(offen);
    EXPECT_EQ(gelesen, gruss) << "greeting, then the baud rate asked";
    ASSERT_TRUE(port.configure(115200));
    const Bytes einstellungen = erwartet.einstellungen(115200);
    EXPECT_EQ(server.lesen(einstellungen.size()), einstellungen);

    const Bytes frame = {0x02, 0xFF, 0x10, 0x03};
    ASSERT_TRUE(port.write(frame.data(), frame.size()));
    EXPECT_EQ(server.lesen(5), (Bytes{0x02, 0xFF, 0xFF, 0x10, 0x03})) << "IAC doubled on the wire";

    // The server's own negotiation, a doubled IAC and a framing error.
    ASSERT_TRUE(server.senden({IAC, TelnetCodec::WILL, 1, 0x06, IAC, IAC, IAC, TelnetCodec::SB,
                               TelnetCodec::COM_PORT, 106, 0x08, IAC, TelnetCodec::SE, 0x15}));
    uint32_t fehler = 0;
    EXPECT_EQ(portLesen(port, 3, fehler), (Bytes{0x06, 0xFF, 0x15}));
    EXPECT_EQ(fehler, LF::Rahmen);
    EXPECT_EQ(server.lesen(3), (Bytes{IAC, TelnetCodec::DONT, 1})) << "the offered echo is refused";

    server.trennen();
    portLesen(port, 1, fehler);
    EXPECT_TRUE(port.verloren());
    EXPECT_EQ(port.verlustGrund(), "Gegenstelle hat die Verbindung beendet");
    EXPECT_FALSE(port.write(frame.data(), frame.size()));
}

TEST(NetworkPort, RawTcpCarriesEveryByteAsItIs)
{
    FakeServer server;
    NetworkPort port;
    ASSERT_TRUE(port.open(server.name("tcp://")));
    ASSERT_TRUE(server.annehmen());
    ASSERT_TRUE(port.configure(115200)) << "nothing to set on a raw connection";
    const Bytes frame = {0x02, 0xFF, 0xFA, 0x03};
    ASSERT_TRUE(port.write(frame.data(), frame.size()));
    EXPECT_EQ(server.lesen(4), frame);
    const Bytes antwort = {IAC, TelnetCodec::SB, 44, 106, 0x08, IAC, TelnetCodec::SE};
    ASSERT_TRUE(server.senden(antwort));
    uint32_t fehler = 0;
    EXPECT_EQ(portLesen(port, antwort.size(), fehler), antwort);
    EXPECT_EQ(fehler, 0u) << "no Telnet on a raw connection";
}

// The port takes what the server sent into a buffer of its own before the
// receive loop asks: its socket is then not readable while bytes wait, so
// a poll loop on it must not stand in for the receive tick.
TEST(NetworkPort, BytesThePortHoldsAreNotShownByItsDescriptor)
{
    FakeServer server;
    NetworkPort port;
    ASSERT_TRUE(port.open(server.name("tcp://")));
    ASSERT_TRUE(server.annehmen());
    ASSERT_TRUE(server.senden({1, 2, 3, 4, 5, 6}));
    uint32_t fehler = 0;
    size_t wartend = 0;
    for (int runde = 0; runde < 200 && wartend < 6; ++runde) {
        pollfd p{port.descriptor(), POLLIN, 0};
        ::poll(&p, 1, 20);
        fehler |= port.clearErrors(wartend);
    }
    ASSERT_EQ(wartend, 6u);
    uint8_t b[2];
    ASSERT_EQ(port.read(b, sizeof b), 2);
    pollfd p{port.descriptor(), POLLIN, 0};
    EXPECT_EQ(::poll(&p, 1, 0), 0) << "the socket is empty";
    fehler |= port.clearErrors(wartend);
    EXPECT_EQ(wartend, 4u) << "while the port holds four bytes";
    EXPECT_EQ(fehler, 0u);
    qxr::PollLoop loop;
    loop.an(port, [] {});
    EXPECT_FALSE(loop.ersetztTakt());
    loop.aus();
}

TEST(NetworkPort, OpeningFailsWithAGermanReason)
{
    int frei;
    {
        FakeServer weg;
        frei = weg.port; // closed again: nothing listens there now
    }
    const struct {
        std::string name;
        std::string grund;
    } faelle[] = {
        {"tcp://127.0.0.1:" + std::to_string(frei),
         "Verbindung abgewiesen (127.0.0.1:" + std::to_string(frei) + ")"},
        {"rfc2217://127.0.0.1:" + std::to_string(frei),
         "Verbindung abgewiesen (127.0.0.1:" + std::to_string(frei) + ")"},
        {"tcp://kein-rechner.invalid:7000", "Rechner kein-rechner.invalid nicht gefunden"},
        {"tcp://127.0.0.1", "Adresse ungueltig (rfc2217://RECHNER:PORT oder tcp://RECHNER:PORT)"},
    };
    for (const auto& f : faelle) {
        NetworkPort port;
        EXPECT_FALSE(port.open(f.name)) << f.name;
        EXPECT_FALSE(port.isOpen()) << f.name;
        EXPECT_EQ(port.lastOpenFailure().reason, OpenFailure::Reason::Unknown) << f.name;
        EXPECT_EQ(port.lastOpenFailure().detail, f.grund) << f.name;
    }
    // An IPv6 address keeps its brackets in the reason, whatever the reason
    // is on a machine without IPv6.
    NetworkPort v6;
    EXPECT_FALSE(v6.open("tcp://[::1]:" + std::to_string(frei)));
    const std::string grund = v6.lastOpenFailure().detail;
    const std::string ende = " ([::1]:" + std::to_string(frei) + ")";
    EXPECT_TRUE(grund.size() > ende.size() &&
                grund.compare(grund.size() - ende.size(), ende.size(), ende) == 0)
        << grund;
}

TEST(NetworkPort, TheSystemsPortOpensNetworkNamesOverTheNetworkAndTheRestLocally)
{
    FakeServer server;
    qxr::PortSwitch port(std::make_unique<qxr::PosixSerialPort>());
    ASSERT_TRUE(port.open(server.name("tcp://")));
    ASSERT_TRUE(server.annehmen());
    EXPECT_FALSE(port.lokal().isOpen());
    const Bytes b = {0x41};
    ASSERT_TRUE(port.write(b.data(), b.size()));
    EXPECT_EQ(server.lesen(1), b);
    EXPECT_FALSE(port.open("/dev/null"))
        << "a local name goes to the serial port, which takes only terminals";
    EXPECT_FALSE(port.isOpen());
    EXPECT_NE(port.lastOpenFailure().reason, OpenFailure::Reason::None);
}

/*
 * Checks the Telnet layer of a networked serial line and the port names that select it. Recorded
 * server streams pass through one helper, which collects payload, replies to the server and
 * line-error bits separately. Each table stream is decoded again at different cut points, so the
 * codec has to keep its state between calls. Outgoing data, greeting and line settings are
 * compared byte for byte, and the name tests work on strings without opening a port.
 */
#include "platform/TelnetCodec.h"

#include "platform/NetworkPort.h"
#include "platform/SerialPort.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using qxr::NetworkPort;
using qxr::TelnetCodec;
namespace LF = qxr::Leitungsfehler;

namespace {

using Bytes = std::vector<uint8_t>;
constexpr uint8_t IAC = TelnetCodec::IAC;
constexpr uint8_t SB = TelnetCodec::SB;
constexpr uint8_t SE = TelnetCodec::SE;
constexpr uint8_t CP = TelnetCodec::COM_PORT;

// What one stream yields. A single instance is handed to the codec for all pieces, so each call
// must add to these fields: an error bit found in an early piece has to survive the later ones.
struct Aufgenommen {
    Bytes nutzdaten;
    Bytes antworten;
    uint32_t fehler = 0;
};

// Feeds `strom` in pieces cut at the given boundaries.
Aufgenommen aufnehmen(const Bytes& strom, const std::vector<size_t>& schnitte, bool begruesst = true)
{
    TelnetCodec c;
    // The greeting's bytes are dropped, but the call matters: the codec remembers what it offered,
    // so a later DO for the COM port option counts as agreement and gets no reply.
    if (begruesst)
        c.begruessung();
    Aufgenommen a;
    size_t von = 0;
    // The stream's end is added as the last cut, so the tail is fed too, and an empty list feeds
    // everything in one call. Cuts must ascend, since bis - von is unsigned.
    std::vector<size_t> grenzen = schnitte;
    grenzen.push_back(strom.size());
    for (size_t bis : grenzen) {
        c.aufnehmen(strom.data() + von, bis - von, a.nutzdaten, a.antworten, a.fehler);
        von = bis;
    }
    return a;
}

} // namespace

TEST(TelnetCodec, TheLinesBytesGoOutWithEveryIacDoubled)
{
    const struct {
        Bytes ein;
        Bytes aus;
    } faelle[] = {
        {{}, {}},
        {{0x01, 0x02}, {0x01, 0x02}},
        {{0xFF}, {0xFF, 0xFF}},
        {{0x10, 0xFF, 0xFF, 0x20}, {0x10, 0xFF, 0xFF, 0xFF, 0xFF, 0x20}},
        {{0xFE, 0xFD, 0xFA, 0xF0}, {0xFE, 0xFD, 0xFA, 0xF0}}, // only IAC is special in data
    };
    for (const auto& f : faelle) {
        Bytes z;
        // Escaping needs no codec instance and no negotiated state. For example 10 FF FF 20 grows
        // from four bytes to six.
        TelnetCodec::verpacken(f.ein.data(), f.ein.size(), z);
        EXPECT_EQ(z, f.aus);
    }
}

// Every stream is fed whole, byte by byte and cut once at every boundary:
// a sequence split between two reads must read as the whole one.
TEST(TelnetCodec, StreamsFromTheServerReadTheSameWhereverTheyAreCut)
{
    // In a line-state message (106), 0x02 is overrun, 0x04 parity, 0x08 framing and 0x10 break;
    // the other bits must not be reported. So 0x61 gives no error, while 0xFF, sent doubled, gives
    // exactly those four.
    const struct {
        const char* name;
        Bytes strom;
        Bytes nutzdaten;
        Bytes antworten;
        uint32_t fehler;
    } faelle[] = {
        {"plain bytes", {0x02, 0x41, 0x03}, {0x02, 0x41, 0x03}, {}, 0},
        {"doubled IAC is one data byte", {0x01, IAC, IAC, 0x02}, {0x01, 0xFF, 0x02}, {}, 0},
        {"two doubled IACs", {IAC, IAC, IAC, IAC}, {0xFF, 0xFF}, {}, 0},
        {"framing error notified",
         {0x05, IAC, SB, CP, 106, 0x08, IAC, SE, 0x06},
         {0x05, 0x06},
         {},
         LF::Rahmen},
        {"overrun, parity and break at once",
         {IAC, SB, CP, 106, 0x02 | 0x04 | 0x10, IAC, SE},
         {},
         {},
         LF::Overrun | LF::Paritaet | LF::Break},
        {"line state without errors (data ready, shift register empty)",
         {IAC, SB, CP, 106, 0x01 | 0x40 | 0x20, IAC, SE, 0x07},
         {0x07},
         {},
         0},
        {"line state value 0xFF comes doubled",
         {IAC, SB, CP, 106, IAC, IAC, IAC, SE},
         {},
         {},
         LF::Overrun | LF::Paritaet | LF::Rahmen | LF::Break},
        {"modem state is no line error", {IAC, SB, CP, 107, 0x30, IAC, SE}, {}, {}, 0},
        {"the server's answer to the baud rate",
         {IAC, SB, CP, 101, 0, 1, 0xC2, 0, IAC, SE, 0x09},
         {0x09},
         {},
         0},
        {"option already agreed is not answered again", {IAC, TelnetCodec::DO, CP, 0x11}, {0x11}, {}, 0},
        {"echo offered is refused",
         {IAC, TelnetCodec::WILL, 1, 0x12},
         {0x12},
         {IAC, TelnetCodec::DONT, 1},
         0},
        {"unknown option asked for is refused",
         {IAC, TelnetCodec::DO, 24, 0x13},
         {0x13},
         {IAC, TelnetCodec::WONT, 24},
         0},
        {"no-operation between bytes", {0x01, IAC, 241, 0x02}, {0x01, 0x02}, {}, 0},
        {"foreign subnegotiation is skipped", {IAC, SB, 24, 1, IAC, SE, 0x03}, {0x03}, {}, 0},
    };
    for (const auto& f : faelle) {
        // The empty list feeds the stream whole, then comes one run per inner boundary, then one
        // with all cuts. The nine bytes of the framing-error case make 1 + 8 + 1 = 10 runs.
        std::vector<std::vector<size_t>> schnittarten = {{}};
        std::vector<size_t> einzeln;
        for (size_t i = 1; i < f.strom.size(); ++i) {
            schnittarten.push_back({i});
            einzeln.push_back(i);
        }
        schnittarten.push_back(einzeln);
        for (const auto& schnitte : schnittarten) {
            const Aufgenommen a = aufnehmen(f.strom, schnitte);
            std::string wo = std::string(f.name) + ", cut at";
            // Appended piece by piece: GCC 12 at -O3 takes " " + a number
            // for an overlapping copy.
            for (size_t s : schnitte) {
                wo += ' ';
                wo += std::to_string(s);
            }
            EXPECT_EQ(a.nutzdaten, f.nutzdaten) << wo;
            EXPECT_EQ(a.antworten, f.antworten) << wo;
            EXPECT_EQ(a.fehler, f.fehler) << wo;
        }
    }
}

TEST(TelnetCodec, NegotiationAnswersOnlyChanges)
{
    // Without a greeting: each wanted option is agreed once, however often
    // the server asks.
    const Bytes strom = {
        IAC, TelnetCodec::DO,   TelnetCodec::BINARY, IAC, TelnetCodec::DO, TelnetCodec::BINARY,
        IAC, TelnetCodec::WILL, TelnetCodec::SGA,    IAC, TelnetCodec::DO, CP};
    // Nothing was offered beforehand, so the first DO BINARY is answered with WILL and its
    // repetition with silence: four requests, three replies.
    const Aufgenommen a = aufnehmen(strom, {}, false);
    const Bytes erwartet = {IAC, TelnetCodec::WILL, TelnetCodec::BINARY,
                            IAC, TelnetCodec::DO,   TelnetCodec::SGA,
                            IAC, TelnetCodec::WILL, CP};
    EXPECT_EQ(a.antworten, erwartet);

    TelnetCodec c;
    c.begruessung();
    Bytes n, antworten;
    uint32_t f = 0;
    // Here the option was offered in the greeting. The refusal changes that state, so it is
    // confirmed with WONT.
    const Bytes verweigert = {IAC, TelnetCodec::DONT, CP};
    c.aufnehmen(verweigert.data(), verweigert.size(), n, antworten, f);
    EXPECT_FALSE(c.comPortAktiv()) << "a server without the option leaves the line as it is set up";
    EXPECT_EQ(antworten, (Bytes{IAC, TelnetCodec::WONT, CP}));
}

TEST(TelnetCodec, TheLineIsSetTo8N1WithoutFlowControlAndOnlyErrorsAreNotified)
{
    TelnetCodec c;
    // The rate goes out high byte first: 115200 is 0x0001C200. The mask 0x1E is 0x02 + 0x04 + 0x08
    // + 0x10, the four error bits that the decoder reports.
    const Bytes erwartet = {
        IAC, SB, CP, 1,  0x00, 0x01, 0xC2, 0x00, IAC, SE, // 115200
        IAC, SB, CP, 2,  8,    IAC,  SE,                  // 8 data bits
        IAC, SB, CP, 3,  1,    IAC,  SE,                  // no parity
        IAC, SB, CP, 4,  1,    IAC,  SE,                  // 1 stop bit
        IAC, SB, CP, 5,  1,    IAC,  SE,                  // no flow control
        IAC, SB, CP, 5,  8,    IAC,  SE,                  // DTR on
        IAC, SB, CP, 5,  12,   IAC,  SE,                  // RTS off
        IAC, SB, CP, 10, 0x1E, IAC,  SE,                  // overrun, parity, framing, break
        IAC, SB, CP, 11, 0,    IAC,  SE,                  // no modem state
    };
    EXPECT_EQ(c.einstellungen(115200), erwartet);
    // A rate with a 0xFF byte: doubled inside the subnegotiation too.
    const Bytes rate = c.einstellungen(0x0000FF00);
    // A rate command normally takes 10 bytes. The rate 00 00 FF 00 becomes 00 00 FF FF 00, hence
    // 11; undoubled, the FF would read as the start of a command.
    EXPECT_EQ(Bytes(rate.begin(), rate.begin() + 11), (Bytes{IAC, SB, CP, 1, 0, 0, IAC, IAC, 0, IAC, SE}));
}

TEST(TelnetCodec, TheGreetingOffersBinaryNoGoAheadAndTheComPortOption)
{
    TelnetCodec c;
    const Bytes g = c.begruessung();
    const Bytes erwartet = {IAC, TelnetCodec::WILL, 0, IAC, TelnetCodec::DO,   0, IAC, TelnetCodec::WILL, 3,
                            IAC, TelnetCodec::DO,   3, IAC, TelnetCodec::WILL, CP};
    EXPECT_EQ(g, erwartet);
}

TEST(NetworkPort, PortNamesAndTheAddressesTheyGive)
{
    // Host and port are compared only for valid names. The scheme ignores case, ports run from 1
    // to 65535, and an IPv6 host needs brackets because its own colons would hide where the port
    // begins.
    const struct {
        const char* name;
        bool gueltig;
        bool telnet;
        const char* host;
        uint16_t port;
    } faelle[] = {
        {"rfc2217://127.0.0.1:7000", true, true, "127.0.0.1", 7000},
        {"RFC2217://lift-12.local:2001", true, true, "lift-12.local", 2001},
        {"tcp://127.0.0.1:65535", true, false, "127.0.0.1", 65535},
        {"tcp://[::1]:4001/", true, false, "::1", 4001},
        {"tcp://127.0.0.1", false, false, "", 0},
        {"tcp://127.0.0.1:0", false, false, "", 0},
        {"tcp://127.0.0.1:65536", false, false, "", 0},
        {"tcp://127.0.0.1:70a", false, false, "", 0},
        {"tcp://:7000", false, false, "", 0},
        {"tcp://::1:7000", false, false, "", 0},
        {"telnet://127.0.0.1:7000", false, false, "", 0},
        {"/dev/ttyUSB0", false, false, "", 0},
        {"COM3", false, false, "", 0},
    };
    for (const auto& f : faelle) {
        const auto a = NetworkPort::adresse(f.name);
        ASSERT_EQ(a.has_value(), f.gueltig) << f.name;
        if (!a)
            continue;
        EXPECT_EQ(a->telnet, f.telnet) << f.name;
        EXPECT_EQ(a->host, f.host) << f.name;
        EXPECT_EQ(a->port, f.port) << f.name;
    }
    // A round trip the user gives, where opening cannot measure it.
    const struct {
        // Leaving rtt out gives 0, the same as rtt=0. An empty, non-numeric or too large value, or
        // an unknown option, makes the whole name invalid instead of being ignored.
        const char* name;
        int rundlauf; // -1: not a valid name
    } rtt[] = {
        {"tcp://127.0.0.1:4001", 0},           {"tcp://127.0.0.1:4001?rtt=150", 150},
        {"rfc2217://127.0.0.1:4001?rtt=0", 0}, {"tcp://127.0.0.1:4001?rtt=", -1},
        {"tcp://127.0.0.1:4001?rtt=1x", -1},   {"tcp://127.0.0.1:4001?rtt=99999", -1},
        {"tcp://127.0.0.1:4001?zeit=150", -1},
    };
    for (const auto& f : rtt) {
        const auto a = NetworkPort::adresse(f.name);
        ASSERT_EQ(a.has_value(), f.rundlauf >= 0) << f.name;
        if (a) {
            EXPECT_EQ(a->rundlauf.count(), f.rundlauf) << f.name;
            EXPECT_EQ(a->port, 4001) << f.name;
        }
    }
    EXPECT_TRUE(NetworkPort::istNetzname("tcp://x"));
    EXPECT_FALSE(NetworkPort::istNetzname("/dev/tcp/x"));
}

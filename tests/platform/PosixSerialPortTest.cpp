#include "platform/PosixSerialPort.h"

#include "support/Pty.h"

#include <algorithm>
#include <gtest/gtest.h>

using qxr::PosixSerialPort;
using qxr::test::lesbar;
using qxr::test::Pty;

namespace {

using Bytes = std::vector<uint8_t>;

struct PtyPort : ::testing::Test {
    Pty pty;
    PosixSerialPort port;

    void SetUp() override
    {
        ASSERT_TRUE(pty.ok());
        ASSERT_TRUE(port.open(pty.slave));
        ASSERT_TRUE(port.configure(115200));
    }

    // Waits until the port holds n bytes; returns what it holds.
    size_t warteAuf(size_t n)
    {
        size_t wartend = 0;
        for (int i = 0; i < 50 && wartend < n; ++i) {
            lesbar(port.descriptor(), 40);
            port.clearErrors(wartend);
        }
        return wartend;
    }
};

TEST_F(PtyPort, CarriesBytesBothWaysUnchanged)
{
    // Bytes a cooked terminal would change: CR, LF, XON/XOFF, ^C, 0xFF.
    const Bytes anfrage{0x43, 0x04, 0x0D, 0x0A, 0x11, 0x13, 0x03, 0xFF};
    ASSERT_TRUE(port.write(anfrage.data(), anfrage.size()));
    EXPECT_EQ(pty.lesen(anfrage.size()), anfrage);

    const Bytes antwort{0x47, 0x0D, 0x0A, 0x00, 0x11, 0x13, 0x03, 0x7F, 0xFF};
    ASSERT_TRUE(pty.schreiben(antwort));
    ASSERT_EQ(warteAuf(antwort.size()), antwort.size());
    Bytes gelesen(32);
    EXPECT_EQ(port.read(gelesen.data(), gelesen.size()), static_cast<long>(antwort.size()));
    gelesen.resize(antwort.size());
    EXPECT_EQ(gelesen, antwort);
    EXPECT_TRUE(pty.lesen(1, 50).empty()) << "no echo";
}

TEST_F(PtyPort, ReadsOnlyWhatHasArrivedAndNeverWaits)
{
    uint8_t b[8];
    EXPECT_EQ(port.read(b, sizeof b), 0);
    size_t wartend = 99;
    EXPECT_EQ(port.clearErrors(wartend), 0u) << "a pseudo-terminal keeps no error counters";
    EXPECT_EQ(wartend, 0u);
    EXPECT_FALSE(port.verloren());
}

TEST_F(PtyPort, IsHeldExclusively)
{
    PosixSerialPort zweiter;
    EXPECT_FALSE(zweiter.open(pty.slave));
    port.close();
    EXPECT_TRUE(zweiter.open(pty.slave));
}

TEST_F(PtyPort, ClosingDropsWhatWasQueued)
{
    ASSERT_TRUE(pty.schreiben({1, 2, 3}));
    ASSERT_EQ(warteAuf(3), 3u);
    port.close();
    EXPECT_EQ(port.descriptor(), -1);
    ASSERT_TRUE(port.open(pty.slave));
    size_t wartend = 99;
    port.clearErrors(wartend);
    EXPECT_EQ(wartend, 0u);
}

TEST_F(PtyPort, AVanishedDeviceReadsNothingAndRefusesWrites)
{
    pty.schliessen();
    size_t wartend = 99;
    port.clearErrors(wartend);
    EXPECT_TRUE(port.verloren());
    EXPECT_EQ(wartend, 0u);
    uint8_t b[8];
    EXPECT_EQ(port.read(b, sizeof b), 0);
    EXPECT_FALSE(port.write(b, 1));
    port.close();
    EXPECT_FALSE(port.verloren());
}

TEST_F(PtyPort, DiscardingDropsWhatWaitsAndKeepsWhatComesLater)
{
    ASSERT_TRUE(pty.schreiben({1, 2, 3}));
    ASSERT_EQ(warteAuf(3), 3u);
    port.discardInput();
    size_t wartend = 99;
    port.clearErrors(wartend);
    EXPECT_EQ(wartend, 0u);
    ASSERT_TRUE(pty.schreiben({4, 5}));
    ASSERT_EQ(warteAuf(2), 2u);
    uint8_t b[8];
    EXPECT_EQ(port.read(b, sizeof b), 2);
    EXPECT_EQ(b[0], 4);
}

// The other end stops reading and the line fills up. A frame the kernel
// takes only in part must not be followed by the start of another: the
// repetition of a request would then read as the rest of the fragment, and
// both would be lost. Whatever the writes report, the line carries whole
// frames only.
TEST_F(PtyPort, AFullLineCarriesWholeFramesOnly)
{
    constexpr size_t kLaenge = 61; // no divisor of the kernel's buffer sizes
    auto rahmen = [](unsigned nummer) {
        Bytes r(kLaenge, static_cast<uint8_t>(nummer));
        r[0] = 0x43;
        r[1] = static_cast<uint8_t>(kLaenge - 1);
        return r;
    };
    unsigned nummer = 0;
    int angenommen = 0;
    for (; nummer < 20000; ++nummer) {
        const Bytes r = rahmen(nummer);
        if (!port.write(r.data(), r.size()))
            break;
        ++angenommen;
    }
    ASSERT_LT(nummer, 20000u) << "the line never filled up";
    // The request is repeated while the line is still full, then once the
    // other end reads again.
    const Bytes wiederholung = rahmen(nummer);
    EXPECT_FALSE(port.write(wiederholung.data(), wiederholung.size()));
    Bytes linie = pty.lesen(1 << 20, 300);
    EXPECT_TRUE(port.write(wiederholung.data(), wiederholung.size()));
    const Bytes rest = pty.lesen(1 << 20, 300);
    linie.insert(linie.end(), rest.begin(), rest.end());

    ASSERT_EQ(linie.size() % kLaenge, 0u) << "a fragment is on the line";
    const size_t rahmenAufDerLinie = linie.size() / kLaenge;
    EXPECT_GE(rahmenAufDerLinie, static_cast<size_t>(angenommen) + 1);
    EXPECT_LE(rahmenAufDerLinie, static_cast<size_t>(angenommen) + 2);
    for (size_t i = 0; i < rahmenAufDerLinie; ++i) {
        const Bytes stueck(linie.begin() + static_cast<long>(i * kLaenge),
                           linie.begin() + static_cast<long>((i + 1) * kLaenge));
        const unsigned erwartet = std::min(static_cast<unsigned>(i), nummer);
        ASSERT_EQ(stueck, rahmen(erwartet)) << "frame " << i;
    }
}

TEST_F(PtyPort, RefusesARateItCannotSet)
{
    EXPECT_FALSE(port.configure(12345));
    EXPECT_TRUE(port.configure(9600));
}

TEST(PosixSerialPort, OpensOnlyTerminalsThatExist)
{
    PosixSerialPort port;
    for (const char* pfad : {"", "/dev/does-not-exist", "/dev/null"}) {
        EXPECT_FALSE(port.open(pfad)) << pfad;
        EXPECT_FALSE(port.isOpen());
        EXPECT_EQ(port.descriptor(), -1);
    }
    uint8_t b[1]{};
    size_t wartend = 0;
    EXPECT_FALSE(port.write(b, 1));
    EXPECT_EQ(port.clearErrors(wartend), 0u);
    EXPECT_EQ(port.read(b, 1), -1);
    EXPECT_FALSE(port.configure(115200));
}

} // namespace

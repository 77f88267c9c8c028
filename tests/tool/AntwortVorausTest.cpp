// qxr-tool reads the connection check's answer ahead of the core to let the
// check end as soon as it has come: what the core then reads must be what
// it would have read without it.
#include "Sitzung.h"
#include "Werkzeugplattform.h"
#include "link/Rahmen.h"
#include "support/FakeLink.h"

#include <gtest/gtest.h>
#include <memory>
#include <vector>

using namespace qxr;
using namespace qxr::werkzeug;
using test::geraeteRahmen;
using test::verketten;

namespace {

using Bytes = std::vector<uint8_t>;

// The platform under test wraps a fake one around innen. Bytes and line flags are put into innen,
// while port is the wrapped view the core reads through. The members depend on each other in this
// order.
struct AntwortVoraus : ::testing::Test {
    test::FakeSerialPort innen;
    Werkzeugplattform p{std::make_unique<test::FakePlattform>(innen), Portwahl{}};
    SerialPort& port = p.port();

    void SetUp() override { ASSERT_TRUE(port.open("/dev/ttyS0")); }

    // Reads exactly as many bytes as clearErrors() reports waiting. That call also takes any
    // pending line flag, and a negative read result becomes an empty one.
    Bytes allesLesen()
    {
        size_t wartend = 0;
        port.clearErrors(wartend);
        Bytes b(wartend);
        const long n = port.read(b.data(), b.size());
        b.resize(static_cast<size_t>(std::max(n, 0L)));
        return b;
    }
};

// Three bytes are read ahead and two arrive later: 5 are reported waiting, and the second read
// crosses from the held bytes to the port's own. The total stays 5, so held bytes are not counted
// again when handed over.
TEST_F(AntwortVoraus, WhatWasReadAheadComesFirstAndEachByteIsCountedOnce)
{
    innen.empfangen({1, 2, 3});
    EXPECT_EQ(p.vorauslesen(127), (Bytes{1, 2, 3}));
    innen.empfangen({4, 5});
    size_t wartend = 0;
    port.clearErrors(wartend);
    EXPECT_EQ(wartend, 5u);
    uint8_t b[2];
    ASSERT_EQ(port.read(b, 2), 2);
    EXPECT_EQ(Bytes(b, b + 2), (Bytes{1, 2}));
    EXPECT_EQ(allesLesen(), (Bytes{3, 4, 5}));
    EXPECT_EQ(p.empfangen(), 5u);
}

// The flag is held along with the bytes, handed over once and then gone.
TEST_F(AntwortVoraus, ALineFlagMetWhileReadingAheadIsToldWithTheNextRead)
{
    innen.empfangen({1, 2});
    innen.fehlerMelden(0x04);
    p.vorauslesen(127);
    size_t wartend = 0;
    EXPECT_EQ(port.clearErrors(wartend), 0x04u);
    EXPECT_EQ(wartend, 2u);
    EXPECT_EQ(port.clearErrors(wartend), 0u);
}

TEST_F(AntwortVoraus, DiscardingAndClosingForgetWhatWasReadAhead)
{
    for (bool schliessen : {false, true}) {
        SCOPED_TRACE(schliessen ? "close" : "discard");
        innen.empfangen({1, 2});
        innen.fehlerMelden(0x08);
        p.vorauslesen(127);
        // Byte 3 is still in the inner port, so discarding has to empty both places.
        innen.empfangen({3});
        if (schliessen) {
            port.close();
            ASSERT_TRUE(port.open("/dev/ttyS0"));
            // Removes byte 3 from the fake's input, so the count below shows only whether closing
            // dropped the held bytes.
            innen.eingang.clear();
        } else {
            port.discardInput();
        }
        size_t wartend = 0;
        EXPECT_EQ(port.clearErrors(wartend), 0u);
        EXPECT_EQ(wartend, 0u);
    }
}

// The second call returns the same 127 bytes, as only 73 were left in the port; together they make
// the 200 read at the end.
TEST_F(AntwortVoraus, NoMoreThanTheCoresOwnReadIsHeld)
{
    innen.empfangen(Bytes(200, 0x55));
    EXPECT_EQ(p.vorauslesen(127).size(), 127u);
    EXPECT_EQ(p.vorauslesen(127).size(), 127u);
    EXPECT_EQ(allesLesen().size(), 200u);
}

// Noise before the first start byte and bytes after the frame do no harm, but the frame itself
// must be complete and its checksum right.
TEST(GanzeAntwort, OnlyAWholeCheckedFrameFromTheFirstStartByte)
{
    const Bytes rahmen = geraeteRahmen(0x81, 0, {0x10, 0x27, 0, 0});
    Bytes falsch = rahmen;
    // Only the last byte differs, so length and start byte still fit.
    falsch.back() ^= 1;
    const Bytes kurz{0x47, 3, 0xB6, 0x47};
    struct Fall {
        const char* name;
        Bytes gekommen;
        bool ganz;
    };
    const Fall faelle[] = {
        {"nothing", {}, false},
        {"noise only", {0x00, 0xFF, 0x12}, false},
        {"the start byte alone", {0x47}, false},
        {"half a frame", Bytes(rahmen.begin(), rahmen.begin() + 5), false},
        {"a whole frame", rahmen, true},
        {"noise, then the frame", verketten({{0x00, 0x13}, rahmen}), true},
        {"the frame and more", verketten({rahmen, {0x47, 0x09}}), true},
        {"a bad checksum", falsch, false},
        {"shorter than any answer", kurz, false},
    };
    for (const Fall& f : faelle)
        EXPECT_EQ(ganzeAntwort(f.gekommen), f.ganz) << f.name;
}

} // namespace

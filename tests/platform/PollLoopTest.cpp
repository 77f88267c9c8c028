#include "platform/PollLoop.h"

#include "platform/PosixSerialPort.h"
#include "support/Pty.h"

#include <algorithm>
#include <chrono>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace qxr;

namespace {

TEST(PollLoop, FiresTimersInOrderAndAStoppedOneOnce)
{
    PollLoop loop;
    IdleTimer kurz(loop, "kurz"), lang(loop, "lang");
    std::vector<std::string> spur;
    kurz.setOnTimer([&] {
        kurz.stop();
        spur.push_back("kurz");
    });
    lang.setOnTimer([&] { spur.push_back("lang"); });
    lang.arm(30);
    kurz.arm(5);
    EXPECT_TRUE(loop.runUntil([&] { return spur.size() >= 3; }, 5000));
    EXPECT_EQ(spur, (std::vector<std::string>{"kurz", "lang", "lang"}));
    lang.stop();
}

TEST(PollLoop, RunsTheWatchWhenBytesArriveAndLetsGoOfAHungUpDevice)
{
    test::Pty pty;
    ASSERT_TRUE(pty.ok());
    PosixSerialPort port;
    ASSERT_TRUE(port.open(pty.slave));
    ASSERT_TRUE(port.configure(115200));
    PollLoop loop;
    std::vector<uint8_t> empfangen;
    int meldungen = 0;
    loop.an(port, [&] {
        ++meldungen;
        size_t wartend = 0;
        port.clearErrors(wartend);
        uint8_t b[64];
        const long n = port.read(b, std::min(wartend, sizeof b));
        if (n > 0)
            empfangen.insert(empfangen.end(), b, b + n);
    });
    ASSERT_TRUE(pty.schreiben({0x47, 0x04}));
    EXPECT_TRUE(loop.runUntil([&] { return empfangen.size() == 2; }, 2000));
    EXPECT_TRUE(loop.watching());

    pty.schliessen();
    const int vorher = meldungen;
    loop.runFor(50);
    EXPECT_GE(meldungen, vorher + 1);
    EXPECT_LE(meldungen, vorher + 2) << "a hung-up descriptor must not wake the loop for ever";
    EXPECT_FALSE(loop.watching());
    EXPECT_TRUE(port.verloren());
}

// The receive loop tells the watch how many bytes its frame still lacks:
// the loop sleeps until they can have come instead of waking for each, and
// watches byte by byte again once a sleep brought nothing.
TEST(PollLoop, SleepsThroughTheRestOfAFrameAndWatchesAgainWhenNothingCame)
{
    test::Pty pty;
    ASSERT_TRUE(pty.ok());
    PosixSerialPort port;
    ASSERT_TRUE(port.open(pty.slave));
    ASSERT_TRUE(port.configure(115200));
    PollLoop loop;
    constexpr int kRahmen = 8;
    constexpr auto kByteZeit = std::chrono::milliseconds(2);
    std::vector<size_t> paesse; // bytes each pass found
    size_t gesamt = 0;
    loop.an(port, [&] {
        size_t wartend = 0;
        port.clearErrors(wartend);
        uint8_t b[64];
        const long n = port.read(b, std::min(wartend, sizeof b));
        paesse.push_back(static_cast<size_t>(std::max(n, 0L)));
        gesamt += paesse.back();
        loop.fehlen(std::max(kRahmen - static_cast<int>(gesamt), 0), kByteZeit);
    });
    EXPECT_TRUE(loop.ersetztTakt());

    ASSERT_TRUE(pty.schreiben({0x47}));
    ASSERT_TRUE(loop.runUntil([&] { return paesse.size() == 1; }, 2000));
    EXPECT_TRUE(loop.schlaeft());
    // The rest comes byte by byte while the loop sleeps: one pass takes it.
    for (int i = 1; i < kRahmen; ++i)
        ASSERT_TRUE(pty.schreiben({static_cast<uint8_t>(i)}));
    ASSERT_TRUE(loop.runUntil([&] { return gesamt == kRahmen; }, 2000));
    EXPECT_EQ(paesse, (std::vector<size_t>{1, kRahmen - 1}));
    EXPECT_FALSE(loop.schlaeft());

    // A frame that made no progress while the loop slept: the port is
    // watched again.
    gesamt = 0;
    ASSERT_TRUE(pty.schreiben({0x47}));
    ASSERT_TRUE(loop.runUntil([&] { return paesse.size() == 3; }, 2000));
    ASSERT_TRUE(loop.schlaeft());
    ASSERT_TRUE(loop.runUntil([&] { return paesse.size() == 4; }, 2000));
    EXPECT_EQ(paesse.back(), 0u);
    EXPECT_FALSE(loop.schlaeft()) << "a sleep that brought nothing must not be repeated";

    pty.schliessen();
    loop.runFor(50);
    EXPECT_FALSE(loop.watching());
}

} // namespace

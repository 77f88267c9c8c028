#include "platform/PollLoop.h"

#include "platform/PosixSerialPort.h"
#include "support/Pty.h"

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

} // namespace

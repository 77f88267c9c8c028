/*
 * Runs idle timers and one-off callbacks on a simulated clock that the tests move by hand, so
 * firing times can be checked exactly. Handlers run inside the advance call and see the clock at
 * their own due time. The tests fix the order of firing and what stopping, re-arming or destroying
 * a timer does to pending work.
 */
#include "platform/VirtualClock.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using qxr::IdleTimer;
using qxr::VirtualClock;

namespace {

struct Uhrwerk : ::testing::Test {
    VirtualClock uhr;
    std::vector<std::string> spur;

    // Records name and clock time at each firing; the handler keeps a reference to the timer.
    void protokolliere(IdleTimer& t)
    {
        t.setOnTimer([this, &t] { spur.push_back(t.name() + "@" + std::to_string(uhr.now())); });
    }
};

TEST_F(Uhrwerk, FiresDueTimersInTimeOrderAndKeepsPeriodic)
{
    IdleTimer a(uhr, "a"), b(uhr, "b");
    protokolliere(a);
    protokolliere(b);
    a.arm(30);
    b.arm(20);
    // At 60 both are due. a was last rescheduled at 30 and b at 40, so a goes first.
    uhr.advance(65);
    EXPECT_EQ(spur, (std::vector<std::string>{"b@20", "a@30", "b@40", "a@60", "b@60"}));
    EXPECT_EQ(uhr.now(), 65);
}

TEST_F(Uhrwerk, EqualDueTimesFireInTheOrderTheyWereStarted)
{
    IdleTimer a(uhr, "a"), b(uhr, "b");
    protokolliere(a);
    protokolliere(b);
    b.arm(10);
    a.arm(10);
    uhr.advance(10);
    EXPECT_EQ(spur, (std::vector<std::string>{"b@10", "a@10"}));
}

TEST_F(Uhrwerk, HandlerThatDisablesItsTimerFiresOnce)
{
    IdleTimer t(uhr, "t");
    int n = 0;
    t.setOnTimer([&] {
        ++n;
        t.stop();
    });
    t.arm(333);
    uhr.advance(332);
    EXPECT_EQ(n, 0);
    uhr.advance(1);
    EXPECT_EQ(n, 1);
    uhr.advance(5000);
    EXPECT_EQ(n, 1);
    EXPECT_FALSE(t.enabled());
}

TEST_F(Uhrwerk, OneShotReArmedInsideItsHandlerFiresOneIntervalLaterNeverTwice)
{
    IdleTimer t(uhr, "t");
    std::vector<int64_t> zeiten;
    t.setOnTimer([&] {
        t.stop();
        zeiten.push_back(uhr.now());
        // 2000 would hold six periods of 333, so the stop after three shows that re-arming is the
        // handler's doing.
        if (zeiten.size() < 3)
            t.arm(333);
    });
    t.arm(333);
    uhr.advance(2000);
    EXPECT_EQ(zeiten, (std::vector<int64_t>{333, 666, 999}));
}

TEST_F(Uhrwerk, EnablingARunningTimerDoesNotRestartIt)
{
    IdleTimer t(uhr, "t");
    protokolliere(t);
    t.arm(100);
    uhr.advance(60);
    t.start();
    uhr.advance(40);
    EXPECT_EQ(spur, (std::vector<std::string>{"t@100"}));
}

TEST_F(Uhrwerk, NewIntervalOnARunningTimerRestartsItsPeriod)
{
    IdleTimer t(uhr, "t");
    protokolliere(t);
    t.arm(100);
    uhr.advance(60);
    // The new period counts from now: 60 + 50 = 110.
    t.setInterval(50);
    uhr.advance(49);
    EXPECT_TRUE(spur.empty());
    uhr.advance(1);
    EXPECT_EQ(spur, (std::vector<std::string>{"t@110"}));
}

TEST_F(Uhrwerk, TimerStoppedByAnotherHandlerAtTheSameInstantDoesNotFire)
{
    IdleTimer a(uhr, "a"), b(uhr, "b");
    int nb = 0;
    a.setOnTimer([&] { b.stop(); });
    b.setOnTimer([&] { ++nb; });
    a.arm(10);
    b.arm(10);
    // Both are due at 10; a runs first, so b must be dropped although its time has come.
    uhr.advance(100);
    EXPECT_EQ(nb, 0);
}

TEST_F(Uhrwerk, CallbacksInterleaveWithTimersAndAdvanceUntilStopsEarly)
{
    IdleTimer t(uhr, "t");
    protokolliere(t);
    t.arm(10);
    uhr.callAt(15, [&] { spur.push_back("cb@" + std::to_string(uhr.now())); });
    bool fertig = false;
    uhr.callAt(25, [&] { fertig = true; });
    EXPECT_TRUE(uhr.advanceUntil([&] { return fertig; }, 1000));
    EXPECT_EQ(uhr.now(), 25);
    EXPECT_EQ(spur, (std::vector<std::string>{"t@10", "cb@15", "t@20"}));
    // Without a match the full span passes: 25 + 100 = 125.
    EXPECT_FALSE(uhr.advanceUntil([] { return false; }, 100));
    EXPECT_EQ(uhr.now(), 125);
}

TEST_F(Uhrwerk, DestroyedTimerLeavesNothingScheduled)
{
    {
        IdleTimer t(uhr, "t");
        t.arm(10);
    }
    // -1 means nothing is pending.
    EXPECT_EQ(uhr.nextDue(), -1);
    uhr.advance(100);
}

} // namespace

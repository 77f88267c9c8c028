#pragma once

#include "platform/IdleTimer.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace qxr {

// Scheduler in virtual time, for tests, benchmarks and the in-process
// simulator link: nothing happens until advance() moves the clock, and then
// everything due happens in time order, as it would in real time.
class VirtualClock : public Scheduler {
public:
    int64_t now() const { return now_; }

    // Moves the clock forward by ms, firing every timer expiry and every
    // callback that falls due on the way, earliest first (ties in the order
    // they were scheduled). A timer re-armed inside its handler fires again
    // one interval later; one expiry never fires twice.
    void advance(int64_t ms);
    // Fires what is due at the current time without moving the clock.
    void runDue() { advance(0); }
    // Advances until pred() holds or ms have passed; returns pred().
    bool advanceUntil(const std::function<bool()>& pred, int64_t ms);

    // One-shot callback at absolute time t (not before now).
    void callAt(int64_t t, std::function<void()> fn);

    // Time of the next event, or -1 when nothing is scheduled.
    int64_t nextDue() const;

    void timerStarted(IdleTimer& timer) override;
    void timerStopped(IdleTimer& timer) override;

private:
    struct Event {
        int64_t due;
        uint64_t seq;
        IdleTimer* timer;         // null for a callback
        std::function<void()> fn; // callbacks only
    };
    std::vector<Event>::iterator findTimer(IdleTimer& timer);
    bool popDue(int64_t limit, Event& out);

    int64_t now_ = 0;
    uint64_t seq_ = 0;
    std::vector<Event> events_;
};

} // namespace qxr

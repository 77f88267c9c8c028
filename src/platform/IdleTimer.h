#pragma once

#include <functional>
#include <string>

namespace qxr {

class Scheduler;

// A periodic timer of the main window. Every exchange with the inverter is a
// state machine whose steps run from such timers: a step disables its own
// timer first and re-arms it (interval, then enable) when it wants another
// step, so all but the receive loop's timer behave as one-shot time-outs.
class IdleTimer {
public:
    IdleTimer(Scheduler& scheduler, std::string name);
    ~IdleTimer();
    IdleTimer(const IdleTimer&) = delete;
    IdleTimer& operator=(const IdleTimer&) = delete;

    const std::string& name() const { return name_; }

    int interval() const { return interval_; }
    // Changing the interval of a running timer restarts its period.
    void setInterval(int ms);

    bool enabled() const { return enabled_; }
    // Enabling a running timer does not restart it.
    void setEnabled(bool on);
    void start() { setEnabled(true); }
    void stop() { setEnabled(false); }
    // Interval, then enable: how every step re-arms its time-out.
    void arm(int ms)
    {
        setInterval(ms);
        setEnabled(true);
    }

    void setOnTimer(std::function<void()> handler) { onTimer_ = std::move(handler); }

    // Called by the scheduler when a period has elapsed.
    void expire();

private:
    Scheduler& scheduler_;
    std::string name_;
    int interval_ = 1000;
    bool enabled_ = false;
    std::function<void()> onTimer_;
};

// Drives idle timers: the application with real timers, tests with a virtual
// clock. A started timer fires every interval until it is stopped.
class Scheduler {
public:
    virtual ~Scheduler() = default;
    // The timer was enabled, or its interval changed while enabled: count a
    // full interval from now.
    virtual void timerStarted(IdleTimer& timer) = 0;
    virtual void timerStopped(IdleTimer& timer) = 0;
    // The timer is being destroyed.
    virtual void timerRemoved(IdleTimer& timer) { timerStopped(timer); }
};

} // namespace qxr

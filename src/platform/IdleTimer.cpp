/*
 * Keeps a timer's interval and enabled state and tells the scheduler only of real changes, while
 * expire() runs the handler.
 */
#include "platform/IdleTimer.h"

namespace qxr {

IdleTimer::IdleTimer(Scheduler& scheduler, std::string name) : scheduler_(scheduler), name_(std::move(name))
{
}

IdleTimer::~IdleTimer()
{
    scheduler_.timerRemoved(*this);
}

void IdleTimer::setInterval(int ms)
{
    if (ms == interval_)
        return;
    interval_ = ms;
    if (enabled_)
        scheduler_.timerStarted(*this);
}

void IdleTimer::setEnabled(bool on)
{
    if (on == enabled_)
        return;
    enabled_ = on;
    if (on)
        scheduler_.timerStarted(*this);
    else
        scheduler_.timerStopped(*this);
}

void IdleTimer::expire()
{
    // An expiry that arrives after the timer was disabled runs nothing.
    if (enabled_ && onTimer_)
        onTimer_();
}

} // namespace qxr

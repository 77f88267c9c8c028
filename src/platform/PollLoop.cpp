#include "platform/PollLoop.h"

#include <algorithm>

namespace qxr {

PollLoop::~PollLoop() = default;

void PollLoop::timerStarted(IdleTimer& timer)
{
    timerStopped(timer);
    if (timer.interval() <= 0)
        return;
    timers_.push_back({Clock::now() + std::chrono::milliseconds(timer.interval()), seq_++, &timer});
}

void PollLoop::timerStopped(IdleTimer& timer)
{
    std::erase_if(timers_, [&](const Eintrag& e) { return e.timer == &timer; });
}

void PollLoop::an(SerialPort& port, std::function<void()> melder)
{
    port_ = &port;
    melder_ = std::move(melder);
}

void PollLoop::aus()
{
    port_ = nullptr;
    melder_ = nullptr;
}

bool PollLoop::naechsterFaellig(Clock::time_point jetzt, Eintrag& out)
{
    auto best = timers_.end();
    for (auto it = timers_.begin(); it != timers_.end(); ++it)
        if (it->due <= jetzt &&
            (best == timers_.end() || it->due < best->due || (it->due == best->due && it->seq < best->seq)))
            best = it;
    if (best == timers_.end())
        return false;
    out = *best;
    timers_.erase(best);
    return true;
}

void PollLoop::runOnce(Clock::time_point bis)
{
    Clock::time_point grenze = bis;
    for (const Eintrag& e : timers_)
        grenze = std::min(grenze, e.due);
    const auto rest = std::chrono::ceil<std::chrono::milliseconds>(grenze - Clock::now()).count();
    portAbwarten(static_cast<int>(std::max<int64_t>(rest, 0)));

    // Timers due now, each once; a re-armed timer waits a full period.
    const Clock::time_point jetzt = Clock::now();
    Eintrag e;
    while (naechsterFaellig(jetzt, e)) {
        timers_.push_back({jetzt + std::chrono::milliseconds(e.timer->interval()), seq_++, e.timer});
        e.timer->expire();
    }
}

bool PollLoop::runUntil(const std::function<bool()>& pred, int ms)
{
    const Clock::time_point ende = Clock::now() + std::chrono::milliseconds(ms);
    while (!pred()) {
        if (Clock::now() >= ende)
            return pred();
        runOnce(ende);
    }
    return true;
}

} // namespace qxr

/*
 * Keeps timers and one-shot callbacks in one unsorted list and runs them in order of due time,
 * then of sequence number. advance repeatedly takes the earliest due event with popDue, sets the
 * clock to its time and runs it; runDue and advanceUntil build on that. A timer has at most one
 * entry, so removing the first match is enough to stop it.
 */
#include "platform/VirtualClock.h"

#include <algorithm>

namespace qxr {

std::vector<VirtualClock::Event>::iterator VirtualClock::findTimer(IdleTimer& timer)
{
    return std::find_if(events_.begin(), events_.end(), [&](const Event& e) { return e.timer == &timer; });
}

void VirtualClock::timerStarted(IdleTimer& timer)
{
    timerStopped(timer);
    if (timer.interval() <= 0)
        return; // a timer without a period never fires
    events_.push_back({now_ + timer.interval(), seq_++, &timer, {}});
}

void VirtualClock::timerStopped(IdleTimer& timer)
{
    auto it = findTimer(timer);
    if (it != events_.end())
        events_.erase(it);
}

void VirtualClock::callAt(int64_t t, std::function<void()> fn)
{
    events_.push_back({std::max(t, now_), seq_++, nullptr, std::move(fn)});
}

int64_t VirtualClock::nextDue() const
{
    int64_t best = -1;
    for (const Event& e : events_)
        if (best < 0 || e.due < best)
            best = e.due;
    return best;
}

bool VirtualClock::popDue(int64_t limit, Event& out)
{
    auto best = events_.end();
    for (auto it = events_.begin(); it != events_.end(); ++it) {
        if (it->due > limit)
            continue;
        if (best == events_.end() || it->due < best->due || (it->due == best->due && it->seq < best->seq))
            best = it;
    }
    if (best == events_.end())
        return false;
    // The event leaves the list before it runs, so a handler may add or remove events freely.
    out = std::move(*best);
    events_.erase(best);
    return true;
}

void VirtualClock::advance(int64_t ms)
{
    const int64_t target = now_ + std::max<int64_t>(ms, 0);
    Event e;
    while (popDue(target, e)) {
        now_ = e.due;
        if (e.timer) {
            // Schedule the next period before the handler runs, so that a
            // handler that stops or re-arms its timer replaces it.
            events_.push_back({now_ + e.timer->interval(), seq_++, e.timer, {}});
            e.timer->expire();
        } else if (e.fn) {
            e.fn();
        }
    }
    now_ = target;
}

bool VirtualClock::advanceUntil(const std::function<bool()>& pred, int64_t ms)
{
    const int64_t end = now_ + ms;
    runDue();
    while (!pred()) {
        int64_t next = nextDue();
        if (next < 0 || next > end) {
            now_ = std::max(now_, end);
            return pred();
        }
        // Jumps to the next event time, so pred is checked after each such time, not between
        // events due together. With events at 5 and 8, starting at 0 with ms 6, the one at 5 runs
        // and the clock ends at 6 if pred stays false.
        advance(next - now_);
    }
    return true;
}

} // namespace qxr

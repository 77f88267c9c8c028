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
    aus();
    port_ = &port;
    melder_ = std::move(melder);
    ++scharf_;
}

void PollLoop::aus()
{
    port_ = nullptr;
    melder_ = nullptr;
    fehlen_ = 0;
    schlaeft_ = false;
}

void PollLoop::fehlen(int bytes, std::chrono::nanoseconds byteZeit)
{
    fehlen_ = bytes;
    byteZeit_ = byteZeit;
}

void PollLoop::melden(bool geweckt)
{
    schlaeft_ = false;
    const int vorher = fehlen_;
    fehlen_ = 0;
    const uint64_t scharf = scharf_;
    laeuft_ = true;
    auto melder = melder_;
    melder();
    laeuft_ = false;
    if (!port_ || scharf_ != scharf)
        return; // switched off or re-armed meanwhile
    // A device that has gone stays readable for ever.
    if (port_->verloren()) {
        aus();
        return;
    }
    // Sleep while the rest of a frame is on the line; a frame that made no
    // progress while the watch slept is watched byte by byte again.
    const bool weiter = !geweckt || fehlen_ < vorher;
    if (fehlen_ > 0 && weiter && byteZeit_.count() > 0) {
        schlaeft_ = true;
        wachAb_ = Clock::now() + std::min<std::chrono::nanoseconds>(fehlen_ * byteZeit_, kLaengsterSchlaf);
    }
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
    // Inside the melder (a step waiting in a loop of its own) the port
    // stays readable until the running pass has read it: not watched then.
    const bool beobachten = port_ && !laeuft_;
    if (beobachten && schlaeft_)
        grenze = std::min(grenze, wachAb_);
    const Port port = abwarten(grenze, beobachten && !schlaeft_);
    if (beobachten && port_) {
        if (port == Port::Weg) {
            // A hung-up descriptor stays readable for ever: stop watching it
            // whether or not the receive loop noticed.
            melden(false);
            aus();
        } else if (port == Port::Bytes) {
            melden(false);
        } else if (schlaeft_ && Clock::now() >= wachAb_) {
            melden(true);
        }
    }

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

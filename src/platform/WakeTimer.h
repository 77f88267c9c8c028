#pragma once

#include <chrono>

namespace qxr {

// A one-shot timer with the resolution of the system's clock, not of an
// event loop's millisecond timers, seen as a descriptor that becomes
// readable when the time is up: an event loop watches it beside the port.
// A frame's missing bytes take 87 µs each at 115200 baud; a millisecond
// timer would wake up to a dozen byte times late.
class WakeTimer {
public:
    WakeTimer();
    ~WakeTimer();
    WakeTimer(const WakeTimer&) = delete;
    WakeTimer& operator=(const WakeTimer&) = delete;

    // -1 when the system gave no timer.
    int descriptor() const { return fd_; }
    // Fires once, after this time; replaces a start before.
    void start(std::chrono::nanoseconds nach);
    // Disarms it and takes a firing that was not yet taken.
    void stop();
    // Takes the firing, so that the descriptor is quiet again.
    void quittieren();

private:
    int fd_ = -1;
};

} // namespace qxr

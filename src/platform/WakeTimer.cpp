/*
 * Wraps a Linux timerfd: start arms it, its descriptor turns readable on expiry, and quittieren
 * reads the expiry count to make it quiet again.
 */
#include "platform/WakeTimer.h"

#include <cstdint>
#include <sys/timerfd.h>
#include <unistd.h>

namespace qxr {

WakeTimer::WakeTimer() : fd_(::timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC)) {}

WakeTimer::~WakeTimer()
{
    if (fd_ >= 0)
        ::close(fd_);
}

void WakeTimer::start(std::chrono::nanoseconds nach)
{
    if (fd_ < 0)
        return;
    // A zero time would disarm it.
    const long long ns = nach.count() > 0 ? nach.count() : 1;
    itimerspec zeit{};
    // The nanosecond field must stay below one second: 1'500'000'000 splits into 1 s and
    // 500'000'000 ns.
    zeit.it_value.tv_sec = static_cast<time_t>(ns / 1'000'000'000);
    zeit.it_value.tv_nsec = static_cast<long>(ns % 1'000'000'000);
    ::timerfd_settime(fd_, 0, &zeit, nullptr);
}

void WakeTimer::stop()
{
    if (fd_ < 0)
        return;
    const itimerspec aus{};
    ::timerfd_settime(fd_, 0, &aus, nullptr);
    quittieren();
}

void WakeTimer::quittieren()
{
    if (fd_ < 0)
        return;
    uint64_t anzahl = 0;
    // The descriptor is non-blocking: with no expiry pending the read fails at once, and that is
    // ignored.
    [[maybe_unused]] const ssize_t n = ::read(fd_, &anzahl, sizeof anzahl);
}

} // namespace qxr

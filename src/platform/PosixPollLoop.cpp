#include "platform/PollLoop.h"

#include <poll.h>

namespace qxr {

bool PollLoop::ersetztTakt() const
{
    // Bytes a port already took from its descriptor wake no one: the tick
    // must keep reading them.
    return port_ && port_->descriptor() >= 0 && !port_->haeltBytes();
}

PollLoop::Port PollLoop::abwarten(Clock::time_point bis, bool amPort)
{
    // ppoll: the rest of a frame is a few byte times of 87 µs, far below
    // poll's millisecond.
    const auto rest = std::max(bis - Clock::now(), Clock::duration::zero());
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(rest).count();
    const timespec zeit{static_cast<time_t>(ns / 1'000'000'000), static_cast<long>(ns % 1'000'000'000)};
    const int fd = port_ ? port_->descriptor() : -1;
    // Without POLLIN only a hang-up or an error is reported.
    pollfd p{fd, static_cast<short>(amPort ? POLLIN : 0), 0};
    const int r = ::ppoll(fd >= 0 ? &p : nullptr, fd >= 0 ? 1 : 0, &zeit, nullptr);
    if (r <= 0)
        return Port::Still;
    if (p.revents & (POLLHUP | POLLERR | POLLNVAL))
        return Port::Weg;
    return (p.revents & POLLIN) ? Port::Bytes : Port::Still;
}

} // namespace qxr

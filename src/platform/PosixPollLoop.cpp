#include "platform/PollLoop.h"

#include <poll.h>

namespace qxr {

void PollLoop::portAbwarten(int ms)
{
    const int fd = port_ ? port_->descriptor() : -1;
    pollfd p{fd, POLLIN, 0};
    const int r = ::poll(fd >= 0 ? &p : nullptr, fd >= 0 ? 1 : 0, ms);
    if (r > 0 && port_ && (p.revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL))) {
        auto melder = melder_;
        melder();
        // A hung-up descriptor stays readable for ever: stop watching it
        // whether or not the receive loop noticed.
        if (p.revents & (POLLHUP | POLLERR | POLLNVAL))
            aus();
    }
}

} // namespace qxr

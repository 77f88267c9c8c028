/*
 * Puts the port's descriptor and a monotonic timer into one epoll set, whose own descriptor an
 * event loop can watch. The port's bytes are never read here, so while it is watched the set stays
 * readable until someone else reads them. Only the timer is drained, by take(). If setup fails,
 * fd_ is -1 and the other calls do nothing.
 */
#include "platform/PortWakeup.h"

#include <cstdint>
#include <sys/epoll.h>
#include <sys/timerfd.h>
#include <unistd.h>

namespace qxr {

PortWakeup::PortWakeup(int portDescriptor) : portFd_(portDescriptor)
{
    fd_ = ::epoll_create1(EPOLL_CLOEXEC);
    timer_ = ::timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    epoll_event port{};
    port.events = EPOLLIN;
    port.data.fd = portFd_;
    epoll_event wecker{};
    wecker.events = EPOLLIN;
    wecker.data.fd = timer_;
    if (fd_ < 0 || timer_ < 0 || ::epoll_ctl(fd_, EPOLL_CTL_ADD, portFd_, &port) != 0 ||
        ::epoll_ctl(fd_, EPOLL_CTL_ADD, timer_, &wecker) != 0) {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = -1;
    }
}

PortWakeup::~PortWakeup()
{
    if (fd_ >= 0)
        ::close(fd_);
    if (timer_ >= 0)
        ::close(timer_);
}

void PortWakeup::watchPort(bool an)
{
    // port_ changes only once the kernel has agreed, so a failed switch is tried again on the next
    // call.
    if (fd_ < 0 || an == port_)
        return;
    // Without EPOLLIN only a hang-up or an error is reported.
    epoll_event port{};
    port.events = an ? static_cast<uint32_t>(EPOLLIN) : 0u;
    port.data.fd = portFd_;
    if (::epoll_ctl(fd_, EPOLL_CTL_MOD, portFd_, &port) == 0)
        port_ = an;
}

void PortWakeup::alarm(std::chrono::nanoseconds nach)
{
    if (fd_ < 0)
        return;
    // A time of 0 would disarm it.
    const long long ns = nach.count() > 0 ? nach.count() : 1;
    // The interval stays zero, so it rings once. 1,500,000,000 ns gives 1 s and 500,000,000 ns.
    itimerspec zeit{};
    zeit.it_value.tv_sec = static_cast<time_t>(ns / 1'000'000'000);
    zeit.it_value.tv_nsec = static_cast<long>(ns % 1'000'000'000);
    ::timerfd_settime(timer_, 0, &zeit, nullptr);
}

bool PortWakeup::take()
{
    if (fd_ < 0)
        return false;
    epoll_event bereit[2];
    const int n = ::epoll_wait(fd_, bereit, 2, 0);
    bool geklingelt = false;
    for (int i = 0; i < n; ++i) {
        if (bereit[i].data.fd != timer_)
            continue;
        uint64_t anzahl = 0;
        // Reading the expiry count is what makes the timer quiet again.
        geklingelt = ::read(timer_, &anzahl, sizeof anzahl) == static_cast<ssize_t>(sizeof anzahl);
    }
    return geklingelt;
}

} // namespace qxr

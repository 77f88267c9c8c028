#pragma once

#include <chrono>

namespace qxr {

// What the watch on the port sleeps on: one descriptor for an event loop to
// watch in place of the port's. It becomes readable when bytes wait on the
// port (while the port is watched; a hang-up always) or when its alarm is
// up. The alarm has the resolution of the system's clock: a frame's
// missing bytes take 87 µs each at 115200 baud, and an event loop's
// millisecond timers would wake up to a dozen byte times late. Switching
// between port and alarm here costs one call to the system, whereas
// switching the event loop's own watches costs the loop a wake-up each.
class PortWakeup {
public:
    explicit PortWakeup(int portDescriptor);
    ~PortWakeup();
    PortWakeup(const PortWakeup&) = delete;
    PortWakeup& operator=(const PortWakeup&) = delete;

    // -1 when the system gave none.
    int descriptor() const { return fd_; }
    // Bytes on the port make it readable, or only the alarm does.
    void watchPort(bool an);
    bool watchingPort() const { return port_; }
    // Rings once after this time; replaces an alarm set before.
    void alarm(std::chrono::nanoseconds nach);
    // Takes what made it readable, so that it is quiet again: true when
    // the alarm rang.
    bool take();

private:
    int fd_ = -1;
    int timer_ = -1;
    int portFd_ = -1;
    bool port_ = true;
};

} // namespace qxr

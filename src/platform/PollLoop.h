#pragma once

#include "platform/IdleTimer.h"
#include "platform/SerialPort.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <vector>

namespace qxr {

// Idle timers in real time and the watch on the port's descriptor, in one
// poll loop: the terminal core without a window (end-to-end runs,
// benchmarks). Everything runs on the calling thread, inside run*().
class PollLoop : public Scheduler, public Empfangswaechter {
public:
    using Clock = std::chrono::steady_clock;

    ~PollLoop() override;

    void timerStarted(IdleTimer& timer) override;
    void timerStopped(IdleTimer& timer) override;

    void an(SerialPort& port, std::function<void()> melder) override;
    void aus() override;
    bool watching() const { return port_ != nullptr; }

    // Runs timers and the watch until pred() holds or ms have passed;
    // returns pred().
    bool runUntil(const std::function<bool()>& pred, int ms);
    void runFor(int ms)
    {
        runUntil([] { return false; }, ms);
    }
    // One pass: waits at most until the given time for the descriptor, then
    // fires what is due.
    void runOnce(Clock::time_point bis);

private:
    struct Eintrag {
        Clock::time_point due;
        uint64_t seq;
        IdleTimer* timer;
    };
    bool naechsterFaellig(Clock::time_point jetzt, Eintrag& out);
    // Waits at most ms for bytes on the watched port and runs the melder
    // when they come (per system: PosixPollLoop.cpp, Win32PollLoop.cpp).
    void portAbwarten(int ms);

    std::vector<Eintrag> timers_;
    uint64_t seq_ = 0;
    SerialPort* port_ = nullptr;
    std::function<void()> melder_;
};

} // namespace qxr

#pragma once

#include "platform/IdleTimer.h"
#include "platform/SerialPort.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <vector>

namespace qxr {

// Idle timers in real time and the watch on the port's descriptor, in one
// poll loop: the terminal core without a window (qxr-tool, end-to-end runs,
// benchmarks). Everything runs on the calling thread, inside run*().
// Once the receive loop knows how many bytes a frame still lacks, the watch
// sleeps until they can have arrived (at most the receive tick's 10 ms)
// instead of waking for each of them, as the window's watch does; a frame
// that made no progress meanwhile is watched byte by byte again.
class PollLoop : public Scheduler, public Empfangswaechter {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::milliseconds kLaengsterSchlaf{10};

    ~PollLoop() override;

    void timerStarted(IdleTimer& timer) override;
    void timerStopped(IdleTimer& timer) override;

    void an(SerialPort& port, std::function<void()> melder) override;
    void aus() override;
    void fehlen(int bytes, std::chrono::nanoseconds byteZeit) override;
    bool ersetztTakt() const override;
    bool watching() const { return port_ != nullptr; }
    // Sleeping until the rest of a frame can have arrived.
    bool schlaeft() const { return port_ != nullptr && schlaeft_; }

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
    enum class Port { Still, Bytes, Weg };
    bool naechsterFaellig(Clock::time_point jetzt, Eintrag& out);
    // Waits until bis, or until bytes come on the port when amPort (per
    // system: PosixPollLoop.cpp, Win32PollLoop.cpp). A port that has gone
    // is reported either way.
    Port abwarten(Clock::time_point bis, bool amPort);
    // Runs the melder; geweckt: the sleep through a frame has ended.
    void melden(bool geweckt);

    std::vector<Eintrag> timers_;
    uint64_t seq_ = 0;
    SerialPort* port_ = nullptr;
    std::function<void()> melder_;
    uint64_t scharf_ = 0; // counts an(), so a melder can tell it was re-armed
    int fehlen_ = 0;
    std::chrono::nanoseconds byteZeit_{0};
    bool schlaeft_ = false;
    Clock::time_point wachAb_{};
    bool laeuft_ = false; // inside the melder
};

} // namespace qxr

#include "platform/PollLoop.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#ifndef CREATE_WAITABLE_TIMER_HIGH_RESOLUTION
#define CREATE_WAITABLE_TIMER_HIGH_RESOLUTION 0x00000002
#endif

namespace qxr {

namespace {

// Sleep() and the waits keep the system's tick of up to 15.6 ms; the rest
// of a frame is a few milliseconds. One timer per thread (backup runs a
// loop per device), a coarse one where the system has no precise one.
HANDLE wecker()
{
    thread_local struct Wecker {
        HANDLE h = nullptr;
        Wecker()
        {
            h = ::CreateWaitableTimerExW(nullptr, nullptr, CREATE_WAITABLE_TIMER_HIGH_RESOLUTION,
                                         TIMER_ALL_ACCESS);
            if (!h)
                h = ::CreateWaitableTimerW(nullptr, TRUE, nullptr);
        }
        ~Wecker()
        {
            if (h)
                ::CloseHandle(h);
        }
    } w;
    return w.h;
}

void schlafen(std::chrono::steady_clock::duration rest)
{
    const auto einheiten = std::chrono::duration_cast<std::chrono::nanoseconds>(rest).count() / 100;
    if (einheiten <= 0)
        return;
    HANDLE h = wecker();
    LARGE_INTEGER faellig;
    faellig.QuadPart = -static_cast<LONGLONG>(einheiten); // relative, in 100 ns
    if (h && ::SetWaitableTimer(h, &faellig, 0, nullptr, nullptr, FALSE)) {
        ::WaitForSingleObject(h, INFINITE);
        return;
    }
    ::Sleep(static_cast<DWORD>(std::chrono::ceil<std::chrono::milliseconds>(rest).count()));
}

} // namespace

// Whether the arrival event sees every byte that a read ahead of it took
// is not proven on Windows: the receive tick keeps its 10 ms there.
bool PollLoop::ersetztTakt() const
{
    return false;
}

PollLoop::Port PollLoop::abwarten(Clock::time_point bis, bool amPort)
{
    const auto rest = std::max(bis - Clock::now(), Clock::duration::zero());
    // Asking for the event watches the line anew: only when the port is
    // watched, so that a sleep through a frame leaves its bytes alone.
    void* ereignis = amPort && port_ ? port_->empfangsEreignis() : nullptr;
    if (!ereignis) {
        schlafen(rest);
        return port_ && port_->verloren() ? Port::Weg : Port::Still;
    }
    const auto ms = static_cast<DWORD>(std::chrono::ceil<std::chrono::milliseconds>(rest).count());
    if (::WaitForSingleObject(static_cast<HANDLE>(ereignis), ms) != WAIT_OBJECT_0)
        return Port::Still;
    return Port::Bytes;
}

} // namespace qxr

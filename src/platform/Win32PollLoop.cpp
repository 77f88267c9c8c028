#include "platform/PollLoop.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

namespace qxr {

void PollLoop::portAbwarten(int ms)
{
    void* ereignis = port_ ? port_->empfangsEreignis() : nullptr;
    if (!ereignis) {
        if (ms > 0)
            ::Sleep(static_cast<DWORD>(ms));
        return;
    }
    if (::WaitForSingleObject(static_cast<HANDLE>(ereignis), static_cast<DWORD>(ms)) != WAIT_OBJECT_0 ||
        !port_)
        return;
    auto melder = melder_;
    melder();
    // A device that has gone is not watched any more.
    if (port_ && port_->verloren())
        aus();
}

} // namespace qxr

/*
 * Supplies the Windows version, the local clock and serial ports behind the Plattform interface.
 * The version query is looked up in ntdll at run time, so a missing function ends in a false
 * return instead of a program that fails to load. Date and time share one clock reading routine,
 * and systemPlattform hands the finished object out as a plain Plattform.
 */
#include "platform/Win32Plattform.h"

#include "platform/Systemplattform.h"
#include "platform/Win32Text.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <algorithm>
#include <cstring>
#include <iterator>
#include <windows.h>

namespace qxr {

namespace {

constexpr size_t kServicePackMax = 128;

// The version the system really has: GetVersionEx tells a program without
// a compatibility manifest that it runs on Windows 8.
using RtlGetVersionFn = LONG(WINAPI*)(OSVERSIONINFOEXW*);

RtlGetVersionFn rtlGetVersion()
{
    const HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
    if (!ntdll)
        return nullptr;
    const FARPROC f = ::GetProcAddress(ntdll, "RtlGetVersion");
    // The usual way from GetProcAddress to the function's real type.
    RtlGetVersionFn fn = nullptr;
    static_assert(sizeof fn == sizeof f);
    std::memcpy(&fn, &f, sizeof fn);
    return fn;
}

} // namespace

bool Win32Plattform::osVersion(OsVersion& version)
{
    const RtlGetVersionFn fn = rtlGetVersion();
    if (!fn)
        return false;
    OSVERSIONINFOEXW info{};
    info.dwOSVersionInfoSize = sizeof info;
    if (fn(&info) != 0)
        return false;
    // Reached only after a successful query, so a false return leaves the caller's version
    // untouched.
    version = OsVersion{};
    version.major = info.dwMajorVersion;
    version.minor = info.dwMinorVersion;
    version.build = info.dwBuildNumber;
    version.platformId = info.dwPlatformId;
    const std::wstring_view sp(info.szCSDVersion, std::size(info.szCSDVersion));
    // "Service Pack 1" has its zero at index 14, which becomes the length; without a zero, find
    // gives npos and the cap takes over.
    version.servicePack = win32::schmal(sp.substr(0, std::min(sp.find(L'\0'), kServicePackMax)));
    return true;
}

std::unique_ptr<SerialPort> Win32Plattform::newPort()
{
    return std::make_unique<PortSwitch>(std::make_unique<Win32SerialPort>());
}

Datum Win32Plattform::heute()
{
    return jetzt().datum;
}

Zeitpunkt Win32Plattform::jetzt()
{
    SYSTEMTIME t{};
    ::GetLocalTime(&t);
    return {{t.wYear, t.wMonth, t.wDay}, t.wHour, t.wMinute, t.wSecond};
}

std::unique_ptr<Plattform> systemPlattform()
{
    return std::make_unique<Win32Plattform>();
}

} // namespace qxr

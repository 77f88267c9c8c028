/*
 * Compares the Windows platform layer with what the system itself reports: version, device names,
 * ports and local time. Expected values are taken from the running system where they vary by
 * machine, so the tests hold on different Windows versions.
 */
#include "platform/Win32Plattform.h"

#include "platform/Systemplattform.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <gtest/gtest.h>
#include <windows.h>

using namespace qxr;

namespace {

TEST(Win32Plattform, TellsTheSystemsOwnVersion)
{
    Win32Plattform p;
    OsVersion v;
    ASSERT_TRUE(p.osVersion(v));
    EXPECT_EQ(v.platformId, 2u) << "the NT family";
    EXPECT_GE(v.major, 5u);
    EXPECT_GT(v.build, 0u);
    EXPECT_LE(v.servicePack.size(), 128u);
    // The shared page the kernel keeps for every process holds the same
    // numbers, whatever the program's manifest.
    const auto* geteilt = reinterpret_cast<const volatile ULONG*>(0x7FFE0000);
    // The offsets are in bytes but the pointer steps in ULONGs, hence the division by 4.
    EXPECT_EQ(v.major, geteilt[0x26C / 4]);
    EXPECT_EQ(v.minor, geteilt[0x270 / 4]);
    EXPECT_FALSE(p.deviceMapOnly());
}

TEST(Win32Plattform, NamesTheDeviceOfEachComNumber)
{
    Win32Plattform p;
    // Only 1 to 255 name a device; numbers outside give an empty string.
    const std::pair<unsigned, const char*> faelle[] = {
        {0, ""}, {1, "\\\\.\\COM1"}, {9, "\\\\.\\COM9"}, {255, "\\\\.\\COM255"}, {256, ""}, {300, ""},
    };
    for (const auto& [n, geraet] : faelle)
        EXPECT_EQ(p.portDevice(n), geraet) << n;
}

TEST(Win32Plattform, IsTheSystemsPlatformAndHandsOutPortsOfItsOwn)
{
    const auto p = systemPlattform();
    ASSERT_NE(dynamic_cast<Win32Plattform*>(p.get()), nullptr);
    const auto a = p->newPort();
    const auto b = p->newPort();
    EXPECT_NE(a.get(), b.get());
    EXPECT_NE(a.get(), &p->port());
    // A new port is a switch whose local side is the Win32 serial port.
    auto* weiche = dynamic_cast<PortSwitch*>(a.get());
    ASSERT_NE(weiche, nullptr);
    EXPECT_NE(dynamic_cast<Win32SerialPort*>(&weiche->lokal()), nullptr);
}

TEST(Win32Plattform, LocalTimeOfTheSystem)
{
    Win32Plattform p;
    // Read first, so the platform's time cannot be earlier: after 10:59:59 (39599 seconds) it
    // gives at least 39599.
    SYSTEMTIME vorher{};
    ::GetLocalTime(&vorher);
    const Zeitpunkt z = p.jetzt();
    const Datum d = p.heute();
    EXPECT_EQ(z.datum.jahr, vorher.wYear);
    EXPECT_GE(z.datum.monat, 1);
    EXPECT_LE(z.datum.monat, 12);
    EXPECT_EQ(d.jahr, z.datum.jahr);
    EXPECT_GE(z.stunde * 3600 + z.minute * 60 + z.sekunde,
              vorher.wHour * 3600 + vorher.wMinute * 60 + vorher.wSecond);
}

} // namespace

// The Windows serial port without a device; against the simulator see
// tests/e2e/Win32PortE2eTest.cpp.
#include "platform/Win32SerialPort.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <gtest/gtest.h>
#include <windows.h>

using qxr::OpenFailure;
using qxr::Win32SerialPort;
using R = OpenFailure::Reason;

namespace {

// Nothing here depends on a real device, as the port never opens. What counts is that each call on
// a closed port still returns its own failure value, such as false, -1 or nullptr.
TEST(Win32SerialPort, APortThatIsNotThereStaysClosedAndEveryCallSaysSo)
{
    Win32SerialPort port;
    EXPECT_EQ(port.lastOpenFailure().reason, R::None) << "nothing failed yet";
    for (const char* geraet : {"", "\\\\.\\COM254", "\\\\.\\NUL-gibt-es-nicht"}) {
        EXPECT_FALSE(port.open(geraet)) << geraet;
        EXPECT_FALSE(port.isOpen());
        EXPECT_EQ(port.lastOpenFailure().reason, R::Gone) << geraet;
        EXPECT_EQ(port.lastOpenFailure().detail, "") << geraet;
    }
    uint8_t b[4]{};
    // Starts at 7 so that the 0 expected below proves clearErrors() writes the count even on a
    // closed port.
    size_t wartend = 7;
    EXPECT_FALSE(port.configure(115200));
    EXPECT_FALSE(port.write(b, sizeof b));
    EXPECT_EQ(port.clearErrors(wartend), 0u);
    EXPECT_EQ(wartend, 0u);
    EXPECT_EQ(port.read(b, sizeof b), -1);
    EXPECT_EQ(port.empfangsEreignis(), nullptr);
    // Stays false although three opens failed: a port that was never open cannot have been lost.
    EXPECT_FALSE(port.verloren());
    port.close();
}

TEST(Win32SerialPort, DeviceNamesOfComNumbers)
{
    EXPECT_EQ(Win32SerialPort::geraetename(3), "\\\\.\\COM3");
    EXPECT_EQ(Win32SerialPort::geraetename(12), "\\\\.\\COM12");
    EXPECT_EQ(Win32SerialPort::geraetename(0), "");
    EXPECT_EQ(Win32SerialPort::geraetename(256), "") << "the port box knows no higher number";
}

TEST(Win32SerialPort, WhyAnOpenFailedFromTheSystemsErrorCode)
{
    struct Fall {
        // The system error code and the flag are handed to oeffnungsfehler() as they stand; the
        // flag decides only between the two ERROR_ACCESS_DENIED rows.
        DWORD fehler;
        bool ohneZugriffOffen;
        R reason;
        const char* detail;
    };
    // Only the Unknown rows carry a detail text. ERROR_NOT_SUPPORTED is 50, so the last row shows
    // the number ending up in the message. The \xE4 is a single Windows-1252 byte, and the escape
    // ends there because the t after it is no hex digit.
    const Fall faelle[] = {
        {ERROR_ACCESS_DENIED, false, R::InUse, ""},
        {ERROR_ACCESS_DENIED, true, R::NoPermission, ""},
        {ERROR_SHARING_VIOLATION, false, R::InUse, ""},
        {ERROR_BUSY, false, R::InUse, ""},
        {ERROR_PRIVILEGE_NOT_HELD, false, R::NoPermission, ""},
        {ERROR_FILE_NOT_FOUND, false, R::Gone, ""},
        {ERROR_PATH_NOT_FOUND, false, R::Gone, ""},
        {ERROR_DEVICE_REMOVED, false, R::Gone, ""},
        {ERROR_DEV_NOT_EXIST, false, R::Gone, ""},
        {ERROR_DEVICE_NOT_CONNECTED, false, R::Gone, ""},
        {ERROR_GEN_FAILURE, false, R::Unknown, "Ein-/Ausgabefehler"},
        {ERROR_INVALID_NAME, false, R::Unknown, "kein Ger\xE4tename"},
        {ERROR_NOT_SUPPORTED, false, R::Unknown, "Systemfehler 50"},
    };
    for (const Fall& f : faelle) {
        const OpenFailure o = Win32SerialPort::oeffnungsfehler(f.fehler, f.ohneZugriffOffen);
        EXPECT_EQ(o.reason, f.reason) << f.fehler << " " << f.ohneZugriffOffen;
        EXPECT_EQ(o.detail, f.detail) << f.fehler;
    }
}

} // namespace

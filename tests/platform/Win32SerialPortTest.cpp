// The Windows serial port without a device; against the simulator see
// tests/e2e/Win32PortE2eTest.cpp.
#include "platform/Win32SerialPort.h"

#include <gtest/gtest.h>

using qxr::Win32SerialPort;

namespace {

TEST(Win32SerialPort, APortThatIsNotThereStaysClosedAndEveryCallSaysSo)
{
    Win32SerialPort port;
    for (const char* geraet : {"", "\\\\.\\COM254", "\\\\.\\NUL-gibt-es-nicht"}) {
        EXPECT_FALSE(port.open(geraet)) << geraet;
        EXPECT_FALSE(port.isOpen());
    }
    uint8_t b[4]{};
    size_t wartend = 7;
    EXPECT_FALSE(port.configure(115200));
    EXPECT_FALSE(port.write(b, sizeof b));
    EXPECT_EQ(port.clearErrors(wartend), 0u);
    EXPECT_EQ(wartend, 0u);
    EXPECT_EQ(port.read(b, sizeof b), -1);
    EXPECT_EQ(port.empfangsEreignis(), nullptr);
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

} // namespace

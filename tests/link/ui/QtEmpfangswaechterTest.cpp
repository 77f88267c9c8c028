/*
 * Runs the receive watch on a pseudo-terminal instead of a fake port. The fixture opens one end
 * and arms the watch with a callback that drains it; the tests then write to or close the other
 * end. Waiting goes through QTest, which keeps Qt's events running meanwhile.
 */
#include "link/ui/QtEmpfangswaechter.h"

#include "platform/PosixSerialPort.h"
#include "support/Pty.h"

#include <QCoreApplication>
#include <QTest>
#include <gtest/gtest.h>

using namespace qxr;

namespace {

struct Waechter : ::testing::Test {
    test::Pty pty;
    PosixSerialPort port;
    QtEmpfangswaechter waechter;
    std::vector<uint8_t> empfangen;
    int meldungen = 0;

    void SetUp() override
    {
        ASSERT_TRUE(pty.ok());
        ASSERT_TRUE(port.open(pty.slave));
        ASSERT_TRUE(port.configure(115200));
        waechter.an(port, [this] {
            ++meldungen;
            size_t wartend = 0;
            port.clearErrors(wartend);
            uint8_t b[64];
            // Takes what is waiting, up to 64 bytes: 3 waiting bytes give a read of 3 and leave
            // nothing to wake for.
            const long n = port.read(b, std::min(wartend, sizeof b));
            if (n > 0)
                empfangen.insert(empfangen.end(), b, b + n);
        });
    }
};

TEST_F(Waechter, RunsTheReceiveLoopAsBytesArrive)
{
    ASSERT_TRUE(waechter.aktiv());
    ASSERT_TRUE(pty.schreiben({0x47, 0x04, 0x00}));
    EXPECT_TRUE(QTest::qWaitFor([&] { return empfangen.size() == 3; }, 2000));
    const int bisher = meldungen;
    QTest::qWait(30);
    EXPECT_EQ(meldungen, bisher) << "nothing unread, no wake-ups";
}

TEST_F(Waechter, SwitchesItselfOffWhenTheDeviceHangsUp)
{
    pty.schliessen();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !waechter.aktiv(); }, 2000));
    const int bisher = meldungen;
    QTest::qWait(30);
    EXPECT_EQ(meldungen, bisher);
    // The hang-up itself may still wake the callback, but a watch left on a dead line could go on
    // calling.
    EXPECT_LE(meldungen, 2);
}

TEST_F(Waechter, StaysQuietWhenSwitchedOff)
{
    waechter.aus();
    ASSERT_TRUE(pty.schreiben({0x47}));
    QTest::qWait(30);
    EXPECT_EQ(meldungen, 0);
}

} // namespace

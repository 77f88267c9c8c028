// The watch on the port sleeps while the rest of a frame is on the line:
// once the receive loop knows how many bytes are missing it is not woken
// by each of them, and a frame that stops coming is watched byte by byte.
#include "link/ui/QtEmpfangswaechter.h"
#include "platform/PosixSerialPort.h"
#include "support/Pty.h"

#include <QCoreApplication>
#include <QTest>
#include <gtest/gtest.h>

using namespace qxr;

namespace {

constexpr uint8_t kL = 64; // a measurement frame: 65 bytes

// A receive loop in small: reads what waits, tells the watch what the frame
// begun still lacks, counts its passes and the frames completed.
struct Schlaf : ::testing::Test {
    test::Pty pty;
    PosixSerialPort port;
    QtEmpfangswaechter waechter;
    std::vector<uint8_t> rahmen;
    int durchlaeufe = 0;
    int fertig = 0;

    void SetUp() override
    {
        ASSERT_TRUE(pty.ok());
        ASSERT_TRUE(port.open(pty.slave));
        ASSERT_TRUE(port.configure(115200));
        waechter.an(port, [this] {
            ++durchlaeufe;
            size_t wartend = 0;
            port.clearErrors(wartend);
            uint8_t b[256];
            const long n = port.read(b, std::min(wartend, sizeof b));
            if (n > 0)
                rahmen.insert(rahmen.end(), b, b + n);
            int fehlt = 0;
            if (rahmen.size() >= 2) {
                fehlt = rahmen[1] + 1 - static_cast<int>(rahmen.size());
                if (fehlt <= 0) {
                    ++fertig;
                    rahmen.clear();
                    fehlt = 0;
                }
            }
            // 1 ms per byte: the watch sleeps its longest, 10 ms.
            waechter.fehlen(fehlt, std::chrono::milliseconds(1));
        });
    }
    std::vector<uint8_t> bytes(size_t n) { return std::vector<uint8_t>(n, 0x11); }
};

TEST_F(Schlaf, OnceTheLengthIsKnownTheRestIsReadInOnePass)
{
    ASSERT_TRUE(waechter.wachtAmPort());
    ASSERT_TRUE(pty.schreiben({0x47, kL}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return durchlaeufe == 1; }, 2000));
    EXPECT_TRUE(waechter.schlaeft());
    EXPECT_FALSE(waechter.wachtAmPort()) << "bytes of the frame wake nobody";
    EXPECT_TRUE(waechter.aktiv());

    ASSERT_TRUE(pty.schreiben(bytes(kL - 1)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return fertig == 1; }, 2000));
    EXPECT_EQ(durchlaeufe, 2);
    EXPECT_FALSE(waechter.schlaeft());
    EXPECT_TRUE(waechter.wachtAmPort()) << "between frames every byte counts again";
}

TEST_F(Schlaf, AFrameThatStopsComingIsWatchedByteByByte)
{
    ASSERT_TRUE(pty.schreiben({0x47, kL, 0x00}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return durchlaeufe == 1; }, 2000));
    ASSERT_TRUE(waechter.schlaeft());
    // Woken with nothing new: back to the port.
    ASSERT_TRUE(QTest::qWaitFor([&] { return durchlaeufe == 2; }, 2000));
    EXPECT_FALSE(waechter.schlaeft());
    EXPECT_TRUE(waechter.wachtAmPort());
    QTest::qWait(30);
    EXPECT_EQ(durchlaeufe, 2) << "no wake-ups while the line is silent";

    // The next byte wakes it, and it sleeps again for the rest.
    ASSERT_TRUE(pty.schreiben(bytes(1)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return durchlaeufe == 3; }, 2000));
    EXPECT_TRUE(waechter.schlaeft());
    ASSERT_TRUE(pty.schreiben(bytes(kL - 3)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return fertig == 1; }, 2000));
}

TEST_F(Schlaf, ADeviceThatHangsUpWhileItSleepsSwitchesItOff)
{
    ASSERT_TRUE(pty.schreiben({0x47, kL}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return durchlaeufe == 1; }, 2000));
    ASSERT_TRUE(waechter.schlaeft());
    pty.schliessen();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !waechter.aktiv(); }, 2000));
    EXPECT_FALSE(waechter.schlaeft());
    const int bisher = durchlaeufe;
    QTest::qWait(30);
    EXPECT_EQ(durchlaeufe, bisher);
}

TEST_F(Schlaf, SwitchedOffWhileItSleepsItStaysQuiet)
{
    ASSERT_TRUE(pty.schreiben({0x47, kL}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return durchlaeufe == 1; }, 2000));
    waechter.aus();
    ASSERT_TRUE(pty.schreiben(bytes(kL - 1)));
    QTest::qWait(30);
    EXPECT_EQ(durchlaeufe, 1);
    EXPECT_FALSE(waechter.aktiv());
}

// The receive tick rests beside the watch only where the watch sees every
// byte that waits: a port that takes bytes from its descriptor before they
// are read (a network port decoding its protocol) keeps its tick.
TEST(EmpfangswaechterTakt, ReplacesTheTickOnlyWhereItSeesEveryWaitingByte)
{
    struct HaeltBytes : PosixSerialPort {
        bool haeltBytes() const override { return true; }
    };
    struct Fall {
        const char* name;
        bool haelt;
        bool abgeschaltet;
        bool ersetzt;
    };
    for (const Fall f : {Fall{"pty", false, false, true}, Fall{"holds bytes", true, false, false},
                         Fall{"switched off", false, true, false}}) {
        SCOPED_TRACE(f.name);
        test::Pty pty;
        ASSERT_TRUE(pty.ok());
        PosixSerialPort gewoehnlich;
        HaeltBytes haelt;
        PosixSerialPort& port = f.haelt ? haelt : gewoehnlich;
        ASSERT_TRUE(port.open(pty.slave));
        QtEmpfangswaechter waechter;
        EXPECT_FALSE(waechter.ersetztTakt()) << "not armed";
        waechter.an(port, [] {});
        ASSERT_TRUE(waechter.aktiv());
        if (f.abgeschaltet)
            waechter.aus();
        EXPECT_EQ(waechter.ersetztTakt(), f.ersetzt);
    }
}

} // namespace

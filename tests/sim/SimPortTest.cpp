/*
 * Drives a SimPort, the serial port with the simulated device Umrichter behind it, in the virtual
 * time of a VirtualClock. A written request goes to the device, and its answer becomes readable as
 * the clock is advanced; SimEmpfangswaechter calls back when bytes arrive. Nothing moves by
 * itself, so a test must advance the clock before it expects paced bytes or reports. The tests
 * cover opening, pacing, the watch, queue overflow, injected errors, a lost link and callbacks
 * that outlive their port.
 */
#include "SimPort.h"

#include "SimTestHilfen.h"

#include <gtest/gtest.h>
#include <memory>

namespace qxr::sim::test {
namespace {

Geraeteoptionen mitTakt()
{
    Geraeteoptionen g = ruhig();
    g.takt = true;
    return g;
}

// The clock and the device are declared before the port because it is constructed from them;
// members are destroyed in reverse, so the watch and the port go first.
struct Strecke : ::testing::Test {
    explicit Strecke(const Geraeteoptionen& g = mitTakt(), const Stoerungen& s = {}) : u(g, s) {}

    bool schreibe(const Bytes& b) { return port.write(b.data(), b.size()); }
    // The count comes from clearErrors(), which also clears pending line errors. Calling this
    // before checking for an error would swallow it.
    size_t wartend()
    {
        size_t n = 0;
        port.clearErrors(n);
        return n;
    }
    // A failed read gives an empty result, just like a read without data. Tests that must tell
    // them apart call port.read() themselves.
    Bytes lies()
    {
        Bytes b(8192);
        const long n = port.read(b.data(), b.size());
        b.resize(n > 0 ? static_cast<size_t>(n) : 0);
        return b;
    }

    VirtualClock uhr;
    Umrichter u;
    SimPort port{uhr, u};
    SimEmpfangswaechter waechter;
};

TEST_F(Strecke, OpenIsExclusiveAndWritesNeedAnOpenPort)
{
    const Bytes r = anfrage(0xF0, 0x00);
    EXPECT_FALSE(schreibe(r));
    EXPECT_FALSE(port.configure(115200));
    ASSERT_TRUE(port.open("/dev/pts/7"));
    EXPECT_EQ(port.geraet(), "/dev/pts/7");
    EXPECT_FALSE(port.open("/dev/pts/7"));
    EXPECT_TRUE(port.configure(115200));
    EXPECT_EQ(port.baud(), 115200u);
    EXPECT_TRUE(schreibe(r));
    // The write refused before opening must leave no trace in the record of sent bytes.
    EXPECT_EQ(port.gesendet(), r);
    port.close();
    EXPECT_FALSE(port.isOpen());
    EXPECT_EQ(port.read(nullptr, 0), -1);
    EXPECT_TRUE(port.open("/dev/pts/7"));
}

TEST_F(Strecke, AnswerBecomesReadableAsItsBytesCrossTheLine)
{
    ASSERT_TRUE(port.open("x"));
    const Bytes r = anfrage(0xF0, 0x00);
    ASSERT_TRUE(schreibe(r));
    // The answer starts after the 5 request bytes have crossed the line. At 115200 baud and 10
    // bits a byte takes about 87 us, so after 1 ms 6 answer bytes are in, after 2 ms 18 and after
    // 3 ms all 21.
    const int64_t anfrageEnde = Sendeleitung::dauerUs(5);
    // byte k of the answer has arrived when its last bit has
    auto erwartet = [&](int64_t ms) {
        size_t n = 0;
        while (n < 21 && anfrageEnde + Sendeleitung::dauerUs(static_cast<int64_t>(n) + 1) <= ms * 1000)
            ++n;
        return n;
    };
    for (int64_t ms = 0; ms <= 4; ++ms) {
        EXPECT_EQ(wartend(), erwartet(ms)) << ms << " ms";
        uhr.advance(1);
    }
    const Bytes a = lies();
    ASSERT_EQ(a.size(), 21u);
    EXPECT_EQ(a[3], 0xF0);
    EXPECT_TRUE(rahmenOk(a));
}

// Same fixture, but with the pacing left off as ruhig() sets it, so the answer must be there
// without advancing the clock.
struct OhneTakt : Strecke {
    OhneTakt() : Strecke(ruhig()) {}
};

TEST_F(OhneTakt, AnswerIsThereAtOnceWithoutPacing)
{
    ASSERT_TRUE(port.open("x"));
    ASSERT_TRUE(schreibe(anfrage(0xF0, 0x00)));
    EXPECT_EQ(wartend(), 21u);
}

TEST_F(Strecke, RequestInPiecesIsAnsweredOnceWhole)
{
    ASSERT_TRUE(port.open("x"));
    const Bytes r = anfrage(0x83, 0x00, {17, 0});
    // The first 3 of 7 bytes must neither draw an answer nor be forgotten during the 5 ms pause.
    ASSERT_TRUE(port.write(r.data(), 3));
    uhr.advance(5);
    EXPECT_EQ(wartend(), 0u);
    ASSERT_TRUE(port.write(r.data() + 3, r.size() - 3));
    uhr.advance(10);
    const Bytes a = lies();
    ASSERT_EQ(a.size(), 45u);
    // The data starts at byte 5, with the parameter number as its first word.
    EXPECT_EQ(wortAn(a, 5), 17);
}

TEST_F(Strecke, WatchRunsTheMelderWhenBytesArriveOnlyWhileOn)
{
    ASSERT_TRUE(port.open("x"));
    int gemeldet = 0;
    waechter.an(port, [&] { ++gemeldet; });
    EXPECT_TRUE(waechter.scharf());
    ASSERT_TRUE(schreibe(anfrage(0xF0, 0x00)));
    uhr.advance(1);
    // Several bytes have arrived within this millisecond, yet they make one report.
    EXPECT_EQ(gemeldet, 1);
    uhr.advance(9);
    EXPECT_GE(gemeldet, 2);
    EXPECT_EQ(lies().size(), 21u);

    waechter.aus();
    const int vorher = gemeldet;
    ASSERT_TRUE(schreibe(anfrage(0xF0, 0x00)));
    uhr.advance(10);
    EXPECT_EQ(gemeldet, vorher);
    // bytes already waiting are reported as soon as the watch is on again
    waechter.an(port, [&] { ++gemeldet; });
    uhr.runDue();
    // The 21 unread bytes cause one report between them, and runDue() brings it without letting
    // time pass.
    EXPECT_EQ(gemeldet, vorher + 1);
}

// A SerialPort that is not a SimPort: it accepts everything and never has data, so the watch must
// stay unarmed on it.
class FremderPort : public SerialPort {
public:
    bool open(const std::string&) override { return true; }
    bool isOpen() const override { return true; }
    bool configure(uint32_t) override { return true; }
    bool write(const uint8_t*, size_t) override { return true; }
    uint32_t clearErrors(size_t& n) override
    {
        n = 0;
        return 0;
    }
    long read(uint8_t*, size_t) override { return 0; }
    void close() override {}
};

TEST_F(Strecke, WatchIgnoresOtherPorts)
{
    FremderPort fremd;
    waechter.an(fremd, [] {});
    EXPECT_FALSE(waechter.scharf());
}

// 128 parameter exchanges, each request sent as soon as the answer is whole,
// take the line time of their bytes.
TEST_F(Strecke, ParameterReadRunsAtLineSpeed)
{
    ASSERT_TRUE(port.open("x"));
    ASSERT_TRUE(port.configure(115200));
    int n = 0;
    Bytes empfangen;
    waechter.an(port, [&] {
        const Bytes b = lies();
        empfangen.insert(empfangen.end(), b.begin(), b.end());
        // A report may come in the middle of an answer, so pieces are gathered until the 45 bytes
        // are complete.
        if (empfangen.size() < 45)
            return;
        EXPECT_EQ(wortAn(empfangen, 5), n);
        empfangen.clear();
        // Sending from inside the callback leaves no idle time between answer and next request,
        // which the time limits below depend on.
        if (++n < 128)
            schreibe(anfrage(0x83, 0x00, {static_cast<uint8_t>(n), 0}));
    });
    schreibe(anfrage(0x83, 0x00, {0, 0}));
    ASSERT_TRUE(uhr.advanceUntil([&] { return n == 128; }, 5000));
    // 128 exchanges of 52 bytes at 10 bits take about 577.8 ms. The upper limit allows some 2.9 ms
    // more in total, so even a single millisecond lost per exchange would fail.
    const double leitungMs = 128.0 * (7 + 45) * 10 / 115200 * 1000;
    EXPECT_GE(static_cast<double>(uhr.now()), leitungMs);
    EXPECT_LE(static_cast<double>(uhr.now()), leitungMs * 1.005);
}

TEST_F(Strecke, FullReceiveQueueLosesBytesAndSaysSo)
{
    ASSERT_TRUE(port.open("x"));
    ASSERT_TRUE(schreibe(anfrage(0x97, 0x00, {0x8C})));
    uhr.advance(2000); // about 6.5 kB arrive, nobody reads
    size_t n = 0;
    EXPECT_EQ(port.clearErrors(n), Leitungsfehler::EmpfangsUeberlauf);
    EXPECT_EQ(n, SimPort::Empfangspuffer);
    // The overflow is reported once; reading the error state clears it.
    EXPECT_EQ(port.clearErrors(n), 0u);
}

TEST_F(Strecke, ScriptedLineErrorsAndFailedReads)
{
    ASSERT_TRUE(port.open("x"));
    ASSERT_TRUE(schreibe(anfrage(0xF0, 0x00)));
    uhr.advance(5);
    port.meldeLeitungsfehler(Leitungsfehler::Paritaet);
    size_t n = 0;
    EXPECT_EQ(port.clearErrors(n), Leitungsfehler::Paritaet);
    EXPECT_EQ(n, 21u); // the bytes stay queued
    EXPECT_EQ(port.clearErrors(n), 0u);
    // Makes one read fail without touching the queue: the second read still gets the 21 bytes.
    port.leseFehler(1);
    uint8_t b[64];
    EXPECT_EQ(port.read(b, sizeof b), -1);
    EXPECT_EQ(port.read(b, sizeof b), 21);
}

TEST_F(Strecke, ClosedPortLosesWhatTheDeviceSends)
{
    ASSERT_TRUE(port.open("x"));
    ASSERT_TRUE(schreibe(anfrage(0x97, 0x00, {0x8C})));
    port.close();
    uhr.advance(100);
    ASSERT_TRUE(port.open("x"));
    // The bytes of the closed 100 ms are gone, not saved up for the next opening.
    EXPECT_EQ(wartend(), 0u);
    uhr.advance(20);
    EXPECT_GT(wartend(), 0u); // the stream goes on
}

struct Auflegen : Strecke {
    // Static because it supplies an argument for the base constructor, before the object itself
    // exists.
    static Stoerungen nachEiner()
    {
        Stoerungen s;
        s.auflegenNachAntworten = 1;
        return s;
    }
    Auflegen() : Strecke(mitTakt(), nachEiner()) {}
};

TEST_F(Auflegen, LinkIsLostAfterTheLastAnswer)
{
    ASSERT_TRUE(port.open("x"));
    int gemeldet = 0;
    waechter.an(port, [&] { ++gemeldet; });
    ASSERT_TRUE(schreibe(anfrage(0xF0, 0x00)));
    // The link holds until the answer has crossed the line, which takes virtual time.
    EXPECT_FALSE(port.verloren());
    uhr.advance(10);
    EXPECT_TRUE(port.verloren());
    EXPECT_GE(gemeldet, 1);
    EXPECT_FALSE(schreibe(anfrage(0xF0, 0x00)));
    EXPECT_EQ(lies().size(), 21u); // what arrived before can still be read
    uint8_t b[8];
    // With the queue drained, a lost link reads as -1, not as 0 bytes.
    EXPECT_EQ(port.read(b, sizeof b), -1);
}

// The inner scope destroys the port and the watch while the stream is running, but the clock and
// the device live on. Advancing the clock then runs whatever is still scheduled; the test passes
// if that touches nothing destroyed.
TEST(SimPort, OutlivedCallbacksDoNothing)
{
    VirtualClock uhr;
    Umrichter u(ruhig());
    {
        SimEmpfangswaechter w;
        SimPort port(uhr, u);
        ASSERT_TRUE(port.open("x"));
        w.an(port, [] {});
        const Bytes r = anfrage(0x97, 0x00, {0x8C});
        port.write(r.data(), r.size());
    }
    uhr.advance(100);
    SUCCEED();
}

} // namespace
} // namespace qxr::sim::test

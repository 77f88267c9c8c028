/*
 * Feeds bytes to the receive loop and checks which frames come out and where they go. Bytes wait
 * at the fake port until the watch reports them or the IdleTimer_Rx tick comes round. The loop
 * then cuts them by start byte 0x47 and length, gives measurement frames to the intake, drops '='
 * frames and passes other good ones to AntwortHandler through AntwortDatensatz. EmpfangsAnzahl and
 * EmpfangSynchron carry a half-received frame from one pass to the next. The later tests cover how
 * loop, timer and watch start and stop together.
 */
#include "link/Rahmen.h"
#include "support/FakeLeitung.h"

#include <gtest/gtest.h>

using namespace qxr;
using test::geraeteRahmen;
using test::verketten;

namespace {

using Bytes = std::vector<uint8_t>;

// Each test begins with the port open, a recording step in place and the loop running. A test that
// must set something before the loop starts needs its own LeitungsUmgebung.
struct Empfang : ::testing::Test {
    test::LeitungsUmgebung u;
    Leitung& l = u.l();
    Datensatzverkehr& v = l.Verkehr;
    std::vector<Bytes> antworten; // frames the step saw, in order

    void SetUp() override
    {
        u.mitOffenemPort();
        v.AntwortHandler = {"Test", [this] {
                                // The length byte does not count the start byte, hence + 1. Bytes
                                // beyond that may be left from a longer frame.
                                const size_t n = v.AntwortDatensatz[1] + 1u;
                                antworten.emplace_back(v.AntwortDatensatz.begin(),
                                                       v.AntwortDatensatz.begin() + n);
                            }};
        v.IdleTimer_RxEnable();
    }

    // The frame reached MesswertDatensatz and the intake took it as its
    // newest record.
    bool genommen(const Bytes& rahmen) const
    {
        return !u.nutzer.messwerte.empty() && u.nutzer.messwerte.back() == rahmen;
    }
};

// A frame is its data plus 5 bytes: 12 here, then 21, 65 and 5 for the ones below.
const Bytes kAntwortF0 = geraeteRahmen(0xF0, 0x00, Bytes{'q', 'x', 'r', ' ', '4', '0', '0'});
const Bytes kAntwortE4 = geraeteRahmen(0xE4, 'G', Bytes(16, '7'));
const Bytes kMesswert = geraeteRahmen(Satztyp::Messwert, 0x00, Bytes(60, 0x21));
const Bytes kLeer = geraeteRahmen(Satztyp::Leer, 0x00);

Bytes kaputt(Bytes r)
{
    // Flips a bit in the first data byte and leaves the checksum alone, so length and type still
    // read correctly. The frame needs at least 6 bytes.
    r[5] ^= 0x40;
    return r;
}

TEST_F(Empfang, CutsTheByteStreamIntoFrames)
{
    Bytes zuLang = kAntwortE4;
    // One above the limit. Only 21 + 12 = 33 bytes arrive, fewer than the 82 claimed, so the loop
    // must refuse on the length byte instead of waiting for the rest.
    zuLang[1] = 81;
    struct Fall {
        const char* name;
        std::vector<Bytes> lesen; // one receive-loop pass each
        std::vector<Bytes> antworten;
        Bytes messwert; // empty: no measurement frame
        std::vector<std::string> zeilen;
    };
    // In the stray case 0x05 + 0x99 + 0x22 + 0x33 + 0x44 = 311, no multiple of 256, and byte 3,
    // 0x22 = 34, is the type logged. The 0x43 among the garbage starts requests, not received
    // frames.
    const Fall faelle[] = {
        {"two frames in one read", {verketten({kAntwortF0, kAntwortE4})}, {kAntwortF0, kAntwortE4}, {}, {}},
        {"frame split over reads",
         {Bytes(kAntwortE4.begin(), kAntwortE4.begin() + 2),
          Bytes(kAntwortE4.begin() + 2, kAntwortE4.begin() + 9),
          Bytes(kAntwortE4.begin() + 9, kAntwortE4.end())},
         {kAntwortE4},
         {},
         {}},
        {"garbage before the start byte",
         {verketten({{0x00, 0x13, 0xFF, 0x43}, kAntwortF0})},
         {kAntwortF0},
         {},
         {}},
        // The stray start byte claims 5 more bytes, fails its checksum, and
        // the search resumes after them.
        {"stray start byte in garbage",
         {verketten({{0x11, 0x47, 0x05, 0x99, 0x22, 0x33, 0x44}, kAntwortF0})},
         {kAntwortF0},
         {},
         {"Datensatz empfangen, Pruefsummenfehler ! - Datensatztyp:34"}},
        {"length above 80 drops everything held",
         {verketten({zuLang, kAntwortF0})},
         {},
         {},
         {"Datensatz zu lang!"}},
        {"'=' frame", {verketten({kLeer, kAntwortF0})}, {kAntwortF0}, {}, {}},
        {"checksum error",
         {verketten({kaputt(kAntwortE4), kAntwortF0})},
         {kAntwortF0},
         {},
         {"Datensatz empfangen, Pruefsummenfehler ! - Datensatztyp:228"}},
        {"measurement frame", {verketten({kMesswert, kAntwortF0})}, {kAntwortF0}, kMesswert, {}},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        antworten.clear();
        l.Protokoll.Clear();
        // Cleared so that byte 0, which is 0x47 in a device frame, shows whether this case
        // delivered a measurement.
        v.MesswertDatensatz.fill(0);
        for (const Bytes& stueck : f.lesen)
            u.empfangen(stueck);
        EXPECT_EQ(antworten, f.antworten);
        if (!f.messwert.empty())
            EXPECT_TRUE(genommen(f.messwert));
        else
            EXPECT_EQ(v.MesswertDatensatz[0], 0);
        EXPECT_EQ(u.protokoll(), f.zeilen);
        // Bytes still held here would be joined to those of the next case.
        EXPECT_EQ(v.EmpfangsAnzahl, 0);
        EXPECT_FALSE(v.EmpfangSynchron);
    }
}

TEST_F(Empfang, AFrameIsHandledOnlyOnceItsLastByteHasArrived)
{
    // 11 of 12 bytes: the loop keeps them and stays in step with the frame until the last one
    // comes.
    u.empfangen(Bytes(kAntwortF0.begin(), kAntwortF0.end() - 1));
    EXPECT_TRUE(antworten.empty());
    EXPECT_TRUE(v.EmpfangSynchron);
    u.empfangen({kAntwortF0.back()});
    EXPECT_EQ(antworten, std::vector<Bytes>{kAntwortF0});
}

TEST_F(Empfang, TheTenMillisecondTickReadsWhatTheWatchMissed)
{
    // Queued at the port without a report to the watch, so only the timer can fetch it.
    u.port.empfangen(kAntwortF0);
    u.uhr.advance(9);
    EXPECT_TRUE(antworten.empty());
    u.uhr.advance(1);
    EXPECT_EQ(antworten, std::vector<Bytes>{kAntwortF0});
}

TEST_F(Empfang, AFrameTooShortForARecordGoesToTheStepWhichReportsIt)
{
    // L = 2 ends the frame before its type byte; the measurement frame that
    // follows must not lend it one.
    const Bytes kurz{0x47, 0x02, 0xFE};
    v.AntwortHandler = {"Schritt", [this] {
                            const int n = v.AntwortLaenge();
                            v.AntwortVorhanden(n);
                            antworten.push_back({});
                        }};
    l.Protokoll.Clear();
    u.empfangen(verketten({kurz, kMesswert}));
    EXPECT_EQ(antworten.size(), 1u);
    // The line says 2, not 3, because AntwortLaenge hands on L. The checksum holds (0x02 + 0xFE =
    // 256), so the loop itself has nothing to report.
    EXPECT_EQ(u.protokoll(), std::vector<std::string>{"2 Bytes empfangen - Fehler in Datensatz"});
    EXPECT_TRUE(genommen(kMesswert));
}

TEST_F(Empfang, FramesWithoutAStepAreDropped)
{
    v.AntwortHandler = {};
    u.empfangen(verketten({kAntwortF0, kAntwortE4}));
    // The last frame is still copied to AntwortDatensatz; only the call is left out.
    EXPECT_TRUE(std::equal(kAntwortE4.begin(), kAntwortE4.end(), v.AntwortDatensatz.begin()));
    EXPECT_EQ(v.EmpfangsAnzahl, 0);
}

TEST_F(Empfang, AStepMaySendTheNextRequestAndReplaceItselfWhileFramesAreStillHeld)
{
    int erste = 0;
    int zweite = 0;
    // 200 characters do not fit inside the string object, so the captured copy owns heap memory.
    // If replacing the handler destroyed the running step, reading it afterwards would touch freed
    // memory.
    const std::string gross(200, 'x'); // a step with state of its own
    v.AntwortHandler = {"Erster", [&, gross] {
                            ++erste;
                            // Sending discards what waits at the port but not what the loop
                            // already holds, so kAntwortE4 still reaches the new step.
                            v.DatensatzTx(0, 4, Satztyp::PrgVersion, Subcode::Leer);
                            v.AntwortHandler = {"Zweiter", [&] { ++zweite; }};
                            EXPECT_EQ(gross.size(), 200u); // still alive
                        }};
    u.port.abholen();
    u.empfangen(verketten({kAntwortF0, kAntwortE4, kLeer}));
    EXPECT_EQ(erste, 1);
    EXPECT_EQ(zweite, 1);
    EXPECT_EQ(u.port.abholen().size(), 5u);
    EXPECT_TRUE(v.AntwortHandler == "Zweiter");
}

TEST_F(Empfang, TheWatchIsArmedExactlyWhileTheLoopRuns)
{
    EXPECT_TRUE(u.waechter.aktiv);
    EXPECT_EQ(u.waechter.port, &u.port);
    v.IdleTimer_RxDisable();
    EXPECT_FALSE(u.waechter.aktiv);

    // Stopped: bytes stay with the driver for whoever reads the port next.
    u.empfangen(kAntwortF0);
    u.uhr.advance(100);
    EXPECT_TRUE(antworten.empty());
    EXPECT_EQ(u.port.eingang.size(), kAntwortF0.size());

    v.IdleTimer_RxEnable();
    EXPECT_TRUE(u.waechter.aktiv);
    v.IdleTimer_RxEnable(); // already running: nothing changes
    // Once in SetUp and once at the restart above; a second arming by the repeated call would make
    // it 3.
    EXPECT_EQ(u.waechter.angeschaltet, 2);

    u.portWaehlen("COM1"); // a port choice stops the loop
    EXPECT_FALSE(u.waechter.aktiv);
    EXPECT_FALSE(l.IdleTimer_Rx.enabled());

    // Started again so that it is the closing of the port that takes the watch away.
    v.IdleTimer_RxEnable();
    l.Port.PortSchliessen();
    EXPECT_FALSE(u.waechter.aktiv) << "no watch on a closed port";
}

TEST(EmpfangTakt, BesideAWatchThatSeesEveryArrivalTheTickOnlyCatchesWhatItMisses)
{
    struct Fall {
        bool sieht;
        int tickWaehrendDerWache;
    };
    for (const Fall f : {Fall{false, 10}, Fall{true, 100}}) {
        SCOPED_TRACE(f.sieht);
        test::LeitungsUmgebung u;
        Leitung& l = u.l();
        Datensatzverkehr& v = l.Verkehr;
        // Set before the loop starts. The Empfang fixture would have started it already in SetUp,
        // hence a plain TEST.
        u.waechter.sieht = f.sieht;
        u.mitOffenemPort();
        int antworten = 0;
        v.AntwortHandler = {"Antwort", [&] { ++antworten; }};
        v.IdleTimer_RxEnable();
        ASSERT_TRUE(u.waechter.aktiv);
        EXPECT_EQ(l.IdleTimer_Rx.interval(), f.tickWaehrendDerWache);
        // Bytes the watch did not report are read on the tick all the same.
        u.port.empfangen(kAntwortF0);
        // One millisecond short of the tick, so a missed frame waits up to 10 ms in one case and
        // up to 100 ms in the other.
        u.uhr.advance(f.tickWaehrendDerWache - 1);
        EXPECT_EQ(antworten, 0);
        u.uhr.advance(1);
        EXPECT_EQ(antworten, 1);
        // Without the watch (port closed) the tick is the receive loop again.
        l.Port.PortSchliessen();
        EXPECT_FALSE(u.waechter.aktiv);
        EXPECT_EQ(l.IdleTimer_Rx.interval(), 10);
    }
}

TEST_F(Empfang, StartingTheLoopAgainForgetsBytesHeldAtTheStop)
{
    u.empfangen(Bytes(kAntwortF0.begin(), kAntwortF0.begin() + 6));
    EXPECT_EQ(v.EmpfangsAnzahl, 6);
    v.IdleTimer_RxDisable();
    v.IdleTimer_RxEnable();
    // Six old bytes kept over the stop would be joined to whatever comes next and spoil the first
    // new frame.
    EXPECT_EQ(v.EmpfangsAnzahl, 0);
}

TEST(EmpfangStart, InitStopsTheLoopWithItsIntervalAndAnEmptyBuffer)
{
    test::LeitungsUmgebung u;
    Datensatzverkehr& v = u.l().Verkehr;
    // Timer, count and flag are all set to something other than what the init must leave, so each
    // check below can fail.
    u.l().IdleTimer_Rx.arm(50);
    v.EmpfangsAnzahl = 17;
    v.EmpfangSynchron = true;
    v.IdleTimer_RxInit();
    EXPECT_FALSE(u.l().IdleTimer_Rx.enabled());
    EXPECT_EQ(u.l().IdleTimer_Rx.interval(), 10);
    EXPECT_EQ(v.EmpfangsAnzahl, 0);
    EXPECT_FALSE(v.EmpfangSynchron);
}

} // namespace

namespace {

TEST(EmpfangEnde, ALinkGoingAwayLetsGoOfTheWatch)
{
    qxr::test::LeitungsUmgebung u;
    u.mitOffenemPort();
    u.l().Verkehr.IdleTimer_RxEnable();
    ASSERT_TRUE(u.waechter.aktiv);
    // Destroys the link, so u.l() must not be used from here on. The watch belongs to u and lives
    // on; left armed, it would outlast the link it serves.
    u.leitung.reset();
    EXPECT_FALSE(u.waechter.aktiv);
}

} // namespace

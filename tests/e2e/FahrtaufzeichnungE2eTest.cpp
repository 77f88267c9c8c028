// Measurement records from qxr-sim on a pseudo-terminal, through the POSIX
// port, in real time: the stored recording and a live recording that runs
// past the device's own end of an unrenewed stream.
#include "e2e/E2e.h"

#include <gtest/gtest.h>

using namespace qxr;
using namespace qxr::test;

namespace {

constexpr uint16_t kFaehrt = 0x0080;

TEST(E2eFahrtaufzeichnung, TheStoredRecordingAndALiveRecordingComeFromTheSimulator)
{
    SimProzess sim;
    ASSERT_TRUE(sim.bereit());
    E2eUmgebung e(sim.portsDir());
    FakeAufzeichnungsdialoge dialoge;
    e.umgebung.aufzeichnungsdialoge = &dialoge;
    ASSERT_TRUE(e.starten(sim.comName()));
    Terminal& t = e.t();
    Fahrtaufzeichnung& a = t.Aufzeichnung;
    ASSERT_TRUE(e.laufenBis(
        [&] {
            return !t.IdleTimer_Ack.enabled() && !t.IdleTimer_AckNrChk.enabled() &&
                   !t.IdleTimer_System.enabled();
        },
        5000));
    t.MenuItem_MesswertFensterLoeschenClick();

    // The last trip, from 10 records before its start to 50 after its end.
    t.MenuItem_MesswerteGespeichertReqClick();
    ASSERT_TRUE(a.MessungAktiv);
    ASSERT_TRUE(e.laufenBis([&] { return !a.MessungAktiv; }, 20000));
    const int gespeichert = a.MesswertAnzahl;
    ASSERT_GT(gespeichert, 100);
    EXPECT_EQ(a.MesswertPuffer[10][0] & kFaehrt, 0);
    EXPECT_NE(a.MesswertPuffer[11][0] & kFaehrt, 0);
    for (int r = gespeichert - 49; r <= gespeichert; ++r)
        EXPECT_EQ(a.MesswertPuffer[static_cast<size_t>(r)][0] & kFaehrt, 0) << r;
    EXPECT_EQ(t.Messwerte.StringGrid_Mess.RowCount(), gespeichert + 16);
    EXPECT_FALSE(e.imProtokoll("Datensatz zu lang!"));

    // Three seconds of the live stream: 150 records, past the 128 an
    // unrenewed stream would stop after.
    dialoge.waehrendAufzeichnung = [&] { e.laufenBis([] { return false; }, 3000); };
    t.MenuItem_MessdatenAufzeichnenClick();
    const int live = a.MesswertAnzahl - gespeichert;
    EXPECT_GE(live, 140);
    EXPECT_LE(live, 155);
    EXPECT_EQ(dialoge.positionIncs, 2);
    // The stop ended the stream.
    const int nachStopp = a.MesswertAnzahl;
    e.laufenBis([] { return false; }, 300);
    EXPECT_LE(a.MesswertAnzahl, nachStopp + 1);
    EXPECT_TRUE(sim.beenden());
}

} // namespace

// The event log of qxr-sim on a pseudo-terminal, through the POSIX port, in
// real time: read, saved to a file, read back.
#include "e2e/E2e.h"
#include "measurement/MessHilfen.h"

#include <gtest/gtest.h>

using namespace qxr;
using namespace qxr::test;

namespace {

TEST(E2eEreignislog, TheDevicesEntriesAreReadSavedAndLoadedAgain)
{
    // Four stored and two deleted entries. The status query counts the four; the transfer of all
    // brings the deleted ones too.
    SimProzess sim({"--no-trips", "--events", "4", "--deleted-events", "2"});
    ASSERT_TRUE(sim.bereit());
    E2eUmgebung e(sim.portsDir());
    FakeDateidialoge dialoge;
    e.umgebung.dateidialoge = &dialoge;
    ASSERT_TRUE(e.starten(sim.comName()));
    Terminal& t = e.t();
    // The start is over when these three timers have stopped. The device lines are complete only
    // then, and the queries below do not run into the start.
    ASSERT_TRUE(e.laufenBis(
        [&] {
            return !t.IdleTimer_Ack.enabled() && !t.IdleTimer_AckNrChk.enabled() &&
                   !t.IdleTimer_System.enabled();
        },
        5000));
    ASSERT_EQ(t.System.Count(), 10);
    const Ereignisanzeige& a = t.Ereignisse;
    const StringGrid& g = a.StringGrid_Ereignis;

    // Messages from the start must go first, or the wait below would end at once on an old one.
    // The same holds before the transfer.
    e.meldungen.verlauf.clear();
    t.MenuItem_EreignlogStatusClick();
    ASSERT_TRUE(e.laufenBis([&] { return e.meldungen.meldungen() > 0; }, 3000));
    EXPECT_EQ(e.meldungen.letzteMeldung(), "Ereignislog-Status: Anzahl Ereignis-Eintraege=  4");

    e.meldungen.verlauf.clear();
    t.MenuItem_EreignlogAlleClick();
    ASSERT_TRUE(e.laufenBis([&] { return e.meldungen.meldungen() > 0; }, 3000));
    EXPECT_EQ(e.meldungen.letzteMeldung(), "Ereignislog-Info: Alle Ereigniseintraege uebertragen");
    // Six entries and one further row, which the loop below leaves out.
    ASSERT_EQ(a.EreignisAnzahl, 7);
    for (int r = 1; r <= 6; ++r) {
        EXPECT_EQ(g.Cells(2, r).substr(0, 2), "20") << r;
        EXPECT_EQ(g.Cells(4, r).substr(0, 2), "0x") << r;
        // The error text is padded to 16 characters.
        EXPECT_EQ(g.Cells(1, r).size(), 16u) << r;
    }
    EXPECT_FALSE(e.imProtokoll("Ereignis-Abfrage wiederholt!"));

    // A copy of the grid from before it is saved and cleared, for comparison with the loaded rows.
    std::vector<std::vector<std::string>> gelesen;
    for (int r = 1; r <= a.EreignisAnzahl; ++r) {
        gelesen.emplace_back();
        for (int s = 1; s < g.ColCount(); ++s)
            gelesen.back().push_back(g.Cells(s, r));
        if (gelesen.back()[0] == std::string(16, ' '))
            gelesen.back()[0].clear(); // read back as an empty error text
    }

    TempOrdner ordner;
    const auto datei = ordner.pfad / "log.qxe";
    dialoge.waehlt(datei);
    t.MenuItem_EreignlogSpeichernClick();
    ASSERT_TRUE(std::filesystem::exists(datei));
    // The device number has 16 characters here too; its 8 trailing blanks appear as underscores.
    EXPECT_EQ(dialoge.anfragen.back().vorschlag, "11-04711________--0001");

    t.MenuItem_EreignislogFensterClrClick();
    dialoge.waehlt(datei);
    t.EreignislogLadenClick();
    ASSERT_EQ(a.EreignisAnzahl, 17) << "ten device lines and seven entries";
    // Grid rows count from 1, device lines from 0.
    for (int r = 1; r <= 10; ++r)
        EXPECT_EQ(g.Cells(1, r), t.System.Zeile(r - 1)) << r;
    // Row 11 is the first row of the copy and column 1 its first cell, hence r - 11 and s - 1.
    for (int r = 11; r <= 17; ++r)
        for (int s = 1; s < g.ColCount(); ++s)
            EXPECT_EQ(g.Cells(s, r), gelesen[static_cast<size_t>(r - 11)][static_cast<size_t>(s - 1)])
                << r << "/" << s;
    EXPECT_TRUE(sim.beenden());
}

} // namespace

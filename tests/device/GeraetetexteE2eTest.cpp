// An operator text written into qxr-sim through a pseudo-terminal, in real
// time, and read back by the identification.
#include "e2e/E2e.h"

#include <algorithm>
#include <gtest/gtest.h>

using namespace qxr;
using namespace qxr::test;

namespace {

TEST(E2eGeraetetexte, AWrittenOperatorTextIsWhatTheIdentificationReadsBack)
{
    SimProzess sim({"--no-trips"});
    ASSERT_TRUE(sim.bereit());
    E2eUmgebung e(sim.portsDir());
    FakeTexteingabe dialog;
    e.umgebung.texteingabe = &dialog;
    ASSERT_TRUE(e.starten(sim.comName()));
    Terminal& t = e.t();
    // The last answer of the chain opens the menu, so by then all ten lines are on the page.
    ASSERT_TRUE(e.laufenBis([&] { return e.hauptfenster.menuInit; }, 5000)) << "identified";
    ASSERT_EQ(t.System.Zeile(7), "Betreiber : Stadtwerke Ulm  ");

    dialog.tippt("M\xFCller Aufz\xFCge");
    t.MenuItem_WrBetrClick();
    ASSERT_EQ(dialog.anfragen.size(), 1u);
    // The dialog is offered the stored text without its trailing blanks.
    EXPECT_EQ(dialog.anfragen[0].vorschlag, "Stadtwerke Ulm");
    // The new text is already held, filled up to 16 characters, before the device's confirmation
    // is awaited.
    EXPECT_EQ(t.Geraetedaten.Betreiber(), "M\xFCller Aufz\xFCge  ");
    ASSERT_TRUE(e.laufenBis([&] { return t.System.Lines().back() == "Betreiber geschrieben"; }, 3000));

    t.MenuItem_RdGerClick();
    // The confirmation made the page longer than ten lines, so the old page cannot meet this
    // condition. The timer is checked as well because the tenth line appears before the status
    // answer.
    ASSERT_TRUE(e.laufenBis([&] { return t.System.Count() == 10 && !t.IdleTimer_System.enabled(); }, 5000));
    EXPECT_EQ(t.System.Zeile(7), "Betreiber : M ller Aufz ge  ");
    EXPECT_EQ(t.Geraetedaten.Betreiber(), "M\xFCller Aufz\xFCge  ");
    EXPECT_FALSE(e.imProtokoll("Abfrage wiederholt!"));
    EXPECT_TRUE(sim.beenden());
}

} // namespace

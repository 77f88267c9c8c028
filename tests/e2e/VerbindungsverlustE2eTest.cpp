// qxr-sim hangs up in the middle of the identification: the terminal tells
// the user once, goes "OFFLINE", and the port is gone from the list the next
// time it opens. In real time through a pseudo-terminal.
#include "e2e/E2e.h"

#include <filesystem>
#include <gtest/gtest.h>

using namespace qxr;
using namespace qxr::test;

namespace {

TEST(E2eVerbindungsverlust, AHangUpIsToldOnceAndThePortLeavesTheList)
{
    SimProzess sim({"--no-trips", "--hangup-after", "3"});
    ASSERT_TRUE(sim.bereit());
    E2eUmgebung e(sim.portsDir());
    ASSERT_TRUE(e.starten(sim.comName()));
    Terminal& t = e.t();
    const std::string verloren = "Fehler: Verbindung zu " + sim.comName() + " verloren";
    ASSERT_TRUE(e.laufenBis([&] { return e.meldungen.letzteMeldung() == verloren; }, 5000));

    EXPECT_TRUE(e.imProtokoll(sim.comName() + " Verbindung verloren"));
    EXPECT_EQ(t.ComboBoxPort.Text(), "OFFLINE");
    EXPECT_FALSE(t.Port.PortOffen);
    e.loop.runFor(1500);
    EXPECT_EQ(e.meldungen.letzteMeldung(), verloren) << "no later message replaces it";
    EXPECT_FALSE(e.imProtokoll("Keine Antwort vom Umrichter"));

    // The simulator ends and takes its link along.
    ASSERT_TRUE(e.laufenBis([&] { return !std::filesystem::is_symlink(sim.link()); }, 3000));
    t.ComboBoxPortDropDown();
    EXPECT_EQ(t.ComboBoxPort.Items(), std::vector<std::string>{"OFFLINE"});
    EXPECT_EQ(t.Protokoll.Lines().back(), "");
    EXPECT_TRUE(e.imProtokoll("12:nicht verfuegbar: " + sim.comName()));
}

} // namespace

// Choosing the simulator's port identifies the device, in real time through
// a pseudo-terminal.
#include "e2e/E2e.h"

#include <gtest/gtest.h>

using namespace qxr;
using namespace qxr::test;

namespace {

// The wait ends on the main window's menuInit flag, and only then are the log, the page and the
// stored data compared.
TEST(E2eIdentifikation, ChoosingTheSimulatorsPortFillsTheDevicePage)
{
    // The doubled backslashes hand the simulator the escapes as text; it turns them into the
    // single bytes 0x01 and 0xC4.
    SimProzess sim({"--no-trips", "--installation", "Halle\\x01\\xC4 7"});
    ASSERT_TRUE(sim.bereit());
    E2eUmgebung e(sim.portsDir());
    ASSERT_TRUE(e.starten(sim.comName()));
    Terminal& t = e.t();
    ASSERT_TRUE(e.laufenBis([&] { return e.hauptfenster.menuInit; }, 5000)) << "the status answer came";

    EXPECT_TRUE(e.imProtokoll("qxr-Antwort OK"));
    EXPECT_EQ(e.meldungen.letzteMeldung(), "Info: Verbindung OK");
    // The page shows a blank for each of those two bytes, so with the real blank three stand
    // before the 7. Fields keep their padding.
    EXPECT_EQ(t.System.Lines(), (std::vector<std::string>{
                                    "Bedienprogramm-Version: V01.26",
                                    "Geraetetyp: QXR-4011",
                                    "Geraete-Nr: 11-04711        ",
                                    "Prg-Vers. : PRG01.72",
                                    "DSP-Vers. : DQX:02.15:7",
                                    "EE-Version: V03:01.20:07",
                                    "So-Nummer : SO-0000         ",
                                    "Betreiber : Stadtwerke Ulm  ",
                                    "Anlage    : Halle   7       ",
                                    "Kommission: K13-0427        ",
                                }));
    // The stored field keeps the raw bytes, still 16 in all; only the display replaces them.
    EXPECT_EQ(t.Geraetedaten.Anlage(), std::string("Halle\x01\xC4 7       "));
    EXPECT_EQ(e.hauptfenster.seite, 6);
    EXPECT_FALSE(e.imProtokoll("Keine Antwort vom Geraet"));
    EXPECT_TRUE(sim.beenden());
}

} // namespace

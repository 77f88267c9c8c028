// A parameter file compared with qxr-sim's set, the differences taken over
// and sent, and a file of another device type held back by the question.
#include "e2e/E2e.h"
#include "measurement/MessHilfen.h"
#include "parameters/Parametersatz.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>

using namespace qxr;
using namespace qxr::test;

namespace {

// Only the first match is replaced. A text without alt fails the test but comes back unchanged, so
// the run goes on. The copy taken by value leaves the caller's text intact for a second variant.
std::string ersetzt(std::string text, const std::string& alt, const std::string& neu)
{
    const size_t p = text.find(alt);
    EXPECT_NE(p, std::string::npos) << alt;
    if (p != std::string::npos)
        text.replace(p, alt.size(), neu);
    return text;
}

// The parts build on each other: the 26,0 A sent in the first half is what the last read must
// still find.
TEST(E2eVergleich, TheDifferencesToAFileAreTakenOverAndSentAndAnotherTypeIsAskedFor)
{
    SimProzess sim({"--no-trips"});
    ASSERT_TRUE(sim.bereit());
    E2eUmgebung e(sim.portsDir());
    FakeDateidialoge dialoge;
    FakeUnterschiedsfenster fenster;
    FakeRueckfrage rueckfrage;
    e.umgebung.dateidialoge = &dialoge;
    e.umgebung.unterschiedsfenster = &fenster;
    e.umgebung.rueckfrage = &rueckfrage;
    ASSERT_TRUE(e.starten(sim.comName()));
    Terminal& t = e.t();
    // Idle means that none of these five timers runs; the steps below wait for it so that one
    // exchange has ended before the next starts.
    auto ruhig = [&] {
        return !t.IdleTimer_Ack.enabled() && !t.IdleTimer_AckNrChk.enabled() &&
               !t.IdleTimer_System.enabled() && !t.IdleTimer_ParameterRx.enabled() &&
               !t.IdleTimer_ParametersatzTx.enabled();
    };
    ASSERT_TRUE(e.laufenBis(ruhig, 5000));
    // This text later forms the line to be swapped in the file; empty, it would match the bare
    // label.
    ASSERT_FALSE(GeraeteTypAnzeige(t.Geraetedaten).empty());
    // The message count is taken before the click, so an equal text left by an earlier read cannot
    // end the wait.
    auto lesen = [&] {
        const int vorher = e.meldungen.meldungen();
        t.MenuItem_ParRxAlClick();
        return e.laufenBis([&] { return e.meldungen.meldungen() > vorher && ruhig(); }, 10000) &&
               e.meldungen.letzteMeldung() == "Info: Parametersatz geladen";
    };
    ASSERT_TRUE(lesen());

    // The device's set in a file, with two values changed: I_Nenn 24,0 A
    // to 26,0 A, and P_Nenn written as the same word.
    TempOrdner ordner;
    dialoge.waehlt(ordner.pfad / "anlage.qxp");
    t.MenuItem_ParSichernClick();
    const std::string satz = dateiLesen(ordner.pfad / "anlage.qxp");
    // The file holds the raw word in tenths, so 260 stands for 26,0. The search text includes the
    // padding before the number.
    dateiSchreiben(ordner.pfad / "geaendert.qxp", ersetzt(satz, "P_____3 =     240", "P_____3 =     260"));
    dialoge.waehlt(ordner.pfad / "geaendert.qxp");
    t.MenuItemParLesenClick();

    t.MenuItem_UnterschiedeMarkierenClick();
    EXPECT_EQ(fenster.ueberschrift, "1 Parameter unterschiedlich");
    ASSERT_EQ(fenster.liste.size(), 1u);
    EXPECT_EQ(fenster.liste[0].nummer, 3);
    EXPECT_EQ(fenster.liste[0].wertGeraet, "24,0");
    EXPECT_EQ(fenster.liste[0].wertDatei, "26,0");

    t.MenuItem_DatenSelUbnClick();
    const int vorher = e.meldungen.meldungen();
    t.MenuItem_TxDtMarkClick();
    ASSERT_TRUE(e.laufenBis([&] { return e.meldungen.meldungen() > vorher && ruhig(); }, 5000));
    EXPECT_EQ(e.meldungen.letzteMeldung(), "Info: Alle markierten Parameter uebertragen");
    EXPECT_TRUE(rueckfrage.fragen.empty()); // the same device type
    // The count covers the whole log, so a line with this prefix from any earlier step would be
    // included.
    EXPECT_EQ(std::count_if(e.protokoll().begin(), e.protokoll().end(),
                            [](const std::string& z) { return z.starts_with("Zeile: "); }),
              1);

    // Read back from the device, the set and the file agree.
    ASSERT_TRUE(lesen());
    // Parameter n sits in row n + 1, so row 4 is parameter 3.
    EXPECT_EQ(t.Parameter.StringGrid_Par.Cells(par::kWert, 4), "26,0");
    t.MenuItem_UnterschiedeMarkierenClick();
    EXPECT_EQ(fenster.ueberschrift, "Keine Unterschiede");

    // The same file from another device type: asked, "Nein", nothing sent.
    const std::string typZeile = "Geraetetyp: " + GeraeteTypAnzeige(t.Geraetedaten);
    // Built from the untouched set, which still has 240. The 220 differs from the 26,0 on the
    // device, so a write that slipped through would read back as 22,0.
    dateiSchreiben(ordner.pfad / "fremd.qxp", ersetzt(ersetzt(satz, typZeile, "Geraetetyp: QXR-2500"),
                                                      "P_____3 =     240", "P_____3 =     220"));
    dialoge.waehlt(ordner.pfad / "fremd.qxp");
    t.MenuItemParLesenClick();
    t.MenuItem_DatenUebernehmenClick();
    // Taken after loading and taking over, so the one line added below can only come from the send
    // click. The loop does not run in between: question and refusal finish within the click.
    const size_t zeilen = e.protokoll().size();
    t.MenuItem_TxDtMarkClick();
    ASSERT_EQ(rueckfrage.fragen.size(), 1u);
    EXPECT_NE(rueckfrage.fragen[0].find("Geraetetyp der Datei: QXR-2500"), std::string::npos);
    EXPECT_FALSE(t.IdleTimer_ParametersatzTx.enabled());
    ASSERT_EQ(e.protokoll().size(), zeilen + 1);
    EXPECT_EQ(e.protokoll().back(), "Senden abgebrochen: Parameter eines anderen Geraetetyps");
    // Reading replaces the file's values in the grid, so the cell checked next shows what the
    // device holds.
    ASSERT_TRUE(lesen());
    EXPECT_EQ(t.Parameter.StringGrid_Par.Cells(par::kWert, 4), "26,0"); // the device kept its value
}

} // namespace

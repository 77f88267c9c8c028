// "Parameter vom Umrichter holen" from qxr-sim on a pseudo-terminal, through
// the POSIX port, in real time.
#include "e2e/E2e.h"

#include <algorithm>
#include <gtest/gtest.h>

using namespace qxr;
using namespace qxr::test;

namespace {

// Reads every parameter with one click, then checks the log for the number of records, a few rows
// in full and the rest for being filled at all.
TEST(E2eParameterLesen, TheWholeSetComesFromTheSimulator)
{
    SimProzess sim;
    ASSERT_TRUE(sim.bereit());
    E2eUmgebung e(sim.portsDir());
    ASSERT_TRUE(e.starten(sim.comName()));
    Terminal& t = e.t();
    // Whatever the port choice started is over before the read begins.
    ASSERT_TRUE(e.laufenBis(
        [&] {
            return !t.IdleTimer_Ack.enabled() && !t.IdleTimer_AckNrChk.enabled() &&
                   !t.IdleTimer_System.enabled();
        },
        5000));
    // Taken before the click: the port choice may have shown messages already, and only a further
    // one ends the wait.
    const int meldungenVorher = e.meldungen.meldungen();
    StringGrid& g = t.Parameter.StringGrid_Par;

    t.MenuItem_ParRxAlClick();
    ASSERT_TRUE(e.laufenBis([&] { return e.meldungen.meldungen() > meldungenVorher; }, 10000));
    EXPECT_EQ(e.meldungen.letzteMeldung(), "Info: Parametersatz geladen");
    EXPECT_EQ(std::count(e.protokoll().begin(), e.protokoll().end(), "44 Bytes empfangen - Pruefsumme OK"),
              par::kAnzahl);
    // The set must arrive without a single request going unanswered, not merely be complete in the
    // end.
    EXPECT_EQ(std::count(e.protokoll().begin(), e.protokoll().end(), "Keine Antwort vom Geraet"), 0);

    struct Zeile {
        int n;
        const char* name;
        const char* wert;
        const char* einheit;
        const char* minimal;
        const char* attribut;
    };
    // The samples cover the forms a value can take in the grid: decimals with a comma, negative
    // numbers, hex, binary, and parameter 123 with neither value nor minimum. Names and units are
    // compared with their trailing blanks.
    const Zeile zeilen[] = {
        {0, "P_Nenn          ", "11,00", "kW    ", "0,30", "0x8102"},
        {14, "Totzeitkomp.    ", "1,2", "us    ", "-5,0", "0x8991"},
        {15, "Motorschutz     ", "0x0003", "      ", "0x0000", "0xA100"},
        {71, "Startmoment Ab  ", "-20", "%     ", "-100", "0x8900"},
        {96, "Stop-Bitfeld    ", "0b0000000010000111", "      ", "0b0000000000000000", "0x9100"},
        {123, "PIN Service     ", "", "      ", "", "0x0100"},
        {127, "Pruefsumme Par. ", "0x5A3C", "      ", "0x0000", "0xA100"},
    };
    for (const Zeile& z : zeilen) {
        // Parameter n stands in row n + 1, so 0 is in row 1 and 127 in row 128.
        const int r = z.n + 1;
        EXPECT_EQ(g.Cells(par::kName, r), z.name) << z.n;
        EXPECT_EQ(g.Cells(par::kWert, r), z.wert) << z.n;
        EXPECT_EQ(g.Cells(par::kEinheit, r), z.einheit) << z.n;
        EXPECT_EQ(g.Cells(par::kMinimal, r), z.minimal) << z.n;
        EXPECT_EQ(g.Cells(par::kAttribut, r), z.attribut) << z.n;
        EXPECT_EQ(g.Cells(par::kMarke, r), "0") << z.n;
    }
    // The attribute shows that a row was filled; the value would not do, as it is rightly empty
    // for parameter 123.
    for (int r = 1; r <= par::kAnzahl; ++r)
        EXPECT_FALSE(g.Cells(par::kAttribut, r).empty()) << r;
    EXPECT_TRUE(sim.beenden());
}

} // namespace

// Building the diagram from a full trip buffer must not allocate per
// record. This binary counts every allocation meanwhile.
#include "diagram/ModellPlot.h"
#include "support/Allokationszaehler.h"
#include "support/Fakes.h"

#include <gtest/gtest.h>

namespace {

using namespace qxr;

TEST(Diagrammansicht, BuildingFromAFullBufferAllocatesNothing)
{
    test::TerminalUmgebung u;
    test::ModellPlot plot;
    Terminal& t = u.t();
    t.Diagramm.PlotAnbinden(&plot);
    t.Diagramm.Einrichten();
    t.Diagramm.OnResize();
    Messwertauswahl w = t.Diagramm.Button_DiaSelClick();
    w.KOpt1 = 3;
    w.KOpt2 = 7;
    t.Diagramm.Button_DiaSelOKClick(w);
    for (int r = 1; r <= Fahrtaufzeichnung::kMesswertMax; ++r)
        t.Aufzeichnung.ZeileAnfuegen().fill(static_cast<uint16_t>(r * 7));

    test::allokationenZaehlen = true;
    t.Diagramm.Button_DiaErstelle();
    test::allokationenZaehlen = false;

    EXPECT_EQ(plot.modell.Count(7), Fahrtaufzeichnung::kMesswertMax);
    EXPECT_EQ(test::allokationen.load(), 0);
    t.Diagramm.PlotAnbinden(nullptr);
}

} // namespace

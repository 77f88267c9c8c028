// The diagram of a trip the simulated inverter recorded, fetched through
// its in-process link in virtual time.
#include "SimPort.h"
#include "Umrichter.h"
#include "diagram/ModellPlot.h"
#include "support/Fakes.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace qxr {
namespace {

// t, d and m only refer into u and plot. link is built on the clock and on umrichter, so both are
// declared before it.
struct DiagrammSim : ::testing::Test {
    test::TerminalUmgebung u;
    Terminal& t = u.t();
    Diagrammansicht& d = t.Diagramm;
    test::ModellPlot plot;
    PlotModel& m = plot.modell;
    sim::Umrichter umrichter;
    sim::SimPort link{u.uhr, umrichter};
    sim::SimEmpfangswaechter linkWaechter;

    void SetUp() override
    {
        d.PlotAnbinden(&plot);
        u.plattform.portErsetzen(link);
        u.waechter.weiter = &linkWaechter;
        t.FormCreate();
        d.Einrichten();
        d.OnResize();
        ASSERT_TRUE(u.portWaehlen("COM1"));
        // Choosing the port starts an exchange of its own; the fetch may begin only when all three
        // timers have stopped. The limits here are virtual milliseconds.
        ASSERT_TRUE(u.uhr.advanceUntil(
            [&] {
                return !t.IdleTimer_Ack.enabled() && !t.IdleTimer_AckNrChk.enabled() &&
                       !t.IdleTimer_System.enabled();
            },
            5000));
        t.MenuItem_MesswerteGespeichertReqClick();
        ASSERT_TRUE(u.uhr.advanceUntil([&] { return !t.Aufzeichnung.MessungAktiv; }, 20000));
    }
    void TearDown() override
    {
        // Members die in reverse order, so plot, link and linkWaechter would go before u and its
        // terminal. The plot is therefore detached while d is still valid, and then the terminal
        // is destroyed.
        d.PlotAnbinden(nullptr);
        u.terminal.reset();
    }
    int16_t wort(int r, int i) const
    {
        // The buffer holds unsigned words; the cast reads them as signed, so 0xFFFF becomes -1.
        return static_cast<int16_t>(
            t.Aufzeichnung.MesswertPuffer[static_cast<size_t>(r)][static_cast<size_t>(i)]);
    }
};

TEST_F(DiagrammSim, TheFetchedTripIsDrawnWholeAndShownFromItsEnd)
{
    const int n = t.Aufzeichnung.MesswertAnzahl;
    ASSERT_GT(n, 658); // longer than the window
    EXPECT_EQ(u.hauptfenster.seite, 4);
    EXPECT_EQ(d.ScrollBar_Diagramm.Max(), n);
    // With 1000 records the window would start at 342, and its 658 values would end at 999.
    EXPECT_EQ(m.GetXOffset(), n - 658);
    EXPECT_EQ(plot.letzterSichtbarer(), n - 1);

    for (int layer : {0, 1, 2, 3, 4, 5, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17})
        ASSERT_EQ(m.Count(layer), n) << layer;
    for (int r = 1; r <= n; ++r) {
        // Layer numbers are not word indices: layer 4 shows word 8 and layer 0 word 14.
        ASSERT_EQ(m.Sample(4, r), wort(r, 8)) << r;  // v_Ref
        ASSERT_EQ(m.Sample(0, r), wort(r, 14)) << r; // U_Netz
    }
    // A trip: v_Ref moves, the drive is enabled and the brake opens for a
    // while, before and after it they are off.
    int vMax = 0, freigabe = 0, bremse = 0;
    for (int r = 1; r <= n; ++r) {
        vMax = std::max(vMax, std::abs(static_cast<int>(m.Sample(4, r))));
        // The samples of a bit layer are 0 or 1, so the sum counts the records in which the signal
        // is on.
        freigabe += m.Sample(13, r);
        bremse += m.Sample(16, r);
    }
    EXPECT_GT(vMax, 500);
    EXPECT_GT(freigabe, 100);
    EXPECT_GT(bremse, 100);
    EXPECT_LT(freigabe, n);
    EXPECT_EQ(m.Sample(13, 1), 0);
    EXPECT_EQ(m.Sample(13, n), 0);
}

TEST_F(DiagrammSim, ADoubleClickOnTheTripOpensItsRecord)
{
    d.DiagrammDblClick(100);
    // The click position is added to the window's start: an offset of 342 would give record 442.
    // No left margin is involved, as the position already counts from the start of the curves.
    const int r = m.GetXOffset() + 100;
    ASSERT_EQ(u.dekodierfenster.captions.size(), 1u);
    EXPECT_EQ(u.dekodierfenster.captions[0], "Messdatensatz: " + std::to_string(r));
    EXPECT_FALSE(t.EreignisDekodiert.Lines().empty());
}

} // namespace
} // namespace qxr

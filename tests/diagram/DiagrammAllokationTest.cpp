// Building the diagram from a full trip buffer must not allocate per
// record. This binary counts every allocation meanwhile.
#include "diagram/ModellPlot.h"
#include "support/Fakes.h"

#include <atomic>
#include <cstdlib>
#include <gtest/gtest.h>
#include <new>

namespace {
std::atomic<bool> zaehlen{false};
std::atomic<long> allokationen{0};
} // namespace

void* operator new(std::size_t n)
{
    if (zaehlen)
        ++allokationen;
    if (void* p = std::malloc(n ? n : 1))
        return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}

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

    zaehlen = true;
    t.Diagramm.Button_DiaErstelle();
    zaehlen = false;

    EXPECT_EQ(plot.modell.Count(7), Fahrtaufzeichnung::kMesswertMax);
    EXPECT_EQ(allokationen.load(), 0);
    t.Diagramm.PlotAnbinden(nullptr);
}

} // namespace

// Adding and drawing a sample must not allocate: a trip brings up to
// 18 x 31999 of them. This binary counts every allocation meanwhile.
#include "diagram/PlotModel.h"
#include "support/Allokationszaehler.h"

#include <gtest/gtest.h>

namespace {

using namespace qxr;

TEST(PlotModel, AddingAndDrawingSamplesAllocatesNothing)
{
    PlotModel m;
    m.SetSize(800, 350);
    m.SetYMin(-32768);
    m.SetYMax(32767);
    m.SetLayer(8, pmBit, 1, 0xFF00FF);
    m.SetLayer(9, pmDot, 3, 0x800080);
    m.SetLayer(10, pmBar, 1, 0x808000);
    m.SetLayerName(0, "Schuetz-Cntrl");
    long gezeichnet = 0;

    test::allokationenZaehlen = true;
    for (int i = 1; i <= kPlotMaxSamples; ++i)
        for (int layer = 0; layer < kPlotLayers; ++layer) {
            const auto v = static_cast<std::int16_t>((i * 37 + layer * 1000) % 65536 - 32768);
            if (m.AddValue(v, layer))
                gezeichnet += m.DrawPoint(v, layer, m.Count(layer)).SegmentCount;
        }
    m.ClearData();
    test::allokationenZaehlen = false;

    EXPECT_GT(gezeichnet, 0);
    EXPECT_EQ(test::allokationen.load(), 0);
}

} // namespace

// Settings and sample store of the plot panel.
#include "diagram/PlotModel.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <limits>

using namespace qxr;

namespace {

// The other tests build on these start values: the range cases reckon from X 0 to 10 and Y -1 to
// 1, and the layer tests from visible layers with Factor 1.
TEST(PlotModel, DefaultsOfANewPanel)
{
    PlotModel m;
    EXPECT_EQ(m.Width(), 300);
    EXPECT_EQ(m.Height(), 200);
    EXPECT_EQ(m.GridColor(), 0x000000u);
    EXPECT_EQ(m.BackColor(), 0xFFFFFFu);
    EXPECT_EQ(m.Margin(), 15);
    EXPECT_EQ(m.PlotMode(), pmLine);
    EXPECT_FALSE(m.LayerOption());
    EXPECT_EQ(m.XMin(), 0);
    EXPECT_EQ(m.XMax(), 10);
    EXPECT_EQ(m.YMin(), -1);
    EXPECT_EQ(m.YMax(), 1);
    EXPECT_EQ(m.XInterval(), 1.0L);
    EXPECT_EQ(m.YInterval(), 1.0L);
    EXPECT_FALSE(m.XMarks());
    EXPECT_FALSE(m.YMarks());
    EXPECT_FALSE(m.Locked());
    EXPECT_EQ(m.GetXOffset(), 0);
    EXPECT_EQ(m.GetXDouble(), 0);
    EXPECT_EQ(m.TopMargin(), 15);
    EXPECT_EQ(m.LeftMargin(), 120);
    EXPECT_EQ(m.RightMargin(), 15);
    EXPECT_EQ(m.BottomMargin(), 15);
    // Samples are counted from 1, so an empty layer has 1 as its next index.
    for (int l = 0; l < kPlotLayers; ++l) {
        const TPlotLayer& s = m.Layer(l);
        EXPECT_EQ(s.Name.text(), "");
        EXPECT_EQ(s.Mode, pmLine);
        EXPECT_EQ(s.Width, 1);
        EXPECT_EQ(s.Color, 0x00FFFFu);
        EXPECT_TRUE(s.Visible);
        EXPECT_EQ(s.Factor, 1);
        EXPECT_EQ(s.BaseFactor, 1);
        EXPECT_EQ(s.Scale, 1);
        EXPECT_EQ(s.ScaleIndex, 0);
        EXPECT_EQ(s.Source, 0);
        EXPECT_EQ(s.Level, 0);
        EXPECT_EQ(m.NextIndex(l), 1);
        EXPECT_EQ(m.Last(l), (TPoint{0, 0}));
    }
}

// The bound just set wins and pushes the other one away if they would meet or cross. SetXMin(20)
// against a maximum of 10 gives 20 to 21, and SetXMax(-7) against a minimum of 0 gives -8 to -7. A
// bound that leaves room, such as SetXMin(5), does not move its partner.
TEST(PlotModel, RangesStayAtLeastOneUnitWide)
{
    struct Fall {
        const char* was;
        // The setter under test; x further down tells which axis is read back afterwards.
        void (PlotModel::*setzen)(std::int32_t);
        std::int32_t wert;
        std::int32_t min, max; // X or Y after the call, from the defaults
        bool x;
    };
    // At the ends of the type the partner has no room to move. For SetXMin at the largest value,
    // maximum = minimum + 1 would overflow, so the minimum itself gives way by one.
    const std::int32_t groesste = std::numeric_limits<std::int32_t>::max();
    const std::int32_t kleinste = std::numeric_limits<std::int32_t>::min();
    const Fall faelle[] = {
        {"XMin 10 with XMax 10", &PlotModel::SetXMin, 10, 10, 11, true},
        {"XMin 5", &PlotModel::SetXMin, 5, 5, 10, true},
        {"XMin 20", &PlotModel::SetXMin, 20, 20, 21, true},
        {"XMax 0", &PlotModel::SetXMax, 0, -1, 0, true},
        {"XMax -7", &PlotModel::SetXMax, -7, -8, -7, true},
        {"YMax -5", &PlotModel::SetYMax, -5, -6, -5, false},
        {"YMin 1", &PlotModel::SetYMin, 1, 1, 2, false},
        {"YMin -3", &PlotModel::SetYMin, -3, -3, 1, false},
        {"XMin at the top of 32 bits", &PlotModel::SetXMin, groesste, groesste - 1, groesste, true},
        {"YMax at the bottom of 32 bits", &PlotModel::SetYMax, kleinste, kleinste, kleinste + 1, false},
    };
    for (const auto& f : faelle) {
        // Each row needs a fresh model, because its expected pair is worked out from the default
        // range.
        PlotModel m;
        (m.*f.setzen)(f.wert);
        EXPECT_EQ(f.x ? m.XMin() : m.YMin(), f.min) << f.was;
        EXPECT_EQ(f.x ? m.XMax() : m.YMax(), f.max) << f.was;
    }
    // Order matters: SetXMax(10) leaves 0 to 10, then SetXMin(10) lifts the maximum to 11,
    // although 10 had been set explicitly.
    PlotModel m;
    m.SetXMax(10);
    m.SetXMin(10);
    EXPECT_EQ(m.XMax(), 11);
}

// Zero, infinity and NaN fall back to 1, and a negative interval loses its sign. Both axes follow
// the same rule.
TEST(PlotModel, IntervalsNeverZero)
{
    struct Fall {
        long double gesetzt, gespeichert;
    };
    const Fall faelle[] = {
        {0, 1.0L},
        {2.5L, 2.5L},
        {13120, 13120},
        {-4, 4}, // a negative step would never reach the maximum
        {std::numeric_limits<long double>::infinity(), 1.0L},
        {std::numeric_limits<long double>::quiet_NaN(), 1.0L},
    };
    for (const auto& f : faelle) {
        PlotModel m;
        m.SetXInterval(f.gesetzt);
        m.SetYInterval(f.gesetzt);
        EXPECT_EQ(m.XInterval(), f.gespeichert) << static_cast<double>(f.gesetzt);
        EXPECT_EQ(m.YInterval(), f.gespeichert) << static_cast<double>(f.gesetzt);
    }
}

// SetLayerOption(true) is ignored until SetLayer has switched the option on; after that true keeps
// it on, and false switches it off at any time.
TEST(PlotModel, LayerOptionOnlyBySetLayer)
{
    PlotModel m;
    m.SetLayerOption(true);
    EXPECT_FALSE(m.LayerOption());
    m.SetLayer(0, pmBit, 1, 0xFF0000);
    EXPECT_TRUE(m.LayerOption());
    EXPECT_EQ(m.Layer(0).Mode, pmBit);
    EXPECT_EQ(m.Layer(0).Color, 0xFF0000u);
    m.SetLayerOption(true);
    EXPECT_TRUE(m.LayerOption());
    m.SetLayerOption(false);
    EXPECT_FALSE(m.LayerOption());
}

TEST(PlotModel, LayerSettings)
{
    PlotModel m;
    // Source 0 hides a layer and a source such as 3 shows it again, so setting the source also
    // changes the visibility.
    m.SetLayerSource(6, 0);
    EXPECT_FALSE(m.GetLayerVisible(6));
    m.SetLayerSource(6, 3);
    EXPECT_TRUE(m.GetLayerVisible(6));
    EXPECT_EQ(m.GetLayerSource(6), 3);

    // Factor is the base factor times the scale: 10 * 5 = 50, and with base 20 under the same
    // scale 100. BaseFactor keeps the unscaled value, so a new scale does not multiply onto an old
    // one.
    m.SetLayerFactor(4, 10);
    m.SetLayerScale(4, 5, 2);
    EXPECT_EQ(m.Layer(4).Factor, 50);
    EXPECT_EQ(m.Layer(4).BaseFactor, 10);
    EXPECT_EQ(m.GetLayerScaleIndex(4), 2);
    // The factor follows whichever of the two is set last.
    m.SetLayerFactor(4, 20);
    EXPECT_EQ(m.Layer(4).Factor, 100);

    m.SetLayerName(11, "Richtung Auf");
    EXPECT_EQ(m.Layer(11).Name.text(), "Richtung Auf");
    // Names are cut after 16 characters, here just behind the blank that follows "lange".
    m.SetLayerName(12, "Eine sehr lange Bezeichnung");
    EXPECT_EQ(m.Layer(12).Name.text(), "Eine sehr lange ");
    m.SetLayerLevel(8, -3076);
    EXPECT_EQ(m.Layer(8).Level, -3076);
    m.SetLayerVisible(3, false);
    EXPECT_FALSE(m.GetLayerVisible(3));
    m.SetLayerColor(3, 0x0000FF);
    EXPECT_EQ(m.Layer(3).Color, 0x0000FFu);
    EXPECT_EQ(m.Layer(3).Mode, pmLine); // colour alone does not touch the mode
    EXPECT_FALSE(m.LayerOption());
}

// Layers run from 0 to 19; the loop takes the numbers just outside both ends and one far off.
// Setters do nothing, and reads answer false, 0 or no segments.
TEST(PlotModel, UnknownLayersChangeNothing)
{
    PlotModel m;
    for (int layer : {-1, 20, 1000}) {
        EXPECT_FALSE(m.AddValue(5, layer));
        m.SetLayer(layer, pmBit, 3, 0x123456);
        m.SetLayerName(layer, "x");
        m.SetLayerSource(layer, 4);
        EXPECT_FALSE(m.GetLayerVisible(layer));
        EXPECT_EQ(m.GetLayerSource(layer), 0);
        EXPECT_EQ(m.Sample(layer, 1), 0);
        EXPECT_EQ(m.DrawPoint(5, layer, 1).SegmentCount, 0);
    }
    EXPECT_FALSE(m.LayerOption());
    // Looks through the valid layers too, in case a bad number was written into one of them.
    for (int l = 0; l < kPlotLayers; ++l)
        EXPECT_EQ(m.Layer(l).Color, 0x00FFFFu);
}

TEST(PlotModel, LayerHoldsAtMost32000Values)
{
    PlotModel m;
    // The values run from -15999 to 16000, which fits 16 bits, and no two are equal, so a sample
    // read back proves its position.
    for (int i = 1; i <= kPlotMaxSamples; ++i)
        ASSERT_TRUE(m.AddValue(static_cast<std::int16_t>(i - 16000), 19));
    EXPECT_EQ(m.Count(19), 32000);
    EXPECT_FALSE(m.AddValue(1, 19)); // refused, nothing written past the last slot
    EXPECT_EQ(m.Count(19), 32000);
    EXPECT_EQ(m.Sample(19, 32000), 16000);
    EXPECT_EQ(m.Sample(19, 1), -15999);
    EXPECT_EQ(m.Count(18), 0); // the neighbour is untouched
    EXPECT_TRUE(m.AddValue(7, 18));
    EXPECT_EQ(m.Sample(18, 1), 7);
}

// FirstPoint is one flag for the whole panel: a value added to an empty layer raises it, DrawPoint
// lowers it, and a value added to a filled layer leaves it as it is. Hence layer 1 raises it again
// after layer 0 was drawn.
TEST(PlotModel, AddValueOnAnEmptyLayerStartsACurve)
{
    PlotModel m;
    EXPECT_FALSE(m.FirstPoint());
    m.AddValue(1, 0);
    EXPECT_TRUE(m.FirstPoint());
    m.DrawPoint(1, 0, 1);
    EXPECT_FALSE(m.FirstPoint());
    m.AddValue(2, 0);
    EXPECT_FALSE(m.FirstPoint()); // the second value is joined to the first
    m.AddValue(3, 1);
    EXPECT_TRUE(m.FirstPoint());
}

TEST(PlotModel, ClearDataKeepsSettingsAndOffset)
{
    PlotModel m;
    // The settings differ from the defaults, so a ClearData that reset them would show up below.
    m.SetLayer(2, pmBit, 2, 0x00FF00);
    m.SetLayerName(2, "Bremse");
    m.SetLayerVisible(2, false);
    m.SetXOffset(40);
    m.SetXDouble(1);
    for (int i = 0; i < 50; ++i)
        m.AddValue(static_cast<std::int16_t>(i), 2);
    m.ClearData();
    EXPECT_EQ(m.Count(2), 0);
    EXPECT_TRUE(m.FirstPoint());
    EXPECT_EQ(m.Layer(2).Name.text(), "Bremse");
    EXPECT_EQ(m.Layer(2).Mode, pmBit);
    EXPECT_EQ(m.Layer(2).Width, 2);
    EXPECT_EQ(m.Layer(2).Color, 0x00FF00u);
    EXPECT_FALSE(m.Layer(2).Visible);
    EXPECT_EQ(m.GetXOffset(), 40);
    EXPECT_EQ(m.GetXDouble(), 1);
}

// With the offset held at 0, replay position 1 is the first stored value, 10 out of 10, 20, 30.
TEST(PlotModel, NegativeOffsetIsTakenAsZero)
{
    PlotModel m;
    m.SetXOffset(-5);
    EXPECT_EQ(m.GetXOffset(), 0);
    for (int i = 1; i <= 3; ++i)
        m.AddValue(static_cast<std::int16_t>(i * 10), 0);
    EXPECT_EQ(m.ReplaySample(0, 1), 10);
}

} // namespace

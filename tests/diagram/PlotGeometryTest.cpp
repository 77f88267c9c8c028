// Margins, scales, grid, marks, legend and the points of each plot mode.
#include "diagram/PlotModel.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <vector>

using namespace qxr;

namespace {

// 7 pixels per character; each font its own height, so that a test sees
// which font a text was measured in.
class FesteMasse : public TextMeasure {
public:
    // Width depends on the number of characters only, so expected positions can be worked out by
    // hand: "13,1" is 28 pixels wide.
    int TextWidth(PlotFont, std::string_view text) const override
    {
        return 7 * static_cast<int>(text.size());
    }
    int TextHeight(PlotFont font, std::string_view) const override
    {
        // Because the heights differ, a layout that measured a text in the wrong font is off by at
        // least two pixels.
        switch (font) {
        case PlotFont::Title:
            return 17;
        case PlotFont::XMarks:
            return 13;
        case PlotFont::YMarks:
            return 11;
        }
        return 0;
    }
};

const FesteMasse masse;

// Walks the vertical grid, checks that each line spans the plot area from top to bottom, and
// returns the x positions in drawing order. The model is not const: the walk may widen the grid
// interval. Tests of linear marks therefore run the walk before they read the marks.
std::vector<std::int32_t> senkrechte(PlotModel& m)
{
    std::vector<std::int32_t> xs;
    m.VerticalGrid([&](TSegment s) {
        EXPECT_EQ(s.From.X, s.To.X);
        EXPECT_EQ(s.From.Y, m.TopMargin());
        EXPECT_EQ(s.To.Y, m.Height() - m.BottomMargin());
        xs.push_back(s.From.X);
    });
    return xs;
}

// The same for the horizontal lines, which must reach from the left to the right margin. On a
// linear axis the positions come from the bottom up, so the first value is the largest y.
std::vector<std::int32_t> waagerechte(PlotModel& m)
{
    std::vector<std::int32_t> ys;
    m.HorizontalGrid([&](TSegment s) {
        EXPECT_EQ(s.From.Y, s.To.Y);
        EXPECT_EQ(s.From.X, m.LeftMargin());
        EXPECT_EQ(s.To.X, m.Width() - m.RightMargin());
        ys.push_back(s.From.Y);
    });
    return ys;
}

// Collects the marks in the order the model hands them out; tests compare that order too.
std::vector<AxisMark> xMarken(const PlotModel& m)
{
    std::vector<AxisMark> r;
    m.XMarkTexts(masse, [&](const AxisMark& a) { r.push_back(a); });
    return r;
}

std::vector<AxisMark> yMarken(const PlotModel& m)
{
    std::vector<AxisMark> r;
    m.YMarkTexts(masse, [&](const AxisMark& a) { r.push_back(a); });
    return r;
}

std::vector<std::string> texte(const std::vector<AxisMark>& marken)
{
    std::vector<std::string> r;
    for (const auto& a : marken)
        r.push_back(a.Text);
    return r;
}

// Every case changes one setting of a new 300 x 200 panel, so a wrong rectangle points to the text
// that claimed the space.
TEST(PlotLayout, Margins)
{
    struct Fall {
        const char* was;
        const char* titel;
        bool xMarks;
        const char* xLabel;
        const char* yLabel;
        std::int32_t margin;
        TRect plotRect;
    };
    // With margin 15 the bottom edge is at 185. X marks take 13 + 2 pixels and give 170, the
    // caption takes 13 and gives 172, both together give 157. A title moves the top to 15 + 17 + 2
    // = 34. The turned Y caption adds its height of 11 to the left edge, which stays at 120
    // whatever the margin is.
    const Fall faelle[] = {
        {"nothing", "", false, "", "", 15, {120, 15, 285, 185}},
        {"X marks: \"0.00\" and 2", "", true, "", "", 15, {120, 15, 285, 170}},
        {"title: its height and 2", "Fahrt", false, "", "", 15, {120, 34, 285, 185}},
        {"X caption", "", false, "Zeit", "", 15, {120, 15, 285, 172}},
        {"X marks and caption", "", true, "Zeit", "", 15, {120, 15, 285, 157}},
        {"Y caption, written turned", "", false, "", "Volt", 15, {131, 15, 285, 185}},
        {"margin 8", "", false, "", "", 8, {120, 8, 292, 192}},
    };
    for (const auto& f : faelle) {
        PlotModel m;
        m.SetTitle(f.titel);
        m.SetXMarks(f.xMarks);
        m.SetXLabel(f.xLabel);
        m.SetYLabel(f.yLabel);
        m.SetMargin(f.margin);
        // The margins depend on measured texts, so they are valid only after Layout and have to be
        // worked out again after a setting changes.
        m.Layout(masse);
        EXPECT_EQ(m.PlotRect(), f.plotRect) << f.was;
        EXPECT_EQ(m.PlotWidth(), f.plotRect.Right - f.plotRect.Left) << f.was;
        EXPECT_EQ(m.PlotHeight(), f.plotRect.Bottom - f.plotRect.Top) << f.was;
        // Left and right margin together: 120 + (300 - 285) = 135 in the first case.
        EXPECT_EQ(m.HorzMargins(), f.plotRect.Left + 300 - f.plotRect.Right) << f.was;
    }
}

TEST(PlotLayout, InnerRectFollowsTheBevel)
{
    PlotModel m;
    EXPECT_EQ(m.InnerRect(), (TRect{2, 2, 298, 198}));
    m.SetBevelWidth(3);
    m.SetSize(400, 250);
    // The inset is twice the bevel width on each side: 2 * 3 = 6, and 400 - 6 = 394.
    EXPECT_EQ(m.InnerRect(), (TRect{6, 6, 394, 244}));
}

TEST(PlotGrid, NewPanelHalvesRoundToEven)
{
    PlotModel m;
    m.Layout(masse);
    // A new panel shows 0 to 10 across 165 pixels and -1 to 1 over 170 pixels, hence 16.5 and 85
    // pixels a unit.
    EXPECT_EQ(m.XFactor(), 16.5L);
    EXPECT_EQ(m.YFactor(), 85.0L);
    // The factor 16.5 puts every second line on a half pixel. 136.5 goes down to 136 and 169.5 up
    // to 170, each to the even neighbour; rounding halves up would give 137 instead.
    EXPECT_EQ(senkrechte(m),
              (std::vector<std::int32_t>{120, 136, 153, 170, 186, 202, 219, 236, 252, 268, 285}));
    EXPECT_EQ(waagerechte(m), (std::vector<std::int32_t>{185, 100, 15}));
    EXPECT_EQ(m.XGridStart(), 0.0L);
    EXPECT_EQ(m.YGridStart(), -1.0L);
}

// The diagram of a trip: zero line in the middle, lines at both ends.
PlotModel diagramm()
{
    // Layout comes last because it turns all the settings above into margins and scales. The plot
    // area is 784 - 128 = 656 pixels wide, and at 20 ms a pixel that is the axis end 13120.
    PlotModel m;
    m.SetSize(784, 335);
    m.SetMargin(8);
    m.SetXMarks(true);
    m.SetYMarks(true);
    m.SetXMax(13120);
    m.SetXInterval(13120);
    m.SetYMax(32767);
    m.SetYMin(-32768);
    m.SetYInterval(33768);
    m.SetDecimalSeparator(',');
    m.Layout(masse);
    return m;
}

TEST(PlotGrid, TripDiagram)
{
    PlotModel m = diagramm();
    // The bottom edge is 335 less the margin 8 and the 15 pixels of the X marks.
    EXPECT_EQ(m.PlotRect(), (TRect{120, 8, 776, 312}));
    // The interval equals the range, so only 0 and 13120 are multiples within it, one on each
    // edge.
    EXPECT_EQ(senkrechte(m), (std::vector<std::int32_t>{120, 776}));
    // 32768 of 65535 units above the bottom of 304 pixels: 152.002.
    EXPECT_EQ(waagerechte(m), (std::vector<std::int32_t>{160}));
}

TEST(PlotGrid, TooFineIntervalIsWidened)
{
    PlotModel m;
    m.SetSize(100, 200);
    m.SetMargin(5);
    m.SetXMax(1000);
    m.SetXInterval(1);
    m.Layout(masse);
    const auto xs = senkrechte(m);
    // The walk itself replaces the interval of 1 by 80, so the new value can be read only after
    // the lines were requested.
    EXPECT_EQ(m.XInterval(), 80.0L);
    EXPECT_EQ(xs.size(), 13u); // 0, 80, ..., 960
}

TEST(PlotGrid, NoLineOutsideTheRange)
{
    PlotModel m;
    m.SetXMin(1);
    m.SetXInterval(1000);
    m.Layout(masse);
    // The first multiple of 1000 at or above the minimum 1 is 1000, far beyond the axis end 10, so
    // the walk ends before its first line.
    EXPECT_TRUE(senkrechte(m).empty());
    EXPECT_EQ(m.XGridStart(), 1000.0L);
}

// Turns the expected values into pixels with the model's own YPixel, so the test checks which
// values get a line and not where a value lies. Values outside the limits are dropped. A set is
// used because two close values can share a pixel.
std::set<std::int32_t> logLinien(std::int32_t min, std::int32_t max, std::initializer_list<long double> werte,
                                 PlotModel& m)
{
    std::set<std::int32_t> ys;
    for (long double v : werte)
        if (v >= min && v <= max)
            ys.insert(static_cast<std::int32_t>(m.YPixel(v)));
    return ys;
}

TEST(PlotGrid, LogarithmicLinesPerDecade)
{
    struct Fall {
        const char* was;
        std::int32_t min, max;
        std::initializer_list<long double> werte; // independent of the walk
    };
    // The spacing depends on how many decades the axis covers. Five decades leave room for the
    // even steps only, three for every step. Below one decade the steps become fractions of it:
    // 100 to 200 is 0.3 decades with steps of 10, and 10 to 40 is 0.6 decades with steps of 5.
    const Fall faelle[] = {
        {"five decades: 1 2 4 6 8", 1, 100000, {1,    2,    4,     6,     8,     10,    20,    40,    60,
                                                80,   100,  200,   400,   600,   800,   1000,  2000,  4000,
                                                6000, 8000, 10000, 20000, 40000, 60000, 80000, 100000}},
        {"three decades: 1 to 9", 1, 1000, {1,   2,   3,   4,   5,   6,   7,   8,   9,   10,
                                            20,  30,  40,  50,  60,  70,  80,  90,  100, 200,
                                            300, 400, 500, 600, 700, 800, 900, 1000}},
        {"from 5: no line below the minimum", 5, 50, {5, 6, 7, 8, 9, 10, 20, 30, 40, 50}},
        {"0.3 decades: steps of 0.1", 100, 200, {100, 110, 120, 130, 140, 150, 160, 170, 180, 190, 200}},
        {"0.6 decades: steps of 0.5", 10, 40, {10, 15, 20, 25, 30, 35, 40}},
    };
    for (const auto& f : faelle) {
        PlotModel m;
        // 1200 pixels of plot height keep neighbouring lines apart: over five decades, 8 and 10
        // are still about 23 pixels from each other.
        m.SetSize(300, 1230);
        m.SetYScaleLog(true);
        m.SetYMax(f.max);
        m.SetYMin(f.min);
        m.Layout(masse);
        const auto linien = waagerechte(m);
        // Compared as sets, so neither the drawing order nor a line drawn twice matters.
        EXPECT_EQ(std::set<std::int32_t>(linien.begin(), linien.end()), logLinien(f.min, f.max, f.werte, m))
            << f.was;
    }
}

TEST(PlotGrid, LogarithmicAxisWithoutPositiveLimits)
{
    // A limit of 0 or below has no logarithm: the axis shows 1 to 10.
    PlotModel m;
    m.SetYScaleLog(true);
    m.SetXScaleLog(true);
    // The Y limits are now -1 and -5 and the X minimum is -3, so both axes have a limit without a
    // logarithm.
    m.SetYMax(-5);
    m.SetXMin(-3);
    m.Layout(masse);
    // A positive scale shows that the replacement limits were used; the lines at both edges of the
    // plot area confirm it.
    EXPECT_GT(m.YFactor(), 0);
    EXPECT_EQ(waagerechte(m).front(), 185);
    EXPECT_EQ(waagerechte(m).back(), 15);
    const auto xs = senkrechte(m);
    EXPECT_EQ(xs.front(), 120);
    EXPECT_EQ(xs.back(), 285);
}

TEST(PlotMarks, TripDiagramReadsZeroSecondsAndSeconds)
{
    PlotModel m = diagramm();
    // The grid walks come first, because the marks belong to the lines these walks set up.
    senkrechte(m);
    waagerechte(m);
    const auto x = xMarken(m);
    // Milliseconds are written as seconds with one decimal: 13120 becomes 13,12 and then "13,1".
    ASSERT_EQ(texte(x), (std::vector<std::string>{"0", "13,1", "Sek."}));
    // All tops 3 pixels below the plot area.
    EXPECT_EQ(x[0].TopLeft(7, 13), (TPoint{113, 315})); // right edge on x(0)
    // The text ends on the line at 776 and is 28 pixels wide, so it starts at 748.
    EXPECT_EQ(x[1].TopLeft(28, 13), (TPoint{748, 315}));
    EXPECT_EQ(x[2].TopLeft(28, 13), (TPoint{434, 315})); // centred on x(6560) = 448

    const auto y = yMarken(m);
    ASSERT_EQ(texte(y), (std::vector<std::string>{"0"}));
    // Right edge 4 pixels left of the plot area, middle 3 pixels above the line.
    EXPECT_EQ(y[0].TopLeft(7, 11), (TPoint{109, 335 - 3 - 23 - 5 - 152}));
}

TEST(PlotMarks, LocaleSeparatorAndXTwo)
{
    PlotModel m = diagramm();
    // The axis of the doubled view: 6580 ms is 6.58 s, rounded to "6.6" with the separator that
    // was set.
    m.SetXMax(6580);
    m.SetXInterval(6580);
    m.SetDecimalSeparator('.');
    senkrechte(m);
    EXPECT_EQ(texte(xMarken(m)), (std::vector<std::string>{"0", "6.6", "Sek."}));
}

TEST(PlotMarks, LinearYMarksOnEveryLine)
{
    PlotModel m;
    m.SetSize(300, 330);
    m.SetYMin(-2000);
    m.SetYMax(3000);
    m.SetYInterval(1000);
    m.SetDecimalSeparator(',');
    m.Layout(masse);
    const auto ys = waagerechte(m);
    const auto y = yMarken(m);
    // From 1000 upwards the scientific pattern applies, while the negative marks stay in full
    // because they are below 1000.
    EXPECT_EQ(texte(y), (std::vector<std::string>{"-2000", "-1000", "0", "1e3", "2e3", "3e3"}));
    // The sizes must agree before marks and lines are compared index by index.
    ASSERT_EQ(y.size(), ys.size());
    for (size_t i = 0; i < y.size(); ++i)
        EXPECT_EQ(y[i].TopLeft(7, 11).Y, ys[i] - 3 - 5) << y[i].Text;
}

TEST(PlotMarks, LogarithmicYKeepsLabelsApart)
{
    PlotModel m;
    // At 100 pixels a decade, 5 and 7 are about 15 pixels apart and 7 and 10 about 15, enough for
    // a text 11 high. 9 would sit under 5 pixels below 10 and is left out.
    m.SetSize(300, 330); // plot area 300 high: 100 pixels per decade
    m.SetYScaleLog(true);
    m.SetYMarks(true);
    m.SetYMax(1000);
    m.SetYMin(1);
    m.Layout(masse);
    std::set<std::string> geschrieben;
    for (const auto& a : yMarken(m)) {
        geschrieben.insert(a.Text);
        // The bracket is the height of the line above the bottom edge, 315, so the expression
        // comes down to three pixels above the line.
        EXPECT_EQ(a.Anchor.Y, 330 - 3 - 15 - (m.Height() - m.BottomMargin() - m.YPixel(a.Value))) << a.Text;
    }
    // Decades always; every second step only where 11 pixels of text fit.
    EXPECT_EQ(geschrieben, (std::set<std::string>{"1", "3", "5", "7", "10", "30", "50", "70", "100", "300",
                                                  "500", "700"}));
}

TEST(PlotMarks, LogarithmicXFromTheRight)
{
    PlotModel m;
    m.SetSize(735, 200); // plot area 600 wide: 200 pixels per decade
    m.SetXScaleLog(true);
    m.SetXMarks(true);
    m.SetXMax(1000);
    m.SetXMin(1);
    m.Layout(masse);
    // The texts are placed from right to left, each ending on its line. "100" ends 400 pixels into
    // the plot area and starts at 379, while "80" would end at about 381. "8" ends at about 181,
    // clear of "10", which starts at 186.
    const auto x = xMarken(m);
    // "80" would reach into "100" and is left out.
    EXPECT_EQ(texte(x), (std::vector<std::string>{"800", "600", "400", "200", "100", "60", "40", "20", "10",
                                                  "8", "6", "4", "2", "1"}));
    for (const auto& a : x)
        EXPECT_EQ(a.Anchor.X, m.XPixel(a.Value)) << a.Text;
}

TEST(PlotTexts, TitleCaptionsAndLegend)
{
    PlotModel m;
    m.SetTitle("Fahrt");
    m.SetXLabel("Zeit");
    m.Layout(masse);
    const auto titel = m.TitleText(masse);
    ASSERT_TRUE(titel);
    // Centred on the whole panel and not on the plot area: five characters are 35 pixels wide.
    EXPECT_EQ(titel->TopLeft, (TPoint{(300 - 35) / 2, 7 + 2}));
    EXPECT_EQ(titel->Font, PlotFont::Title);
    const auto x = m.XLabelText(masse);
    ASSERT_TRUE(x);
    // Four characters are 28 pixels wide, so the centred text starts at (300 - 28) / 2 = 136.
    EXPECT_EQ(x->TopLeft, (TPoint{136, 200 - (2 + 13 + 7)}));
    EXPECT_FALSE(PlotModel().TitleText(masse));
    // The Y caption turned: its first column becomes the bottom row.
    EXPECT_EQ(m.YLabelPixel(0, 0, 30), (TPoint{9, 115}));
    // Turned by a quarter: moving 29 columns along the text goes up from 115 to 86, and moving 10
    // rows down goes right from 9 to 19.
    EXPECT_EQ(m.YLabelPixel(29, 10, 30), (TPoint{19, 86}));
}

TEST(PlotTexts, LegendNamesVisibleLayersAtTheirLevel)
{
    PlotModel m = diagramm();
    m.SetLayerName(0, "U_Netz");
    m.SetLayerLevel(0, 26014);
    m.SetLayerColor(0, 0xFF0000);
    m.SetLayerName(6, "Opt1");
    // Source 0 hides the layer, so its name must not appear in the legend.
    m.SetLayerSource(6, 0); // hidden
    m.SetLayerName(10, "v0");
    m.SetLayerLevel(10, -9630);
    m.SetLayerColor(10, 0x808000);
    // Layer 18 has a name but gets no entry.
    m.SetLayerName(18, "frei");
    std::vector<PlotText> eintraege;
    m.Legend(masse, [&](const PlotText& t) { eintraege.push_back(t); });
    ASSERT_EQ(eintraege.size(), 2u);
    // Bit layers first, in the marks' font colour; then the analog layers in
    // their own colour.
    EXPECT_EQ(eintraege[0].Text, "v0");
    EXPECT_FALSE(eintraege[0].Color);
    // The text ends 20 pixels left of the plot area, so its start depends on its width: two
    // characters take 14. The height comes from the distance of the level to the upper limit,
    // 32767 + 9630 = 42397 units.
    EXPECT_EQ(eintraege[0].TopLeft, (TPoint{120 - 20 - 14, -5 + 197})); // 42397 units: 196.67 pixels
    EXPECT_EQ(eintraege[1].Text, "U_Netz");
    EXPECT_EQ(eintraege[1].Color, 0xFF0000u);
    EXPECT_EQ(eintraege[1].TopLeft, (TPoint{120 - 20 - 42, -5 + 31})); // 6753 units: 31.33 pixels
}

// A plot area of 165 x 1200 pixels, one pixel per unit: x = 120 + k,
// y = 1215 - (v + 1100).
PlotModel punkte()
{
    // 300 - 135 = 165 pixels for 165 units and 1230 - 30 = 1200 pixels for -1100 to 100, so both
    // scales are 1 and expected points can be read off directly. Value 0 lies at 1215 - 1100 =
    // 115.
    PlotModel m;
    m.SetSize(300, 1230);
    m.SetXMax(165);
    m.SetYMin(-1100);
    m.SetYMax(100);
    m.Layout(masse);
    return m;
}

TEST(PlotPoints, EveryModeDrawsItsShape)
{
    // One drawn point: the layer settings, whether another point came before it, and the segments
    // or the square that must result.
    struct Fall {
        const char* was;
        TPlotMode mode;
        bool layerOption;
        std::int16_t faktor;
        std::int32_t breite;
        std::int32_t xMin;
        std::uint8_t xDouble;
        bool vorher; // a point (k 4, value 0) before
        std::int16_t wert;
        std::vector<TSegment> linien;
        std::optional<TRect> punkt;
    };
    // Value 10 at k 5 gives (125, 105), and with factor 3 the line reaches 85; bits, dots and bars
    // ignore the factor. A bit layer starts at level -1000, y 1115. An odd value adds a stroke
    // 1024 pixels high, from 1114 to 90, and X x 2 repeats it one column to the left so that no
    // gap stays between records.
    const std::vector<Fall> faelle = {
        {"line, first point", pmLine, true, 1, 1, 0, 0, false, 10, {}, {}},
        {"line", pmLine, true, 1, 1, 0, 0, true, 10, {{{124, 115}, {125, 105}}}, {}},
        {"line times factor", pmLine, true, 3, 1, 0, 0, true, 10, {{{124, 115}, {125, 85}}}, {}},
        {"line, X x 2", pmLine, true, 1, 1, 0, 1, true, 10, {{{128, 115}, {130, 105}}}, {}},
        {"line ignores XMin", pmLine, true, 1, 1, -10, 0, true, 10, {{{124, 115}, {125, 105}}}, {}},
        {"any mode as line without the option",
         pmDot,
         false,
         1,
         4,
         0,
         0,
         true,
         10,
         {{{124, 115}, {125, 105}}},
         {}},
        {"bit cleared", pmBit, true, 3, 1, 0, 0, true, 0, {{{124, 1115}, {125, 1115}}}, {}},
        {"bit set: one higher and a stroke",
         pmBit,
         true,
         3,
         1,
         0,
         0,
         true,
         1,
         {{{124, 1115}, {125, 1114}}, {{125, 1114}, {125, 90}}},
         {}},
        {"bit set, first point: stroke only",
         pmBit,
         true,
         1,
         1,
         0,
         0,
         false,
         1,
         {{{125, 1114}, {125, 90}}},
         {}},
        {"bit set, X x 2: two columns",
         pmBit,
         true,
         1,
         1,
         0,
         1,
         true,
         1,
         {{{128, 1115}, {130, 1114}}, {{130, 1114}, {130, 90}}, {{129, 1114}, {129, 90}}},
         {}},
        {"bit value 2 is even", pmBit, true, 1, 1, 0, 0, true, 2, {{{124, 1115}, {125, 1113}}}, {}},
        {"bit value -1 is odd",
         pmBit,
         true,
         1,
         1,
         0,
         0,
         true,
         -1,
         {{{124, 1115}, {125, 1116}}, {{125, 1116}, {125, 92}}},
         {}},
        {"dot: square of its width", pmDot, true, 3, 4, 0, 0, true, 10, {}, TRect{123, 103, 127, 107}},
        {"dot placed through XMin", pmDot, true, 1, 4, -10, 0, false, 10, {}, TRect{133, 103, 137, 107}},
        {"bar from zero", pmBar, true, 3, 1, 0, 0, true, 10, {{{125, 115}, {125, 105}}}, {}},
        {"bar placed through XMin", pmBar, true, 1, 1, -10, 0, false, -20, {{{135, 115}, {135, 135}}}, {}},
    };
    for (const auto& f : faelle) {
        PlotModel m = punkte();
        // Both ends move by the same amount, so the scale stays at one pixel a unit and only the
        // origin shifts: k 5 lands at 120 + 5 + 10 = 135. Layout must run again to take the new
        // limits in.
        if (f.xMin != 0) {
            m.SetXMin(f.xMin);
            m.SetXMax(165 + f.xMin);
            m.Layout(masse);
        }
        m.SetLayer(5, f.mode, f.breite, 0x00FF00);
        m.SetLayerFactor(5, f.faktor);
        m.SetLayerLevel(5, f.mode == pmBit ? -1000 : 0);
        if (!f.layerOption)
            m.SetLayerOption(false);
        m.SetXDouble(f.xDouble);
        // Starts a new curve, so the next point has nothing to join; the optional point at k 4
        // then supplies the start of the segment.
        m.SetFirstPoint();
        if (f.vorher)
            m.DrawPoint(0, 5, 4);
        const PointShape s = m.DrawPoint(f.wert, 5, 5);
        // Only the first SegmentCount entries belong to this point, so the comparison stops there.
        EXPECT_EQ(std::vector<TSegment>(s.Segments, s.Segments + s.SegmentCount), f.linien) << f.was;
        EXPECT_EQ(s.Dot, f.punkt) << f.was;
        EXPECT_EQ(s.Color, 0x00FF00u) << f.was;
        EXPECT_EQ(s.Width, f.breite) << f.was;
        // With the layer option off, the layer's own mode is ignored and every layer is drawn as a
        // line.
        EXPECT_EQ(m.PlotMode(), f.layerOption ? f.mode : pmLine) << f.was;
        EXPECT_FALSE(m.FirstPoint()) << f.was;
    }
}

TEST(PlotPoints, FarPointsAreCutAtTheEdgeOfThePanel)
{
    PlotModel m;
    m.SetSize(300, 1230);
    // The upper limit is still 1, so 1200 pixels cover two units and value 0 lies at 1215 - 600 =
    // 615.
    m.SetYMin(-1); // 600 pixels per unit
    m.Layout(masse);
    m.SetFirstPoint();
    m.DrawPoint(0, 0, 4);
    const PointShape s = m.DrawPoint(32767, 0, 5);
    ASSERT_EQ(s.SegmentCount, 1);
    EXPECT_EQ(s.Segments[0].From, (TPoint{124, 615}));
    // 32767 * 600 is almost 20 million pixels up. The segment is cut 64 pixels above the panel,
    // and at that height it has hardly left column 124.
    EXPECT_EQ(s.Segments[0].To, (TPoint{124, -64})); // on its way up
    // The next segment starts from the real point, not the cut one.
    const PointShape t = m.DrawPoint(0, 0, 6);
    ASSERT_EQ(t.SegmentCount, 1);
    EXPECT_EQ(t.Segments[0].To, (TPoint{126, 615}));
    // Coming down from the real point in column 125, the line also enters at -64. Had the cut
    // point been kept as the start, the slope of this segment would be wrong.
    EXPECT_EQ(t.Segments[0].From.Y, -64);
}

TEST(PlotPoints, CurvesJoinPerLayer)
{
    // Three values in the line mode: two segments; after ClearData two new
    // values give one segment that does not start at the old curve.
    PlotModel m = punkte();
    std::vector<TSegment> linien;
    // Stores a value and draws it at the layer's new count, so the first value of a layer is point
    // 1 at x 121.
    auto add = [&](std::int16_t v) {
        ASSERT_TRUE(m.AddValue(v, 0));
        const PointShape s = m.DrawPoint(v, 0, m.Count(0));
        linien.insert(linien.end(), s.Segments, s.Segments + s.SegmentCount);
    };
    add(0);
    add(10);
    add(20);
    EXPECT_EQ(linien, (std::vector<TSegment>{{{121, 115}, {122, 105}}, {{122, 105}, {123, 95}}}));
    // Clearing resets the count and the last drawn point. The value 50 is therefore point 1 again,
    // and only the segment from 50 to 60 appears.
    m.ClearData();
    linien.clear();
    add(50);
    add(60);
    EXPECT_EQ(linien, (std::vector<TSegment>{{{121, 65}, {122, 55}}}));
}

TEST(PlotPoints, ValuesOfAnotherLayerDoNotJoin)
{
    PlotModel m = punkte();
    // Returns the number of segments: 0 when the layer had no earlier point, 1 when the curve went
    // on.
    auto add = [&](std::int16_t v, int layer) {
        m.AddValue(v, layer);
        return m.DrawPoint(v, layer, m.Count(layer)).SegmentCount;
    };
    // Rows of two layers, as a trip is filled.
    EXPECT_EQ(add(0, 0), 0);
    EXPECT_EQ(add(0, 1), 0); // layer 1 is empty: not joined to layer 0
    // Layer 1 was drawn in between, so this segment exists only if the last point is remembered
    // for each layer separately.
    EXPECT_EQ(add(5, 0), 1);
    EXPECT_EQ(add(5, 1), 1);
    // A dot layer that starts later does not cut the lines.
    m.SetLayer(2, pmDot, 2, 0);
    // A dot has no segments at all, and the line of layer 0 goes on afterwards as if it had not
    // been drawn.
    EXPECT_EQ(add(1, 2), 0);
    EXPECT_EQ(add(9, 0), 1);
}

TEST(PlotReplay, WindowOfTheLayer)
{
    struct Fall {
        const char* was;
        std::int32_t werte;
        std::int32_t offset;
        bool sichtbar;
        std::int32_t n; // points 1 .. n-1 are drawn
    };
    // The count is the smaller of the plot width and the values left after the offset plus one:
    // 1000 - 990 + 1 = 11, and 40 + 1 = 41. The width of 165 limits the long layer. Since points
    // run from 1 to n - 1, both 1 and 0 draw nothing.
    const Fall faelle[] = {
        {"long layer: one point per pixel column", 1000, 0, true, 165},
        {"near the end", 1000, 990, true, 11},
        {"offset at the number of values: nothing", 1000, 1000, true, 1},
        {"offset beyond", 1000, 1500, true, 0},
        {"short layer", 40, 0, true, 41},
        {"hidden", 1000, 0, false, 0},
        {"empty", 0, 0, true, 0},
    };
    for (const auto& f : faelle) {
        PlotModel m = punkte();
        // Each value equals its own number, so the first replayed sample shows directly where the
        // window starts.
        for (std::int32_t i = 1; i <= f.werte; ++i)
            m.AddValue(static_cast<std::int16_t>(i), 3);
        m.SetXOffset(f.offset);
        m.SetLayerVisible(3, f.sichtbar);
        EXPECT_EQ(m.ReplayCount(3), f.n) << f.was;
        // With a count of 0 or 1 there is no point to read.
        if (f.n > 1) {
            EXPECT_EQ(m.ReplaySample(3, 1), f.offset + 1) << f.was;
        }
    }
}

TEST(PlotReplay, XTwoShowsHalfTheWindow)
{
    PlotModel m;
    m.SetSize(635, 200); // plot area 500 wide
    m.Layout(masse);
    for (std::int32_t i = 1; i <= 1000; ++i)
        m.AddValue(0, 0);
    m.SetXDouble(1);
    const std::int32_t n = m.ReplayCount(0);
    // The count follows the plot width of 500 pixels also in X x 2, where only half as many points
    // fit.
    EXPECT_EQ(n, 500);
    m.SetFirstPoint();
    int sichtbar = 0;
    for (std::int32_t k = 1; k < n; ++k) {
        const PointShape s = m.DrawPoint(m.ReplaySample(0, k), 0, k);
        // Point 1 has no segment. Point k ends at 120 + 2 * k, which is left of the edge at 620 up
        // to k = 249.
        if (s.SegmentCount == 1 && s.Segments[0].To.X < m.PlotRect().Right)
            ++sichtbar;
    }
    EXPECT_EQ(sichtbar, 248); // points 2 .. 249 end inside the plot area
}

} // namespace

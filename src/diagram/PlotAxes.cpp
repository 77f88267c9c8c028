// Grid lines, axis marks, captions and legend of the plot panel.
#include "diagram/PlotFormat.h"
#include "diagram/PlotModel.h"

#include <cmath>

namespace qxr {
namespace {

// A walk that does not end by its own rule is cut off here.
constexpr int kHoechstensSchritte = 1'000'000;

// The largest power of ten not above `grenze` for exponents -21 to 19.
int dekadenExponent(long double grenze)
{
    // The first exponent tested is 19. A limit of 250 has a logarithm near 2.4 and gives 2; for
    // zero or a negative limit the comparison never holds, and the second condition ends the loop
    // at -21.
    int e = 20;
    do
        --e;
    while (!(e <= std::log10(grenze) || e < -20));
    return e;
}

long double zehnHoch(int e)
{
    return std::pow(10.0L, static_cast<long double>(e));
}

// The next value of a decade's walk after step k, finer the fewer decades
// are shown.
long double unterteilung(int k, long double d, long double dekaden)
{
    // Later conditions overwrite earlier ones, so they must run from coarse to fine. With k = 3
    // and d = 100 the result is 300, then 250, 160, 130 and 115 as the shown range shrinks. The
    // finer forms count from d upwards, not from zero.
    long double v = k * d;
    if (dekaden < 0.64L)
        v = (k / 2.0L + 1) * d;
    if (dekaden < 0.45L)
        v = (k / 5.0L + 1) * d;
    if (dekaden < 0.302L)
        v = (k / 10.0L + 1) * d;
    if (dekaden < 0.15L)
        v = (k / 20.0L + 1) * d;
    return v;
}

std::int32_t px(std::int64_t v)
{
    // Values far outside the panel are cut to 2^30 before the cast, so they fit 32 bits and keep
    // their side of the panel.
    constexpr std::int64_t grenze = 1 << 30;
    return static_cast<std::int32_t>(v < -grenze ? -grenze : v > grenze ? grenze : v);
}

} // namespace

// On a linear axis this call also settles yGridStart_ and yInterval_, which linearYMarks reads, so
// the grid has to be walked before the labels. VerticalGrid does the same with xGridStart_ for
// linearXMarks. The logarithmic walks store nothing.
void PlotModel::HorizontalGrid(const std::function<void(TSegment)>& line)
{
    if (yScaleLog_)
        logGrid(false, line);
    else
        linearGrid(false, line);
}

void PlotModel::VerticalGrid(const std::function<void(TSegment)>& line)
{
    if (xScaleLog_)
        logGrid(true, line);
    else
        linearGrid(true, line);
}

void PlotModel::linearGrid(bool vertikal, const std::function<void(TSegment)>& line)
{
    // References, because the corrected interval and the start are written back to the model for
    // the axis marks.
    long double& intervall = vertikal ? xInterval_ : yInterval_;
    long double& start = vertikal ? xGridStart_ : yGridStart_;
    const long double min = vertikal ? xMin_ : yMin_;
    const long double max = vertikal ? xMax_ : yMax_;
    const long double panel = vertikal ? width_ : height_;
    if (panel <= 0)
        return;
    // Keeps lines at least about 8 pixels apart, measured on the whole panel: 800 pixels allow 100
    // intervals, so a range of 100000 with interval 500 is widened to 1000. The wider interval
    // stays in the member afterwards.
    if (panel / 8 < (max - min) / intervall)
        intervall = (max - min) * 8 / panel;
    // Adding 0.4999 before rounding moves up to the next multiple: minimum 1200 with interval 500
    // gives 2.8999, so 3 and a start of 1500. A minimum of exactly 1000 stays at 1000. One just
    // above a multiple can still round down, which the check in the loop catches.
    start = Nearest(min / intervall + 0.4999L) * intervall;
    // Only lines within the axis range: a start below the minimum or above
    // the maximum would put a line into the margin.
    long double v = start;
    // The small allowance on the maximum keeps the last line when repeated addition has carried v
    // slightly past it.
    for (int i = 0; i < kHoechstensSchritte && v <= max * 1.000001L; ++i, v += intervall) {
        if (v < min - intervall * 1e-6L)
            continue;
        if (vertikal) {
            const std::int32_t x = px(XPixel(v));
            line({{x, topMargin_}, {x, height_ - bottomMargin_}});
        } else {
            const std::int32_t y = px(YPixel(v));
            line({{leftMargin_, y}, {width_ - rightMargin_, y}});
        }
    }
}

// Per decade: 1, 2, 4, 6, 8 x d when more than four decades are shown,
// 1 to 9 x d from 0.64 decades, finer below.
void PlotModel::logGrid(bool vertikal, const std::function<void(TSegment)>& line) const
{
    long double lo, hi;
    logGrenzen(vertikal ? xMin_ : yMin_, vertikal ? xMax_ : yMax_, lo, hi);
    // The walk begins at the decade at or below lo, so its first values may lie left of or below
    // the axis; they are stepped over, not drawn.
    long double d = zehnHoch(dekadenExponent(lo));
    long double v = d;
    const long double dekaden = std::log10(hi) - std::log10(lo);
    // Shared by both loops, so the cut-off limits the whole walk and not just one decade.
    int schritte = 0;
    do {
        int k = 0;
        do {
            k += dekaden > 4 ? 2 : 1;
            if (v >= lo) {
                if (vertikal) {
                    const std::int32_t x = px(XPixel(v));
                    line({{x, topMargin_}, {x, height_ - bottomMargin_}});
                } else {
                    const std::int32_t y = px(YPixel(v));
                    line({{leftMargin_, y}, {width_ - rightMargin_, y}});
                }
            }
            v = unterteilung(k, d, dekaden);
        } while (!(v >= 10 * d || v > hi) && ++schritte < kHoechstensSchritte);
        d = 10 * d;
        v = d;
    } while (v <= hi && ++schritte < kHoechstensSchritte);
}

std::optional<PlotText> PlotModel::TitleText(const TextMeasure& measure) const
{
    if (title_.empty())
        return std::nullopt;
    const int w = measure.TextWidth(PlotFont::Title, title_);
    // A title wider than the panel gets a negative x and overhangs both sides equally.
    return PlotText{PlotFont::Title, title_, {(width_ - w) / 2, margin_ / 2 + 2 * bevelWidth_}, std::nullopt};
}

std::optional<PlotText> PlotModel::XLabelText(const TextMeasure& measure) const
{
    if (xLabel_.empty())
        return std::nullopt;
    const int w = measure.TextWidth(PlotFont::XMarks, xLabel_);
    const int h = measure.TextHeight(PlotFont::XMarks, xLabel_);
    return PlotText{PlotFont::XMarks,
                    xLabel_,
                    {(width_ - w) / 2, height_ - (2 * bevelWidth_ + h + margin_ / 2)},
                    std::nullopt};
}

TPoint PlotModel::YLabelPixel(int i, int j, int w) const
{
    // Turns the horizontal text a quarter to the left: column i runs upwards, row j to the right.
    // With height 300 and text width 60, column 0 lands at y = 180 and column 60 at 120, so the
    // label reads from bottom to top.
    const std::int32_t x0 = margin_ / 2 + 2 * bevelWidth_;
    const std::int32_t y0 = (height_ - w) / 2;
    return {x0 + j, y0 + w - i};
}

void PlotModel::XMarkTexts(const TextMeasure& measure, const std::function<void(const AxisMark&)>& mark) const
{
    if (xScaleLog_)
        logXMarks(measure, mark);
    else
        linearXMarks(measure, mark);
}

void PlotModel::YMarkTexts(const TextMeasure& measure, const std::function<void(const AxisMark&)>& mark) const
{
    if (yScaleLog_)
        logYMarks(measure, mark);
    else
        linearYMarks(mark);
}

// A time axis in milliseconds labelled in seconds: the first grid value,
// the maximum in seconds, and "Sek." in the middle.
void PlotModel::linearXMarks(const TextMeasure&, const std::function<void(const AxisMark&)>& mark) const
{
    const std::int32_t oben = height_ - bottomMargin_ + 3;
    // An interval larger than the visible range can put the first grid value beyond the maximum;
    // it then gets no mark.
    if (xGridStart_ <= xMax_ * 1.000001L)
        mark({PlotFont::XMarks,
              xGridStart_,
              FormatFixed(xGridStart_, 2, separator_),
              {px(XPixel(xGridStart_)), oben},
              AxisMark::RightTop});
    const long double sekunden = xMax_ / 1000.0L;
    mark({PlotFont::XMarks,
          sekunden,
          FormatFixed(sekunden, 1, separator_),
          {px(XPixel(xMax_)), oben},
          AxisMark::RightTop});
    // The middle mark sits on a whole millisecond.
    const auto mitte = xMax_ / 2;
    mark({PlotFont::XMarks,
          static_cast<long double>(mitte),
          "Sek.",
          {px(XPixel(mitte)), oben},
          AxisMark::CentreTop});
}

AxisMark PlotModel::yMark(long double v, std::int64_t p) const
{
    // p counts pixels upwards from the lower end of the axis while panel y grows downwards, hence
    // the subtraction.
    return {PlotFont::YMarks,
            v,
            FormatMark(v, separator_),
            {leftMargin_ - 4, px(height_ - 3 - bottomMargin_ - p)},
            AxisMark::RightMiddle};
}

void PlotModel::linearYMarks(const std::function<void(const AxisMark&)>& mark) const
{
    // Same start, interval and tolerances as linearGrid, so labels and grid lines belong to the
    // same values.
    long double v = yGridStart_;
    for (int i = 0; i < kHoechstensSchritte && v <= yMax_ * 1.000001L; ++i, v += yInterval_) {
        if (v < yMin_ - yInterval_ * 1e-6L)
            continue;
        mark(yMark(v, Nearest((v - yMin_) * yFactor_)));
    }
}

// The decade walk of the grid: every decade value, and every second
// subdivision where it keeps clear of the label below it.
void PlotModel::logYMarks(const TextMeasure& measure, const std::function<void(const AxisMark&)>& mark) const
{
    long double lo, hi;
    logGrenzen(yMin_, yMax_, lo, hi);
    auto p = [&](long double v) { return Nearest((std::log10(v) - std::log10(lo)) * yFactor_); };
    long double d = zehnHoch(dekadenExponent(lo));
    long double v = d;
    const long double dekaden = std::log10(hi) - std::log10(lo);
    // Height of the last subdivision label. Starting at 0 also keeps subdivisions off the lowest
    // text height of the axis.
    std::int64_t zuletzt = 0;
    int schritte = 0;
    do {
        if (d >= lo)
            mark(yMark(d, p(d)));
        int k = 0;
        do {
            k += dekaden > 4 ? 2 : 1;
            // v still holds the value of the step before k. From 0.64 to 4 decades the even k
            // therefore label d, 3d, 5d, 7d and 9d; above 4 decades k is always even, so d, 2d,
            // 4d, 6d and 8d are tried.
            if (v >= lo && v < hi && k % 2 == 0) {
                const AxisMark m = yMark(v, p(v));
                if (p(v) - zuletzt > measure.TextHeight(PlotFont::YMarks, m.Text)) {
                    mark(m);
                    zuletzt = p(v);
                }
            }
            v = unterteilung(k, d, dekaden);
        } while (!(v >= 10 * d || std::log10(v) >= std::log10(hi)) && ++schritte < kHoechstensSchritte);
        d = 10 * d;
        v = d;
    } while (std::log10(d) < std::log10(hi) && ++schritte < kHoechstensSchritte);
}

// From the right: each label keeps clear of the one right of it.
void PlotModel::logXMarks(const TextMeasure& measure, const std::function<void(const AxisMark&)>& mark) const
{
    long double lo, hi;
    logGrenzen(xMin_, xMax_, lo, hi);
    const std::int32_t oben = height_ - bottomMargin_ + 3;
    std::int64_t grenze = width_;
    // Starts one decade above hi because the walk runs downwards: for hi = 3000 d is 10000, and
    // with n = 10 the first value below hi at an even i is 2000.
    long double d = zehnHoch(dekadenExponent(hi) + 1);
    const long double dekaden = std::log10(hi) - std::log10(lo);
    int n = 5;
    if (dekaden < 4)
        n = 10;
    if (dekaden < 0.6L)
        n = 40;
    if (dekaden < 0.5L)
        n = 100;
    if (dekaden < 0.4L)
        n = 200;
    int schritte = 0;
    do {
        for (int i = 0; i < n; ++i) {
            const long double v = (n - i) * d / n;
            const std::int64_t p = Nearest((std::log10(v) - std::log10(lo)) * xFactor_);
            if (v >= lo && v < hi && i % 2 == 0) {
                std::string text = FormatMark(v, separator_);
                const int halb = measure.TextWidth(PlotFont::XMarks, text) / 2;
                // grenze is the left edge of the label placed last, less one pixel. A label at p =
                // 200 with half width 12 sets it to 187, so the next one of that width needs p
                // below 174. Values met again in the next decade fail here too.
                if (p + 1 + halb < grenze) {
                    mark({PlotFont::XMarks,
                          v,
                          std::move(text),
                          {px(leftMargin_ + p), oben},
                          AxisMark::CentreTop});
                    grenze = p - 1 - halb;
                }
            }
            // Values only fall within a decade, so the rest would lie below the axis as well.
            if (std::log10(v) <= std::log10(lo))
                break;
        }
        d = d / 10;
    } while (d >= lo && ++schritte < kHoechstensSchritte);
}

void PlotModel::Legend(const TextMeasure& measure, const std::function<void(const PlotText&)>& entry) const
{
    const std::int32_t ty = topMargin_ - measure.TextHeight(PlotFont::XMarks, "J");
    auto eintrag = [&](int layer) {
        const TPlotLayer& l = layers_[layer];
        if (!l.Visible || l.Name.size() == 0)
            return;
        const std::string name(l.Name.text());
        const std::int32_t x = leftMargin_ - 20 - measure.TextWidth(PlotFont::XMarks, name);
        // Level 32767 maps to the top of the plot area, less one text height. With yFactor_ 0.005,
        // level 26014 comes 34 pixels lower.
        const std::int32_t y = px(ty + Nearest((32767.0L - l.Level) * yFactor_));
        std::optional<TColor> farbe;
        if (layer < kColouredLegendLayers)
            farbe = l.Color;
        entry({PlotFont::XMarks, name, {x, y}, farbe, layer});
    };
    // Entries without a colour of their own are delivered first, the coloured ones after them; the
    // layer number passed along tells them apart.
    for (int layer = kColouredLegendLayers; layer < kLegendLayers; ++layer)
        eintrag(layer);
    for (int layer = 0; layer < kColouredLegendLayers; ++layer)
        eintrag(layer);
}

} // namespace qxr

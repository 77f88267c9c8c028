/*
 * Stores 16-bit samples for a fixed set of layers and turns them into pixel geometry that a
 * painter can draw. Setters only record ranges, margins and layer settings; Layout derives the
 * margins from text heights and ends in CalcScale, whose factors XPixel, YPixel and DrawPoint then
 * use. After a change of size, range or axis type those factors are stale until one of the two
 * runs again. AddValue fills the store without drawing, and DrawPoint takes the value from its
 * caller. DrawPoint also carries state from call to call, the layer's last point and one
 * first-point flag shared by the layers, so a curve's points must come in order.
 */
#include "diagram/PlotModel.h"

#include <algorithm>
#include <cfenv>
#include <cmath>
#include <limits>

namespace qxr {
namespace {

// Coordinates far outside the panel are cut back to this much beyond its
// edges before they are painted, so huge values cannot overflow the painter.
constexpr std::int64_t kRandUeberstand = 64;

// Layer() hands out a reference to this for an unknown number, so it has to outlive every call.
const TPlotLayer kStandardLayer{};

// Saturates instead of wrapping: 3,000,000,000 becomes 2,147,483,647, which keeps a far point on
// its own side of the panel.
std::int32_t begrenzt(std::int64_t v)
{
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}

// A zero interval is stored as 1.0; a negative or non-finite one as well
// would let the grid walk never end.
long double intervall(long double v)
{
    if (!std::isfinite(v) || v == 0)
        return 1.0L;
    // Only the sign is dropped: -2.5 is stored as 2.5.
    return std::fabs(v);
}

} // namespace

std::int64_t Nearest(long double x)
{
    // Just below 2^63 (about 9.223e18), so whatever reaches llrint fits 64 bits; infinities end at
    // the two limits as well. NaN needs its own test first, because it compares false with both
    // limits and would fall through to llrint.
    constexpr long double grenze = 9.2e18L;
    if (std::isnan(x))
        return 0;
    if (x >= grenze)
        return static_cast<std::int64_t>(grenze);
    if (x <= -grenze)
        return -static_cast<std::int64_t>(grenze);
    return std::llrint(x); // the current rounding mode: to nearest, halves to even
}

TPoint AxisMark::TopLeft(int width, int height) const
{
    switch (Alignment) {
    case RightTop:
        return {Anchor.X - width, Anchor.Y};
    case CentreTop:
        // Division truncates towards zero, so a width of 5 moves the text 2 pixels left and leaves
        // the odd pixel on the right.
        return {Anchor.X + (-width) / 2, Anchor.Y};
    case RightMiddle:
        return {Anchor.X - width, Anchor.Y - height / 2};
    }
    return Anchor;
}

// make_unique zeroes the array, so a slot that was never written reads as 0.
PlotModel::PlotModel()
    : samples_(std::make_unique<std::int16_t[]>(static_cast<std::size_t>(kPlotLayers) * kPlotSlots))
{
    for (int i = 0; i < kPlotLayers; ++i) {
        // Index 1 means an empty layer, because slot 0 stays unused; Count is therefore the index
        // minus one.
        nextIndex_[i] = 1;
        lastX_[i] = 0;
        lastY_[i] = 0;
    }
}

void PlotModel::SetSize(std::int32_t width, std::int32_t height)
{
    width_ = width;
    height_ = height;
}

void PlotModel::SetLayerOption(bool on)
{
    if (!on)
        layerOption_ = false;
}

// The ranges stay at least one unit wide; the bounds of 32 bits hold the
// partner at the last value that keeps that.
void PlotModel::SetXMin(std::int32_t v)
{
    // The new value wins and the partner gives way: with a range of 0 to 10, setting the minimum
    // to 20 moves the maximum to 21. A pair whose minimum is below its maximum comes out right in
    // either order of calls. At the largest 32-bit value the minimum itself steps back by one,
    // since adding 1 to it would overflow.
    xMin_ = v;
    if (xMin_ >= xMax_) {
        if (xMin_ == std::numeric_limits<std::int32_t>::max())
            --xMin_;
        xMax_ = xMin_ + 1;
    }
}

void PlotModel::SetXMax(std::int32_t v)
{
    // Mirror of SetXMin: with a minimum of 0, a maximum of -5 pushes the minimum to -6.
    xMax_ = v;
    if (xMax_ <= xMin_) {
        if (xMax_ == std::numeric_limits<std::int32_t>::min())
            ++xMax_;
        xMin_ = xMax_ - 1;
    }
}

void PlotModel::SetYMin(std::int32_t v)
{
    yMin_ = v;
    if (yMin_ >= yMax_) {
        if (yMin_ == std::numeric_limits<std::int32_t>::max())
            --yMin_;
        yMax_ = yMin_ + 1;
    }
}

void PlotModel::SetYMax(std::int32_t v)
{
    yMax_ = v;
    if (yMax_ <= yMin_) {
        if (yMax_ == std::numeric_limits<std::int32_t>::min())
            ++yMax_;
        yMin_ = yMax_ - 1;
    }
}

void PlotModel::SetXInterval(long double v)
{
    xInterval_ = intervall(v);
}
void PlotModel::SetYInterval(long double v)
{
    yInterval_ = intervall(v);
}

// --- Sample store ---

bool PlotModel::AddValue(std::int16_t value, int layer)
{
    // The index doubles as the fill level: at 32001 the layer holds its 32000 samples and further
    // values are refused, not wrapped round.
    if (!gueltig(layer) || nextIndex_[layer] >= kPlotSlots)
        return false;
    if (nextIndex_[layer] == 1)
        firstPoint_ = true;
    werte(layer)[nextIndex_[layer]] = value;
    ++nextIndex_[layer];
    return true;
}

void PlotModel::ClearData()
{
    // Only the fill levels go back; the old samples stay in memory and Sample still returns them
    // until they are overwritten. Readers must take the valid range from NextIndex or Count. Layer
    // settings are kept.
    firstPoint_ = true;
    for (auto& n : nextIndex_)
        n = 1;
}

std::int32_t PlotModel::NextIndex(int layer) const
{
    return gueltig(layer) ? nextIndex_[layer] : 1;
}

std::int16_t PlotModel::Sample(int layer, std::int32_t slot) const
{
    if (!gueltig(layer) || slot < 0 || slot >= kPlotSlots)
        return 0;
    return werte(layer)[slot];
}

// --- Layer settings ---

void PlotModel::SetLayer(int layer, TPlotMode mode, std::int32_t width, TColor color)
{
    if (!gueltig(layer))
        return;
    layers_[layer].Mode = mode;
    layers_[layer].Width = width;
    layers_[layer].Color = color;
    // Setting up one layer switches the stored modes on for all of them; until then DrawPoint
    // draws each layer as pmLine, though in its own colour and width.
    layerOption_ = true;
}

void PlotModel::SetLayerColor(int layer, TColor color)
{
    if (gueltig(layer))
        layers_[layer].Color = color;
}

void PlotModel::SetLayerName(int layer, std::string_view name)
{
    if (gueltig(layer))
        layers_[layer].Name = FesterText<kLayerNameLength>(name.substr(0, kLayerNameLength));
}

void PlotModel::SetLayerLevel(int layer, std::int16_t level)
{
    if (gueltig(layer))
        layers_[layer].Level = level;
}

void PlotModel::SetLayerFactor(int layer, std::int16_t factor)
{
    if (!gueltig(layer))
        return;
    // BaseFactor is kept apart from the product so that factor and scale can change independently:
    // factor 3 and scale 2 give 6 whichever is set first.
    layers_[layer].BaseFactor = factor;
    layers_[layer].Factor = static_cast<std::int16_t>(factor * layers_[layer].Scale);
}

void PlotModel::SetLayerScale(int layer, std::int16_t scale, std::int32_t scaleIndex)
{
    if (!gueltig(layer))
        return;
    layers_[layer].Scale = scale;
    layers_[layer].ScaleIndex = static_cast<std::int16_t>(scaleIndex);
    layers_[layer].Factor = static_cast<std::int16_t>(layers_[layer].BaseFactor * scale);
}

std::int16_t PlotModel::GetLayerScaleIndex(int layer) const
{
    return Layer(layer).ScaleIndex;
}

void PlotModel::SetLayerVisible(int layer, bool visible)
{
    if (gueltig(layer))
        layers_[layer].Visible = visible;
}

bool PlotModel::GetLayerVisible(int layer) const
{
    return gueltig(layer) && layers_[layer].Visible;
}

void PlotModel::SetLayerSource(int layer, std::int16_t source)
{
    if (!gueltig(layer))
        return;
    layers_[layer].Source = source;
    // Source 0 hides the layer and any other shows it, overriding an earlier SetLayerVisible.
    layers_[layer].Visible = source != 0;
}

std::int16_t PlotModel::GetLayerSource(int layer) const
{
    return Layer(layer).Source;
}

const TPlotLayer& PlotModel::Layer(int layer) const
{
    return gueltig(layer) ? layers_[layer] : kStandardLayer;
}

TPoint PlotModel::Last(int layer) const
{
    if (!gueltig(layer))
        return {};
    // The stored position has 64 bits and may lie far outside the panel; it is narrowed only here.
    return {begrenzt(lastX_[layer]), begrenzt(lastY_[layer])};
}

// --- Layout ---

void PlotModel::Layout(const TextMeasure& measure)
{
    rightMargin_ = margin_;
    topMargin_ = margin_;
    if (!title_.empty())
        topMargin_ += measure.TextHeight(PlotFont::Title, title_) + 2;
    bottomMargin_ = margin_;
    // Only the height counts, so a sample text stands in for the real marks.
    if (xMarks_)
        bottomMargin_ += measure.TextHeight(PlotFont::XMarks, "0.00") + 2;
    if (!xLabel_.empty())
        bottomMargin_ += measure.TextHeight(PlotFont::XMarks, xLabel_);
    leftMargin_ = 120;
    if (!yLabel_.empty())
        leftMargin_ += measure.TextHeight(PlotFont::YMarks, yLabel_);
    // Must come last, as the scales are computed from the margins set above.
    CalcScale();
}

// Raises a minimum below 1 to 1 and keeps hi above lo, so the logarithms exist and their
// difference in CalcScale is never zero. The range 0 to 10 becomes 1 to 10, and -5 to 1 becomes 1
// to 10 too.
void PlotModel::logGrenzen(std::int32_t min, std::int32_t max, long double& lo, long double& hi)
{
    lo = min > 0 ? min : 1;
    hi = max > lo ? max : lo * 10;
}

void PlotModel::CalcScale()
{
    plotWidth_ = width_ - leftMargin_ - rightMargin_;
    plotHeight_ = height_ - topMargin_ - bottomMargin_;
    if (xMax_ == xMin_)
        xMax_ = 32767;
    if (yMax_ == yMin_)
        yMax_ = 32767;
    long double lo, hi;
    if (xScaleLog_) {
        logGrenzen(xMin_, xMax_, lo, hi);
        // Pixels per decade, whereas the linear branch gives pixels per unit. With a plot width of
        // 165 and the range 0 to 10, this is 165 and the linear factor 16.5.
        xFactor_ = plotWidth_ / (std::log10(hi) - std::log10(lo));
    } else {
        // Widened before subtracting, because the distance between two 32-bit limits can exceed 32
        // bits.
        const long double spanne = static_cast<long double>(xMax_) - xMin_;
        xFactor_ = spanne != 0 ? plotWidth_ / spanne : 0;
    }
    if (yScaleLog_) {
        logGrenzen(yMin_, yMax_, lo, hi);
        yFactor_ = plotHeight_ / (std::log10(hi) - std::log10(lo));
    } else {
        const long double spanne = static_cast<long double>(yMax_) - yMin_;
        yFactor_ = spanne != 0 ? plotHeight_ / spanne : 0;
    }
}

TRect PlotModel::PlotRect() const
{
    return {leftMargin_, topMargin_, width_ - rightMargin_, height_ - bottomMargin_};
}

TRect PlotModel::InnerRect() const
{
    const std::int32_t b = 2 * bevelWidth_;
    return {b, b, width_ - b, height_ - b};
}

std::int64_t PlotModel::XPixel(long double v) const
{
    if (xScaleLog_) {
        long double lo, hi;
        logGrenzen(xMin_, xMax_, lo, hi);
        return leftMargin_ + Nearest((std::log10(v) - std::log10(lo)) * xFactor_);
    }
    // With a left margin of 120 and a factor of 16.5, the value 5 gives 82.5, which rounds to the
    // even 82 and lands on pixel 202.
    return leftMargin_ + Nearest((v - xMin_) * xFactor_);
}

std::int64_t PlotModel::YPixel(long double v) const
{
    if (yScaleLog_) {
        long double lo, hi;
        logGrenzen(yMin_, yMax_, lo, hi);
        return (height_ - bottomMargin_) - Nearest((std::log10(v) - std::log10(lo)) * yFactor_);
    }
    // Pixels count downwards, so the scaled value is subtracted from the plot's bottom edge:
    // bottom 185, minimum -1 and factor 85 put the value 0 at pixel 100.
    return (height_ - bottomMargin_) - Nearest((v - yMin_) * yFactor_);
}

// --- Points ---

std::int32_t PlotModel::ReplayCount(int layer) const
{
    if (!gueltig(layer) || !layers_[layer].Visible || nextIndex_[layer] <= 1)
        return 0;
    // One sample per pixel column at most. With 100 samples and a width of 165, offset 0 gives
    // 101, meaning points 1 to 100; offset 40 gives 61, meaning slots 41 to 100.
    std::int32_t n = PlotRect().Right - PlotRect().Left;
    if (nextIndex_[layer] - xOffset_ < n)
        n = nextIndex_[layer] - xOffset_;
    // An offset past the last sample makes the count negative.
    return std::max(n, 0);
}

// Liang-Barsky against the panel widened by kRandUeberstand; sichtbar is
// false when nothing of the line lies inside.
TSegment PlotModel::clip(std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1,
                         bool& sichtbar) const
{
    const long double links = -kRandUeberstand, oben = -kRandUeberstand;
    const long double rechts = static_cast<long double>(width_) + kRandUeberstand;
    const long double unten = static_cast<long double>(height_) + kRandUeberstand;
    const long double dx = static_cast<long double>(x1 - x0), dy = static_cast<long double>(y1 - y0);
    long double t0 = 0, t1 = 1;
    sichtbar = true;
    // Each edge narrows the visible part t0 to t1 of the line: p below 0 means the line enters
    // across this edge, above 0 that it leaves. At p = 0 it runs parallel, and only its side of
    // the edge decides. For a width of 300 the right edge is 364, so a line from x = 0 to 728 is
    // cut at t1 = 0.5.
    auto kante = [&](long double p, long double q) {
        if (p == 0) {
            if (q < 0)
                sichtbar = false;
            return;
        }
        const long double r = q / p;
        if (p < 0)
            t0 = std::max(t0, r);
        else
            t1 = std::min(t1, r);
    };
    kante(-dx, static_cast<long double>(x0) - links);
    kante(dx, rechts - static_cast<long double>(x0));
    kante(-dy, static_cast<long double>(y0) - oben);
    kante(dy, unten - static_cast<long double>(y0));
    if (!sichtbar || t0 > t1) {
        sichtbar = false;
        return {};
    }
    // An uncut line keeps its exact end points instead of going through the rounding below.
    if (t0 == 0 && t1 == 1)
        return {{begrenzt(x0), begrenzt(y0)}, {begrenzt(x1), begrenzt(y1)}};
    auto punkt = [&](long double t) {
        return TPoint{begrenzt(x0 + Nearest(t * dx)), begrenzt(y0 + Nearest(t * dy))};
    };
    // A cut end is no longer the line's real end: the pixel stays drawn.
    return {punkt(t0), punkt(t1)};
}

PointShape PlotModel::DrawPoint(std::int16_t value, int layer, std::int32_t k)
{
    PointShape s;
    // An unknown layer yields an empty shape and leaves the first-point flag and the plot mode
    // untouched.
    if (!gueltig(layer))
        return s;
    const TPlotLayer& l = layers_[layer];
    s.Color = l.Color;
    s.Width = l.Width;
    const TPlotMode mode = layerOption_ ? l.Mode : pmLine;
    plotMode_ = mode;
    const std::int64_t base = height_ - bottomMargin_;
    const std::int64_t links = leftMargin_;
    const bool firstPoint = firstPoint_;
    // Cleared in every mode, so the flag suppresses the joining line for one point only.
    firstPoint_ = false;
    auto linie = [&](std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1) {
        bool sichtbar = false;
        const TSegment seg = clip(x0, y0, x1, y1, sichtbar);
        if (sichtbar)
            s.Add(seg);
    };
    switch (mode) {
    case pmLine:
    case pmBit: {
        // Line and bit modes give each index its own pixel column, or two when doubled (index 10
        // lands 20 pixels in), and ignore the X factor.
        const std::int64_t x = links + (xDouble_ == 1 ? 2 * static_cast<std::int64_t>(k) : k);
        const std::int32_t y0 = mode == pmLine ? static_cast<std::int32_t>(l.Factor) * value
                                               : static_cast<std::int32_t>(l.Level) + value;
        const std::int64_t y = base - Nearest((static_cast<long double>(y0) - yMin_) * yFactor_);
        if (!firstPoint)
            linie(lastX_[layer], lastY_[layer], x, y);
        // Stored unclipped, so the next line keeps its true slope even when this point lies
        // outside the panel.
        lastX_[layer] = x;
        lastY_[layer] = y;
        if (mode == pmBit && (value & 1)) {
            // A set bit: a stroke 1024 units high, two columns wide in X x 2.
            const std::int64_t y2 =
                base - Nearest((static_cast<long double>(l.Level) + value + 1024 - yMin_) * yFactor_);
            // With the joining line above, a doubled set bit adds three segments, exactly what
            // PointShape has room for.
            linie(x, y, x, y2);
            if (xDouble_ == 1)
                linie(x - 1, y, x - 1, y2);
        }
        break;
    }
    case pmDot: {
        const std::int64_t h = l.Width / 2;
        const std::int64_t seite = l.Width;
        const long double kx = (static_cast<long double>(k) - xMin_) * xFactor_;
        const std::int64_t px = Nearest(kx);
        const std::int64_t py = Nearest((static_cast<long double>(value) - yMin_) * yFactor_);
        const std::int64_t grenzeX = static_cast<std::int64_t>(width_) + kRandUeberstand;
        const std::int64_t grenzeY = static_cast<std::int64_t>(height_) + kRandUeberstand;
        auto x = [&](std::int64_t v) { return begrenzt(std::clamp(v, -kRandUeberstand, grenzeX)); };
        auto y = [&](std::int64_t v) { return begrenzt(std::clamp(v, -kRandUeberstand, grenzeY)); };
        // For a width of 5, h is 2: the square reaches from 2 pixels above and left of the point
        // to 3 beyond it on the exclusive sides horizontally, and from 3 above to 2 below
        // vertically. Clamping each edge shrinks a far-off square to nothing beyond the panel.
        s.Dot = TRect{x(Nearest(kx + static_cast<long double>(links - h))), y(base + h - seite - py),
                      x(links + seite - h + px), y(base + h - py)};
        break;
    }
    case pmBar: {
        const std::int64_t x = links + Nearest((static_cast<long double>(k) - xMin_) * xFactor_);
        // The bar runs from the axis value 0 to the sample. Like dots, bars leave the layer's last
        // point alone.
        linie(x, base - Nearest((0.0L - yMin_) * yFactor_), x,
              base - Nearest((static_cast<long double>(value) - yMin_) * yFactor_));
        break;
    }
    }
    return s;
}

} // namespace qxr

#pragma once

#include "dictionary/FesterText.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace qxr {

// The plot panel's data and every rule of its picture that is not painting:
// the sample store, the settings, margins and scales, grid lines, mark
// positions and texts, the legend and the geometry of each point drawn. The
// Qt panel (diagram/ui/Plotpanel.h) paints what this class lays out.

// Colours are $00BBGGRR.
using TColor = std::uint32_t;

enum TPlotMode : std::int32_t { pmLine = 0, pmBit = 1, pmDot = 2, pmBar = 3 };

inline constexpr int kPlotLayers = 20;
inline constexpr std::int32_t kPlotSlots = 32001; // slot 0 is never written
inline constexpr std::int32_t kPlotMaxSamples = kPlotSlots - 1;
inline constexpr std::size_t kLayerNameLength = 16;
// Legend entries exist for layers 0 to 17; 0 to 7 are written in their colour.
inline constexpr int kLegendLayers = 18;
inline constexpr int kColouredLegendLayers = 8;

// Right and bottom are exclusive, as the platform's rectangles.
struct TRect {
    std::int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;
    friend bool operator==(const TRect&, const TRect&) = default;
};
struct TPoint {
    std::int32_t X = 0, Y = 0;
    friend bool operator==(const TPoint&, const TPoint&) = default;
};
// A line drawn from From towards To, the end pixel excluded.
struct TSegment {
    TPoint From, To;
    friend bool operator==(const TSegment&, const TSegment&) = default;
};

struct TPlotLayer {
    FesterText<kLayerNameLength> Name;
    TPlotMode Mode = pmLine;
    std::int32_t Width = 1;
    TColor Color = 0x00FFFF;
    bool Visible = true;
    std::int16_t Factor = 1; // BaseFactor x Scale
    std::int16_t BaseFactor = 1;
    std::int16_t Scale = 1;
    std::int16_t ScaleIndex = 0;
    std::int16_t Source = 0;
    std::int16_t Level = 0;
};

// The three fonts of the picture: the panel's own (title), XMarksFont (X
// marks, X caption, legend) and YMarksFont (Y marks, Y caption).
enum class PlotFont { Title, XMarks, YMarks };

// Text metrics of the fonts the panel paints with; texts are Windows-1252.
class TextMeasure {
public:
    virtual ~TextMeasure() = default;
    virtual int TextWidth(PlotFont font, std::string_view text) const = 0;
    virtual int TextHeight(PlotFont font, std::string_view text) const = 0;
};

// A text written at its top-left corner on the panel's colour. Without a
// colour of its own it is written in its font's colour.
struct PlotText {
    PlotFont Font = PlotFont::Title;
    std::string Text;
    TPoint TopLeft;
    std::optional<TColor> Color;
    int Layer = -1; // legend entries: the layer named
};

// An axis mark: its value, default text and anchor. Where the text lands
// depends on the width of the text finally written.
struct AxisMark {
    enum Align { RightTop, CentreTop, RightMiddle };
    PlotFont Font = PlotFont::XMarks;
    long double Value = 0;
    std::string Text;
    TPoint Anchor;
    Align Alignment = RightTop;

    TPoint TopLeft(int width, int height) const;
};

// What one DrawPoint puts on the work surface: up to three lines in the
// layer's pen, or a square filled with the layer's colour.
struct PointShape {
    int SegmentCount = 0;
    TSegment Segments[3];
    std::optional<TRect> Dot;
    TColor Color = 0;
    std::int32_t Width = 1;

    void Add(TSegment s) { Segments[SegmentCount++] = s; }
};

class PlotModel {
public:
    PlotModel();

    // The panel's size and bevel, in pixels.
    void SetSize(std::int32_t width, std::int32_t height);
    std::int32_t Width() const { return width_; }
    std::int32_t Height() const { return height_; }
    void SetBevelWidth(std::int32_t w) { bevelWidth_ = w; }
    std::int32_t BevelWidth() const { return bevelWidth_; }
    // The user's decimal separator, for the marks.
    void SetDecimalSeparator(char c) { separator_ = c; }
    char DecimalSeparator() const { return separator_; }

    // Properties.
    TColor GridColor() const { return gridColor_; }
    void SetGridColor(TColor c) { gridColor_ = c; }
    TColor BackColor() const { return backColor_; }
    void SetBackColor(TColor c) { backColor_ = c; }
    TColor Color() const { return color_; }
    void SetColor(TColor c) { color_ = c; }
    std::int32_t Margin() const { return margin_; }
    void SetMargin(std::int32_t m) { margin_ = m; }
    TPlotMode PlotMode() const { return plotMode_; }
    void SetPlotMode(TPlotMode m) { plotMode_ = m; }
    const std::string& Title() const { return title_; }
    void SetTitle(std::string_view t) { title_ = t; }
    bool LayerOption() const { return layerOption_; }
    // Only clearing takes effect; SetLayer sets it.
    void SetLayerOption(bool on);

    std::int32_t XMin() const { return xMin_; }
    std::int32_t XMax() const { return xMax_; }
    void SetXMin(std::int32_t v);
    void SetXMax(std::int32_t v);
    bool XScaleLog() const { return xScaleLog_; }
    void SetXScaleLog(bool on) { xScaleLog_ = on; }
    bool XMarks() const { return xMarks_; }
    void SetXMarks(bool on) { xMarks_ = on; }
    long double XInterval() const { return xInterval_; }
    void SetXInterval(long double v);
    const std::string& XLabel() const { return xLabel_; }
    void SetXLabel(std::string_view t) { xLabel_ = t; }

    std::int32_t YMin() const { return yMin_; }
    std::int32_t YMax() const { return yMax_; }
    void SetYMin(std::int32_t v);
    void SetYMax(std::int32_t v);
    bool YScaleLog() const { return yScaleLog_; }
    void SetYScaleLog(bool on) { yScaleLog_ = on; }
    bool YMarks() const { return yMarks_; }
    void SetYMarks(bool on) { yMarks_ = on; }
    long double YInterval() const { return yInterval_; }
    void SetYInterval(long double v);
    const std::string& YLabel() const { return yLabel_; }
    void SetYLabel(std::string_view t) { yLabel_ = t; }

    // Sample store. AddValue stores the value and sets FirstPoint when the
    // layer was empty; it refuses (false) a full layer or an unknown one.
    bool AddValue(std::int16_t value, int layer);
    void ClearData();
    std::int32_t NextIndex(int layer) const;
    std::int32_t Count(int layer) const { return NextIndex(layer) - 1; }
    std::int16_t Sample(int layer, std::int32_t slot) const;
    // A negative offset is taken as 0.
    void SetXOffset(std::int32_t offset) { xOffset_ = offset < 0 ? 0 : offset; }
    std::int32_t GetXOffset() const { return xOffset_; }
    void SetXDouble(std::uint8_t d) { xDouble_ = d; }
    std::uint8_t GetXDouble() const { return xDouble_; }
    bool Locked() const { return locked_; }
    void SetLocked(bool on) { locked_ = on; }
    bool FirstPoint() const { return firstPoint_; }
    void SetFirstPoint() { firstPoint_ = true; }

    // Layer settings; an unknown layer number changes nothing.
    void SetLayer(int layer, TPlotMode mode, std::int32_t width, TColor color);
    void SetLayerColor(int layer, TColor color);
    void SetLayerName(int layer, std::string_view name);
    void SetLayerLevel(int layer, std::int16_t level);
    void SetLayerFactor(int layer, std::int16_t factor);
    void SetLayerScale(int layer, std::int16_t scale, std::int32_t scaleIndex);
    std::int16_t GetLayerScaleIndex(int layer) const;
    void SetLayerVisible(int layer, bool visible);
    bool GetLayerVisible(int layer) const;
    void SetLayerSource(int layer, std::int16_t source);
    std::int16_t GetLayerSource(int layer) const;
    // The settings of a layer; an unknown number gives the defaults.
    const TPlotLayer& Layer(int layer) const;
    TPoint Last(int layer) const;

    // Layout of a redraw: margins, scales (CalcScale), InnerRect, PlotRect.
    void Layout(const TextMeasure& measure);
    void CalcScale();
    std::int32_t TopMargin() const { return topMargin_; }
    std::int32_t LeftMargin() const { return leftMargin_; }
    std::int32_t RightMargin() const { return rightMargin_; }
    std::int32_t BottomMargin() const { return bottomMargin_; }
    std::int32_t HorzMargins() const { return leftMargin_ + rightMargin_; }
    std::int32_t PlotWidth() const { return plotWidth_; }
    std::int32_t PlotHeight() const { return plotHeight_; }
    long double XFactor() const { return xFactor_; }
    long double YFactor() const { return yFactor_; }
    long double XGridStart() const { return xGridStart_; }
    long double YGridStart() const { return yGridStart_; }
    TRect PlotRect() const;
    TRect InnerRect() const;

    // Pixel of an axis value (logarithmic when the axis is).
    std::int64_t XPixel(long double v) const;
    std::int64_t YPixel(long double v) const;

    // The grid lines, frame pen. A linear grid may widen its interval
    // (the property changes) so that lines are at least 8 pixels apart.
    void HorizontalGrid(const std::function<void(TSegment)>& line);
    void VerticalGrid(const std::function<void(TSegment)>& line);

    // Texts of the picture, each only when there is something to write.
    std::optional<PlotText> TitleText(const TextMeasure& measure) const;
    std::optional<PlotText> XLabelText(const TextMeasure& measure) const;
    void XMarkTexts(const TextMeasure& measure, const std::function<void(const AxisMark&)>& mark) const;
    void YMarkTexts(const TextMeasure& measure, const std::function<void(const AxisMark&)>& mark) const;
    void Legend(const TextMeasure& measure, const std::function<void(const PlotText&)>& entry) const;
    // The Y caption is written unturned into a bitmap of its size (w x h);
    // its pixel (i, j) lands here, a quarter turn anticlockwise.
    TPoint YLabelPixel(int i, int j, int w) const;

    // Replay of a redraw: the points 1 .. n-1 of the layer's window
    // (0 when the layer is hidden or empty) and the sample of point k.
    std::int32_t ReplayCount(int layer) const;
    std::int16_t ReplaySample(int layer, std::int32_t k) const { return Sample(layer, xOffset_ + k); }

    // One point of a layer at horizontal index k: updates the layer's last
    // point, FirstPoint and PlotMode and gives what to draw.
    PointShape DrawPoint(std::int16_t value, int layer, std::int32_t k);

private:
    static bool gueltig(int layer) { return layer >= 0 && layer < kPlotLayers; }
    std::int16_t* werte(int layer) { return samples_.get() + static_cast<std::size_t>(layer) * kPlotSlots; }
    const std::int16_t* werte(int layer) const
    {
        return samples_.get() + static_cast<std::size_t>(layer) * kPlotSlots;
    }
    // The limits a logarithmic axis works with: both positive.
    static void logGrenzen(std::int32_t min, std::int32_t max, long double& lo, long double& hi);
    void linearGrid(bool vertikal, const std::function<void(TSegment)>& line);
    void logGrid(bool vertikal, const std::function<void(TSegment)>& line) const;
    void linearXMarks(const TextMeasure& measure, const std::function<void(const AxisMark&)>& mark) const;
    void logXMarks(const TextMeasure& measure, const std::function<void(const AxisMark&)>& mark) const;
    void linearYMarks(const std::function<void(const AxisMark&)>& mark) const;
    void logYMarks(const TextMeasure& measure, const std::function<void(const AxisMark&)>& mark) const;
    AxisMark yMark(long double v, std::int64_t p) const;
    TSegment clip(std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1, bool& sichtbar) const;

    // Sample store: 20 layers of 32001 slots, allocated once.
    std::unique_ptr<std::int16_t[]> samples_;
    TPlotLayer layers_[kPlotLayers];
    std::int32_t nextIndex_[kPlotLayers];
    std::int64_t lastX_[kPlotLayers];
    std::int64_t lastY_[kPlotLayers];

    std::int32_t width_ = 300;
    std::int32_t height_ = 200;
    std::int32_t bevelWidth_ = 1;
    char separator_ = '.';

    TColor gridColor_ = 0x000000;
    TColor backColor_ = 0xFFFFFF;
    TColor color_ = 0xF0F0F0;
    std::int32_t margin_ = 15;
    TPlotMode plotMode_ = pmLine;
    std::string title_;
    bool layerOption_ = false;
    std::int32_t xMin_ = 0, xMax_ = 10;
    bool xScaleLog_ = false, xMarks_ = false;
    long double xInterval_ = 1.0L;
    std::string xLabel_;
    std::int32_t yMin_ = -1, yMax_ = 1;
    bool yScaleLog_ = false, yMarks_ = false;
    long double yInterval_ = 1.0L;
    std::string yLabel_;

    std::int32_t topMargin_ = 15, leftMargin_ = 120, rightMargin_ = 15, bottomMargin_ = 15;
    std::int32_t plotWidth_ = 0, plotHeight_ = 0;
    long double xFactor_ = 0, yFactor_ = 0;
    long double xGridStart_ = 0, yGridStart_ = 0;
    bool firstPoint_ = false;
    bool locked_ = false;
    std::int32_t xOffset_ = 0;
    std::uint8_t xDouble_ = 0;
};

// x rounded to the nearest integer, halves to even, as a 64-bit integer;
// values beyond its range (and NaN) are held at the range's ends.
std::int64_t Nearest(long double x);

} // namespace qxr

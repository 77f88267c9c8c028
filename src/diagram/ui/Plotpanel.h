#pragma once

#include "diagram/PlotModel.h"
#include "diagram/render/PlotPainter.h"

#include <QFont>
#include <QImage>
#include <QPen>
#include <QWidget>
#include <functional>

namespace qxr::ui {

class TPlotPanel;

// Raised for every axis mark before it is written: the handler may change
// the text and the font; setting EventHandled leaves the mark unwritten.
using TWriteAxisEvt = std::function<void(TPlotPanel* Sender, long double Value, QString& AxisText,
                                         QFont& AxisFont, bool& EventHandled)>;

using TBevelCut = render::TBevelCut;
using enum render::TBevelCut;

// The program's own plot control: 20 layers of up to 32000 samples, each a
// curve over its sample number, in a framed plot area with grid, marks,
// captions and a legend. PlotModel holds the data and lays the picture out;
// PlotPainter paints it (curves onto WorkBmp, the finished picture into
// PlotBMP, the screen only ever copies of PlotBMP's InnerRect), and this
// widget shows the painter's screen.
class TPlotPanel : public QWidget {
    Q_OBJECT
public:
    // Create: the owner becomes the parent; 300 x 200.
    explicit TPlotPanel(QWidget* owner = nullptr);
    ~TPlotPanel() override;

    // Rebuilds the whole picture from the state and replays the layers;
    // Paint also repaints the bevels.
    void Redraw();
    void Paint();

    // Sample store and view.
    void AddValue(std::int16_t value, int layer);
    void ClearData();
    // While locked, drawing is not copied to the screen; unlocking shows it.
    void SetLock(bool locked);
    void SetXOffset(std::int32_t offset) { painter_.Model().SetXOffset(offset); }
    std::int32_t GetXOffset() const { return painter_.Model().GetXOffset(); }
    void SetXDouble(std::uint8_t d) { painter_.Model().SetXDouble(d); }
    std::uint8_t GetXDouble() const { return painter_.Model().GetXDouble(); }
    std::int32_t HorzMargins() const { return painter_.Model().HorzMargins(); }
    // x of the plot area's left edge in the parent's coordinates.
    std::int32_t PlotLeft() const { return x() + painter_.Model().LeftMargin(); }

    // Layer settings; none redraws.
    void SetLayer(int layer, TPlotMode mode, std::int32_t width, TColor color);
    void SetLayerColor(int layer, TColor color) { painter_.Model().SetLayerColor(layer, color); }
    void SetLayerName(int layer, const QString& name);
    void SetLayerLevel(int layer, std::int16_t level) { painter_.Model().SetLayerLevel(layer, level); }
    void SetLayerFactor(int layer, std::int16_t factor) { painter_.Model().SetLayerFactor(layer, factor); }
    void SetLayerScale(int layer, std::int16_t scale, std::int32_t scaleIndex)
    {
        painter_.Model().SetLayerScale(layer, scale, scaleIndex);
    }
    std::int16_t GetLayerScaleIndex(int layer) const { return painter_.Model().GetLayerScaleIndex(layer); }
    void SetLayerVisible(int layer, bool visible) { painter_.Model().SetLayerVisible(layer, visible); }
    bool GetLayerVisible(int layer) const { return painter_.Model().GetLayerVisible(layer); }
    void SetLayerSource(int layer, std::int16_t source) { painter_.Model().SetLayerSource(layer, source); }
    std::int16_t GetLayerSource(int layer) const { return painter_.Model().GetLayerSource(layer); }

    // Properties; every setter redraws unless noted.
    TColor GridColor() const { return painter_.Model().GridColor(); }
    void SetGridColor(TColor c);
    TColor BackColor() const { return painter_.Model().BackColor(); }
    void SetBackColor(TColor c);
    // The colour of the margins and the background of all texts.
    TColor Color() const { return painter_.Model().Color(); }
    void SetColor(TColor c);
    std::int32_t Margin() const { return painter_.Model().Margin(); }
    void SetMargin(std::int32_t m);
    TPlotMode PlotMode() const { return painter_.Model().PlotMode(); }
    void SetPlotMode(TPlotMode m);
    // Its style is the style of all curves.
    const QPen& PlotPen() const { return painter_.PlotPen(); }
    void SetPlotPen(const QPen& pen);
    QString Title() const;
    void SetTitle(const QString& t);
    // Clearing only, no redraw; SetLayer sets it.
    bool LayerOption() const { return painter_.Model().LayerOption(); }
    void SetLayerOption(bool on) { painter_.Model().SetLayerOption(on); }
    const QImage& PlotBMP() const { return painter_.PlotBMP(); }

    std::int32_t XMin() const { return painter_.Model().XMin(); }
    void SetXMin(std::int32_t v);
    std::int32_t XMax() const { return painter_.Model().XMax(); }
    void SetXMax(std::int32_t v);
    bool XScaleLog() const { return painter_.Model().XScaleLog(); }
    void SetXScaleLog(bool on);
    bool XMarks() const { return painter_.Model().XMarks(); }
    void SetXMarks(bool on);
    const QFont& XMarksFont() const { return painter_.XMarksFont(); }
    void SetXMarksFont(const QFont& f);
    TColor XMarksFontColor() const { return painter_.XMarksFontColor(); }
    void SetXMarksFontColor(TColor c);
    long double XInterval() const { return painter_.Model().XInterval(); }
    void SetXInterval(long double v);
    QString XLabel() const;
    void SetXLabel(const QString& t);

    std::int32_t YMin() const { return painter_.Model().YMin(); }
    void SetYMin(std::int32_t v);
    std::int32_t YMax() const { return painter_.Model().YMax(); }
    void SetYMax(std::int32_t v);
    bool YScaleLog() const { return painter_.Model().YScaleLog(); }
    void SetYScaleLog(bool on);
    bool YMarks() const { return painter_.Model().YMarks(); }
    void SetYMarks(bool on);
    const QFont& YMarksFont() const { return painter_.YMarksFont(); }
    void SetYMarksFont(const QFont& f);
    TColor YMarksFontColor() const { return painter_.YMarksFontColor(); }
    void SetYMarksFontColor(TColor c);
    long double YInterval() const { return painter_.Model().YInterval(); }
    void SetYInterval(long double v);
    QString YLabel() const;
    void SetYLabel(const QString& t);

    // Stored without a redraw.
    void SetOnXMarksWrite(TWriteAxisEvt handler);
    void SetOnYMarksWrite(TWriteAxisEvt handler);

    // The panel's own frame. The title is written in font() and FontColor.
    TColor FontColor() const { return painter_.FontColor(); }
    void SetFontColor(TColor c);
    TBevelCut BevelOuter() const { return painter_.BevelOuter(); }
    void SetBevelOuter(TBevelCut b);
    TBevelCut BevelInner() const { return painter_.BevelInner(); }
    void SetBevelInner(TBevelCut b);
    std::int32_t BevelWidth() const { return painter_.Model().BevelWidth(); }
    void SetBevelWidth(std::int32_t w);
    std::int32_t BorderWidth() const { return painter_.BorderWidth(); }
    void SetBorderWidth(std::int32_t w);

    const PlotModel& Model() const { return painter_.Model(); }
    // For a host that changes many settings at once: nothing redraws until
    // it calls Paint.
    PlotModel& Model() { return painter_.Model(); }
    const QImage& WorkBmp() { return painter_.WorkBmp(); }
    // What the screen shows inside the bevel.
    const QImage& Screen() const { return painter_.Screen(); }
    // The painting of the panel as it stands (a picture of it offscreen).
    const render::PlotPainter& Painter() const { return painter_; }

    static QColor farbe(TColor c) { return render::PlotPainter::farbe(c); }

signals:
    void OnClick();
    void OnDblClick(QPoint pos);
    void OnMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPoint pos);
    void OnMouseMove(Qt::KeyboardModifiers modifiers, QPoint pos);
    void OnMouseUp(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPoint pos);
    void OnResize();
    void OnEnter();
    void OnExit();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    // The painter gets the widget's size and font before each redraw.
    void abgleichen();

    render::PlotPainter painter_;
    TWriteAxisEvt onXMarksWrite_;
    TWriteAxisEvt onYMarksWrite_;
};

} // namespace qxr::ui

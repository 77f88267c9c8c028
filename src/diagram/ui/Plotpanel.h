#pragma once

#include "diagram/PlotModel.h"

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPen>
#include <QWidget>

#include <functional>

namespace qxr::ui {

class TPlotPanel;

// Raised for every axis mark before it is written: the handler may change
// the text and the font; setting EventHandled leaves the mark unwritten.
using TWriteAxisEvt = std::function<void(TPlotPanel* Sender, long double Value, QString& AxisText,
                                         QFont& AxisFont, bool& EventHandled)>;

enum TBevelCut { bvNone, bvLowered, bvRaised };

// The program's own plot control: 20 layers of up to 32000 samples, each a
// curve over its sample number, in a framed plot area with grid, marks,
// captions and a legend. PlotModel holds the data and lays the picture out;
// this panel paints it. Curves go onto WorkBmp, the finished picture is
// PlotBMP, and the screen only ever shows copies of PlotBMP's InnerRect.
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
    void SetXOffset(std::int32_t offset) { model_.SetXOffset(offset); }
    std::int32_t GetXOffset() const { return model_.GetXOffset(); }
    void SetXDouble(std::uint8_t d) { model_.SetXDouble(d); }
    std::uint8_t GetXDouble() const { return model_.GetXDouble(); }
    std::int32_t HorzMargins() const { return model_.HorzMargins(); }
    // x of the plot area's left edge in the parent's coordinates.
    std::int32_t PlotLeft() const { return x() + model_.LeftMargin(); }

    // Layer settings; none redraws.
    void SetLayer(int layer, TPlotMode mode, std::int32_t width, TColor color);
    void SetLayerColor(int layer, TColor color) { model_.SetLayerColor(layer, color); }
    void SetLayerName(int layer, const QString& name);
    void SetLayerLevel(int layer, std::int16_t level) { model_.SetLayerLevel(layer, level); }
    void SetLayerFactor(int layer, std::int16_t factor) { model_.SetLayerFactor(layer, factor); }
    void SetLayerScale(int layer, std::int16_t scale, std::int32_t scaleIndex)
    {
        model_.SetLayerScale(layer, scale, scaleIndex);
    }
    std::int16_t GetLayerScaleIndex(int layer) const { return model_.GetLayerScaleIndex(layer); }
    void SetLayerVisible(int layer, bool visible) { model_.SetLayerVisible(layer, visible); }
    bool GetLayerVisible(int layer) const { return model_.GetLayerVisible(layer); }
    void SetLayerSource(int layer, std::int16_t source) { model_.SetLayerSource(layer, source); }
    std::int16_t GetLayerSource(int layer) const { return model_.GetLayerSource(layer); }

    // Properties; every setter redraws unless noted.
    TColor GridColor() const { return model_.GridColor(); }
    void SetGridColor(TColor c);
    TColor BackColor() const { return model_.BackColor(); }
    void SetBackColor(TColor c);
    // The colour of the margins and the background of all texts.
    TColor Color() const { return model_.Color(); }
    void SetColor(TColor c);
    std::int32_t Margin() const { return model_.Margin(); }
    void SetMargin(std::int32_t m);
    TPlotMode PlotMode() const { return model_.PlotMode(); }
    void SetPlotMode(TPlotMode m);
    // Its style is the style of all curves.
    const QPen& PlotPen() const { return plotPen_; }
    void SetPlotPen(const QPen& pen);
    QString Title() const;
    void SetTitle(const QString& t);
    // Clearing only, no redraw; SetLayer sets it.
    bool LayerOption() const { return model_.LayerOption(); }
    void SetLayerOption(bool on) { model_.SetLayerOption(on); }
    const QImage& PlotBMP() const { return plotBmp_; }

    std::int32_t XMin() const { return model_.XMin(); }
    void SetXMin(std::int32_t v);
    std::int32_t XMax() const { return model_.XMax(); }
    void SetXMax(std::int32_t v);
    bool XScaleLog() const { return model_.XScaleLog(); }
    void SetXScaleLog(bool on);
    bool XMarks() const { return model_.XMarks(); }
    void SetXMarks(bool on);
    const QFont& XMarksFont() const { return xMarksFont_; }
    void SetXMarksFont(const QFont& f);
    TColor XMarksFontColor() const { return xMarksFontColor_; }
    void SetXMarksFontColor(TColor c);
    long double XInterval() const { return model_.XInterval(); }
    void SetXInterval(long double v);
    QString XLabel() const;
    void SetXLabel(const QString& t);

    std::int32_t YMin() const { return model_.YMin(); }
    void SetYMin(std::int32_t v);
    std::int32_t YMax() const { return model_.YMax(); }
    void SetYMax(std::int32_t v);
    bool YScaleLog() const { return model_.YScaleLog(); }
    void SetYScaleLog(bool on);
    bool YMarks() const { return model_.YMarks(); }
    void SetYMarks(bool on);
    const QFont& YMarksFont() const { return yMarksFont_; }
    void SetYMarksFont(const QFont& f);
    TColor YMarksFontColor() const { return yMarksFontColor_; }
    void SetYMarksFontColor(TColor c);
    long double YInterval() const { return model_.YInterval(); }
    void SetYInterval(long double v);
    QString YLabel() const;
    void SetYLabel(const QString& t);

    // Stored without a redraw.
    void SetOnXMarksWrite(TWriteAxisEvt handler) { onXMarksWrite_ = std::move(handler); }
    void SetOnYMarksWrite(TWriteAxisEvt handler) { onYMarksWrite_ = std::move(handler); }

    // The panel's own frame. The title is written in font() and FontColor.
    TColor FontColor() const { return fontColor_; }
    void SetFontColor(TColor c);
    TBevelCut BevelOuter() const { return bevelOuter_; }
    void SetBevelOuter(TBevelCut b);
    TBevelCut BevelInner() const { return bevelInner_; }
    void SetBevelInner(TBevelCut b);
    std::int32_t BevelWidth() const { return model_.BevelWidth(); }
    void SetBevelWidth(std::int32_t w);
    std::int32_t BorderWidth() const { return borderWidth_; }
    void SetBorderWidth(std::int32_t w);

    const PlotModel& Model() const { return model_; }
    // For a host that changes many settings at once: nothing redraws until
    // it calls Paint.
    PlotModel& Model() { return model_; }
    const QImage& WorkBmp()
    {
        linienZeichnen();
        return workBmp_;
    }
    // What the screen shows inside the bevel.
    const QImage& Screen() const { return screen_; }

    static QColor farbe(TColor c);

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
    class Masse;

    void drawPoint(std::int16_t value, int layer, std::int32_t k);
    void zeichnen(const PointShape& s, int layer);
    void linienZeichnen();
    QPainter& arbeit();
    void arbeitBeenden();
    const QPen& stift(int layer, TColor color, std::int32_t width);
    void text(QPainter& p, const PlotText& t);
    void marke(QPainter& p, const AxisMark& m);
    void yLabelSchreiben();
    void arbeitNachBild();
    void bildNachSchirm();
    void bevelZeichnen(QPainter& p, QRect r, TBevelCut art);
    QFont schrift(PlotFont f) const;
    QColor schriftFarbe(PlotFont f) const;
    void trennzeichenUebernehmen();

    PlotModel model_;
    QImage workBmp_;
    QImage plotBmp_;
    QImage screen_;
    QPainter arbeit_;
    // What was drawn on WorkBmp and not yet copied into PlotBMP, and what
    // changed in PlotBMP and is not yet on the screen: a copy of these parts
    // gives the same picture as a copy of the whole rectangles.
    QRect neuInArbeit_;
    QRect neuImBild_;
    QPen plotPen_;
    QFont xMarksFont_;
    QFont yMarksFont_;
    TColor xMarksFontColor_ = 0x000000;
    TColor yMarksFontColor_ = 0x000000;
    TColor fontColor_ = 0x000000;
    TBevelCut bevelOuter_ = bvRaised;
    TBevelCut bevelInner_ = bvNone;
    std::int32_t borderWidth_ = 0;
    TWriteAxisEvt onXMarksWrite_;
    TWriteAxisEvt onYMarksWrite_;

    // Each layer's pen, built again only when its colour, width or the
    // curves' style changes: no pen is made per sample.
    struct Stift {
        QPen pen;
        TColor color = 0;
        std::int32_t width = -1;
        Qt::PenStyle style = Qt::NoPen;
    };
    Stift stifte_[kPlotLayers];

    // Lines of one layer gathered for one call of the painter; drawn before
    // the pen changes and before anything reads WorkBmp.
    static constexpr int kLinienpuffer = 512;
    QLine linien_[kLinienpuffer];
    int linienAnzahl_ = 0;
    int linienEbene_ = -1;
    TColor linienFarbe_ = 0;
    std::int32_t linienBreite_ = 0;
};

} // namespace qxr::ui

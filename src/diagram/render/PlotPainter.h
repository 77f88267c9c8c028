#pragma once

#include "diagram/PlotModel.h"

#include <QFont>
#include <QImage>
#include <QLine>
#include <QPainter>
#include <QPen>
#include <QRect>
#include <functional>

class QLocale;

namespace qxr::render {

enum TBevelCut { bvNone, bvLowered, bvRaised };

// The plot panel's painting, without a widget: the window's panel paints
// the screen with it, and a picture of the same panel is rendered offscreen
// (PNG from the same images, SVG by replaying the same layout as vectors).
// PlotModel lays the picture out; this class paints it in the order of a
// redraw. Curves go onto WorkBmp, the finished picture is PlotBMP, and the
// screen only ever shows copies of PlotBMP's InnerRect.
class PlotPainter {
public:
    // Raised for every axis mark before it is written: the hook may change
    // text and font; setting handled leaves the mark unwritten.
    using MarkHook = std::function<void(long double value, QString& text, QFont& font, bool& handled)>;

    // The fonts of title and marks start as this one.
    explicit PlotPainter(const QFont& font);
    ~PlotPainter();
    PlotPainter(const PlotPainter&) = delete;
    PlotPainter& operator=(const PlotPainter&) = delete;

    PlotModel& Model() { return model_; }
    const PlotModel& Model() const { return model_; }

    // The panel's size; the next Redraw lays the picture out for it.
    void SetSize(int width, int height);
    QSize Size() const { return {width_, height_}; }

    // Rebuilds the whole picture from the state and replays the layers.
    void Redraw();
    // Stores the value and draws it (unless locked, also onto the screen).
    void AddValue(std::int16_t value, int layer);
    // While locked, drawing is not copied to the screen; unlocking shows it.
    void SetLock(bool locked);

    // Where the screen changed; the host repaints that part.
    void SetScreenChanged(std::function<void(const QRect&)> changed) { screenChanged_ = std::move(changed); }
    void SetXMarkHook(MarkHook hook) { xMarkHook_ = std::move(hook); }
    void SetYMarkHook(MarkHook hook) { yMarkHook_ = std::move(hook); }

    // The user's decimal separator for the marks; one without a
    // Windows-1252 byte becomes ".".
    void SeparatorFrom(const QLocale& locale);

    // Fonts and colours; none redraws.
    const QFont& TitleFont() const { return titleFont_; }
    void SetTitleFont(const QFont& f) { titleFont_ = f; }
    const QFont& XMarksFont() const { return xMarksFont_; }
    void SetXMarksFont(const QFont& f) { xMarksFont_ = f; }
    const QFont& YMarksFont() const { return yMarksFont_; }
    void SetYMarksFont(const QFont& f) { yMarksFont_ = f; }
    TColor XMarksFontColor() const { return xMarksFontColor_; }
    void SetXMarksFontColor(TColor c) { xMarksFontColor_ = c; }
    TColor YMarksFontColor() const { return yMarksFontColor_; }
    void SetYMarksFontColor(TColor c) { yMarksFontColor_ = c; }
    TColor FontColor() const { return fontColor_; }
    void SetFontColor(TColor c) { fontColor_ = c; }
    // Its style is the style of all curves.
    const QPen& PlotPen() const { return plotPen_; }
    void SetPlotPen(const QPen& pen);

    // The panel's frame (the bevel's width is the model's).
    TBevelCut BevelOuter() const { return bevelOuter_; }
    void SetBevelOuter(TBevelCut b) { bevelOuter_ = b; }
    TBevelCut BevelInner() const { return bevelInner_; }
    void SetBevelInner(TBevelCut b) { bevelInner_ = b; }
    std::int32_t BorderWidth() const { return borderWidth_; }
    void SetBorderWidth(std::int32_t w);

    const QImage& PlotBMP() const { return plotBmp_; }
    const QImage& WorkBmp()
    {
        linienZeichnen();
        return workBmp_;
    }
    // What the screen shows inside the bevel.
    const QImage& Screen() const { return screen_; }

    // The whole panel as the screen shows it, into rect (the panel's).
    void PaintPanel(QPainter& p, const QRect& rect) const;
    // The same as a picture of the panel's size.
    QImage Picture() const;
    // The same picture drawn as lines, areas and texts (for a vector
    // format): a redraw onto p instead of the panel's images.
    void PaintVector(QPainter& p);

    static QColor farbe(TColor c);

private:
    class Masse;

    void drawPoint(std::int16_t value, int layer, std::int32_t k);
    void zeichnen(const PointShape& s, int layer);
    void linienZeichnen();
    QPainter& arbeit();
    void arbeitBeenden();
    const QPen& stift(int layer, TColor color, std::int32_t width);
    // Background, frame, grid, title, marks and the X caption.
    void grundZeichnen(QPainter& p, const Masse& masse);
    void legendeZeichnen(QPainter& p, const Masse& masse);
    // The layers' windows as the redraw replays them, point by point.
    void abspielen(const std::function<void(const PointShape&, int layer)>& punkt);
    void text(QPainter& p, const PlotText& t) const;
    void marke(QPainter& p, const AxisMark& m) const;
    void yLabelSchreiben();
    void arbeitNachBild();
    void bildNachSchirm();
    void bevelZeichnen(QPainter& p, QRect r, TBevelCut art) const;
    void rahmenZeichnen(QPainter& p, const QRect& rect) const;
    QFont schrift(PlotFont f) const;
    QColor schriftFarbe(PlotFont f) const;

    PlotModel model_;
    int width_ = 300;
    int height_ = 200;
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
    QFont titleFont_;
    QFont xMarksFont_;
    QFont yMarksFont_;
    TColor xMarksFontColor_ = 0x000000;
    TColor yMarksFontColor_ = 0x000000;
    TColor fontColor_ = 0x000000;
    TBevelCut bevelOuter_ = bvRaised;
    TBevelCut bevelInner_ = bvNone;
    std::int32_t borderWidth_ = 0;
    MarkHook xMarkHook_;
    MarkHook yMarkHook_;
    std::function<void(const QRect&)> screenChanged_;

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

} // namespace qxr::render

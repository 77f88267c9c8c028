/*
 * Connects the plot painter to a Qt widget. Setters pass a value to the painter or its model and
 * then, where the picture depends on it, rebuild the picture through Redraw, which first hands
 * over the widget's current size and font. The painter reports changed rectangles through a
 * callback that schedules a repaint, and paintEvent lets it draw the panel. Texts are kept as
 * CP1252 in the model and converted at this boundary. Mouse, focus and resize events leave as
 * signals.
 */
#include "diagram/ui/Plotpanel.h"

#include "conversion/Zeichensatz.h"

#include <QLocale>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <algorithm>

namespace qxr::ui {
namespace {

QString qt(std::string_view cp1252)
{
    return QString::fromStdString(cp1252NachUtf8(cp1252));
}
std::string cp(const QString& text)
{
    return utf8NachCp1252(text.toStdString());
}

} // namespace

TPlotPanel::TPlotPanel(QWidget* owner) : QWidget(owner), painter_(font())
{
    // Qt no longer clears the background before paintEvent, so PaintPanel has to cover the whole
    // rect.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Capturing this is sound because the painter is a member and cannot outlive the widget;
    // update only queues the repaint.
    painter_.SetScreenChanged([this](const QRect& teil) { update(teil); });
    painter_.SeparatorFrom(QLocale());
    resize(300, 200);
    // Qt holds back the resize event of a hidden widget until it is shown, so the first picture is
    // built here.
    Redraw();
}

TPlotPanel::~TPlotPanel() = default;

void TPlotPanel::abgleichen()
{
    painter_.SetSize(width(), height());
    painter_.SetTitleFont(font());
}

// --- Painting ---

void TPlotPanel::Redraw()
{
    abgleichen();
    painter_.Redraw();
}

void TPlotPanel::Paint()
{
    Redraw();
    update();
}

// --- Store and view ---

void TPlotPanel::AddValue(std::int16_t value, int layer)
{
    // Goes to the painter instead of straight to the model, unlike the layer setters, and triggers
    // no full Redraw per sample.
    painter_.AddValue(value, layer);
}

void TPlotPanel::ClearData()
{
    painter_.Model().ClearData();
    Redraw();
}

void TPlotPanel::SetLock(bool locked)
{
    painter_.SetLock(locked);
}

void TPlotPanel::SetLayer(int layer, TPlotMode mode, std::int32_t width, TColor color)
{
    painter_.Model().SetLayer(layer, mode, width, color);
}

void TPlotPanel::SetLayerName(int layer, const QString& name)
{
    painter_.Model().SetLayerName(layer, cp(name));
}

// --- Properties ---

void TPlotPanel::SetGridColor(TColor c)
{
    // Each such setter rebuilds the whole picture, so five calls in a row mean five rebuilds;
    // changing the non-const Model() and calling Paint once avoids that.
    painter_.Model().SetGridColor(c);
    Redraw();
}

void TPlotPanel::SetBackColor(TColor c)
{
    painter_.Model().SetBackColor(c);
    Redraw();
}

void TPlotPanel::SetColor(TColor c)
{
    painter_.Model().SetColor(c);
    Redraw();
    update();
}

void TPlotPanel::SetMargin(std::int32_t m)
{
    painter_.Model().SetMargin(m);
    Redraw();
}

void TPlotPanel::SetPlotMode(TPlotMode m)
{
    painter_.Model().SetPlotMode(m);
    Redraw();
}

void TPlotPanel::SetPlotPen(const QPen& pen)
{
    painter_.SetPlotPen(pen);
    Redraw();
}

QString TPlotPanel::Title() const
{
    return qt(painter_.Model().Title());
}

void TPlotPanel::SetTitle(const QString& t)
{
    painter_.Model().SetTitle(cp(t));
    Redraw();
}

void TPlotPanel::SetXMin(std::int32_t v)
{
    painter_.Model().SetXMin(v);
    Redraw();
}

void TPlotPanel::SetXMax(std::int32_t v)
{
    painter_.Model().SetXMax(v);
    Redraw();
}

void TPlotPanel::SetXScaleLog(bool on)
{
    painter_.Model().SetXScaleLog(on);
    Redraw();
}

void TPlotPanel::SetXMarks(bool on)
{
    painter_.Model().SetXMarks(on);
    Redraw();
}

void TPlotPanel::SetXMarksFont(const QFont& f)
{
    painter_.SetXMarksFont(f);
    Redraw();
}

void TPlotPanel::SetXMarksFontColor(TColor c)
{
    painter_.SetXMarksFontColor(c);
    Redraw();
}

void TPlotPanel::SetXInterval(long double v)
{
    painter_.Model().SetXInterval(v);
    Redraw();
}

QString TPlotPanel::XLabel() const
{
    return qt(painter_.Model().XLabel());
}

void TPlotPanel::SetXLabel(const QString& t)
{
    painter_.Model().SetXLabel(cp(t));
    Redraw();
}

void TPlotPanel::SetYMin(std::int32_t v)
{
    painter_.Model().SetYMin(v);
    Redraw();
}

void TPlotPanel::SetYMax(std::int32_t v)
{
    painter_.Model().SetYMax(v);
    Redraw();
}

void TPlotPanel::SetYScaleLog(bool on)
{
    painter_.Model().SetYScaleLog(on);
    Redraw();
}

void TPlotPanel::SetYMarks(bool on)
{
    painter_.Model().SetYMarks(on);
    Redraw();
}

void TPlotPanel::SetYMarksFont(const QFont& f)
{
    painter_.SetYMarksFont(f);
    Redraw();
}

void TPlotPanel::SetYMarksFontColor(TColor c)
{
    painter_.SetYMarksFontColor(c);
    Redraw();
}

void TPlotPanel::SetYInterval(long double v)
{
    painter_.Model().SetYInterval(v);
    Redraw();
}

QString TPlotPanel::YLabel() const
{
    return qt(painter_.Model().YLabel());
}

void TPlotPanel::SetYLabel(const QString& t)
{
    painter_.Model().SetYLabel(cp(t));
    Redraw();
}

void TPlotPanel::SetOnXMarksWrite(TWriteAxisEvt handler)
{
    // The hook calls the member, not a copy, so the handler must be stored first. An empty handler
    // removes the hook, because calling an empty std::function would throw. Marks already drawn
    // stay as they are until the next Redraw.
    onXMarksWrite_ = std::move(handler);
    if (!onXMarksWrite_) {
        painter_.SetXMarkHook(nullptr);
        return;
    }
    painter_.SetXMarkHook([this](long double wert, QString& text, QFont& schrift, bool& erledigt) {
        onXMarksWrite_(this, wert, text, schrift, erledigt);
    });
}

void TPlotPanel::SetOnYMarksWrite(TWriteAxisEvt handler)
{
    onYMarksWrite_ = std::move(handler);
    if (!onYMarksWrite_) {
        painter_.SetYMarkHook(nullptr);
        return;
    }
    painter_.SetYMarkHook([this](long double wert, QString& text, QFont& schrift, bool& erledigt) {
        onYMarksWrite_(this, wert, text, schrift, erledigt);
    });
}

void TPlotPanel::SetFontColor(TColor c)
{
    painter_.SetFontColor(c);
    Redraw();
}

void TPlotPanel::SetBevelOuter(TBevelCut b)
{
    // Held by the painter outside the model; a repaint of the widget is enough and the plot is not
    // rebuilt.
    painter_.SetBevelOuter(b);
    update();
}

void TPlotPanel::SetBevelInner(TBevelCut b)
{
    painter_.SetBevelInner(b);
    update();
}

void TPlotPanel::SetBevelWidth(std::int32_t w)
{
    // The width is part of the model, so unlike the bevel style it needs a rebuild as well as a
    // repaint. Negative values count as none: -3 is stored as 0.
    painter_.Model().SetBevelWidth(std::max(w, 0));
    Redraw();
    update();
}

void TPlotPanel::SetBorderWidth(std::int32_t w)
{
    painter_.SetBorderWidth(w);
    update();
}

// --- Events ---

void TPlotPanel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    painter_.PaintPanel(p, rect());
}

void TPlotPanel::resizeEvent(QResizeEvent*)
{
    // Rebuilt before the signal, so that receivers of OnResize already find the picture at the new
    // size.
    Redraw();
    emit OnResize();
}

void TPlotPanel::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::FontChange) {
        // Redraw passes the new font() on as the title font through abgleichen.
        Redraw();
    } else if (event->type() == QEvent::LocaleChange) {
        painter_.SeparatorFrom(QLocale());
        Redraw();
    }
    QWidget::changeEvent(event);
}

void TPlotPanel::mousePressEvent(QMouseEvent* event)
{
    // The base class is not called, so the event stays accepted and does not travel on to the
    // parent widget.
    emit OnMouseDown(event->button(), event->modifiers(), event->position().toPoint());
}

void TPlotPanel::mouseMoveEvent(QMouseEvent* event)
{
    emit OnMouseMove(event->modifiers(), event->position().toPoint());
}

void TPlotPanel::mouseReleaseEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    emit OnMouseUp(event->button(), event->modifiers(), pos);
    // Qt delivers the release to the widget that was pressed, even if the pointer has left it. At
    // 300 x 200 a release at x = 299 can click, one at x = 300 cannot. OnClick follows OnMouseUp
    // and comes for whichever button was released.
    if (rect().contains(pos))
        emit OnClick();
}

void TPlotPanel::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The second press of a double click arrives here and not as OnMouseDown; its release still
    // raises OnMouseUp and OnClick.
    emit OnDblClick(event->position().toPoint());
}

void TPlotPanel::focusInEvent(QFocusEvent* event)
{
    emit OnEnter();
    QWidget::focusInEvent(event);
}

void TPlotPanel::focusOutEvent(QFocusEvent* event)
{
    emit OnExit();
    QWidget::focusOutEvent(event);
}

} // namespace qxr::ui

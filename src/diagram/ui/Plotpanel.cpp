#include "diagram/ui/Plotpanel.h"

#include "conversion/Zeichensatz.h"

#include <QFontMetrics>
#include <QLocale>
#include <QMouseEvent>
#include <QPaintEvent>

#include <algorithm>
#include <cstring>

namespace qxr::ui {
namespace {

QString qt(std::string_view cp1252) { return QString::fromStdString(cp1252NachUtf8(cp1252)); }
std::string cp(const QString& text) { return utf8NachCp1252(text.toStdString()); }

QPoint punkt(TPoint p) { return {p.X, p.Y}; }

// The platform's rectangles exclude right and bottom.
QRect flaeche(TRect r) { return QRect(QPoint(r.Left, r.Top), QPoint(r.Right - 1, r.Bottom - 1)); }

// Copies a rectangle between two surfaces of the panel's coordinates, as
// far as both hold it.
QRect kopieren(const QImage& von, QImage& nach, QRect r)
{
    const QRect teil = r.intersected(von.rect()).intersected(nach.rect());
    if (teil.isEmpty())
        return teil;
    const std::size_t bytes = static_cast<std::size_t>(teil.width()) * 4;
    for (int y = teil.top(); y <= teil.bottom(); ++y)
        std::memcpy(nach.scanLine(y) + teil.left() * 4, von.constScanLine(y) + teil.left() * 4, bytes);
    return teil;
}

constexpr TColor kHell = 0xFFFFFF;   // bevel highlight
constexpr TColor kSchatten = 0x808080; // bevel shadow

} // namespace

// Text metrics in the fonts the panel paints with.
class TPlotPanel::Masse : public TextMeasure {
public:
    explicit Masse(const TPlotPanel& panel) : panel_(panel) {}
    int TextWidth(PlotFont font, std::string_view text) const override
    {
        return QFontMetrics(panel_.schrift(font)).horizontalAdvance(qt(text));
    }
    int TextHeight(PlotFont font, std::string_view) const override
    {
        return QFontMetrics(panel_.schrift(font)).height();
    }

private:
    const TPlotPanel& panel_;
};

QColor TPlotPanel::farbe(TColor c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

TPlotPanel::TPlotPanel(QWidget* owner) : QWidget(owner), xMarksFont_(font()), yMarksFont_(font())
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    trennzeichenUebernehmen();
    resize(300, 200);
    Redraw();
}

TPlotPanel::~TPlotPanel() { arbeitBeenden(); }

void TPlotPanel::trennzeichenUebernehmen()
{
    const QString punkt = QLocale().decimalPoint();
    const std::string byte = cp(punkt);
    model_.SetDecimalSeparator(byte.size() == 1 && byte[0] != '?' ? byte[0] : '.');
}

QFont TPlotPanel::schrift(PlotFont f) const
{
    switch (f) {
    case PlotFont::XMarks:
        return xMarksFont_;
    case PlotFont::YMarks:
        return yMarksFont_;
    case PlotFont::Title:
        break;
    }
    return font();
}

QColor TPlotPanel::schriftFarbe(PlotFont f) const
{
    switch (f) {
    case PlotFont::XMarks:
        return farbe(xMarksFontColor_);
    case PlotFont::YMarks:
        return farbe(yMarksFontColor_);
    case PlotFont::Title:
        break;
    }
    return farbe(fontColor_);
}

// --- Painting ---

void TPlotPanel::Redraw()
{
    arbeitBeenden();
    model_.SetSize(width(), height());
    const Masse masse(*this);
    model_.Layout(masse);

    const int bevel = 2 * model_.BevelWidth();
    const QSize bild(std::max(1, width() - bevel), std::max(1, height() - bevel));
    if (plotBmp_.size() != bild)
        plotBmp_ = QImage(bild, QImage::Format_RGB32);
    const QSize arbeit(std::max(1, width()), std::max(1, height()));
    if (workBmp_.size() != arbeit)
        workBmp_ = QImage(arbeit, QImage::Format_RGB32);
    if (screen_.size() != arbeit) {
        screen_ = QImage(arbeit, QImage::Format_RGB32);
        screen_.fill(farbe(model_.Color()));
    }

    QPainter p(&plotBmp_);
    p.fillRect(flaeche(model_.InnerRect()), farbe(model_.Color()));
    const TRect r = model_.PlotRect();
    QPen raster(farbe(model_.GridColor()), 1);
    raster.setCapStyle(Qt::FlatCap);
    p.setPen(raster);
    p.fillRect(flaeche(r), farbe(model_.BackColor()));
    p.drawRect(QRect(r.Left, r.Top, r.Right - r.Left - 1, r.Bottom - r.Top - 1));
    auto linie = [&](TSegment s) { p.drawLine(punkt(s.From), punkt(s.To)); };
    model_.HorizontalGrid(linie);
    model_.VerticalGrid(linie);

    if (auto t = model_.TitleText(masse))
        text(p, *t);
    if (model_.XMarks())
        model_.XMarkTexts(masse, [&](const AxisMark& m) { marke(p, m); });
    if (auto t = model_.XLabelText(masse))
        text(p, *t);
    if (model_.YMarks())
        model_.YMarkTexts(masse, [&](const AxisMark& m) { marke(p, m); });
    p.end();
    yLabelSchreiben();
    p.begin(&plotBmp_);
    model_.Legend(masse, [&](const PlotText& t) { text(p, t); });
    p.end();

    // The curves over background and grid; one window of each layer.
    kopieren(plotBmp_, workBmp_, flaeche(r));
    const bool gesperrt = model_.Locked();
    model_.SetLocked(true);
    for (int layer = 0; layer < kPlotLayers; ++layer) {
        if (!model_.GetLayerVisible(layer) || model_.Count(layer) == 0)
            continue;
        model_.SetFirstPoint();
        const std::int32_t n = model_.ReplayCount(layer);
        for (std::int32_t k = 1; k < n; ++k)
            drawPoint(model_.ReplaySample(layer, k), layer, k);
    }
    model_.SetLocked(gesperrt);
    neuInArbeit_ = flaeche(r);
    arbeitNachBild();
    neuImBild_ = flaeche(model_.InnerRect());
    if (!model_.Locked())
        bildNachSchirm();
}

void TPlotPanel::Paint()
{
    Redraw();
    update();
}

void TPlotPanel::text(QPainter& p, const PlotText& t)
{
    const QFont f = schrift(t.Font);
    const QString s = qt(t.Text);
    const QFontMetrics fm(f);
    const QRect r(t.TopLeft.X, t.TopLeft.Y, fm.horizontalAdvance(s), fm.height());
    p.fillRect(r, farbe(model_.Color()));
    p.setFont(f);
    p.setPen(t.Color ? farbe(*t.Color) : schriftFarbe(t.Font));
    p.drawText(r, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine | Qt::TextDontClip, s);
}

void TPlotPanel::marke(QPainter& p, const AxisMark& m)
{
    QString s = qt(m.Text);
    QFont f = schrift(m.Font);
    bool erledigt = false;
    const TWriteAxisEvt& handler = m.Font == PlotFont::XMarks ? onXMarksWrite_ : onYMarksWrite_;
    if (handler)
        handler(this, m.Value, s, f, erledigt);
    if (erledigt)
        return;
    const QFontMetrics fm(f);
    const TPoint links = m.TopLeft(fm.horizontalAdvance(s), fm.height());
    const QRect r(links.X, links.Y, fm.horizontalAdvance(s), fm.height());
    p.fillRect(r, farbe(model_.Color()));
    p.setFont(f);
    p.setPen(schriftFarbe(m.Font));
    p.drawText(r, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine | Qt::TextDontClip, s);
}

// Written unturned into a bitmap of its own size, then turned pixel by pixel.
void TPlotPanel::yLabelSchreiben()
{
    if (model_.YLabel().empty())
        return;
    const QString s = qt(model_.YLabel());
    const QFontMetrics fm(yMarksFont_);
    const int w = fm.horizontalAdvance(s);
    const int h = fm.height();
    if (w <= 0 || h <= 0)
        return;
    QImage text(w, h, QImage::Format_RGB32);
    text.fill(farbe(model_.Color()));
    {
        QPainter tp(&text);
        tp.setFont(yMarksFont_);
        tp.setPen(farbe(yMarksFontColor_));
        tp.drawText(text.rect(), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, s);
    }
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i) {
            const TPoint q = model_.YLabelPixel(i, j, w);
            if (plotBmp_.rect().contains(q.X, q.Y))
                plotBmp_.setPixel(q.X, q.Y, text.pixel(i, j));
        }
}

void TPlotPanel::drawPoint(std::int16_t value, int layer, std::int32_t k)
{
    zeichnen(model_.DrawPoint(value, layer, k), layer);
    if (!model_.Locked())
        arbeitNachBild();
}

void TPlotPanel::zeichnen(const PointShape& s, int layer)
{
    if (s.SegmentCount == 0 && !s.Dot)
        return;
    if (linienAnzahl_ > 0 && (linienEbene_ != layer || linienFarbe_ != s.Color || linienBreite_ != s.Width))
        linienZeichnen();
    if (s.Dot) {
        if (s.Dot->Right > s.Dot->Left && s.Dot->Bottom > s.Dot->Top) {
            arbeit().fillRect(flaeche(*s.Dot), farbe(s.Color));
            neuInArbeit_ |= flaeche(*s.Dot);
        }
        return;
    }
    linienEbene_ = layer;
    linienFarbe_ = s.Color;
    linienBreite_ = s.Width;
    const int rand = std::max(s.Width, 1) + 1;
    for (int i = 0; i < s.SegmentCount; ++i) {
        const QPoint a = punkt(s.Segments[i].From), b = punkt(s.Segments[i].To);
        linien_[linienAnzahl_++] = QLine(a, b);
        neuInArbeit_ |= QRect(a, b).normalized().adjusted(-rand, -rand, rand, rand);
        if (linienAnzahl_ == kLinienpuffer)
            linienZeichnen();
    }
}

void TPlotPanel::linienZeichnen()
{
    if (linienAnzahl_ == 0)
        return;
    QPainter& p = arbeit();
    p.setPen(stift(linienEbene_, linienFarbe_, linienBreite_));
    p.drawLines(linien_, linienAnzahl_);
    linienAnzahl_ = 0;
}

const QPen& TPlotPanel::stift(int layer, TColor color, std::int32_t width)
{
    Stift& st = stifte_[layer];
    if (st.color != color || st.width != width || st.style != plotPen_.style()) {
        st.pen = plotPen_;
        st.pen.setColor(farbe(color));
        st.pen.setWidth(std::max(width, 0));
        // Thin lines leave out their end pixel; wide ones end round.
        st.pen.setCapStyle(width > 1 ? Qt::RoundCap : Qt::FlatCap);
        st.pen.setJoinStyle(Qt::RoundJoin);
        st.color = color;
        st.width = width;
        st.style = plotPen_.style();
    }
    return st.pen;
}

QPainter& TPlotPanel::arbeit()
{
    if (!arbeit_.isActive())
        arbeit_.begin(&workBmp_);
    return arbeit_;
}

void TPlotPanel::arbeitBeenden()
{
    linienZeichnen();
    if (arbeit_.isActive())
        arbeit_.end();
}

void TPlotPanel::arbeitNachBild()
{
    linienZeichnen();
    neuImBild_ |= kopieren(workBmp_, plotBmp_, neuInArbeit_.intersected(flaeche(model_.PlotRect())));
    neuInArbeit_ = QRect();
}

void TPlotPanel::bildNachSchirm()
{
    const QRect teil = kopieren(plotBmp_, screen_, neuImBild_.intersected(flaeche(model_.InnerRect())));
    neuImBild_ = QRect();
    if (!teil.isEmpty())
        update(teil);
}

// --- Store and view ---

void TPlotPanel::AddValue(std::int16_t value, int layer)
{
    if (!model_.AddValue(value, layer))
        return;
    drawPoint(value, layer, model_.Count(layer));
    if (!model_.Locked())
        bildNachSchirm();
}

void TPlotPanel::ClearData()
{
    model_.ClearData();
    Redraw();
}

void TPlotPanel::SetLock(bool locked)
{
    model_.SetLocked(locked);
    if (locked)
        return;
    arbeitNachBild();
    bildNachSchirm();
}

void TPlotPanel::SetLayer(int layer, TPlotMode mode, std::int32_t width, TColor color)
{
    model_.SetLayer(layer, mode, width, color);
}

void TPlotPanel::SetLayerName(int layer, const QString& name) { model_.SetLayerName(layer, cp(name)); }

// --- Properties ---

void TPlotPanel::SetGridColor(TColor c)
{
    model_.SetGridColor(c);
    Redraw();
}

void TPlotPanel::SetBackColor(TColor c)
{
    model_.SetBackColor(c);
    Redraw();
}

void TPlotPanel::SetColor(TColor c)
{
    model_.SetColor(c);
    Redraw();
    update();
}

void TPlotPanel::SetMargin(std::int32_t m)
{
    model_.SetMargin(m);
    Redraw();
}

void TPlotPanel::SetPlotMode(TPlotMode m)
{
    model_.SetPlotMode(m);
    Redraw();
}

void TPlotPanel::SetPlotPen(const QPen& pen)
{
    plotPen_ = pen;
    for (auto& s : stifte_)
        s.width = -1;
    Redraw();
}

QString TPlotPanel::Title() const { return qt(model_.Title()); }

void TPlotPanel::SetTitle(const QString& t)
{
    model_.SetTitle(cp(t));
    Redraw();
}

void TPlotPanel::SetXMin(std::int32_t v)
{
    model_.SetXMin(v);
    Redraw();
}

void TPlotPanel::SetXMax(std::int32_t v)
{
    model_.SetXMax(v);
    Redraw();
}

void TPlotPanel::SetXScaleLog(bool on)
{
    model_.SetXScaleLog(on);
    Redraw();
}

void TPlotPanel::SetXMarks(bool on)
{
    model_.SetXMarks(on);
    Redraw();
}

void TPlotPanel::SetXMarksFont(const QFont& f)
{
    xMarksFont_ = f;
    Redraw();
}

void TPlotPanel::SetXMarksFontColor(TColor c)
{
    xMarksFontColor_ = c;
    Redraw();
}

void TPlotPanel::SetXInterval(long double v)
{
    model_.SetXInterval(v);
    Redraw();
}

QString TPlotPanel::XLabel() const { return qt(model_.XLabel()); }

void TPlotPanel::SetXLabel(const QString& t)
{
    model_.SetXLabel(cp(t));
    Redraw();
}

void TPlotPanel::SetYMin(std::int32_t v)
{
    model_.SetYMin(v);
    Redraw();
}

void TPlotPanel::SetYMax(std::int32_t v)
{
    model_.SetYMax(v);
    Redraw();
}

void TPlotPanel::SetYScaleLog(bool on)
{
    model_.SetYScaleLog(on);
    Redraw();
}

void TPlotPanel::SetYMarks(bool on)
{
    model_.SetYMarks(on);
    Redraw();
}

void TPlotPanel::SetYMarksFont(const QFont& f)
{
    yMarksFont_ = f;
    Redraw();
}

void TPlotPanel::SetYMarksFontColor(TColor c)
{
    yMarksFontColor_ = c;
    Redraw();
}

void TPlotPanel::SetYInterval(long double v)
{
    model_.SetYInterval(v);
    Redraw();
}

QString TPlotPanel::YLabel() const { return qt(model_.YLabel()); }

void TPlotPanel::SetYLabel(const QString& t)
{
    model_.SetYLabel(cp(t));
    Redraw();
}

void TPlotPanel::SetFontColor(TColor c)
{
    fontColor_ = c;
    Redraw();
}

void TPlotPanel::SetBevelOuter(TBevelCut b)
{
    bevelOuter_ = b;
    update();
}

void TPlotPanel::SetBevelInner(TBevelCut b)
{
    bevelInner_ = b;
    update();
}

void TPlotPanel::SetBevelWidth(std::int32_t w)
{
    model_.SetBevelWidth(std::max(w, 0));
    Redraw();
    update();
}

void TPlotPanel::SetBorderWidth(std::int32_t w)
{
    borderWidth_ = std::max(w, 0);
    update();
}

// --- Events ---

void TPlotPanel::bevelZeichnen(QPainter& p, QRect r, TBevelCut art)
{
    if (art == bvNone)
        return;
    const QColor oben = farbe(art == bvRaised ? kHell : kSchatten);
    const QColor unten = farbe(art == bvRaised ? kSchatten : kHell);
    for (int i = 0; i < model_.BevelWidth() && r.width() > 0 && r.height() > 0; ++i) {
        p.fillRect(QRect(r.left(), r.top(), r.width(), 1), oben);
        p.fillRect(QRect(r.left(), r.top(), 1, r.height()), oben);
        p.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), unten);
        p.fillRect(QRect(r.right(), r.top(), 1, r.height()), unten);
        r.adjust(1, 1, -1, -1);
    }
}

void TPlotPanel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), farbe(model_.Color()));
    QRect r = rect();
    bevelZeichnen(p, r, bevelOuter_);
    if (bevelOuter_ != bvNone)
        r.adjust(model_.BevelWidth(), model_.BevelWidth(), -model_.BevelWidth(), -model_.BevelWidth());
    r.adjust(borderWidth_, borderWidth_, -borderWidth_, -borderWidth_);
    bevelZeichnen(p, r, bevelInner_);
    const QRect innen = flaeche(model_.InnerRect()).intersected(screen_.rect());
    p.drawImage(innen.topLeft(), screen_, innen);
}

void TPlotPanel::resizeEvent(QResizeEvent*)
{
    Redraw();
    emit OnResize();
}

void TPlotPanel::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::FontChange) {
        Redraw();
    } else if (event->type() == QEvent::LocaleChange) {
        trennzeichenUebernehmen();
        Redraw();
    }
    QWidget::changeEvent(event);
}

void TPlotPanel::mousePressEvent(QMouseEvent* event)
{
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
    if (rect().contains(pos))
        emit OnClick();
}

void TPlotPanel::mouseDoubleClickEvent(QMouseEvent* event) { emit OnDblClick(event->position().toPoint()); }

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

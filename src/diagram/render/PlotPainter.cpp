/*
 * Paints the plot panel through three images. Redraw lays out the model, draws background, grid,
 * texts and legend into the picture, copies its plot area to the work image and replays the stored
 * curves there. New samples follow the same path: lines gather in a buffer, are drawn on the work
 * image, and the changed rectangles are copied to the picture and then to the screen image. While
 * the model is locked, that last copy waits, and the pending rectangles keep growing until the
 * lock is released. PaintVector repeats the layout and the replay on a foreign painter and leaves
 * these images as they are.
 */
#include "diagram/render/PlotPainter.h"

#include "conversion/Zeichensatz.h"

#include <QFontMetrics>
#include <QLocale>
#include <algorithm>
#include <cstring>

namespace qxr::render {
namespace {

QString qt(std::string_view cp1252)
{
    return QString::fromStdString(cp1252NachUtf8(cp1252));
}
std::string cp(const QString& text)
{
    return utf8NachCp1252(text.toStdString());
}

QPoint punkt(TPoint p)
{
    return {p.X, p.Y};
}

// The platform's rectangles exclude right and bottom.
QRect flaeche(TRect r)
{
    // QRect built from two points includes both corners, hence the minus one: Left 10 and Right 20
    // cover the ten columns 10 to 19.
    return QRect(QPoint(r.Left, r.Top), QPoint(r.Right - 1, r.Bottom - 1));
}

// Copies a rectangle between two surfaces of the panel's coordinates, as
// far as both hold it.
QRect kopieren(const QImage& von, QImage& nach, QRect r)
{
    // Both images share one coordinate system but may differ in size, so the cut with both bounds
    // keeps the row copy inside their memory. The returned part is what was really copied.
    const QRect teil = r.intersected(von.rect()).intersected(nach.rect());
    if (teil.isEmpty())
        return teil;
    // Four bytes per pixel hold for Format_RGB32; an image in a format of another depth must not
    // be passed in. The source is read through constScanLine, which does not detach it while a
    // painter is still open on it.
    const std::size_t bytes = static_cast<std::size_t>(teil.width()) * 4;
    for (int y = teil.top(); y <= teil.bottom(); ++y)
        std::memcpy(nach.scanLine(y) + teil.left() * 4, von.constScanLine(y) + teil.left() * 4, bytes);
    return teil;
}

constexpr TColor kHell = 0xFFFFFF;     // bevel highlight
constexpr TColor kSchatten = 0x808080; // bevel shadow

} // namespace

// Text metrics in the fonts the panel paints with.
class PlotPainter::Masse : public TextMeasure {
public:
    explicit Masse(const PlotPainter& maler) : maler_(maler) {}
    int TextWidth(PlotFont font, std::string_view text) const override
    {
        // The same advance width and font height that text() and marke() use for their boxes, so
        // the layout and the painted text agree.
        return QFontMetrics(maler_.schrift(font)).horizontalAdvance(qt(text));
    }
    int TextHeight(PlotFont font, std::string_view) const override
    {
        return QFontMetrics(maler_.schrift(font)).height();
    }

private:
    const PlotPainter& maler_;
};

// Red sits in the low byte and blue in the third: 0x0000FF becomes QColor(255, 0, 0).
QColor PlotPainter::farbe(TColor c)
{
    return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

PlotPainter::PlotPainter(const QFont& font) : titleFont_(font), xMarksFont_(font), yMarksFont_(font) {}

PlotPainter::~PlotPainter()
{
    // Draws the lines still waiting and closes the painter while the work image and the pens still
    // exist.
    arbeitBeenden();
}

void PlotPainter::SetSize(int width, int height)
{
    width_ = width;
    height_ = height;
}

void PlotPainter::SeparatorFrom(const QLocale& locale)
{
    const std::string byte = cp(locale.decimalPoint());
    // The model takes a single char, so an empty or longer conversion falls back to the point, and
    // so does a question mark.
    model_.SetDecimalSeparator(byte.size() == 1 && byte[0] != '?' ? byte[0] : '.');
}

void PlotPainter::SetPlotPen(const QPen& pen)
{
    plotPen_ = pen;
    // stift() compares just the style of the plot pen. Marking the cached pens as outdated makes
    // other changes, such as a new dash pattern, take effect too.
    for (auto& s : stifte_)
        s.width = -1;
}

void PlotPainter::SetBorderWidth(std::int32_t w)
{
    // A negative border would push the inner bevel outwards in rahmenZeichnen, so it is cut to 0.
    borderWidth_ = std::max(w, 0);
}

QFont PlotPainter::schrift(PlotFont f) const
{
    switch (f) {
    case PlotFont::XMarks:
        return xMarksFont_;
    case PlotFont::YMarks:
        return yMarksFont_;
    case PlotFont::Title:
        break;
    }
    return titleFont_;
}

QColor PlotPainter::schriftFarbe(PlotFont f) const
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

void PlotPainter::grundZeichnen(QPainter& p, const Masse& masse)
{
    p.fillRect(flaeche(model_.InnerRect()), farbe(model_.Color()));
    const TRect r = model_.PlotRect();
    QPen raster(farbe(model_.GridColor()), 1);
    raster.setCapStyle(Qt::FlatCap);
    p.setPen(raster);
    p.fillRect(flaeche(r), farbe(model_.BackColor()));
    // A one pixel outline covers one column and row more than the given size. Left 10 and Right 20
    // give width 9, and the frame runs from column 10 to 19, inside the area filled above.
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
}

void PlotPainter::legendeZeichnen(QPainter& p, const Masse& masse)
{
    // The legend is kept apart from the ground so that both callers can draw the Y caption between
    // the two; where they overlap, the legend lies on top.
    model_.Legend(masse, [&](const PlotText& t) { text(p, t); });
}

void PlotPainter::abspielen(const std::function<void(const PointShape&, int layer)>& punkt)
{
    // The caller's lock state is put back after the replay. Redraw asks for it afterwards to
    // decide whether the picture goes to the screen.
    const bool gesperrt = model_.Locked();
    model_.SetLocked(true);
    for (int layer = 0; layer < kPlotLayers; ++layer) {
        if (!model_.GetLayerVisible(layer) || model_.Count(layer) == 0)
            continue;
        model_.SetFirstPoint();
        const std::int32_t n = model_.ReplayCount(layer);
        // Sample numbers start at 1 and end before n: a count of 5 replays samples 1 to 4, in
        // rising order.
        for (std::int32_t k = 1; k < n; ++k)
            punkt(model_.DrawPoint(model_.ReplaySample(layer, k), layer, k), layer);
    }
    model_.SetLocked(gesperrt);
}

void PlotPainter::Redraw()
{
    // Must come first: the work image may be replaced below, which is not allowed while a painter
    // is open on it. Lines still waiting end up in the old picture instead of the new one.
    arbeitBeenden();
    model_.SetSize(width_, height_);
    const Masse masse(*this);
    model_.Layout(masse);

    const int bevel = 2 * model_.BevelWidth();
    // The picture is smaller than the panel by one bevel on each side: 300 x 200 with a bevel of 1
    // gives 298 x 198. At least one pixel is kept because a painter cannot open on an empty image.
    const QSize bild(std::max(1, width_ - bevel), std::max(1, height_ - bevel));
    if (plotBmp_.size() != bild)
        plotBmp_ = QImage(bild, QImage::Format_RGB32);
    const QSize arbeit(std::max(1, width_), std::max(1, height_));
    if (workBmp_.size() != arbeit)
        workBmp_ = QImage(arbeit, QImage::Format_RGB32);
    if (screen_.size() != arbeit) {
        screen_ = QImage(arbeit, QImage::Format_RGB32);
        // A new screen image has no defined pixels. Under a lock nothing is copied into it below,
        // so it starts in the panel's colour.
        screen_.fill(farbe(model_.Color()));
    }

    QPainter p(&plotBmp_);
    grundZeichnen(p, masse);
    // The painter is closed because yLabelSchreiben writes pixels straight into the same image.
    p.end();
    yLabelSchreiben();
    p.begin(&plotBmp_);
    legendeZeichnen(p, masse);
    p.end();

    // The curves over background and grid; one window of each layer.
    const QRect r = flaeche(model_.PlotRect());
    // The work image starts with background and grid under the curves, so copying a changed
    // rectangle back later brings the right grid along.
    kopieren(plotBmp_, workBmp_, r);
    abspielen([this](const PointShape& s, int layer) { zeichnen(s, layer); });
    // Replaces the rectangles gathered during the replay: the whole plot area has changed, even
    // where no curve runs.
    neuInArbeit_ = r;
    arbeitNachBild();
    // Under a lock this rectangle stays pending, and SetLock(false) then shows the complete
    // redraw.
    neuImBild_ = flaeche(model_.InnerRect());
    if (!model_.Locked())
        bildNachSchirm();
}

void PlotPainter::text(QPainter& p, const PlotText& t) const
{
    const QFont f = schrift(t.Font);
    const QString s = qt(t.Text);
    const QFontMetrics fm(f);
    const QRect r(t.TopLeft.X, t.TopLeft.Y, fm.horizontalAdvance(s), fm.height());
    // The box behind the text is wiped first, so a text covers whatever was painted there earlier.
    p.fillRect(r, farbe(model_.Color()));
    p.setFont(f);
    // A colour carried by the text itself wins over the colour of its font.
    p.setPen(t.Color ? farbe(*t.Color) : schriftFarbe(t.Font));
    p.drawText(r, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine | Qt::TextDontClip, s);
}

void PlotPainter::marke(QPainter& p, const AxisMark& m) const
{
    QString s = qt(m.Text);
    QFont f = schrift(m.Font);
    bool erledigt = false;
    const MarkHook& hook = m.Font == PlotFont::XMarks ? xMarkHook_ : yMarkHook_;
    if (hook)
        hook(m.Value, s, f, erledigt);
    // A handled mark leaves before its box is filled, so the picture beneath it stays untouched as
    // well.
    if (erledigt)
        return;
    // Measured after the hook, since a changed text or font changes the size from which the mark's
    // corner is worked out. The colour still follows the mark's original font kind.
    const QFontMetrics fm(f);
    const TPoint links = m.TopLeft(fm.horizontalAdvance(s), fm.height());
    const QRect r(links.X, links.Y, fm.horizontalAdvance(s), fm.height());
    p.fillRect(r, farbe(model_.Color()));
    p.setFont(f);
    p.setPen(schriftFarbe(m.Font));
    p.drawText(r, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine | Qt::TextDontClip, s);
}

// Written unturned into a bitmap of its own size, then turned pixel by pixel.
void PlotPainter::yLabelSchreiben()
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
            // The model says where each pixel of the unturned text lands; PaintVector takes its
            // anchor from the same mapping.
            const TPoint q = model_.YLabelPixel(i, j, w);
            // A caption longer than the picture is cut here, as setPixel needs a position inside
            // the image.
            if (plotBmp_.rect().contains(q.X, q.Y))
                plotBmp_.setPixel(q.X, q.Y, text.pixel(i, j));
        }
}

void PlotPainter::drawPoint(std::int16_t value, int layer, std::int32_t k)
{
    // Under a lock the shape stays in the line buffer or on the work image, and its rectangle
    // remains noted for the later copy.
    zeichnen(model_.DrawPoint(value, layer, k), layer);
    if (!model_.Locked())
        arbeitNachBild();
}

void PlotPainter::zeichnen(const PointShape& s, int layer)
{
    if (s.SegmentCount == 0 && !s.Dot)
        return;
    // The buffer holds lines of one pen only. A change of layer, colour or width draws the waiting
    // ones first, which also keeps the layers in their painting order.
    if (linienAnzahl_ > 0 && (linienEbene_ != layer || linienFarbe_ != s.Color || linienBreite_ != s.Width))
        linienZeichnen();
    if (s.Dot) {
        // An empty dot rectangle is dropped without marking anything as changed.
        if (s.Dot->Right > s.Dot->Left && s.Dot->Bottom > s.Dot->Top) {
            arbeit().fillRect(flaeche(*s.Dot), farbe(s.Color));
            neuInArbeit_ |= flaeche(*s.Dot);
        }
        return;
    }
    linienEbene_ = layer;
    linienFarbe_ = s.Color;
    linienBreite_ = s.Width;
    // The changed area must also hold the pen's thickness and round ends: width 3 gives a margin
    // of 4 pixels on each side. Too small a margin would leave parts of a curve uncopied.
    const int rand = std::max(s.Width, 1) + 1;
    for (int i = 0; i < s.SegmentCount; ++i) {
        const QPoint a = punkt(s.Segments[i].From), b = punkt(s.Segments[i].To);
        linien_[linienAnzahl_++] = QLine(a, b);
        neuInArbeit_ |= QRect(a, b).normalized().adjusted(-rand, -rand, rand, rand);
        // Emptying the buffer as soon as it is full keeps the index valid for the next line, also
        // in the middle of a shape.
        if (linienAnzahl_ == kLinienpuffer)
            linienZeichnen();
    }
}

void PlotPainter::linienZeichnen()
{
    if (linienAnzahl_ == 0)
        return;
    QPainter& p = arbeit();
    // Uses the pen data noted with the lines, as the shape now being handled may already belong to
    // another layer.
    p.setPen(stift(linienEbene_, linienFarbe_, linienBreite_));
    p.drawLines(linien_, linienAnzahl_);
    linienAnzahl_ = 0;
}

const QPen& PlotPainter::stift(int layer, TColor color, std::int32_t width)
{
    Stift& st = stifte_[layer];
    if (st.color != color || st.width != width || st.style != plotPen_.style()) {
        st.pen = plotPen_;
        st.pen.setColor(farbe(color));
        // Width 0 is Qt's cosmetic pen, which is one pixel wide at any scale.
        st.pen.setWidth(std::max(width, 0));
        // Thin lines leave out their end pixel; wide ones end round.
        st.pen.setCapStyle(width > 1 ? Qt::RoundCap : Qt::FlatCap);
        st.pen.setJoinStyle(Qt::RoundJoin);
        st.color = color;
        // The unclamped width is stored, so the comparison above matches when the same value comes
        // again.
        st.width = width;
        st.style = plotPen_.style();
    }
    return st.pen;
}

QPainter& PlotPainter::arbeit()
{
    // The painter stays open from sample to sample, so whoever replaces the work image must call
    // arbeitBeenden first.
    if (!arbeit_.isActive())
        arbeit_.begin(&workBmp_);
    return arbeit_;
}

void PlotPainter::arbeitBeenden()
{
    // Has to run before the painter is closed, because drawing the waiting lines would open it
    // again.
    linienZeichnen();
    if (arbeit_.isActive())
        arbeit_.end();
}

void PlotPainter::arbeitNachBild()
{
    linienZeichnen();
    // The cut with the plot area is the clipping of the curves: what a thick line paints beyond it
    // stays on the work image.
    neuImBild_ |= kopieren(workBmp_, plotBmp_, neuInArbeit_.intersected(flaeche(model_.PlotRect())));
    neuInArbeit_ = QRect();
}

void PlotPainter::bildNachSchirm()
{
    const QRect teil = kopieren(plotBmp_, screen_, neuImBild_.intersected(flaeche(model_.InnerRect())));
    // Reset before the callback runs, so a host that draws from inside it starts with an empty
    // pending area.
    neuImBild_ = QRect();
    if (!teil.isEmpty() && screenChanged_)
        screenChanged_(teil);
}

// --- Store ---

void PlotPainter::AddValue(std::int16_t value, int layer)
{
    // A value the model does not accept draws nothing.
    if (!model_.AddValue(value, layer))
        return;
    // The count after storing is the number of the new sample.
    drawPoint(value, layer, model_.Count(layer));
    if (!model_.Locked())
        bildNachSchirm();
}

void PlotPainter::SetLock(bool locked)
{
    model_.SetLocked(locked);
    if (locked)
        return;
    // Copies what piled up during the lock, first into the picture and then to the screen. With
    // nothing pending both steps are empty and the host is not called.
    arbeitNachBild();
    bildNachSchirm();
}

// --- The panel as a whole ---

void PlotPainter::bevelZeichnen(QPainter& p, QRect r, TBevelCut art) const
{
    if (art == bvNone)
        return;
    const QColor oben = farbe(art == bvRaised ? kHell : kSchatten);
    const QColor unten = farbe(art == bvRaised ? kSchatten : kHell);
    // One ring per pixel of bevel width, each a pixel further in, until the rectangle is used up.
    // The lower colour is painted last and therefore takes the bottom left and top right corners.
    for (int i = 0; i < model_.BevelWidth() && r.width() > 0 && r.height() > 0; ++i) {
        p.fillRect(QRect(r.left(), r.top(), r.width(), 1), oben);
        p.fillRect(QRect(r.left(), r.top(), 1, r.height()), oben);
        p.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), unten);
        p.fillRect(QRect(r.right(), r.top(), 1, r.height()), unten);
        r.adjust(1, 1, -1, -1);
    }
}

void PlotPainter::rahmenZeichnen(QPainter& p, const QRect& rect) const
{
    p.fillRect(rect, farbe(model_.Color()));
    QRect r = rect;
    bevelZeichnen(p, r, bevelOuter_);
    if (bevelOuter_ != bvNone)
        r.adjust(model_.BevelWidth(), model_.BevelWidth(), -model_.BevelWidth(), -model_.BevelWidth());
    // The inner bevel starts after outer bevel and border: with widths 1 and 2 it begins 3 pixels
    // from the edge.
    r.adjust(borderWidth_, borderWidth_, -borderWidth_, -borderWidth_);
    bevelZeichnen(p, r, bevelInner_);
}

void PlotPainter::PaintPanel(QPainter& p, const QRect& rect) const
{
    rahmenZeichnen(p, rect);
    // InnerRect counts from the panel's corner, so the painter's origin has to be that corner, as
    // in Picture.
    const QRect innen = flaeche(model_.InnerRect()).intersected(screen_.rect());
    p.drawImage(innen.topLeft(), screen_, innen);
}

QImage PlotPainter::Picture() const
{
    QImage bild(std::max(1, width_), std::max(1, height_), QImage::Format_RGB32);
    QPainter p(&bild);
    // Taken from the screen image, so under a lock the result shows the last picture released to
    // the screen.
    PaintPanel(p, QRect(0, 0, width_, height_));
    return bild;
}

void PlotPainter::PaintVector(QPainter& p)
{
    arbeitBeenden();
    model_.SetSize(width_, height_);
    const Masse masse(*this);
    model_.Layout(masse);

    p.save();
    rahmenZeichnen(p, QRect(0, 0, width_, height_));
    // Clipping stands in for the cut that bildNachSchirm makes; the narrower clip before the
    // curves does the same for arbeitNachBild.
    p.setClipRect(flaeche(model_.InnerRect()));
    grundZeichnen(p, masse);

    // The Y caption a quarter turn anticlockwise, where its pixels land.
    if (!model_.YLabel().empty()) {
        const QString s = qt(model_.YLabel());
        const QFontMetrics fm(yMarksFont_);
        const int w = fm.horizontalAdvance(s);
        const int h = fm.height();
        if (w > 0 && h > 0) {
            const TPoint unten = model_.YLabelPixel(0, 0, w);
            p.save();
            // After the quarter turn the text runs upwards from the origin. The extra 1 puts the
            // origin on the lower edge of the first pixel: for Y = 150 that pixel covers 150 to
            // 151.
            p.translate(unten.X, unten.Y + 1);
            p.rotate(-90);
            p.fillRect(QRect(0, 0, w, h), farbe(model_.Color()));
            p.setFont(yMarksFont_);
            p.setPen(farbe(yMarksFontColor_));
            p.drawText(QRect(0, 0, w, h), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, s);
            p.restore();
        }
    }
    legendeZeichnen(p, masse);

    p.setClipRect(flaeche(model_.PlotRect()));
    abspielen([&](const PointShape& s, int layer) {
        if (s.Dot) {
            if (s.Dot->Right > s.Dot->Left && s.Dot->Bottom > s.Dot->Top)
                p.fillRect(flaeche(*s.Dot), farbe(s.Color));
            return;
        }
        if (s.SegmentCount == 0)
            return;
        // Shares the pen cache with the screen, but draws each line directly, without the buffer
        // tied to the work image.
        p.setPen(stift(layer, s.Color, s.Width));
        for (int i = 0; i < s.SegmentCount; ++i)
            p.drawLine(punkt(s.Segments[i].From), punkt(s.Segments[i].To));
    });
    p.restore();
}

} // namespace qxr::render

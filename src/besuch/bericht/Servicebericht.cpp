/*
 * Builds the service report of one visit folder as an A4 PDF in memory and hands the finished
 * bytes over for writing. The folder is read once through a Besuchsakte, and the resulting
 * Berichtsdaten goes to one function per section. The sections share one Seiten object whose
 * vertical cursor decides where the next piece lands and when a page breaks, so the order of calls
 * is the order on paper. The trips also need the Besuchsakte itself, because each one is loaded
 * into its Terminal and drawn by the diagram there.
 */
#include "besuch/bericht/Servicebericht.h"

#include "conversion/Zeichensatz.h"
#include "diagram/render/Plotbild.h"
#include "terminal/Terminal.h"

#include <QBuffer>
#include <QDateTime>
#include <QFont>
#include <QFontMetrics>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <algorithm>
#include <vector>

namespace qxr::bericht {

namespace {

namespace fs = std::filesystem;

// 150 pixels an inch: A4 is 1240 x 1754.
constexpr int kAufloesung = 150;
// Margin on all four sides in pixels, about 19 mm at 150 an inch; it leaves 1240 - 2 * 110 = 1020
// pixels of text width.
constexpr int kRand = 110;
constexpr int kZelleInnen = 6;
// The diagram page's panel as it was designed.
constexpr int kBildBreite = 784;
constexpr int kBildHoehe = 343;
const QColor kGeaendert(255, 236, 179);
const QColor kKopf(225, 225, 225);

// Texts from the visit folder are held in cp1252, so they pass through here before Qt measures or
// draws them.
QString q(std::string_view cp1252)
{
    return QString::fromStdString(cp1252NachUtf8(cp1252));
}

// The style hint lets Qt pick a similar face where DejaVu is not installed. Sizes are in points,
// so they keep their printed size if kAufloesung changes, unlike the pixel distances.
QFont schrift(int punkte, bool fett = false, bool fest = false)
{
    QFont f(fest ? QStringLiteral("DejaVu Sans Mono") : QStringLiteral("DejaVu Sans"));
    f.setStyleHint(fest ? QFont::TypeWriter : QFont::SansSerif);
    f.setPointSize(punkte);
    f.setBold(fett);
    return f;
}

// The shares of one table should add up to 100, or it ends short of the right margin or runs past
// it.
struct Spalte {
    QString titel;
    int anteil; // of the text width, in hundredths
};

// Pages with a cursor: text flows down and onto a new page when the next
// piece does not fit; every page ends with the device, the day and its
// number.
class Seiten {
public:
    // Page size, resolution and margins must be set on the writer before this: the painter starts
    // on it here, and the text area is worked out once and kept for all pages.
    Seiten(QPdfWriter& w, QString fuss) : w_(w), p_(&w), fuss_(std::move(fuss))
    {
        breite_ = w.width() - 2 * kRand;
        unten_ = w.height() - kRand;
        y_ = kRand;
    }
    // The last page gets its footer here, as no neueSeite follows it. The painter member is still
    // active in this body and ends only afterwards.
    ~Seiten() { fussZeile(); }

    QPainter& maler() { return p_; }
    int breite() const { return breite_; }

    // At the top of a page no break is made even for a piece that is too tall, since another page
    // would offer no more room and would only leave an empty one behind.
    void platz(int hoehe)
    {
        if (y_ + hoehe > unten_ && y_ > kRand)
            neueSeite();
    }
    // The footer belongs to the page being left, so it is drawn before newPage and before the
    // number is raised.
    void neueSeite()
    {
        fussZeile();
        w_.newPage();
        y_ = kRand;
        ++seite_;
    }
    void abstand(int h) { y_ += h; }

    void text(const QString& t, const QFont& f, int flags = Qt::TextWordWrap)
    {
        p_.setFont(f);
        // Measured in a rectangle far taller than a page so that the height is not limited; the
        // font must already be set, as the painter measures with its current one.
        const QRect r = p_.boundingRect(QRect(kRand, 0, breite_, 100000), flags, t);
        platz(r.height());
        p_.drawText(QRect(kRand, y_, breite_, r.height()), flags, t);
        y_ += r.height();
    }
    void ueberschrift(const QString& t)
    {
        platz(160); // not alone at a page's end
        abstand(24);
        text(t, schrift(13, true));
        abstand(8);
    }

    // A table whose cells wrap; its head comes again on every page.
    void tabelle(const std::vector<Spalte>& spalten, const std::vector<std::vector<QString>>& zeilen,
                 const std::vector<bool>& markiert, bool fest = false)
    {
        const QFont kopf = schrift(8, true);
        const QFont zelle = schrift(8, false, fest);
        std::vector<int> breiten;
        breiten.reserve(spalten.size());
        // Whole pixels, rounded down: a share of 9 of 1020 gives 91, so a table may end a few
        // pixels before the right margin.
        for (const Spalte& s : spalten)
            breiten.push_back(breite_ * s.anteil / 100);
        // A word wider than its cell (a file name) is broken inside rather
        // than cut off at the cell's edge.
        const auto umbruch = [&](const QString& text, int breite) {
            // Uses the painter's current font, so hoehe and zeichnen each set theirs first. Both
            // must take the wrap mode from here, or a cell would be drawn with other line breaks
            // than it was measured with.
            const QFontMetrics m = p_.fontMetrics();
            for (const QString& wort : text.split(QLatin1Char(' '), Qt::SkipEmptyParts))
                if (m.horizontalAdvance(wort) > breite - 2 * kZelleInnen)
                    return Qt::TextWrapAnywhere;
            return Qt::TextWordWrap;
        };
        // The tallest cell sets the height of the row, with the inner padding added above and
        // below. Leaves f set on the painter.
        const auto hoehe = [&](const std::vector<QString>& z, const QFont& f) {
            p_.setFont(f);
            int h = 0;
            for (size_t i = 0; i < z.size() && i < breiten.size(); ++i)
                h = std::max(h, p_.boundingRect(QRect(0, 0, breiten[i] - 2 * kZelleInnen, 100000),
                                                umbruch(z[i], breiten[i]), z[i])
                                    .height());
            return h + 2 * kZelleInnen;
        };
        // Draws at the cursor without checking for room; the callers do that first. A row with
        // fewer cells than columns still gets all its frames.
        const auto zeichnen = [&](const std::vector<QString>& z, const QFont& f, const QColor* grund) {
            const int h = hoehe(z, f);
            int x = kRand;
            p_.setFont(f);
            for (size_t i = 0; i < breiten.size(); ++i) {
                const QRect r(x, y_, breiten[i], h);
                // The fill comes first, as it would cover the frame and the text.
                if (grund)
                    p_.fillRect(r, *grund);
                p_.setPen(QColor(160, 160, 160));
                p_.drawRect(r);
                p_.setPen(Qt::black);
                if (i < z.size())
                    p_.drawText(r.adjusted(kZelleInnen, kZelleInnen, -kZelleInnen, -kZelleInnen),
                                umbruch(z[i], breiten[i]), z[i]);
                x += breiten[i];
            }
            y_ += h;
        };
        std::vector<QString> titel;
        titel.reserve(spalten.size());
        for (const Spalte& s : spalten)
            titel.push_back(s.titel);
        // The extra 40 pixels keep the head from standing at the foot of a page with no row below
        // it.
        platz(hoehe(titel, kopf) + 40);
        zeichnen(titel, kopf, &kKopf);
        for (size_t i = 0; i < zeilen.size(); ++i) {
            const bool mark = i < markiert.size() && markiert[i];
            // Marked rows are bold, which runs wider and may wrap into more lines, so the row is
            // measured with the font it is drawn in.
            const QFont f = mark ? schrift(8, true, fest) : zelle;
            // Checked here and not through platz, because the head has to be repeated after the
            // break. A row is moved to the next page whole, not split.
            if (y_ + hoehe(zeilen[i], f) > unten_) {
                neueSeite();
                zeichnen(titel, kopf, &kKopf);
            }
            zeichnen(zeilen[i], f, mark ? &kGeaendert : nullptr);
        }
    }

    void bild(const QImage& b)
    {
        // Scaled to the text width with its proportions kept: 784 x 343 becomes 1020 x 446. The
        // lower bound of 1 avoids a division by zero for an empty image.
        const int h = b.height() * breite_ / std::max(1, b.width());
        platz(h);
        p_.drawImage(QRect(kRand, y_, breite_, h), b);
        y_ += h;
    }

private:
    // Drawn inside the bottom margin, below unten_, so it never meets the flowing text. The pen
    // goes back to black because text() sets only the font.
    void fussZeile()
    {
        p_.setFont(schrift(7));
        p_.setPen(QColor(90, 90, 90));
        p_.drawText(QRect(kRand, unten_ + 20, breite_, kRand / 2), Qt::AlignLeft | Qt::AlignTop, fuss_);
        p_.drawText(QRect(kRand, unten_ + 20, breite_, kRand / 2), Qt::AlignRight | Qt::AlignTop,
                    QStringLiteral("Seite %1").arg(seite_));
        p_.setPen(Qt::black);
    }

    QPdfWriter& w_;
    QPainter p_;
    QString fuss_;
    int breite_ = 0, unten_ = 0, y_ = 0, seite_ = 1;
};

void aenderungen(Seiten& s, const Berichtsdaten& d)
{
    s.ueberschrift(QStringLiteral("Aenderungen dieses Besuchs"));
    if (d.eintraege.empty() && d.andereZeilen.empty()) {
        s.text(QStringLiteral("Keine Aenderungen eingetragen."), schrift(9));
        return;
    }
    std::vector<std::vector<QString>> zeilen;
    std::vector<bool> markiert;
    for (const Besuchseintrag& e : d.eintraege) {
        // Drops the first eleven characters, the length of a yyyy-mm-dd date and a separator; the
        // day is already in the title and footer. The string must be at least that long, as substr
        // throws otherwise.
        zeilen.push_back({q(e.zeit.substr(11)), q(e.wer), q(e.art), q(e.gegenstand), q(e.vorher),
                          q(e.nachher), q(e.ergebnis)});
        // A prefix test: the result may go on with a reason after kNichtBestaetigt. The highlight
        // in this table therefore means not confirmed, whereas in the parameter table it means
        // changed.
        markiert.push_back(e.ergebnis.rfind(kNichtBestaetigt, 0) == 0);
    }
    s.tabelle({{QStringLiteral("Zeit"), 9},
               {QStringLiteral("Wer"), 9},
               {QStringLiteral("Art"), 11},
               {QStringLiteral("Gegenstand"), 22},
               {QStringLiteral("Vorher"), 12},
               {QStringLiteral("Nachher"), 12},
               {QStringLiteral("Ergebnis"), 25}},
              zeilen, markiert);
    // Log lines that are not in the table's entries follow below it as they stand, in the
    // fixed-width font.
    for (const std::string& z : d.andereZeilen)
        s.text(q(z), schrift(8, false, true));
}

void parameter(Seiten& s, const Berichtsdaten& d)
{
    s.ueberschrift(QStringLiteral("Parametersatz"));
    if (d.parameter.empty()) {
        s.text(QStringLiteral("Kein Parametersatz im Besuchsordner."), schrift(9));
        return;
    }
    QString quelle = QStringLiteral("Stand: %1").arg(q(d.parameterDatei));
    if (!d.sicherungDatei.empty())
        quelle += QStringLiteral("; vorher: %1").arg(q(d.sicherungDatei));
    s.text(quelle + QStringLiteral(". Geaenderte Zeilen sind hervorgehoben und mit * markiert."), schrift(8));
    s.abstand(6);
    std::vector<std::vector<QString>> zeilen;
    std::vector<bool> markiert;
    for (const Berichtsdaten::Parameter& p : d.parameter) {
        zeilen.push_back({p.geaendert ? QStringLiteral("*") : QString(), QString::number(p.nummer), q(p.name),
                          q(p.vorher), q(p.jetzt), q(p.einheit)});
        markiert.push_back(p.geaendert);
    }
    s.tabelle({{QStringLiteral(""), 4},
               {QStringLiteral("Nr."), 7},
               {QStringLiteral("Bezeichnung"), 31},
               {QStringLiteral("Vorher"), 21},
               {QStringLiteral("Jetzt"), 21},
               {QStringLiteral("Einheit"), 16}},
              zeilen, markiert);
}

void ereignisse(Seiten& s, const Berichtsdaten& d)
{
    for (const Berichtsdaten::Ereignislog& log : d.ereignislogs) {
        s.ueberschrift(QStringLiteral("Ereignislog %1").arg(q(log.datei)));
        if (log.eintraege.empty()) {
            s.text(QStringLiteral("Keine Ereigniseintraege."), schrift(9));
            continue;
        }
        std::vector<std::vector<QString>> zeilen;
        for (const Berichtsdaten::Ereignis& e : log.eintraege)
            zeilen.push_back({q(e.nr), q(e.datum), q(e.zeit), q(e.kurz), q(e.text)});
        // With an empty marker list tabelle highlights no row.
        s.tabelle({{QStringLiteral("Nr."), 6},
                   {QStringLiteral("Datum"), 14},
                   {QStringLiteral("Zeit"), 9},
                   {QStringLiteral("Fehler"), 24},
                   {QStringLiteral("Beschreibung"), 47}},
                  zeilen, {});
    }
}

void fahrten(Seiten& s, const Berichtsdaten& d, Besuchsakte& akte)
{
    if (d.fahrten.empty())
        return;
    s.ueberschrift(QStringLiteral("Fahrten dieses Besuchs"));
    Terminal& t = akte.kern();
    render::Plotbild bild(kBildBreite, kBildHoehe);
    // As the diagram page after the window's first resize: the time axis
    // spans the plot area.
    t.Diagramm.PlotAnbinden(&bild);
    t.Diagramm.Einrichten();
    t.Diagramm.OnResize();
    for (const Berichtsdaten::Fahrt& f : d.fahrten) {
        std::string grund;
        if (!akte.FahrtLaden(f.pfad, grund))
            continue;
        // Room for caption and picture together, 343 * 1020 / 784 + 60 = 506 pixels, so that they
        // are not parted by a page break.
        s.platz(kBildHoehe * s.breite() / kBildBreite + 60);
        s.text(QStringLiteral("%1: %2 Messwerte, Tabelle: %3").arg(q(f.datei)).arg(f.messwerte).arg(q(f.csv)),
               schrift(9, true));
        s.abstand(4);
        s.bild(bild.Painter().Picture());
        s.abstand(16);
    }
    // The Terminal belongs to akte and outlives bild, so the diagram must let go of the surface
    // before it is destroyed on return.
    t.Diagramm.PlotAnbinden(nullptr);
}

} // namespace

std::string ServiceberichtPdf(const fs::path& ordner)
{
    Besuchsakte akte;
    const Berichtsdaten d = akte.Lesen(ordner);

    QByteArray daten;
    QBuffer puffer(&daten);
    // The block below ends before the buffer is closed and read: leaving it destroys s first,
    // which draws the last footer and ends the painter, and then the writer. Only then are the
    // bytes complete, so s must stay declared after w.
    puffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter w(&puffer);
        w.setPageSize(QPageSize(QPageSize::A4));
        w.setResolution(kAufloesung);
        // Without margins of its own the writer reports the full page as its size, and kRand alone
        // sets the border.
        w.setPageMargins(QMarginsF(0, 0, 0, 0));
        w.setTitle(QStringLiteral("Servicebericht %1 %2").arg(q(d.geraet), q(d.tag)));
        w.setCreator(QStringLiteral("qxr-Terminal"));
        Seiten s(w, QStringLiteral("Servicebericht Geraet %1, Besuch am %2").arg(q(d.geraet), q(d.tag)));

        s.text(QStringLiteral("Servicebericht"), schrift(20, true));
        s.abstand(6);
        s.text(QStringLiteral("Geraet %1 - Besuch am %2").arg(q(d.geraet), q(d.tag)), schrift(11));
        s.text(QStringLiteral("Erstellt am %1 aus dem Besuchsordner")
                   .arg(QDateTime::currentDateTime().toString(QStringLiteral("dd.MM.yyyy, hh:mm"))),
               schrift(8));

        s.ueberschrift(QStringLiteral("Geraet"));
        if (d.identifikation.empty())
            s.text(QStringLiteral("Keine Geraetedaten im Besuchsordner."), schrift(9));
        // Flags of 0 switch off word wrap, so each identification line stays on one line.
        for (const std::string& z : d.identifikation)
            s.text(q(z), schrift(9, false, true), 0);

        aenderungen(s, d);
        parameter(s, d);
        ereignisse(s, d);
        fahrten(s, d, akte);

        if (!d.fehler.empty()) {
            s.ueberschrift(QStringLiteral("Nicht gelesene Dateien"));
            for (const std::string& f : d.fehler)
                s.text(q(f), schrift(9));
        }
    }
    puffer.close();
    return daten.toStdString();
}

DateiGeschrieben ServiceberichtSchreiben(const fs::path& ordner, const fs::path& pdf)
{
    std::error_code f;
    // The overload with an error code reports a missing or unreadable path as false instead of
    // throwing.
    if (!fs::is_directory(ordner, f))
        return {false, "Besuchsordner nicht gefunden"};
    // The whole report is built in memory first, so the target file is not touched until there is
    // something to write.
    const std::string daten = ServiceberichtPdf(ordner);
    if (daten.empty())
        return {false, "PDF konnte nicht erzeugt werden"};
    return DateiSchreiben(pdf, daten);
}

} // namespace qxr::bericht

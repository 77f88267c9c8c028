/*
 * Draws the recorded measurement records as a scrollable diagram of many layers on a plot surface.
 * Button_DiaErstelle turns the records into samples, following the sources chosen for the optional
 * and bit layers. The scroll bar counts pixels while the X offset of the plot model counts
 * records, and pixelJeSatz converts between the two. A change of sources rebuilds the samples,
 * whereas scrolling and resizing only move or rescale the picture. The cursor methods use the same
 * conversion to get from a pixel to a record and back. As long as no plot surface is set, the
 * methods that need one return early.
 */
#include "diagram/Diagrammansicht.h"

#include "diagram/Diagrammtabellen.h"
#include "diagram/Plotflaeche.h"
#include "dictionary/CodeTexte.h"
#include "terminal/Terminal.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <limits>

namespace qxr {
namespace {

constexpr int kRandPixel = 8;
constexpr TColor kSilber = 0xC0C0C0;
constexpr TColor kSchwarz = 0x000000;
constexpr TColor kWeiss = 0xFFFFFF;
constexpr TColor kGrau = 0x808080;
constexpr std::int32_t kYMax = 32767;
constexpr std::int32_t kYMin = -32768;
// One horizontal grid line and the only Y mark at 0.
constexpr long double kYIntervall = 33768;
// Milliseconds per pixel: a record every 20 ms, one or two pixels each.
constexpr std::int32_t kMsJePixel = 20;
constexpr std::int32_t kMsJePixelX2 = 10;

bool bitGesetzt(std::uint16_t wort, int bit)
{
    return (wort >> bit) & 1u;
}

std::string getrimmt(std::string_view text)
{
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    return std::string(text);
}

constexpr std::string_view kBildTitel = "Diagramm als Bild speichern";
constexpr std::string_view kBildFilter = "png|*.png|svg|*.svg|(alle)|*.*";
constexpr std::string_view kBildEndung = ".png";

std::string ohneNummer(std::string_view eintrag)
{
    // " 9:v_Ref" names the layer "v_Ref"; "24" stays "24".
    return std::string(eintrag.size() > 3 ? eintrag.substr(3) : eintrag);
}

} // namespace

void Bildlaufleiste::SetMax(std::int32_t v)
{
    max_ = std::max(0, v);
    SetPosition(position_);
}

// A larger page lowers the end, so the position may move back: with Max 500 and position 300, a
// page of 300 instead of 200 gives position 200.
void Bildlaufleiste::SetPageSize(std::int32_t v)
{
    pageSize_ = std::max(0, v);
    SetPosition(position_);
}

// The position is the left edge of the page, so its last value is Max minus the page. It is never
// negative, which std::clamp in SetPosition needs for its upper bound.
std::int32_t Bildlaufleiste::Ende() const
{
    return std::max(0, max_ - pageSize_);
}

void Bildlaufleiste::SetPosition(std::int32_t v)
{
    position_ = std::clamp(v, 0, Ende());
}

Diagrammansicht::Diagrammansicht(Terminal& t) : t_(t)
{
    // The terminal must outlive this view, because the destructor goes through t_ again to detach
    // it.
    t_.Aufzeichnung.DiagrammAnbinden(this);
}

Diagrammansicht::~Diagrammansicht()
{
    t_.Aufzeichnung.DiagrammAnbinden(nullptr);
}

void Diagrammansicht::Einrichten()
{
    if (!plot_)
        return;
    PlotModel& m = plot_->Modell();
    plot_->SetLock(false);
    m.SetMargin(kRandPixel);
    plot_->Paint(); // margins of the new set-up

    ScrollBar_Diagramm.SetMax(0);
    // The page is the plot area without its margins, which is why HorzMargins is read only after
    // the Paint above.
    ScrollBar_Diagramm.SetPageSize(plot_->Breite() - m.HorzMargins());

    m.SetColor(kSilber);
    m.SetBackColor(kSchwarz);
    m.SetGridColor(kGrau);
    m.SetPlotMode(pmLine);
    m.SetXMarks(true);
    m.SetYMarks(true);
    m.SetXMin(0);
    // A first scale in pixels; zeitachse replaces it with milliseconds at the next resize or
    // change of width.
    m.SetXMax(plot_->Breite());
    m.SetXInterval(m.XMax());
    m.SetYMax(kYMax);
    m.SetYMin(kYMin);
    m.SetYInterval(kYIntervall);

    for (int l = 0; l < kDiagrammEbenen; ++l) {
        const DiagrammEbene& e = DiagrammEbenen[static_cast<size_t>(l)];
        m.SetLayer(l, e.Mode, e.Width, e.Color);
        if (l < ebene::Analog)
            m.SetLayerFactor(l, e.BaseFactor);
        m.SetLayerLevel(l, e.Level);
        m.SetLayerName(l, e.Name);
    }
    // Source 0 means no channel for the optional layers. The bit layers start with entries 1 and 2
    // of the bit tables.
    m.SetLayerSource(ebene::Opt1, 0);
    m.SetLayerSource(ebene::Opt2, 0);
    m.SetLayerSource(ebene::Bit1, 1);
    m.SetLayerSource(ebene::Bit2, 2);
    plot_->Paint();
    geaendert.melden();
}

// Fits the X axis to the visible width: a page of 500 pixels spans 10000 ms, or 5000 ms when the
// records are drawn twice as wide. Callers make sure that plot_ is set.
void Diagrammansicht::zeitachse()
{
    PlotModel& m = plot_->Modell();
    // A window narrower than the margins still keeps XMin at 0.
    const std::int32_t breite = std::max(1, ScrollBar_Diagramm.PageSize());
    m.SetXMax(breite * (ToggleBox_DiaX2 ? kMsJePixelX2 : kMsJePixel));
    m.SetXInterval(m.XMax());
}

void Diagrammansicht::OnResize()
{
    if (!plot_)
        return;
    const std::int32_t vorher = ScrollBar_Diagramm.Position();
    ScrollBar_Diagramm.SetPageSize(plot_->Breite() - plot_->Modell().HorzMargins());
    zeitachse();
    // A wider window may pull the position back; the picture follows it.
    if (ScrollBar_Diagramm.Position() != vorher)
        plot_->Modell().SetXOffset(ScrollBar_Diagramm.Position() / pixelJeSatz());
    plot_->Paint();
    geaendert.melden();
}

// Appends the records to the layers and widens the scroll range without clearing either. A rebuild
// therefore has to empty the data and set the scroll maximum to 0 first, as Button_DiaSelOKClick
// and Auffrischen do.
void Diagrammansicht::Button_DiaErstelle()
{
    if (!plot_)
        return;
    PlotModel& m = plot_->Modell();
    // The sources of the optional layers count from 1: source 5 reads word 4, and source 0 becomes
    // -1, which leaves the layer without samples.
    const int o1 = m.GetLayerSource(ebene::Opt1) - 1;
    const int o2 = m.GetLayerSource(ebene::Opt2) - 1;
    // A source outside the tables yields bit number 0, and the loop below takes bit number 0 as no
    // signal.
    auto bitQuelle = [&m](int layer) {
        const int s = m.GetLayerSource(layer);
        if (s < 0 || s >= kBitEintraege2)
            return BitQuelle{0, 0};
        return BitQuelle{DiaBitWort[static_cast<size_t>(s)], DiaBitNummer[static_cast<size_t>(s)]};
    };
    const BitQuelle b1 = bitQuelle(ebene::Bit1);
    const BitQuelle b2 = bitQuelle(ebene::Bit2);
    const bool opt1 = o1 >= 0 && o1 < kMesswertWorte;
    const bool opt2 = o2 >= 0 && o2 < kMesswertWorte;

    const Fahrtaufzeichnung& a = t_.Aufzeichnung;
    // Records start at index 1, so the last one that fits is size - 1; the limit keeps a higher
    // count from reading past the buffer.
    const int n = std::min<int>(a.MesswertAnzahl, static_cast<int>(a.MesswertPuffer.size()) - 1);
    plot_->SetLock(true);
    for (int r = 1; r <= n; ++r) {
        const MesswertSatz& w = a.MesswertPuffer[static_cast<size_t>(r)];
        // The stored words are unsigned but are plotted as signed 16-bit values: 0xFFFF becomes
        // -1.
        auto wert = [&w](int i) { return static_cast<std::int16_t>(w[static_cast<size_t>(i)]); };
        for (int l = 0; l < static_cast<int>(kKurvenWort.size()); ++l)
            plot_->AddValue(wert(kKurvenWort[static_cast<size_t>(l)]), l);
        if (opt1)
            plot_->AddValue(wert(o1), ebene::Opt1);
        if (opt2)
            plot_->AddValue(wert(o2), ebene::Opt2);
        if (b1.Bit > 0)
            plot_->AddValue(bitGesetzt(w[static_cast<size_t>(b1.Wort)], b1.Bit), ebene::Bit1);
        if (b2.Bit > 0)
            plot_->AddValue(bitGesetzt(w[static_cast<size_t>(b2.Wort)], b2.Bit), ebene::Bit2);
        for (int k = 0; k < static_cast<int>(kFesteBits.size()); ++k) {
            const BitQuelle& q = kFesteBits[static_cast<size_t>(k)];
            // The fixed signals take consecutive layers in the order of kFesteBits; CursorAblesung
            // relies on the same order.
            plot_->AddValue(bitGesetzt(w[static_cast<size_t>(q.Wort)], q.Bit), ebene::ErsteFesteBit + k);
        }
    }
    // Grows by the width of the records just added: 300 records at two pixels each add 600.
    ScrollBar_Diagramm.SetMax(ScrollBar_Diagramm.Max() + n * pixelJeSatz());
    plot_->SetLock(false);
}

void Diagrammansicht::ScrollBar_DiagrammChange()
{
    if (!plot_)
        return;
    // The division drops the remainder: at two pixels per record, positions 10 and 11 both give
    // offset 5.
    plot_->Modell().SetXOffset(ScrollBar_Diagramm.Position() / pixelJeSatz());
    plot_->Paint();
}

// To be called only when the state really changes, since each call doubles or halves the scroll
// maximum again.
void Diagrammansicht::ToggleBox_DiaX2Change(bool gedrueckt)
{
    if (!plot_)
        return;
    Bildlaufleiste& s = ScrollBar_Diagramm;
    // Taken before SetMax can clamp it; it is scaled separately and set once the new range is in
    // place.
    std::int32_t p = s.Position();
    // Has to be set before zeitachse, which picks the time per pixel by it.
    ToggleBox_DiaX2 = gedrueckt;
    if (gedrueckt) {
        plot_->Modell().SetXDouble(1);
        s.SetMax(s.Max() * 2);
        p *= 2;
    } else {
        plot_->Modell().SetXDouble(0);
        s.SetMax(s.Max() / 2);
        p /= 2;
        // The maximum is halved but the page is not, so the end moves closer: Max 1000, page 400
        // and position 600 become Max 500 and p 300, which is cut to 100. If the page is wider
        // than the data this turns negative, and SetPosition raises it to 0.
        p = std::min(p, s.Max() - s.PageSize());
    }
    zeitachse();
    s.SetPosition(p);
    ScrollBar_DiagrammChange();
    geaendert.melden();
}

// Returns the current selection for the dialog and remembers the four sources and the offset.
// Button_DiaSelOKClick compares against these, so this has to run before it.
Messwertauswahl Diagrammansicht::Button_DiaSelClick()
{
    Messwertauswahl w = Auswahl();
    if (!plot_)
        return w;
    const PlotModel& m = plot_->Modell();
    // Steps from Opt1 over four layers in a row, so the optional and bit layers must keep
    // consecutive numbers.
    for (int i = 0; i < 4; ++i)
        DiaAuswahlAlt[static_cast<size_t>(i)] = m.GetLayerSource(ebene::Opt1 + i);
    DiaOffsetAlt = m.GetXOffset();
    return w;
}

Messwertauswahl Diagrammansicht::Auswahl() const
{
    Messwertauswahl w;
    if (!plot_)
        return w;
    const PlotModel& m = plot_->Modell();
    for (size_t i = 0; i < w.Kanal.size(); ++i)
        w.Kanal[i] = m.GetLayerVisible(Messwertauswahl::kKanalEbenen[i]);
    w.KOpt1 = m.GetLayerSource(ebene::Opt1);
    w.KOpt2 = m.GetLayerSource(ebene::Opt2);
    w.BitSel1 = m.GetLayerSource(ebene::Bit1);
    w.BitSel2 = m.GetLayerSource(ebene::Bit2);
    for (size_t i = 0; i < w.SkalaIndex.size(); ++i) {
        const int index = m.GetLayerScaleIndex(Messwertauswahl::kSkalaEbenen[i]);
        w.SkalaIndex[i] = index;
        // An index outside the list gives an empty text, which SkalaWert later reads as 0.
        w.SkalaText[i] = index >= 0 && index < static_cast<int>(SkalaListe.size())
                             ? std::string(SkalaListe[static_cast<size_t>(index)])
                             : std::string();
    }
    return w;
}

void Diagrammansicht::Button_DiaSelOKClick(const Messwertauswahl& w)
{
    if (!plot_)
        return;
    PlotModel& m = plot_->Modell();
    for (size_t i = 0; i < w.Kanal.size(); ++i)
        m.SetLayerVisible(Messwertauswahl::kKanalEbenen[i], w.Kanal[i]);
    m.SetLayerSource(ebene::Opt1, static_cast<std::int16_t>(w.KOpt1));
    m.SetLayerName(ebene::Opt1, DiaKanalName(w.KOpt1));
    m.SetLayerSource(ebene::Opt2, static_cast<std::int16_t>(w.KOpt2));
    m.SetLayerName(ebene::Opt2, DiaKanalName(w.KOpt2));
    for (size_t i = 0; i < w.SkalaIndex.size(); ++i)
        m.SetLayerScale(Messwertauswahl::kSkalaEbenen[i], SkalaWert(w.SkalaText[i]), w.SkalaIndex[i]);
    m.SetLayerSource(ebene::Bit1, static_cast<std::int16_t>(w.BitSel1));
    m.SetLayerName(ebene::Bit1, DiaBitName(w.BitSel1));
    m.SetLayerSource(ebene::Bit2, static_cast<std::int16_t>(w.BitSel2));
    m.SetLayerName(ebene::Bit2, DiaBitName(w.BitSel2));

    // Among the settings made here, only these four sources decide which samples the layers hold;
    // if they match the remembered ones, the data can stay and a repaint is enough.
    bool gleich = true;
    for (int i = 0; i < 4; ++i)
        gleich = gleich && m.GetLayerSource(ebene::Opt1 + i) == DiaAuswahlAlt[static_cast<size_t>(i)];
    if (gleich) {
        // Only visibility, names or scales changed.
        plot_->Paint();
        return;
    }
    // Both are reset because Button_DiaErstelle adds to them. The position can be restored only
    // after it has run, since a maximum of 0 would clamp the position to 0.
    plot_->ClearData();
    ScrollBar_Diagramm.SetMax(0);
    Button_DiaErstelle();
    // The remembered offset is in records; the scroll bar counts pixels.
    ScrollBar_Diagramm.SetPosition(DiaOffsetAlt * pixelJeSatz());
    // Read back from the scroll bar, because SetPosition may have limited the remembered position.
    m.SetXOffset(ScrollBar_Diagramm.Position() / pixelJeSatz());
    plot_->Paint();
    geaendert.melden();
}

// Opens the record under a double click; a is the distance in pixels from the left edge of the
// plot area.
void Diagrammansicht::DiagrammDblClick(std::int32_t a)
{
    if (!plot_ || a < 0)
        return;
    // At two pixels per record and offset 100, pixel 31 gives 15 + 100 = row 115. At offset 0 the
    // pixels of the first record width give 0 and are ignored below.
    const std::int32_t idx = a / pixelJeSatz() + plot_->Modell().GetXOffset();
    // Only a row that holds a record: the grid keeps empty rows below them.
    const int zeilen =
        std::min<int>(t_.Messwerte.StringGrid_Mess.RowCount() - 1, t_.Aufzeichnung.MesswertAnzahl);
    if (idx < 1 || idx > zeilen)
        return;
    // The row is selected first, then the table's own double-click handler takes over, so both
    // ways of opening a record share one path.
    t_.Messwerte.ZeileWaehlen(idx);
    t_.Messwerte.StringGrid_MessDblClick();
}

void Diagrammansicht::MenuItem_MessdatenKonfClick()
{
    Diagrammkonfiguration* dialog = t_.diagrammkonfiguration();
    if (!plot_ || !dialog)
        return;
    PlotModel& m = plot_->Modell();
    Diagrammkonfiguration::Auswahl vorgabe;
    // The dialog's defaults are read back from the model: a black background stands for the
    // coloured look, and the first fixed bit layer speaks for all of them, because they are
    // switched together below.
    vorgabe.farbig = m.BackColor() == kSchwarz;
    vorgabe.digitaleSignale = m.GetLayerVisible(ebene::ErsteFesteBit);
    const auto wahl = dialog->Konfigurieren(vorgabe);
    if (!wahl)
        return;
    for (int l = ebene::ErsteFesteBit; l <= ebene::LetzteFesteBit; ++l)
        m.SetLayerVisible(l, wahl->digitaleSignale);
    // Without colour each layer turns black, so the background has to become white with it.
    for (int l = 0; l < kDiagrammEbenen; ++l)
        m.SetLayerColor(l, wahl->farbig ? DiaFarben[static_cast<size_t>(l)] : kSchwarz);
    m.SetBackColor(wahl->farbig ? kSchwarz : kWeiss);
    plot_->Paint();
}

void Diagrammansicht::MenuItem_DiagrammBildSpeichernClick()
{
    Diagrammbild* bild = t_.diagrammbild();
    if (!plot_ || !bild)
        return;
    // Checked before the file dialog, so that the user is not asked for a name when there is
    // nothing to draw.
    if (t_.Aufzeichnung.MesswertAnzahl <= 0) {
        t_.Meldung("Info", "Keine Messwerte vorhanden");
        return;
    }
    const auto pfad =
        t_.dateidialoge().DateiSpeichern(kBildTitel, kBildFilter, t_.Dateien.ExportVorschlag(), kBildEndung);
    if (!pfad)
        return;
    // Leaving either choice without a result ends the command with no file written and no message.
    const auto groesse = bild->GroesseWaehlen();
    if (!groesse)
        return;
    const DateiGeschrieben d = bild->BildSpeichern(*pfad, *groesse);
    if (!d.ok)
        t_.Meldung("Fehler", "Konnte Datei nicht schreiben: " + d.grund);
}

// Copies settings and samples to another surface and leaves this view as it is. The time axis is
// not copied but worked out from the target's own width, so a wider target shows more records.
void Diagrammansicht::AufFlaecheUebertragen(Plotflaeche& ziel) const
{
    if (!plot_)
        return;
    const PlotModel& q = plot_->Modell();
    PlotModel& z = ziel.Modell();
    ziel.SetLock(true);
    z.ClearData();
    z.SetMargin(q.Margin());
    z.SetColor(q.Color());
    z.SetBackColor(q.BackColor());
    z.SetGridColor(q.GridColor());
    z.SetPlotMode(q.PlotMode());
    z.SetTitle(q.Title());
    z.SetXLabel(q.XLabel());
    z.SetYLabel(q.YLabel());
    z.SetXScaleLog(q.XScaleLog());
    z.SetYScaleLog(q.YScaleLog());
    z.SetXMarks(q.XMarks());
    z.SetYMarks(q.YMarks());
    z.SetXMin(q.XMin());
    z.SetYMax(q.YMax());
    z.SetYMin(q.YMin());
    z.SetYInterval(q.YInterval());
    for (int l = 0; l < kDiagrammEbenen; ++l) {
        const TPlotLayer& e = q.Layer(l);
        z.SetLayer(l, e.Mode, e.Width, e.Color);
        z.SetLayerName(l, e.Name);
        z.SetLayerLevel(l, e.Level);
        z.SetLayerFactor(l, e.BaseFactor);
        z.SetLayerScale(l, e.Scale, e.ScaleIndex);
        z.SetLayerSource(l, e.Source); // sets the visibility too
        // Has to follow SetLayerSource, which would otherwise overwrite the copied visibility.
        z.SetLayerVisible(l, e.Visible);
        // The samples of a layer are counted from 1, hence the inclusive upper bound.
        for (std::int32_t k = 1; k <= q.Count(l); ++k)
            z.AddValue(q.Sample(l, k), l);
    }
    z.SetXDouble(q.GetXDouble());
    z.SetXOffset(q.GetXOffset());
    // The margins of this surface are known once it is laid out.
    ziel.Paint();
    // The same rule as in zeitachse, applied to the target: 600 pixels between the margins cover
    // 12 s, or 6 s at double width.
    const std::int32_t breite = std::max(1, ziel.Breite() - z.HorzMargins());
    z.SetXMax(breite * (ToggleBox_DiaX2 ? kMsJePixelX2 : kMsJePixel));
    z.SetXInterval(z.XMax());
    ziel.SetLock(false);
    ziel.Paint();
}

// Finds the record under a pixel, counted as in DiagrammDblClick but limited by the buffer instead
// of the table rows; 0 means there is none.
std::int32_t Diagrammansicht::SatzBeiPixel(std::int32_t a) const
{
    if (!plot_ || a < 0)
        return 0;
    const std::int32_t satz = a / pixelJeSatz() + plot_->Modell().GetXOffset();
    const int anzahl = std::min<int>(t_.Aufzeichnung.MesswertAnzahl,
                                     static_cast<int>(t_.Aufzeichnung.MesswertPuffer.size()) - 1);
    return satz >= 1 && satz <= anzahl ? satz : 0;
}

// Gives the left pixel of a record, the reverse of SatzBeiPixel. Records scrolled out to the left
// give negative values too, so -1 does not only mean that there is no plot.
std::int32_t Diagrammansicht::PixelVonSatz(std::int32_t satz) const
{
    if (!plot_)
        return -1;
    return (satz - plot_->Modell().GetXOffset()) * pixelJeSatz();
}

// Moves the cursor by schritt records, stops at the first and last record, and scrolls only when
// the new record would be out of sight. Returns the new record, or 0 when there is none.
std::int32_t Diagrammansicht::CursorSchritt(std::int32_t satz, int schritt)
{
    const int anzahl = std::min<int>(t_.Aufzeichnung.MesswertAnzahl,
                                     static_cast<int>(t_.Aufzeichnung.MesswertPuffer.size()) - 1);
    if (!plot_ || anzahl < 1)
        return 0;
    const std::int32_t offset = plot_->Modell().GetXOffset();
    // A satz below 1 means there is no cursor yet: it starts on the first visible record and
    // schritt is ignored.
    const std::int32_t neu =
        satz < 1 ? std::clamp(offset + 1, 1, anzahl) : std::clamp(satz + schritt, 1, anzahl);
    // Records from offset + 1 to the right edge of the plot area are in sight.
    const std::int32_t sichtbar = std::max(1, ScrollBar_Diagramm.PageSize() / pixelJeSatz() - 1);
    std::int32_t neuerOffset = offset;
    // Scrolls no further than needed: with offset 100 and 50 records in sight, going to 151 gives
    // offset 101, and going to 100 gives offset 99.
    if (neu <= offset)
        neuerOffset = neu - 1;
    else if (neu > offset + sichtbar)
        neuerOffset = neu - sichtbar;
    if (neuerOffset != offset) {
        ScrollBar_Diagramm.SetPosition(neuerOffset * pixelJeSatz());
        ScrollBar_DiagrammChange();
        geaendert.melden();
    }
    return neu;
}

// Lists one record as text lines: number, time, then the visible layers. Sources are resolved by
// the same rules as in Button_DiaErstelle, so a layer without samples gets no line.
std::vector<std::string> Diagrammansicht::CursorAblesung(std::int32_t satz) const
{
    std::vector<std::string> zeilen;
    const Fahrtaufzeichnung& a = t_.Aufzeichnung;
    const int anzahl = std::min<int>(a.MesswertAnzahl, static_cast<int>(a.MesswertPuffer.size()) - 1);
    if (!plot_ || satz < 1 || satz > anzahl)
        return zeilen;
    const PlotModel& m = plot_->Modell();
    const MesswertSatz& w = a.MesswertPuffer[static_cast<size_t>(satz)];

    zeilen.push_back("Satz " + std::to_string(satz));
    char zeit[32];
    // The first record is at time 0, so record 51 reads 1,00 s. kMsJePixel serves here as the time
    // between records, whatever width they are drawn with.
    std::snprintf(zeit, sizeof zeit, "t = %.2f s", (satz - 1) * kMsJePixel / 1000.0);
    std::string zeitText = zeit;
    std::replace(zeitText.begin(), zeitText.end(), '.', ',');
    zeilen.push_back(zeitText);

    auto name = [&m](int layer) { return getrimmt(std::string_view(m.Layer(layer).Name)); };
    auto kurve = [&](int layer, int wort) {
        std::string zeile = name(layer) + ": " + getrimmt(Messwert2Text(w[static_cast<size_t>(wort)], wort));
        const std::string einheit = getrimmt(MesswertEinheit[static_cast<size_t>(wort)]);
        if (!einheit.empty())
            zeile += " " + einheit;
        zeilen.push_back(std::move(zeile));
    };
    for (int l = 0; l < static_cast<int>(kKurvenWort.size()); ++l)
        if (m.GetLayerVisible(l))
            kurve(l, kKurvenWort[static_cast<size_t>(l)]);
    for (int l : {ebene::Opt1, ebene::Opt2}) {
        const int wort = m.GetLayerSource(l) - 1;
        if (m.GetLayerVisible(l) && wort >= 0 && wort < kMesswertWorte)
            kurve(l, wort);
    }

    auto bit = [&](int layer, BitQuelle q) {
        zeilen.push_back(name(layer) + ": " +
                         (bitGesetzt(w[static_cast<size_t>(q.Wort)], q.Bit) ? "1" : "0"));
    };
    for (int l : {ebene::Bit1, ebene::Bit2}) {
        const int s = m.GetLayerSource(l);
        if (!m.GetLayerVisible(l) || s < 0 || s >= kBitEintraege2)
            continue;
        const BitQuelle q{DiaBitWort[static_cast<size_t>(s)], DiaBitNummer[static_cast<size_t>(s)]};
        // Bit number 0 marks an entry without a signal, so it has no value to read.
        if (q.Bit > 0)
            bit(l, q);
    }
    for (int k = 0; k < static_cast<int>(kFesteBits.size()); ++k)
        if (m.GetLayerVisible(ebene::ErsteFesteBit + k))
            bit(ebene::ErsteFesteBit + k, kFesteBits[static_cast<size_t>(k)]);
    return zeilen;
}

// Index 0 stands for no channel and gives an empty name, as does an index outside the list.
std::string Diagrammansicht::DiaKanalName(int index)
{
    if (index <= 0 || index >= kKanalEintraege)
        return {};
    return ohneNummer(KanalListe[static_cast<size_t>(index)]);
}

std::string Diagrammansicht::DiaBitName(int index)
{
    // Taken from the first bit list for both boxes; the second box's last
    // item has no counterpart there and no signal: no name.
    if (index <= 0 || index >= kBitEintraege1)
        return {};
    return ohneNummer(BitListe1[static_cast<size_t>(index)]);
}

// Accepts a text only if all of it is a decimal number that fits 16 bits: "+12" gives 12, while an
// empty text, "5x" and "40000" give 0. The plus sign is skipped by hand because std::from_chars
// does not take one.
std::int16_t Diagrammansicht::SkalaWert(std::string_view text)
{
    int v = 0;
    const char* ende = text.data() + text.size();
    const char* anfang = text.data();
    if (anfang != ende && *anfang == '+')
        ++anfang;
    const auto [p, fehler] = std::from_chars(anfang, ende, v);
    if (fehler != std::errc() || p != ende || anfang == ende)
        return 0;
    if (v < std::numeric_limits<std::int16_t>::min() || v > std::numeric_limits<std::int16_t>::max())
        return 0;
    return static_cast<std::int16_t>(v);
}

void Diagrammansicht::Leeren()
{
    if (!plot_)
        return;
    plot_->ClearData();
    plot_->Modell().SetXOffset(0);
    // A maximum of 0 also clamps the position to 0, so the scroll bar agrees with the offset just
    // reset.
    ScrollBar_Diagramm.SetMax(0);
    geaendert.melden();
}

// Rebuilds the whole diagram from the recording and scrolls to its end.
void Diagrammansicht::Auffrischen()
{
    if (!plot_)
        return;
    plot_->ClearData();
    plot_->Modell().SetXOffset(0);
    ScrollBar_Diagramm.SetMax(0);
    Button_DiaErstelle();
    // The end of the trip is shown.
    ScrollBar_Diagramm.SetPosition(ScrollBar_Diagramm.Max() - ScrollBar_Diagramm.PageSize());
    // Setting the position does not move the picture by itself; this call turns it into the record
    // offset and paints. With 300 records at one pixel each and a page of 200, the offset becomes
    // 100.
    ScrollBar_DiagrammChange();
    geaendert.melden();
}

// Adds the records to what the layers already hold and keeps the scroll position, whereas
// Auffrischen clears first and jumps to the end.
void Diagrammansicht::Erstellen()
{
    if (!plot_)
        return;
    Button_DiaErstelle();
    ScrollBar_DiagrammChange();
    geaendert.melden();
}

} // namespace qxr

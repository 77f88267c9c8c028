/*
 * Feeds the measurement grid from copies of the records and decodes the selected row into the
 * EreignisDekodiert memo. Filling the grid or showing one row first stores the record and a mask
 * of its visible words, then tells the grid which rows to take from this object; the grid gets its
 * texts through Zelltext. The double click reads those texts back from the grid, so it decodes
 * what is displayed and not what the trip buffer holds by then.
 */
#include "measurement/Messwertanzeige.h"

#include "conversion/Wandlung.h"
#include "dictionary/CodeTexte.h"
#include "link/Datensatz.h"
#include "measurement/Messwert.h"
#include "terminal/Terminal.h"

#include <algorithm>

namespace qxr {

namespace {

constexpr uint8_t kAnforderungL = 5;
constexpr size_t kTitelBreite = 11;
constexpr size_t kWertBreite = 8;

std::string rechtsAuffuellen(std::string_view text, size_t breite)
{
    std::string s(text);
    if (s.size() < breite)
        s.append(breite - s.size(), ' ');
    return s;
}

std::string linksAuffuellen(std::string_view text, size_t breite)
{
    std::string s(text);
    if (s.size() < breite)
        s.insert(0, breite - s.size(), ' ');
    return s;
}

// A word shown in hexadecimal, read back; empty or unreadable gives 0.
uint16_t hexZelle(const std::string& text)
{
    const auto w = Hex2Wert(text);
    return w.ok ? static_cast<uint16_t>(w.wert) : 0;
}

} // namespace

// One element more than kMesswertMax lets a grid row serve directly as index, with element 0
// unused. The masks take their size from gezeigt_, which must therefore stay declared before them.
// They start at 0, so no word is visible yet.
Messwertanzeige::Messwertanzeige(Terminal& t)
    : t_(t), gezeigt_(static_cast<size_t>(Fahrtaufzeichnung::kMesswertMax) + 1),
      gezeigteWorte_(gezeigt_.size(), 0)
{
    for (int i = 0; i < kMesswertWorte; ++i)
        StringGrid_Mess.SetCells(i + 1, 0, MesswertTitel[static_cast<size_t>(i)]);
}

int Messwertanzeige::Zeilenzahl(int n)
{
    // 128 rows hold rows 0..127: with 128 records the last had no row.
    if (n < kZeilenMindestens)
        return kZeilenMindestens;
    // The cap applies to n before the reserve is added: 127 records give 128 rows, 128 give 144,
    // 200 give 216.
    return std::min(n, static_cast<int>(Fahrtaufzeichnung::kMesswertMax)) + kZeilenReserve;
}

void Messwertanzeige::MenuItem_MessdatenRdClick()
{
    // No single record is requested while a measurement is running.
    if (t_.Aufzeichnung.MessungAktiv)
        return;
    // The request code must be in the send record before DatensatzTx is called; the receive timer
    // call follows only if that succeeds.
    t_.Verkehr.SendeDatensatz[Datensatz::PosDaten] = Messanforderung::Einzeln;
    if (t_.Verkehr.DatensatzTx(0, kAnforderungL, Satztyp::Messdaten, Subcode::Keiner))
        t_.Verkehr.IdleTimer_RxEnable();
}

void Messwertanzeige::MesswertGridFuellen()
{
    const Fahrtaufzeichnung& a = t_.Aufzeichnung;
    const int n = a.MesswertAnzahl;
    StringGrid_Mess.BeginUpdate();
    StringGrid_Mess.SetRowCount(Zeilenzahl(n));
    // Copies and masks must be in place before ZeilenAusQuelle, because Zelltext answers from
    // them. n may not exceed kMesswertMax, the last row the copies have room for.
    std::copy_n(a.MesswertPuffer.begin() + 1, n, gezeigt_.begin() + 1);
    std::fill_n(gezeigteWorte_.begin() + 1, n, kAlleWorte);
    StringGrid_Mess.ZeilenAusQuelle(*this, 1, n);
    StringGrid_Mess.EndUpdate();
}

void Messwertanzeige::ZeileZeigen(int r, const MesswertSatz& satz, uint32_t worte)
{
    // Row 0 belongs to the titles; it and rows beyond the copies are ignored.
    if (r < 1 || r >= static_cast<int>(gezeigt_.size()))
        return;
    gezeigt_[static_cast<size_t>(r)] = satz;
    gezeigteWorte_[static_cast<size_t>(r)] = worte;
    StringGrid_Mess.ZeilenAusQuelle(*this, r, r);
}

void Messwertanzeige::Zelltext(int spalte, int zeile, std::string& text) const
{
    const int i = spalte - 1;
    // Column 1 is word 0 and bit 0 of the mask. The range tests come first, since shifting by a
    // negative i would be undefined.
    if (i < 0 || i >= kMesswertWorte || zeile < 1 || zeile >= static_cast<int>(gezeigt_.size()) ||
        !(gezeigteWorte_[static_cast<size_t>(zeile)] & (1u << i))) {
        text.clear();
        return;
    }
    text = Messwert2Text(gezeigt_[static_cast<size_t>(zeile)][static_cast<size_t>(i)], i);
}

void Messwertanzeige::GridLeeren()
{
    // The titles are the columns' own, not data.
    StringGrid_Mess.ZeilenLeeren(1);
}

void Messwertanzeige::ZeileWaehlen(int r)
{
    // Set before the observers are told, so that one reading Row already finds the new value.
    Row = r;
    zeileGewaehlt.melden(r);
}

void Messwertanzeige::StringGrid_MessDblClick()
{
    const int r = Row;
    const StringGrid& g = StringGrid_Mess;
    auto zelle = [&](int wort) -> const std::string& { return g.Cells(wort + 1, r); };
    const uint16_t status = hexZelle(zelle(messwort::Status));
    const uint16_t start = hexZelle(zelle(messwort::Startstatus));
    const uint16_t kommando = hexZelle(zelle(messwort::Kommando));
    const uint16_t startkommando = hexZelle(zelle(messwort::Startkommando));
    const uint16_t errStat = hexZelle(zelle(messwort::ErrStat));
    const uint16_t ausgaenge = hexZelle(zelle(messwort::Ausgaenge));

    Memo& m = t_.EreignisDekodiert;
    m.BeginUpdate();
    m.Clear();
    m.Add("Status     : " + Status2Text(status));
    m.Add("Startstatus: " + Startstatus2Text(start));
    m.Add("Kommando   : " + Kommando2Text(kommando));
    m.Add("Start-Komm.: " + Kommando2Text(startkommando));
    m.Add("Ausgaenge  : " + Ausgaenge2Text(ausgaenge));
    // ErrStat carries two codes, and the error has precedence: the start status appears only when
    // the error code is 0.
    if (ErrStat2Fehlercode(errStat) != 0)
        m.Add("Error      : " + std::string(Fehlercode2Text(ErrStat2Fehlercode(errStat))));
    else
        m.Add("Status     : " + std::string(Startstatuscode2Text(ErrStat2Startstatuscode(errStat))));
    // The title comes from row 0 of the same column. Padding lines up colons, values and units in
    // a fixed-pitch font; longer texts are not cut.
    for (int i = messwort::Zeit; i < kMesswertWorte; ++i)
        m.Add(rechtsAuffuellen(g.Cells(i + 1, 0), kTitelBreite) + ":" +
              linksAuffuellen(zelle(i), kWertBreite) + " " +
              std::string(MesswertEinheit[static_cast<size_t>(i)].text()));
    m.EndUpdate();
    t_.TForm3On("Messdatensatz: " + std::to_string(r));
}

} // namespace qxr

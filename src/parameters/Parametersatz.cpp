/*
 * Keeps the parameter grid together with what its texts cannot hold. One store ties a raw word to
 * the texts of its row, so that sending an untouched row returns exactly that word. Another keeps
 * the inverter's values and ranges, valid for a single connection number; two bit sets say which
 * entries count, and the data behind a cleared bit is stale. The remaining methods set and clear
 * the marks, in the grid and in the text lines of a loaded file.
 */
#include "parameters/Parametersatz.h"

#include "terminal/Terminal.h"

#include <array>
#include <string>

namespace qxr {

namespace {

// The index is the grid column, so the order must follow the column constants in par.
constexpr std::array<std::string_view, par::kSpalten> kTitel = {
    "",        "*",       "Bezeichnung", "Wert",    "Einheit", "Minimal",
    "Maximal", "Default", "Attribut",    "Wert_M1", "Wert_M2", "Wert_M3",
};

// Index 1, the same place where IstMarkiert looks for a mark in character 2.
constexpr size_t kMarkenStelle = 1; // second character of a memo line
constexpr char kMemoMarke = '*';

} // namespace

Parametersatz::Parametersatz(Terminal& terminal) : t_(terminal)
{
    for (int s = 0; s < par::kSpalten; ++s)
        StringGrid_Par.SetCells(s, 0, kTitel[static_cast<size_t>(s)]);
    // Any change below the title row counts as written content, whether the user or the program
    // made it.
    StringGrid_Par.geaendert.verbinden([this](int, int zeile) {
        if (zeile != 0)
            inhaltGeschrieben_ = true;
    });
}

// ok is false when the attribute cell is no hexadecimal number. Of a longer number only the low 16
// bits are kept.
Ergebnis<uint16_t> Parametersatz::ZeilenAttribut(int zeile) const
{
    auto a = Hex2Wert(StringGrid_Par.Cells(par::kAttribut, zeile));
    return {a.ok, static_cast<uint16_t>(a.wert)};
}

// Drops the ok flag; where an unreadable attribute must be told from a real one, ZeilenAttribut is
// the one to ask.
uint16_t Parametersatz::Attribut(int zeile) const
{
    return ZeilenAttribut(zeile).wert;
}

// The attribute of the same row decides how the text is read, so it must be in the grid before the
// value is parsed.
Ergebnis<uint16_t> Parametersatz::ZellenWert(int spalte, int zeile) const
{
    return Text2Wert(StringGrid_Par.Cells(spalte, zeile), Attribut(zeile));
}

// Prefers the stored word over the parsed text, because a display text may be rounded. If the word
// 1234 was stored with the text "12.3", the untouched row sends 1234 and not what "12.3" parses
// to.
Ergebnis<uint16_t> Parametersatz::SendeWert(int zeile) const
{
    // A cell that does not parse (a parameter the inverter does not show)
    // is not sent, whatever stands behind it.
    const Ergebnis<uint16_t> text = ZellenWert(par::kWert, zeile);
    if (text.ok && zeile >= 1 && zeile <= par::kAnzahl) {
        const Hinterlegt& h = hinterlegt_[static_cast<size_t>(zeile - 1)];
        // Both texts must still be those seen when the word was stored. An edit of value or
        // attribute therefore makes the parsed text count, without anyone having to clear the
        // entry.
        if (h.da && StringGrid_Par.Cells(par::kWert, zeile) == h.wertText &&
            StringGrid_Par.Cells(par::kAttribut, zeile) == h.attributText)
            return {true, h.wort};
    }
    return text;
}

// Copies the texts now in the row, so it must be called after value and attribute were written to
// the grid.
void Parametersatz::WortHinterlegen(int zeile, uint16_t wort)
{
    if (zeile < 1 || zeile > par::kAnzahl)
        return;
    hinterlegt_[static_cast<size_t>(zeile - 1)] = {true, wort,
                                                   std::string(StringGrid_Par.Cells(par::kWert, zeile)),
                                                   std::string(StringGrid_Par.Cells(par::kAttribut, zeile))};
}

// Stores the range alone. A different connection number first drops everything known, so entries
// of two connections never mix.
void Parametersatz::BereichMerken(uint32_t verbindung, int n, const Geraetebereich& b)
{
    if (n < 0 || n >= par::kAnzahl)
        return;
    if (verbindung != bereichVerbindung_) {
        BereicheVergessen();
        bereichVerbindung_ = verbindung;
    }
    geraet_[static_cast<size_t>(n)].bereich = b;
    bereichBekannt_.set(static_cast<size_t>(n));
    // Only the range is new; the rest of the entry may stem from an earlier answer and must not
    // pass for a current one.
    antwortBekannt_.reset(static_cast<size_t>(n));
}

void Parametersatz::GeraeteparameterMerken(uint32_t verbindung, int n, const Geraeteparameter& p)
{
    if (n < 0 || n >= par::kAnzahl)
        return;
    // Has to come first: it drops the entries of an old connection and clears the answer bit that
    // is set again below.
    BereichMerken(verbindung, n, p.bereich);
    geraet_[static_cast<size_t>(n)] = p;
    antwortBekannt_.set(static_cast<size_t>(n));
}

// Bereich checks number and connection before the bit is tested. The pointer leads into the store,
// so a later answer for the same parameter changes what it shows.
const Geraeteparameter* Parametersatz::GeraeteparameterVon(uint32_t verbindung, int n) const
{
    if (!Bereich(verbindung, n) || !antwortBekannt_.test(static_cast<size_t>(n)))
        return nullptr;
    return &geraet_[static_cast<size_t>(n)];
}

// True only when each parameter has both range and answer from this connection; a single missing
// one makes it false.
bool Parametersatz::SatzGelesen(uint32_t verbindung) const
{
    return verbindung == bereichVerbindung_ && bereichBekannt_.all() && antwortBekannt_.all();
}

// Keeps the stored answer in step with a confirmed write. Without a full answer there is no entry
// to correct, and nothing happens.
void Parametersatz::GeraetewertBestaetigt(uint32_t verbindung, int n, uint16_t wert)
{
    if (GeraeteparameterVon(verbindung, n))
        geraet_[static_cast<size_t>(n)].wert = wert;
}

const Geraetebereich* Parametersatz::Bereich(uint32_t verbindung, int n) const
{
    // The bounds come before the bit test, since std::bitset::test throws for a position out of
    // range.
    if (n < 0 || n >= par::kAnzahl || verbindung != bereichVerbindung_ ||
        !bereichBekannt_.test(static_cast<size_t>(n)))
        return nullptr;
    return &geraet_[static_cast<size_t>(n)].bereich;
}

// Clears just the bits; the entries stay in place but can no longer be reached through Bereich or
// GeraeteparameterVon.
void Parametersatz::BereicheVergessen()
{
    bereichBekannt_.reset();
    antwortBekannt_.reset();
}

// Column 0 and the titles stay. The stored words and the device type of a taken-over file go too,
// so GeraeteFrage has no reason to ask about an emptied grid.
void Parametersatz::ZeilenLeeren()
{
    StringGrid_Par.BeginUpdate();
    for (int r = 1; r <= par::kAnzahl; ++r)
        for (int s = par::kMarke; s < par::kSpalten; ++s)
            StringGrid_Par.SetCells(s, r, "");
    StringGrid_Par.EndUpdate();
    hinterlegt_.fill({});
    UebernahmeGeraeteTyp.clear();
}

void Parametersatz::WertVerlaufSchieben(int zeile, std::string_view alterWert)
{
    // Both old values are copied before any cell is written. With M1 = 5, M2 = 4, M3 = 3 and old
    // value 7 the row ends as 7, 5, 4; the 3 is dropped.
    std::string m1 = StringGrid_Par.Cells(par::kWertM1, zeile);
    std::string m2 = StringGrid_Par.Cells(par::kWertM2, zeile);
    StringGrid_Par.SetCells(par::kWertM3, zeile, m2);
    StringGrid_Par.SetCells(par::kWertM2, zeile, m1);
    StringGrid_Par.SetCells(par::kWertM1, zeile, alterWert);
}

// Works only on lines from ParameterAnfang to ParameterEnde of a loaded file. A second character
// that is neither blank nor '*' belongs to the text and is left alone.
void Parametersatz::Parameter2ZeileToggle(int zeile)
{
    if (DateiZeilen <= 0 || zeile < ParameterAnfang || zeile > ParameterEnde)
        return;
    std::string text = t_.Parameter2.Zeile(zeile);
    if (text.size() <= kMarkenStelle)
        return;
    char& marke = text[kMarkenStelle];
    if (marke == ' ')
        marke = kMemoMarke;
    else if (marke == kMemoMarke)
        marke = ' ';
    else
        return;
    t_.Parameter2.Put(zeile, text);
}

// Unlike the toggle it accepts any existing line and can only remove a mark, so calling it twice
// does no harm.
void Parametersatz::Parameter2ZeileMarkOff(int zeile)
{
    if (zeile < 0 || zeile >= t_.Parameter2.Count())
        return;
    std::string text = t_.Parameter2.Zeile(zeile);
    if (text.size() <= kMarkenStelle || text[kMarkenStelle] != kMemoMarke)
        return;
    text[kMarkenStelle] = ' ';
    t_.Parameter2.Put(zeile, text);
}

void Parametersatz::Parameter2DblClick(int caretZeile)
{
    Parameter2ZeileToggle(caretZeile);
}

void Parametersatz::Parameter2KeyPress(char taste, int caretZeile)
{
    if (taste == ' ')
        Parameter2ZeileToggle(caretZeile);
}

void Parametersatz::MenuItem_MarkiereClick()
{
    for (int r = 1; r <= par::kAnzahl; ++r)
        StringGrid_Par.SetCells(par::kMarke, r, par::kMarkiert);
}

void Parametersatz::MenuItem_MarkResClick()
{
    for (int r = 1; r <= par::kAnzahl; ++r)
        StringGrid_Par.SetCells(par::kMarke, r, par::kNichtMarkiert);
}

} // namespace qxr

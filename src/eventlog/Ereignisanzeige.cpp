/*
 * Holds the event log as grid texts and turns a row back into a readable report. A new entry takes
 * two calls in order: ZeileAnfuegen claims the next row, then EintragSchreiben fills row
 * EreignisAnzahl; without the first call it would overwrite the previous entry, or the titles
 * after a clearing. The decoded view parses the cell texts again, so it works for rows loaded from
 * a file too.
 */
#include "eventlog/Ereignisanzeige.h"

#include "conversion/Wandlung.h"
#include "dictionary/CodeTexte.h"
#include "measurement/Messwert.h"
#include "terminal/Terminal.h"

#include <array>
#include <string>

namespace qxr {

namespace {

constexpr char kEnter = 13;
constexpr size_t kWertBreite = 8;

constexpr std::array<std::string_view, Ereignisanzeige::kSpalten> kTitel = {
    "",         "Fehler",      "Datum", "Zeit",    "Status", "Kommando", "Startkom.",
    "Err/Stat", "Ausg\xE4nge", "Zeit",  "Strecke", "v_Ref",  "v_Ist",    "Drehzahl",
    "Moment",   "U_Mot",       "I_Mot", "U_Netz",  "U_ZK",
};

std::string linksAuffuellen(std::string_view text, size_t breite)
{
    std::string s(text);
    if (s.size() < breite)
        s.insert(0, breite - s.size(), ' ');
    return s;
}

// A word read back from its cell text: decimal or "0x" hexadecimal; an
// empty or unreadable text gives 0.
uint16_t zellWort(const std::string& text)
{
    const auto z = Text2Ganzzahl(text);
    // A value wider than 16 bits keeps only its low 16 bits.
    return z.ok ? static_cast<uint16_t>(static_cast<uint32_t>(z.wert)) : 0;
}

} // namespace

Ereignisanzeige::Ereignisanzeige(Terminal& t) : t_(t)
{
    for (int s = 0; s < kSpalten; ++s)
        StringGrid_Ereignis.SetCells(s, 0, kTitel[static_cast<size_t>(s)]);
}

void Ereignisanzeige::MenuItem_EreignislogFensterClrClick()
{
    t_.TabControl1ChangeAuto(kSeite);
    // The titles belong to the columns, not to the entries.
    StringGrid& g = StringGrid_Ereignis;
    g.BeginUpdate();
    g.SetRowCount(kZeilenAnfang);
    for (int r = 1; r < g.RowCount(); ++r)
        for (int s = 0; s < g.ColCount(); ++s)
            g.SetCells(s, r, "");
    g.EndUpdate();
    EreignisAnzahl = 0;
}

bool Ereignisanzeige::ZeileAnfuegen()
{
    // One more would wrap the 16-bit count to 0, and the next entry would land in the title row.
    if (EreignisAnzahl >= kZeilenMax)
        return false;
    ++EreignisAnzahl;
    StringGrid& g = StringGrid_Ereignis;
    // Row 0 holds the titles, so n entries need n + 1 rows: the first 51 rows take entries 1 to
    // 50, and the 51st entry grows the grid to 52.
    if (g.RowCount() <= EreignisAnzahl)
        g.SetRowCount(EreignisAnzahl + 1);
    return true;
}

void Ereignisanzeige::EintragSchreiben(const EreignisEintrag& e)
{
    using namespace eintragwort;
    StringGrid& g = StringGrid_Ereignis;
    const int r = EreignisAnzahl;
    g.BeginUpdate();
    g.SetCells(kFehler, r, Fehlercode2KurzText(ErrStat2Fehlercode(e[Fehler])));
    // The date needs two words: with 0x5300 in the output word and 0x0800 in the time word it
    // reads 2013.03.01.
    g.SetCells(kDatum, r, EreignisDatum2Text(e[Zeit], e[Ausgaenge]));
    g.SetCells(kZeit, r, EreignisZeit2Text(e[Zeit]));
    g.SetCells(kStatus, r, "0x" + Wort2Hex(e[Status]));
    for (int w = Kommando; w < kEintragWorte; ++w)
        g.SetCells(wortSpalte(w), r, Messwert2Text(e[static_cast<size_t>(w)], w));
    g.EndUpdate();
}

void Ereignisanzeige::StringGrid_EreignisDblClick()
{
    const int r = Row;
    const StringGrid& g = StringGrid_Ereignis;
    // The title row has a text in its status column, so it must be excluded by its number; text
    // lines loaded from a file are recognised by their empty status.
    if (r < 1 || r >= g.RowCount() || g.Cells(kStatus, r).empty())
        return;
    auto zelle = [&](int spalte) -> const std::string& { return g.Cells(spalte, r); };
    auto wort = [&](int w) { return zellWort(zelle(wortSpalte(w))); };
    using namespace eintragwort;

    Memo& m = t_.EreignisDekodiert;
    m.BeginUpdate();
    m.Clear();
    // The error column holds only a short text, so the code is taken from the Err/Stat word in
    // column 7.
    m.Add("Fehler: " + std::string(Fehlercode2Text(ErrStat2Fehlercode(wort(Fehler)))));
    m.Add("Datum : " + zelle(kDatum) + "   " + zelle(kZeit));
    m.Add("");
    m.Add("Status     : " + Status2Text(zellWort(zelle(kStatus))));
    m.Add("Kommando   : " + Kommando2Text(wort(Kommando)));
    m.Add("Start-Komm.: " + Kommando2Text(wort(StartKom)));
    m.Add("Ausgaenge  : " + Ausgaenge2Text(wort(Ausgaenge)));
    m.Add("");
    // From here on the cell texts are shown as they stand, without being parsed.
    for (int w = Fahrzeit; w < kEintragWorte; ++w)
        m.Add(std::string(MesswertName[static_cast<size_t>(w)].text()) + ":" +
              linksAuffuellen(zelle(wortSpalte(w)), kWertBreite) + " " +
              std::string(MesswertEinheit[static_cast<size_t>(w)].text()));
    m.EndUpdate();
    t_.TForm3On("Ereignis: " + std::to_string(r));
}

void Ereignisanzeige::StringGrid_EreignisKeyPress(char& taste)
{
    if (taste == kEnter)
        StringGrid_EreignisDblClick();
}

} // namespace qxr

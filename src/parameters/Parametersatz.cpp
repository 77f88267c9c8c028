#include "parameters/Parametersatz.h"

#include "terminal/Terminal.h"

#include <array>
#include <string>

namespace qxr {

namespace {

constexpr std::array<std::string_view, par::kSpalten> kTitel = {
    "", "*", "Bezeichnung", "Wert", "Einheit", "Minimal", "Maximal", "Default", "Attribut", "Wert_M1", "Wert_M2",
    "Wert_M3",
};

constexpr size_t kMarkenStelle = 1; // second character of a memo line
constexpr char kMemoMarke = '*';

} // namespace

Parametersatz::Parametersatz(Terminal& terminal) : t_(terminal)
{
    for (int s = 0; s < par::kSpalten; ++s)
        StringGrid_Par.SetCells(s, 0, kTitel[static_cast<size_t>(s)]);
    StringGrid_Par.geaendert.verbinden([this](int, int zeile) {
        if (zeile != 0)
            inhaltGeschrieben_ = true;
    });
}

Ergebnis<uint16_t> Parametersatz::ZeilenAttribut(int zeile) const
{
    auto a = Hex2Wert(StringGrid_Par.Cells(par::kAttribut, zeile));
    return {a.ok, static_cast<uint16_t>(a.wert)};
}

uint16_t Parametersatz::Attribut(int zeile) const
{
    return ZeilenAttribut(zeile).wert;
}

Ergebnis<uint16_t> Parametersatz::ZellenWert(int spalte, int zeile) const
{
    return Text2Wert(StringGrid_Par.Cells(spalte, zeile), Attribut(zeile));
}

void Parametersatz::WertVerlaufSchieben(int zeile, std::string_view alterWert)
{
    std::string m1 = StringGrid_Par.Cells(par::kWertM1, zeile);
    std::string m2 = StringGrid_Par.Cells(par::kWertM2, zeile);
    StringGrid_Par.SetCells(par::kWertM3, zeile, m2);
    StringGrid_Par.SetCells(par::kWertM2, zeile, m1);
    StringGrid_Par.SetCells(par::kWertM1, zeile, alterWert);
}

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

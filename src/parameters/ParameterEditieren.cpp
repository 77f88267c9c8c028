#include "parameters/ParameterEditieren.h"

#include "terminal/Terminal.h"

#include <limits>

namespace qxr {

namespace {

bool imGitter(int zeile)
{
    return zeile >= 1 && zeile <= par::kAnzahl;
}

} // namespace

ParameterEditieren::ParameterEditieren(Terminal& terminal) : t_(terminal) {}

void ParameterEditieren::StringGrid_ParGetEditText(int zeile)
{
    // While a key typed into this row is pending, the cell may already hold
    // the new text. Otherwise the cell is the truth: the program may have
    // rewritten it since the row's editor last opened.
    if (zeile == EditZeile && WertEditiert)
        return;
    AlterWert = t_.Parameter.StringGrid_Par.Cells(par::kWert, zeile);
    WertEditiert = false;
    EditZeile = zeile;
}

void ParameterEditieren::StringGrid_ParKeyPress(int spalte, int zeile, char taste)
{
    if (spalte != par::kWert || !t_.Parameter.InhaltGeschrieben())
        return;
    if (taste == kEscape) {
        if (imGitter(zeile))
            t_.Parameter.StringGrid_Par.SetCells(par::kWert, zeile, AlterWert);
        WertEditiert = false;
    } else {
        WertEditiert = true;
    }
}

void ParameterEditieren::zurueckweisen(int zeile, std::string_view meldung)
{
    t_.Parameter.StringGrid_Par.SetCells(par::kWert, zeile, AlterWert);
    WertEditiert = false;
    t_.Meldung("Fehler", meldung);
}

void ParameterEditieren::StringGrid_ParEditingDone(int zeile, bool sichtbar)
{
    if (!sichtbar || !WertEditiert || !imGitter(zeile))
        return;
    Parametersatz& p = t_.Parameter;
    StringGrid& g = p.StringGrid_Par;

    uint16_t a = attribut::kStandardOhneVorzeichen;
    uint16_t minimal = 0;
    uint16_t maximal = 0xFFFF;
    if (const auto zeilenAttribut = p.ZeilenAttribut(zeile); zeilenAttribut.ok && zeilenAttribut.wert != 0) {
        a = zeilenAttribut.wert;
        minimal = Text2Wert(g.Cells(par::kMinimal, zeile), a).wert;
        maximal = Text2Wert(g.Cells(par::kMaximal, zeile), a).wert;
    }

    const std::string text = g.Cells(par::kWert, zeile);
    const auto w = Text2Wert(text, a);
    if (!w.ok) {
        zurueckweisen(zeile, "Eingabefehler!");
        return;
    }
    // Text2Wert keeps the low 16 bits: 70000 would pass as 4464.
    if (!PasstInsWort(text, a) || !WertImBereich(w.wert, a, minimal, maximal)) {
        zurueckweisen(zeile, "Bereichsfehler!");
        return;
    }
    // The limits in the grid may have come from a file: the inverter's own
    // range, where a read of this connection reported it, has the last word.
    if (const Geraetebereich* b = p.Bereich(t_.Port.Verbindung, zeile - 1);
        b && !WertImBereich(w.wert, b->attribut, b->minimal, b->maximal)) {
        zurueckweisen(zeile, "Bereichsfehler!");
        return;
    }

    // A row still marked has not been confirmed since its last change: its
    // history already holds the value the inverter had.
    if (g.Cells(par::kMarke, zeile) == par::kNichtMarkiert)
        p.WertVerlaufSchieben(zeile, AlterWert);
    g.SetCells(par::kWert, zeile, Wert2Text(w.wert, a));
    g.SetCells(par::kMarke, zeile, par::kMarkiert);
    t_.Senden.ParameterUebetragen(zeile - 1, a, w.wert);
    WertEditiert = false;
    EditZeile = -1;
}

bool PasstInsWort(std::string_view text, uint16_t attr)
{
    const Eingabezahl z = Text2Zahl(text, attr);
    if (!z.ok)
        return false;
    if (!z.roh && (attr & attribut::kVorzeichen))
        return z.zahl >= std::numeric_limits<int16_t>::min() && z.zahl <= std::numeric_limits<int16_t>::max();
    return z.zahl >= 0 && z.zahl <= std::numeric_limits<uint16_t>::max();
}

} // namespace qxr

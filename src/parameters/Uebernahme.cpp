// Taking parameter lines of the memo Parameter2 over into the grid.

#include "parameters/ParameterDatei.h"
#include "parameters/ParameterZeile.h"
#include "parameters/Parametersatz.h"
#include "terminal/Terminal.h"

#include <algorithm>
#include <array>
#include <string>

namespace qxr {

namespace {

constexpr int kSeiteParameter = 1;
constexpr int kBitsImWort = 16;

std::string aufLaenge(std::string text, size_t laenge)
{
    text.resize(laenge, ' ');
    return text;
}

uint16_t wort(int32_t zahl)
{
    return static_cast<uint16_t>(static_cast<uint32_t>(zahl));
}

} // namespace

void Parametersatz::Button_ParameterUebernehmenAusf(char zeichen)
{
    // A file cut short gives none of its lines: the missing ones may be
    // those that belong with them.
    if (const ParameterDateiBefund befund = ParameterDateiPruefen(t_.Parameter2.Lines());
        befund.abgeschnitten) {
        const std::string text = std::string(kParNichtsUebernommen) + std::string(befund.fehler);
        t_.Protokoll.Add(text);
        t_.Meldung("Fehler", text);
        return;
    }
    if (!ParameterChanged() && ParameterEnde - ParameterAnfang > 0) {
        ParAutoSichern();
        ParameterChangedOnn();
    }
    // Lines outside the memo would be skipped as too short anyway.
    const int von = std::max(ParameterAnfang, 0);
    const int bis = std::min(ParameterEnde, t_.Parameter2.Count() - 1);
    bool uebernommen = false;
    for (int i = von; i <= bis; ++i) {
        const std::string zeile = t_.Parameter2.Zeile(i);
        if (zeile.size() < 4)
            continue;
        if (zeichen == '*' && !IstMarkiert(zeile, '*'))
            continue;
        if (zeileUebernehmen(zeile)) {
            Parameter2ZeileMarkOff(i);
            uebernommen = true;
        }
    }
    // Sending asks first when the file came from another device type; a
    // file that does not say keeps what an earlier one said.
    if (uebernommen)
        if (std::string typ = GeraeteTypAusDatei(t_.Parameter2); !typ.empty())
            UebernahmeGeraeteTyp = std::move(typ);
    t_.TabControl1ChangeAuto(kSeiteParameter);
}

bool Parametersatz::zeileUebernehmen(std::string_view zeile)
{
    const std::string_view ohneKommentar = OhneKommentar(zeile);
    const std::string_view rest = NachDoppelpunkt(ohneKommentar);
    const CodeUndWertErgebnis code = CodeUndWert(rest);
    if (!code.ok || code.nummer < 0 || code.nummer >= par::kAnzahl)
        return false;
    const int r = code.nummer + 1;
    StringGrid& g = StringGrid_Par;

    WertVerlaufSchieben(r, std::string(g.Cells(par::kWert, r)));

    // A bit line changes one bit of the row's word; a bit beyond the 16 of
    // the word changes nothing.
    auto neuesWort = [&](uint16_t a) -> uint16_t {
        if (code.bit < 0)
            return wort(code.wert);
        uint16_t w = Text2Wert(g.Cells(par::kWert, r), a).wert;
        if (code.bit < kBitsImWort) {
            const auto maske = static_cast<uint16_t>(1u << code.bit);
            w = code.wert != 0 ? static_cast<uint16_t>(w | maske) : static_cast<uint16_t>(w & ~maske);
        }
        return w;
    };

    const std::string einheit = aufLaenge(EinheitFeld(rest), par::kEinheitLaenge);
    const std::string name = aufLaenge(NameFeld(ohneKommentar), par::kNameLaenge);

    if (const auto zeilenAttribut = ZeilenAttribut(r); zeilenAttribut.ok) {
        // A set read from the inverter keeps its description.
        const uint16_t w = neuesWort(zeilenAttribut.wert);
        g.SetCells(par::kWert, r, Wert2Text(w, zeilenAttribut.wert));
        // The line's word stays behind the text, which may drop digits of it.
        WortHinterlegen(r, w);
    } else {
        const auto atr = SchluesselWert(rest, "Atr");
        uint16_t a = attribut::kStandardHex;
        if (atr.ok)
            a = wort(atr.wert);
        else if (code.bit < 0)
            a = code.wert < 0 ? attribut::kStandardMitVorzeichen : attribut::kStandardOhneVorzeichen;

        const uint16_t w = neuesWort(a);
        g.SetCells(par::kWert, r, Wert2Text(w, a));
        g.SetCells(par::kEinheit, r, einheit);
        if (code.bit < 0)
            g.SetCells(par::kName, r, name);
        if (atr.ok) {
            // A limit missing from the line leaves its cell as it was.
            static constexpr std::array<std::pair<std::string_view, int>, 3> grenzen = {
                {{"Min", par::kMinimal}, {"Max", par::kMaximal}, {"Def", par::kDefault}}};
            for (const auto& [schluessel, spalte] : grenzen)
                if (const auto w = SchluesselWert(rest, schluessel); w.ok)
                    g.SetCells(spalte, r, Wert2Text(wort(w.wert), a));
            g.SetCells(par::kAttribut, r, Attribut2Text(a));
        }
        WortHinterlegen(r, w);
    }
    g.SetCells(par::kMarke, r, par::kMarkiert);
    return true;
}

} // namespace qxr

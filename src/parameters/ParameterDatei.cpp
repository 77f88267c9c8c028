/*
 * Checks, writes and reads parameter files as lists of text lines. Saving joins device lines, note
 * and grid rows into one tagged text in Memo_Temp and writes that memo to the chosen file. Loading
 * splits the bytes into lines, has ParameterDateiPruefen judge them and puts them into Parameter2.
 * The section's bounds are stored beside it in t_.Parameter and index the memo's lines, so text
 * and bounds must change together, as ZeilenLaden does.
 */
#include "parameters/ParameterDatei.h"

#include "conversion/Wandlung.h"
#include "eventlog/Ereignisdatei.h"
#include "parameters/ParameterZeile.h"
#include "parameters/Parametersatz.h"
#include "platform/Datei.h"
#include "terminal/Terminal.h"

#include <algorithm>

namespace qxr {

namespace {

constexpr int kSeiteParameter = 1;
constexpr size_t kCodeStellen = 6; // underscores and number together
constexpr int kWertBreite = 8;
constexpr int kGrenzeBreite = 6;

bool gleichOhneGross(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    // Folds A to Z alone, independent of the locale; other bytes must match exactly.
    const auto klein = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
    for (size_t i = 0; i < a.size(); ++i)
        if (klein(a[i]) != klein(b[i]))
            return false;
    return true;
}

// Index of the first line that is the tag and nothing else, or -1; a blank before or after the tag
// prevents a match.
int32_t ersteZeile(const std::vector<std::string>& zeilen, std::string_view tag)
{
    for (size_t i = 0; i < zeilen.size(); ++i)
        if (gleichOhneGross(zeilen[i], tag))
            return static_cast<int32_t>(i);
    return -1;
}

bool leer(const std::string& zeile)
{
    return zeile.find_first_not_of(" \t") == std::string::npos;
}

} // namespace

bool IstParameterzeile(std::string_view zeile)
{
    if (zeile.size() < 4)
        return false;
    const CodeUndWertErgebnis code = CodeUndWert(NachDoppelpunkt(OhneKommentar(zeile)));
    // Parameter numbers count from 0, so kAnzahl itself is already out of range.
    return code.ok && code.nummer >= 0 && code.nummer < par::kAnzahl;
}

ParameterDateiBefund ParameterDateiPruefen(const std::vector<std::string>& zeilen)
{
    // Also true for a list without lines. Past this check a non-blank line exists, which the
    // dereference of erste below relies on.
    if (std::all_of(zeilen.begin(), zeilen.end(), leer))
        return {kDateiLeer};
    // Its device lines hold texts of the inverter and the user, which must
    // never be taken for parameters.
    if (ersteZeile(zeilen, kTagEreignislog) >= 0)
        return {kParIstEreignislog};

    // The bounds in p fall back to the file's start or end when a tag is missing, so the tags are
    // searched again to tell a missing one.
    const ParameterAbschnitt p = AbschnittSuchen(zeilen);
    const int32_t anfang = ersteZeile(zeilen, kTagParameter);
    const auto erste = std::find_if_not(zeilen.begin(), zeilen.end(), leer);
    // Cut before its parameter section, the note would be read as one.
    if (anfang < 0 && gleichOhneGross(*erste, kTagGeraet))
        return {kParOhneAnfang, true};
    const int32_t ende = ersteZeile(zeilen, kTagParameterEnde);
    if (anfang >= 0 && ende <= anfang)
        return {kParOhneEnde, true};

    const auto von = zeilen.begin() + p.ParameterAnfang;
    const auto bis = zeilen.begin() + std::max(p.ParameterEnde + 1, p.ParameterAnfang);
    if (std::none_of(von, bis, [](const std::string& z) { return IstParameterzeile(z); }))
        return {kParKeineZeile};
    return {};
}

ParameterAbschnitt AbschnittSuchen(const std::vector<std::string>& zeilen)
{
    ParameterAbschnitt p;
    p.DateiZeilen = static_cast<int32_t>(zeilen.size());
    const int32_t a = ersteZeile(zeilen, kTagParameter);
    const int32_t b = ersteZeile(zeilen, kTagParameterEnde);
    p.ParameterAnfang = a >= 0 ? a + 1 : 0;
    p.ParameterEnde = (b >= 0 && b > a) ? b - 1 : p.DateiZeilen - 1;
    return p;
}

std::string ParameterDatei::ParameterSatz2String(int r) const
{
    return ParameterZeileAusGitter(t_.Parameter.StringGrid_Par, r);
}

std::string ParameterZeileAusGitter(const StringGrid& g, int r)
{
    // The attribute sets how the row's display texts are read back into words and written in raw
    // form, so value, limits and default all use the same one.
    const uint16_t a = static_cast<uint16_t>(Hex2Wert(g.Cells(par::kAttribut, r)).wert);
    const auto roh = [&](int spalte, int breite) {
        return Roh2Text(Text2Wert(g.Cells(spalte, r), a).wert, a, breite);
    };

    const std::string nummer = std::to_string(r - 1);
    std::string zeile = "   ";
    zeile += g.Cells(par::kName, r);
    zeile += ": P";
    // Pads to six places: row 6 is parameter 5 and becomes "P_____5", row 128 becomes "P___127".
    if (nummer.size() < kCodeStellen)
        zeile.append(kCodeStellen - nummer.size(), '_');
    zeile += nummer;
    zeile += " =";
    zeile += roh(par::kWert, kWertBreite);
    zeile += "  ";
    zeile += g.Cells(par::kEinheit, r);
    zeile += "  Atr=";
    zeile += Attribut2Text(a);
    zeile += "  Min=";
    zeile += roh(par::kMinimal, kGrenzeBreite);
    zeile += "  Max=";
    zeile += roh(par::kMaximal, kGrenzeBreite);
    zeile += "  Def=";
    zeile += roh(par::kDefault, kGrenzeBreite);
    return zeile;
}

std::vector<std::string> ParameterDateiZeilen(const std::vector<std::string>& geraet,
                                              const std::vector<std::string>& info, const StringGrid& g)
{
    std::vector<std::string> z;
    // The 6 are the opening and closing tags of the three sections.
    z.reserve(geraet.size() + info.size() + par::kAnzahl + 6);
    z.emplace_back(kTagGeraet);
    z.insert(z.end(), geraet.begin(), geraet.end());
    z.emplace_back(kTagGeraetEnde);
    z.emplace_back(kTagInfo);
    z.insert(z.end(), info.begin(), info.end());
    z.emplace_back(kTagInfoEnde);
    z.emplace_back(kTagParameter);
    for (int r = 1; r <= par::kAnzahl; ++r)
        z.push_back(ParameterZeileAusGitter(g, r));
    z.emplace_back(kTagParameterEnde);
    return z;
}

void ParameterDatei::DateiAufbauen()
{
    t_.Memo_Temp.SetLines(
        ParameterDateiZeilen(t_.System.Lines(), t_.Info.Lines(), t_.Parameter.StringGrid_Par));
}

void ParameterDatei::MenuItem_ParSichernExecute()
{
    const auto pfad = t_.Dateien.SpeichernDialog(kParSpeichernTitel, kParDateiFilter, kParDateiEndung);
    if (!pfad)
        return;
    // Built only after the dialog is confirmed, so cancelling leaves Memo_Temp alone; it must
    // precede the save, which takes its text from that memo.
    DateiAufbauen();
    t_.MemoTempSpeichern(*pfad);
}

void ParameterDatei::TextLaden(std::string_view text)
{
    ZeilenLaden(TextZeilen(text));
}

void ParameterDatei::ZeilenLaden(std::vector<std::string> zeilen)
{
    t_.Parameter2.SetLines(std::move(zeilen));
    // Searched in the memo's own lines, since zeilen has been moved from and the bounds must fit
    // what the memo holds.
    const ParameterAbschnitt a = AbschnittSuchen(t_.Parameter2.Lines());
    t_.Parameter.DateiZeilen = a.DateiZeilen;
    t_.Parameter.ParameterAnfang = a.ParameterAnfang;
    t_.Parameter.ParameterEnde = a.ParameterEnde;
}

void ParameterDatei::MenuItemParLesenClick()
{
    const auto pfad = t_.dateidialoge().DateiOeffnen(kParLadenTitel, kParDateiFilter, "", kParDateiEndung);
    if (!pfad)
        return;
    const DateiGelesen gelesen = DateiLesen(*pfad, kParDateiMaxBytes);
    if (gelesen.ok && gelesen.mehr) {
        // Refused before anything changes: what is shown stays.
        t_.Meldung("Fehler", kDateiZuGross);
        return;
    }
    // Unlike a file that is too large or of another kind, an unreadable one replaces the text
    // shown.
    if (!gelesen.ok) {
        TextLaden({}); // no section left to take over
        t_.Meldung("Fehler", kDateiNichtLesbar);
        return;
    }
    std::vector<std::string> zeilen = TextZeilen(gelesen.inhalt);
    const ParameterDateiBefund befund = ParameterDateiPruefen(zeilen);
    // Used after zeilen has been moved away as well; befund stays valid because its text views a
    // constant, not the lines.
    const auto ablehnen = [&] {
        t_.Protokoll.Add(befund.fehler);
        t_.Meldung("Fehler", befund.fehler);
    };
    if (!befund.fehler.empty() && !befund.abgeschnitten) {
        // Not a parameter file: what is shown stays, and so does its section.
        ablehnen();
        return;
    }
    // A file cut short is shown as it is; the take-over refuses it.
    ZeilenLaden(std::move(zeilen));
    t_.TabControl1ChangeAuto(kSeiteParameter);
    if (befund.abgeschnitten)
        ablehnen();
}

} // namespace qxr

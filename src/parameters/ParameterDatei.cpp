#include "parameters/ParameterDatei.h"

#include "conversion/Wandlung.h"
#include "parameters/Parametersatz.h"
#include "platform/Datei.h"
#include "terminal/Terminal.h"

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
    const auto klein = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
    for (size_t i = 0; i < a.size(); ++i)
        if (klein(a[i]) != klein(b[i]))
            return false;
    return true;
}

int32_t ersteZeile(const std::vector<std::string>& zeilen, std::string_view tag)
{
    for (size_t i = 0; i < zeilen.size(); ++i)
        if (gleichOhneGross(zeilen[i], tag))
            return static_cast<int32_t>(i);
    return -1;
}

} // namespace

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
    const Parametersatz& p = t_.Parameter;
    const StringGrid& g = p.StringGrid_Par;
    const uint16_t a = p.Attribut(r);
    const auto roh = [&](int spalte, int breite) {
        return Roh2Text(p.ZellenWert(spalte, r).wert, a, breite);
    };

    const std::string nummer = std::to_string(r - 1);
    std::string zeile = "   ";
    zeile += g.Cells(par::kName, r);
    zeile += ": P";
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

void ParameterDatei::DateiAufbauen()
{
    Memo& m = t_.Memo_Temp;
    m.BeginUpdate();
    m.Clear();
    m.Add(kTagGeraet);
    for (const std::string& z : t_.System.Lines())
        m.Add(z);
    m.Add(kTagGeraetEnde);
    m.Add(kTagInfo);
    for (const std::string& z : t_.Info.Lines())
        m.Add(z);
    m.Add(kTagInfoEnde);
    m.Add(kTagParameter);
    for (int r = 1; r <= par::kAnzahl; ++r)
        m.Add(ParameterSatz2String(r));
    m.Add(kTagParameterEnde);
    m.EndUpdate();
}

void ParameterDatei::MenuItem_ParSichernExecute()
{
    const auto pfad = t_.Dateien.SpeichernDialog(kParSpeichernTitel, kParDateiFilter, kParDateiEndung);
    if (!pfad)
        return;
    DateiAufbauen();
    t_.MemoTempSpeichern(*pfad);
}

void ParameterDatei::TextLaden(std::string_view text)
{
    t_.Parameter2.SetText(text);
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
    if (!gelesen.ok) {
        TextLaden({}); // no section left to take over
        t_.Meldung("Fehler", kDateiNichtLesbar);
        return;
    }
    TextLaden(gelesen.inhalt);
    t_.TabControl1ChangeAuto(kSeiteParameter);
}

} // namespace qxr

// A parameter file prepared without a drive: taken into an emptied grid,
// edited there like a set read from a drive, saved with the sections it
// came with.

#include "conversion/Zeichensatz.h"
#include "parameters/ParameterDatei.h"
#include "parameters/Parametersatz.h"
#include "parameters/Rohwerte.h"
#include "platform/Datei.h"
#include "terminal/Terminal.h"

#include <algorithm>

namespace qxr {

namespace {

constexpr int kSeiteParameter = 1;

std::string pfadText(const std::filesystem::path& p)
{
    const std::u8string u = p.u8string();
    return utf8NachCp1252(std::string(u.begin(), u.end()));
}

// The lines between the first tag anfang and the first ende after it.
std::vector<std::string> abschnitt(const std::vector<std::string>& zeilen, std::string_view anfang,
                                   std::string_view ende)
{
    const auto a = std::find(zeilen.begin(), zeilen.end(), anfang);
    if (a == zeilen.end())
        return {};
    const auto e = std::find(a + 1, zeilen.end(), ende);
    return {a + 1, e};
}

int markierteZeilen(const StringGrid& g)
{
    int n = 0;
    for (int r = 1; r <= par::kAnzahl; ++r)
        if (g.Cells(par::kMarke, r) == par::kMarkiert)
            ++n;
    return n;
}

} // namespace

void ParameterDatei::MenuItem_ParameterdateiBearbeitenClick()
{
    const auto pfad = t_.dateidialoge().DateiOeffnen(kBearbeitenTitel, kParDateiFilter, "", kParDateiEndung);
    if (!pfad)
        return;
    const auto ablehnen = [&](std::string_view grund) {
        const std::string text = std::string(kParNichtsUebernommen) + std::string(grund);
        t_.Protokoll.Add(text);
        t_.Meldung("Fehler", text);
    };
    const DateiGelesen gelesen = DateiLesen(*pfad, kParDateiMaxBytes);
    if (!gelesen.ok) {
        ablehnen(kDateiNichtLesbar);
        return;
    }
    if (gelesen.mehr) {
        ablehnen(kDateiZuGross);
        return;
    }
    std::vector<std::string> zeilen = TextZeilen(gelesen.inhalt);
    // Only a whole file: a cut one would be saved as if it were whole.
    if (const ParameterDateiBefund befund = ParameterDateiPruefen(zeilen); !befund.fehler.empty()) {
        ablehnen(befund.fehler);
        return;
    }
    std::optional<Rohwertsatz> roh;
    if (std::string grund; !RohwerteBeiDateiLesen(*pfad, roh, grund)) {
        ablehnen(pfadText(RohwertePfad(*pfad).filename()) + ": " + grund);
        return;
    }
    // Changes in the grid not yet sent would be lost.
    Parametersatz& p = t_.Parameter;
    if (const int markiert = markierteZeilen(p.StringGrid_Par); markiert > 0) {
        Rueckfrage* r = t_.rueckfrage();
        if (r &&
            !r->JaNeinFragen(kBearbeitenTitel, "Im Raster stehen " + std::to_string(markiert) +
                                                   " markierte, nicht gesendete Werte.\n"
                                                   "Sie werden durch die Datei ersetzt. Trotzdem laden?"))
            return;
    }

    bearbeitetGeraet_ = abschnitt(zeilen, kTagGeraet, kTagGeraetEnde);
    bearbeitetInfo_ = abschnitt(zeilen, kTagInfo, kTagInfoEnde);
    bearbeitet_ = *pfad;
    p.ZeilenLeeren();
    ZeilenLaden(std::move(zeilen));
    p.Button_ParameterUebernehmenAusf(' ');
    if (roh)
        RohwerteHinterlegen(p, *roh);
    // The file's own values: a mark now shows what was edited since.
    p.MenuItem_MarkResClick();
    t_.Protokoll.Add("Parameterdatei in Bearbeitung: " + pfadText(*pfad));
    t_.TabControl1ChangeAuto(kSeiteParameter);
}

void ParameterDatei::MenuItem_BearbeiteteDateiSpeichernClick()
{
    if (bearbeitet_.empty()) {
        t_.Meldung("Info", kKeineBearbeitung);
        return;
    }
    const auto pfad = t_.dateidialoge().DateiSpeichern(kBearbeitetSpeichernTitel, kParDateiFilter,
                                                       pfadText(bearbeitet_), kParDateiEndung);
    if (!pfad)
        return;
    t_.Memo_Temp.SetLines(
        ParameterDateiZeilen(bearbeitetGeraet_, bearbeitetInfo_, t_.Parameter.StringGrid_Par));
    if (!t_.MemoTempSpeichern(*pfad))
        return;
    // The words behind the rows go beside, so a later send is exact.
    if (const DateiGeschrieben d = DateiSchreiben(RohwertePfad(*pfad), RohwerteText(t_.Parameter)); !d.ok) {
        t_.Meldung("Fehler", "Konnte Datei nicht schreiben: " + d.grund);
        return;
    }
    bearbeitet_ = *pfad;
    t_.Protokoll.Add("Bearbeitete Parameterdatei gespeichert: " + pfadText(*pfad));
}

} // namespace qxr

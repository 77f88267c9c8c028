#include "parameters/ParameterLesen.h"

#include "terminal/Terminal.h"

#include <string>

namespace qxr {

namespace {

constexpr int16_t kWiederholungen = 2;
constexpr int kSeiteParameter = 1;

uint16_t wort(const uint8_t* rahmen, size_t pos)
{
    return static_cast<uint16_t>(rahmen[pos] | rahmen[pos + 1] << 8);
}

std::string_view zeichen(const uint8_t* rahmen, size_t pos, size_t anzahl)
{
    return {reinterpret_cast<const char*>(rahmen + pos), anzahl};
}

} // namespace

ParameterLesen::ParameterLesen(Terminal& terminal)
    : t_(terminal), austausch_(terminal.Verkehr, terminal.IdleTimer_ParameterRx, kSchritt,
                               {.vorher = [this] { t_.TabControl1ChangeAuto(kSeiteParameter); },
                                .uebergehen = [this] { return fremdeAntwort(); },
                                // The fields stand at fixed places: a shorter frame would
                                // fill the row with what an earlier frame left in the buffer.
                                .mindestLaenge = parAntwort::LaengeMin,
                                .auswerten = [this](const Austausch::Rahmen&, int n) { antwortNehmen(n); },
                                .wiederholt = "Daten gesendet",
                                .aufgeben =
                                    [this] {
                                        t_.Verkehr.SatzSoll = 0;
                                        gescheitert();
                                    }})
{
}

bool ParameterLesen::Laeuft() const
{
    return austausch_.besitztLeitung();
}

void ParameterLesen::MenuItem_ParRxAlClick()
{
    nurBereiche_ = false;
    danach_ = nullptr;
    gescheitert_ = nullptr;
    starten();
}

void ParameterLesen::BereicheLesen(std::function<void()> danach, std::function<void()> gescheitert,
                                   std::string_view anlass)
{
    t_.Protokoll.Add(anlass);
    nurBereiche_ = true;
    danach_ = std::move(danach);
    gescheitert_ = std::move(gescheitert);
    starten();
}

void ParameterLesen::gescheitert()
{
    t_.Msg_KeineAntwort();
    danach_ = nullptr;
    if (auto g = std::move(gescheitert_)) {
        gescheitert_ = nullptr;
        g();
    }
}

bool ParameterLesen::starten()
{
    Datensatzverkehr& v = t_.Verkehr;
    v.SendeDatensatz[Datensatz::PosDaten] = 0;
    v.SendeDatensatz[Datensatz::PosDaten + 1] = 0;
    gespeichert_.reset();
    if (!austausch_.senden(par::kAnzahl, kAnfrageLaenge, Satztyp::ParameterLesen, Subcode::Keiner))
        return false;
    t_.ProzessMsgIni("Parameter laden");
    return true;
}

void ParameterLesen::IdleTimer_ParameterRxTimer()
{
    // Answers that come after the read has ended, or that belong to the
    // request that replaced it, are not parameters of this read.
    austausch_.schritt();
}

bool ParameterLesen::fremdeAntwort()
{
    Datensatzverkehr& v = t_.Verkehr;
    const int n = v.AntwortDatensatz[Datensatz::PosLaenge];
    // A short frame of another kind answers another request (a late
    // status answer of the identification): it must not spend a
    // repetition of this read.
    if (n >= Datensatz::LaengeMin && n < parAntwort::LaengeMin &&
        v.AntwortDatensatz[Datensatz::PosTyp] != Satztyp::ParameterLesen)
        return true;
    if (n < parAntwort::LaengeMin)
        return false; // the step reports it and asks again
    if (wort(v.AntwortDatensatz.data(), parAntwort::PosNummer) == static_cast<uint16_t>(v.SatzZaehler))
        return false;
    // Mostly the late answer to an earlier request. Counting it as the
    // answer asked for would skip a parameter and leave its row as it was.
    t_.Protokoll.Add(std::to_string(n) + " Bytes empfangen - Pruefsumme OK");
    ParameterSpeichern();
    return true;
}

void ParameterLesen::antwortNehmen(int n)
{
    Datensatzverkehr& v = t_.Verkehr;
    t_.Protokoll.Add(std::to_string(n) + " Bytes empfangen - Pruefsumme OK");
    ParameterSpeichern();
    ++v.SatzZaehler;
    if (v.SatzZaehler < v.SatzSoll) {
        v.SendeDatensatz[Datensatz::PosDaten] = static_cast<uint8_t>(v.SatzZaehler);
        v.PruefsummeSetzen();
        v.Wiederholungen = kWiederholungen;
        v.DatensatzWiederholen(); // the next number; not logged
        austausch_.warten();
        t_.ProzessMsgAkt(v.SatzZaehler);
        return;
    }
    v.SatzSoll = 0;
    if (!gespeichert_.all()) {
        gescheitert();
        return;
    }
    if (nurBereiche_) {
        nurBereiche_ = false;
        gescheitert_ = nullptr;
        if (auto danach = std::move(danach_))
            danach();
        return;
    }
    t_.Parameter.ParameterChangedOff();
    t_.Parameter.UebernahmeGeraeteTyp.clear(); // the grid holds the inverter's own set
    t_.Meldung("Info", "Parametersatz geladen");
}

bool ParameterLesen::ParameterSpeichern()
{
    const uint8_t* a = t_.Verkehr.AntwortDatensatz.data();
    const uint16_t nummer = wort(a, parAntwort::PosNummer);
    if (nummer >= par::kAnzahl)
        return false;
    gespeichert_.set(nummer);
    const int r = nummer + 1;
    const Geraeteparameter p{
        {wort(a, parAntwort::PosAttribut), wort(a, parAntwort::PosMinimal), wort(a, parAntwort::PosMaximal)},
        wort(a, parAntwort::PosWert),
        wort(a, parAntwort::PosDefault),
        std::string(zeichen(a, parAntwort::PosName, par::kNameLaenge)),
        std::string(zeichen(a, parAntwort::PosEinheit, par::kEinheitLaenge))};
    t_.Parameter.GeraeteparameterMerken(t_.Port.Verbindung, nummer, p);
    if (nurBereiche_)
        return true;

    ParameterZeileSetzen(t_.Parameter.StringGrid_Par, r, p);
    t_.Parameter.WortHinterlegen(r, p.wert);
    return true;
}

void ParameterZeileSetzen(StringGrid& g, int r, const Geraeteparameter& p)
{
    const uint16_t attribut = p.bereich.attribut;
    g.SetCells(par::kName, r, p.name);
    g.SetCells(par::kWert, r, Wert2Text(p.wert, attribut));
    g.SetCells(par::kEinheit, r, p.einheit);
    g.SetCells(par::kMinimal, r, Wert2Text(p.bereich.minimal, attribut));
    g.SetCells(par::kMaximal, r, Wert2Text(p.bereich.maximal, attribut));
    g.SetCells(par::kDefault, r, Wert2Text(p.standard, attribut));
    g.SetCells(par::kAttribut, r, Attribut2Text(attribut));
    g.SetCells(par::kMarke, r, par::kNichtMarkiert);
    for (int s : {par::kWertM1, par::kWertM2, par::kWertM3})
        g.SetCells(s, r, "");
}

} // namespace qxr

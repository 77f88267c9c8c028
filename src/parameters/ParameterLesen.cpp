#include "parameters/ParameterLesen.h"

#include "terminal/Terminal.h"

#include <string>

namespace qxr {

namespace {

constexpr int kAntwortZeit = 333;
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

ParameterLesen::ParameterLesen(Terminal& terminal) : t_(terminal)
{
    t_.IdleTimer_ParameterRx.setOnTimer([this] { IdleTimer_ParameterRxTimer(); });
}

bool ParameterLesen::Laeuft() const
{
    // The end of the read sets SatzSoll to 0; a later request takes over the
    // send buffer, the step and the bookkeeping, which ends it without a word.
    const Datensatzverkehr& v = t_.Verkehr;
    return v.AntwortHandler == kSchritt && v.SatzSoll == par::kAnzahl &&
           v.SendeDatensatz[Datensatz::PosTyp] == Satztyp::ParameterLesen;
}

void ParameterLesen::schrittEinsetzen()
{
    t_.Verkehr.IdleTimer_RxEnable();
    t_.Verkehr.AntwortHandler = {kSchritt, [this] { IdleTimer_ParameterRxTimer(); }};
    t_.IdleTimer_ParameterRx.arm(kAntwortZeit);
}

void ParameterLesen::MenuItem_ParRxAlClick()
{
    Datensatzverkehr& v = t_.Verkehr;
    v.SendeDatensatz[Datensatz::PosDaten] = 0;
    v.SendeDatensatz[Datensatz::PosDaten + 1] = 0;
    if (!v.DatensatzTx(par::kAnzahl, kAnfrageLaenge, Satztyp::ParameterLesen, Subcode::Keiner))
        return;
    schrittEinsetzen();
    t_.ProzessMsgIni("Parameter laden");
}

void ParameterLesen::IdleTimer_ParameterRxTimer()
{
    t_.IdleTimer_ParameterRx.stop();
    // Answers that come after the read has ended, or that belong to the
    // request that replaced it, are not parameters of this read.
    if (!Laeuft())
        return;
    t_.TabControl1ChangeAuto(kSeiteParameter);

    Datensatzverkehr& v = t_.Verkehr;
    const int n = v.AntwortLaenge();
    bool brauchbar = v.AntwortVorhanden(n);
    // The fields stand at fixed places: a shorter frame would fill the row
    // with what an earlier frame left in the buffer.
    if (brauchbar && n < parAntwort::LaengeMin) {
        t_.Protokoll.Add(std::to_string(n) + " Bytes empfangen - Fehler in Datensatz");
        brauchbar = false;
    }

    if (brauchbar) {
        t_.Protokoll.Add(std::to_string(n) + " Bytes empfangen - Pruefsumme OK");
        ParameterSpeichern();
        ++v.SatzZaehler;
        if (v.SatzZaehler < v.SatzSoll) {
            v.SendeDatensatz[Datensatz::PosDaten] = static_cast<uint8_t>(v.SatzZaehler);
            v.PruefsummeSetzen();
            v.Wiederholungen = kWiederholungen;
            v.DatensatzWiederholen(); // the next number; not logged
            schrittEinsetzen();
            t_.ProzessMsgAkt(v.SatzZaehler);
        } else {
            v.SatzSoll = 0;
            t_.Parameter.ParameterChangedOff();
            t_.Meldung("Info", "Parametersatz geladen");
        }
        return;
    }

    if (v.Wiederholungen <= 0) {
        v.SatzSoll = 0;
        t_.Msg_KeineAntwort();
        return;
    }
    --v.Wiederholungen;
    if (v.DatensatzWiederholen())
        t_.Protokoll.Add("Daten gesendet");
    schrittEinsetzen();
}

bool ParameterLesen::ParameterSpeichern()
{
    const uint8_t* a = t_.Verkehr.AntwortDatensatz.data();
    const uint16_t nummer = wort(a, parAntwort::PosNummer);
    if (nummer >= par::kAnzahl)
        return false;
    const int r = nummer + 1;
    const uint16_t attribut = wort(a, parAntwort::PosAttribut);

    StringGrid& g = t_.Parameter.StringGrid_Par;
    g.SetCells(par::kName, r, zeichen(a, parAntwort::PosName, par::kNameLaenge));
    g.SetCells(par::kWert, r, Wert2Text(wort(a, parAntwort::PosWert), attribut));
    g.SetCells(par::kEinheit, r, zeichen(a, parAntwort::PosEinheit, par::kEinheitLaenge));
    g.SetCells(par::kMinimal, r, Wert2Text(wort(a, parAntwort::PosMinimal), attribut));
    g.SetCells(par::kMaximal, r, Wert2Text(wort(a, parAntwort::PosMaximal), attribut));
    g.SetCells(par::kDefault, r, Wert2Text(wort(a, parAntwort::PosDefault), attribut));
    g.SetCells(par::kAttribut, r, Attribut2Text(attribut));
    g.SetCells(par::kMarke, r, par::kNichtMarkiert);
    for (int s : {par::kWertM1, par::kWertM2, par::kWertM3})
        g.SetCells(s, r, "");
    return true;
}

} // namespace qxr

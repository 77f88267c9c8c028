#include "parameters/ParameterSenden.h"

#include "terminal/Terminal.h"

#include <string>

namespace qxr {

namespace {

constexpr int kAntwortZeit = 333;
constexpr int16_t kWiederholungen = 2;
constexpr uint16_t kSatzAttribut = 0; // a set write sends no attribute

void wortSetzen(uint8_t* puffer, size_t pos, uint16_t wort)
{
    puffer[pos] = static_cast<uint8_t>(wort & 0xFF);
    puffer[pos + 1] = static_cast<uint8_t>(wort >> 8);
}

uint16_t wortAn(const uint8_t* puffer, size_t pos)
{
    return static_cast<uint16_t>(puffer[pos] | puffer[pos + 1] << 8);
}

} // namespace

ParameterSenden::ParameterSenden(Terminal& terminal) : t_(terminal)
{
    t_.IdleTimer_ParametersatzTx.setOnTimer([this] { IdleTimer_ParametersatzTxTimer(); });
    t_.IdleTimer_ParameterChanged.setOnTimer([this] { IdleTimer_ParameterChangedTimer(); });
}

bool ParameterSenden::zuSenden(int zeile, uint16_t& wert) const
{
    if (SendeModus != ' ' && t_.Parameter.StringGrid_Par.Cells(par::kMarke, zeile) != par::kMarkiert)
        return false;
    const auto w = t_.Parameter.ZellenWert(par::kWert, zeile);
    wert = w.wert;
    return w.ok;
}

void ParameterSenden::anfrageFuellen(int n, uint16_t attribut, uint16_t wert)
{
    uint8_t* s = t_.Verkehr.SendeDatensatz.data();
    wortSetzen(s, parSchreiben::PosNummer, static_cast<uint16_t>(n));
    wortSetzen(s, parSchreiben::PosAttribut, attribut);
    wortSetzen(s, parSchreiben::PosWert, wert);
}

void ParameterSenden::zeileAnkuendigen(int position, uint16_t wert)
{
    t_.Protokoll.Add("Zeile: " + std::to_string(position + 1) + " Adr: " + std::to_string(position) +
                     " Val: " + std::to_string(wert));
}

void ParameterSenden::satzSchrittEinsetzen()
{
    t_.Verkehr.IdleTimer_RxEnable();
    t_.Verkehr.AntwortHandler = {kSatzSchritt, [this] { IdleTimer_ParametersatzTxTimer(); }};
    t_.IdleTimer_ParametersatzTx.arm(kAntwortZeit);
}

bool ParameterSenden::satzLaeuft() const
{
    // The end sets SatzSoll to 0; another request takes over the step and
    // the bookkeeping. Either way an answer is no longer this write's.
    const Datensatzverkehr& v = t_.Verkehr;
    return v.AntwortHandler == kSatzSchritt && v.SatzSoll == parSchreiben::SatzZeilen;
}

void ParameterSenden::markeLoeschen()
{
    const int n = wortAn(t_.Verkehr.SendeDatensatz.data(), parSchreiben::PosNummer);
    t_.Parameter.StringGrid_Par.SetCells(par::kMarke, n + 1, par::kNichtMarkiert);
}

void ParameterSenden::ParameterSatzTx(char zeichen)
{
    SendeModus = zeichen;
    Datensatzverkehr& v = t_.Verkehr;
    if (!v.PortBereit()) {
        t_.Msg_PortNichtGeoeffnet();
        return;
    }
    t_.ProzessMsgIni("Parameter schreiben");

    for (int i = 0; i < parSchreiben::SatzZeilen; ++i) {
        uint16_t w = 0;
        if (!zuSenden(i + 1, w))
            continue;
        zeileAnkuendigen(i, w);
        anfrageFuellen(i, kSatzAttribut, w);
        v.DatensatzTx(parSchreiben::SatzZeilen, parSchreiben::Laenge, Satztyp::ParameterSchreiben,
                      Subcode::Keiner);
        v.SatzZaehler = static_cast<int16_t>(i);
        satzSchrittEinsetzen();
        return;
    }
    t_.Protokoll.Add("Keine markierten Parameter enthalten!");
    t_.Meldung("Info", "Keine markierten Parameter enthalten!");
}

void ParameterSenden::satzBeenden()
{
    t_.Verkehr.SatzSoll = 0;
    const std::string_view text =
        SendeModus == ' ' ? "Alle Parameter uebertragen" : "Alle markierten Parameter uebertragen";
    t_.Protokoll.Add(text);
    t_.Meldung("Info", text);
}

void ParameterSenden::IdleTimer_ParametersatzTxTimer()
{
    t_.IdleTimer_ParametersatzTx.stop();
    if (!satzLaeuft())
        return;

    Datensatzverkehr& v = t_.Verkehr;
    const int n = v.AntwortLaenge();
    if (v.AntwortVorhanden(n)) {
        t_.Protokoll.Add("  OK von Umrichter");
        markeLoeschen();
        ++v.SatzZaehler;
        if (v.SatzZaehler >= v.SatzSoll) {
            t_.Parameter.ParameterChangedOff();
            satzBeenden();
            return;
        }
        uint16_t w = 0;
        while (v.SatzZaehler < v.SatzSoll && v.SatzZaehler < parSchreiben::SatzZeilen) {
            if (zuSenden(v.SatzZaehler + 1, w))
                break;
            ++v.SatzZaehler;
        }
        if (v.SatzZaehler >= v.SatzSoll || v.SatzZaehler >= parSchreiben::SatzZeilen) {
            satzBeenden();
            return;
        }
        zeileAnkuendigen(v.SatzZaehler, w);
        t_.ProzessMsgAkt(v.SatzZaehler);
        anfrageFuellen(v.SatzZaehler, kSatzAttribut, w);
        v.PruefsummeSetzen();
        v.Wiederholungen = kWiederholungen;
        if (t_.Port.PortSchreiben(v.SendeDatensatz.data(), parSchreiben::Laenge + 1u)) {
            t_.Protokoll.Add("  Daten uebertragen");
            satzSchrittEinsetzen();
        }
        return;
    }

    if (v.Wiederholungen < 1) {
        v.SatzSoll = 0;
        t_.Msg_KeineAntwort();
        return;
    }
    --v.Wiederholungen;
    if (v.DatensatzWiederholen()) {
        t_.Protokoll.Add("Daten gesendet");
        satzSchrittEinsetzen();
    }
}

void ParameterSenden::ParameterUebetragen(int n, uint16_t attribut, uint16_t wert)
{
    Parametersatz& p = t_.Parameter;
    if (!p.ParameterChanged())
        p.ParAutoSichern();
    p.ParameterChangedOnn();

    Datensatzverkehr& v = t_.Verkehr;
    anfrageFuellen(n, attribut, wert);
    if (!v.PortBereit()) {
        // Kept marked for "Markierte Daten z.Umrichter schicken".
        p.StringGrid_Par.SetCells(par::kMarke, n + 1, par::kMarkiert);
        return;
    }
    if (v.DatensatzTx(0, parSchreiben::Laenge, Satztyp::ParameterSchreiben, Subcode::Keiner)) {
        v.IdleTimer_RxEnable();
        v.AntwortHandler = {kEinzelSchritt, [this] { IdleTimer_ParameterChangedTimer(); }};
        t_.IdleTimer_ParameterChanged.arm(kAntwortZeit);
    }
}

void ParameterSenden::IdleTimer_ParameterChangedTimer()
{
    // The timer runs from the write until its end. Once it has ended, or
    // another request has taken over, answers and retries are not its own.
    Datensatzverkehr& v = t_.Verkehr;
    if (!(v.AntwortHandler == kEinzelSchritt) || !t_.IdleTimer_ParameterChanged.enabled()) {
        t_.IdleTimer_ParameterChanged.stop();
        return;
    }
    const int n = v.AntwortLaenge();
    if (v.AntwortVorhanden(n)) {
        t_.IdleTimer_ParameterChanged.stop();
        t_.Protokoll.Add("Parameter abgespeichert");
        markeLoeschen();
        v.SatzSoll = 0;
        return;
    }
    if (v.Wiederholungen > 0) {
        --v.Wiederholungen;
        if (v.DatensatzWiederholen()) {
            v.IdleTimer_RxEnable();
            v.AntwortHandler = {kEinzelSchritt, [this] { IdleTimer_ParameterChangedTimer(); }};
            t_.IdleTimer_ParameterChanged.start();
        }
        return;
    }
    t_.IdleTimer_ParameterChanged.stop();
    t_.Msg_KeineAntwort();
    v.SatzSoll = 0;
}

} // namespace qxr

#include "parameters/ParameterSenden.h"

#include "terminal/Terminal.h"

#include <string>

namespace qxr {

namespace {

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

ParameterSenden::ParameterSenden(Terminal& terminal)
    : t_(terminal),
      satz_(terminal.Verkehr, terminal.IdleTimer_ParametersatzTx, kSatzSchritt,
            {.auswerten = [this](const Austausch::Rahmen&, int) { satzAntwort(); },
             .wiederholt = "Daten gesendet",
             .aufgeben =
                 [this] {
                     t_.Verkehr.SatzSoll = 0;
                     t_.Msg_KeineAntwort();
                 }}),
      einzel_(terminal.Verkehr, terminal.IdleTimer_ParameterChanged, kEinzelSchritt,
              {.auswerten =
                   [this](const Austausch::Rahmen&, int) {
                       t_.Protokoll.Add("Parameter abgespeichert");
                       markeLoeschen();
                       t_.Verkehr.SatzSoll = 0;
                   },
               .wiederholt = {},
               .aufgeben =
                   [this] {
                       t_.Msg_KeineAntwort();
                       t_.Verkehr.SatzSoll = 0;
                   }})
{
}

std::string ParameterSenden::GeraeteFrage() const
{
    const std::string& datei = t_.Parameter.UebernahmeGeraeteTyp;
    const std::string geraet = GeraeteTypAnzeige(t_.Geraetedaten);
    if (datei.empty() || geraet.empty() || datei == geraet)
        return {};
    return "Die uebernommenen Parameter stammen aus einer Datei eines anderen Geraetetyps.\n"
           "Geraetetyp der Datei: " + datei + "\nGeraetetyp des Umrichters: " + geraet + "\nTrotzdem senden?";
}

void ParameterSenden::MenuItem_SendenClick(char zeichen)
{
    // Without an open port ParameterSatzTx says so; there is nothing to ask.
    if (t_.Port.PortOffen) {
        const std::string frage = GeraeteFrage();
        Rueckfrage* r = t_.rueckfrage();
        if (!frage.empty() && r && !r->JaNeinFragen("Anderer Geraetetyp", frage)) {
            t_.Protokoll.Add("Senden abgebrochen: Parameter eines anderen Geraetetyps");
            return;
        }
    }
    ParameterSatzTx(zeichen);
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
        if (satz_.senden(parSchreiben::SatzZeilen, parSchreiben::Laenge, Satztyp::ParameterSchreiben,
                         Subcode::Keiner))
            v.SatzZaehler = static_cast<int16_t>(i);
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
    satz_.schritt();
}

void ParameterSenden::satzAntwort()
{
    Datensatzverkehr& v = t_.Verkehr;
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
    // The next row as a repetition of the same request: the write keeps
    // the line. A refused write is repeated by the time-out like a lost one.
    if (v.DatensatzWiederholen())
        t_.Protokoll.Add("  Daten uebertragen");
    satz_.warten();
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
    einzel_.senden(0, parSchreiben::Laenge, Satztyp::ParameterSchreiben, Subcode::Keiner);
}

void ParameterSenden::IdleTimer_ParameterChangedTimer()
{
    einzel_.schritt();
}

} // namespace qxr

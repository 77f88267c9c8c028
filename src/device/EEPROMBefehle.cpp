#include "device/EEPROMBefehle.h"

#include "device/Textanzeige.h"
#include "terminal/Terminal.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace qxr {

namespace {

constexpr int kSeiteGeraet = 6;

constexpr uint8_t kLaengeBefehl = 4;
constexpr uint8_t kLaengeBereich = 5; // range in byte 5
constexpr size_t kPosBereich = Datensatz::PosDaten;



// A device text the user may write: its code, where it is kept, the
// dialog's label, and how the answers to writing and reading it are shown.
struct Geraetetext {
    uint8_t code;
    Geraetetexte::Slot slot;
    const char* beschriftung;
    const char* name; // "<name> geschrieben"
};

constexpr Geraetetext kTexte[] = {
    {Subcode::Betreiber, Geraetetexte::kBetreiber, "Betreiber:", "Betreiber"},
    {Subcode::Anlage, Geraetetexte::kAnlage, "Anlage:", "Anlage"},
    {Subcode::Kommission, Geraetetexte::kKommission, "Kommission:", "Kommission"},
    {Subcode::GeraeteNr, Geraetetexte::kGeraeteNr, "Ger\xE4tenummer:", "Geraetenummer"},
    {Subcode::SoNummer, Geraetetexte::kSoNummer, "Extranummer:", "So-Nummer"},
};

const Geraetetext* geraetetext(uint8_t code)
{
    const auto* g = std::find_if(std::begin(kTexte), std::end(kTexte),
                                 [code](const Geraetetext& x) { return x.code == code; });
    return g == std::end(kTexte) ? nullptr : g;
}

std::string_view ohneEndBlanks(std::string_view s)
{
    const size_t ende = s.find_last_not_of(' ');
    return ende == std::string_view::npos ? std::string_view() : s.substr(0, ende + 1);
}

} // namespace

EEPROMBefehle::EEPROMBefehle(Terminal& t)
    : t_(t),
      austausch_(t.Verkehr, t.IdleTimer_EEPROM, kSchritt,
                 {.vorher = [this] { t_.TabControl1ChangeAuto(kSeiteGeraet); },
                  .uebergehen = [this] { return fremdeAntwort(); },
                  .auswerten =
                      [this](const Rahmen& a, int) {
                          antwortZeigen(a);
                          ++t_.Verkehr.SatzZaehler;
                      },
                  .aufgeben = [this] { t_.Verkehr.SatzSoll = 0; },
                  .spaeteAntwort = true})
{
}

void EEPROMBefehle::MenuItem_WrBetrClick()
{
    TextEingeben(Subcode::Betreiber);
}

void EEPROMBefehle::MenuItem_WrAnlNrClick()
{
    TextEingeben(Subcode::Anlage);
}

void EEPROMBefehle::MenuItem_WRKommClick()
{
    TextEingeben(Subcode::Kommission);
}

void EEPROMBefehle::MenuItem_GerNrClick()
{
    TextEingeben(Subcode::GeraeteNr);
}

void EEPROMBefehle::MenuItem_ExNrClick()
{
    TextEingeben(Subcode::SoNummer);
}

void EEPROMBefehle::MenuItem_PrgEinClick()
{
    befehlSenden(kLaengeBefehl, Satztyp::InitModus, Subcode::InitEin);
}

void EEPROMBefehle::MenuItem_PrgAusClick()
{
    befehlSenden(kLaengeBefehl, Satztyp::InitModus, Subcode::InitAus);
}

void EEPROMBefehle::MenuItem_EEInitClick()
{
    befehlSenden(kLaengeBefehl, Satztyp::EEPROMInit, Subcode::EEPROMInit);
}

void EEPROMBefehle::NullabgleichClick()
{
    befehlSenden(kLaengeBefehl, Satztyp::Abgleich, Subcode::Nullabgleich);
}

void EEPROMBefehle::BereichsabgleichClick(uint8_t bereich)
{
    t_.Verkehr.SendeDatensatz[kPosBereich] = bereich;
    befehlSenden(kLaengeBereich, Satztyp::Abgleich, Subcode::Bereichsabgleich);
}

void EEPROMBefehle::AbgleichdatenSpeichernClick()
{
    befehlSenden(kLaengeBefehl, Satztyp::Abgleich, Subcode::AbgleichSpeichern);
}

void EEPROMBefehle::TextEingeben(uint8_t code)
{
    const Geraetetext* g = geraetetext(code);
    if (g == nullptr)
        return;
    if (!t_.Verkehr.PortBereit()) {
        t_.Msg_PortNichtGeoeffnet();
        return;
    }
    Texteingabe* eingabe = t_.texteingabe();
    if (eingabe == nullptr)
        return; // no dialog: as cancelled
    // A copy: the timers run on while the dialog is open and may rewrite
    // the slot.
    const std::string vorschlag(ohneEndBlanks(t_.Geraetedaten[g->slot]));
    const Texteingabe::Ergebnis e = eingabe->TextEingeben(g->beschriftung, vorschlag);
    if (e.ok)
        EEStringWrite(code, e.text, e.geaendert);
}

void EEPROMBefehle::EEStringWrite(uint8_t code, std::string_view text, bool geaendert)
{
    const Geraetetext* g = geraetetext(code);
    if (g == nullptr)
        return;
    text = text.substr(0, textSchreiben::TextLaenge);
    if (text.empty() || !geaendert)
        return;
    std::string feld(text);
    feld.resize(textSchreiben::TextLaenge, ' ');
    std::memcpy(t_.Verkehr.SendeDatensatz.data() + textSchreiben::PosText, feld.data(), feld.size());
    // Kept before the inverter confirms it, but only once it went out: a
    // request refused for want of a port leaves the device's text as it was.
    if (befehlSenden(textSchreiben::Laenge, Satztyp::TextSchreiben, code))
        t_.Geraetedaten[g->slot] = feld;
}

bool EEPROMBefehle::befehlSenden(uint8_t laenge, uint8_t typ, uint8_t subcode)
{
    return austausch_.senden(0, laenge, typ, subcode);
}

void EEPROMBefehle::IdleTimer_EEPROMTimer()
{
    // Once the command is answered or given up, or another request has
    // taken the line, a stray frame repeats no command: an EEPROM
    // initialisation or a calibration must not run again.
    austausch_.schritt();
}

bool EEPROMBefehle::fremdeAntwort() const
{
    const Datensatzverkehr& v = t_.Verkehr;
    const auto& a = v.AntwortDatensatz;
    if (a[Datensatz::PosLaenge] < Datensatz::LaengeMin)
        return false; // the step reports it
    const uint8_t typ = a[Datensatz::PosTyp];
    switch (typ) {
    case Satztyp::InitModus:
    case Satztyp::EEPROMInit:
    case Satztyp::TextSchreiben:
    case Satztyp::Abgleich:
        return typ != v.SendeDatensatz[Datensatz::PosTyp];
    case Satztyp::StatusAntwort:
    case Satztyp::TextLesen:
    case Satztyp::GeraeteTyp:
    case Satztyp::PrgVersion:
    case Satztyp::DspVersion:
        return true;
    default:
        // The event log's answers; any other type is taken, as the
        // command's answer is shown by the type it was sent with.
        return typ >= Satztyp::EreignisStatus && typ <= Satztyp::EreignisReset;
    }
}

void EEPROMBefehle::antwortZeigen(const Rahmen& a)
{
    Memo& system = t_.System;
    const uint8_t subcode = a[Datensatz::PosSubcode];
    switch (t_.Verkehr.SendeDatensatz[Datensatz::PosTyp]) {
    case Satztyp::InitModus:
        if (subcode == Subcode::InitEin)
            system.Add("EEPROM-Initialisierungsmodus aktiviert!");
        else if (subcode == Subcode::InitAus)
            system.Add("EEPROM-Initialisierungsmodus zurueckgesetzt!");
        else if (subcode == Subcode::Verweigert)
            system.Add("EEPROM-Initialisierungsmodus konnte nicht aktviert werden!");
        return;
    case Satztyp::EEPROMInit:
        if (subcode == Subcode::EEPROMInit)
            system.Add("EEPROM-Initialisiert!");
        return;
    case Satztyp::TextSchreiben: {
        const Geraetetext* g = geraetetext(subcode);
        std::string zeile = g ? g->name : subcode == Subcode::EEVersion ? "EEPROM-Version" : "";
        zeile += " geschrieben";
        system.Add(zeile);
        return;
    }
    case Satztyp::Abgleich:
        if (subcode == Subcode::Bereichsabgleich) {
            std::string zeile = "Bereichsabgleich ";
            zeile += std::to_string(a[kPosBereich]);
            system.Add(zeile);
        }
        else if (subcode == Subcode::Nullabgleich)
            system.Add("Nullabgleich");
        else if (subcode == Subcode::AbgleichSpeichern)
            system.Add("Abgleichwerte abspeichern");
        return;
    default:
        return;
    }
}

} // namespace qxr

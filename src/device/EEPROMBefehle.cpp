#include "device/EEPROMBefehle.h"

#include "conversion/Zeichensatz.h"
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
                  .aufgeben =
                      [this] {
                          t_.Verkehr.SatzSoll = 0;
                          t_.Besuch.Befehl(art_, befehl_, "keine Antwort vom Umrichter", vorher_, nachher_);
                      },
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

// The mode only switches: nothing the drive keeps changes, nothing is kept
// first.
void EEPROMBefehle::MenuItem_PrgEinClick()
{
    befehlMerken("Initialisierungsmodus ein");
    befehlSenden(kLaengeBefehl, Satztyp::InitModus, Subcode::InitEin);
}

void EEPROMBefehle::MenuItem_PrgAusClick()
{
    befehlMerken("Initialisierungsmodus aus");
    befehlSenden(kLaengeBefehl, Satztyp::InitModus, Subcode::InitAus);
}

// The initialisation puts the drive's set back to its defaults and empties
// its event log: in a visit both are kept first.
void EEPROMBefehle::MenuItem_EEInitClick()
{
    t_.Besuch.VorAenderung([this] {
        t_.Besuch.VorEreignisLoeschen([this] {
            befehlMerken("EEPROM-Initialisieren");
            befehlSenden(kLaengeBefehl, Satztyp::EEPROMInit, Subcode::EEPROMInit);
        });
    });
}

void EEPROMBefehle::NullabgleichClick()
{
    t_.Besuch.VorAenderung([this] {
        befehlMerken("Nullabgleich durchf\xFChren");
        befehlSenden(kLaengeBefehl, Satztyp::Abgleich, Subcode::Nullabgleich);
    });
}

void EEPROMBefehle::BereichsabgleichClick(uint8_t bereich)
{
    t_.Besuch.VorAenderung([this, bereich] {
        befehlMerken("Bereichsabgleich " + std::to_string(bereich) + " durchf\xFChren");
        t_.Verkehr.SendeDatensatz[kPosBereich] = bereich;
        befehlSenden(kLaengeBereich, Satztyp::Abgleich, Subcode::Bereichsabgleich);
    });
}

void EEPROMBefehle::AbgleichdatenSpeichernClick()
{
    t_.Besuch.VorAenderung([this] {
        befehlMerken("Abgleichdaten abspeichern");
        befehlSenden(kLaengeBefehl, Satztyp::Abgleich, Subcode::AbgleichSpeichern);
    });
}

void EEPROMBefehle::befehlMerken(std::string befehl, std::string_view vorher, std::string_view nachher)
{
    art_ = vorher.empty() && nachher.empty() ? besuchsart::Befehl : besuchsart::Geraetetext;
    befehl_ = std::move(befehl);
    vorher_ = vorher;
    nachher_ = nachher;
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
    t_.Besuch.VorAenderung([this, g, code, feld] {
        befehlMerken(g->name, OhneBlanksAmEnde(t_.Geraetedaten[g->slot]), OhneBlanksAmEnde(feld));
        std::memcpy(t_.Verkehr.SendeDatensatz.data() + textSchreiben::PosText, feld.data(), feld.size());
        // Kept before the inverter confirms it, but only once it went out: a
        // request refused for want of a port leaves the device's text as it was.
        if (befehlSenden(textSchreiben::Laenge, Satztyp::TextSchreiben, code))
            t_.Geraetedaten[g->slot] = feld;
    });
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
    const std::string zeile = antwortZeile(a);
    if (zeile.empty())
        return;
    t_.System.Add(zeile);
    t_.Besuch.Befehl(art_, befehl_, zeile, vorher_, nachher_);
    // The drive's set is back at its defaults: what a read kept of it is old.
    if (t_.Verkehr.SendeDatensatz[Datensatz::PosTyp] == Satztyp::EEPROMInit &&
        a[Datensatz::PosSubcode] == Subcode::EEPROMInit)
        t_.Besuch.SatzVeraltet();
}

std::string EEPROMBefehle::antwortZeile(const Rahmen& a) const
{
    const uint8_t subcode = a[Datensatz::PosSubcode];
    switch (t_.Verkehr.SendeDatensatz[Datensatz::PosTyp]) {
    case Satztyp::InitModus:
        if (subcode == Subcode::InitEin)
            return "EEPROM-Initialisierungsmodus aktiviert!";
        if (subcode == Subcode::InitAus)
            return "EEPROM-Initialisierungsmodus zurueckgesetzt!";
        if (subcode == Subcode::Verweigert)
            return "EEPROM-Initialisierungsmodus konnte nicht aktviert werden!";
        return {};
    case Satztyp::EEPROMInit:
        return subcode == Subcode::EEPROMInit ? "EEPROM-Initialisiert!" : "";
    case Satztyp::TextSchreiben: {
        const Geraetetext* g = geraetetext(subcode);
        std::string zeile = g ? g->name : subcode == Subcode::EEVersion ? "EEPROM-Version" : "";
        zeile += " geschrieben";
        return zeile;
    }
    case Satztyp::Abgleich:
        if (subcode == Subcode::Bereichsabgleich)
            return "Bereichsabgleich " + std::to_string(a[kPosBereich]);
        if (subcode == Subcode::Nullabgleich)
            return "Nullabgleich";
        if (subcode == Subcode::AbgleichSpeichern)
            return "Abgleichwerte abspeichern";
        return {};
    default:
        return {};
    }
}

} // namespace qxr

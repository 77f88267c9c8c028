#include "eventlog/Ereignisabfrage.h"

#include "eventlog/Ereigniseintrag.h"
#include "terminal/Terminal.h"

#include <cstdio>
#include <string>

namespace qxr {

namespace {


bool eintrag(uint8_t typ)
{
    return typ == Satztyp::EreignisLesen || typ == Satztyp::EreignisEintrag2 || typ == Satztyp::EreignisFolge;
}

std::string anzahlText(uint8_t anzahl)
{
    char text[8];
    std::snprintf(text, sizeof text, "%3u", static_cast<unsigned>(anzahl));
    return "Anzahl Ereignis-Eintraege=" + std::string(text);
}

} // namespace

Ereignisabfrage::Ereignisabfrage(Terminal& t)
    : t_(t),
      austausch_(t.Verkehr, t.IdleTimer_EreignisAbfrage, kSchritt,
                 {.vorher = [this] { t_.TabControl1ChangeAuto(Ereignisanzeige::kSeite); },
                  // A frame that is no entry carries no entry number: the
                  // query waits on for its own answer.
                  .uebergehen = [this] { return eintraegeAbfrage() && fremdeAntwort(); },
                  .auswerten = [this](const Austausch::Rahmen& a,
                                      int n) { antwortVerarbeiten(a, static_cast<size_t>(n)); },
                  .wiederholt = "Ereignis-Abfrage wiederholt!",
                  .aufgeben =
                      [this] {
                          beenden();
                          t_.Msg_KeineAntwort();
                      }})
{
}

void Ereignisabfrage::MenuItem_EreignlogStatusClick()
{
    anfragen(Satztyp::EreignisStatus, 0);
}

void Ereignisabfrage::MenuItem_EreignlogEintraegeClick()
{
    anfragen(Satztyp::EreignisLesen, kEintraegeSoll);
}

void Ereignisabfrage::MenuItem_EreignlogAlleClick()
{
    anfragen(Satztyp::EreignisAlleLesen, kEintraegeSoll);
}

void Ereignisabfrage::MenuItem_EreignlogLoeschenClick()
{
    anfragen(Satztyp::EreignisLoeschen, 0);
}

void Ereignisabfrage::anfragen(uint8_t typ, int16_t satzSoll)
{
    austausch_.senden(static_cast<uint16_t>(satzSoll), kAnfrageLaenge, typ, Subcode::Keiner);
}

void Ereignisabfrage::beenden()
{
    t_.Verkehr.SatzSoll = 0;
    austausch_.beenden();
}

bool Ereignisabfrage::Laeuft() const
{
    return austausch_.besitztLeitung();
}

bool Ereignisabfrage::eintraegeAbfrage() const
{
    switch (t_.Verkehr.SendeDatensatz[Datensatz::PosTyp]) {
    case Satztyp::EreignisLesen:
    case Satztyp::EreignisFolge:
    case Satztyp::EreignisAlleLesen:
    case Satztyp::EreignisAlleFolge:
        return true;
    default:
        return false;
    }
}

bool Ereignisabfrage::fremdeAntwort() const
{
    const auto& a = t_.Verkehr.AntwortDatensatz;
    if (a[Datensatz::PosLaenge] < Datensatz::LaengeMin)
        return false;
    const uint8_t typ = a[Datensatz::PosTyp];
    return !eintrag(typ) && typ != Satztyp::EreignisReset;
}

void Ereignisabfrage::IdleTimer_EreignisAbfrageTimer()
{
    austausch_.schritt();
}

void Ereignisabfrage::antwortVerarbeiten(const Austausch::Rahmen& rahmen, size_t laenge)
{
    Datensatzverkehr& v = t_.Verkehr;
    const uint8_t* a = rahmen.data();
    const uint8_t typ = a[Datensatz::PosTyp];
    const uint8_t nummer = a[eintragAntwort::PosNummer];
    const uint8_t gesendet = v.SendeDatensatz[Datensatz::PosTyp];
    const bool alle = gesendet == Satztyp::EreignisAlleLesen || gesendet == Satztyp::EreignisAlleFolge;
    Ereignisanzeige& anzeige = t_.Ereignisse;

    if (typ == Satztyp::EreignisStatus) {
        const uint8_t anzahl = laenge >= eintragAntwort::PosAnzahl ? a[eintragAntwort::PosAnzahl] : 0;
        t_.Meldung("Ereignislog-Status", anzahlText(anzahl));
    } else if (eintrag(typ)) {
        if (gesendet == Satztyp::EreignisLesen || gesendet == Satztyp::EreignisAlleLesen)
            anzeige.MenuItem_EreignislogFensterClrClick();
        if (nummer <= eintragAntwort::LetzteMitZeile && anzeige.ZeileAnfuegen())
            anzeige.EintragSchreiben(Antwort2Eintrag(a, laenge));
    } else if (typ == Satztyp::EreignisLoeschen) {
        t_.Meldung("Ereignislog-Info", "Ereignisspeicher geloescht!");
    } else if (typ == Satztyp::EreignisReset) {
        t_.Meldung("Ereignislog-Info", "Ereignisspeicher resetet!");
        // The log is empty now; its byte 4 is no entry number whose
        // message would replace this one.
        if (eintraegeAbfrage()) {
            beenden();
            return;
        }
    }

    ++v.SatzZaehler;
    if (v.SatzZaehler >= v.SatzSoll) {
        beenden();
        return;
    }
    if (nummer >= Eintragsnummer::Ende) {
        beenden();
        t_.Meldung("Ereignislog-Info", v.SatzZaehler > 1 ? "Alle Ereigniseintraege uebertragen"
                                                         : "Keine Ereigniseintraege vorhanden");
        return;
    }
    if (!austausch_.folgeSenden(alle ? Satztyp::EreignisAlleFolge : Satztyp::EreignisFolge, Subcode::Keiner))
        beenden();
}

} // namespace qxr

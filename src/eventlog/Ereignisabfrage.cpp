#include "eventlog/Ereignisabfrage.h"

#include "eventlog/Ereigniseintrag.h"
#include "terminal/Terminal.h"

#include <cstdio>
#include <string>

namespace qxr {

namespace {

constexpr int16_t kWiederholungen = 2;
constexpr int kNeustarts = 2;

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
                  // Another request's answer, or an entry the walk has had:
                  // the query waits on for its own answer.
                  .uebergehen = [this] { return fremdeAntwort(); },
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
    naechsteNummer_ = 0;
    neustarts_ = 0;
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
    const Datensatzverkehr& v = t_.Verkehr;
    const auto& a = v.AntwortDatensatz;
    if (a[Datensatz::PosLaenge] < Datensatz::LaengeMin)
        return false; // the step reports it
    const uint8_t typ = a[Datensatz::PosTyp];
    if (typ == Satztyp::EreignisReset)
        return false;
    switch (v.SendeDatensatz[Datensatz::PosTyp]) {
    case Satztyp::EreignisStatus:
    case Satztyp::EreignisLoeschen:
        return typ != v.SendeDatensatz[Datensatz::PosTyp];
    default:
        return !eintrag(typ) || a[eintragAntwort::PosNummer] < naechsteNummer_;
    }
}

bool Ereignisabfrage::eintragVerpasst(uint8_t nummer) const
{
    if (nummer == naechsteNummer_)
        return false;
    if (nummer < Eintragsnummer::Ende)
        return true;
    // The end answers a next-entry request that went out again: the
    // device may have given the entry it still owed to the repetition.
    const Datensatzverkehr& v = t_.Verkehr;
    const uint8_t gesendet = v.SendeDatensatz[Datensatz::PosTyp];
    return (gesendet == Satztyp::EreignisFolge || gesendet == Satztyp::EreignisAlleFolge) &&
           v.Wiederholungen < kWiederholungen;
}

bool Ereignisabfrage::vonVorn()
{
    if (neustarts_ >= kNeustarts)
        return false;
    ++neustarts_;
    const uint8_t gesendet = t_.Verkehr.SendeDatensatz[Datensatz::PosTyp];
    const bool alle = gesendet == Satztyp::EreignisAlleLesen || gesendet == Satztyp::EreignisAlleFolge;
    t_.Protokoll.Add("Ereigniseintrag fehlt - Abfrage von vorn");
    naechsteNummer_ = 0;
    return austausch_.senden(static_cast<uint16_t>(kEintraegeSoll), kAnfrageLaenge,
                             alle ? Satztyp::EreignisAlleLesen : Satztyp::EreignisLesen, Subcode::Keiner);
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
        if (eintragVerpasst(nummer)) {
            if (!vonVorn()) {
                beenden();
                t_.Msg_KeineAntwort();
            }
            return;
        }
        ++naechsteNummer_;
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

#include "eventlog/Ereignisabfrage.h"

#include "eventlog/Ereigniseintrag.h"
#include "terminal/Terminal.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace qxr {

namespace {

constexpr int kNeustarts = 2;
// Time-outs an answer still due may take: as long as a request with its
// repetitions waits.
constexpr int kWartezeiten = 3;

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
    : t_(t), austausch_(t.Verkehr, t.IdleTimer_EreignisAbfrage, kSchritt,
                        {.vorher = [this] { t_.TabControl1ChangeAuto(Ereignisanzeige::kSeite); },
                         // Another request's answer, or an entry the walk has had:
                         // the query waits on for its own answer.
                         .uebergehen = [this] { return uebergehen(); },
                         .auswerten = [this](const Austausch::Rahmen& a,
                                             int n) { antwortVerarbeiten(a, static_cast<size_t>(n)); },
                         .wiederholt = "Ereignis-Abfrage wiederholt!",
                         .aufgeben = [this] { zeitAbgelaufen(); },
                         // Another request took the line: a clearing that waited
                         // for the log is not done.
                         .abgeloest =
                             [this] {
                                 if (fuerSicherung_) {
                                     fuerSicherung_ = false;
                                     t_.Besuch.EreignisleseAbgeloest();
                                 }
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
    t_.Besuch.VorEreignisLoeschen([this] { anfragen(Satztyp::EreignisLoeschen, 0); });
}

void Ereignisabfrage::EintraegeFuerSicherung()
{
    anfragen(Satztyp::EreignisLesen, kEintraegeSoll);
    fuerSicherung_ = true;
}

void Ereignisabfrage::eintraegeEnde(bool vollstaendig)
{
    if (!fuerSicherung_)
        return;
    fuerSicherung_ = false;
    t_.Besuch.EreignisleseEnde(vollstaendig);
}

void Ereignisabfrage::anfragen(uint8_t typ, int16_t satzSoll)
{
    // A query the user starts ends a read for the visit's copy.
    eintraegeEnde(false);
    neustarts_ = 0;
    bekannt_ = 0;
    if (typ == Satztyp::EreignisLesen || typ == Satztyp::EreignisAlleLesen) {
        durchlaufBeginnen(typ);
        return;
    }
    ausstehend_ = Ausstehend::Nichts;
    austausch_.senden(static_cast<uint16_t>(satzSoll), kAnfrageLaenge, typ, Subcode::Keiner);
}

bool Ereignisabfrage::durchlaufBeginnen(uint8_t typ)
{
    naechsteNummer_ = 0;
    antworten_ = 0;
    fehlend_ = 0;
    ausstehend_ = Ausstehend::Nichts;
    geschriebenBeiStart_ = t_.Verkehr.Geschrieben;
    geschriebenVorFolge_ = t_.Verkehr.Geschrieben;
    return austausch_.senden(static_cast<uint16_t>(kEintraegeSoll), kAnfrageLaenge, typ, Subcode::Keiner);
}

void Ereignisabfrage::beenden()
{
    ausstehend_ = Ausstehend::Nichts;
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

bool Ereignisabfrage::uebergehen()
{
    const Datensatzverkehr& v = t_.Verkehr;
    const auto& a = v.AntwortDatensatz;
    if (a[Datensatz::PosLaenge] < Datensatz::LaengeMin)
        return false; // the step reports it
    const uint8_t typ = a[Datensatz::PosTyp];
    if (typ == Satztyp::EreignisReset)
        return false;
    if (!eintraegeAbfrage())
        return typ != v.SendeDatensatz[Datensatz::PosTyp];
    if (!eintrag(typ))
        return true;
    const uint8_t nummer = a[eintragAntwort::PosNummer];
    const bool ende = nummer >= Eintragsnummer::Ende;
    // Answers come in the order of the requests, and every request of a
    // walk before its first entry asks for entry 0: any other entry is an
    // earlier walk's. The log does not shrink while it is read, so an end
    // before the entries an earlier walk had is that walk's too.
    if ((naechsteNummer_ == 0 && !ende && nummer != 0) || (ende && naechsteNummer_ < bekannt_))
        return true;
    ++antworten_;
    if (ausstehend_ != Ausstehend::Nichts)
        return false; // counted off in the step
    return !ende && nummer < naechsteNummer_;
}

uint32_t Ereignisabfrage::unbeantwortet() const
{
    const uint32_t gesendet = t_.Verkehr.Geschrieben - geschriebenBeiStart_;
    const uint32_t erledigt = antworten_ + fehlend_;
    return gesendet > erledigt ? gesendet - erledigt : 0;
}

bool Ereignisabfrage::endeGewiss() const
{
    // Each next-entry request moves the device on by one entry: as many of
    // them as entries taken put the end right after the last of them.
    const uint32_t folgen = naechsteNummer_ == 0 ? 0 : t_.Verkehr.Geschrieben - geschriebenVorFolge_;
    return folgen <= naechsteNummer_ || unbeantwortet() == 0;
}

void Ereignisabfrage::ausstehendAbwarten(Ausstehend was, uint32_t fehlend)
{
    ausstehend_ = was;
    fehlend_ = fehlend;
    wartezeiten_ = 0;
    // Repeating would only put another answer on the line to wait for.
    t_.Verkehr.Wiederholungen = 0;
    ausstehendPruefen(false);
}

void Ereignisabfrage::ausstehendPruefen(bool ueberfaellig)
{
    if (unbeantwortet() > 0 && !ueberfaellig) {
        austausch_.warten();
        return;
    }
    const Ausstehend was = ausstehend_;
    ausstehend_ = Ausstehend::Nichts;
    if (was == Ausstehend::Ende && !ueberfaellig) {
        endeMelden();
        return;
    }
    // An entry was skipped, or an answer due never came and the entry it
    // carried may be missing.
    if (!vonVorn())
        abbrechen();
}

void Ereignisabfrage::zeitAbgelaufen()
{
    if (ausstehend_ != Ausstehend::Nichts) {
        ausstehendPruefen(++wartezeiten_ >= kWartezeiten);
        return;
    }
    if (t_.Verkehr.SendeDatensatz[Datensatz::PosTyp] == Satztyp::EreignisLoeschen)
        t_.Besuch.Befehl(besuchsart::Befehl, "Eintraege loeschen", "keine Antwort vom Umrichter");
    abbrechen();
}

void Ereignisabfrage::abbrechen()
{
    beenden();
    t_.Msg_KeineAntwort();
    eintraegeEnde(false);
}

void Ereignisabfrage::endeMelden()
{
    beenden();
    t_.Meldung("Ereignislog-Info",
               keineEintraege_ ? "Keine Ereigniseintraege vorhanden" : "Alle Ereigniseintraege uebertragen");
    eintraegeEnde(true);
}

bool Ereignisabfrage::vonVorn()
{
    if (neustarts_ >= kNeustarts)
        return false;
    ++neustarts_;
    const uint8_t gesendet = t_.Verkehr.SendeDatensatz[Datensatz::PosTyp];
    const bool alle = gesendet == Satztyp::EreignisAlleLesen || gesendet == Satztyp::EreignisAlleFolge;
    t_.Protokoll.Add("Ereigniseintrag fehlt - Abfrage von vorn");
    bekannt_ = std::max(bekannt_, naechsteNummer_);
    return durchlaufBeginnen(alle ? Satztyp::EreignisAlleLesen : Satztyp::EreignisLesen);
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
        if (ausstehend_ != Ausstehend::Nichts) {
            ausstehendPruefen(false);
            return;
        }
        if (nummer < Eintragsnummer::Ende && nummer != naechsteNummer_) {
            // The entries in between were skipped: their answers are lost.
            if (neustarts_ >= kNeustarts) {
                abbrechen();
                return;
            }
            ausstehendAbwarten(Ausstehend::Neustart, static_cast<uint32_t>(nummer - naechsteNummer_));
            return;
        }
        if (nummer < Eintragsnummer::Ende)
            ++naechsteNummer_;
        if (gesendet == Satztyp::EreignisLesen || gesendet == Satztyp::EreignisAlleLesen)
            anzeige.MenuItem_EreignislogFensterClrClick();
        if (nummer <= eintragAntwort::LetzteMitZeile && anzeige.ZeileAnfuegen())
            anzeige.EintragSchreiben(Antwort2Eintrag(a, laenge));
    } else if (typ == Satztyp::EreignisLoeschen) {
        t_.Meldung("Ereignislog-Info", "Ereignisspeicher geloescht!");
        t_.Besuch.Befehl(besuchsart::Befehl, "Eintraege loeschen", "Ereignisspeicher geloescht!");
    } else if (typ == Satztyp::EreignisReset) {
        t_.Meldung("Ereignislog-Info", "Ereignisspeicher resetet!");
        // The log is empty now; its byte 4 is no entry number whose
        // message would replace this one.
        if (eintraegeAbfrage()) {
            beenden();
            eintraegeEnde(true);
            return;
        }
    }

    ++v.SatzZaehler;
    if (v.SatzZaehler >= v.SatzSoll) {
        // As many answers as a query reads: the log as far as it goes.
        const bool eintraege = eintraegeAbfrage();
        beenden();
        if (eintraege)
            eintraegeEnde(true);
        return;
    }
    if (nummer >= Eintragsnummer::Ende) {
        keineEintraege_ = v.SatzZaehler <= 1;
        if (endeGewiss())
            endeMelden();
        else
            ausstehendAbwarten(Ausstehend::Ende, 0);
        return;
    }
    if (gesendet == Satztyp::EreignisLesen || gesendet == Satztyp::EreignisAlleLesen)
        geschriebenVorFolge_ = v.Geschrieben;
    // What waits on the line is the walk's own answers, told apart by their
    // number: throwing them away lost the entries repetitions brought.
    if (!austausch_.folgeSenden(alle ? Satztyp::EreignisAlleFolge : Satztyp::EreignisFolge, Subcode::Keiner,
                                false)) {
        beenden();
        eintraegeEnde(false);
    }
}

} // namespace qxr

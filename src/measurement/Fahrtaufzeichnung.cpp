#include "measurement/Fahrtaufzeichnung.h"

#include "conversion/Wandlung.h"
#include "dictionary/CodeTexte.h"
#include "link/Datensatz.h"
#include "measurement/Messwertdiagramm.h"
#include "terminal/Terminal.h"

#include <algorithm>
#include <system_error>

namespace qxr {

namespace {
constexpr uint8_t kAnforderungL = 5; // request 0x97 / 0x9A with one data byte
constexpr int kAbrufTimeOut = 333;
constexpr int kSeiteMesswerte = 3;
constexpr int kSeiteDiagramm = 4;
constexpr size_t kZeitstempelLaenge = 20;
// Status bits of a trip under way: "Fahrt gestartet", "Fahrt beenden",
// "Beschleunigen", "Verzoegern" (both: constant speed). Not the error flags
// and "Fahrt abbrechen", which a drive may keep after its trip, nor the
// speed step, which keeps the last one.
constexpr uint16_t kFahrtUnterwegs = 0x0D80;
} // namespace

bool Fahrtaufzeichnung::FahrtUnterwegs(uint16_t status)
{
    return (status & kFahrtUnterwegs) != 0;
}

Fahrtaufzeichnung::Fahrtaufzeichnung(Terminal& t)
    : MesswertPuffer(static_cast<size_t>(kMesswertMax) + 1), t_(t)
{
    // The stamp is written while frames come in: no allocation then.
    FahrtZeitstempel.reserve(kZeitstempelLaenge + 1);
    t_.IdleTimer_MesswertTimeOut.setOnTimer([this] { IdleTimer_MesswertTimeOutTimer(); });
}

MesswertSatz& Fahrtaufzeichnung::ZeileAnfuegen()
{
    if (MesswertAnzahl < kMesswertMax)
        ++MesswertAnzahl;
    MesswertSatz& zeile = MesswertPuffer[MesswertAnzahl];
    // A short record or line must not show words of an earlier trip.
    zeile.fill(0);
    return zeile;
}

void Fahrtaufzeichnung::ZustandLoeschen()
{
    AbrufAbgeschnitten = false;
    MessungAktiv = false;
    MessungDauer = false;
    AutoAufzeichnung = false;
    FahrtAktiv = false;
}

bool Fahrtaufzeichnung::messdatenAnfordern(uint8_t b5, bool verwerfen)
{
    t_.Verkehr.SendeDatensatz[Datensatz::PosDaten] = b5;
    return t_.Verkehr.DatensatzTx(0, kAnforderungL, Satztyp::Messdaten, Subcode::Keiner, verwerfen);
}

void Fahrtaufzeichnung::MesswertAufnahme()
{
    // An older device answers the identification's status request with a
    // measurement record. While the identification waits for it, it gets
    // the record first; the record stays in MesswertDatensatz, L included,
    // and is taken as a measurement like any other (docs/decisions.md,
    // "Identification").
    t_.Identifikation.MesswertAlsStatus();

    ++MesswertZaehler;
    if (MessungDauer && MesswertZaehler % kErneuerung == 0) {
        // What waits on the line is the stream's next records: a renewal
        // that threw them away lost a record whenever the loop was late.
        if (messdatenAnfordern(Messanforderung::Dauernd, false))
            t_.aufzeichnungsdialoge().PositionInc();
    }

    auto& rahmen = t_.Verkehr.MesswertDatensatz;
    const int laenge = rahmen[Datensatz::PosLaenge];
    rahmen[Datensatz::PosLaenge] = 0; // taken once
    if (laenge <= kMesswertLeerL)
        return;
    const int worte = std::min((laenge - kMesswertLeerL) / 2, kMesswertWorte);
    // A short record leaves the other words 0 (a new row starts empty).
    MesswertSatz satz{};
    for (int k = 0; k < worte; ++k) {
        const size_t i = static_cast<size_t>(kMesswertErstesByte + 2 * k);
        satz[static_cast<size_t>(k)] = static_cast<uint16_t>(rahmen[i] | (rahmen[i + 1] << 8));
    }
    if (AbrufLaeuft()) {
        ++abrufSaetze_;
        abrufStatus_ = satz[messwort::Status];
        abrufGelesen_ = t_.Verkehr.GelesenGesamt(); // the time-out is armed anew
    }
    // A full buffer keeps the records it holds; the newest is not written
    // over the last one.
    const bool gespeichert = speichern(satz);

    if (AutoAufzeichnung) {
        fahrtSchritt(satz, gespeichert);
        return;
    }
    if (MessungDauer && Voll())
        aufzeichnungVoll();
    else if (!gespeichert)
        nichtGespeichert();
}

bool Fahrtaufzeichnung::speichern(const MesswertSatz& satz)
{
    if (Voll())
        return false;
    MesswertPuffer[++MesswertAnzahl] = satz;
    vollGemeldet_ = false;
    return true;
}

void Fahrtaufzeichnung::aufzeichnungVoll()
{
    MessungAktiv = false;
    MessungDauer = false;
    vollGemeldet_ = true;
    if (t_.Port.PortOffen)
        messdatenAnfordern(Messanforderung::Stopp);
    const long ms = static_cast<long>(MesswertAnzahl) * kSatzAbstandMs;
    t_.Meldung("Info", "Messwertspeicher voll: " + std::to_string(ms / 60000) + " min " +
                           std::to_string(ms / 1000 % 60) + " s aufgezeichnet (" +
                           std::to_string(MesswertAnzahl) + " Messwerte), die Aufzeichnung wurde beendet.");
    t_.aufzeichnungsdialoge().AufzeichnungBeenden();
}

void Fahrtaufzeichnung::nichtGespeichert()
{
    if (vollGemeldet_)
        return;
    vollGemeldet_ = true;
    t_.Protokoll.Add("Messwertspeicher voll: weitere Messwerte werden nicht gespeichert");
}

void Fahrtaufzeichnung::fahrtSchritt(const MesswertSatz& satz, bool gespeichert)
{
    const uint16_t status = satz[messwort::Status];
    const bool faehrt = WordBitTest(status, statusbit::FahrtGestartet);
    if (!FahrtAktiv) {
        // Records before a trip only fill the buffer; once it is full they
        // are not kept, as the trip's start empties it anyway.
        if (!faehrt)
            return;
        // The buffer starts again with the trip's first record.
        MesswertPuffer[1] = satz;
        MesswertAnzahl = 1;
        FahrtAktiv = true;
        FahrtNachlauf = kNachlauf;
        FahrtAbgeschnitten = 0;
        FahrtZeitstempelSetzen(FahrtZeitstempel, t_.plattform().jetzt());
        return;
    }
    // The trip goes on beyond the buffer: its file gets the records that
    // fit, and its end is still found.
    if (!gespeichert)
        ++FahrtAbgeschnitten;
    if (faehrt)
        return;
    if (FahrtNachlauf > 0) {
        --FahrtNachlauf;
        return;
    }
    FahrtAktiv = false;
    const bool fehler = (status & statusbit::Fehler) != 0;
    if (!AlleFahrtenMerker && !fehler)
        return;
    if (FahrtAbgeschnitten > 0)
        t_.Protokoll.Add("Fahrt " + FahrtZeitstempel + " laenger als der Messwertspeicher: " +
                         std::to_string(FahrtAbgeschnitten) + " Messwerte nicht in der Datei");
    t_.Fahrtdateien.AutoDateiSchreiben(ErrStat2Fehlercode(satz[messwort::ErrStat]));
}

void Fahrtaufzeichnung::MenuItem_MessdatenAufzeichnenClick()
{
    if (!MessungAktiv)
        MesswertZaehler = 0;
    if (messdatenAnfordern(Messanforderung::Dauernd)) {
        t_.Verkehr.IdleTimer_RxEnable();
        MessungAktiv = true;
        MessungDauer = true;
    }
    t_.aufzeichnungsdialoge().MesswerteAufzeichnen();
    MenuItem_MessdatenAufzStoppenClick();
}

void Fahrtaufzeichnung::MenuItem_MessdatenAufzStoppenClick()
{
    t_.IdleTimer_MesswertTimeOut.stop();
    MessungAktiv = false;
    MessungDauer = false;
    AutoAufzeichnung = false;
    if (t_.Port.PortOffen)
        messdatenAnfordern(Messanforderung::Stopp);
    abschluss();
}

void Fahrtaufzeichnung::MenuItem_MesswerteAutoSpeichernClick()
{
    const auto auswahl = t_.aufzeichnungsdialoge().FahrtenAufzeichnen();
    if (!auswahl)
        return;
    AutoVerzeichnis = auswahl->verzeichnis;
    AlleFahrtenMerker = auswahl->alleFahrten;
    std::error_code fehler;
    if (!std::filesystem::is_directory(AutoVerzeichnis, fehler)) {
        t_.Meldung("Fehler", "Verzeichnis existiert nicht");
        return;
    }
    if (!MessungAktiv)
        MesswertZaehler = 0;
    if (!messdatenAnfordern(Messanforderung::Dauernd))
        return;
    MenuItem_MesswertFensterLoeschenClick();
    t_.Verkehr.IdleTimer_RxEnable();
    FahrtAktiv = false;
    AutoAufzeichnung = true;
    MessungDauer = true;
    MessungAktiv = true;
    t_.aufzeichnungsdialoge().MesswerteAufzeichnen();
    MenuItem_MessdatenAufzStoppenClick();
}

void Fahrtaufzeichnung::MenuItem_MesswerteGespeichertReqClick()
{
    if (MessungAktiv)
        return;
    MesswertZaehler = 0;
    AbrufAbgeschnitten = false;
    abrufSaetze_ = 0;
    abrufStatus_ = 0;
    abrufGelesen_ = t_.Verkehr.GelesenGesamt();
    // Data byte 5 stays as the previous request left it.
    if (!t_.Verkehr.DatensatzTx(0, kAnforderungL, Satztyp::MessdatenGespeichert, Subcode::Keiner))
        return;
    t_.Verkehr.IdleTimer_RxEnable();
    MessungAktiv = true;
    MessungDauer = false;
    t_.IdleTimer_MesswertTimeOut.arm(t_.Port.Antwortzeit(kAbrufTimeOut));
}

void Fahrtaufzeichnung::MenuItem_MesswertFensterLoeschenClick()
{
    t_.Messwerte.GridLeeren();
    DiagrammLeeren();
    MesswertAnzahl = 0;
}

void Fahrtaufzeichnung::IdleTimer_MesswertTimeOutTimer()
{
    const bool abruf = AbrufLaeuft();
    if (abruf && !abrufStill())
        return;
    MessungAktiv = false;
    t_.IdleTimer_MesswertTimeOut.stop();
    abschluss();
    if (abruf)
        abrufPruefen();
}

bool Fahrtaufzeichnung::abrufStill()
{
    // 333 ms without a record end the fetch only on a line that was read:
    // after a pause of the program the records wait in the driver, and a
    // time-out due meanwhile must not cut them off.
    const uint16_t vorher = MesswertZaehler;
    const int gelesen = t_.Verkehr.JetztLesen();
    // The pass may have ended the fetch itself (a line lost).
    if (!AbrufLaeuft())
        return false;
    // A begun frame is a record on its way when bytes came since the
    // time-out was armed, whichever pass read them: the watch may have read
    // its start while it slept through the frame. A start without progress
    // for a whole time-out is silence.
    const bool begonnen = t_.Verkehr.GelesenGesamt() != abrufGelesen_ && t_.Verkehr.EmpfangSynchron &&
                          t_.Verkehr.EmpfangsAnzahl > 0;
    if (gelesen >= 0 && MesswertZaehler == vorher && !begonnen)
        return true;
    // Records came (they re-armed the time-out), a record is on its way,
    // or the line cannot be read now: wait again.
    abrufGelesen_ = t_.Verkehr.GelesenGesamt();
    t_.IdleTimer_MesswertTimeOut.stop();
    t_.IdleTimer_MesswertTimeOut.arm(t_.Port.Antwortzeit(kAbrufTimeOut));
    return false;
}

void Fahrtaufzeichnung::abrufPruefen()
{
    // A stored trip ends with records of the lift at rest; one that stops
    // inside the trip was cut.
    if (abrufSaetze_ == 0 || !FahrtUnterwegs(abrufStatus_))
        return;
    AbrufAbgeschnitten = true;
    t_.Protokoll.Add("Aufgezeichnete Messdaten: nach " + std::to_string(abrufSaetze_) +
                     " Messwerten Ende mitten in der Fahrt (Status 0x" + Wort2Hex(abrufStatus_) + ")");
    t_.Meldung("Fehler",
               "Aufgezeichnete Messdaten moeglicherweise unvollstaendig: die Uebertragung endete nach " +
                   std::to_string(abrufSaetze_) + " Messwerten mitten in einer Fahrt.");
}

void Fahrtaufzeichnung::abschluss()
{
    DiagrammAuffrischen();
    t_.Messwerte.MesswertGridFuellen();
    if (t_.TabIndex() != kSeiteMesswerte)
        t_.TabControl1ChangeAuto(kSeiteDiagramm);
}

void Fahrtaufzeichnung::DiagrammLeeren()
{
    if (diagramm_)
        diagramm_->Leeren();
}

void Fahrtaufzeichnung::DiagrammAuffrischen()
{
    if (diagramm_)
        diagramm_->Auffrischen();
}

void Fahrtaufzeichnung::DiagrammErstellen()
{
    if (diagramm_)
        diagramm_->Erstellen();
}

} // namespace qxr

#include "eventlog/Ereignisabfrage.h"

#include "eventlog/Ereigniseintrag.h"
#include "terminal/Terminal.h"

#include <cstdio>
#include <string>

namespace qxr {

namespace {

constexpr int kAntwortZeit = 333;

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

Ereignisabfrage::Ereignisabfrage(Terminal& t) : t_(t)
{
    t_.IdleTimer_EreignisAbfrage.setOnTimer([this] { IdleTimer_EreignisAbfrageTimer(); });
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
    Datensatzverkehr& v = t_.Verkehr;
    if (!v.DatensatzTx(static_cast<uint16_t>(satzSoll), kAnfrageLaenge, typ, Subcode::Keiner))
        return;
    v.IdleTimer_RxEnable();
    v.AntwortHandler = {kSchritt, [this] { IdleTimer_EreignisAbfrageTimer(); }};
    warten();
}

void Ereignisabfrage::warten()
{
    laeuft_ = true;
    anfrage_ = t_.Verkehr.Anfragen;
    t_.IdleTimer_EreignisAbfrage.arm(kAntwortZeit);
}

void Ereignisabfrage::beenden()
{
    t_.Verkehr.SatzSoll = 0;
    laeuft_ = false;
}

bool Ereignisabfrage::Laeuft() const
{
    // Every request counts in Anfragen: a later one, even one that installs
    // no step of its own, has taken over the send buffer and the line.
    return laeuft_ && t_.Verkehr.Anfragen == anfrage_;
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
    Datensatzverkehr& v = t_.Verkehr;
    if (!Laeuft()) {
        // Ended, or another request took the line: its answers and its
        // send buffer are not this query's.
        t_.IdleTimer_EreignisAbfrage.stop();
        laeuft_ = false;
        return;
    }
    // A frame that is no entry carries no entry number: the query waits on
    // for its own answer, the time-out running as it was.
    if (eintraegeAbfrage() && fremdeAntwort()) {
        v.AntwortLaenge();
        return;
    }

    t_.IdleTimer_EreignisAbfrage.stop();
    t_.TabControl1ChangeAuto(Ereignisanzeige::kSeite);
    const int n = v.AntwortLaenge();
    if (v.AntwortVorhanden(n)) {
        antwortVerarbeiten(static_cast<size_t>(n));
        return;
    }

    if (v.Wiederholungen <= 0) {
        beenden();
        t_.Msg_KeineAntwort();
        return;
    }
    --v.Wiederholungen;
    if (v.DatensatzWiederholen())
        t_.Protokoll.Add("Ereignis-Abfrage wiederholt!");
    warten();
}

void Ereignisabfrage::antwortVerarbeiten(size_t laenge)
{
    Datensatzverkehr& v = t_.Verkehr;
    const uint8_t* a = v.AntwortDatensatz.data();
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
    if (v.DatensatzFolgeTx(alle ? Satztyp::EreignisAlleFolge : Satztyp::EreignisFolge, Subcode::Keiner))
        warten();
    else
        beenden();
}

} // namespace qxr

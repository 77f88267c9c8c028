#include "link/Verbindungspruefung.h"

#include "link/Datensatz.h"
#include "terminal/Terminal.h"

#include <string>

namespace qxr {

namespace {

constexpr int kAntwortZeit = 333;
constexpr uint8_t kLaengeVerbindungsanfrage = 6;         // parameter record, index in bytes 5 and 6
constexpr uint8_t kLaengeAnfrage = Datensatz::LaengeMin; // type and sub-code only

} // namespace

Verbindungspruefung::Verbindungspruefung(Terminal& t) : t_(t)
{
    t_.IdleTimer_Ack.setOnTimer([this] { IdleTimer_AckTimer(); });
    t_.IdleTimer_AckNrChk.setOnTimer([this] { IdleTimer_AckNrChkTimer(); });
}

void Verbindungspruefung::Starten()
{
    Datensatzverkehr& v = t_.Verkehr;
    v.SendeDatensatz[Datensatz::PosDaten] = 0;
    v.SendeDatensatz[Datensatz::PosDaten + 1] = 0;
    if (!v.DatensatzTx(0, kLaengeVerbindungsanfrage, Satztyp::ParameterLesen, Subcode::Keiner))
        return;
    anfrage_ = v.Anfragen;
    t_.Protokoll.Add("Anfrage an qxr");
    t_.IdleTimer_Ack.arm(kAntwortZeit);
}

// The check reads the port itself and installs no step: once another
// feature has sent a request, its answer and its repetitions are that
// feature's, and the check ends without a word (the later exchange wins).
bool Verbindungspruefung::eigeneAnfrage() const
{
    return t_.Verkehr.Anfragen == anfrage_;
}

bool Verbindungspruefung::antwortLesen()
{
    Datensatzverkehr& v = t_.Verkehr;
    const int n = t_.Port.PortLesen(v.AntwortDatensatz.data(), Datensatz::DirektLesenMax);
    return v.AntwortPruefen(n);
}

void Verbindungspruefung::IdleTimer_AckTimer()
{
    t_.IdleTimer_Ack.stop();
    if (!eigeneAnfrage())
        return;
    Datensatzverkehr& v = t_.Verkehr;
    if (antwortLesen()) {
        t_.Protokoll.Add("qxr-Antwort OK");
        t_.Meldung("Info", "Verbindung OK");
        if (t_.Geraetedaten.GeraeteNr().empty()) {
            t_.Identifikation.SystemDatenAbfrage();
            return;
        }
        if (v.DatensatzTx(0, kLaengeAnfrage, Satztyp::TextLesen, Subcode::GeraeteNr)) {
            anfrage_ = v.Anfragen;
            t_.IdleTimer_AckNrChk.arm(kAntwortZeit);
        }
        return;
    }
    if (v.Wiederholungen > 0) {
        --v.Wiederholungen;
        v.DatensatzWiederholen();
        t_.IdleTimer_Ack.arm(kAntwortZeit);
        return;
    }
    t_.Protokoll.Add("Keine Antwort vom Umrichter");
    t_.Msg_KeineAntwort();
}

void Verbindungspruefung::IdleTimer_AckNrChkTimer()
{
    t_.IdleTimer_AckNrChk.stop();
    if (!eigeneAnfrage())
        return;
    Datensatzverkehr& v = t_.Verkehr;
    if (antwortLesen()) {
        const uint8_t* a = v.AntwortDatensatz.data();
        if (a[Datensatz::PosTyp] != Satztyp::TextLesen || a[Datensatz::PosSubcode] != Subcode::GeraeteNr)
            return;
        const std::string nummer = Geraetetexte::TextAusAntwort(a, a[Datensatz::PosLaenge]);
        if (nummer == t_.Geraetedaten.GeraeteNr())
            t_.Identifikation.qxrStatusReq();
        else
            t_.Identifikation.SystemDatenAbfrage();
        return;
    }
    if (v.Wiederholungen > 0) {
        --v.Wiederholungen;
        v.DatensatzWiederholen();
        t_.IdleTimer_AckNrChk.arm(kAntwortZeit);
    }
}

} // namespace qxr

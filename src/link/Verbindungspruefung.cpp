#include "link/Verbindungspruefung.h"

#include "link/Datensatz.h"
#include "link/Leitung.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace qxr {

namespace {

constexpr int kAntwortZeit = 333;
constexpr uint8_t kLaengeVerbindungsanfrage = 6;         // parameter record, index in bytes 5 and 6
constexpr uint8_t kLaengeAnfrage = Datensatz::LaengeMin; // type and sub-code only

} // namespace

Verbindungspruefung::Verbindungspruefung(Leitung& l) : l_(l), besitz_(l.Verkehr)
{
    l_.IdleTimer_Ack.setOnTimer([this] { IdleTimer_AckTimer(); });
    l_.IdleTimer_AckNrChk.setOnTimer([this] { IdleTimer_AckNrChkTimer(); });
}

void Verbindungspruefung::Starten()
{
    Datensatzverkehr& v = l_.Verkehr;
    v.SendeDatensatz[Datensatz::PosDaten] = 0;
    v.SendeDatensatz[Datensatz::PosDaten + 1] = 0;
    if (!v.DatensatzTx(0, kLaengeVerbindungsanfrage, Satztyp::ParameterLesen, Subcode::Keiner))
        return;
    besitz_.angefragt();
    l_.Protokoll.Add("Anfrage an qxr");
    l_.IdleTimer_Ack.arm(l_.Port.Antwortzeit(kAntwortZeit));
}

bool Verbindungspruefung::antwortLesen()
{
    Datensatzverkehr& v = l_.Verkehr;
    uint8_t* a = v.AntwortDatensatz.data();
    int n = l_.Port.PortLesen(a, Datensatz::DirektLesenMax);
    // Line noise before the answer: the frame begins at its start byte, as
    // the receive loop takes it. Checked from byte 0, the noise would fail
    // every try, and an inverter that answers would count as none.
    uint8_t* const ende = a + std::max(n, 0);
    uint8_t* const start = std::find(a, ende, Datensatz::StartGeraet);
    if (start != a && start != ende) {
        n -= static_cast<int>(start - a);
        std::memmove(a, start, static_cast<size_t>(n));
    }
    return v.AntwortPruefen(n);
}

void Verbindungspruefung::IdleTimer_AckTimer()
{
    l_.IdleTimer_Ack.stop();
    // The check reads the port itself and installs no step: once another
    // feature has sent a request, its answer and its repetitions are that
    // feature's, and the check ends without a word (the later exchange wins).
    if (!besitz_.besitzt())
        return;
    Datensatzverkehr& v = l_.Verkehr;
    if (antwortLesen()) {
        l_.Protokoll.Add("qxr-Antwort OK");
        l_.nutzer().Meldung("Info", "Verbindung OK");
        if (l_.nutzer().GehalteneGeraeteNr().empty()) {
            l_.nutzer().Identifizieren();
            return;
        }
        if (v.DatensatzTx(0, kLaengeAnfrage, Satztyp::TextLesen, Subcode::GeraeteNr)) {
            besitz_.angefragt();
            l_.IdleTimer_AckNrChk.arm(l_.Port.Antwortzeit(kAntwortZeit));
        }
        return;
    }
    if (v.Wiederholungen > 0) {
        --v.Wiederholungen;
        v.DatensatzWiederholen();
        l_.IdleTimer_Ack.arm(l_.Port.Antwortzeit(kAntwortZeit));
        return;
    }
    l_.Protokoll.Add("Keine Antwort vom Umrichter");
    l_.Msg_KeineAntwort();
}

void Verbindungspruefung::IdleTimer_AckNrChkTimer()
{
    l_.IdleTimer_AckNrChk.stop();
    if (!besitz_.besitzt())
        return;
    Datensatzverkehr& v = l_.Verkehr;
    if (antwortLesen()) {
        const uint8_t* a = v.AntwortDatensatz.data();
        if (a[Datensatz::PosTyp] != Satztyp::TextLesen || a[Datensatz::PosSubcode] != Subcode::GeraeteNr)
            return;
        const std::string nummer = TextAusRahmen(a, a[Datensatz::PosLaenge]);
        if (nummer == l_.nutzer().GehalteneGeraeteNr())
            l_.nutzer().StatusAbfragen();
        else
            l_.nutzer().Identifizieren();
        return;
    }
    if (v.Wiederholungen > 0) {
        --v.Wiederholungen;
        v.DatensatzWiederholen();
        l_.IdleTimer_AckNrChk.arm(l_.Port.Antwortzeit(kAntwortZeit));
    }
}

} // namespace qxr

#include "link/Austausch.h"

#include "link/Datensatzverkehr.h"
#include "link/Portzugriff.h"
#include "platform/IdleTimer.h"

#include <algorithm>
#include <cstring>

namespace qxr {

namespace {
// Beyond the line time of a frame's missing bytes.
constexpr int kNachfristMs = 10;
} // namespace

void Leitungsbesitz::angefragt()
{
    anfrage_ = v_.Anfragen;
    laeuft_ = true;
}

bool Leitungsbesitz::besitzt() const
{
    return laeuft_ && v_.Anfragen == anfrage_;
}

Austausch::Austausch(Datensatzverkehr& v, IdleTimer& zeit, std::string_view name, Ablauf ablauf)
    : v_(v), zeit_(zeit), name_(name), ablauf_(std::move(ablauf)), besitz_(v)
{
    zeit_.setOnTimer([this] { zeitAbgelaufen(); });
}

bool Austausch::senden(uint16_t satzSoll, uint8_t laenge, uint8_t typ, uint8_t subcode)
{
    if (!v_.DatensatzTx(satzSoll, laenge, typ, subcode))
        return false;
    besitz_.angefragt();
    warten();
    return true;
}

bool Austausch::folgeSenden(uint8_t typ, uint8_t subcode, bool verwerfen)
{
    if (!v_.DatensatzFolgeTx(typ, subcode, verwerfen))
        return false;
    besitz_.angefragt();
    warten();
    return true;
}

void Austausch::warten()
{
    nachfrist_ = -1;
    besitz_.fortsetzen();
    v_.IdleTimer_RxEnable();
    v_.AntwortHandler = {name_, [this] { schritt(); }};
    zeit_.arm(v_.Antwortzeit(AntwortZeit));
}

void Austausch::anhalten()
{
    // Stopped with the answer time it was made with: a short grace for a
    // half-arrived frame must not linger in the stopped timer.
    zeit_.stop();
    zeit_.setInterval(AntwortZeit);
}

void Austausch::beenden()
{
    anhalten();
    besitz_.aufgeben();
}

void Austausch::zeitAbgelaufen()
{
    if (besitz_.besitzt()) {
        const uint32_t vorher = genommen_;
        v_.IdleTimer_RxTimer();
        if (genommen_ != vorher)
            return;
        // A frame on its way gets the time its missing bytes need, as long
        // as bytes keep coming.
        const int fehlend = v_.FehlendeBytes();
        if (fehlend > 0 && v_.EmpfangsAnzahl != nachfrist_) {
            nachfrist_ = v_.EmpfangsAnzahl;
            zeit_.arm(static_cast<int>(static_cast<uint32_t>(fehlend) * 10 * 1000 / Portzugriff::Baudrate) +
                      kNachfristMs);
            return;
        }
    }
    schritt();
}

void Austausch::schritt()
{
    if (!besitz_.besitzt()) {
        ++genommen_;
        anhalten();
        if (ablauf_.abgeloest)
            ablauf_.abgeloest();
        return;
    }
    if (ablauf_.uebergehen && ablauf_.uebergehen()) {
        v_.AntwortLaenge();
        return;
    }
    ++genommen_;
    anhalten();
    if (ablauf_.vorher)
        ablauf_.vorher();

    const int n = v_.AntwortLaenge();
    bool brauchbar = v_.AntwortVorhanden(n);
    if (brauchbar && n < ablauf_.mindestLaenge) {
        v_.FehlerInDatensatz(n);
        brauchbar = false;
    }
    if (brauchbar) {
        // A copy, zero beyond the frame: sending the next request reads what
        // waits on the line into the answer buffer, and bytes the answer did
        // not carry must not come from an earlier frame.
        Rahmen a{};
        std::memcpy(a.data(), v_.AntwortDatensatz.data(), std::min(static_cast<size_t>(n) + 1, a.size()));
        a[Datensatz::PosLaenge] = static_cast<uint8_t>(n);
        besitz_.aufgeben();
        ablauf_.auswerten(a, n);
        return;
    }
    if (v_.Wiederholungen > 0) {
        --v_.Wiederholungen;
        if (v_.DatensatzWiederholen() && !ablauf_.wiederholt.empty())
            v_.Protokollieren(ablauf_.wiederholt);
        warten();
        return;
    }
    if (!ablauf_.spaeteAntwort)
        besitz_.aufgeben();
    if (ablauf_.aufgeben)
        ablauf_.aufgeben();
}

} // namespace qxr

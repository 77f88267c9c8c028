#include "link/Datensatzverkehr.h"
#include "link/Leitung.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace qxr {

namespace {
constexpr int kRxIntervall = 10;
// Beside a watch that sees every arrival; each pass of the tick would cost
// a wake-up of its own.
constexpr int kRxNetz = 100;
} // namespace

void Datensatzverkehr::IdleTimer_RxInit()
{
    l_.IdleTimer_Rx.stop();
    l_.IdleTimer_Rx.setInterval(kRxIntervall);
    EmpfangsAnzahl = 0;
    EmpfangSynchron = false;
    WaechterStellen();
}

void Datensatzverkehr::IdleTimer_RxEnable()
{
    if (!l_.IdleTimer_Rx.enabled()) {
        EmpfangsAnzahl = 0;
        l_.IdleTimer_Rx.start();
    }
    WaechterStellen();
}

void Datensatzverkehr::IdleTimer_RxDisable()
{
    l_.IdleTimer_Rx.stop();
    WaechterStellen();
}

void Datensatzverkehr::WaechterStellen()
{
    const SerialPort* port = l_.Port.PortHandle;
    const bool soll = l_.IdleTimer_Rx.enabled() && l_.Port.PortOffen && port && !port->verloren();
    if (soll == (waechter_ != nullptr))
        return;
    if (soll) {
        waechter_ = &l_.empfangswaechter();
        waechter_->an(*l_.Port.PortHandle, [this] {
            // The pass may switch the watch off (a lost line) and so destroy
            // this closure while it runs.
            Datensatzverkehr* verkehr = this;
            verkehr->IdleTimer_RxTimer();
            verkehr->waechterUnterrichten();
        });
        if (waechter_->ersetztTakt())
            l_.IdleTimer_Rx.setInterval(kRxNetz);
    } else {
        waechter_->aus();
        waechter_ = nullptr;
        l_.IdleTimer_Rx.setInterval(kRxIntervall);
    }
}

void Datensatzverkehr::IdleTimer_RxTimer()
{
    // A step that waits in a nested event loop must not let a second pass
    // cut the buffer under the first.
    if (schleifeLaeuft_ || !l_.Port.PortOffen)
        return;
    const int n = l_.Port.PortLesen(EmpfangsPuffer.data() + EmpfangsAnzahl,
                                    EmpfangsPuffer.size() - static_cast<size_t>(EmpfangsAnzahl));
    gelesen_ = std::max(n, 0);
    if (n <= 0)
        return;
    gelesenGesamt_ += static_cast<uint64_t>(n);
    EmpfangsAnzahl += n;

    schleifeLaeuft_ = true;
    uint8_t* const puffer = EmpfangsPuffer.data();
    for (;;) {
        if (!EmpfangSynchron) {
            uint8_t* const ende = puffer + EmpfangsAnzahl;
            uint8_t* const start = std::find(puffer, ende, Datensatz::StartGeraet);
            if (start != ende) {
                if (start != puffer) {
                    std::memmove(puffer, start, static_cast<size_t>(ende - start));
                    EmpfangsAnzahl -= static_cast<int32_t>(start - puffer);
                }
                EmpfangSynchron = true;
            } else {
                EmpfangsAnzahl = 0;
            }
        }
        if (!EmpfangSynchron || EmpfangsAnzahl < 3)
            break;
        const int laenge = puffer[Datensatz::PosLaenge];
        if (laenge > Datensatz::LaengeMaxEmpfang) {
            EmpfangsAnzahl = 0;
            EmpfangSynchron = false;
            l_.Protokoll.Add("Datensatz zu lang!");
            break;
        }
        if (laenge >= EmpfangsAnzahl)
            break; // the rest of the frame is still on the line

        rahmenVerteilen(laenge);

        // The consumer may have restarted the loop meanwhile, emptying it.
        EmpfangSynchron = false;
        const int32_t rest = EmpfangsAnzahl - (laenge + 1);
        if (rest > 0)
            std::memmove(puffer, puffer + laenge + 1, static_cast<size_t>(rest));
        EmpfangsAnzahl = std::max(rest, 0);
        if (EmpfangsAnzahl <= 0)
            break;
    }
    schleifeLaeuft_ = false;
}

int Datensatzverkehr::JetztLesen()
{
    if (schleifeLaeuft_)
        return -1;
    gelesen_ = 0;
    IdleTimer_RxTimer();
    return gelesen_;
}

void Datensatzverkehr::rahmenVerteilen(int laenge)
{
    const uint8_t* rahmen = EmpfangsPuffer.data();
    const size_t anzahl = static_cast<size_t>(laenge) + 1;
    // The type byte counts only when it belongs to the frame.
    const uint8_t typ = laenge >= static_cast<int>(Datensatz::PosTyp) ? rahmen[Datensatz::PosTyp] : 0;

    if (!PruefsummeOk(rahmen, anzahl)) {
        l_.Protokoll.Add("Datensatz empfangen, Pruefsummenfehler ! - Datensatztyp:" + std::to_string(typ));
        return;
    }
    // No type byte: the step reports it. A frame that holds its type byte
    // goes by type, however short (a short 'M' frame is a measurement).
    if (laenge < static_cast<int>(Datensatz::PosTyp)) {
        antwortUebergeben(laenge);
        return;
    }
    switch (typ) {
    case Satztyp::Leer:
        return;
    case Satztyp::Messwert:
        std::memcpy(MesswertDatensatz.data(), rahmen, anzahl);
        l_.nutzer().MesswertEmpfangen();
        return;
    default:
        antwortUebergeben(laenge);
        return;
    }
}

void Datensatzverkehr::antwortUebergeben(int laenge)
{
    std::memcpy(AntwortDatensatz.data(), EmpfangsPuffer.data(), static_cast<size_t>(laenge) + 1);
    if (!AntwortHandler)
        return;
    // The step may install its successor; run a copy so that it does not
    // pull the running one from under itself.
    const std::function<void()> schritt = AntwortHandler.schritt;
    schritt();
}

int Datensatzverkehr::FehlendeBytes() const
{
    if (!EmpfangSynchron || EmpfangsAnzahl <= static_cast<int32_t>(Datensatz::PosLaenge))
        return 0;
    const int laenge = EmpfangsPuffer[Datensatz::PosLaenge];
    // A frame too long is dropped with its next byte: nothing to wait for.
    if (laenge > Datensatz::LaengeMaxEmpfang)
        return 0;
    return std::max(laenge + 1 - EmpfangsAnzahl, 0);
}

void Datensatzverkehr::waechterUnterrichten()
{
    // 8N1: a start bit, eight data bits and a stop bit per byte.
    constexpr auto kByteZeit = std::chrono::nanoseconds(10 * 1'000'000'000LL / Portzugriff::Baudrate);
    if (waechter_)
        waechter_->fehlen(FehlendeBytes(), kByteZeit);
}

} // namespace qxr

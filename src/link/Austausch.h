#pragma once

#include "link/Datensatz.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string_view>

namespace qxr {

class Datensatzverkehr;
class IdleTimer;

// Which exchange owns the line: the one whose request went out last. An
// exchange notes its request here when it sends; any later request, of any
// feature, takes the line over, and from then on the answers and the
// repetitions are no longer this exchange's.
class Leitungsbesitz {
public:
    explicit Leitungsbesitz(const Datensatzverkehr& v) : v_(v) {}

    // The request just sent through Datensatzverkehr is this exchange's.
    void angefragt();
    // Waits on for the answer to its own request (sent again unchanged, or
    // with the next number).
    void fortsetzen() { laeuft_ = true; }
    // The exchange is over: nothing that comes later is its own.
    void aufgeben() { laeuft_ = false; }
    // Running, and no request has gone out since its own.
    bool besitzt() const;

private:
    const Datensatzverkehr& v_;
    uint32_t anfrage_ = 0;
    bool laeuft_ = false;
};

// One exchange with the inverter seen from its answer step. It sends its
// requests through here and so owns the line; its step, run by the receive
// loop on an answer or by its time-out, is the frame every step shares:
// stop the time-out, end without a word when the line is no longer its
// own, take a copy of the answer and evaluate it, or repeat the request,
// or give up. A step supplies only what is its own.
class Austausch {
public:
    using Rahmen = std::array<uint8_t, Datensatz::AntwortGroesse>;

    struct Ablauf {
        // Runs at each step while the exchange owns the line (a page switch).
        std::function<void()> vorher{};
        // True for a frame the step does not take: it waits on for its own
        // answer, the time-out running as it was.
        std::function<bool()> uebergehen{};
        // The shortest usable answer; a shorter frame counts as none.
        int mindestLaenge = Datensatz::LaengeMin;
        // A usable answer: a copy, zero beyond its L bytes, and L. The
        // exchange has ended unless it sends again or waits on from here.
        std::function<void(const Rahmen&, int)> auswerten{};
        // Protocol line once a repetition has gone out; empty for none.
        std::string_view wiederholt = "Abfrage wiederholt!";
        // No usable answer after the last repetition.
        std::function<void()> aufgeben{};
        // After a give-up without a word, a late answer to the last request
        // is still taken as long as no other request has gone out.
        bool spaeteAntwort = false;
        // Another request has taken the line over.
        std::function<void()> abgeloest{};
    };

    // name: the step's handler name, a literal.
    Austausch(Datensatzverkehr& v, IdleTimer& zeit, std::string_view name, Ablauf ablauf);
    Austausch(const Austausch&) = delete;
    Austausch& operator=(const Austausch&) = delete;

    static constexpr int AntwortZeit = 333;

    // A new request (DatensatzTx) as this exchange, then the wait for its
    // answer; false when nothing was sent.
    bool senden(uint16_t satzSoll, uint8_t laenge, uint8_t typ, uint8_t subcode);
    // The request in the send buffer again with a new type and sub-code
    // (DatensatzFolgeTx), then the wait.
    bool folgeSenden(uint8_t typ, uint8_t subcode, bool verwerfen = true);
    // Waits (again) for the answer to what this exchange sent: the step
    // installed, the receive loop running, the time-out armed.
    void warten();
    // Ends the exchange now.
    void beenden();

    bool besitztLeitung() const { return besitz_.besitzt(); }
    std::string_view name() const { return name_; }

    // The step.
    void schritt();
    // The time-out expired: what waits in the driver is read first, so a
    // pause of the program is never taken for the device's silence.
    void zeitAbgelaufen();

private:
    void anhalten();
    Datensatzverkehr& v_;
    IdleTimer& zeit_;
    std::string_view name_;
    Ablauf ablauf_;
    Leitungsbesitz besitz_;
    uint32_t genommen_ = 0;  // steps that dealt with the time-out
    int32_t nachfrist_ = -1; // bytes held when the wait was last lengthened
};

} // namespace qxr

#pragma once

#include "link/Austausch.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace qxr {

class Terminal;

// The menu "Ereignislog" asks the inverter for the number of entries,
// reads the entries (with or without the deleted ones) one request at a
// time into the event grid, or clears the log. Each answer runs the step at
// once; a missing one is asked for twice more, 333 ms apart.
//
// The inverter numbers the entries of a walk from 0 and takes a repeated
// request for the next entry as a request for the one after: an entry whose
// answer was lost is skipped. The walk therefore takes only the entry it
// expects; a late copy of one it has is passed over, and a skipped one
// makes it start over from the first entry (twice at most).
class Ereignisabfrage {
public:
    static constexpr std::string_view kSchritt = "IdleTimer_EreignisAbfrageTimer";
    static constexpr uint8_t kAnfrageLaenge = 4;  // L of every request
    static constexpr int16_t kEintraegeSoll = 64; // answers an entries query reads at most

    explicit Ereignisabfrage(Terminal& t);
    Ereignisabfrage(const Ereignisabfrage&) = delete;
    Ereignisabfrage& operator=(const Ereignisabfrage&) = delete;

    void MenuItem_EreignlogStatusClick();
    void MenuItem_EreignlogEintraegeClick();
    void MenuItem_EreignlogAlleClick();
    void MenuItem_EreignlogLoeschenClick();

    // One step: on an answer from the receive loop or when the time-out of
    // IdleTimer_EreignisAbfrage expires.
    void IdleTimer_EreignisAbfrageTimer();

    // True while a request of the event log owns the line: it has neither
    // ended nor been replaced by another request.
    bool Laeuft() const;

private:
    void anfragen(uint8_t typ, int16_t satzSoll);
    void antwortVerarbeiten(const Austausch::Rahmen& a, std::size_t laenge);
    // The frame waiting in the answer buffer is not the answer this query
    // waits for: another request's, or an entry the walk has had already.
    bool fremdeAntwort() const;
    bool eintraegeAbfrage() const;
    // The entry answer numbered so shows that the device went past an entry.
    bool eintragVerpasst(uint8_t nummer) const;
    // The walk again from the first entry; false when it has started over
    // as often as it may.
    bool vonVorn();
    void beenden();

    Terminal& t_;
    Austausch austausch_;
    uint8_t naechsteNummer_ = 0; // the entry number the walk expects
    int neustarts_ = 0;
};

} // namespace qxr

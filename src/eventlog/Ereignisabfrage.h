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
    // The frame waiting in the answer buffer answers no entries query.
    bool fremdeAntwort() const;
    bool eintraegeAbfrage() const;
    void beenden();

    Terminal& t_;
    Austausch austausch_;
};

} // namespace qxr

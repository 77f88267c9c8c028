#pragma once

#include "link/Austausch.h"

#include <cstdint>

namespace qxr {

class Leitung;

// The check that runs once a port has been chosen: does an inverter answer
// on it, and is it the one whose identification is held? Its two steps read
// the answer straight from the port when their time-out expires; the receive
// loop stays stopped meanwhile.
class Verbindungspruefung {
public:
    explicit Verbindungspruefung(Leitung& l);
    Verbindungspruefung(const Verbindungspruefung&) = delete;
    Verbindungspruefung& operator=(const Verbindungspruefung&) = delete;

    // Asks for parameter record 0, whose answer shows that a device is there.
    void Starten();
    // 333 ms after the connection request.
    void IdleTimer_AckTimer();
    // 333 ms after the request for the device number.
    void IdleTimer_AckNrChkTimer();

private:
    // A fresh direct read into the answer buffer, checked; false when it
    // holds no usable answer (logged).
    bool antwortLesen();

    Leitung& l_;
    Leitungsbesitz besitz_;
};

} // namespace qxr

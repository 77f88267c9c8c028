#pragma once

#include "platform/SerialPort.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace qxr {

class Leitung;

// The one serial port the terminal drives: choosing it in the port box,
// opening, configuring, writing, reading and closing. Knows nothing of
// frames.
class Portzugriff {
public:
    explicit Portzugriff(Leitung& l);
    Portzugriff(const Portzugriff&) = delete;
    Portzugriff& operator=(const Portzugriff&) = delete;

    static constexpr uint32_t Baudrate = 115200;

    SerialPort* PortHandle = nullptr; // the open port; null when none is open
    uint16_t PortNummer = 0;          // n of COMn; 0 when none is open or the last open failed
    bool PortOffen = false;           // open and configured
    // Counts the ports opened: what a device said in one connection (its
    // parameter ranges) holds only while this number stays.
    uint32_t Verbindung = 0;

    // Milliseconds every answer time of the open port gets on top of the
    // cable's: twice the round trip its port measured on opening (a
    // network port); 0 for a local port, whose timing stays as it was.
    int LaufzeitZuschlag = 0;
    // An answer time of the cable for the open port.
    int Antwortzeit(int kabel) const { return kabel + LaufzeitZuschlag; }

    // Port state as at start, with nothing open.
    void Zuruecksetzen();

    bool PortOeffnen(uint8_t n);
    bool PortKonfigurieren(uint32_t baud);
    // n = 1..255; true when the driver took the bytes.
    bool PortSchreiben(const uint8_t* puffer, size_t n);
    // What has arrived, at most max bytes; 0 on a single line error flag
    // (logged; the bytes stay for the next read).
    int PortLesen(uint8_t* puffer, size_t max);
    // Drops whatever has arrived and not been read, also while a line error
    // flag is pending (a single flag is logged as by PortLesen).
    void PortVerwerfen();
    void PortSchliessen();

    // The trailing decimal number of a port box text; 0 when there is none
    // or it is above 255.
    static uint8_t PortNummerAusText(std::string_view text);

    void ComboBoxPortChange();

    // Shortly after the open port's device was found gone (adapter pulled,
    // other side hung up): every exchange ends, the port box goes to
    // "OFFLINE" (so choosing the port again opens it anew), and the user
    // is told once.
    void IdleTimer_VerbindungsverlustTimer();

    // Runs once a chosen port is open and configured: asks whether an
    // inverter answers on it.
    void VerbindungspruefungStarten();

    // The device behind the open port (for display).
    const std::string& PortGeraet() const { return geraet_; }

private:
    void verlustPruefen();

    Leitung& l_;
    std::string geraet_;
    bool verlustGemeldet_ = false;
    OpenFailure oeffnungsfehler_; // of the last PortOeffnen
};

} // namespace qxr

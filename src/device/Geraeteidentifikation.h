#pragma once

#include "link/Austausch.h"
#include "link/Datensatz.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace qxr {

class Terminal;

// Who the connected inverter is: a chain of ten single requests (device
// type, device number, program and DSP versions, EEPROM version, special
// number, operator, installation, commission, status), each answer sending
// the next. Fills Terminal::Geraetedaten and the 'Geraet' page (memo
// System); the status answer decides whether the "Initialisierung" menu is
// enabled.
class Geraeteidentifikation {
public:
    explicit Geraeteidentifikation(Terminal& t);
    Geraeteidentifikation(const Geraeteidentifikation&) = delete;
    Geraeteidentifikation& operator=(const Geraeteidentifikation&) = delete;

    static constexpr std::string_view kSchritt = "IdleTimer_SystemTimer";

    void MenuItem_RdGerClick();
    // Starts the chain at the device type; false when nothing was sent.
    bool SystemDatenAbfrage();
    bool NaechsteAbfrage(uint8_t typ, uint8_t subcode);
    // The status request that ends the chain, chosen by the program version.
    bool qxrStatusReq();
    // The chain step: on an answer, or 333 ms after a request without one.
    void IdleTimer_SystemTimer();

    // Called with every measurement record in MesswertDatensatz: while the
    // chain waits for an older device's status answer, the record is that
    // answer and goes to the chain step. The record itself is left as it is.
    void MesswertAlsStatus();

    // The version number ("01.66") in a program version text; empty when
    // the text holds none.
    static std::string_view VersionsNummer(std::string_view prgVersion);
    // Whether a device of that program version knows the status request
    // 0x65 (otherwise it is asked for a measurement record).
    static bool StatusAnfrageBekannt(std::string_view prgVersion);
    // The version texts of the answers 0xF1 and 0xF2 (frame with L bytes
    // beyond the start byte; bytes beyond L count as 0).
    static std::string PrgVersionText(const uint8_t* rahmen);
    static std::string DspVersionText(const uint8_t* rahmen);

private:
    using Rahmen = Austausch::Rahmen;

    void antwortAuswerten(const Rahmen& a, int laenge);
    // The frame waiting in the answer buffer does not answer the chain's
    // request: another request's late answer, or a late copy of an earlier
    // step's. The chain waits on for its own.
    bool fremdeAntwort() const;
    void textAntwort(const Rahmen& a, int laenge);

    Terminal& t_;
    Austausch austausch_;
    // qxrStatusReq asked an older device for a measurement record.
    bool altStatusErwartet_ = false;
};

} // namespace qxr

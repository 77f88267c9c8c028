#pragma once

#include "link/Austausch.h"
#include "link/Datensatz.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace qxr {

class Terminal;

// Writing a device text (type 0xE3): its code as sub-code, the 16
// characters, blank-filled, in bytes 5..20.
namespace textSchreiben {
inline constexpr uint8_t Laenge = 20; // L
inline constexpr size_t PosText = Datensatz::PosDaten;
inline constexpr size_t TextLaenge = 16;
} // namespace textSchreiben

// The service commands of the inverter's EEPROM: writing the device texts
// the user enters, switching the initialisation mode, initialising the
// EEPROM and the calibrations. Every command is one request and one answer,
// taken by one step (IdleTimer_EEPROMTimer) that writes the result as a
// line on the 'Geraet' page (memo System).
class EEPROMBefehle {
public:
    explicit EEPROMBefehle(Terminal& t);
    EEPROMBefehle(const EEPROMBefehle&) = delete;
    EEPROMBefehle& operator=(const EEPROMBefehle&) = delete;

    static constexpr std::string_view kSchritt = "IdleTimer_EEPROMTimer";

    // The five device texts: the dialog, then the text to the inverter.
    void MenuItem_WrBetrClick();
    void MenuItem_WrAnlNrClick();
    void MenuItem_WRKommClick();
    void MenuItem_GerNrClick();
    void MenuItem_ExNrClick();

    // Commands without text.
    void MenuItem_PrgEinClick();
    void MenuItem_PrgAusClick();
    void MenuItem_EEInitClick();
    void NullabgleichClick();
    void BereichsabgleichClick(uint8_t bereich); // 1..4
    void AbgleichdatenSpeichernClick();

    // Asks for the text of code ('K', 'A', 'C', 'G', 'N') and writes it.
    void TextEingeben(uint8_t code);
    // Writes the text the dialog gave back, when the user changed it and it
    // is not empty: cut to 16 characters, filled with blanks to 16; the
    // text is kept as the device's at once.
    void EEStringWrite(uint8_t code, std::string_view text, bool geaendert);

    // The step: on an answer, or 333 ms after a command without one.
    void IdleTimer_EEPROMTimer();

private:
    using Rahmen = Austausch::Rahmen;

    bool befehlSenden(uint8_t laenge, uint8_t typ, uint8_t subcode);
    void antwortZeigen(const Rahmen& a);
    // The line the answer gives on the 'Geraet' page; empty for none.
    std::string antwortZeile(const Rahmen& a) const;
    // What the visit log names the command by (and a text's change).
    void befehlMerken(std::string befehl, std::string_view vorher = {}, std::string_view nachher = {});
    // The frame waiting in the answer buffer is typed as the answer to
    // another request (the identification's, the event log's, another
    // command's): the command waits on for its own.
    bool fremdeAntwort() const;

    Terminal& t_;
    Austausch austausch_;
    std::string_view art_;
    std::string befehl_, vorher_, nachher_;
};

} // namespace qxr

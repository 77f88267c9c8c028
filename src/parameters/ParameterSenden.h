#pragma once

#include "link/Austausch.h"
#include "link/Datensatz.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qxr {

class Terminal;

// The write request (type 0x84): parameter number, attribute word (0 in a
// set write) and the new word, each low byte first.
namespace parSchreiben {
inline constexpr uint8_t Laenge = 10; // L
inline constexpr size_t PosNummer = Datensatz::PosDaten;
inline constexpr size_t PosAttribut = PosNummer + 2;
inline constexpr size_t PosWert = PosAttribut + 2;
// A set write covers rows 1 to 127: parameters 0 to 126.
inline constexpr int16_t SatzZeilen = 127;
} // namespace parSchreiben

// Writing parameters from the grid to the inverter: the whole set or the
// marked rows one after the other, each acknowledged before the next goes
// out, and the single parameter just edited.
class ParameterSenden {
public:
    explicit ParameterSenden(Terminal& terminal);
    ParameterSenden(const ParameterSenden&) = delete;
    ParameterSenden& operator=(const ParameterSenden&) = delete;

    static constexpr std::string_view kSatzSchritt = "IdleTimer_ParametersatzTxTimer";
    static constexpr std::string_view kEinzelSchritt = "IdleTimer_ParameterChangedTimer";

    // ' ' sends every row, '*' the marked ones.
    char SendeModus = ' ';

    void ParameterSatzTx(char zeichen);
    // The menu items "Datensatz zum Umrichter schicken" and "Markierte
    // Daten z.Umrichter schicken": ParameterSatzTx, after asking when
    // lines taken over from a file of another device type are in the grid.
    void MenuItem_SendenClick(char zeichen);
    // The question to ask before sending; empty when none is due.
    std::string GeraeteFrage() const;
    void IdleTimer_ParametersatzTxTimer();
    // Parameter n with attribute and word, as the edit of its row accepted.
    void ParameterUebetragen(int n, uint16_t attribut, uint16_t wert);
    void IdleTimer_ParameterChangedTimer();

private:
    // Row zeile parses and is selected; wert is then the word to send.
    bool zuSenden(int zeile, uint16_t& wert) const;
    // A frame that is not the inverter's answer to the write in the send
    // buffer: another kind, another parameter, another value (a late
    // answer to an earlier write). It confirms nothing.
    bool fremdeAntwort();
    // No confirmation after the last repetition; what was shown.
    std::string nichtBestaetigt();
    // The menu item's caption of the set write under way.
    std::string_view befehl() const;
    // The selected rows checked against the inverter's own ranges: true
    // when every word fits; else one message names the rows outside and
    // nothing is sent. unbekannt is set when a row's range is not known
    // from a read of this connection.
    bool bereicheGeprueft(bool& unbekannt);
    // After the ranges were read for a set write.
    void satzNachLesen(char zeichen);
    void anfrageFuellen(int n, uint16_t attribut, uint16_t wert);
    void zeileAnkuendigen(int position, uint16_t wert);
    void satzBeenden();
    void satzAntwort();
    void markeLoeschen();

    Terminal& t_;
    // The value an answer for the parameter being written reported
    // instead of the one sent.
    std::optional<uint16_t> abweichend_;
    bool bereicheGelesen_ = false;
    Austausch satz_;   // the set or the marked rows
    Austausch einzel_; // the value just edited
};

} // namespace qxr

#pragma once

#include "dictionary/FesterText.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace qxr {

// Names of the bits and codes of the inverter's status, start-status,
// command, output and Err/Stat words, and of the measurement channels.
// Trailing blanks belong to the entries: they keep columns aligned.

extern const TextTabelle<16, 16> StatusBitText;   // bit 0..15 of the status word
extern const TextTabelle<16, 16> StartBitText;    // bit 0..15 of the start-status word
extern const TextTabelle<3, 16> GeschwText;       // bits 15..12: speed step
extern const TextTabelle<16, 16> KommandoBitText; // bit 0..15 of a command word
extern const TextTabelle<16, 16> AusgangBitText;  // bit 0..15 of the output word
extern const TextTabelle<16, 128> FehlerKurzText; // error code 0x00..0x7F, for grids
extern const TextTabelle<48, 128> FehlerText;     // error code 0x00..0x7F, long form
extern const TextTabelle<16, 64> StartStatusText; // start-status code 0x00..0x3F
extern const TextTabelle<11, 16> MesswertName;    // word 0..15 of an event entry
extern const TextTabelle<4, 32> MesswertEinheit;  // word 0..31 of a measurement record

inline constexpr std::uint16_t kStatusBeschleunigen = 10;
inline constexpr std::uint16_t kStatusVerzoegern = 11;
inline constexpr std::string_view kKonstantfahrt = "Konstantfahrt ";
inline constexpr std::string_view kBitTrenner = "; ";

// True when bit number bit (0..15) of word is set; false for any other bit.
bool WordBitTest(std::uint16_t word, int bit);

std::string Status2Text(std::uint16_t word);
std::string Startstatus2Text(std::uint16_t word);
// Also used for the start command word.
std::string Kommando2Text(std::uint16_t word);
// Bits 8..15 carry no output (an event entry keeps its date there).
std::string Ausgaenge2Text(std::uint16_t word);

// The two codes an Err/Stat word carries.
constexpr std::uint8_t ErrStat2Fehlercode(std::uint16_t word)
{
    return static_cast<std::uint8_t>(word >> 8);
}
constexpr std::uint8_t ErrStat2Startstatuscode(std::uint16_t word)
{
    return static_cast<std::uint8_t>(word & 0xFF);
}

// Texts by code. The inverter may send codes past the tables (error code
// 0x80 and above, start-status code 0x40 and above); they get the
// placeholder form of their table ("Fehler 0x80", " 0x40"), filled with
// blanks to the table's capacity like every other entry.
std::string_view Fehlercode2KurzText(std::uint8_t code);
std::string_view Fehlercode2Text(std::uint8_t code);
std::string_view Startstatuscode2Text(std::uint8_t code);

} // namespace qxr

#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace qxr {

// One entry of the inverter's event log: 16 words, as they travel in bytes
// 5..36 of an entry answer, low byte first. Words 6..15 carry the
// quantities of measurement words 6..15, scaled alike.
inline constexpr int kEintragWorte = 16;
using EreignisEintrag = std::array<uint16_t, kEintragWorte>;

namespace eintragwort {
inline constexpr int Status = 0;
inline constexpr int Zeit = 1; // bits 15..11 day, 10..6 hour, 5..0 minute
inline constexpr int Kommando = 2;
inline constexpr int StartKom = 3;
inline constexpr int Fehler = 4;    // Err/Stat: high byte the error code
inline constexpr int Ausgaenge = 5; // low byte outputs, high byte (year - 2008) << 4 | month
inline constexpr int Fahrzeit = 6;  // first of the words shown as values
} // namespace eintragwort

// Where the fields of an entry answer stand.
namespace eintragAntwort {
inline constexpr std::size_t PosNummer = 4; // the sub-code byte numbers the entry
inline constexpr std::size_t PosAnzahl = 5; // status answer: entries in the log
inline constexpr std::size_t PosWorte = 5;
// Entry numbers above this one carry no entry at all: no row.
inline constexpr uint8_t LetzteMitZeile = 0xC1;
} // namespace eintragAntwort

// The entry in an answer frame whose L is laenge; words the frame does not
// reach are 0.
EreignisEintrag Antwort2Eintrag(const uint8_t* rahmen, std::size_t laenge);

// "20yy.mm.dd" from the day in the time word and the year and month in the
// high byte of the output word.
std::string EreignisDatum2Text(uint16_t zeit, uint16_t ausgaenge);
// "hh:mm" from the time word.
std::string EreignisZeit2Text(uint16_t zeit);

} // namespace qxr

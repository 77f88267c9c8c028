#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace qxr {

// One measurement record ('M' frame): 30 words, raw as transmitted.
inline constexpr int kMesswertWorte = 30;
using MesswertSatz = std::array<uint16_t, kMesswertWorte>;

// Word positions in a record.
namespace messwort {
inline constexpr int Status = 0;
inline constexpr int Startstatus = 1;
inline constexpr int Kommando = 2;
inline constexpr int Startkommando = 3;
inline constexpr int ErrStat = 4; // high byte error code, low byte start-status code
inline constexpr int Ausgaenge = 5;
inline constexpr int Zeit = 6; // first of the words shown as values
} // namespace messwort

// Bits of the status word that trip recording watches.
namespace statusbit {
inline constexpr int FahrtGestartet = 7;
inline constexpr uint16_t Fehler = 0x0007; // Fehler-PIC, Fehler-DSP, Fehler-Temp
} // namespace statusbit

// Data byte 5 of the frame carries word 0, low byte first.
inline constexpr int kMesswertErstesByte = 5;
// L of a frame that carries no word.
inline constexpr int kMesswertLeerL = 4;

// How each word is shown, as an attribute word for Wert2Text (entries 30
// and 31 are never used).
extern const std::array<uint16_t, 32> MesswertFormat;
// The titles of grid columns 1..30, one per word.
extern const std::array<std::string_view, kMesswertWorte> MesswertTitel;

// Word i as shown in the grid (Wert2Text under its format).
std::string Messwert2Text(uint16_t wert, int i);
// Word i is shown as bits (hexadecimal or binary), not as a number.
bool MesswertAlsBits(int i);
// Word i is read as a signed number.
bool MesswertMitVorzeichen(int i);

} // namespace qxr

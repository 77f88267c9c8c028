#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace qxr {

// A conversion's success flag and value; the value is 0 when it failed.
template <typename T> struct Ergebnis {
    bool ok = false;
    T wert = 0;
};

// Bits of the attribute word that says how a parameter word is shown.
namespace attribut {
inline constexpr uint16_t kSichtbar = 0x8000;
inline constexpr uint16_t kFormMaske = 0x3000;
inline constexpr uint16_t kFormFestkomma = 0x0000;
inline constexpr uint16_t kFormBinaer = 0x1000;
inline constexpr uint16_t kFormHex = 0x2000;
inline constexpr uint16_t kFormGanzzahl = 0x3000;
inline constexpr uint16_t kVorzeichen = 0x0800;
inline constexpr uint16_t kTeilen = 0x0080; // shift divides instead of multiplies
inline constexpr uint16_t kSchiebMaske = 0x0070;
inline constexpr int kSchiebBit = 4;
inline constexpr uint16_t kStellenMaske = 0x000F;

// Used where a row has no attribute of its own.
inline constexpr uint16_t kStandardOhneVorzeichen = 0xC100;
inline constexpr uint16_t kStandardMitVorzeichen = 0xC900;
inline constexpr uint16_t kStandardHex = 0xA100;
} // namespace attribut

// Digit value of a character: 0..9, letters 10..35 (either case), else 255.
uint8_t Ziffer2Wert(char zeichen);

// Four upper-case hexadecimal digits, most significant first.
std::string Wort2Hex(uint16_t wert);
// Sixteen "0"/"1", most significant bit first.
std::string Wort2Bin(uint16_t wert);
// "0x" and four hexadecimal digits.
std::string Attribut2Text(uint16_t attribut);

// Display text of a word under its attribute.
std::string Wert2Text(uint16_t wert, uint16_t attribut);
// The word as a plain integer (signed when the attribute says so), blanks in
// front up to breite characters; no shift, no decimals.
std::string Roh2Text(uint16_t wert, uint16_t attribut, int breite);

// "0x"/"0h"/"0H", "0b"/"0B", "0o"/"0O" followed by digits of that radix,
// accumulated in 32 bits.
Ergebnis<uint32_t> Hex2Wert(std::string_view text);
Ergebnis<uint32_t> Bin2Wert(std::string_view text);
Ergebnis<uint32_t> Okt2Wert(std::string_view text);

// The general integer conversion: leading blanks or tabs, optional sign,
// optional radix mark ("$", "x", "X", "0x", "0X", "%", "&"), then only digits
// of that radix. Decimal must fit signed 32 bits, other radixes 32 bits.
Ergebnis<int32_t> Text2Ganzzahl(std::string_view text);

// The number a cell text stands for under an attribute: the shift and
// decimals of the attribute undone unless the text carries a radix prefix.
// roh: the number is a word as it stands ("0x1F"), not a value under the
// attribute. A radix-prefixed number keeps its 32 bits, read as signed.
struct Eingabezahl {
    bool ok = false;
    int32_t zahl = 0;
    bool roh = false;
};
Eingabezahl Text2Zahl(std::string_view text, uint16_t attribut);

// Parses a cell text back into its word: Text2Zahl without a range check,
// the low 16 bits of the number are the word.
Ergebnis<uint16_t> Text2Wert(std::string_view text, uint16_t attribut);

// minimal <= wert <= maximal, compared signed when the attribute says so.
bool WertImBereich(uint16_t wert, uint16_t attribut, uint16_t minimal, uint16_t maximal);

} // namespace qxr

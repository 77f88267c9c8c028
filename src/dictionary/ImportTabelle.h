#pragma once

#include "dictionary/FesterText.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace qxr {

// One parameter of the older device family "qzl": where its value lies in
// a parameter image, how it is read, and which parameter of the current
// inverter takes it over.
struct ImportEintrag {
    Feld<16> Name;
    std::int16_t Adresse;   // first byte in the image; negative: no value
    std::uint16_t Attribut; // low 4 bits: bit number; low 8 bits: character count
    std::uint8_t Art;       // conversion kind, see ImportArt
    Feld<5> Einheit;
    // "P" and the number padded with underscores ("P___27"), a bit of a
    // parameter ("B5P103"), or six blanks: no counterpart.
    Feld<6> Code;
};

// Conversion kinds. Values are little-endian; numbers are right-aligned in
// 8 characters and never cut.
namespace ImportArt {
inline constexpr std::uint8_t Byte = 1;            // unsigned 8-bit
inline constexpr std::uint8_t Wort = 2;            // unsigned 16-bit
inline constexpr std::uint8_t Ganzzahl = 3;        // signed 16-bit, as 6, 8, 9 and 11
inline constexpr std::uint8_t Ganzzahl32 = 4;      // signed 32-bit
inline constexpr std::uint8_t ZehntelGerundet = 5; // signed 16-bit / 10, rounded half away from zero
inline constexpr std::uint8_t Ganzzahl6 = 6;
inline constexpr std::uint8_t MalZehn = 7; // signed 16-bit * 10
inline constexpr std::uint8_t Ganzzahl8 = 8;
inline constexpr std::uint8_t Ganzzahl9 = 9;
inline constexpr std::uint8_t Zehntel = 10; // signed 16-bit / 10 with one decimal, "."
inline constexpr std::uint8_t Ganzzahl11 = 11;
inline constexpr std::uint8_t Bit = 12;               // one bit of a byte: "       0" or "       1"
inline constexpr std::uint8_t EinsZweiGetauscht = 13; // signed 16-bit with 1 and 2 exchanged
inline constexpr std::uint8_t Bild256Zehntel = 14;    // 256-byte image: as 5; 512-byte image: empty
inline constexpr std::uint8_t Text = 15;              // (Attribut & 0xFF) characters
inline constexpr std::uint8_t Leerzeichen = 16;       // (Attribut & 0xFF) blanks
} // namespace ImportArt

// The two image layouts, told apart by their size.
enum class ImportBild { Bytes512, Bytes256 };

inline constexpr std::size_t kImportBild512 = 512;
inline constexpr std::size_t kImportBild256 = 256;

extern const std::array<ImportEintrag, 120> ImportTabelle512;
extern const std::array<ImportEintrag, 78> ImportTabelle256;

// The entry's value in the image as its kind reads it. Empty for an entry
// without a value, for an unknown kind, and for a value that does not lie
// wholly inside the image.
std::string ImportWertText(const ImportEintrag& eintrag, std::span<const std::uint8_t> bild,
                           ImportBild layout);

} // namespace qxr

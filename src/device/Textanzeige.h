#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace qxr {

// How bytes from the inverter are shown: 0x20..0x80 as that character,
// every other byte as a blank. What is stored keeps the bytes unchanged.
char Anzeigezeichen(uint8_t b);
// n bytes from daten through the display filter.
std::string Anzeigetext(const uint8_t* daten, size_t n);
// Two upper-case hexadecimal digits: 0x0A gives "0A".
std::string ByteHex(uint8_t b);

} // namespace qxr

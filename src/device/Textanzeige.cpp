/*
 * Turns raw inverter bytes into display text, one character per byte through the filter or two
 * hexadecimal digits per byte.
 */
#include "device/Textanzeige.h"

namespace qxr {

namespace {
constexpr uint8_t kErstesZeichen = 0x20;
constexpr uint8_t kLetztesZeichen = 0x80;
} // namespace

char Anzeigezeichen(uint8_t b)
{
    return b >= kErstesZeichen && b <= kLetztesZeichen ? static_cast<char>(b) : ' ';
}

std::string Anzeigetext(const uint8_t* daten, size_t n)
{
    std::string s(n, ' ');
    for (size_t i = 0; i < n; ++i)
        s[i] = Anzeigezeichen(daten[i]);
    return s;
}

std::string ByteHex(uint8_t b)
{
    static constexpr char kZiffern[] = "0123456789ABCDEF";
    // High nibble first: 0x3C gives '3', then 'C'.
    return {kZiffern[b >> 4], kZiffern[b & 0x0F]};
}

} // namespace qxr

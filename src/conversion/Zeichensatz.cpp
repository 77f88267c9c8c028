/*
 * Converts between Windows-1252 bytes and UTF-8 by way of Unicode code points, and trims trailing
 * blanks. Both directions share the table kHoch for the bytes 0x80 to 0x9F; the other bytes equal
 * their code points. Malformed UTF-8 does not fail the conversion but leaves '?' in the result.
 */
#include "conversion/Zeichensatz.h"

#include <array>
#include <cstdint>

namespace qxr {

// The result points into the caller's characters and must not outlive them. Only spaces go, tabs
// stay; an all-blank text gives an empty view.
std::string_view OhneBlanksAmEnde(std::string_view text)
{
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    return text;
}
namespace {

// Code points of the bytes 0x80..0x9F; 0 where Windows-1252 leaves the byte
// undefined (those bytes are kept as the C1 control of the same value).
constexpr std::array<uint16_t, 32> kHoch = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                            0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                            0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                            0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

uint32_t codepunkt(unsigned char b)
{
    if (b >= 0x80 && b <= 0x9F && kHoch[b - 0x80] != 0)
        return kHoch[b - 0x80];
    return b;
}

void anhaengen(std::string& out, uint32_t cp)
{
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        // Three bytes are enough, as no code point from the table exceeds 0xFFFF: the euro sign
        // 0x20AC becomes E2 82 AC.
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

char byteFuer(uint32_t cp)
{
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF))
        return static_cast<char>(cp);
    // The zeros in the table cannot match here, because code point 0 has already been returned
    // above.
    for (size_t i = 0; i < kHoch.size(); ++i)
        if (kHoch[i] == cp)
            return static_cast<char>(0x80 + i);
    // Mirrors codepunkt for the undefined bytes: 0x81 survives a round trip, while code point 0x80
    // becomes '?' since its byte means the euro sign.
    if (cp >= 0x80 && cp <= 0x9F && kHoch[cp - 0x80] == 0)
        return static_cast<char>(cp);
    return '?';
}

} // namespace

std::string cp1252NachUtf8(std::string_view bytes)
{
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 4);
    for (char c : bytes)
        anhaengen(out, codepunkt(static_cast<unsigned char>(c)));
    return out;
}

std::string utf8NachCp1252(std::string_view utf8)
{
    std::string out;
    out.reserve(utf8.size());
    size_t i = 0;
    while (i < utf8.size()) {
        auto b = static_cast<unsigned char>(utf8[i]);
        uint32_t cp;
        size_t n;
        if (b < 0x80) {
            cp = b;
            n = 1;
        } else if ((b & 0xE0) == 0xC0) {
            cp = b & 0x1F;
            n = 2;
        } else if ((b & 0xF0) == 0xE0) {
            cp = b & 0x0F;
            n = 3;
        } else if ((b & 0xF8) == 0xF0) {
            cp = b & 0x07;
            n = 4;
        } else {
            out += '?';
            ++i;
            continue;
        }
        // A sequence cut off by the end of the text yields one '?' for all that remains, and
        // nothing is read past the end.
        if (i + n > utf8.size()) {
            out += '?';
            break;
        }
        bool gut = true;
        for (size_t k = 1; k < n; ++k) {
            auto f = static_cast<unsigned char>(utf8[i + k]);
            if ((f & 0xC0) != 0x80) {
                gut = false;
                break;
            }
            cp = (cp << 6) | (f & 0x3F);
        }
        if (!gut) {
            out += '?';
            // Skips only the lead byte, so the byte that broke the sequence is examined again: C3
            // 41 gives "?A".
            ++i;
            continue;
        }
        out += byteFuer(cp);
        i += n;
    }
    return out;
}

} // namespace qxr

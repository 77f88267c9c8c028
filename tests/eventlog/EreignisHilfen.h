#pragma once

#include "link/Rahmen.h"

#include <array>
#include <cstdint>
#include <vector>

namespace qxr::test {

using Worte16 = std::array<uint16_t, 16>;

// A request of the event log as the terminal must send it: L 4, sub-code 0,
// checksum worked out here.
inline std::vector<uint8_t> ereignisAnfrage(uint8_t typ)
{
    std::vector<uint8_t> r{0x43, 0x04, 0, typ, 0x00};
    r[2] = static_cast<uint8_t>((256 - (4 + typ) % 256) % 256);
    return r;
}

// An entry answer: the number in byte 4, the 16 words low byte first.
inline std::vector<uint8_t> eintragRahmen(uint8_t typ, uint8_t nummer, const Worte16& w)
{
    std::vector<uint8_t> d;
    for (uint16_t x : w) {
        d.push_back(static_cast<uint8_t>(x & 0xFF));
        d.push_back(static_cast<uint8_t>(x >> 8));
    }
    return geraeteRahmen(typ, nummer, d);
}

// Entry k of a made-up log: every word differs from entry to entry.
inline Worte16 beispielEintrag(int k)
{
    Worte16 w{};
    for (int i = 0; i < 16; ++i)
        w[static_cast<size_t>(i)] = static_cast<uint16_t>(0x0101 * (k + 1) + 17 * i);
    w[1] = static_cast<uint16_t>((k + 1) << 11 | 7 << 6 | (k + 5)); // day k+1, 07:(k+5)
    w[4] = static_cast<uint16_t>((0x41 + k) << 8);                  // error codes from 0x41
    w[5] = static_cast<uint16_t>(0x43 << 8 | k);                    // March 2012
    return w;
}

} // namespace qxr::test

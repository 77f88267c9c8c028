#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <vector>

namespace qxr::test {

// A frame as the inverter sends it, with its checksum worked out here
// (not by the code under test).
inline std::vector<uint8_t> geraeteRahmen(uint8_t typ, uint8_t subcode,
                                          const std::vector<uint8_t>& daten = {})
{
    // The frame's full size first: GCC 12 at -O3 takes an insert of no
    // bytes behind a five-byte vector for a copy out of its bounds.
    std::vector<uint8_t> r(5 + daten.size());
    r[0] = 0x47;
    r[1] = static_cast<uint8_t>(4 + daten.size());
    r[3] = typ;
    r[4] = subcode;
    std::copy(daten.begin(), daten.end(), r.begin() + 5);
    unsigned summe = 0;
    for (size_t i = 1; i < r.size(); ++i)
        summe += r[i];
    r[2] = static_cast<uint8_t>((256 - summe % 256) % 256);
    return r;
}

inline std::vector<uint8_t> verketten(std::initializer_list<std::vector<uint8_t>> teile)
{
    std::vector<uint8_t> out;
    for (const auto& t : teile)
        out.insert(out.end(), t.begin(), t.end());
    return out;
}

} // namespace qxr::test

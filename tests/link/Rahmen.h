#pragma once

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
    // Grown byte by byte, never copied as a block: GCC 12 at -O3 loses the
    // length of a vector built by push_back and takes a block copy of it
    // (or into a five-byte head) for one out of bounds.
    std::vector<uint8_t> r;
    r.reserve(5 + daten.size());
    r.push_back(0x47);
    r.push_back(static_cast<uint8_t>(4 + daten.size()));
    r.push_back(0);
    r.push_back(typ);
    r.push_back(subcode);
    for (uint8_t b : daten)
        r.push_back(b);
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

#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <vector>

namespace qxr::test {

// A frame as the inverter sends it, with its checksum worked out here
// (not by the code under test).
inline std::vector<uint8_t> geraeteRahmen(uint8_t typ, uint8_t subcode, std::vector<uint8_t> daten = {})
{
    std::vector<uint8_t> r{0x47, static_cast<uint8_t>(4 + daten.size()), 0, typ, subcode};
    r.insert(r.end(), daten.begin(), daten.end());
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

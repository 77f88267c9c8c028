#pragma once

#include "link/Rahmen.h"
#include "measurement/Messwertdiagramm.h"
#include "support/Fakes.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace qxr::test {

// An 'M' frame carrying these words, low byte first.
inline std::vector<uint8_t> messRahmen(const std::vector<uint16_t>& worte, uint8_t subcode = 0)
{
    std::vector<uint8_t> daten;
    for (uint16_t w : worte) {
        daten.push_back(static_cast<uint8_t>(w & 0xFF));
        daten.push_back(static_cast<uint8_t>(w >> 8));
    }
    return geraeteRahmen(0x4D, subcode, daten);
}

// 30 words: k + 100 * nr for word k, with the given words set.
inline std::vector<uint16_t> worte(int nr, std::initializer_list<std::pair<int, uint16_t>> gesetzt = {})
{
    std::vector<uint16_t> w(30);
    for (int k = 0; k < 30; ++k)
        w[static_cast<size_t>(k)] = static_cast<uint16_t>(k + 100 * nr);
    for (const auto& [k, v] : gesetzt)
        w[static_cast<size_t>(k)] = v;
    return w;
}

// The requests among the bytes the terminal wrote, each as its frame.
inline std::vector<std::vector<uint8_t>> anfragen(const std::vector<uint8_t>& bytes)
{
    std::vector<std::vector<uint8_t>> out;
    size_t i = 0;
    while (i + 1 < bytes.size()) {
        if (bytes[i] != 0x43) {
            ++i;
            continue;
        }
        const size_t n = static_cast<size_t>(bytes[i + 1]) + 1;
        if (i + n > bytes.size())
            break;
        out.emplace_back(bytes.begin() + static_cast<long>(i), bytes.begin() + static_cast<long>(i + n));
        i += n;
    }
    return out;
}

// Records what the trip recording asked of the diagram.
class FakeDiagramm : public Messwertdiagramm {
public:
    void Leeren() override { aufrufe.emplace_back("Leeren"); }
    void Auffrischen() override { aufrufe.emplace_back("Auffrischen"); }
    void Erstellen() override { aufrufe.emplace_back("Erstellen"); }
    std::vector<std::string> aufrufe;
};

// A folder of its own, removed at the end.
struct TempOrdner {
    std::filesystem::path pfad;
    TempOrdner()
    {
        std::random_device z;
        pfad = std::filesystem::temp_directory_path() /
               ("qxr-mess-" + std::to_string(z()) + std::to_string(z()));
        std::filesystem::create_directories(pfad);
    }
    ~TempOrdner()
    {
        std::error_code e;
        std::filesystem::remove_all(pfad, e);
    }
};

inline std::string dateiLesen(const std::filesystem::path& p)
{
    std::ifstream f(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), {}};
}

inline void dateiSchreiben(const std::filesystem::path& p, std::string_view bytes)
{
    std::ofstream(p, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

} // namespace qxr::test

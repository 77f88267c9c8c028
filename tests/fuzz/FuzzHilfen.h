#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace qxr::test {

// Takes a fuzzer's input apart, byte by byte; 0 once it is used up.
class Eingabe {
public:
    Eingabe(const uint8_t* daten, size_t groesse) : d_(daten), n_(groesse) {}
    bool leer() const { return i_ >= n_; }
    uint8_t byte() { return i_ < n_ ? d_[i_++] : 0; }
    uint16_t wort()
    {
        const uint8_t lo = byte();
        return static_cast<uint16_t>(lo | byte() << 8);
    }
    std::vector<uint8_t> bytes(size_t anzahl)
    {
        const size_t k = std::min(anzahl, n_ - std::min(i_, n_));
        std::vector<uint8_t> out(d_ + i_, d_ + i_ + k);
        i_ += k;
        return out;
    }

private:
    const uint8_t* d_;
    size_t n_;
    size_t i_ = 0;
};

// The input as a file the reader under test opens through its dialog: one
// file per process, rewritten for each input. On a RAM disk where there is
// one: the writers sync each file they write, and on a disk that takes
// longer than the whole input.
inline std::filesystem::path alsDatei(const uint8_t* daten, size_t groesse, const char* endung)
{
    // Removed when the process ends (not after a crash: the input is kept
    // by libFuzzer anyway).
    struct Verzeichnis {
        std::filesystem::path pfad;
        ~Verzeichnis()
        {
            std::error_code f;
            std::filesystem::remove_all(pfad, f);
        }
    };
    static const Verzeichnis verzeichnis{[] {
        std::error_code f;
        const std::filesystem::path basis = std::filesystem::is_directory("/dev/shm", f)
                                                ? std::filesystem::path("/dev/shm")
                                                : std::filesystem::temp_directory_path();
        std::string muster = (basis / "qxr-fuzz-XXXXXX").string();
        if (!mkdtemp(muster.data()))
            std::abort();
        return std::filesystem::path(muster);
    }()};
    const std::filesystem::path pfad = verzeichnis.pfad / (std::string("eingabe") + endung);
    std::ofstream f(pfad, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(daten), static_cast<std::streamsize>(groesse));
    return pfad;
}

// Whether a file target writes what it read and reads it back: for one
// input in jeweils, chosen by a hash of its bytes (so an input always gets
// the same). The round trip costs more than reading most inputs.
inline bool mitRundreise(const uint8_t* daten, size_t groesse, unsigned jeweils)
{
    uint32_t h = 2166136261u;
    for (size_t i = 0; i < groesse; ++i)
        h = (h ^ daten[i]) * 16777619u;
    return h % jeweils == 0;
}

// A frame as the inverter sends it: start byte, L, checksum, the rest.
inline std::vector<uint8_t> geraeteRahmen(uint8_t typ, uint8_t subcode, const std::vector<uint8_t>& daten)
{
    std::vector<uint8_t> r{0x47, static_cast<uint8_t>(4 + daten.size()), 0, typ, subcode};
    r.insert(r.end(), daten.begin(), daten.end());
    unsigned summe = 0;
    for (size_t i = 1; i < r.size(); ++i)
        summe += r[i];
    r[2] = static_cast<uint8_t>((256 - summe % 256) % 256);
    return r;
}

} // namespace qxr::test

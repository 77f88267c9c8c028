#pragma once

#include "Rahmen.h"
#include "Umrichter.h"
#include "link/Datensatz.h"

#include <cstdint>
#include <string>
#include <vector>

namespace qxr::sim::test {

using Bytes = std::vector<uint8_t>;

// A request frame from the PC: start byte, L, checksum, type, sub-code, data.
inline Bytes anfrage(uint8_t typ, uint8_t unterkode, const Bytes& daten = {})
{
    // Grown byte by byte: GCC 12 at -O3 takes an insert behind the five-byte
    // head for a copy out of its bounds.
    Bytes r{Datensatz::StartRechner, static_cast<uint8_t>(4 + daten.size()), 0, typ, unterkode};
    r.reserve(5 + daten.size());
    for (uint8_t b : daten)
        r.push_back(b);
    r[2] = Pruefsumme(r.data());
    return r;
}

inline uint16_t wortAn(const Bytes& r, size_t i)
{
    return static_cast<uint16_t>(r.at(i) | r.at(i + 1) << 8);
}

inline std::string textAn(const Bytes& r, size_t von, size_t n)
{
    return std::string(r.begin() + static_cast<long>(von), r.begin() + static_cast<long>(von + n));
}

// A device option set for tests that want a quiet lift.
inline Geraeteoptionen ruhig()
{
    Geraeteoptionen g;
    g.fahrten = false;
    g.takt = false;
    return g;
}

// One byte from the device with the time it arrived.
struct Ankunft {
    int64_t us;
    uint8_t b;
};

// Drives an engine in its own time and collects what it sends.
struct Geraet {
    explicit Geraet(const Geraeteoptionen& g = ruhig(), const Stoerungen& s = {}) : u(g, s) {}

    // Sends the request at the current time and collects for ms.
    std::vector<Ankunft> sende(const Bytes& r, int64_t ms = 50)
    {
        u.empfange(r.data(), r.size(), t);
        return warte(ms);
    }
    std::vector<Ankunft> warte(int64_t ms)
    {
        std::vector<Ankunft> out;
        const int64_t ende = t + ms * 1000;
        uint8_t b[1];
        // One byte at a time, so that every arrival time is kept.
        for (;;) {
            while (u.ausgabe(t, b, 1) > 0)
                out.push_back({u.letzteAnkunftUs(), b[0]});
            if (t >= ende)
                break;
            const int64_t naechste = u.naechsteAusgabeUs();
            t = naechste < 0 || naechste > ende ? ende : std::max(naechste, t + 1);
        }
        return out;
    }
    // The frames answering one request (garbage between frames skipped).
    std::vector<Bytes> frage(uint8_t typ, uint8_t unterkode, const Bytes& daten = {}, int64_t ms = 50);

    Umrichter u;
    int64_t t = 0;
};

// Cuts device bytes into frames the way a receiver does: skips bytes up to
// a start byte, takes L + 1 bytes.
inline std::vector<Bytes> rahmen(const std::vector<Ankunft>& strom)
{
    std::vector<Bytes> out;
    size_t i = 0;
    while (i < strom.size()) {
        if (strom[i].b != Datensatz::StartGeraet || i + 1 >= strom.size()) {
            ++i;
            continue;
        }
        const size_t L = strom[i + 1].b;
        if (i + L >= strom.size())
            break;
        Bytes f;
        for (size_t k = i; k <= i + L; ++k)
            f.push_back(strom[k].b);
        out.push_back(f);
        i += L + 1;
    }
    return out;
}

inline std::vector<Bytes> Geraet::frage(uint8_t typ, uint8_t unterkode, const Bytes& daten, int64_t ms)
{
    return rahmen(sende(anfrage(typ, unterkode, daten), ms));
}

inline bool rahmenOk(const Bytes& f)
{
    return f.size() >= 5 && f[0] == Datensatz::StartGeraet && f[1] + 1u == f.size() &&
           PruefsummeGueltig(f.data(), f.size());
}

} // namespace qxr::sim::test

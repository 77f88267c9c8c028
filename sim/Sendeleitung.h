#pragma once

#include "Optionen.h"
#include "Rahmen.h"

#include <array>
#include <cstdint>
#include <random>
#include <vector>

namespace qxr::sim {

// The device's transmit line. Frames wait until they are ready and the line
// is free, then leave byte by byte at 115200 baud 8N1 (11,520 bytes/s), or
// all at once without pacing. Garbage before frames and frames torn into
// pieces are faults of the line and are applied here.
class Sendeleitung {
public:
    static constexpr int64_t BytesProSekunde = 11520;
    static constexpr int MuellMax = 16;

    Sendeleitung(bool takt, uint32_t seed) : takt_(takt), rng_(seed) {}

    void setStoerungen(const Stoerungen& s) { stoerungen_ = s; }

    // A frame that may leave from bereitUs on, after the frames ahead of it.
    void sende(const uint8_t* rahmen, size_t n, int64_t bereitUs);
    // Puts every frame on the line that can start by tUs.
    void laufeBis(int64_t tUs);
    // Takes the next byte that has arrived at the other end by tUs.
    bool entnimm(int64_t tUs, uint8_t& byte, int64_t& ankunftUs);

    // When the line is free of everything started so far.
    int64_t frei() const { return frei_; }
    // Arrival time of the next byte, or INT64_MAX when nothing is waiting.
    int64_t naechsteZeit() const;
    // Starts everything still waiting (nothing more will come).
    void allesSenden() { laufeBis(INT64_MAX); }

    // Line time of n bytes in microseconds, rounded up.
    static int64_t dauerUs(int64_t n) { return (n * 1'000'000 + BytesProSekunde - 1) / BytesProSekunde; }

private:
    struct Rahmen {
        int64_t bereit;
        uint64_t folge;
        size_t n;
        std::array<uint8_t, MuellMax + Datensatz::LaengeMaxEmpfang + 1> b;
    };
    struct Byte {
        int64_t zeit;
        uint8_t wert;
    };

    // Bytes on their way, first in first out. Grows to the most ever
    // waiting and keeps that room, so a steady stream allocates nothing.
    class Byteschlange {
    public:
        bool leer() const { return anzahl_ == 0; }
        const Byte& vorne() const { return puffer_[kopf_]; }
        void hinten(const Byte& b);
        void vorneWeg();
        void leeren() { kopf_ = anzahl_ = 0; }

    private:
        std::vector<Byte> puffer_;
        size_t kopf_ = 0;
        size_t anzahl_ = 0;
    };

    void beginne(const Rahmen& r);

    bool takt_;
    std::mt19937 rng_;
    Stoerungen stoerungen_;
    std::vector<Rahmen> wartend_; // by ready time, then by order of sending
    Byteschlange unterwegs_;
    int64_t frei_ = 0;
    uint64_t folge_ = 0;
};

} // namespace qxr::sim

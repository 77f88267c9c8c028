#pragma once

#include <algorithm>
#include <cstdint>

namespace qxr::sim {

// When the program hands the line's bytes to the pseudo-terminal. Byte by
// byte at their arrival times, or in bursts: everything that has arrived,
// at most once every schubUs, as a USB serial adapter delivers in packets.
// The bytes' arrival times stay those of the line, so the rate is exact on
// average; a byte is late by less than schubUs, and the first byte after a
// quiet line of at least schubUs is not late at all.
class Schubtakt {
public:
    explicit Schubtakt(int64_t schubUs) : schub_(std::max<int64_t>(schubUs, 0)) {}

    // When to wake for the next byte, which arrives at naechsteUs (-1: none).
    int64_t weckzeit(int64_t naechsteUs) const
    {
        if (naechsteUs < 0 || schub_ == 0 || !abgegeben_)
            return naechsteUs;
        return std::max(naechsteUs, letzteUs_ + schub_);
    }
    // Bytes were handed over at jetztUs.
    void abgegeben(int64_t jetztUs)
    {
        letzteUs_ = jetztUs;
        abgegeben_ = true;
    }

private:
    int64_t schub_;
    int64_t letzteUs_ = 0;
    bool abgegeben_ = false;
};

} // namespace qxr::sim

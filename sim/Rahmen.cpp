/*
 * Builds the device's answer frames and cuts the incoming byte stream into request frames. An
 * answer is filled by chained byte(), wort() and text() calls, then fertig() writes length and
 * checksum, so it must come last. Requests are collected byte by byte across hinzu() calls and
 * handed to ausgabe with a flag for the checksum.
 */
#include "Rahmen.h"

#include <algorithm>

namespace qxr::sim {

Antwortrahmen::Antwortrahmen(uint8_t typ, uint8_t unterkode)
{
    b_[0] = Datensatz::StartGeraet;
    b_[3] = typ;
    b_[4] = unterkode;
}

Antwortrahmen& Antwortrahmen::byte(uint8_t b)
{
    if (n_ < b_.size())
        b_[n_++] = b;
    return *this;
}

Antwortrahmen& Antwortrahmen::wort(uint16_t w)
{
    byte(static_cast<uint8_t>(w & 0xFF));
    return byte(static_cast<uint8_t>(w >> 8));
}

Antwortrahmen& Antwortrahmen::text(std::string_view t, size_t breite)
{
    for (size_t i = 0; i < breite; ++i)
        byte(i < t.size() ? static_cast<uint8_t>(t[i]) : ' ');
    return *this;
}

const Antwortrahmen& Antwortrahmen::fertig()
{
    // A frame without data still carries type and sub-code (L = 4).
    const int L = static_cast<int>(n_) - 1;
    b_[1] = static_cast<uint8_t>(L);
    // Cleared first, so a repeated call gives the same checksum.
    b_[2] = 0;
    b_[2] = Pruefsumme(b_.data());
    return *this;
}

void Anfrageleser::hinzu(const uint8_t* daten, size_t n, int64_t zeitUs, const Ausgabe& ausgabe)
{
    if (n == 0)
        return;
    if (n_ > 0 && zeitUs - letzteUs_ > ZeitLimitUs) {
        verworfen_ += n_;
        n_ = 0;
    }
    letzteUs_ = zeitUs;
    for (size_t i = 0; i < n; ++i)
        nimm(daten[i], ausgabe);
}

void Anfrageleser::nimm(uint8_t b, const Ausgabe& ausgabe)
{
    if (n_ == 0) {
        if (b == Datensatz::StartRechner)
            b_[n_++] = b;
        else
            ++verworfen_;
        return;
    }
    if (n_ == 1 && (b < Datensatz::LaengeMin || b > Datensatz::LaengeMaxSende)) {
        // Not a frame after all; the length byte may itself start the next.
        ++verworfen_;
        n_ = 0;
        nimm(b, ausgabe);
        return;
    }
    b_[n_++] = b;
    // The length counts all bytes but one: L = 4 means a 5-byte frame.
    const size_t n = static_cast<size_t>(b_[1]) + 1;
    if (n_ == n) {
        // Reset before the callback; the pointer leads into b_, which the next frame overwrites.
        n_ = 0;
        ausgabe(b_.data(), n, PruefsummeGueltig(b_.data(), n));
    }
}

} // namespace qxr::sim

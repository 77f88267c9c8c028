#include "Rahmen.h"

#include "Satzarten.h"

#include <algorithm>

namespace qxr::sim {

uint8_t pruefsummeFuer(const uint8_t* rahmen, int L)
{
    unsigned summe = static_cast<unsigned>(L);
    for (int i = 3; i <= L; ++i)
        summe += rahmen[i];
    return static_cast<uint8_t>((256 - (summe & 0xFF)) & 0xFF);
}

bool pruefsummeOk(const uint8_t* rahmen, int L)
{
    unsigned summe = 0;
    for (int i = 1; i <= L; ++i)
        summe += rahmen[i];
    return (summe & 0xFF) == 0;
}

Antwortrahmen::Antwortrahmen(uint8_t typ, uint8_t unterkode)
{
    b_[0] = Start::Geraet;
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
    b_[2] = 0;
    b_[2] = pruefsummeFuer(b_.data(), L);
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
        if (b == Start::PC)
            b_[n_++] = b;
        else
            ++verworfen_;
        return;
    }
    if (n_ == 1 && (b < LaengeMin || b > LaengeMaxAnfrage)) {
        // Not a frame after all; the length byte may itself start the next.
        ++verworfen_;
        n_ = 0;
        nimm(b, ausgabe);
        return;
    }
    b_[n_++] = b;
    const int L = b_[1];
    if (n_ == static_cast<size_t>(L) + 1) {
        n_ = 0;
        ausgabe(b_.data(), static_cast<size_t>(L) + 1, pruefsummeOk(b_.data(), L));
    }
}

} // namespace qxr::sim

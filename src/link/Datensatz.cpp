/*
 * Computes and checks the additive checksum of a record and takes the text out of an answer,
 * working on the caller's buffer without any state of its own.
 */
#include "link/Datensatz.h"

#include <algorithm>

namespace qxr {

uint8_t Pruefsumme(const uint8_t* rahmen)
{
    const size_t laenge = rahmen[Datensatz::PosLaenge];
    unsigned summe = static_cast<unsigned>(laenge);
    for (size_t i = Datensatz::PosTyp; i <= laenge; ++i)
        summe += rahmen[i];
    // For L = 4, type 0xF0 and sub-code 0x41 the sum is 0x135, so the result is 0x100 - 0x35 =
    // 0xCB. A low byte of 0 gives 0x100, which the cast turns into 0.
    return static_cast<uint8_t>(0x100 - (summe & 0xFF));
}

bool PruefsummeGueltig(const uint8_t* rahmen, size_t vorhanden)
{
    if (vorhanden <= Datensatz::PosLaenge)
        return false;
    const size_t laenge = rahmen[Datensatz::PosLaenge];
    if (laenge + 1 > vorhanden)
        return false;
    unsigned summe = 0;
    for (size_t i = 1; i <= laenge; ++i)
        summe += rahmen[i];
    return (summe & 0xFF) == 0;
}

std::string TextAusRahmen(const uint8_t* rahmen, int laenge)
{
    // L = 10 gives min(21, 11) = 11, hence the six bytes 5 to 10; a negative L ends in an empty
    // string.
    const size_t bis =
        std::min(Antworttext::Anfang + Antworttext::Laenge, static_cast<size_t>(std::max(laenge, 0)) + 1);
    return bis > Antworttext::Anfang
               ? std::string(reinterpret_cast<const char*>(rahmen) + Antworttext::Anfang,
                             bis - Antworttext::Anfang)
               : std::string();
}

} // namespace qxr

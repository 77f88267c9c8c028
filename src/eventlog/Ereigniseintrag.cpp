#include "eventlog/Ereigniseintrag.h"

#include <cstdio>

namespace qxr {

namespace {
constexpr int kJahrBasis = 8; // year offset 0 is 2008
} // namespace

EreignisEintrag Antwort2Eintrag(const uint8_t* rahmen, std::size_t laenge)
{
    // A short frame leaves the rest of the buffer as an earlier frame left
    // it; those bytes are no part of this entry.
    const std::size_t ende = laenge + 1;
    EreignisEintrag e{};
    for (std::size_t i = 0; i < e.size(); ++i) {
        const std::size_t pos = eintragAntwort::PosWorte + 2 * i;
        if (pos + 1 < ende)
            e[i] = static_cast<uint16_t>(rahmen[pos] | rahmen[pos + 1] << 8);
        else if (pos < ende)
            e[i] = rahmen[pos];
    }
    return e;
}

std::string EreignisDatum2Text(uint16_t zeit, uint16_t ausgaenge)
{
    const int jahr = (ausgaenge >> 12) + kJahrBasis;
    const int monat = (ausgaenge >> 8) & 0x0F;
    const int tag = zeit >> 11;
    char text[16];
    std::snprintf(text, sizeof text, "20%02d.%02d.%02d", jahr, monat, tag);
    return text;
}

std::string EreignisZeit2Text(uint16_t zeit)
{
    const int stunde = (zeit >> 6) & 0x1F;
    const int minute = zeit & 0x3F;
    char text[8];
    std::snprintf(text, sizeof text, "%02d:%02d", stunde, minute);
    return text;
}

} // namespace qxr

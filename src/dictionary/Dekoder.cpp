/*
 * Turns 16-bit device words into readable text. Set bits are listed by name in ascending order,
 * each followed by the separator; status and start-status words end with the speed step from their
 * top four bits.
 */
#include "dictionary/CodeTexte.h"

namespace qxr {

namespace {

constexpr int kBits = 16;
constexpr int kGeschwShift = 12;

void bitListe(std::string& text, std::uint16_t word, const TextTabelle<16, 16>& tabelle, int von, int bis)
{
    for (int bit = von; bit <= bis; ++bit) {
        if (WordBitTest(word, bit)) {
            text += tabelle[static_cast<std::size_t>(bit)].text();
            text += kBitTrenner;
        }
    }
}

std::string_view geschwindigkeit(std::uint16_t word)
{
    // The shift leaves 0 to 15, so the index cannot leave the table.
    return GeschwText[word >> kGeschwShift];
}

} // namespace

bool WordBitTest(std::uint16_t word, int bit)
{
    // The range check must come first, since shifting by a negative or too large count is
    // undefined.
    return bit >= 0 && bit < kBits && ((word >> bit) & 1u) != 0;
}

std::string Status2Text(std::uint16_t word)
{
    std::string text;
    bitListe(text, word, StatusBitText, 0, 9);
    // Both bits together mean constant speed and replace the two names: 0x3C00 gives
    // "Konstantfahrt v2 ".
    if (WordBitTest(word, kStatusBeschleunigen) && WordBitTest(word, kStatusVerzoegern))
        text += kKonstantfahrt;
    else
        bitListe(text, word, StatusBitText, kStatusBeschleunigen, kStatusVerzoegern);
    text += geschwindigkeit(word);
    return text;
}

std::string Startstatus2Text(std::uint16_t word)
{
    std::string text;
    bitListe(text, word, StartBitText, 0, 9);
    text += geschwindigkeit(word);
    return text;
}

std::string Kommando2Text(std::uint16_t word)
{
    std::string text;
    bitListe(text, word, KommandoBitText, 0, 15);
    return text;
}

std::string Ausgaenge2Text(std::uint16_t word)
{
    std::string text;
    bitListe(text, word, AusgangBitText, 0, 7);
    return text;
}

} // namespace qxr

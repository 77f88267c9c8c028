/*
 * Converts one table entry's bytes in a parameter image to text. The kind first decides how many
 * bytes are needed, the range is checked against the image, and only then are the bytes combined
 * into a raw number and formatted. Failures are reported as an empty string, not by an exception.
 */
#include "dictionary/ImportTabelle.h"

#include <cstdlib>

namespace qxr {

namespace {

constexpr std::size_t kZahlBreite = 8;
constexpr std::uint16_t kBitMaske = 0x0F;
constexpr std::uint16_t kAnzahlMaske = 0xFF;
// Text bytes above this are shown as a blank.
constexpr std::uint8_t kHoechstesTextZeichen = 0x80;

// Longer numbers pass unchanged, so the width is a minimum: -2147483648 keeps its 11 characters.
std::string rechtsbuendig(std::string zahl)
{
    if (zahl.size() < kZahlBreite)
        zahl.insert(0, kZahlBreite - zahl.size(), ' ');
    return zahl;
}

std::string zahl(long long wert)
{
    return rechtsbuendig(std::to_string(wert));
}

// Bytes the kind reads from the entry's address; 0 for kinds without value.
std::size_t gelesenBytes(const ImportEintrag& e, ImportBild layout)
{
    switch (e.Art) {
    case ImportArt::Byte:
    case ImportArt::Bit:
        return 1;
    case ImportArt::Wort:
    case ImportArt::Ganzzahl:
    case ImportArt::ZehntelGerundet:
    case ImportArt::Ganzzahl6:
    case ImportArt::MalZehn:
    case ImportArt::Ganzzahl8:
    case ImportArt::Ganzzahl9:
    case ImportArt::Zehntel:
    case ImportArt::Ganzzahl11:
    case ImportArt::EinsZweiGetauscht:
        return 2;
    case ImportArt::Bild256Zehntel:
        // Zero bytes makes the caller return an empty text for the 512-byte layout.
        return layout == ImportBild::Bytes256 ? 2 : 0;
    case ImportArt::Ganzzahl32:
        return 4;
    case ImportArt::Text:
        return e.Attribut & kAnzahlMaske;
    default:
        return 0;
    }
}

std::uint32_t kleinEndian(std::span<const std::uint8_t> b)
{
    std::uint32_t wert = 0;
    // Starts at the last byte, the most significant one: 0x34, 0x12 gives 0x1234.
    for (std::size_t i = b.size(); i-- > 0;)
        wert = (wert << 8) | b[i];
    return wert;
}

long long zehntelGerundet(std::int16_t v)
{
    // Division truncates toward zero, so the half must carry the value's sign: 15 becomes 20 / 10
    // = 2, and -15 becomes -2.
    const int halb = v < 0 ? -5 : 5;
    return (v + halb) / 10;
}

std::string zehntel(std::int16_t v)
{
    // The sign is written separately because -5 / 10 is 0 and would lose it; -5 gives "-0.5".
    const int betrag = std::abs(static_cast<int>(v));
    std::string text = v < 0 ? "-" : "";
    text += std::to_string(betrag / 10) + "." + std::to_string(betrag % 10);
    return rechtsbuendig(std::move(text));
}

} // namespace

std::string ImportWertText(const ImportEintrag& e, std::span<const std::uint8_t> bild, ImportBild layout)
{
    if (e.Adresse < 0)
        return {};
    // Blanks need no image bytes, so they are produced before the range check.
    if (e.Art == ImportArt::Leerzeichen)
        return std::string(e.Attribut & kAnzahlMaske, ' ');
    const std::size_t n = gelesenBytes(e, layout);
    if (n == 0)
        return {};
    const auto adresse = static_cast<std::size_t>(e.Adresse);
    // The first test keeps the subtraction from wrapping below zero.
    if (adresse > bild.size() || n > bild.size() - adresse)
        return {};
    const auto bytes = bild.subspan(adresse, n);
    // Text longer than four bytes overflows this value harmlessly; its branch reads the bytes
    // instead.
    const std::uint32_t roh = kleinEndian(bytes);
    const auto s16 = static_cast<std::int16_t>(roh & 0xFFFF);

    switch (e.Art) {
    case ImportArt::Byte:
    case ImportArt::Wort:
        return zahl(roh);
    case ImportArt::Ganzzahl32:
        return zahl(static_cast<std::int32_t>(roh));
    case ImportArt::ZehntelGerundet:
    case ImportArt::Bild256Zehntel:
        return zahl(zehntelGerundet(s16));
    case ImportArt::MalZehn:
        return zahl(s16 * 10LL);
    case ImportArt::Zehntel:
        return zehntel(s16);
    case ImportArt::Bit:
        return zahl((roh >> (e.Attribut & kBitMaske)) & 1u);
    case ImportArt::EinsZweiGetauscht:
        return zahl(s16 == 1 ? 2 : s16 == 2 ? 1 : s16);
    case ImportArt::Text: {
        std::string text;
        text.reserve(n);
        for (std::uint8_t b : bytes)
            text += b > kHoechstesTextZeichen ? ' ' : static_cast<char>(b);
        return text;
    }
    default: // the signed 16-bit kinds
        return zahl(s16);
    }
}

} // namespace qxr

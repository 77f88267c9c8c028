/*
 * Turns 16-bit parameter words into display text and cell texts back into words, steered by an
 * attribute word. Wert2Text builds the fixed-point form by editing the decimal digits as text,
 * without floating point. Text2Zahl undoes these edits in reverse order, decimals first and then
 * the shift, and passes the result to Text2Ganzzahl, with the prefix converters as fallback. A
 * failed conversion returns an empty result, so ok has to be tested before the value is used.
 */
#include "conversion/Wandlung.h"

namespace qxr {

namespace {

// The same word reads differently by the sign bit of the attribute: 0xFF85 is -123 with it and
// 65413 without.
int zahlVon(uint16_t wert, uint16_t attr)
{
    return (attr & attribut::kVorzeichen) ? static_cast<int>(static_cast<int16_t>(wert))
                                          : static_cast<int>(wert);
}

int schiebung(uint16_t attr)
{
    return (attr & attribut::kSchiebMaske) >> attribut::kSchiebBit;
}

int stellen(uint16_t attr)
{
    return attr & attribut::kStellenMaske;
}

// "0" and a radix letter, then digits of that radix only.
Ergebnis<uint32_t> mitPrefix(std::string_view text, std::string_view zweite, uint32_t basis)
{
    // A bare prefix such as "0x" is refused here, so at least one digit follows.
    if (text.size() <= 2 || text[0] != '0' || zweite.find(text[1]) == std::string_view::npos)
        return {};
    uint32_t wert = 0;
    for (char c : text.substr(2)) {
        uint8_t z = Ziffer2Wert(c);
        // Ziffer2Wert gives 255 for anything but digits and letters, so this one test rejects both
        // foreign characters and digits too large for the radix.
        if (z >= basis)
            return {};
        wert = wert * basis + z; // 32 bits; longer texts wrap
    }
    return {true, wert};
}

} // namespace

uint8_t Ziffer2Wert(char zeichen)
{
    if (zeichen >= '0' && zeichen <= '9')
        return static_cast<uint8_t>(zeichen - '0');
    if (zeichen >= 'A' && zeichen <= 'Z')
        return static_cast<uint8_t>(zeichen - 'A' + 10);
    if (zeichen >= 'a' && zeichen <= 'z')
        return static_cast<uint8_t>(zeichen - 'a' + 10);
    return 255;
}

std::string Wort2Hex(uint16_t wert)
{
    static constexpr char ziffern[] = "0123456789ABCDEF";
    std::string s(4, '0');
    for (int i = 3; i >= 0; --i, wert >>= 4)
        s[static_cast<size_t>(i)] = ziffern[wert & 0xF];
    return s;
}

std::string Wort2Bin(uint16_t wert)
{
    std::string s(16, '0');
    for (int i = 15; i >= 0; --i, wert >>= 1)
        if (wert & 1)
            s[static_cast<size_t>(i)] = '1';
    return s;
}

std::string Attribut2Text(uint16_t attribut)
{
    return "0x" + Wort2Hex(attribut);
}

std::string Wert2Text(uint16_t wert, uint16_t attr)
{
    if (!(attr & attribut::kSichtbar))
        return {};
    switch (attr & attribut::kFormMaske) {
    case attribut::kFormBinaer:
        return "0b" + Wort2Bin(wert);
    case attribut::kFormHex:
        return "0x" + Wort2Hex(wert);
    // This form ignores sign, shift and decimals: 0xFF85 shows as 65413 even under a signed
    // attribute.
    case attribut::kFormGanzzahl:
        return std::to_string(wert);
    default:
        break;
    }

    std::string s = std::to_string(zahlVon(wert, attr));
    const bool negativ = s[0] == '-';
    const size_t vorz = negativ ? 1 : 0;

    const size_t e = static_cast<size_t>(schiebung(attr));
    if (e > 0) {
        // Dividing cuts the last e digits without rounding: -123 with e = 1 becomes -12. When no
        // digit would be left a zero stands in, and the minus sign stays.
        if (attr & attribut::kTeilen) {
            if (s.size() - vorz <= e)
                s = negativ ? "-0" : "0";
            else
                s.erase(s.size() - e);
        } else {
            s.append(e, '0');
        }
    }

    const size_t d = static_cast<size_t>(stellen(attr));
    // Places the comma d digits from the right and pads short numbers: with d = 2, 1234 gives
    // "12,34" and -5 gives "-0,05". The sign is set aside so that it is not counted as a digit.
    if (d > 0) {
        std::string g = s.substr(vorz);
        if (g.size() > d)
            g.insert(g.size() - d, 1, ',');
        else
            g = "0," + std::string(d - g.size(), '0') + g;
        s = (negativ ? "-" : "") + g;
    }
    return s;
}

std::string Roh2Text(uint16_t wert, uint16_t attr, int breite)
{
    std::string s = std::to_string(zahlVon(wert, attr));
    // breite is tested before the cast, as a negative value would turn into a huge size. Longer
    // texts are not cut.
    if (breite > 0 && s.size() < static_cast<size_t>(breite))
        s.insert(0, static_cast<size_t>(breite) - s.size(), ' ');
    return s;
}

Ergebnis<uint32_t> Hex2Wert(std::string_view text)
{
    // An upper-case "X" is left to the general conversion.
    return mitPrefix(text, "xhH", 16);
}

Ergebnis<uint32_t> Bin2Wert(std::string_view text)
{
    return mitPrefix(text, "bB", 2);
}

Ergebnis<uint32_t> Okt2Wert(std::string_view text)
{
    return mitPrefix(text, "oO", 8);
}

Ergebnis<int32_t> Text2Ganzzahl(std::string_view text)
{
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    bool negativ = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negativ = text[i] == '-';
        ++i;
    }
    uint32_t basis = 10;
    if (i < text.size()) {
        char c = text[i];
        if (c == '$' || c == 'x' || c == 'X') {
            basis = 16;
            ++i;
        } else if (c == '0' && i + 1 < text.size() && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
            basis = 16;
            i += 2;
        } else if (c == '%') {
            basis = 2;
            ++i;
        } else if (c == '&') {
            basis = 8;
            ++i;
        }
    }
    // Nothing after the sign or radix mark is a failure, so "-" and "0x" are refused.
    if (i >= text.size())
        return {};

    // Decimal must fit the signed range, the other radixes 32 bits.
    const uint64_t grenze = basis == 10 ? (negativ ? 0x80000000ull : 0x7FFFFFFFull) : 0xFFFFFFFFull;
    uint64_t betrag = 0;
    for (; i < text.size(); ++i) {
        uint8_t z = Ziffer2Wert(text[i]);
        if (z >= basis)
            return {};
        betrag = betrag * basis + z;
        // Checked after each digit, which keeps betrag far below the 64-bit limit however long the
        // text is.
        if (betrag > grenze)
            return {};
    }
    uint32_t bits = static_cast<uint32_t>(betrag);
    // Negated as unsigned because -2147483648 has no positive counterpart in int32_t.
    if (negativ)
        bits = 0u - bits;
    return {true, static_cast<int32_t>(bits)};
}

Eingabezahl Text2Zahl(std::string_view text, uint16_t attr)
{
    const size_t a = text.find_first_not_of(' ');
    if (a == std::string_view::npos)
        return {};
    const size_t b = text.find_last_not_of(' ');
    std::string t(text.substr(a, b - a + 1));

    // A zero followed by a character above '9' marks a radix prefix; such text skips the scaling
    // below.
    const bool mitPraefix = t.size() >= 3 && t[0] == '0' && static_cast<unsigned char>(t[1]) > '9';
    if (!mitPraefix) {
        size_t sep = t.find(',');
        if (sep == std::string::npos)
            sep = t.find('.');
        // Brings the text to exactly d decimals, then drops the separator: with d = 2, "1,5"
        // becomes 150, "7" becomes 700 and "1,234" becomes 123, cut and not rounded. sep stays
        // valid, as only characters behind it are changed.
        const size_t f = sep == std::string::npos ? 0 : t.size() - sep - 1;
        const size_t d = static_cast<size_t>(stellen(attr));
        if (f < d)
            t.append(d - f, '0');
        else if (f > d)
            t.erase(t.size() - (f - d));
        if (sep != std::string::npos)
            t.erase(sep, 1);
        const size_t e = static_cast<size_t>(schiebung(attr));
        // The reverse of the display: where that cut digits zeros are appended, where it appended
        // zeros they are cut. A text no longer than e becomes empty and fails below.
        if (e > 0) {
            if (attr & attribut::kTeilen)
                t.append(e, '0');
            else
                t.erase(t.size() > e ? t.size() - e : 0);
        }
    }

    if (const auto z = Text2Ganzzahl(t); z.ok)
        return {true, z.wert, mitPraefix};
    // "0b", "0h" and "0o" reach this point because the general conversion reads them as decimal
    // and stops at the letter.
    for (auto wandlung : {Hex2Wert, Bin2Wert, Okt2Wert})
        if (const auto z = wandlung(t); z.ok)
            return {true, static_cast<int32_t>(z.wert), true};
    return {};
}

Ergebnis<uint16_t> Text2Wert(std::string_view text, uint16_t attr)
{
    const Eingabezahl z = Text2Zahl(text, attr);
    if (!z.ok)
        return {};
    // A negative number becomes its two's complement word: "-1,23" with two decimals is -123 and
    // gives 0xFF85.
    return {true, static_cast<uint16_t>(static_cast<uint32_t>(z.zahl))};
}

bool WertImBereich(uint16_t wert, uint16_t attr, uint16_t minimal, uint16_t maximal)
{
    // The limits are read with the same sign rule as the value; 0xFF85 lies between 0xFF00 and
    // 0x0064 only when signed.
    const int w = zahlVon(wert, attr);
    return zahlVon(minimal, attr) <= w && w <= zahlVon(maximal, attr);
}

} // namespace qxr

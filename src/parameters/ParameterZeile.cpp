/*
 * Takes single fields out of one text line of a parameter file: mark, code with raw value, name,
 * unit and keyed items such as "Min=". The functions share no state and scan for separators
 * instead of relying on fixed columns alone. Those that return a view point into the caller's
 * text, which must outlive the result. EinheitFeld cuts off a "//" comment itself; the others take
 * the text as it is given.
 */
#include "parameters/ParameterZeile.h"

#include <algorithm>

namespace qxr {

namespace {

// Characters compare as bytes 0..255; outside the text they count as 0.
unsigned char zeichenAn(std::string_view t, size_t i)
{
    // Without the cast, umlauts and other bytes above 127 could be negative and fail tests such as
    // "> '*'". The 0 past the end lets the scans look one character ahead without a length check.
    return i < t.size() ? static_cast<unsigned char>(t[i]) : 0;
}

bool istZiffer(unsigned char c)
{
    return c >= '0' && c <= '9';
}

} // namespace

// With '*', both " *  Name" and "*  Name" count as marked, "<* Name" does not. The length tests
// keep the 0 for a missing character from matching.
bool IstMarkiert(std::string_view zeile, char zeichen)
{
    const auto z = static_cast<unsigned char>(zeichen);
    return (zeichenAn(zeile, 0) != '<' && zeile.size() > 1 && zeichenAn(zeile, 1) == z) ||
           (zeile.size() > 2 && zeichenAn(zeile, 0) == z && zeichenAn(zeile, 2) == ' ');
}

// Without "//" find gives npos, and substr then returns the whole line.
std::string_view OhneKommentar(std::string_view zeile)
{
    return zeile.substr(0, zeile.find("//"));
}

std::string_view NachDoppelpunkt(std::string_view text)
{
    size_t p = text.find(':');
    return p == std::string_view::npos ? text : text.substr(p + 1);
}

// Works outward from the first "=". "P_____0 =     550" gives number 0, bit -1, value 550;
// "B3P__12=1" gives number 12, bit 3, value 1. The other fields may be filled even when ok is
// false, so ok must be checked first.
CodeUndWertErgebnis CodeUndWert(std::string_view text)
{
    CodeUndWertErgebnis r;
    const size_t gleich = text.find('=');
    if (gleich == std::string_view::npos)
        return r;

    // The value: the first character after the blanks and the digits after it.
    size_t a = gleich + 1;
    while (a < text.size() && text[a] == ' ')
        ++a;
    // The first character is taken whatever it is, so that a sign stays with its digits: "-5" is
    // read whole. With nothing after the blanks, the value is empty text.
    size_t b = a < text.size() ? a + 1 : a;
    while (b < text.size() && istZiffer(zeichenAn(text, b)))
        ++b;
    const auto wert = Text2Ganzzahl(text.substr(a, b - a));

    // The number: the last digit run before "=".
    size_t ende = gleich;
    // ende stops one past the last digit, so blanks between number and "=" do no harm.
    while (ende > 0 && !istZiffer(zeichenAn(text, ende - 1)))
        --ende;
    if (ende == 0)
        return r;
    size_t anfang = ende - 1;
    while (anfang > 0 && istZiffer(zeichenAn(text, anfang - 1)))
        --anfang;
    const auto nummer = Text2Ganzzahl(text.substr(anfang, ende - anfang));

    size_t p = anfang;
    while (p > 0 && text[p - 1] == '_')
        --p;
    if (p == 0 || text[p - 1] != 'P')
        return r;
    p -= 1; // index of "P"

    r.bit = -1;
    // p >= 2 guards the two characters read before "P"; without a "B" and a digit there, the code
    // means the whole word.
    if (p >= 2 && text[p - 2] == 'B' && Ziffer2Wert(text[p - 1]) != 255)
        r.bit = Ziffer2Wert(text[p - 1]);
    r.ok = wert.ok && nummer.ok;
    r.nummer = nummer.wert;
    r.wert = wert.wert;
    return r;
}

// Goes left from character 4 to the start of the word there, then right over blanks and a mark to
// its first character. In "   P_Nenn  : ..." it steps to 3 and back to 4; in "Abc: ..." it runs
// down to 0 and then up to 1. Without a ":" the result is empty.
std::string NameFeld(std::string_view text)
{
    // Positions from 1; 0 is just before the text.
    const size_t dp = text.find(':');
    const long doppelpunkt = dp == std::string_view::npos ? 0 : static_cast<long>(dp) + 1;
    auto an = [&](long i) { return i >= 1 ? zeichenAn(text, static_cast<size_t>(i - 1)) : 0; };

    // A name may begin before character 4.
    long i = 4;
    // Blank and '*' both lie below '+', so the mark never becomes part of the name. Position 0
    // reads as 0 and ends the loop.
    while (i >= 1 && !text.empty() && an(i) > '*')
        --i;
    while (i < doppelpunkt && an(i) < '+')
        ++i;
    if (i < 1 || doppelpunkt - i <= 0)
        return {};
    return std::string(text.substr(static_cast<size_t>(i - 1), static_cast<size_t>(doppelpunkt - i)));
}

// For "=     550  kW      Atr=" it skips the blanks, the value and two blanks, then returns "kW "
// with one blank kept.
std::string EinheitFeld(std::string_view text)
{
    const std::string_view t = OhneKommentar(text);
    const size_t gleich = t.find('=');
    if (gleich == std::string_view::npos)
        return {};
    size_t i = gleich + 1;
    while (i < t.size() && zeichenAn(t, i) <= '*')
        ++i;
    while (i < t.size() && zeichenAn(t, i) >= '+')
        ++i;
    // At most two blanks are taken as separator; further ones belong to the unit column, so an
    // empty column yields blanks and not the item after it.
    for (int k = 0; k < 2 && i < t.size() && t[i] == ' '; ++k)
        ++i;
    const std::string_view einheit = t.substr(i);

    // Leading blanks, then up to a double blank; never more than 6.
    size_t n = 0;
    while (n < 5 && zeichenAn(einheit, n) <= ' ')
        ++n;
    do {
        // Past the end every character reads as 0, which counts as blank and ends the loop;
        // std::min below then cuts n to the real length.
        ++n;
    } while (!(zeichenAn(einheit, n - 1) <= ' ' && zeichenAn(einheit, n) <= ' ') && n < 6);
    return std::string(einheit.substr(0, std::min(n, einheit.size())));
}

// Searches after the ":" so that a name containing the key does not match. "Min=  -5" gives -5,
// "Atr=0x8102" gives 33026. A missing key, "=" or value leaves ok false.
Ergebnis<int32_t> SchluesselWert(std::string_view text, std::string_view schluessel)
{
    const std::string_view t = NachDoppelpunkt(text);
    const size_t k = t.find(schluessel);
    if (k == std::string_view::npos)
        return {};
    const size_t gleich = t.find('=', k);
    if (gleich == std::string_view::npos)
        return {};
    size_t a = gleich + 1;
    while (a < t.size() && zeichenAn(t, a) <= '*')
        ++a;
    if (a >= t.size())
        return {};
    // The first character may be a sign; after it everything from '0' upwards is taken, letters
    // included, so that hexadecimal values stay whole.
    size_t b = a + 1;
    while (b < t.size() && zeichenAn(t, b) >= '0')
        ++b;
    const std::string_view wert = t.substr(a, b - a);
    // Decimal goes first: "10" is ten, and only text that is no decimal number is tried as
    // hexadecimal.
    if (auto z = Text2Ganzzahl(wert); z.ok)
        return z;
    if (auto h = Hex2Wert(wert); h.ok)
        return {true, static_cast<int32_t>(h.wert)};
    return {};
}

} // namespace qxr

#include "diagram/PlotFormat.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace qxr {
namespace {

constexpr int kDigits = 18; // what an 80-bit float holds

// The value's first 18 significant decimal digits and the power of ten of
// the first one.
struct Dezimal {
    char ziffern[kDigits + 1] = {}; // '0'..'9'
    int exponent = 0;
    bool negativ = false;
};

Dezimal zerlegen(long double value)
{
    Dezimal d;
    d.negativ = std::signbit(value);
    char puffer[48];
    std::snprintf(puffer, sizeof puffer, "%.*Le", kDigits - 1, std::fabs(value));
    // "d.ddddddddddddddddde+XX"
    int n = 0;
    const char* p = puffer;
    for (; *p && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9' && n < kDigits)
            d.ziffern[n++] = *p;
    d.exponent = *p == 'e' ? std::atoi(p + 1) : 0;
    return d;
}

// Rounds the digit string half away from zero so that `behalten` digits
// remain (0 keeps none); returns true when the rounding carried into a new
// leading digit ("999" to "1000").
bool runden(char (&ziffern)[kDigits + 1], int behalten)
{
    if (behalten >= kDigits)
        return false;
    const bool auf = behalten >= 0 && ziffern[behalten] >= '5';
    for (int i = std::max(behalten, 0); i < kDigits; ++i)
        ziffern[i] = '0';
    if (!auf)
        return false;
    for (int i = behalten - 1; i >= 0; --i) {
        if (ziffern[i] < '9') {
            ++ziffern[i];
            return false;
        }
        ziffern[i] = '0';
    }
    // Every kept digit was 9: a one goes in front.
    for (int i = kDigits - 1; i > 0; --i)
        ziffern[i] = ziffern[i - 1];
    ziffern[0] = '1';
    return true;
}

std::string nichtEndlich(long double value)
{
    if (std::isnan(value))
        return "NAN";
    return value < 0 ? "-INF" : "INF";
}

// Integer digits, then up to `decimals` decimals without trailing zeros.
std::string zusammensetzen(bool negativ, const std::string& ganz, std::string nachkomma, char separator)
{
    while (!nachkomma.empty() && nachkomma.back() == '0')
        nachkomma.pop_back();
    std::string text;
    const bool null = ganz.find_first_not_of('0') == std::string::npos && nachkomma.empty();
    if (negativ && !null)
        text += '-';
    text += ganz;
    if (!nachkomma.empty()) {
        text += separator;
        text += nachkomma;
    }
    return text;
}

} // namespace

std::string FormatFixed(long double value, int decimals, char separator)
{
    if (!std::isfinite(value))
        return nichtEndlich(value);
    Dezimal d = zerlegen(value);
    if (value == 0)
        return "0";
    // Digit i stands for 10^(exponent - i); keep those down to 10^-decimals.
    int ganzStellen = d.exponent + 1;
    if (runden(d.ziffern, ganzStellen + decimals))
        ++ganzStellen;
    auto ziffer = [&](int i) { return i >= 0 && i < kDigits ? d.ziffern[i] : '0'; };
    std::string ganz;
    for (int i = 0; i < ganzStellen; ++i)
        ganz += ziffer(i);
    if (ganz.empty())
        ganz.push_back('0'); // not assigned: GCC 12 misreads that at -O3
    std::string nachkomma;
    for (int i = ganzStellen; i < ganzStellen + decimals; ++i)
        nachkomma += ziffer(i);
    return zusammensetzen(d.negativ, ganz, nachkomma, separator);
}

std::string FormatScientific(long double value, int decimals, char separator)
{
    if (!std::isfinite(value))
        return nichtEndlich(value);
    if (value == 0)
        return "0e0";
    Dezimal d = zerlegen(value);
    int exponent = d.exponent;
    if (runden(d.ziffern, 1 + decimals))
        ++exponent;
    std::string text = zusammensetzen(d.negativ, std::string(1, d.ziffern[0]),
                                      std::string(d.ziffern + 1, d.ziffern + 1 + decimals), separator);
    text += 'e';
    if (exponent < 0)
        text += '-';
    text += std::to_string(std::abs(exponent));
    return text;
}

std::string FormatMark(long double value, char separator)
{
    return value < 1000 ? FormatFixed(value, 2, separator) : FormatScientific(value, 2, separator);
}

} // namespace qxr

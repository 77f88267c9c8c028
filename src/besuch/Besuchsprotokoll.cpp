/*
 * Turns an entry of the visit log into one line of text and back, and picks the parameter number
 * out of an entry. Writer and reader share the separators and the field count, so a change of the
 * format concerns both.
 */
#include "besuch/Besuchsprotokoll.h"

#include "platform/Plattform.h"

#include <algorithm>
#include <cstdio>

namespace qxr {

namespace {

constexpr std::string_view kTrenner = " | ";
constexpr std::string_view kPfeil = " -> ";
constexpr size_t kFelder = 6;

std::string feld(std::string_view text)
{
    std::string f(text);
    std::replace(f.begin(), f.end(), '|', '/');
    return f;
}

} // namespace

std::string BesuchsZeit(const Zeitpunkt& z)
{
    char text[40];
    // The remainders keep each part at its width, which gives the 19 characters
    // BesuchseintragLesen insists on.
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", z.datum.jahr % 10000,
                  z.datum.monat % 100, z.datum.tag % 100, z.stunde % 100, z.minute % 100, z.sekunde % 100);
    return text;
}

std::string BesuchseintragZeile(const Besuchseintrag& e)
{
    std::string aenderung;
    // One side is enough for the arrow: with an empty vorher the field is " -> 31,5 A", and the
    // reader finds the arrow at position 0.
    if (!e.vorher.empty() || !e.nachher.empty())
        aenderung = feld(e.vorher) + std::string(kPfeil) + feld(e.nachher);
    std::string z = feld(e.zeit);
    for (const std::string* f : {&e.wer, &e.art, &e.gegenstand}) {
        z += kTrenner;
        z += feld(*f);
    }
    z += kTrenner;
    z += aenderung;
    z += kTrenner;
    z += feld(e.ergebnis);
    return z;
}

std::optional<Besuchseintrag> BesuchseintragLesen(std::string_view zeile)
{
    std::vector<std::string_view> teile;
    // Cuts off five fields; the rest of the line becomes the sixth, whatever it contains. An empty
    // field shows up as a separator at position 0.
    while (teile.size() + 1 < kFelder) {
        const size_t p = zeile.find(kTrenner);
        if (p == std::string_view::npos)
            return std::nullopt;
        teile.push_back(zeile.substr(0, p));
        zeile.remove_prefix(p + kTrenner.size());
    }
    teile.push_back(zeile);
    Besuchseintrag e{
        std::string(teile[0]), std::string(teile[1]), std::string(teile[2]), std::string(teile[3]), {}, {},
        std::string(teile[5])};
    if (e.zeit.size() != 19 || e.art.empty())
        return std::nullopt;
    if (const std::string_view aenderung = teile[4]; !aenderung.empty()) {
        const size_t p = aenderung.find(kPfeil);
        if (p == std::string_view::npos)
            return std::nullopt;
        e.vorher = aenderung.substr(0, p);
        e.nachher = aenderung.substr(p + kPfeil.size());
    }
    return e;
}

int BesuchseintragParameter(const Besuchseintrag& e)
{
    if (e.art != besuchsart::Parameter || e.gegenstand.size() < 2 || e.gegenstand[0] != 'P')
        return -1;
    int n = 0;
    size_t i = 1;
    // The limit on n keeps a long row of digits from overflowing: "P12345" stops at 1234. Without
    // a digit after the P, i stays 1 and the result is -1.
    for (; i < e.gegenstand.size() && e.gegenstand[i] >= '0' && e.gegenstand[i] <= '9' && n < 1000; ++i)
        n = n * 10 + (e.gegenstand[i] - '0');
    return i > 1 ? n : -1;
}

} // namespace qxr

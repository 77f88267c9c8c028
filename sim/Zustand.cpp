/*
 * Writes a device state as lines of text and parses such text back. Both directions share one
 * layout: the first word of a line selects the kind of item, and 16-bit words always appear as
 * four hex digits. The reader fills the caller's object while it walks through the lines and
 * judges completeness only after the last one, so the object is meaningful only when the result is
 * true.
 */
#include "Zustand.h"

#include <charconv>
#include <cstdio>
#include <sstream>

namespace qxr::sim {

namespace {

void hex16(std::string& out, uint16_t w)
{
    // Six bytes are one blank, four digits and the terminating zero; 0x2A becomes " 002A".
    char b[6];
    std::snprintf(b, sizeof b, " %04X", w);
    out += b;
}

bool wortLesen(std::istringstream& s, uint16_t& w)
{
    std::string t;
    // Exactly four characters are required, so the value cannot exceed 0xFFFF and the narrowing
    // below loses nothing. A token such as "12G4" fails because the conversion stops before its
    // end.
    if (!(s >> t) || t.size() != 4)
        return false;
    unsigned v = 0;
    const auto [ende, ec] = std::from_chars(t.data(), t.data() + t.size(), v, 16);
    if (ec != std::errc() || ende != t.data() + t.size())
        return false;
    w = static_cast<uint16_t>(v);
    return true;
}

template <size_t N> bool worteLesen(std::istringstream& s, std::array<uint16_t, N>& w)
{
    for (uint16_t& x : w)
        if (!wortLesen(s, x))
            return false;
    std::string rest;
    // Anything left on the line after the N words makes it invalid, so a line that is too long is
    // refused like one that is too short.
    return !(s >> rest);
}

} // namespace

const std::string& Geraetezustand::text(char code) const
{
    // Static, because the function returns a reference: an unknown code must yield a string that
    // outlives the call.
    static const std::string leer;
    for (size_t i = 0; i < std::size(TextCodes); ++i)
        if (TextCodes[i] == code)
            return texte[i];
    return leer;
}

std::string zustandText(const Geraetezustand& z)
{
    std::string out = "antworten " + std::to_string(z.antworten) + "\n";
    for (size_t n = 0; n < z.parameter.size(); ++n) {
        out += "P " + std::to_string(n);
        hex16(out, z.parameter[n]);
        out += '\n';
    }
    for (size_t i = 0; i < z.texte.size(); ++i) {
        out += "T ";
        out += Geraetezustand::TextCodes[i];
        out += ' ';
        // Unsigned, so that a byte such as 0xE4 prints as "E4" instead of being sign-extended to a
        // longer number that the three-byte buffer would cut off.
        for (unsigned char c : z.texte[i]) {
            char b[3];
            std::snprintf(b, sizeof b, "%02X", c);
            out += b;
        }
        out += '\n';
    }
    for (const Ereigniseintrag& e : z.ereignisse) {
        out += e.geloescht ? "E 1" : "E 0";
        for (uint16_t w : e.worte)
            hex16(out, w);
        out += '\n';
    }
    for (const Messwertsatz& m : z.aufzeichnung) {
        out += "A";
        for (uint16_t w : m)
            hex16(out, w);
        out += '\n';
    }
    return out;
}

bool zustandLesen(std::string_view text, Geraetezustand& z)
{
    // Old contents are dropped first; a failure further down leaves z partly filled.
    z = {};
    std::istringstream zeilen{std::string(text)};
    std::string zeile;
    size_t parameter = 0;
    size_t texte = 0;
    bool antworten = false;
    while (std::getline(zeilen, zeile)) {
        std::istringstream s(zeile);
        std::string art;
        if (!(s >> art))
            continue;
        if (art == "antworten") {
            antworten = static_cast<bool>(s >> z.antworten);
        } else if (art == "P") {
            size_t n = 0;
            // The index is checked before it is used, so a number of 128 or more is refused
            // without touching the array.
            if (!(s >> n) || n >= z.parameter.size() || !wortLesen(s, z.parameter[n]))
                return false;
            ++parameter;
        } else if (art == "T") {
            std::string code, hex;
            // The even length keeps the pairwise reading below inside the string.
            if (!(s >> code >> hex) || code.size() != 1 || hex.size() % 2 != 0)
                return false;
            std::string bytes;
            for (size_t i = 0; i < hex.size(); i += 2) {
                unsigned v = 0;
                if (std::from_chars(hex.data() + i, hex.data() + i + 2, v, 16).ec != std::errc())
                    return false;
                bytes.push_back(static_cast<char>(v));
            }
            bool bekannt = false;
            for (size_t i = 0; i < std::size(Geraetezustand::TextCodes); ++i)
                if (Geraetezustand::TextCodes[i] == code[0]) {
                    z.texte[i] = bytes;
                    bekannt = true;
                }
            if (!bekannt)
                return false;
            ++texte;
        } else if (art == "E") {
            int geloescht = 0;
            Ereigniseintrag e;
            if (!(s >> geloescht) || !worteLesen(s, e.worte))
                return false;
            e.geloescht = geloescht != 0;
            z.ereignisse.push_back(e);
        } else if (art == "A") {
            Messwertsatz m{};
            if (!worteLesen(s, m))
                return false;
            z.aufzeichnung.push_back(m);
        } else {
            return false;
        }
    }
    // Event and recording lines may be missing, since an empty log or recording is a valid state;
    // the counter, the parameters and the texts may not.
    return antworten && parameter == z.parameter.size() && texte == z.texte.size();
}

} // namespace qxr::sim

/*
 * Writes the grid's words as text, one line per parameter, reads such text back, and puts the
 * words behind the grid's cells again. Both directions go through a Rohwertsatz, in which index n
 * is parameter n and belongs to grid row n + 1. Reading fills a set of its own first and hands it
 * over only after the last line has passed. Putting words back compares them with the rows' texts
 * and attributes, so the parameter lines have to be in the grid before that step.
 */
#include "parameters/Rohwerte.h"

#include "conversion/Wandlung.h"
#include "parameters/Parametersatz.h"
#include "platform/Datei.h"

#include <vector>

namespace qxr {

namespace {

constexpr std::string_view kAnfang = "<Rohwerte>";
constexpr std::string_view kEnde = "</Rohwerte>";
constexpr std::string_view kZeilenende = "\r\n";

std::string hex4(uint16_t w)
{
    // The reader takes exactly six characters per word, so the leading zeros have to be there:
    // 1100 is written as 0x044C.
    return "0x" + Wort2Hex(w);
}

// "0x" and exactly four hexadecimal digits.
std::optional<uint16_t> hexWort(std::string_view t)
{
    if (t.size() != 6 || t[0] != '0' || t[1] != 'x')
        return std::nullopt;
    uint16_t w = 0;
    for (char c : t.substr(2)) {
        const uint8_t z = Ziffer2Wert(c);
        if (z > 15)
            return std::nullopt;
        // Four digits of four bits fill the 16 bits and cannot overflow: 044C runs through 0, 4,
        // 68 and 1100.
        w = static_cast<uint16_t>(w * 16 + z);
    }
    return w;
}

// Splits at CR LF. The views point into text, which has to outlive them.
std::vector<std::string_view> zeilen(std::string_view text)
{
    std::vector<std::string_view> z;
    while (!text.empty()) {
        const size_t ende = text.find(kZeilenende);
        if (ende == std::string_view::npos) {
            z.push_back(text); // a last line without its line end: cut short
            // The empty entry keeps the closing line from being the last one, so that even a file
            // lacking nothing but its final CR LF is refused.
            z.emplace_back();
            break;
        }
        z.push_back(text.substr(0, ende));
        text.remove_prefix(ende + kZeilenende.size());
    }
    return z;
}

} // namespace

std::string RohwerteText(const Parametersatz& p)
{
    Rohwertsatz satz;
    for (int n = 0; n < static_cast<int>(satz.size()); ++n) {
        const int r = n + 1;
        // A row that yields no word stays empty in the set and is written as "-".
        if (const auto w = p.SendeWert(r); w.ok)
            satz[static_cast<size_t>(n)] = Rohwert{w.wert, p.Attribut(r)};
    }
    return RohwerteText(satz);
}

std::string RohwerteText(const Rohwertsatz& satz)
{
    std::string text(kAnfang);
    text += kZeilenende;
    for (size_t n = 0; n < satz.size(); ++n) {
        const auto& w = satz[n];
        // Appended piece by piece: GCC 12 at -O3 sees an overlapping copy in
        // a chain of operator+.
        text += 'P';
        text += std::to_string(n);
        text += '=';
        if (w) {
            text += hex4(w->wort);
            text += " Atr=";
            text += hex4(w->attribut);
        } else {
            text += '-';
        }
        text += kZeilenende;
    }
    text += kEnde;
    text += kZeilenende;
    return text;
}

bool RohwerteLesen(std::string_view text, Rohwertsatz& satz, std::string& grund)
{
    const std::vector<std::string_view> z = zeilen(text);
    const size_t anzahl = satz.size();
    if (z.empty() || z.front() != kAnfang) {
        grund = "keine Rohwerte-Datei";
        return false;
    }
    // 130 lines with 128 parameters: the opening line, one for each parameter, the closing line.
    // This check also keeps z[n + 1] below within range.
    if (z.size() != anzahl + 2 || z.back() != kEnde) {
        grund = "Rohwerte-Datei unvollstaendig";
        return false;
    }
    Rohwertsatz gelesen;
    for (size_t n = 0; n < anzahl; ++n) {
        const std::string_view zeile = z[n + 1];
        std::string kopf = "P";
        kopf += std::to_string(n);
        kopf += '=';
        const auto falsch = [&] {
            grund = "Rohwerte-Datei: Zeile " + std::to_string(n + 2) + " ist keine Zeile fuer Parameter " +
                    std::to_string(n);
            return false;
        };
        // On a line shorter than kopf, substr gives what there is and the comparison fails; the
        // substr after it therefore never starts beyond the end.
        if (zeile.substr(0, kopf.size()) != kopf)
            return falsch();
        const std::string_view rest = zeile.substr(kopf.size());
        if (rest == "-")
            continue;
        constexpr std::string_view kAtr = " Atr=";
        // 6 + 5 + 6 = 17 characters, as in "0x044C Atr=0x8102". The length comes first, since
        // substr(6) would throw on a shorter rest.
        if (rest.size() != 6 + kAtr.size() + 6 || rest.substr(6, kAtr.size()) != kAtr)
            return falsch();
        const auto wort = hexWort(rest.substr(0, 6));
        const auto attribut = hexWort(rest.substr(6 + kAtr.size()));
        if (!wort || !attribut)
            return falsch();
        gelesen[n] = Rohwert{*wort, *attribut};
    }
    // Reached only when every line was good; after a refusal satz still holds what the caller had
    // in it.
    satz = gelesen;
    return true;
}

std::filesystem::path RohwertePfad(std::filesystem::path parameterdatei)
{
    return parameterdatei.replace_extension(std::string(kRohwerteEndung));
}

bool RohwerteBeiDateiLesen(const std::filesystem::path& parameterdatei, std::optional<Rohwertsatz>& roh,
                           std::string& grund)
{
    // Cleared before anything can fail, so that no set from an earlier file survives a missing or
    // refused one.
    roh.reset();
    const std::filesystem::path pfad = RohwertePfad(parameterdatei);
    std::error_code fehler;
    if (!std::filesystem::exists(pfad, fehler))
        return true;
    // 128 lines of some 20 bytes; anything much larger is no such file.
    constexpr std::size_t kHoechstens = 64 * 1024;
    const DateiGelesen gelesen = DateiLesen(pfad, kHoechstens);
    if (!gelesen.ok) {
        grund = "Konnte Datei nicht oeffnen!";
        return false;
    }
    Rohwertsatz satz;
    if (gelesen.mehr) {
        grund = "keine Rohwerte-Datei";
        return false;
    }
    if (!RohwerteLesen(gelesen.inhalt, satz, grund))
        return false;
    roh = satz;
    return true;
}

void RohwerteHinterlegen(Parametersatz& p, const Rohwertsatz& roh)
{
    const StringGrid& g = p.StringGrid_Par;
    for (int n = 0; n < static_cast<int>(roh.size()); ++n) {
        const auto& r = roh[static_cast<size_t>(n)];
        const int zeile = n + 1;
        const auto a = p.ZeilenAttribut(zeile);
        // The word goes behind the cell only while the cell shows just what this word gives under
        // the same attribute. With 1234 shown as 12,3, a cell reading 12,3 gets 1234 back; one
        // changed to 12,5 is passed over and keeps what it had.
        if (r && a.ok && a.wert == r->attribut && g.Cells(par::kWert, zeile) == Wert2Text(r->wort, a.wert) &&
            p.ZellenWert(par::kWert, zeile).ok)
            p.WortHinterlegen(zeile, r->wort);
    }
}

} // namespace qxr

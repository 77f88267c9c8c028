/*
 * Builds the complete CSV text of a trip in memory and passes it to DateiSchreiben in one piece.
 * Header and data rows both write the number column first and then walk words 0 to 29, which keeps
 * titles above their values.
 */
#include "measurement/MesswertCsv.h"

#include "conversion/Zeichensatz.h"
#include "dictionary/CodeTexte.h"
#include "measurement/Fahrtaufzeichnung.h"

#include <algorithm>

namespace qxr {

namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";
constexpr std::string_view kZeilenende = "\r\n";
constexpr char kTrenner = ',';

std::string kopf()
{
    std::string zeile = "Nr";
    for (int i = 0; i < kMesswertWorte; ++i) {
        std::string titel(MesswertTitel[static_cast<size_t>(i)]);
        // A unit of nothing but blanks is empty after trimming and gets no brackets.
        const std::string_view einheit = OhneBlanksAmEnde(MesswertEinheit[static_cast<size_t>(i)]);
        if (!einheit.empty())
            titel += " [" + std::string(einheit) + "]";
        zeile += kTrenner;
        zeile += CsvFeld(cp1252NachUtf8(titel));
    }
    zeile += kZeilenende;
    return zeile;
}

} // namespace

std::string CsvFeld(std::string_view text)
{
    if (text.find_first_of(",\"\r\n") == std::string_view::npos)
        return std::string(text);
    std::string feld = "\"";
    for (char c : text) {
        // A quote inside the text is written twice: a"b becomes "a""b".
        if (c == '"')
            feld += '"';
        feld += c;
    }
    feld += '"';
    return feld;
}

std::string MesswerteCsv(const std::vector<MesswertSatz>& puffer, int anzahl)
{
    // Row 0 holds no record, so a buffer of 10 rows yields at most 9. The buffer needs at least
    // one row, or the upper limit would fall below 0.
    anzahl = std::clamp(anzahl, 0, static_cast<int>(puffer.size()) - 1);
    std::string text(kBom);
    text += kopf();
    for (int r = 1; r <= anzahl; ++r) {
        text += std::to_string(r);
        const MesswertSatz& satz = puffer[static_cast<size_t>(r)];
        for (int i = 0; i < kMesswertWorte; ++i) {
            std::string wert = Messwert2Text(satz[static_cast<size_t>(i)], i);
            // Done before CsvFeld, which would otherwise put quotes around "1,5".
            std::replace(wert.begin(), wert.end(), ',', '.');
            text += kTrenner;
            text += CsvFeld(wert);
        }
        text += kZeilenende;
    }
    return text;
}

std::string MesswerteCsv(const Fahrtaufzeichnung& aufzeichnung)
{
    return MesswerteCsv(aufzeichnung.MesswertPuffer, aufzeichnung.MesswertAnzahl);
}

DateiGeschrieben MesswerteCsvSpeichern(const std::filesystem::path& pfad,
                                       const Fahrtaufzeichnung& aufzeichnung)
{
    return DateiSchreiben(pfad, MesswerteCsv(aufzeichnung));
}

} // namespace qxr

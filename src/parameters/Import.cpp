/*
 * Turns a binary parameter file into text lines, a comment line with the file name followed by one
 * line per table entry. ImportDatei reads the file into a fixed buffer and passes the bytes
 * actually read to ImportAuswerten, which picks the table by their number alone. Failures come
 * back in the result's fehler.
 */
#include "parameters/Import.h"

#include <fstream>

namespace qxr {

namespace {

constexpr std::string_view kEinzug = "   ";
constexpr std::string_view kNachName = ": ";
constexpr std::string_view kNachCode = " =";
constexpr std::string_view kVorEinheit = " ";

template <std::size_t N>
void zeilenFuer(std::vector<std::string>& zeilen, const std::array<ImportEintrag, N>& tabelle,
                std::span<const std::uint8_t> bild, ImportBild layout)
{
    for (const ImportEintrag& e : tabelle)
        zeilen.push_back(ImportZeile(e, bild, layout));
}

} // namespace

std::string ImportZeile(const ImportEintrag& e, std::span<const std::uint8_t> bild, ImportBild layout)
{
    std::string zeile;
    zeile.reserve(64);
    // Name "A", code "B", value "7" and unit "m" give "   A: B =7 m". The blank before the unit is
    // written even if the unit is empty.
    zeile += kEinzug;
    zeile += e.Name.text();
    zeile += kNachName;
    zeile += e.Code.text();
    zeile += kNachCode;
    zeile += ImportWertText(e, bild, layout);
    zeile += kVorEinheit;
    zeile += e.Einheit.text();
    return zeile;
}

ImportErgebnis ImportAuswerten(std::string_view dateiName, std::span<const std::uint8_t> gelesen)
{
    ImportErgebnis erg;
    if (gelesen.empty()) {
        erg.fehler = kImportNichtGeoeffnet;
        return erg;
    }
    if (gelesen.size() > kImportMaxBytes)
        gelesen = gelesen.first(kImportMaxBytes);

    // Set before the size is checked: a file of the wrong size still replaces the memo, with the
    // comment line alone, and reports its error as well.
    erg.memoErsetzen = true;
    erg.zeilen.reserve(1 + ImportTabelle512.size());
    erg.zeilen.push_back(std::string(kImportKommentar) + std::string(dateiName));
    if (gelesen.size() == kImportBild512)
        zeilenFuer(erg.zeilen, ImportTabelle512, gelesen, ImportBild::Bytes512);
    else if (gelesen.size() == kImportBild256)
        zeilenFuer(erg.zeilen, ImportTabelle256, gelesen, ImportBild::Bytes256);
    else
        erg.fehler = kImportKeineQzlDatei;

    erg.DateiZeilen = static_cast<int>(erg.zeilen.size());
    erg.ParameterAnfang = 0;
    // Index of the last line, with the comment line counted as 0: 10 entries make 11 lines and an
    // end of 10.
    erg.ParameterEnde = erg.DateiZeilen - 1;
    return erg;
}

int ImportDateiLesen(const std::filesystem::path& pfad, ImportPuffer& puffer)
{
    std::ifstream datei(pfad, std::ios::binary);
    if (!datei)
        return -1;
    datei.read(reinterpret_cast<char*>(puffer.data()), static_cast<std::streamsize>(puffer.size()));
    // A file shorter than the buffer sets eofbit and failbit but not badbit, so it counts as read
    // and gcount tells its length.
    if (datei.bad())
        return -1;
    return static_cast<int>(datei.gcount());
}

ImportErgebnis ImportDatei(const std::filesystem::path& pfad, std::string_view dateiName)
{
    ImportPuffer puffer{};
    const int k = ImportDateiLesen(pfad, puffer);
    // A failed read (-1) and an empty file (0) both become an empty span, which ImportAuswerten
    // reports as not opened.
    const std::size_t n = k > 0 ? static_cast<std::size_t>(k) : 0;
    return ImportAuswerten(dateiName, std::span<const std::uint8_t>(puffer.data(), n));
}

} // namespace qxr

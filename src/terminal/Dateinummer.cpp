/*
 * Builds file names from a device number or date and a running 16-bit number, and keeps that
 * number in step with the names really chosen. SpeichernDialog raises it for the proposal, then
 * lowers it on cancel or reads it back from the chosen path. ExportVorschlag borrows the same path
 * but restores the number afterwards.
 */
#include "terminal/Dateinummer.h"

#include "conversion/Wandlung.h"
#include "terminal/Terminal.h"

#include <cstdio>
#include <cstdlib>

namespace qxr {

namespace {

constexpr size_t kNummerStellen = 4;
constexpr std::string_view kOhneGeraet = "qxr-";
constexpr std::string_view kTrenner = "--";

bool ziffer(char c)
{
    return c >= '0' && c <= '9';
}

bool erlaubt(char c)
{
    if (ziffer(c) || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))
        return true;
    return std::string_view("#$%&-+_").find(c) != std::string_view::npos;
}

} // namespace

std::string Dateinummer::NaechsteDateiNummer()
{
    // The sum is formed as int and narrowed, so 32767 is followed by -32768.
    DateiNummer = static_cast<int16_t>(DateiNummer + 1);
    const int n = DateiNummer;
    std::string ziffern = std::to_string(std::abs(n));
    // Pads on the left: 7 gives "0007", while 12345 keeps its five digits. The sign is added
    // afterwards and does not count as a digit.
    if (ziffern.size() < kNummerStellen)
        ziffern.insert(0, kNummerStellen - ziffern.size(), '0');
    return n < 0 ? "-" + ziffern : ziffern;
}

void Dateinummer::DateiNummerZurueck()
{
    DateiNummer = static_cast<int16_t>(DateiNummer - 1);
}

void Dateinummer::DateiNummerAusName(std::string_view dateiname)
{
    const size_t punkt = dateiname.rfind('.');
    if (punkt == std::string_view::npos)
        return;
    // Walks back from the "." over digits: "x--0042.txt" gives "0042" and so 42; "x.txt" has none
    // and leaves the number alone.
    size_t anfang = punkt;
    while (anfang > 0 && ziffer(dateiname[anfang - 1]))
        --anfang;
    if (anfang == punkt)
        return;
    const auto zahl = Text2Ganzzahl(dateiname.substr(anfang, punkt - anfang));
    // Only the low 16 bits count: 65537 gives 1, and 40000 gives -25536.
    if (zahl.ok)
        DateiNummer = static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(zahl.wert)));
}

std::string Dateinummer::DateiVorschlag()
{
    std::string name = t_.Geraetedaten.GeraeteNr();
    if (name.empty())
        name = std::string(kOhneGeraet) + DatumText(t_.plattform().heute());
    name += kTrenner;
    name += NaechsteDateiNummer();
    // Cleaned last, so the device number is covered too: "12/34" becomes "12_34".
    return DateinameBereinigen(name);
}

std::string Dateinummer::ExportVorschlag()
{
    // The number of the last file saved, so that an export of a trip just
    // saved carries its name; before any, the number the next save takes.
    const int16_t gemerkt = DateiNummer;
    // One step back cancels the raise in DateiVorschlag: with 7 saved, it goes to 6, the name says
    // 0007, and 7 is put back. At 0 the name says 0001.
    if (gemerkt > 0)
        DateiNummer = static_cast<int16_t>(gemerkt - 1);
    std::string name = DateiVorschlag();
    DateiNummer = gemerkt;
    return name;
}

std::optional<std::filesystem::path>
Dateinummer::SpeichernDialog(std::string_view titel, std::string_view filter, std::string_view endung)
{
    const std::string vorschlag = DateiVorschlag();
    auto pfad = t_.dateidialoge().DateiSpeichern(titel, filter, vorschlag, endung);
    if (!pfad) {
        DateiNummerZurueck();
        return std::nullopt;
    }
    // As UTF-8: a name the system's code page cannot hold must not throw.
    const std::u8string name = pfad->u8string();
    DateiNummerAusName(std::string_view(reinterpret_cast<const char*>(name.data()), name.size()));
    return pfad;
}

std::string DatumText(const Datum& d)
{
    // The remainders limit each field's width, so the text fits the buffer whatever the date
    // holds.
    char text[16];
    std::snprintf(text, sizeof text, "%04d%02d%02d", d.jahr % 10000, d.monat % 100, d.tag % 100);
    return text;
}

std::string DateinameBereinigen(std::string_view name)
{
    std::string s(name);
    for (char& c : s)
        if (!erlaubt(c))
            c = '_';
    return s;
}

} // namespace qxr

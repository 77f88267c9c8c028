// "Import qzl-Parameter": an image of the older device family into
// parameter lines in Parameter2.

#include "conversion/Zeichensatz.h"
#include "parameters/Import.h"
#include "parameters/ParameterDatei.h"
#include "platform/Datei.h"
#include "terminal/Terminal.h"

#include <span>

namespace qxr {

namespace {

// The name as the comment line shows it: Windows-1252 bytes.
std::string anzeigeName(const std::filesystem::path& pfad)
{
    const std::u8string u = pfad.u8string();
    return utf8NachCp1252(std::string_view(reinterpret_cast<const char*>(u.data()), u.size()));
}

} // namespace

void ParameterDatei::MenuItem_ImportClick()
{
    const auto pfad = t_.dateidialoge().DateiOeffnen(kImportDialogTitel, kImportDialogFilter, "", "");
    if (!pfad)
        return;
    // Only the start counts; a longer file is read as its first bytes.
    const DateiGelesen gelesen = DateiLesen(*pfad, kImportMaxBytes);
    const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(gelesen.inhalt.data()),
                                              gelesen.ok ? gelesen.inhalt.size() : 0);
    ImportErgebnis e = ImportAuswerten(anzeigeName(*pfad), bytes);

    if (e.memoErsetzen)
        t_.Parameter2.SetLines(std::move(e.zeilen));
    t_.Parameter.DateiZeilen = e.DateiZeilen;
    t_.Parameter.ParameterAnfang = e.ParameterAnfang;
    t_.Parameter.ParameterEnde = e.ParameterEnde;
    if (!e.fehler.empty())
        t_.Meldung("Fehler", e.fehler);
}

} // namespace qxr

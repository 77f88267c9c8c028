#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace qxr {

class Terminal;
struct Datum;

// The file number the three save commands (parameters, trip recordings,
// event logs) share, and the file name they propose. The number is not
// kept between runs: 0 at start, raised by every proposal, lowered again by
// a cancelled dialog and set from the number at the end of a chosen name,
// so the next proposal continues from the last file saved.
class Dateinummer {
public:
    explicit Dateinummer(Terminal& terminal) : t_(terminal) {}
    Dateinummer(const Dateinummer&) = delete;
    Dateinummer& operator=(const Dateinummer&) = delete;

    int16_t DateiNummer = 0;

    // Raises the number; its decimal text, at least 4 digits (1 gives 0001).
    std::string NaechsteDateiNummer();
    // Gives back a proposal that was not used.
    void DateiNummerZurueck();
    // The run of digits just before the name's last "." becomes the number
    // (its low 16 bits); without one, or without a ".", it stays.
    void DateiNummerAusName(std::string_view dateiname);

    // The device number as held, or "qxr-" and today as yyyymmdd; then "--"
    // and the next number. Raises the number.
    std::string DateiVorschlag();

    // The name an export (picture, CSV table) proposes: as DateiVorschlag,
    // but with the number of the last file saved (the next one before any)
    // and without changing the number.
    std::string ExportVorschlag();

    // The save dialog with the proposed name; the number follows its answer.
    std::optional<std::filesystem::path> SpeichernDialog(std::string_view titel, std::string_view filter,
                                                         std::string_view endung);

private:
    Terminal& t_;
};

// "yyyymmdd".
std::string DatumText(const Datum& datum);
// Every character other than "0".."9", "A".."Z", "a".."z", "#", "$", "%",
// "&", "-", "+" and "_" becomes "_".
std::string DateinameBereinigen(std::string_view name);

} // namespace qxr

#pragma once

#include "measurement/Messwert.h"
#include "platform/Datei.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace qxr {

class Fahrtaufzeichnung;

inline constexpr std::string_view kCsvEndung = ".csv";

// The trip buffer as a table for spreadsheets (RFC 4180): a header of the
// grid's column titles with their units ("v_Ref [m/s]"), then one row per
// record, its number first and each word as the measurement grid shows it
// but with "." as decimal separator, so that a spreadsheet in any language
// reads the values as numbers; bit words stay "0x" and four hexadecimal
// digits. Fields are separated by ",", rows end with CR LF; the text is
// UTF-8 with a byte order mark, by which spreadsheets recognise "Ausgänge".

// One field: quoted (and its quotes doubled) when it holds a separator, a
// quote or a line break.
std::string CsvFeld(std::string_view text);
// Rows 1..anzahl of the buffer.
std::string MesswerteCsv(const std::vector<MesswertSatz>& puffer, int anzahl);
std::string MesswerteCsv(const Fahrtaufzeichnung& aufzeichnung);
// Saved all or nothing like every file of the terminal.
DateiGeschrieben MesswerteCsvSpeichern(const std::filesystem::path& pfad,
                                       const Fahrtaufzeichnung& aufzeichnung);

} // namespace qxr

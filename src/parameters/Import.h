#pragma once

#include "dictionary/ImportTabelle.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qxr {

// Import of a parameter image of the older device family into parameter
// lines. The image's kind is decided by the number of bytes read alone.

inline constexpr std::string_view kImportDialogTitel = "qzl-Parameter importieren";
inline constexpr std::string_view kImportDialogFilter = "ap; ap4|*.ap; *.ap4|(alle)|*.*";
inline constexpr std::string_view kImportNichtGeoeffnet = "Konnte Datei nicht oeffnen!";
inline constexpr std::string_view kImportKeineQzlDatei = "Datei ist keine qzl-Parameterdatei!";
inline constexpr std::string_view kImportKommentar = "// ";

// At most this many bytes are read; a longer file is read as its start.
inline constexpr std::size_t kImportMaxBytes = kImportBild512;
using ImportPuffer = std::array<std::uint8_t, kImportMaxBytes>;

// What the import makes of a file: the new text of Parameter2 and what the
// handler must do besides.
struct ImportErgebnis {
    bool memoErsetzen = false;       // false: the memo keeps its text
    std::vector<std::string> zeilen; // Parameter2's lines when memoErsetzen
    std::string_view fehler;         // text for Meldung("Fehler", ...); empty: none
    // Line markers: the whole new memo is the parameter section.
    int DateiZeilen = 0;
    int ParameterAnfang = 0;
    int ParameterEnde = 0;
};

// One parameter line: three blanks, name, ": ", code, " =", value text,
// one blank, unit.
std::string ImportZeile(const ImportEintrag& eintrag, std::span<const std::uint8_t> bild, ImportBild layout);

// The import of the bytes read from a file (empty: nothing could be read).
// dateiName is the file's name as the comment line shows it.
ImportErgebnis ImportAuswerten(std::string_view dateiName, std::span<const std::uint8_t> gelesen);

// Reads at most kImportMaxBytes from the start of the file. Returns the
// count read, or -1 when the file cannot be opened or read.
int ImportDateiLesen(const std::filesystem::path& pfad, ImportPuffer& puffer);

// Reads the file and evaluates it.
ImportErgebnis ImportDatei(const std::filesystem::path& pfad, std::string_view dateiName);

} // namespace qxr

#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace qxr {

class Terminal;
class StringGrid;

inline constexpr std::string_view kEreignisSpeichernTitel = "Ereignislog sichern";
inline constexpr std::string_view kEreignisLadenTitel = "Ereignislog-Datei laden";
inline constexpr std::string_view kEreignisDateiFilter = "qxe|*.qxe|(alle)|*.*";
inline constexpr std::string_view kEreignisDateiEndung = ".qxe";
// About a hundred times a file of a full log.
inline constexpr std::size_t kEreignisDateiMaxBytes = 1024u * 1024u;
inline constexpr std::string_view kTagEreignislog = "<Ereignislog>";
inline constexpr std::string_view kTagEreignislogEnde = "</Ereignislog>";

// Why a file's lines are no whole event log file; empty when they are one.
// The writer frames the entries with "<Ereignislog>" and "</Ereignislog>":
// without the first it is another kind of file, without the second after
// it the file was cut short.
std::string_view EreignisdateiFehler(const std::vector<std::string>& zeilen);

// Event log files (".qxe"): the device page's lines, then one line per grid
// row in use. Both ways go through Memo_Temp and work on the grid's texts,
// so rows read from a file are written back as they were read.
class Ereignisdatei {
public:
    explicit Ereignisdatei(Terminal& t) : t_(t) {}
    Ereignisdatei(const Ereignisdatei&) = delete;
    Ereignisdatei& operator=(const Ereignisdatei&) = delete;

    void MenuItem_EreignlogSpeichernClick();
    void EreignislogLadenClick();
    // The writer without its dialog; a failure is shown, false.
    bool Speichern(const std::filesystem::path& pfad);

    // The file line of grid row r: an entry line, or the text of a row
    // without a status.
    static std::string EreignisZeile(const StringGrid& grid, int r);

private:
    // A file line into the next grid row; false when it fills none.
    bool zeileLesen(std::string_view zeile);

    Terminal& t_;
};

} // namespace qxr

#pragma once

#include "measurement/Messwert.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace qxr {

class Terminal;
struct Zeitpunkt;

inline constexpr std::string_view kFahrtSpeichernTitel = "Fahrtaufzeichnung sichern";
inline constexpr std::string_view kFahrtLadenTitel = "Fahrtaufzeichnung laden";
inline constexpr std::string_view kCsvSpeichernTitel = "Messwerte als CSV speichern";
inline constexpr std::string_view kCsvDateiFilter = "csv|*.csv|(alle)|*.*";
inline constexpr std::string_view kFahrtDateiFilter = "qxw|*.qxw|(alle)|*.*";
inline constexpr std::string_view kFahrtDateiEndung = ".qxw";
// Twice a file of a full buffer (31999 lines of 250 bytes).
inline constexpr std::size_t kFahrtDateiMaxBytes = 16u * 1024u * 1024u;
// A full buffer's records and the three comment lines of an automatic file.
inline constexpr int kFahrtDateiMaxZeilen = 31999 + 3;

// Why a file's lines are no whole trip file; empty when they are one. Both
// writers begin with their comment line and end every line with a line
// break, so a file without that first line is another kind of file, and a
// record line without its line break (letzteOhneEnde: the last line had
// none) was cut short. A file without any record holds no trip.
std::string_view FahrtdateiFehler(const std::vector<std::string>& zeilen, bool letzteOhneEnde);

// "dd.mm.yyyy, hh:nn:ss"
std::string ZeitText(const Zeitpunkt& zeit);
// "yyyy.mm.dd--hh:nn:ss" into ziel; allocates nothing when ziel has room.
void FahrtZeitstempelSetzen(std::string& ziel, const Zeitpunkt& zeit);

// Trip recording files (".qxw"): comment lines, then one line per row of
// the trip buffer. Written by hand or for every trip automatic recording
// keeps, read back into the buffer; both through Memo_Temp.
class Fahrtdatei {
public:
    explicit Fahrtdatei(Terminal& t) : t_(t) {}
    Fahrtdatei(const Fahrtdatei&) = delete;
    Fahrtdatei& operator=(const Fahrtdatei&) = delete;

    void MenuItem_MesswerteSpeichernClick();
    void MenuItem_MesswerteLadenClick();
    // The writer without its dialog; a failure is shown, false.
    bool Speichern(const std::filesystem::path& pfad);
    // "Messwerte als CSV speichern": the trip buffer as the table of
    // MesswertCsv.h, the file qxr-tool's "trip csv" writes.
    void MenuItem_MesswerteCsvSpeichernClick();

    // Appends one data line per buffer row to Memo_Temp.
    void Messwerte2Memo();
    // The file of the trip that automatic recording just ended, with the
    // error code of its last record; no dialog. Assembled at once, written
    // by the terminal's Dateischreiber (in the program: in the background).
    void AutoDateiSchreiben(uint8_t fehlercode);

    // Row number and the 30 raw words, each right-aligned in 8 characters.
    static std::string Datenzeile(int zeile, const MesswertSatz& satz);
    // Device number, "--", the trip's stamp with its colons as ".", ".qxw".
    // Bytes no file name may hold become "_".
    static std::string AutoDateiname(std::string_view geraeteNr, std::string_view zeitstempel);

private:
    // A data line becomes the next buffer row and its grid row; any other
    // line is skipped (false).
    bool zeileLesen(std::string_view zeile);

    Terminal& t_;
};

} // namespace qxr

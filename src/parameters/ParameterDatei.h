#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace qxr {

class StringGrid;
class Terminal;

// Parameter files ".qxp"/".qxm": plain text, CR LF, one byte per character,
// in three tagged sections (device information, the user's note, one line
// per parameter).

inline constexpr std::string_view kParLadenTitel = "Parameter laden";
inline constexpr std::string_view kParSpeichernTitel = "Parameter speichern";
inline constexpr std::string_view kParDateiFilter = "qxp; qxm|*.qxp; *.qxm|(alle)|*.*";
inline constexpr std::string_view kParDateiEndung = ".qxp";

inline constexpr std::string_view kTagGeraet = "<Geraet>";
inline constexpr std::string_view kTagGeraetEnde = "</Geraet>";
inline constexpr std::string_view kTagInfo = "<Info>";
inline constexpr std::string_view kTagInfoEnde = "</Info>";
inline constexpr std::string_view kTagParameter = "<Parameter>";
inline constexpr std::string_view kTagParameterEnde = "</Parameter>";

inline constexpr std::string_view kDateiNichtLesbar = "Konnte Datei nicht oeffnen!";
inline constexpr std::string_view kDateiZuGross = "Datei ist zu gro\xDF f\xFCr eine Parameterdatei!";
inline constexpr std::string_view kDateiLeer = "Datei ist leer!";
inline constexpr std::string_view kParKeineZeile =
    "Datei ist keine Parameterdatei: keine Parameterzeile gefunden!";
inline constexpr std::string_view kParIstEreignislog = "Datei ist ein Ereignislog, keine Parameterdatei!";
inline constexpr std::string_view kParOhneAnfang =
    "Parameterdatei ist unvollstaendig: \"<Parameter>\" fehlt!";
inline constexpr std::string_view kParOhneEnde = "Parameterdatei ist unvollstaendig: \"</Parameter>\" fehlt!";
inline constexpr std::string_view kParNichtsUebernommen = "Nichts uebernommen. ";

// A parameter file of 128 lines is some 13 KB; a file beyond this (80
// times that) is no parameter file and is refused before it could hold up
// the memo's view (a single line of 1 MiB takes it some 0.4 s to lay out).
inline constexpr std::size_t kParDateiMaxBytes = 1024u * 1024u;

// Where the parameter section of a file's lines lies.
struct ParameterAbschnitt {
    int32_t DateiZeilen = 0;
    int32_t ParameterAnfang = 0;
    int32_t ParameterEnde = 0;
};
// The section between the first "<Parameter>" and the first "</Parameter>"
// (tags compared ignoring the case of A to Z); without a start tag it starts
// at line 0, without a fitting end tag it runs to the last line.
ParameterAbschnitt AbschnittSuchen(const std::vector<std::string>& zeilen);

// Whether the take-over reads a parameter from this line.
bool IstParameterzeile(std::string_view zeile);

// What a file's lines are worth as a parameter file. A file in the form
// this program writes (starting with "<Geraet>") must hold its parameter
// section whole; any file with "<Parameter>" needs its "</Parameter>". Lines
// without tags are the hand-written form. Either must give the take-over at
// least one parameter line.
struct ParameterDateiBefund {
    std::string_view fehler;    // empty: a whole parameter file
    bool abgeschnitten = false; // cut short: shown, but nothing is taken over
};
ParameterDateiBefund ParameterDateiPruefen(const std::vector<std::string>& zeilen);

// The file line of row r of a grid laid out as StringGrid_Par.
std::string ParameterZeileAusGitter(const StringGrid& g, int r);
// A whole file's lines: the device lines, the note's lines and the 128
// rows of the grid, each section in its tags.
std::vector<std::string> ParameterDateiZeilen(const std::vector<std::string>& geraet,
                                              const std::vector<std::string>& info, const StringGrid& g);

// Writing and reading parameter files, and the import of older parameter
// images into the memo Parameter2.
class ParameterDatei {
public:
    explicit ParameterDatei(Terminal& terminal) : t_(terminal) {}
    ParameterDatei(const ParameterDatei&) = delete;
    ParameterDatei& operator=(const ParameterDatei&) = delete;

    // The file line of grid row r (parameter r - 1).
    std::string ParameterSatz2String(int r) const;

    // "Parameter aus Datei lesen": a file into Parameter2.
    void MenuItemParLesenClick();
    // "Parameter in Datei schreiben".
    void MenuItem_ParSichernClick() { MenuItem_ParSichernExecute(); }
    void MenuItem_ParSichernExecute();
    // "Import qzl-Parameter".
    void MenuItem_ImportClick();

    // "Parameterdatei bearbeiten": a parameter file into an emptied grid,
    // with the limits and display forms its lines carry, to be edited there
    // without a drive (the edits checked as on a drive) and saved again.
    void MenuItem_ParameterdateiBearbeitenClick();
    // "Bearbeitete Parameterdatei speichern": the grid with the device and
    // note sections of the file being edited, and the exact words beside.
    void MenuItem_BearbeiteteDateiSpeichernClick();
    // The file being edited; empty for none.
    const std::filesystem::path& Bearbeitet() const { return bearbeitet_; }

    // The whole file in Memo_Temp, section by section.
    void DateiAufbauen();
    // A file's bytes into Parameter2, with the line markers.
    void TextLaden(std::string_view text);
    void ZeilenLaden(std::vector<std::string> zeilen);

private:
    Terminal& t_;
    std::filesystem::path bearbeitet_;
    std::vector<std::string> bearbeitetGeraet_, bearbeitetInfo_;
};

inline constexpr std::string_view kBearbeitenTitel = "Parameterdatei bearbeiten";
inline constexpr std::string_view kBearbeitetSpeichernTitel = "Bearbeitete Parameterdatei speichern";
inline constexpr std::string_view kKeineBearbeitung = "Keine Parameterdatei in Bearbeitung";

} // namespace qxr

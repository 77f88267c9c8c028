#pragma once

#include "conversion/Wandlung.h"
#include "device/Geraetedaten.h"
#include "stores/StringGrid.h"
#include "terminal/Oberflaeche.h"

#include <array>
#include <bitset>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qxr {

class Memo;
class Terminal;

// Layout of the parameter grid: row n + 1 holds parameter n, row 0 the titles.
namespace par {
inline constexpr int kAnzahl = 128;
inline constexpr int kZeilen = kAnzahl + 1;
inline constexpr int kSpalten = 12;

enum Spalte : int {
    kNummer = 0, // fixed column, shows the row number
    kMarke = 1,
    kName = 2,
    kWert = 3,
    kEinheit = 4,
    kMinimal = 5,
    kMaximal = 6,
    kDefault = 7,
    kAttribut = 8,
    kWertM1 = 9, // value text before the latest change
    kWertM2 = 10,
    kWertM3 = 11,
};

inline constexpr std::string_view kMarkiert = "1"; // changed here, not yet confirmed
inline constexpr std::string_view kNichtMarkiert = "0";
inline constexpr size_t kNameLaenge = 16;
inline constexpr size_t kEinheitLaenge = 6;
} // namespace par

// What the inverter itself reported of one parameter in a read.
struct Geraetebereich {
    uint16_t attribut = 0;
    uint16_t minimal = 0;
    uint16_t maximal = 0;
};

// One parameter as a read's answer gave it: the range, the exact word, the
// default, and name and unit as delivered (16 and 6 characters).
struct Geraeteparameter {
    Geraetebereich bereich;
    uint16_t wert = 0;
    uint16_t standard = 0;
    std::string name;
    std::string einheit;
};

// The parameter set and the parameter page around it: the grid that holds
// the set as cell texts, the markers of the parameter text in the memo
// Parameter2, the parameter-changed state and the take-over of lines.
class Parametersatz {
public:
    explicit Parametersatz(Terminal& terminal);
    Parametersatz(const Parametersatz&) = delete;
    Parametersatz& operator=(const Parametersatz&) = delete;

    StringGrid StringGrid_Par{par::kSpalten, par::kZeilen};

    // Numbers of a row, parsed from its cells ------------------------------
    // Column 8 as a hexadecimal word; not ok when it does not parse.
    Ergebnis<uint16_t> ZeilenAttribut(int zeile) const;
    // The row's attribute, 0 when its cell does not parse.
    uint16_t Attribut(int zeile) const;
    // Text2Wert of a cell under the row's attribute.
    Ergebnis<uint16_t> ZellenWert(int spalte, int zeile) const;
    // Rows 1 to 128 emptied (titles stay), nothing kept behind a cell.
    void ZeilenLeeren();
    // Columns 11 <- 10 <- 9 <- alterWert.
    void WertVerlaufSchieben(int zeile, std::string_view alterWert);
    // True once a cell below the title row was written.
    bool InhaltGeschrieben() const { return inhaltGeschrieben_; }

    // The word a write sends for row zeile: the word kept behind the cell
    // while the cell shows the text it was given with it, else the cell's
    // text under the row's attribute. A display form may drop digits
    // (1234 shows as 12,3): what a read brought goes back unchanged.
    Ergebnis<uint16_t> SendeWert(int zeile) const;
    // Keeps wort behind the value cell of row zeile as it stands now.
    void WortHinterlegen(int zeile, uint16_t wort);

    // The inverter's own ranges ----------------------------------------------
    // Every read keeps them for the connection it ran in; a write is
    // checked against them, never against limits a file brought into the
    // grid.
    void BereichMerken(uint32_t verbindung, int n, const Geraetebereich& b);
    // Parameter n's range as a read of this connection reported it; null
    // when none did.
    const Geraetebereich* Bereich(uint32_t verbindung, int n) const;
    void BereicheVergessen();
    // The whole answer, kept beside the range: the drive's set as this
    // connection knows it, apart from the grid (which a file or the user
    // may have changed). A confirmed write moves its word on.
    void GeraeteparameterMerken(uint32_t verbindung, int n, const Geraeteparameter& p);
    const Geraeteparameter* GeraeteparameterVon(uint32_t verbindung, int n) const;
    // Every parameter's whole answer is kept for this connection.
    bool SatzGelesen(uint32_t verbindung) const;
    void GeraetewertBestaetigt(uint32_t verbindung, int n, uint16_t wert);

    // Lines of Parameter2 ---------------------------------------------------
    int32_t DateiZeilen = 0;     // lines loaded; 0 when nothing was loaded
    int32_t ParameterAnfang = 0; // first line of the parameter section
    int32_t ParameterEnde = 0;   // last line of the parameter section

    void Parameter2ZeileToggle(int zeile);
    void Parameter2ZeileMarkOff(int zeile);
    void Parameter2DblClick(int caretZeile);
    void Parameter2KeyPress(char taste, int caretZeile);

    // Parameter-changed state -------------------------------------------------
    bool ParameterChanged() const { return geaendert_; }
    void ParameterChangedOnn() { geaendert_ = true; }
    void ParameterChangedOff() { geaendert_ = false; }
    // Called before the state is set while clear; there is nothing to save.
    void ParAutoSichern() {}

    // Marks and take-over -------------------------------------------------------
    void MenuItem_MarkiereClick();
    void MenuItem_MarkResClick();
    // zeichen " " takes every line of the section, "*" the marked ones.
    void Button_ParameterUebernehmenAusf(char zeichen);
    void MenuItem_DatenUebernehmenClick() { Button_ParameterUebernehmenAusf(' '); }
    void MenuItem_DatenSelUbnClick() { Button_ParameterUebernehmenAusf('*'); }

    // Comparison with the file ------------------------------------------------
    // Every parameter line of the section whose parameter has a value in
    // the grid is marked when its value differs and unmarked when equal;
    // other lines keep their marks. Gives the differences in line order.
    std::vector<Parameterunterschied> UnterschiedeMarkieren();
    // The menu item: marks, then the list in its window.
    void MenuItem_UnterschiedeMarkierenClick();

    // Where the grid's values came from ---------------------------------------
    // The device type of the file whose lines were last taken over, as its
    // "Geraetetyp: " line shows it (trailing blanks dropped); empty when
    // unknown. A complete read from the inverter forgets it.
    std::string UebernahmeGeraeteTyp;

private:
    bool zeileUebernehmen(std::string_view zeile);

    Terminal& t_;
    bool geaendert_ = false;
    bool inhaltGeschrieben_ = false;

    struct Hinterlegt {
        bool da = false;
        uint16_t wort = 0;
        std::string wertText, attributText;
    };
    std::array<Hinterlegt, par::kAnzahl> hinterlegt_{};
    uint32_t bereichVerbindung_ = 0;
    std::bitset<par::kAnzahl> bereichBekannt_;
    std::bitset<par::kAnzahl> antwortBekannt_;
    std::array<Geraeteparameter, par::kAnzahl> geraet_{};
};

// The device type of a parameter file held in the memo: its "Geraetetyp: "
// line inside "<Geraet>" ... "</Geraet>", trailing blanks dropped; empty
// when the memo has none.
std::string GeraeteTypAusDatei(const Memo& memo);
// The connected inverter's type as the device page and its files show it
// (the first eight characters through the display filter), trailing blanks
// dropped; empty before an identification.
inline constexpr size_t kGeraeteTypZeichen = 8;
std::string GeraeteTypAnzeige(const Geraetetexte& geraet);

} // namespace qxr

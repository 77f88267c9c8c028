#pragma once

#include "conversion/Wandlung.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace qxr {

class Terminal;

// Typing a new value into the value column of the parameter grid: the old
// text is kept when the cell editor opens, the new text is checked against
// the row's limits and, when accepted, written to the inverter at once.
// The grid's current cell and its visibility come from the view.
class ParameterEditieren {
public:
    explicit ParameterEditieren(Terminal& terminal);
    ParameterEditieren(const ParameterEditieren&) = delete;
    ParameterEditieren& operator=(const ParameterEditieren&) = delete;

    static constexpr char kEscape = 27;

    std::string AlterWert;     // value text of EditZeile when its editing began
    bool WertEditiert = false; // a key was typed into the value column since
    int32_t EditZeile = -1;    // row AlterWert belongs to; -1 after an edit

    // The cell editor opens on the current row.
    void StringGrid_ParGetEditText(int zeile);
    // A key in the grid, with the grid's current cell.
    void StringGrid_ParKeyPress(int spalte, int zeile, char taste);
    // The grid's editing ended on the current row.
    void StringGrid_ParEditingDone(int zeile, bool sichtbar);
    void StringGrid_ParClick() {}

private:
    void zurueckweisen(int zeile, std::string_view meldung);

    Terminal& t_;
};

// The text's number fits the 16-bit word: -32768..32767 under a signed
// attribute, 0..65535 under an unsigned one or for a prefixed word.
bool PasstInsWort(std::string_view text, uint16_t attribut);

} // namespace qxr

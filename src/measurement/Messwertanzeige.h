#pragma once

#include "stores/Beobachter.h"
#include "stores/StringGrid.h"

#include <cstdint>

namespace qxr {

class Terminal;

// The measurement grid on page "Messwerte" (row r shows row r of the trip
// buffer, column i + 1 word i), the request for a single record and the
// decoded view of one grid row.
class Messwertanzeige {
public:
    static constexpr int kSpalten = 31;
    static constexpr int kZeilenAnfang = 256;
    static constexpr int kZeilenMindestens = 128;
    static constexpr int kZeilenReserve = 16; // empty rows below the data

    explicit Messwertanzeige(Terminal& t);
    Messwertanzeige(const Messwertanzeige&) = delete;
    Messwertanzeige& operator=(const Messwertanzeige&) = delete;

    StringGrid StringGrid_Mess{kSpalten, kZeilenAnfang};
    // The selected grid row (the view keeps it; 0 = the title row).
    int Row = 1;
    // The program selected a row (the diagram does so); the view follows.
    Beobachter<int> zeileGewaehlt;

    // Rows of the grid for n rows of data (title row included): 128 for
    // fewer than 128, else 16 more, at most as many as the buffer holds.
    static int Zeilenzahl(int n);

    void MenuItem_MessdatenRdClick();
    // Rows 1..MesswertAnzahl from the buffer; rows beyond keep their texts.
    void MesswertGridFuellen();
    // Every cell below the title row emptied.
    void GridLeeren();
    // Selects row r, as a click would.
    void ZeileWaehlen(int r);
    // The decoded view of the selected row in TForm3.
    void StringGrid_MessDblClick();

private:
    Terminal& t_;
};

} // namespace qxr

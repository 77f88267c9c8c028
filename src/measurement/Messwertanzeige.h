#pragma once

#include "measurement/Messwert.h"
#include "stores/Beobachter.h"
#include "stores/StringGrid.h"

#include <cstdint>
#include <vector>

namespace qxr {

class Terminal;

// The measurement grid on page "Messwerte" (row r shows row r of the trip
// buffer, column i + 1 word i), the request for a single record and the
// decoded view of one grid row.
//
// A data row holds no texts: it keeps a copy of the record it shows (as of
// the last rebuild) and the grid asks for a cell's text when it is read or
// painted.
class Messwertanzeige : private StringGrid::Zeilenquelle {
public:
    // Every word of a row shown.
    static constexpr uint32_t kAlleWorte = (1u << kMesswertWorte) - 1;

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
    // Row r (1..31999, within the grid) shows this record: the words whose
    // bit is set in worte as text, the other cells empty.
    void ZeileZeigen(int r, const MesswertSatz& satz, uint32_t worte = kAlleWorte);
    // Every cell below the title row emptied.
    void GridLeeren();
    // Selects row r, as a click would.
    void ZeileWaehlen(int r);
    // The decoded view of the selected row in TForm3.
    void StringGrid_MessDblClick();

private:
    void Zelltext(int spalte, int zeile, std::string& text) const override;

    Terminal& t_;
    // What each data row shows, by grid row.
    std::vector<MesswertSatz> gezeigt_;
    std::vector<uint32_t> gezeigteWorte_;
};

} // namespace qxr

#pragma once

#include "eventlog/Ereigniseintrag.h"
#include "stores/StringGrid.h"

#include <cstdint>
#include <string_view>

namespace qxr {

class Terminal;

// The event grid on page "Ereignislog": one row of texts per entry read
// from the inverter or from a file, and the decoded view of a row. The
// grid is the only store of the entries.
class Ereignisanzeige {
public:
    static constexpr int kSpalten = 19;
    static constexpr int kZeilenAnfang = 51;
    static constexpr int kSeite = 5;
    // Rows a grid can count (EreignisAnzahl is 16 bits).
    static constexpr int kZeilenMax = 65535;

    // Grid columns.
    static constexpr int kFehler = 1;
    static constexpr int kDatum = 2;
    static constexpr int kZeit = 3;
    static constexpr int kStatus = 4;
    // Words 2..15 stand in columns 5..18.
    static constexpr int kErsteWortSpalte = 5;
    static constexpr int wortSpalte(int wort) { return wort + kErsteWortSpalte - eintragwort::Kommando; }

    explicit Ereignisanzeige(Terminal& t);
    Ereignisanzeige(const Ereignisanzeige&) = delete;
    Ereignisanzeige& operator=(const Ereignisanzeige&) = delete;

    StringGrid StringGrid_Ereignis{kSpalten, kZeilenAnfang};
    uint16_t EreignisAnzahl = 0; // rows 1..EreignisAnzahl in use
    // The selected grid row (the view keeps it; 0 = the title row).
    int Row = 1;

    // "Ereignislog-Fenster löschen": page in front, every row emptied, 51
    // rows, none in use.
    void MenuItem_EreignislogFensterClrClick();
    // The next row in use, the grid grown when it has no such row; false
    // (nothing changed) when the grid counts no more rows.
    bool ZeileAnfuegen();
    // The entry's texts into the last row in use.
    void EintragSchreiben(const EreignisEintrag& e);

    // The decoded view of the selected row in TForm3; nothing for a row
    // that holds no entry.
    void StringGrid_EreignisDblClick();
    // Enter (13) shows the decoded view; other keys do nothing here.
    void StringGrid_EreignisKeyPress(char& taste);

private:
    Terminal& t_;
};

} // namespace qxr

#pragma once

#include "stores/Beobachter.h"

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace qxr {

// The cell texts of a string grid, held by the core; the cells are the store
// (what a cell shows is what later operations parse). Cells are addressed as
// (column, row), row 0 being the title row.
//
// Whole rows may show texts their owner works out when a cell is asked for
// (a buffer of records shown in their display format): such a row holds no
// string per cell, which for a grid of a million cells is most of its
// memory and of the time to fill it. Readers and views see no difference.
class StringGrid {
public:
    // Works out the texts of the rows the grid takes from it.
    class Zeilenquelle {
    public:
        virtual ~Zeilenquelle() = default;
        // The text of cell (spalte, zeile) of a row taken from the source.
        virtual void Zelltext(int spalte, int zeile, std::string& text) const = 0;
    };

    StringGrid(int spalten, int zeilen);

    int ColCount() const { return spalten_; }
    int RowCount() const { return zeilen_; }

    // Empty text outside the grid. The text of a cell in a row taken from
    // a source is worked out when asked; it stays valid while fewer than
    // kGerechnet such cells are asked after it (copy it to keep it longer).
    const std::string& Cells(int spalte, int zeile) const;
    // Ignored outside the grid. A row taken from a source takes its texts
    // over as its own first.
    void SetCells(int spalte, int zeile, std::string_view text);
    // Rows are added empty or removed at the end.
    void SetRowCount(int zeilen);

    // Rows von..bis (within the grid) show the source's texts from now on,
    // in place of what they held. One source per grid.
    void ZeilenAusQuelle(const Zeilenquelle& quelle, int von, int bis);
    // Every cell of the rows from ab on emptied.
    void ZeilenLeeren(int ab);

    // True once any cell was assigned since the grid was created.
    bool Beschrieben() const { return beschrieben_; }

    void BeginUpdate() { ++sperre_; }
    void EndUpdate();

    // (spalte, zeile) of a changed cell; (-1, -1) when the whole grid changed.
    Beobachter<int, int> geaendert;

    static constexpr size_t kGerechnet = 64;

private:
    // The row's own texts, made (from the source's) when missing.
    std::string* eigeneZeile(int zeile);
    void vieleGeaendert();

    int spalten_;
    int zeilen_;
    // Per row its texts; none for an empty row and for a row from the source.
    std::vector<std::unique_ptr<std::string[]>> texte_;
    std::vector<bool> ausQuelle_;
    const Zeilenquelle* quelle_ = nullptr;
    mutable std::array<std::string, kGerechnet> gerechnet_;
    mutable size_t naechster_ = 0;
    bool beschrieben_ = false;
    int sperre_ = 0;
    bool verpasst_ = false;
};

} // namespace qxr

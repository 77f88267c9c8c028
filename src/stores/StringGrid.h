#pragma once

#include "stores/Beobachter.h"

#include <string>
#include <string_view>
#include <vector>

namespace qxr {

// The cell texts of a string grid, held by the core; the cells are the store
// (what a cell shows is what later operations parse). Cells are addressed as
// (column, row), row 0 being the title row.
class StringGrid {
public:
    StringGrid(int spalten, int zeilen);

    int ColCount() const { return spalten_; }
    int RowCount() const { return zeilen_; }

    // Empty text outside the grid.
    const std::string& Cells(int spalte, int zeile) const;
    // Ignored outside the grid.
    void SetCells(int spalte, int zeile, std::string_view text);
    // Rows are added empty or removed at the end.
    void SetRowCount(int zeilen);

    // True once any cell was assigned since the grid was created.
    bool Beschrieben() const { return beschrieben_; }

    void BeginUpdate() { ++sperre_; }
    void EndUpdate();

    // (spalte, zeile) of a changed cell; (-1, -1) when the whole grid changed.
    Beobachter<int, int> geaendert;

private:
    size_t index(int spalte, int zeile) const
    {
        return static_cast<size_t>(zeile) * static_cast<size_t>(spalten_) + static_cast<size_t>(spalte);
    }

    int spalten_;
    int zeilen_;
    std::vector<std::string> zellen_;
    bool beschrieben_ = false;
    int sperre_ = 0;
    bool verpasst_ = false;
};

} // namespace qxr

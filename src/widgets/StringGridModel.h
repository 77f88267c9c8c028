#pragma once

#include "stores/StringGrid.h"

#include <QAbstractTableModel>
#include <vector>

namespace qxr {

// How a view shows one column of a string grid.
struct StringGridSpalte {
    int breite = 64;
    Qt::Alignment ausrichtung = Qt::AlignLeft;
    // "1"/"0" shown as a check box the user can click; other texts as text.
    bool kontrollkaestchen = false;
    bool editierbar = true;
};

// The columns by grid column; column 0 is the fixed column, row 0 the
// title row. Both become the view's headers.
struct StringGridAufbau {
    std::vector<StringGridSpalte> spalten;
    // The fixed column shows the row number instead of its cell text.
    bool zeilenNummern = true;
};

// A table model over the cells of a core string grid: rows 1.. and columns
// 1.. are the items, row 0 the horizontal and column 0 the vertical header.
// Edits go straight into the grid; the grid's notifications update the view.
class StringGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    StringGridModel(StringGrid& grid, StringGridAufbau aufbau, QObject* parent = nullptr);
    ~StringGridModel() override;

    StringGrid& grid() { return grid_; }
    const StringGridAufbau& aufbau() const { return aufbau_; }
    // The column's settings; defaults for columns beyond the list.
    const StringGridSpalte& spalte(int gridSpalte) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // Grid coordinates of an item and back.
    static int gridSpalte(const QModelIndex& index) { return index.column() + 1; }
    static int gridZeile(const QModelIndex& index) { return index.row() + 1; }
    QModelIndex indexVon(int gridSpalte, int gridZeile) const { return index(gridZeile - 1, gridSpalte - 1); }

    // What a cell shows: bytes outside the printable range as blanks.
    static QString anzeigeText(const std::string& zelle);

private:
    void zelleGeaendert(int spalte, int zeile);
    bool gueltig(const QModelIndex& index) const;
    int modellZeilen() const;
    int modellSpalten() const;

    StringGrid& grid_;
    StringGridAufbau aufbau_;
    int verbindung_ = 0;
    int zeilen_ = 0; // counts as last reported to the views
    int spalten_ = 0;
};

} // namespace qxr

/*
 * Presents a string grid to Qt's views with the title row and the fixed column taken out as
 * headers, so item (0, 0) is grid cell (1, 1). The views read through data, flags and headerData,
 * which look the cell up in the grid on each call. Writes go through setData into the grid, whose
 * notification reaches zelleGeaendert and becomes the matching Qt signal. zeilen_ and spalten_
 * hold the size last announced to the views; a grid of another size leads to a model reset.
 */
#include "widgets/StringGridModel.h"

#include "conversion/Zeichensatz.h"

namespace qxr {

namespace {

constexpr std::string_view kAn = "1";
constexpr std::string_view kAus = "0";

bool druckbar(unsigned char b)
{
    // Controls, DEL and the bytes Windows-1252 leaves undefined.
    if (b < 0x20 || b == 0x7F)
        return false;
    return b != 0x81 && b != 0x8D && b != 0x8F && b != 0x90 && b != 0x9D;
}

} // namespace

StringGridModel::StringGridModel(StringGrid& grid, StringGridAufbau aufbau, QObject* parent)
    : QAbstractTableModel(parent), grid_(grid), aufbau_(std::move(aufbau))
{
    zeilen_ = modellZeilen();
    spalten_ = modellSpalten();
    verbindung_ = grid_.geaendert.verbinden([this](int spalte, int zeile) { zelleGeaendert(spalte, zeile); });
}

StringGridModel::~StringGridModel()
{
    grid_.geaendert.trennen(verbindung_);
}

const StringGridSpalte& StringGridModel::spalte(int gridSpalte) const
{
    // Static, because a reference is returned and has to stay valid after the call.
    static const StringGridSpalte standard;
    if (gridSpalte < 0 || gridSpalte >= static_cast<int>(aufbau_.spalten.size()))
        return standard;
    return aufbau_.spalten[static_cast<size_t>(gridSpalte)];
}

int StringGridModel::modellZeilen() const
{
    // The title row is no item: a grid of 5 rows gives 4, a grid with only the title row or none
    // gives 0.
    return grid_.RowCount() > 1 ? grid_.RowCount() - 1 : 0;
}

int StringGridModel::modellSpalten() const
{
    return grid_.ColCount() > 1 ? grid_.ColCount() - 1 : 0;
}

bool StringGridModel::gueltig(const QModelIndex& index) const
{
    // Checked against the announced counts, not the grid's present ones, so it agrees with what
    // rowCount and columnCount tell the views.
    return index.isValid() && index.model() == this && index.row() < zeilen_ && index.column() < spalten_;
}

int StringGridModel::rowCount(const QModelIndex& parent) const
{
    // A table has no tree below its cells, so a valid parent has no children.
    return parent.isValid() ? 0 : zeilen_;
}

int StringGridModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : spalten_;
}

QString StringGridModel::anzeigeText(const std::string& zelle)
{
    std::string text = zelle;
    // Replaced byte by byte before the conversion, so each hidden byte takes exactly one place:
    // "A", 0x81, "B" shows as "A B".
    for (char& c : text)
        if (!druckbar(static_cast<unsigned char>(c)))
            c = ' ';
    return QString::fromStdString(cp1252NachUtf8(text));
}

QVariant StringGridModel::data(const QModelIndex& index, int role) const
{
    if (!gueltig(index))
        return {};
    const int s = gridSpalte(index);
    const std::string& zelle = grid_.Cells(s, gridZeile(index));
    const StringGridSpalte& sp = spalte(s);
    // Any other text in a check box column, an empty one included, is shown as text so that it
    // stays visible.
    const bool kaestchen = sp.kontrollkaestchen && (zelle == kAn || zelle == kAus);
    switch (role) {
    case Qt::DisplayRole:
        // No text for a box cell, or the view would have the "1" or "0" to draw as well.
        return kaestchen ? QVariant() : QVariant(anzeigeText(zelle));
    case Qt::EditRole:
        return anzeigeText(zelle);
    case Qt::CheckStateRole:
        if (kaestchen)
            return zelle == kAn ? Qt::Checked : Qt::Unchecked;
        return {};
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(sp.ausrichtung | Qt::AlignVCenter);
    default:
        return {};
    }
}

bool StringGridModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!gueltig(index))
        return false;
    const int s = gridSpalte(index);
    const int z = gridZeile(index);
    if (role == Qt::CheckStateRole) {
        if (!(flags(index) & Qt::ItemIsUserCheckable))
            return false;
        const bool an = value.value<Qt::CheckState>() == Qt::Checked;
        // No dataChanged is emitted here; it follows from the grid's notification through
        // zelleGeaendert.
        grid_.SetCells(s, z, an ? kAn : kAus);
        return true;
    }
    if (role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable))
        return false;
    // An unchanged editor leaves the stored bytes, even those shown as blanks.
    const QString text = value.toString();
    if (text == anzeigeText(grid_.Cells(s, z)))
        return true;
    grid_.SetCells(s, z, utf8NachCp1252(text.toStdString()));
    return true;
}

QVariant StringGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal) {
        if (section < 0 || section >= spalten_)
            return {};
        if (role == Qt::DisplayRole)
            return anzeigeText(grid_.Cells(section + 1, 0));
        if (role == Qt::TextAlignmentRole)
            return QVariant::fromValue(spalte(section + 1).ausrichtung | Qt::AlignVCenter);
        return {};
    }
    if (section < 0 || section >= zeilen_)
        return {};
    // Section 0 is grid row 1, so the first item row is numbered 1.
    if (role == Qt::DisplayRole)
        return aufbau_.zeilenNummern ? QVariant(section + 1)
                                     : QVariant(anzeigeText(grid_.Cells(0, section + 1)));
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

Qt::ItemFlags StringGridModel::flags(const QModelIndex& index) const
{
    if (!gueltig(index))
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    const StringGridSpalte& sp = spalte(gridSpalte(index));
    // A check box column never opens a text editor: with "1" or "0" it can be toggled, with any
    // other text it can only be selected.
    if (sp.kontrollkaestchen) {
        const std::string& zelle = grid_.Cells(gridSpalte(index), gridZeile(index));
        if (sp.editierbar && (zelle == kAn || zelle == kAus))
            f |= Qt::ItemIsUserCheckable;
    } else if (sp.editierbar) {
        f |= Qt::ItemIsEditable;
    }
    return f;
}

void StringGridModel::zelleGeaendert(int spalte, int zeile)
{
    // The size is compared before the coordinates are used. The old counts stay in force until
    // beginResetModel has told the views, and only then are the new ones taken.
    if (modellZeilen() != zeilen_ || modellSpalten() != spalten_) {
        beginResetModel();
        zeilen_ = modellZeilen();
        spalten_ = modellSpalten();
        endResetModel();
        return;
    }
    if (spalte < 0 || zeile < 0) {
        // Many cells changed at once. Same size: refreshing keeps an open
        // editor and the current cell, which a reset would drop.
        if (zeilen_ > 0 && spalten_ > 0)
            emit dataChanged(index(0, 0), index(zeilen_ - 1, spalten_ - 1));
        if (spalten_ > 0)
            emit headerDataChanged(Qt::Horizontal, 0, spalten_ - 1);
        if (zeilen_ > 0)
            emit headerDataChanged(Qt::Vertical, 0, zeilen_ - 1);
        return;
    }
    // Row 0 is the horizontal header, where grid column 3 is section 2. The corner cell (0, 0)
    // belongs to neither header and is not reported.
    if (zeile == 0) {
        if (spalte >= 1 && spalte <= spalten_)
            emit headerDataChanged(Qt::Horizontal, spalte - 1, spalte - 1);
        return;
    }
    if (zeile > zeilen_)
        return;
    if (spalte == 0) {
        // With row numbers shown, the text of the fixed column is not on screen and its change
        // needs no repaint.
        if (!aufbau_.zeilenNummern)
            emit headerDataChanged(Qt::Vertical, zeile - 1, zeile - 1);
        return;
    }
    if (spalte <= spalten_) {
        // Grid column 3, row 5 is the item in model row 4, column 2.
        const QModelIndex i = index(zeile - 1, spalte - 1);
        emit dataChanged(i, i);
    }
}

} // namespace qxr

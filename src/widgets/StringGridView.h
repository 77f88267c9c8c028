#pragma once

#include "widgets/StringGridModel.h"

#include <QPersistentModelIndex>
#include <QStyledItemDelegate>
#include <QTableView>

namespace qxr {

// Draws check box columns with the box centred and toggles it on a click
// anywhere in the cell or with the space key.
class StringGridDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;

signals:
    void editorErstellt(const QModelIndex& index) const;

protected:
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;
};

// A view of a core string grid: the title row and the fixed column stay in
// place as headers, each column has its width and alignment. Cells and
// rows in the signals are grid coordinates (row 1 is the first item row).
class StringGridView : public QTableView {
    Q_OBJECT
public:
    StringGridView(StringGrid& grid, StringGridAufbau aufbau, QWidget* parent = nullptr);

    StringGridModel* gridModel() const { return model_; }
    // The current cell in grid coordinates, -1 when there is none.
    int aktuelleSpalte() const;
    int aktuelleZeile() const;

signals:
    // The cell editor opened; its text is still the cell's.
    void editorGeoeffnet(int spalte, int zeile);
    // A character typed into the editor (its Windows-1252 byte), Escape as 27,
    // before the editor acts on it.
    void tasteImEditor(int spalte, int zeile, int zeichen);
    // The editor closed; an accepted text is already in the cell.
    void bearbeitungBeendet(int spalte, int zeile);

protected:
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
    bool eventFilter(QObject* objekt, QEvent* event) override;

private:
    void tasteMelden(QEvent* event);

    StringGridModel* model_;
    QPersistentModelIndex bearbeitet_;
};

} // namespace qxr

/*
 * Shows a string grid in a table view and reports what happens in its cell editor in grid
 * coordinates. The delegate draws and toggles check box cells and announces the editors it
 * creates. The view then remembers the edited cell in bearbeitet_ and installs itself as event
 * filter on the editor, so that keys are signalled before the editor handles them; closeEditor
 * undoes both. For one edit the signals come in the order editorGeoeffnet, tasteImEditor for the
 * keys, bearbeitungBeendet.
 */
#include "widgets/StringGridView.h"

#include "conversion/Zeichensatz.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace qxr {

namespace {

constexpr int kEscape = 27;

// Asks the model and not the column settings, since the model gives a check state only for cells
// that hold "1" or "0". Other cells of a check box column are drawn and handled like text.
bool istKaestchen(const QModelIndex& index)
{
    return index.data(Qt::CheckStateRole).isValid();
}

QRect kaestchenRect(const QStyleOptionViewItem& option, const QWidget* widget)
{
    QStyle* stil = widget ? widget->style() : QApplication::style();
    QStyleOptionButton knopf;
    // Only the size of the style's indicator is used; its position would be that of a push-style
    // check box, not the middle of a cell.
    const QRect r = stil->subElementRect(QStyle::SE_CheckBoxIndicator, &knopf, widget);
    return QStyle::alignedRect(option.direction, Qt::AlignCenter, r.size(), option.rect);
}

} // namespace

void StringGridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const
{
    if (!istKaestchen(index)) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const QWidget* widget = option.widget;
    QStyle* stil = widget ? widget->style() : QApplication::style();
    // The cell's background and selection, then the box in its middle.
    opt.features &= ~QStyleOptionViewItem::HasCheckIndicator;
    opt.text.clear();
    stil->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
    QStyleOptionViewItem box = opt;
    box.rect = kaestchenRect(option, widget);
    // The cell drawn before already carries the focus, so the box is drawn without it.
    box.state &= ~QStyle::State_HasFocus;
    box.state |= index.data(Qt::CheckStateRole).value<Qt::CheckState>() == Qt::Checked ? QStyle::State_On
                                                                                       : QStyle::State_Off;
    stil->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &box, painter, widget);
}

QWidget* StringGridDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                          const QModelIndex& index) const
{
    QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
    // Emitted while the base class is still opening the editor, so bearbeitet_ is not yet set for
    // this cell when the signal arrives.
    if (editor)
        emit editorErstellt(index);
    return editor;
}

bool StringGridDelegate::editorEvent(QEvent* event, QAbstractItemModel* model,
                                     const QStyleOptionViewItem& option, const QModelIndex& index)
{
    if (!istKaestchen(index))
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    // A box in a column that is not editable is drawn but ignores mouse and keys.
    if (!(index.flags() & Qt::ItemIsUserCheckable) || !(index.flags() & Qt::ItemIsEnabled))
        return false;

    switch (event->type()) {
    case QEvent::MouseButtonRelease: {
        auto* maus = static_cast<QMouseEvent*>(event);
        // The toggle happens on release, and only with the left button and the pointer still
        // inside the cell.
        if (maus->button() != Qt::LeftButton || !option.rect.contains(maus->position().toPoint()))
            return false;
        break;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        // Taken so that the view neither starts editing nor toggles twice.
        return static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton;
    case QEvent::KeyPress: {
        const int taste = static_cast<QKeyEvent*>(event)->key();
        if (taste != Qt::Key_Space && taste != Qt::Key_Select)
            return false;
        break;
    }
    default:
        return false;
    }
    // Reached only by a left release inside the cell or by the space or select key; the other
    // events have returned above.
    const bool an = index.data(Qt::CheckStateRole).value<Qt::CheckState>() == Qt::Checked;
    return model->setData(index, an ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
}

StringGridView::StringGridView(StringGrid& grid, StringGridAufbau aufbau, QWidget* parent)
    : QTableView(parent), model_(new StringGridModel(grid, std::move(aufbau), this))
{
    // The model comes first: the header sections sized below exist only once it is set.
    setModel(model_);
    auto* delegate = new StringGridDelegate(this);
    setItemDelegate(delegate);
    connect(delegate, &StringGridDelegate::editorErstellt, this, [this](const QModelIndex& index) {
        emit editorGeoeffnet(StringGridModel::gridSpalte(index), StringGridModel::gridZeile(index));
    });

    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
                    QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    setShowGrid(true);
    // Tab moves on to the next widget of the window instead of the next cell.
    setTabKeyNavigation(false);
    setWordWrap(false);
    setTextElideMode(Qt::ElideNone); // cut at the cell edge like a grid, no "..."
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);

    const StringGridAufbau& a = model_->aufbau();
    verticalHeader()->setFixedWidth(model_->spalte(0).breite);
    verticalHeader()->setDefaultAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // At least 20 pixels: a font height of 12 gives 18 and is raised to 20, a height of 16 gives
    // 22.
    verticalHeader()->setDefaultSectionSize(qMax(20, fontMetrics().height() + 6));
    horizontalHeader()->setHighlightSections(false);
    verticalHeader()->setHighlightSections(false);
    // Grid column s is header section s - 1, as column 0 is the vertical header. The loop ends at
    // the shorter of the settings list and the model's columns.
    for (int s = 1; s < static_cast<int>(a.spalten.size()) && s - 1 < model_->columnCount(); ++s) {
        const int breite = a.spalten[static_cast<size_t>(s)].breite;
        // The style's minimum is wider than a check box column.
        if (breite < horizontalHeader()->minimumSectionSize())
            horizontalHeader()->setMinimumSectionSize(breite);
        horizontalHeader()->resizeSection(s - 1, breite);
    }
}

int StringGridView::aktuelleSpalte() const
{
    const QModelIndex i = currentIndex();
    return i.isValid() ? StringGridModel::gridSpalte(i) : -1;
}

int StringGridView::aktuelleZeile() const
{
    const QModelIndex i = currentIndex();
    return i.isValid() ? StringGridModel::gridZeile(i) : -1;
}

bool StringGridView::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event)
{
    const bool offen = QTableView::edit(index, trigger, event);
    // An accepted request need not leave an editor open, so the state is asked as well.
    if (!offen || state() != QAbstractItemView::EditingState)
        return offen;
    // A second request for the cell already being edited is passed over, so its opening key is not
    // reported twice.
    if (QWidget* editor = indexWidget(index); editor && bearbeitet_ != index) {
        bearbeitet_ = index;
        // Installed after the delegate's filter, so it sees keys first.
        editor->installEventFilter(this);
        // The key that opened the editor was handed to it before the filter
        // was in place.
        if (trigger == AnyKeyPressed && event)
            tasteMelden(event);
    }
    return offen;
}

void StringGridView::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint)
{
    // The cell is copied and cleared before the base class runs, because a hint to edit the next
    // cell opens a new editor inside that call and sets bearbeitet_ again. The signal comes last,
    // when the old editor is closed.
    const QPersistentModelIndex index = bearbeitet_;
    bearbeitet_ = QPersistentModelIndex();
    if (editor)
        editor->removeEventFilter(this);
    QTableView::closeEditor(editor, hint);
    if (index.isValid())
        emit bearbeitungBeendet(StringGridModel::gridSpalte(index), StringGridModel::gridZeile(index));
}

bool StringGridView::eventFilter(QObject* objekt, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && bearbeitet_.isValid() && objekt == indexWidget(bearbeitet_))
        tasteMelden(event);
    // The key is only observed; whether it is consumed is left to the base class.
    return QTableView::eventFilter(objekt, event);
}

void StringGridView::tasteMelden(QEvent* event)
{
    if (event->type() != QEvent::KeyPress || !bearbeitet_.isValid())
        return;
    auto* taste = static_cast<QKeyEvent*>(event);
    // Stays -1 for keys without a character, such as the arrow keys, and nothing is signalled.
    int zeichen = -1;
    if (taste->key() == Qt::Key_Escape) {
        zeichen = kEscape;
    } else if (!taste->text().isEmpty()) {
        const std::string byte = utf8NachCp1252(taste->text().left(1).toStdString());
        // The cast keeps bytes above 127 positive: "ä" is 0xE4 and is reported as 228, not as -28,
        // which the check below would drop.
        if (!byte.empty())
            zeichen = static_cast<unsigned char>(byte[0]);
    }
    if (zeichen >= 0)
        emit tasteImEditor(StringGridModel::gridSpalte(bearbeitet_), StringGridModel::gridZeile(bearbeitet_),
                           zeichen);
}

} // namespace qxr

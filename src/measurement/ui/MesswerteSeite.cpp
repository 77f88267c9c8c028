/*
 * Creates the table view for the measurement grid and ties its selection to Messwertanzeige in
 * both directions. A row picked in the view is written to Row, while a row chosen by the program
 * arrives through zeileGewaehlt and becomes the view's current index.
 */
#include "measurement/ui/MesswerteSeite.h"

#include "measurement/Messwertanzeige.h"

#include <QItemSelectionModel>

namespace qxr {

namespace {
constexpr int kNummernBreite = 52;
constexpr int kBitsBreite = 75; // columns 1..6: the words shown in hexadecimal
constexpr int kWertBreite = 80;
constexpr int kBitsSpalten = 6;
} // namespace

StringGridAufbau StringGrid_MessAufbau()
{
    constexpr Qt::Alignment rechts = Qt::AlignRight;
    StringGridAufbau a;
    a.zeilenNummern = true;
    a.spalten.push_back({kNummernBreite, rechts, false, false});
    // Widths follow the word order: columns 1 to 6 are narrower, 7 to 30 get the value width.
    for (int s = 1; s < Messwertanzeige::kSpalten; ++s)
        a.spalten.push_back({s <= kBitsSpalten ? kBitsBreite : kWertBreite, rechts, false, false});
    return a;
}

StringGridView* StringGrid_MessErstellen(Messwertanzeige& anzeige, QWidget* parent)
{
    auto* view = new StringGridView(anzeige.StringGrid_Mess, StringGrid_MessAufbau(), parent);
    view->setObjectName(QStringLiteral("StringGrid_Mess"));
    view->setAccessibleDescription(QStringLiteral("StringGrid_Mess"));
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);

    auto* anz = &anzeige;
    // A model reset (a new row count) drops the current index; the row stays.
    QObject::connect(view->selectionModel(), &QItemSelectionModel::currentChanged, view,
                     [anz](const QModelIndex& aktuell) {
                         if (aktuell.isValid())
                             anz->Row = StringGridModel::gridZeile(aktuell);
                     });
    QObject::connect(view, &QAbstractItemView::doubleClicked, view, [anz](const QModelIndex& index) {
        // Row must be set first, because the decoding reads the row from there.
        anz->Row = StringGridModel::gridZeile(index);
        anz->StringGrid_MessDblClick();
    });
    const int verbindung = anzeige.zeileGewaehlt.verbinden([view](int r) {
        const QModelIndex i = view->gridModel()->indexVon(1, r);
        if (!i.isValid())
            return;
        // This fires currentChanged, which writes the same row back to Row. It ends there, since
        // that handler does not notify zeileGewaehlt.
        view->setCurrentIndex(i);
        view->scrollTo(i, QAbstractItemView::PositionAtCenter);
    });
    // The observer holds a bare pointer to the view, so it has to go when the view does. The
    // Messwertanzeige must outlive the view for this call.
    QObject::connect(view, &QObject::destroyed,
                     [anz, verbindung] { anz->zeileGewaehlt.trennen(verbindung); });
    return view;
}

} // namespace qxr

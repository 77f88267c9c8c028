/*
 * Builds the Qt view of the event grid and connects it to Ereignisanzeige. Moving the current cell
 * stores the grid row in Row; a double click or Enter then asks for the decoded view, which reads
 * Row. The handlers keep a pointer or reference to the Ereignisanzeige, so it must outlive the
 * view.
 */
#include "eventlog/ui/EreignislogSeite.h"

#include "eventlog/Ereignisanzeige.h"

#include <QItemSelectionModel>
#include <QKeyEvent>

namespace qxr {

namespace {

constexpr int kNummernBreite = 32;
constexpr int kFehlerBreite = 240;
constexpr int kDatumBreite = 100;
constexpr int kZeitBreite = 60;
constexpr int kWortBreite = 80;
constexpr char kEnter = 13;

// Return and Enter reach the core's key handler as character 13.
class EnterTaste : public QObject {
public:
    EnterTaste(Ereignisanzeige& anzeige, QObject* parent) : QObject(parent), anzeige_(anzeige) {}

protected:
    bool eventFilter(QObject* objekt, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const int taste = static_cast<QKeyEvent*>(event)->key();
            // Qt reports the main key as Key_Return and the one on the keypad as Key_Enter.
            if (taste == Qt::Key_Return || taste == Qt::Key_Enter) {
                char zeichen = kEnter;
                anzeige_.StringGrid_EreignisKeyPress(zeichen);
                // The key is used up here and does not reach the view's own handling.
                return true;
            }
        }
        return QObject::eventFilter(objekt, event);
    }

private:
    Ereignisanzeige& anzeige_;
};

} // namespace

StringGridAufbau StringGrid_EreignisAufbau()
{
    constexpr Qt::Alignment links = Qt::AlignLeft;
    constexpr Qt::Alignment rechts = Qt::AlignRight;
    StringGridAufbau a;
    a.zeilenNummern = true;
    // The order of these calls is the column order of the grid, starting with column 0.
    a.spalten.push_back({kNummernBreite, rechts, false, false});
    a.spalten.push_back({kFehlerBreite, links, false, false});
    a.spalten.push_back({kDatumBreite, links, false, false});
    a.spalten.push_back({kZeitBreite, links, false, false});
    for (int s = Ereignisanzeige::kStatus; s < Ereignisanzeige::kSpalten; ++s)
        a.spalten.push_back({kWortBreite, rechts, false, false});
    return a;
}

StringGridView* StringGrid_EreignisErstellen(Ereignisanzeige& anzeige, QWidget* parent)
{
    auto* view = new StringGridView(anzeige.StringGrid_Ereignis, StringGrid_EreignisAufbau(), parent);
    view->setObjectName(QStringLiteral("StringGrid_Ereignis"));
    view->setAccessibleDescription(QStringLiteral("StringGrid_Ereignis"));
    // A double click opens the decoded view, so it must not start editing a cell.
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);

    auto* anz = &anzeige;
    // The connection belongs to the current selection model; setting another model on the view
    // later would give it a new one and cut this link.
    QObject::connect(view->selectionModel(), &QItemSelectionModel::currentChanged, view,
                     [anz](const QModelIndex& aktuell) {
                         // Without a current cell, Row keeps its last value.
                         if (aktuell.isValid())
                             anz->Row = StringGridModel::gridZeile(aktuell);
                     });
    QObject::connect(view, &QAbstractItemView::doubleClicked, view, [anz](const QModelIndex& index) {
        anz->Row = StringGridModel::gridZeile(index);
        anz->StringGrid_EreignisDblClick();
    });
    // The view is the filter's parent and deletes it.
    view->installEventFilter(new EnterTaste(anzeige, view));
    return view;
}

} // namespace qxr

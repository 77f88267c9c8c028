#include "parameters/ui/ParameterSeite.h"

#include "terminal/Terminal.h"
#include "widgets/Fensterteile.h"
#include "widgets/MemoView.h"
#include "widgets/StringGridView.h"

#include <QKeyEvent>
#include <QMouseEvent>

namespace qxr::ui {
namespace {

// Marks lines of Parameter2. The double click is taken before the memo
// selects a word: the press before it has put the caret on the line, and
// there the caret stays.
class MemoMarken : public QObject {
public:
    MemoMarken(MemoView& memo, Parametersatz& parameter)
        : QObject(&memo), memo_(memo), viewport_(memo.viewport()), p_(parameter)
    {
        memo_.installEventFilter(this);
        viewport_->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* objekt, QEvent* e) override
    {
        // Events still come while the memo is taken down: compare addresses
        // only until the event is one of ours.
        if (objekt == viewport_ && e->type() == QEvent::MouseButtonDblClick &&
            static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton) {
            p_.Parameter2DblClick(memo_.caretZeile());
            return true;
        }
        if (objekt == &memo_ && e->type() == QEvent::KeyPress) {
            const QString text = static_cast<QKeyEvent*>(e)->text();
            if (text.size() == 1 && text[0].unicode() < 0x80) {
                p_.Parameter2KeyPress(static_cast<char>(text[0].unicode()), memo_.caretZeile());
                // The blank would page down in a read-only view.
                return text[0] == QLatin1Char(' ');
            }
        }
        return QObject::eventFilter(objekt, e);
    }

private:
    MemoView& memo_;
    QWidget* viewport_;
    Parametersatz& p_;
};

} // namespace

void ParameterSeiteEinrichten(Fensterteile& fenster, Terminal& kern)
{
    if (auto* memo = qobject_cast<MemoView*>(fenster.control("Parameter2"))) {
        // Read-only for the user, but the caret moves with the keys too.
        memo->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        new MemoMarken(*memo, kern.Parameter);
    }

    auto* grid = qobject_cast<StringGridView*>(fenster.control("StringGrid_Par"));
    if (!grid)
        return;
    ParameterEditieren& e = kern.Editieren;
    QObject::connect(grid, &StringGridView::editorGeoeffnet, grid,
                     [&e](int, int zeile) { e.StringGrid_ParGetEditText(zeile); });
    QObject::connect(grid, &StringGridView::tasteImEditor, grid, [&e](int spalte, int zeile, int zeichen) {
        e.StringGrid_ParKeyPress(spalte, zeile, static_cast<char>(zeichen));
    });
    QObject::connect(grid, &StringGridView::bearbeitungBeendet, grid,
                     [&e, grid](int, int zeile) { e.StringGrid_ParEditingDone(zeile, !grid->isHidden()); });
    QObject::connect(grid, &QAbstractItemView::clicked, grid, [&e] { e.StringGrid_ParClick(); });
}

} // namespace qxr::ui

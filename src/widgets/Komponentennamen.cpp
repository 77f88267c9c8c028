/*
 * Copies the object name of a window and of its child widgets into their accessible descriptions,
 * skipping unnamed widgets and names that begin with qt_.
 */
#include "widgets/Komponentennamen.h"

#include <QWidget>

namespace qxr::ui {

void komponentennamenVeroeffentlichen(QWidget* fenster)
{
    if (!fenster)
        return;
    auto setze = [](QWidget* w) {
        if (!w->objectName().isEmpty() && !w->objectName().startsWith(QLatin1String("qt_")))
            w->setAccessibleDescription(w->objectName());
    };
    setze(fenster);
    for (QWidget* w : fenster->findChildren<QWidget*>())
        setze(w);
}

} // namespace qxr::ui

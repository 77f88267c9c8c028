#pragma once

#include "app/HandbuchDokument.h"

#include <QWidget>

class QLabel;
class QLineEdit;
class QTextBrowser;
class QTreeWidget;

namespace qxr::ui {

// "Handbuch": the technician's manual in a window of its own, beside the
// main window (not modal): the chapters on the left, the text on the
// right, a search above.
class FormHandbuch : public QWidget {
    Q_OBJECT
public:
    explicit FormHandbuch(QWidget* parent = nullptr);

    // Shows the window and brings it to the front.
    void zeigen();
    // Finds text after the current place (or before it), from the other
    // end when it runs out; false when the manual does not hold it.
    bool suchen(const QString& text, bool rueckwaerts = false);
    // Scrolls to the heading with this anchor.
    void kapitelZeigen(const QString& anker);

    const std::vector<Kapitel>& kapitel() const { return kapitel_; }
    QTextBrowser* text() const { return text_; }
    QTreeWidget* inhalt() const { return inhalt_; }

private:
    void sucheGeaendert();

    QTextBrowser* text_;
    QTreeWidget* inhalt_;
    QLineEdit* suche_;
    QLabel* sucheMeldung_;
    std::vector<Kapitel> kapitel_;
};

} // namespace qxr::ui

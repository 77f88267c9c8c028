/*
 * Shows the manual with a chapter tree and a text search. The constructor builds the document
 * first, since the chapter list that comes back from it fills the tree. Tree entries and links
 * inside the manual both lead to kapitelZeigen by their anchor, while the search field, its
 * buttons and the Enter key all end in suchen. The text cursor is the search's only memory: it
 * marks the last hit, and the next search starts from it.
 */
#include "app/FormHandbuch.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QSplitter>
#include <QTextBrowser>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace qxr::ui {

FormHandbuch::FormHandbuch(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("FormHandbuch"));
    setWindowTitle(QStringLiteral("Handbuch - qxr-Terminal"));
    resize(1000, 720);

    auto* spalte = new QVBoxLayout(this);
    auto* leiste = new QHBoxLayout;
    auto* beschriftung = new QLabel(QStringLiteral("Suchen:"), this);
    suche_ = new QLineEdit(this);
    suche_->setObjectName(QStringLiteral("Edit_Suche"));
    suche_->setClearButtonEnabled(true);
    beschriftung->setBuddy(suche_);
    auto* zurueck = new QPushButton(QStringLiteral("Zurueck"), this);
    zurueck->setObjectName(QStringLiteral("Button_SucheZurueck"));
    auto* weiter = new QPushButton(QStringLiteral("Weiter"), this);
    weiter->setObjectName(QStringLiteral("Button_SucheWeiter"));
    sucheMeldung_ = new QLabel(this);
    sucheMeldung_->setObjectName(QStringLiteral("Label_Suche"));
    leiste->addWidget(beschriftung);
    leiste->addWidget(suche_, 1);
    leiste->addWidget(zurueck);
    leiste->addWidget(weiter);
    leiste->addWidget(sucheMeldung_, 1);
    spalte->addLayout(leiste);

    auto* teiler = new QSplitter(this);
    inhalt_ = new QTreeWidget(teiler);
    inhalt_->setObjectName(QStringLiteral("TreeView_Inhalt"));
    inhalt_->setHeaderLabel(QStringLiteral("Inhalt"));
    inhalt_->header()->setStretchLastSection(true);
    text_ = new QTextBrowser(teiler);
    text_->setObjectName(QStringLiteral("Handbuch_Text"));
    // Pictures are named relative to the manual.
    text_->setSearchPaths({QStringLiteral(":/handbuch")});
    // The browser must not follow links by itself; they are sorted in the anchorClicked handler
    // below.
    text_->setOpenLinks(false);
    teiler->addWidget(inhalt_);
    teiler->addWidget(text_);
    // Only the text, at index 1, takes up extra width. The sizes below add up to the window's
    // starting width of 1000.
    teiler->setStretchFactor(1, 1);
    teiler->setSizes({260, 740});
    spalte->addWidget(teiler, 1);

    kapitel_ = handbuchAufbauen(*text_->document(), handbuchQuelle());
    QTreeWidgetItem* oben = nullptr;
    for (const Kapitel& k : kapitel_) {
        // Level 2 hangs under the latest level 1, so levels 1, 2, 2, 1 give two top entries, the
        // first with two children. A level 2 before any level 1 goes to the top instead of being
        // lost.
        QTreeWidgetItem* eintrag =
            k.ebene == 2 && oben ? new QTreeWidgetItem(oben) : new QTreeWidgetItem(inhalt_);
        if (k.ebene == 1)
            oben = eintrag;
        eintrag->setText(0, k.titel);
        eintrag->setData(0, Qt::UserRole, k.anker);
    }
    inhalt_->expandAll();

    connect(inhalt_, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* e) {
        // The current item can be null, for instance when the tree is emptied.
        if (e)
            kapitelZeigen(e->data(0, Qt::UserRole).toString());
    });
    connect(text_, &QTextBrowser::anchorClicked, this, [this](const QUrl& ziel) {
        // A link such as "#anker" has neither scheme nor path and stays in the manual; the rest go
        // to the desktop's own program for them.
        if (ziel.scheme().isEmpty() && ziel.path().isEmpty())
            kapitelZeigen(ziel.fragment());
        else
            QDesktopServices::openUrl(ziel);
    });
    connect(suche_, &QLineEdit::textEdited, this, [this] { sucheGeaendert(); });
    connect(suche_, &QLineEdit::returnPressed, this, [this] { suchen(suche_->text()); });
    connect(weiter, &QPushButton::clicked, this, [this] { suchen(suche_->text()); });
    connect(zurueck, &QPushButton::clicked, this, [this] { suchen(suche_->text(), true); });
    auto* finden = new QShortcut(QKeySequence::Find, this);
    connect(finden, &QShortcut::activated, this, [this] {
        suche_->setFocus();
        suche_->selectAll();
    });
    auto* schliessen = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    // A plain QWidget does not close on Escape as a QDialog does. WA_DeleteOnClose is not set
    // here, so closing only hides the window and zeigen can bring it back.
    connect(schliessen, &QShortcut::activated, this, &QWidget::close);
}

void FormHandbuch::zeigen()
{
    show();
    raise();
    activateWindow();
}

void FormHandbuch::kapitelZeigen(const QString& anker)
{
    // Moves the view but not the text cursor, so the next search still goes on from the last hit
    // and not from this chapter.
    text_->scrollToAnchor(anker);
}

void FormHandbuch::sucheGeaendert()
{
    // Typing widens the hit where it stands instead of jumping on.
    QTextCursor c = text_->textCursor();
    // With "Mo" found at 40 to 42, typing "t" must search from 40 to find "Mot" there; a search
    // from the end of the selection would miss it.
    c.setPosition(c.selectionStart());
    text_->setTextCursor(c);
    suchen(suche_->text());
}

bool FormHandbuch::suchen(const QString& text, bool rueckwaerts)
{
    sucheMeldung_->clear();
    if (text.isEmpty())
        return false;
    // No flag for case is set, so capitals and small letters match each other.
    const QTextDocument::FindFlags richtung =
        rueckwaerts ? QTextDocument::FindBackward : QTextDocument::FindFlags();
    bool gefunden = text_->find(text, richtung);
    if (!gefunden) {
        // A failed find leaves the cursor where it was, so it is moved to the far end for one more
        // try. With a single hit in the manual this finds the same place again and says that it
        // wrapped.
        QTextCursor c = text_->textCursor();
        c.movePosition(rueckwaerts ? QTextCursor::End : QTextCursor::Start);
        text_->setTextCursor(c);
        gefunden = text_->find(text, richtung);
        if (gefunden)
            sucheMeldung_->setText(rueckwaerts ? QStringLiteral("Vom Ende her weitergesucht")
                                               : QStringLiteral("Vom Anfang her weitergesucht"));
    }
    if (!gefunden)
        sucheMeldung_->setText(QStringLiteral("Nicht gefunden"));
    return gefunden;
}

} // namespace qxr::ui

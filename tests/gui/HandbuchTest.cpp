// The manual in the window: "Hilfe" -> "Handbuch" and F1 open it, its
// contents list every chapter and lead to it, every picture it names is
// there, every menu item and page it names is the window's, and its search
// finds what it holds.
#include "app/Anwendung.h"
#include "app/HandbuchDokument.h"

#include <QAbstractTextDocumentLayout>
#include <QAction>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTabBar>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTreeWidget>
#include <functional>
#include <gtest/gtest.h>

using qxr::ui::Anwendung;
using qxr::ui::FormHandbuch;

namespace {

// What the issue asks the manual to explain, written down apart from it.
const QStringList kKapitel = {
    "Anschließen",
    "Die Schnittstelle wählen",
    "Parameter",
    "Schritt für Schritt: Einen Parametersatz lesen und speichern",
    "Mit einer Parameterdatei vergleichen",
    "Parameter aus einer Datei übernehmen und senden",
    "Ältere Parameterdateien importieren",
    "Fahrten aufzeichnen",
    "Schritt für Schritt: Eine Fahrt aufzeichnen und ansehen",
    "Das Diagramm und sein Cursor",
    "Das Ereignislog",
    "Gerätetexte",
    "Initialisierung und Abgleich",
    "qxr-tool für Skripte und Flotten",
    "Fehlersuche",
    "Keine Schnittstelle in der Liste",
    "Adapter abgezogen",
    "Ein Umrichter, der spät antwortet",
    "Datenträger voll oder schreibgeschützt",
};

// simplified() trims both ends and folds any run of blanks, tabs and line breaks into one space.
// "Markierte Daten\n   uebernehmen" becomes "Markierte Daten uebernehmen" and can be compared with
// an action's text.
QString einfach(QString s)
{
    return s.simplified();
}

// "**Menu → Item**" wherever the manual names a menu item, also across a
// line break.
std::vector<std::pair<QString, QString>> menueeintraege(const QString& markdown)
{
    // Neither group may hold an asterisk, so a match stays inside one bold span, while line breaks
    // are allowed. The first group also stops at the first arrow: "**A → B → C**" gives menu "A"
    // and item "B → C".
    static const QRegularExpression muster(QStringLiteral(R"(\*\*([^*→]+?)\s*→\s*([^*]+?)\*\*)"));
    std::vector<std::pair<QString, QString>> gefunden;
    for (auto it = muster.globalMatch(markdown); it.hasNext();) {
        const auto m = it.next();
        gefunden.emplace_back(einfach(m.captured(1)), einfach(m.captured(2)));
    }
    return gefunden;
}

// The items of names the window's menu bar does not hold.
QStringList fehlendeEintraege(QMenuBar* leiste, const std::vector<std::pair<QString, QString>>& namen)
{
    // A name used twice and missing is listed twice, so the size of the result counts places in
    // the text, not distinct names.
    QStringList fehlend;
    for (const auto& [menue, eintrag] : namen) {
        bool da = false;
        // Only the direct entries of each top menu are compared, with their exact text. An item
        // inside a submenu counts as missing, and so does one that stands under another menu than
        // the one named.
        for (QAction* m : leiste->actions())
            if (m->text() == menue && m->menu())
                for (QAction* a : m->menu()->actions())
                    da = da || (!a->isSeparator() && a->text() == eintrag);
        if (!da)
            fehlend << menue + QStringLiteral(" → ") + eintrag;
    }
    return fehlend;
}

// Each test gets a fixture of its own and with it a fresh program. The pointer lets a test replace
// the program while it runs.
struct Handbuch : ::testing::Test {
    std::unique_ptr<Anwendung> app = std::make_unique<Anwendung>();

    // The window must be active, not just visible, before a test presses F1, because Qt matches a
    // window's shortcut only while that window is active. When the framework calls this, a failed
    // ASSERT skips the test body; when a test calls it by hand, the failure only leaves this
    // method.
    void SetUp() override
    {
        app->form1().show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&app->form1()));
        app->form1().activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&app->form1()));
    }
    // A manual that exists but is hidden is not returned, so nullptr means that none is on the
    // screen.
    static FormHandbuch* finde()
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* h = qobject_cast<FormHandbuch*>(w); h && h->isVisible())
                return h;
        return nullptr;
    }
};

TEST_F(Handbuch, F1AndTheHelpMenuOpenTheManualBesideTheWindow)
{
    // Each way opens the manual in a program of its own, so the second cannot pass on the manual
    // the first one opened.
    const std::vector<std::pair<const char*, std::function<void(Anwendung&)>>> wege = {
        {"F1", [](Anwendung& a) { QTest::keyClick(&a.form1(), Qt::Key_F1); }},
        {"Hilfe -> Handbuch",
         [](Anwendung& a) { a.form1().findChild<QAction*>(QStringLiteral("MenuItem_Handbuch"))->trigger(); }},
    };
    for (const auto& [name, oeffnen] : wege) {
        SCOPED_TRACE(name);
        // The new program is built before the assignment destroys the old one, so both exist for a
        // moment. Its window has not been shown yet, hence the call of SetUp by hand.
        app = std::make_unique<Anwendung>();
        SetUp();
        // Without this check the manual found below could have been open already, and the way
        // under test would prove nothing.
        ASSERT_EQ(finde(), nullptr);
        oeffnen(*app);
        FormHandbuch* h = finde();
        ASSERT_NE(h, nullptr);
        EXPECT_TRUE(h->isWindow());
        EXPECT_FALSE(h->isModal());
        EXPECT_TRUE(QApplication::activeModalWidget() == nullptr) << "the window goes on working";
        EXPECT_TRUE(h->text()->toPlainText().contains(QStringLiteral("Verbindung OK")));
        // Closing the main window ends the program: the manual goes too.
        app->form1().close();
        // The pointer is used again after the close, so closing the main window has to hide the
        // manual and leave the object alive.
        EXPECT_FALSE(h->isVisible());
    }
}

// The separator and the manual are counted from the end of the menu, so further items may be added
// in between without touching this test.
TEST_F(Handbuch, TheItemStandsBehindASeparatorAtTheEndOfTheHelpMenu)
{
    QMenu* hilfe = app->form1().findChild<QMenu*>(QStringLiteral("MenuItem_Hilfe"));
    ASSERT_NE(hilfe, nullptr);
    const auto aktionen = hilfe->actions();
    // Three entries are the least that give the first, the separator and the last places of their
    // own, and they keep the index size() - 2 valid.
    ASSERT_GE(aktionen.size(), 3);
    EXPECT_EQ(aktionen.first()->objectName(), "MenuItemVersion");
    EXPECT_TRUE(aktionen[aktionen.size() - 2]->isSeparator());
    EXPECT_EQ(aktionen.last()->text(), "Handbuch");
    EXPECT_EQ(aktionen.last()->shortcut(), QKeySequence(Qt::Key_F1));
}

TEST(HandbuchInhalt, TheContentsListEveryChapterAndLeadToIt)
{
    FormHandbuch h;
    // The size is fixed because the scroll positions checked below depend on the height and the
    // line wrapping of the page.
    h.resize(1000, 700);
    h.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&h));
    QStringList eintraege;
    std::vector<QTreeWidgetItem*> knoten;
    // The iterator walks the whole tree, subchapters included. Both lists are filled in the same
    // order, one with the texts and one with the items to choose.
    for (QTreeWidgetItemIterator it(h.inhalt()); *it; ++it) {
        eintraege << (*it)->text(0);
        knoten.push_back(*it);
    }
    // This is checked in one direction only: the contents may hold more entries than kKapitel, but
    // none of these may be absent.
    for (const QString& k : kKapitel)
        EXPECT_TRUE(eintraege.contains(k)) << k.toStdString();

    // Each entry brings its heading into sight.
    QTextDocument* doc = h.text()->document();
    QScrollBar* leiste = h.text()->verticalScrollBar();
    // Counts the entries after which the page stood scrolled. If the whole manual fitted on one
    // screen, each visibility check would pass without any scrolling.
    int bewegt = 0;
    for (QTreeWidgetItem* e : knoten) {
        SCOPED_TRACE(e->text(0).toStdString());
        // Choosing the entry has to move the page at once, since the scroll bar is read without
        // waiting for events.
        h.inhalt()->setCurrentItem(e);
        // Plain paragraphs have heading level 0, so the same words in running text are passed
        // over. The loop does not stop at a hit: of two headings with equal text the later one is
        // measured.
        QTextBlock kopf;
        for (QTextBlock b = doc->begin(); b.isValid(); b = b.next())
            if (b.blockFormat().headingLevel() > 0 && b.text().trimmed() == e->text(0))
                kopf = b;
        ASSERT_TRUE(kopf.isValid());
        // The block's top is in document coordinates; taking off the scroll value gives its place
        // in the viewport. The cast cuts fractions, which is why -1 is allowed: a top of 1200.6
        // becomes 1200 and may meet a scroll value of 1201.
        const int y = static_cast<int>(doc->documentLayout()->blockBoundingRect(kopf).top());
        const int sichtbar = h.text()->viewport()->height();
        EXPECT_GE(y - leiste->value(), -1);
        EXPECT_LT(y - leiste->value(), sichtbar);
        bewegt += leiste->value() > 0;
    }
    EXPECT_GT(bewegt, 10) << "the chapters lie beyond the first screen";
}

TEST(HandbuchInhalt, EveryPictureItNamesIsThereAndEveryPictureIsNamed)
{
    const QString quelle = qxr::ui::handbuchQuelle();
    ASSERT_FALSE(quelle.isEmpty());
    const QStringList bilder = qxr::ui::handbuchBilder(quelle);
    // A lower bound keeps the loop below from passing on an empty or nearly empty list.
    EXPECT_GE(bilder.size(), 10);
    FormHandbuch h;
    for (const QString& b : bilder) {
        SCOPED_TRACE(b.toStdString());
        EXPECT_TRUE(b.startsWith(QStringLiteral("bilder/")) && b.endsWith(QStringLiteral(".png")));
        EXPECT_FALSE(QImage(QStringLiteral(":/handbuch/") + b).isNull()) << "built into the program";
        EXPECT_TRUE(QFileInfo::exists(QStringLiteral(QXR_HANDBUCH "/") + b)) << "in the repository";
        // As the window finds it for the page.
        const QVariant geladen = h.text()->loadResource(QTextDocument::ImageResource, QUrl(b));
        // The resource may arrive as the raw bytes of the file or as a decoded image. Bytes are
        // decoded here; any other type ends as a null image and fails the check.
        const QImage bild = geladen.canConvert<QByteArray>() && geladen.typeId() == QMetaType::QByteArray
                                ? QImage::fromData(geladen.toByteArray())
                                : geladen.value<QImage>();
        EXPECT_FALSE(bild.isNull());
    }
    // A picture no page shows is one the script no longer keeps true.
    for (const QString& datei : QDir(QStringLiteral(QXR_HANDBUCH "/bilder")).entryList(QDir::Files))
        EXPECT_TRUE(bilder.contains(QStringLiteral("bilder/") + datei)) << datei.toStdString();
}

TEST_F(Handbuch, EveryMenuItemItNamesIsAnItemOfTheWindow)
{
    const auto namen = menueeintraege(qxr::ui::handbuchQuelle());
    // If the pattern stopped matching, nothing would be missing and the test would pass, so a
    // least number of names is demanded.
    EXPECT_GE(namen.size(), 40u);
    const QStringList fehlend = fehlendeEintraege(app->form1().menuBar(), namen);
    EXPECT_TRUE(fehlend.isEmpty()) << fehlend.join(QStringLiteral(", ")).toStdString();
}

// Tests the two helpers themselves, so that the test of the real manual cannot pass because they
// overlook something.
TEST_F(Handbuch, ARenamedItemOrAWrongMenuIsFound)
{
    struct Fall {
        const char* text;
        int fehlend;
    };
    // The number is how many names must be reported. The fourth row names an item that exists, but
    // under "Parameter", so it counts as missing; the fifth holds two names in one text, and both
    // must be found.
    const Fall faelle[] = {
        {"**Parameter → Parameter vom Umrichter holen**", 0},
        {"**Parameter → Markierte Daten\n   uebernehmen**", 0},
        {"**Parameter → Parameter vom Umrichter laden**", 1},
        {"**Datei → Parameter vom Umrichter holen**", 1},
        {"**Hilfe → Handbuch** und **Messwerte → Messdaten aufzeichnen**", 0},
        {"**Messwerte → Messwert-Fenster löschen**", 1}, // the program writes "loeschen"
    };
    for (const Fall& f : faelle) {
        const auto namen = menueeintraege(QString::fromUtf8(f.text));
        // A text in which no name is recognised would report 0 missing and satisfy the rows that
        // expect 0.
        ASSERT_FALSE(namen.empty()) << f.text;
        EXPECT_EQ(fehlendeEintraege(app->form1().menuBar(), namen).size(), f.fehlend) << f.text;
    }
}

TEST_F(Handbuch, EveryPageItNamesIsATabOfTheWindow)
{
    // Matches "Seite" and "Seiten", but takes only the quoted name directly behind the word: of
    // „A“ und „B“ just the first. Names are not passed through einfach, so one that wraps onto the
    // next line would not equal a tab's text.
    static const QRegularExpression seite(QStringLiteral("Seiten? „([^“]+)“"));
    QStringList tabs;
    for (int i = 0; i < app->form1().TabControl1()->count(); ++i)
        tabs << app->form1().TabControl1()->tabText(i);
    int n = 0;
    for (auto it = seite.globalMatch(qxr::ui::handbuchQuelle()); it.hasNext(); ++n) {
        const QString name = it.next().captured(1);
        EXPECT_TRUE(tabs.contains(name)) << name.toStdString();
    }
    EXPECT_GE(n, 20);
}

TEST(HandbuchInhalt, EveryLinkInsideTheManualLeadsToAHeading)
{
    // The manual is built into a bare document without a window; the entries returned carry the
    // anchors that links can aim at.
    QTextDocument doc;
    QStringList anker;
    for (const auto& k : qxr::ui::handbuchAufbauen(doc, qxr::ui::handbuchQuelle()))
        anker << k.anker;
    // Takes the target of links of the form "](#ziel)". A link to an outside address has no #
    // behind the bracket and is left out.
    static const QRegularExpression verweis(QStringLiteral(R"(\]\(#([^)]+)\))"));
    int n = 0;
    for (auto it = verweis.globalMatch(qxr::ui::handbuchQuelle()); it.hasNext(); ++n) {
        const QString ziel = it.next().captured(1);
        EXPECT_TRUE(anker.contains(ziel)) << ziel.toStdString();
    }
    EXPECT_GE(n, 8);
}

TEST(HandbuchSuche, FindsWhatItHoldsAndSaysWhenItDoesNot)
{
    FormHandbuch h;
    h.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&h));
    auto* feld = h.findChild<QLineEdit*>(QStringLiteral("Edit_Suche"));
    auto* meldung = h.findChild<QLabel*>(QStringLiteral("Label_Suche"));
    ASSERT_NE(feld, nullptr);
    ASSERT_NE(meldung, nullptr);

    // Typed as a technician types: the hit grows with the word.
    feld->setFocus();
    QTest::keyClicks(feld, QStringLiteral("dialout"));
    EXPECT_EQ(h.text()->textCursor().selectedText(), "dialout");
    // Read before Enter is pressed, since the next search moves the selection.
    const int erste = h.text()->textCursor().selectionStart();
    QTest::keyClick(feld, Qt::Key_Return);
    EXPECT_EQ(h.text()->textCursor().selectedText(), "dialout");
    // This needs a second place further down: had the search stayed or wrapped round to the top,
    // the start would be equal or smaller.
    EXPECT_GT(h.text()->textCursor().selectionStart(), erste) << "Enter goes on to the next place";

    struct Fall {
        const char* wort;
        bool da;
    };
    for (const Fall f : {Fall{"Keine Antwort vom Umrichter", true}, Fall{"Xylophonstimmung", false},
                         Fall{"qxr-sim", true}}) {
        SCOPED_TRACE(f.wort);
        EXPECT_EQ(h.suchen(QString::fromUtf8(f.wort)), f.da);
        // Compared as two truth values, so the message must appear for a missing word and must be
        // gone again for the next one that is found.
        EXPECT_EQ(meldung->text() == "Nicht gefunden", !f.da);
        if (f.da) {
            EXPECT_EQ(h.text()->textCursor().selectedText(), QString::fromUtf8(f.wort));
        }
    }
    // Past the last place it starts again from the top and says so.
    const QString wort = QStringLiteral("Anhang");
    // The bound of 50 makes a search that never reports its wrap fail instead of running forever.
    int runden = 0;
    // The search has to run before the message is read, because the label then speaks of this step
    // and not of the previous one.
    while (h.suchen(wort) && meldung->text().isEmpty() && runden < 50)
        ++runden;
    EXPECT_EQ(meldung->text(), "Vom Anfang her weitergesucht");
}

} // namespace

// The 'Parameter' and 'Programmieren' pages driven like a user: keys into
// the real grid, clicks into the memo, tabs of TabControl_Prg.
#include "app/Anwendung.h"
#include "parameters/ParameterHilfen.h"
#include "parameters/ui/ProgrammierenSeite.h"
#include "widgets/MemoView.h"
#include "widgets/StringGridView.h"

#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QTabBar>
#include <QTest>
#include <QTextBlock>
#include <gtest/gtest.h>
#include <optional>

using namespace qxr;
using qxr::ui::Anwendung;

namespace {

// Builds the platform that Seite hands to its Anwendung: one entry, number 1, standing for the
// fake port. It takes port by reference, so the port has to exist before the platform and outlast
// it.
std::unique_ptr<Plattform> plattformMit(test::FakeSerialPort& port)
{
    auto p = std::make_unique<test::FakePlattform>(port);
    p->portEintragen(1, "fake:COM1");
    return p;
}

// The write requests among what was written (other requests are skipped).
std::vector<test::Schreibvorgang> schreibvorgaenge(const std::vector<uint8_t>& bytes)
{
    // Collects the write requests whole, header included and back to back, so that
    // test::schreibvorgaenge gets a stream in the same form as the original one.
    std::vector<uint8_t> nur84;
    for (size_t i = 0; i + 1 < bytes.size();) {
        // The second byte of a request holds its total length less one: a 7 there means 8 bytes,
        // and i + 8 is where the next request starts.
        const size_t n = bytes[i + 1] + 1u;
        if (bytes[i] != 0x43 || i + n > bytes.size()) {
            // Without a valid start or length the next request cannot be located, so the walk ends
            // here. ADD_FAILURE marks the test as failed but does not leave the function, and the
            // writes found so far are still returned.
            ADD_FAILURE() << "not a request at byte " << i;
            break;
        }
        // The fourth byte tells the kind of request; those with 0x84 are the writes.
        if (bytes[i + 3] == 0x84)
            nur84.insert(nur84.end(), bytes.begin() + static_cast<long>(i),
                         bytes.begin() + static_cast<long>(i + n));
        i += n;
    }
    return test::schreibvorgaenge(nur84);
}

// Base of all fixtures below. The order of the members matters: port is built before app, which
// uses it, and destroyed after it; f1, kern, g, grid and memo all point into app and need it built
// first.
struct Seite : ::testing::Test {
    test::FakeSerialPort port;
    Anwendung app{plattformMit(port)};
    ui::TForm1& f1 = app.form1();
    Terminal& kern = app.kern();
    StringGrid& g = kern.Parameter.StringGrid_Par;
    StringGridView* grid = f1.findChild<StringGridView*>("StringGrid_Par");
    ui::MemoView* memo = f1.findChild<ui::MemoView*>("Parameter2");

    void SetUp() override
    {
        // findChild gives null for a name it does not find, and the tests use both pointers
        // unchecked, so setup stops here when one is missing.
        ASSERT_NE(grid, nullptr);
        ASSERT_NE(memo, nullptr);
        // No service visit here: its copy before the first change asks
        // first, and these tests are about the edit and its write.
        app.umgebung().besuchsablage = nullptr;
        f1.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&f1));
        // Takes the same steps as a user choosing the port: select entry 1, the one made by
        // plattformMit, then run the change handler, which opens it.
        kern.ComboBoxPort.SetItemIndex(1);
        kern.ComboBoxPortChange();
        ASSERT_TRUE(kern.Port.PortOffen);
        test::bereicheOffen(kern);
        // Takes away what was sent while opening the port. Each abholen returns only the bytes
        // written since the one before, so from here on a test sees just its own traffic.
        port.abholen();
    }

    QString meldung() { return app.form2().StaticText_Info()->text(); }

    // Types text into the value cell of row zeile and ends with Return, or
    // with Escape.
    void tippen(int zeile, const QString& text, bool escape = false)
    {
        // Hides a message window still open from an earlier input before the keys are sent. The
        // text must not be empty, as its first character is needed to open the editor. A failed
        // ASSERT in here leaves only tippen, not the calling test.
        app.form2().hide();
        const QModelIndex i = grid->gridModel()->indexVon(par::kWert, zeile);
        grid->setCurrentIndex(i);
        QTest::keyClick(grid, text.at(0).toLatin1()); // opens the editor with it
        QWidget* editor = grid->indexWidget(i);
        ASSERT_NE(editor, nullptr);
        // The first character is already in the editor, so only the rest is typed: for "-5" the
        // grid gets "-" and the editor gets "5".
        QTest::keyClicks(editor, text.mid(1));
        QTest::keyClick(editor, escape ? Qt::Key_Escape : Qt::Key_Return);
        QCoreApplication::processEvents(); // the delegate closes the editor queued
        // The editor must be gone before a test reads the cells; only then has the input been
        // taken over or dropped.
        ASSERT_EQ(grid->indexWidget(i), nullptr);
    }
};

// Runs each input on a row of its own, so no mark or history is carried over from the case before.
// Accepted input must show up in the cell, the history, the mark and exactly one write; refused
// input must leave the old text and send nothing.
TEST_F(Seite, ValuesTypedIntoTheGridAreCheckedAndWritten)
{
    // One input with the parameter it is typed into; wert is the raw value before the edit, zelle
    // the text expected in the cell afterwards.
    struct Fall {
        const char* getippt;
        uint16_t attribut, wert, minimal, maximal;
        const char* meldung; // empty when accepted
        const char* zelle;
        // The raw value expected on the line, or nullopt when the input is refused and nothing may
        // be written.
        std::optional<uint16_t> gesendet;
    };
    // With attribute 0x8102 the cell shows hundredths: raw 500 reads "5,00", "12,3" is sent as
    // 1230, and "200" would be 20000, above the limit of 10000. With 0x8900 the words are signed:
    // the minimum 0xFF9C is -100 and -5 goes out as 0xFFFB. 70000 does not fit into 16 bits, and
    // -1 lies below a minimum of 0.
    const Fall faelle[] = {
        {"12,3", 0x8102, 500, 0, 10000, "", "12,30", 1230},
        {"200", 0x8102, 500, 0, 10000, "Bereichsfehler!", "5,00", std::nullopt},
        {"-5", 0x8900, 0, 0xFF9C, 100, "", "-5", 0xFFFB},
        {"abc", 0x8102, 500, 0, 10000, "Eingabefehler!", "5,00", std::nullopt},
        {"70000", 0xC100, 1, 0, 0xFFFF, "Bereichsfehler!", "1", std::nullopt},
        {"-1", 0x8100, 1, 0, 0xFFFF, "Bereichsfehler!", "1", std::nullopt},
    };
    int n = 0;
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.getippt);
        ++n;
        // Parameter n sits in grid row n + 1, because row 0 is the heading; the cells are
        // therefore read at n + 1 while the write carries n.
        test::parameterZeile(g, n, f.wert, f.attribut, f.minimal, f.maximal);
        const std::string vorher = g.Cells(par::kWert, n + 1);
        // An accepted input is recognised by an empty message, so text left by the previous case
        // has to go first.
        app.form2().StaticText_Info()->clear();

        tippen(n + 1, QString::fromLatin1(f.getippt));

        EXPECT_EQ(g.Cells(par::kWert, n + 1), f.zelle);
        // Compares the view's model as well as the cells of the program's grid, so that a change
        // reaching only one of the two is noticed.
        EXPECT_EQ(grid->gridModel()->indexVon(par::kWert, n + 1).data().toString(), f.zelle);
        const auto w = schreibvorgaenge(port.abholen());
        if (f.gesendet) {
            EXPECT_TRUE(meldung().isEmpty());
            // Fatal on purpose: w[0] below may only be read when there is a write.
            ASSERT_EQ(w.size(), 1u);
            EXPECT_EQ(w[0].nummer, n);
            EXPECT_EQ(w[0].attribut, f.attribut);
            EXPECT_EQ(w[0].wert, *f.gesendet);
            EXPECT_EQ(g.Cells(par::kMarke, n + 1), "1");
            // The text shown before the edit moves into the history column, for example "5,00"
            // after the first case.
            EXPECT_EQ(g.Cells(par::kWertM1, n + 1), vorher);
        } else {
            EXPECT_EQ(meldung(), f.meldung);
            EXPECT_EQ(app.form2().windowTitle(), "Fehler");
            EXPECT_TRUE(w.empty());
            EXPECT_EQ(g.Cells(par::kMarke, n + 1), "0");
        }
    }
}

TEST_F(Seite, EscapeKeepsTheOldValueAndWritesNothing)
{
    test::parameterZeile(g, 3, 42, 0x8100);
    tippen(4, "99", true);
    EXPECT_EQ(g.Cells(par::kWert, 4), "42");
    // Looks at the raw bytes rather than at the writes only: after Escape no request of any kind
    // may have been sent.
    EXPECT_TRUE(port.abholen().empty());
    EXPECT_EQ(g.Cells(par::kMarke, 4), "0");
    // Return without a change is a key too: the value is written as it is.
    const QModelIndex i = grid->gridModel()->indexVon(par::kWert, 4);
    grid->setCurrentIndex(i);
    // Opens the editor without a key, so "42" stays in it; tippen would replace it with the first
    // character typed. The cast picks the public edit(index) of the base class, whatever overloads
    // StringGridView has itself.
    static_cast<QAbstractItemView*>(grid)->edit(i);
    QTest::keyClick(grid->indexWidget(i), Qt::Key_Return);
    QCoreApplication::processEvents();
    const auto w = schreibvorgaenge(port.abholen());
    ASSERT_EQ(w.size(), 1u);
    EXPECT_EQ(w[0].wert, 42);
}

// The history holds the value from before the first edit of a marked row. Going 100, 200, 300
// leaves 100 in kWertM1 and kWertM2 empty; the intermediate 200 is not kept, though it was written
// to the line.
TEST_F(Seite, SecondEditOfAMarkedRowKeepsTheHistory)
{
    test::parameterZeile(g, 4, 100, 0x8100);
    tippen(5, "200");
    tippen(5, "300");
    EXPECT_EQ(g.Cells(par::kWert, 5), "300");
    EXPECT_EQ(g.Cells(par::kWertM1, 5), "100");
    EXPECT_EQ(g.Cells(par::kWertM2, 5), "");
    const auto w = schreibvorgaenge(port.abholen());
    ASSERT_EQ(w.size(), 2u);
    EXPECT_EQ(w[0].wert, 200);
    EXPECT_EQ(w[1].wert, 300);
}

TEST_F(Seite, MarkMenusSetTheCheckBoxes)
{
    // Reads the check state the view draws, not the "0" or "1" text of the cell.
    auto kaestchen = [&](int zeile) {
        return grid->gridModel()
            ->indexVon(par::kMarke, zeile)
            .data(Qt::CheckStateRole)
            .value<Qt::CheckState>();
    };
    // Clears the marks first, so that the check after MenuItem_Markiere does not depend on the
    // state at the start. Rows 1 and 128 belong to parameters 0 and 127.
    f1.findChild<QAction*>("MenuItem_MarkRes")->trigger();
    f1.findChild<QAction*>("MenuItem_Markiere")->trigger();
    EXPECT_EQ(kaestchen(1), Qt::Checked);
    EXPECT_EQ(kaestchen(128), Qt::Checked);
    f1.findChild<QAction*>("MenuItem_MarkRes")->trigger();
    EXPECT_EQ(kaestchen(64), Qt::Unchecked);
}

// Puts a short parameter text into the memo but leaves the line counters alone, so that a test can
// also act before anything counts as loaded.
struct MemoMarken : Seite {
    void SetUp() override
    {
        Seite::SetUp();
        kern.Parameter2.SetLines(
            {"<Parameter>", "   P_Nenn : P_____0 = 5", "   P_Zwei : P_____1 = 7", "</Parameter>"});
    }
    void laden()
    {
        kern.Parameter.DateiZeilen = 4;
        kern.Parameter.ParameterAnfang = 1;
        kern.Parameter.ParameterEnde = 2;
    }
    // Caret into line zeile at column spalte, then a double click there.
    int doppelklick(int zeile, int spalte)
    {
        // Moves the caret by character steps from the start of the line, so spalte must not exceed
        // the length of the line.
        QTextCursor c(memo->document()->findBlockByNumber(zeile));
        c.movePosition(QTextCursor::Right, QTextCursor::MoveAnchor, spalte);
        memo->setTextCursor(c);
        const int pos = c.position(); // c itself follows the line's replacement
        // The caret has to be set first, because its rectangle gives the point to click. The event
        // goes to the viewport, which is where a scroll area receives the mouse and whose
        // coordinates cursorRect uses.
        QTest::mouseDClick(memo->viewport(), Qt::LeftButton, {}, memo->cursorRect().center());
        return pos;
    }
};

TEST_F(MemoMarken, DoubleClickAndBlankToggleTheCaretLineAndKeepTheCaret)
{
    laden();
    const int pos = doppelklick(2, 8);
    EXPECT_EQ(kern.Parameter2.Zeile(2), " * P_Zwei : P_____1 = 7");
    EXPECT_EQ(memo->document()->findBlockByNumber(2).text(), " * P_Zwei : P_____1 = 7");
    // The mark turns the three leading blanks into " * ", so the line keeps its length and
    // position 44 stays the same place.
    EXPECT_EQ(memo->textCursor().position(), pos);
    // A double click in a text edit normally selects the word under it; here that selection must
    // not remain.
    EXPECT_FALSE(memo->textCursor().hasSelection());

    // The blank works as a command: it takes the mark off again and is not inserted into the text.
    QTest::keyClick(memo, Qt::Key_Space);
    EXPECT_EQ(kern.Parameter2.Zeile(2), "   P_Zwei : P_____1 = 7");
    EXPECT_EQ(memo->textCursor().position(), pos);

    // The caret moves with the arrow keys; the blank marks the line above.
    QTest::keyClick(memo, Qt::Key_Up);
    QTest::keyClick(memo, Qt::Key_Space);
    EXPECT_EQ(kern.Parameter2.Zeile(1), " * P_Nenn : P_____0 = 5");
    EXPECT_EQ(memo->caretZeile(), 1);
}

TEST_F(MemoMarken, OutsideTheSectionOrWithNothingLoadedNothingHappens)
{
    doppelklick(1, 3); // nothing loaded
    QTest::keyClick(memo, Qt::Key_Space);
    laden();
    doppelklick(0, 3);
    QTest::keyClick(memo, Qt::Key_Space);
    doppelklick(3, 1);
    // Compares the complete text, which would also reveal a blank typed into a line or a mark set
    // on the wrong one.
    EXPECT_EQ(kern.Parameter2.Lines(), (std::vector<std::string>{"<Parameter>", "   P_Nenn : P_____0 = 5",
                                                                 "   P_Zwei : P_____1 = 7", "</Parameter>"}));
}

// Adds the 'Programmieren' page. Its pointers can only be filled in SetUp, after the base has
// shown the window.
struct Programmieren : Seite {
    QTabBar* tab = nullptr;
    ui::ProgrammierenSeite* seite = nullptr;
    QWidget* prg = nullptr;

    void SetUp() override
    {
        Seite::SetUp();
        // Brings up the page that holds the tabs. isVisible is false for a widget on a hidden
        // page, so the checks below would fail without this.
        f1.TabControl1ChangeAuto(2);
        tab = f1.findChild<QTabBar*>("TabControl_Prg");
        seite = f1.findChild<ui::ProgrammierenSeite*>("ProgrammierenSeite");
        prg = f1.findChild<QWidget*>("GroupBox_Prg");
        ASSERT_NE(tab, nullptr);
        ASSERT_NE(seite, nullptr);
        ASSERT_NE(prg, nullptr);
    }
    // In GroupBox_Prg's client area (below its border and caption line),
    // 20 pixels up; as designed, as wide as GroupBox_Prg and 4 higher.
    QRect gruppeSoll() const { return {-2, -20, prg->width(), prg->height() + 4}; }
    // Finds a widget of the window by its object name. With the default type any widget matches;
    // with a narrower one such as QLabel the widget must also be of that class. A missing name is
    // reported with the name itself.
    template <typename T = QWidget> T* w(const char* name)
    {
        T* x = f1.findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(x, nullptr) << name;
        return x;
    }
};

// In the order of the tabs: entry k is the group box that tab k shows, and the test below relies
// on that.
const char* const kGruppen[] = {"GroupBox_Motor",  "GroupBox_Antrieb", "GroupBox_Fahrkurve",
                                "GroupBox_Regler", "GroupBox_Geraet",  "GroupBox_Ueberw",
                                "GroupBox_System"};

TEST_F(Programmieren, EachTabShowsItsGroupBox)
{
    const QStringList tabs = {"Motor",          "Geber / Antrieb", "Fahrkurve", "Regler", "Geraeteparameter",
                              "Ueberwachungen", "System"};
    ASSERT_EQ(tab->count(), tabs.size());
    for (int i = 0; i < tabs.size(); ++i)
        EXPECT_EQ(tab->tabText(i), tabs[i]);
    for (const char* name : kGruppen) {
        QWidget* g = w(name);
        // Two steps up, because a group box's children sit in its client widget and not directly
        // in the box.
        EXPECT_EQ(g->parentWidget()->parentWidget(), prg) << name;
        EXPECT_FALSE(g->isVisible()) << name; // hidden at start
        EXPECT_EQ(g->geometry(), gruppeSoll()) << name;
    }
    EXPECT_EQ(seite->PrgSeite, 0);

    // Neighbouring entries differ, because QTabBar reports only a change of tab. The list reaches
    // each of the seven tabs, going both forwards and backwards.
    for (int n : {3, 6, 1, 5, 0, 2, 4, 6}) {
        tab->setCurrentIndex(n); // as a click
        EXPECT_EQ(seite->PrgSeite, n);
        for (int k = 0; k < 7; ++k)
            EXPECT_EQ(w(kGruppen[k])->isVisible(), k == n) << "tab " << n << " " << kGruppen[k];
    }
    // The other way in: the program changes the page itself, and the tab bar has to follow.
    seite->TabControl_PrgChangeAuto(5);
    EXPECT_EQ(tab->currentIndex(), 5);
    EXPECT_TRUE(w("GroupBox_Ueberw")->isVisible());
    EXPECT_FALSE(w("GroupBox_System")->isVisible());
    // Asking for the page already shown brings no change of tab; the box must stay visible all the
    // same.
    seite->TabControl_PrgChangeAuto(5);
    EXPECT_TRUE(w("GroupBox_Ueberw")->isVisible());

    // The group boxes follow GroupBox_Prg when the window is resized.
    f1.resize(f1.width() + 40, f1.height() + 30);
    QCoreApplication::processEvents();
    // gruppeSoll reads the size of GroupBox_Prg anew, so this compares with the size after the
    // resize.
    EXPECT_EQ(w("GroupBox_Ueberw")->geometry(), gruppeSoll());
}

TEST_F(Programmieren, GroupBoxesHoldTheirDesignedControls)
{
    EXPECT_EQ(w<QLabel>("Label_MPN")->text(), "Nennleistung");
    EXPECT_EQ(w<QLabel>("Label_MER")->text(), QString::fromUtf8("Erregerflu\xC3\x9F"));
    EXPECT_EQ(w<QLabel>("Label_MER")->geometry().topLeft(), QPoint(46, 220));
    EXPECT_EQ(w<QLabel>("Label_MER")->height(), 20);
    EXPECT_EQ(w("EditButton_MPN")->geometry(), QRect(310, 1, 144, 24));
    EXPECT_EQ(w("ScrollBar_MPN")->geometry(), QRect(510, 2, 168, 23));
    EXPECT_TRUE(w("GroupBox_Motor")->isAncestorOf(w("EditButton_MPN")));
    // Positions count from the group box's client area, below the tab bar.
    auto* tacho = w("CheckBox0");
    // The box is at 406, 4 in the client area, which itself starts 2 pixels right of and 17 below
    // the corner of the group box.
    EXPECT_EQ(tacho->mapTo(w("GroupBox_Ueberw"), QPoint(0, 0)), QPoint(406 + 2, 4 + 17));
    EXPECT_GT(tacho->mapTo(&f1, QPoint(0, 0)).y(), tab->geometry().bottom());

    const std::pair<const char*, const char*> kaestchen[] = {
        {"CheckBox0", "Invertiere Tacho"},        {"CheckBox1", "Invertiere Drehrichtung"},
        {"CheckBox2", "Ringspeicher-Datenaufz."}, {"CheckBox3", "Invertiere Korrektursignal"},
        {"CheckBox6", "Schuetzkontrolle aus"},    {"CheckBox5", "Invertiere Tuerrelais"}};
    // The boxes stand 24 pixels apart, from 4 down to 124, in the order of the table: CheckBox6
    // comes above CheckBox5.
    int oben = 4;
    for (const auto& [name, text] : kaestchen) {
        auto* c = w<QCheckBox>(name);
        EXPECT_EQ(c->text(), text);
        EXPECT_EQ(c->pos(), QPoint(406, oben));
        EXPECT_TRUE(w("GroupBox_Ueberw")->isAncestorOf(c));
        oben += 24;
    }
    EXPECT_EQ(w<QLineEdit>("EditButton_Parameter1_Edit")->maxLength(), 18);
    auto* s = w<QScrollBar>("ScrollBar_ParChange1");
    EXPECT_EQ(s->maximum(), 65535);
    EXPECT_EQ(s->pageStep(), 10);
    EXPECT_EQ(s->geometry(), QRect(118, 60, 232, 13));
    EXPECT_EQ(w<QLabel>("Label_Parameter1")->text(), "Label_Parameter");
    EXPECT_TRUE(w<QLabel>("Label_Einheit1")->font().bold());
    for (const char* leer : {"GroupBox_Fahrkurve", "GroupBox_Regler", "GroupBox_Geraet", "GroupBox_System"}) {
        const auto kinder = w(leer)->findChildren<QWidget*>();
        // findChildren searches all levels, so a single hit also proves that the client area has
        // no children of its own.
        ASSERT_EQ(kinder.size(), 1) << leer; // its client area, empty
        EXPECT_EQ(kinder[0]->objectName(), QString::fromLatin1(leer) + "_Client");
    }
}

// Both grids have the same columns, rows and widths but separate cells. Input into StringGrid_PSel
// must neither reach StringGrid_Par nor cause a write.
TEST_F(Programmieren, TypingIntoStringGrid_PSelChangesOnlyItsOwnCells)
{
    auto* psel = w<StringGridView>("StringGrid_PSel");
    EXPECT_TRUE(w("GroupBox_Antrieb")->isAncestorOf(psel));
    ASSERT_EQ(psel->gridModel()->columnCount(), grid->gridModel()->columnCount());
    ASSERT_EQ(psel->gridModel()->rowCount(), grid->gridModel()->rowCount());
    for (int s = 0; s < psel->gridModel()->columnCount(); ++s) {
        EXPECT_EQ(psel->gridModel()->headerData(s, Qt::Horizontal),
                  grid->gridModel()->headerData(s, Qt::Horizontal));
        EXPECT_EQ(psel->columnWidth(s), grid->columnWidth(s));
    }

    // Gives row 2 of the main grid a known value and no mark; the same row is then edited in the
    // other grid, so a mix-up of the two would show.
    test::parameterZeile(g, 1, 10, 0x8100);
    grid->setCurrentIndex(grid->gridModel()->indexVon(par::kWert, 2)); // the handlers read this cell
    // The grid lies in the group box of tab 1 and must be visible before it can be typed into.
    tab->setCurrentIndex(1);
    ASSERT_TRUE(psel->isVisible());
    const QModelIndex i = psel->gridModel()->indexVon(par::kWert, 2);
    psel->setCurrentIndex(i);
    QTest::keyClick(psel, '7');
    QTest::keyClick(psel->indexWidget(i), Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(psel->gridModel()->grid().Cells(par::kWert, 2), "7");
    EXPECT_EQ(g.Cells(par::kWert, 2), "10");
    EXPECT_EQ(g.Cells(par::kMarke, 2), "0");
    EXPECT_TRUE(port.abholen().empty());

    // Escape in its editor puts the grid's own old text back: no change.
    psel->setCurrentIndex(psel->gridModel()->indexVon(par::kWert, 3));
    QTest::keyClick(psel, '8');
    QTest::keyClick(psel->indexWidget(psel->gridModel()->indexVon(par::kWert, 3)), Qt::Key_Escape);
    QCoreApplication::processEvents();
    EXPECT_EQ(g.Cells(par::kWert, 2), "10");
    EXPECT_EQ(psel->gridModel()->grid().Cells(par::kWert, 3), "");
}

TEST_F(Programmieren, StringGrid_PSelFollowsTheWindowSize)
{
    auto* psel = w<StringGridView>("StringGrid_PSel");
    QWidget* par2 = w("Parameter2");
    f1.resize(900, 640);
    QCoreApplication::processEvents();
    // Uses the size the window really has, since a window system may grant another one than asked
    // for. At 900 by 640 the grid is 884 wide and 640 - 32 - 30 = 578 high, less the top of
    // Parameter2.
    const int h = f1.height() - par2->y() - 32;
    EXPECT_EQ(psel->size(), QSize(f1.width() - 16, h - 30));
    EXPECT_EQ(psel->pos(), QPoint(-2, -12));
}

} // namespace

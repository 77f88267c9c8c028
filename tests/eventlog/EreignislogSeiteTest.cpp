// The event grid on its page and the decoded entry in TForm3, offscreen,
// driven like a user.
#include "app/Anwendung.h"
#include "measurement/ui/TForm3.h"
#include "support/FakeLink.h"
#include "widgets/MemoView.h"
#include "widgets/StringGridView.h"

#include <QHeaderView>
#include <QTabBar>
#include <QTest>
#include <gtest/gtest.h>

using namespace qxr;
using qxr::ui::Anwendung;

namespace {

// The platform gets the port by reference and offers it as number 1, so the port must outlive it.
std::unique_ptr<Plattform> plattformMit(test::FakeSerialPort& port)
{
    auto p = std::make_unique<test::FakePlattform>(port);
    p->portEintragen(1, "fake:COM1");
    return p;
}

// The tenth word, 0xFB50, is -1200 in two's complement and is seen below as -1,200 in the grid and
// as -1,200 m/s in the decoded entry.
const EreignisEintrag kHeiss = {0x0C81, 0x4CC5, 0x0560, 0x0520, 0x4A00, 0x43C1, 125, 3200,
                                1600,   0xFB50, 1450,   0xFFEC, 380,    245,    400, 65535};

// The order of the members matters: app is built with port, so port must be declared before it and
// is destroyed after it. The references and the grid pointer reach into app.
struct EreignislogSeite : ::testing::Test {
    test::FakeSerialPort port;
    Anwendung app{plattformMit(port)};
    ui::TForm1& f1 = app.form1();
    Terminal& kern = app.kern();
    Ereignisanzeige& a = kern.Ereignisse;
    StringGridView* grid = f1.findChild<StringGridView*>("StringGrid_Ereignis");
    // The unchecked cast relies on the window of that name being a TForm3.
    ui::TForm3* form3() { return static_cast<ui::TForm3*>(app.nebenfenster("TForm3")); }

    void SetUp() override
    {
        ASSERT_NE(grid, nullptr);
        f1.show();
        // Clicks are sent to positions in the window, so it must really be on screen before a test
        // goes on.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&f1));
    }
    void eintraege(int n)
    {
        for (int k = 0; k < n; ++k) {
            ASSERT_TRUE(a.ZeileAnfuegen());
            a.EintragSchreiben(kHeiss);
        }
    }
    // Column and row count as in the grid, from 1. The single click comes first, as with a real
    // mouse, and makes the cell current.
    void doppelklick(int spalte, int zeile)
    {
        const QModelIndex i = grid->gridModel()->indexVon(spalte, zeile);
        // visualRect gives a place in the viewport; for a row scrolled out of view it would lie
        // outside and the click would miss.
        grid->scrollTo(i);
        const QPoint mitte = grid->visualRect(i).center();
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, mitte);
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, mitte);
    }
};

TEST_F(EreignislogSeite, TheGridShowsTheEntriesOnItsPage)
{
    f1.TabControl1()->setCurrentIndex(5);
    EXPECT_TRUE(grid->isVisible());
    // The model leaves out the heading row and column, so it has 50 rows where the grid counts 51.
    EXPECT_EQ(grid->model()->columnCount(), 18);
    EXPECT_EQ(grid->model()->rowCount(), 50);
    EXPECT_EQ(grid->verticalHeader()->width(), 32);
    const int breiten[] = {240, 100, 60, 80, 80, 80, 80, 80, 80, 80, 80, 80, 80, 80, 80, 80, 80, 80};
    for (int s = 0; s < 18; ++s)
        EXPECT_EQ(grid->horizontalHeader()->sectionSize(s), breiten[s]) << s;
    // Sections count from 0: 7 is grid column 8, 17 is column 18.
    EXPECT_EQ(grid->model()->headerData(7, Qt::Horizontal).toString(), QString::fromUtf8("Ausgänge"));
    EXPECT_EQ(grid->model()->headerData(17, Qt::Horizontal).toString(), QStringLiteral("U_ZK"));

    // More than the 50 rows at the start, so the view has to grow with the grid. Section 59 is
    // then headed 60.
    eintraege(60);
    EXPECT_EQ(grid->model()->rowCount(), 60);
    EXPECT_EQ(grid->model()->headerData(59, Qt::Vertical).toInt(), 60);
    const QModelIndex wert = grid->gridModel()->indexVon(12, 60);
    EXPECT_EQ(wert.data().toString(), QStringLiteral("-1,200"));
    // Values stand on the right, the error text on the left.
    EXPECT_TRUE(wert.data(Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignRight);
    EXPECT_TRUE(grid->gridModel()->indexVon(1, 1).data(Qt::TextAlignmentRole).value<Qt::Alignment>() &
                Qt::AlignLeft);
    EXPECT_FALSE(wert.flags() & Qt::ItemIsEditable);

    kern.MenuItem_EreignislogFensterClrClick();
    // Clearing shrinks the view to its first size and empties the cells that remain.
    EXPECT_EQ(grid->model()->rowCount(), 50);
    EXPECT_EQ(grid->gridModel()->indexVon(12, 1).data().toString(), QString());
}

TEST_F(EreignislogSeite, ADoubleClickOrEnterOpensTheDecodedEntry)
{
    f1.TabControl1()->setCurrentIndex(5);
    eintraege(3);
    doppelklick(4, 2);
    ui::TForm3* f3 = form3();
    ASSERT_TRUE(f3->isVisible());
    // The grid must stay usable while the entry is open.
    EXPECT_FALSE(f3->isModal());
    EXPECT_EQ(f3->windowTitle(), QStringLiteral("Ereignis: 2"));
    const QStringList zeilen = f3->EreignisDekodiert()->toPlainText().split(QLatin1Char('\n'));
    ASSERT_EQ(zeilen.size(), 18);
    EXPECT_EQ(zeilen[1], QStringLiteral("Datum : 2012.03.09   19:05"));
    EXPECT_EQ(zeilen[11], QStringLiteral("v_Ist      :  -1,200 m/s "));
    // The key goes to the text inside, not to the window, and must close the window all the same.
    QTest::keyClick(f3->EreignisDekodiert(), Qt::Key_Escape);
    EXPECT_FALSE(f3->isVisible());

    // Enter on the selected row.
    grid->setFocus();
    // Row 3 this time, so that the new title shows that the same window was filled again.
    grid->setCurrentIndex(grid->gridModel()->indexVon(1, 3));
    QTest::keyClick(grid, Qt::Key_Return);
    ASSERT_TRUE(f3->isVisible());
    EXPECT_EQ(f3->windowTitle(), QStringLiteral("Ereignis: 3"));
    // Hidden by hand, or the check below would see the window still open from row 3.
    f3->hide();

    // A row without an entry shows nothing.
    doppelklick(4, 10);
    // Row 10 can be seen and clicked, but there are just three entries.
    EXPECT_FALSE(f3->isVisible());
}

} // namespace

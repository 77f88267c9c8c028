/*
 * Checks a grid view and its Qt model on top of the string store that belongs to the core. The
 * store counts rows and columns from 1 and keeps titles in row 0, while the model counts from 0
 * and offers titles as header data, so the tests convert between both all the time. Writes go in
 * through the model, the mouse or an editor and are read back from the store; the other way round,
 * writes to the store must reach the view as the right signals. A model tester runs along in each
 * test.
 */
#include "widgets/StringGridView.h"

#include "parameters/Parametersatz.h"
#include "parameters/ui/ParameterGrid.h"
#include "support/Fakes.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QHeaderView>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

using namespace qxr;

namespace {

class StringGridAnsicht : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The creating function hands over a plain pointer, and the unique_ptr takes ownership of
        // the view.
        view.reset(StringGrid_ParErstellen(grid()));
        // Checks Qt's rules for item models whenever the model signals a change. Fatal ends the
        // program at the first breach, even in a test that looks at something else.
        tester = std::make_unique<QAbstractItemModelTester>(
            view->gridModel(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    }
    void TearDown() override
    {
        // Taken down against the order of construction: the tester watches the view's model, and
        // the view shows a store that lives in u.
        tester.reset();
        view.reset();
    }

    StringGrid& grid() { return u.t().Parameter.StringGrid_Par; }
    StringGridModel& model() { return *view->gridModel(); }
    // Takes store coordinates, column first. Column 3, row 7 of the store is model row 6, column
    // 2.
    QModelIndex zelle(int spalte, int zeile) { return model().indexVon(spalte, zeile); }

    // Called just by the tests that click or type; the others work on the model and leave the view
    // hidden.
    void zeigen()
    {
        view->resize(900, 400);
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    }

    // visualRect is given in coordinates of the viewport, so clicks at this point must go to
    // viewport() and not to the view.
    QPoint mitte(int spalte, int zeile) { return view->visualRect(zelle(spalte, zeile)).center(); }

    // Declared before the view and the tester, so it is destroyed after them.
    test::TerminalUmgebung u;
    std::unique_ptr<StringGridView> view;
    std::unique_ptr<QAbstractItemModelTester> tester;
};

TEST_F(StringGridAnsicht, TitlesRowNumbersWidthsAndAlignments)
{
    EXPECT_EQ(view->objectName(), "StringGrid_Par");
    EXPECT_EQ(view->accessibleDescription(), "StringGrid_Par");
    // The title row and the column left of the mark are not part of the model, so these are the
    // counts of data cells alone.
    ASSERT_EQ(model().rowCount(), 128);
    ASSERT_EQ(model().columnCount(), 11);

    const char* titel[] = {"*",       "Bezeichnung", "Wert",    "Einheit", "Minimal", "Maximal",
                           "Default", "Attribut",    "Wert_M1", "Wert_M2", "Wert_M3"};
    const int breite[] = {20, 160, 90, 65, 80, 80, 80, 80, 90, 90, 90};
    const bool rechts[] = {false, false, true, false, true, true, true, true, true, true, true};
    for (int s = 0; s < 11; ++s) {
        SCOPED_TRACE(titel[s]);
        EXPECT_EQ(model().headerData(s, Qt::Horizontal).toString(), titel[s]);
        EXPECT_EQ(view->columnWidth(s), breite[s]);
        const auto ausrichtung =
            model().headerData(s, Qt::Horizontal, Qt::TextAlignmentRole).value<Qt::Alignment>();
        // Row 5 stands for the whole column; a title must be aligned like the cells below it.
        const auto zellen = model().index(5, s).data(Qt::TextAlignmentRole).value<Qt::Alignment>();
        EXPECT_EQ(ausrichtung, zellen);
        if (s == 0)
            EXPECT_TRUE(ausrichtung & Qt::AlignHCenter);
        else
            EXPECT_EQ(bool(ausrichtung & Qt::AlignRight), rechts[s]);
    }
    EXPECT_EQ(model().headerData(0, Qt::Vertical).toInt(), 1);
    EXPECT_EQ(model().headerData(127, Qt::Vertical).toInt(), 128);
    EXPECT_EQ(view->verticalHeader()->width(), 32);
}

TEST_F(StringGridAnsicht, MarkColumnIsACheckBoxOnlyForOneAndZero)
{
    // The mark starts as an empty text, which is neither 1 nor 0. Such a cell offers no check box,
    // cannot be edited and refuses the write, and the store stays as it was.
    const QModelIndex marke = zelle(par::kMarke, 4);
    EXPECT_FALSE(marke.data(Qt::CheckStateRole).isValid());
    EXPECT_FALSE(marke.flags() & Qt::ItemIsUserCheckable);
    EXPECT_FALSE(marke.flags() & Qt::ItemIsEditable);
    EXPECT_FALSE(model().setData(marke, Qt::Checked, Qt::CheckStateRole));
    EXPECT_EQ(grid().Cells(par::kMarke, 4), "");

    // Unmarking in the core writes "0" into the marks, and that alone turns the cells into check
    // boxes. The index taken above stays usable because no reset happens.
    u.t().MenuItem_MarkResClick();
    EXPECT_EQ(marke.data(Qt::CheckStateRole).value<Qt::CheckState>(), Qt::Unchecked);
    EXPECT_TRUE(marke.flags() & Qt::ItemIsUserCheckable);

    zeigen();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, mitte(par::kMarke, 4));
    EXPECT_EQ(grid().Cells(par::kMarke, 4), "1");
    EXPECT_EQ(marke.data(Qt::CheckStateRole).value<Qt::CheckState>(), Qt::Checked);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, mitte(par::kMarke, 4));
    EXPECT_EQ(grid().Cells(par::kMarke, 4), "0");
    // The neighbouring row shows that a click changes its own cell and no other.
    EXPECT_EQ(grid().Cells(par::kMarke, 5), "0");

    grid().SetCells(par::kMarke, 6, "x"); // anything else is plain text
    EXPECT_FALSE(zelle(par::kMarke, 6).data(Qt::CheckStateRole).isValid());
    EXPECT_EQ(zelle(par::kMarke, 6).data().toString(), "x");
}

TEST_F(StringGridAnsicht, EditsGoIntoTheStoreAsWindows1252)
{
    EXPECT_TRUE(model().setData(zelle(par::kWert, 1), "12,30"));
    EXPECT_EQ(grid().Cells(par::kWert, 1), "12,30");
    EXPECT_TRUE(model().setData(zelle(par::kName, 1), QString::fromUtf8("Erregerflu\xC3\x9F \xC3\xB6")));
    // In the store each of the two letters is one byte: C3 9F becomes DF, and C3 B6 becomes F6.
    EXPECT_EQ(grid().Cells(par::kName, 1), "Erregerflu\xDF \xF6");
    EXPECT_EQ(zelle(par::kName, 1).data().toString(), QString::fromUtf8("Erregerflu\xC3\x9F \xC3\xB6"));
    EXPECT_TRUE(zelle(par::kAttribut, 1).flags() & Qt::ItemIsEditable);
}

TEST_F(StringGridAnsicht, BytesOutsideThePrintableRangeShowAsBlanksAndStay)
{
    // The literal is split because a hex escape takes in all hex digits that follow: \x01B would
    // be read as the single byte 1B. The six bytes are A, 01, B, 7F, 81 and C.
    const std::string roh("A\x01"
                          "B\x7F\x81"
                          "C",
                          6);
    grid().SetCells(par::kName, 2, roh);
    EXPECT_EQ(zelle(par::kName, 2).data().toString(), "A B  C");
    // An editor closed without a change writes back what it showed.
    EXPECT_TRUE(model().setData(zelle(par::kName, 2), "A B  C"));
    // The write is accepted, but since the text equals what is shown, the original bytes must
    // stay. Otherwise just opening and closing an editor would replace 01, 7F and 81 by blanks.
    EXPECT_EQ(grid().Cells(par::kName, 2), roh);
    EXPECT_TRUE(model().setData(zelle(par::kName, 2), "neu"));
    EXPECT_EQ(grid().Cells(par::kName, 2), "neu");
}

TEST_F(StringGridAnsicht, FollowsTheStore)
{
    QSignalSpy daten(&model(), &QAbstractItemModel::dataChanged);
    QSignalSpy kopf(&model(), &QAbstractItemModel::headerDataChanged);
    QSignalSpy reset(&model(), &QAbstractItemModel::modelReset);

    grid().SetCells(par::kWert, 7, "5,50");
    ASSERT_EQ(daten.count(), 1);
    EXPECT_EQ(daten[0][0].toModelIndex(), zelle(par::kWert, 7));
    EXPECT_EQ(zelle(par::kWert, 7).data().toString(), "5,50");

    // Row 0 is the title row, so this write has to be reported as a header change and not as
    // changed data.
    grid().SetCells(par::kWert, 0, "Value");
    ASSERT_EQ(kopf.count(), 1);
    EXPECT_EQ(model().headerData(par::kWert - 1, Qt::Horizontal).toString(), "Value");

    // Many cells at once, same size: one refresh of everything, no reset.
    grid().BeginUpdate();
    for (int r = 1; r <= par::kAnzahl; ++r)
        grid().SetCells(par::kWert, r, std::to_string(r));
    grid().EndUpdate();
    // The 128 writes between BeginUpdate and EndUpdate add a single signal to the one counted
    // above. It spans the whole table, from the first cell to row 127, column 10.
    ASSERT_EQ(daten.count(), 2);
    EXPECT_EQ(daten[1][0].toModelIndex(), model().index(0, 0));
    EXPECT_EQ(daten[1][1].toModelIndex(), model().index(127, 10));
    EXPECT_EQ(reset.count(), 0);
    EXPECT_EQ(zelle(par::kWert, 128).data().toString(), "128");

    // A changed row count does need a reset. The store counts its title row too, so 10 rows there
    // are 9 in the model.
    grid().SetRowCount(10);
    EXPECT_EQ(reset.count(), 1);
    EXPECT_EQ(model().rowCount(), 9);
    grid().SetRowCount(129);
    EXPECT_EQ(model().rowCount(), 128);
}

TEST_F(StringGridAnsicht, EditingHooksReportOpenKeysAndDone)
{
    zeigen();
    QSignalSpy offen(view.get(), &StringGridView::editorGeoeffnet);
    QSignalSpy tasten(view.get(), &StringGridView::tasteImEditor);
    QSignalSpy fertig(view.get(), &StringGridView::bearbeitungBeendet);
    // An old value, so that the check below shows typing replaces it: the result is "12" and not
    // "712".
    grid().SetCells(par::kWert, 3, "7");

    view->setCurrentIndex(zelle(par::kWert, 3));
    EXPECT_EQ(view->aktuelleSpalte(), 3);
    EXPECT_EQ(view->aktuelleZeile(), 3);
    QTest::keyClick(view.get(), Qt::Key_1, {}); // opens the editor with "1"
    ASSERT_EQ(offen.count(), 1);
    EXPECT_EQ(offen[0][0].toInt(), 3);
    EXPECT_EQ(offen[0][1].toInt(), 3);
    QWidget* editor = view->indexWidget(zelle(par::kWert, 3));
    ASSERT_NE(editor, nullptr);
    QTest::keyClick(editor, Qt::Key_2);
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents(); // the delegate closes the editor queued
    // The key that opened the editor counts as well: 1, 2 and Return make three reports, each with
    // column, row and key code. Return is reported as 13, not as Qt's own key number.
    ASSERT_EQ(tasten.count(), 3);
    EXPECT_EQ(tasten[0][2].toInt(), '1');
    EXPECT_EQ(tasten[1][2].toInt(), '2');
    EXPECT_EQ(tasten[2][2].toInt(), 13);
    ASSERT_EQ(fertig.count(), 1);
    EXPECT_EQ(fertig[0][0].toInt(), 3);
    EXPECT_EQ(fertig[0][1].toInt(), 3);
    EXPECT_EQ(grid().Cells(par::kWert, 3), "12");
    EXPECT_EQ(view->aktuelleZeile(), 3); // the cursor stays

    // Escape: reported, then the editor closes without writing.
    QTest::keyClick(view.get(), Qt::Key_9, {});
    editor = view->indexWidget(zelle(par::kWert, 3));
    ASSERT_NE(editor, nullptr);
    QTest::keyClick(editor, Qt::Key_Escape);
    QCoreApplication::processEvents();
    // The 9 that opened the editor and Escape bring the count from 3 to 5.
    ASSERT_EQ(tasten.count(), 5);
    EXPECT_EQ(tasten[4][2].toInt(), 27);
    // The end of editing is reported after Escape too, so a receiver cannot take this signal as
    // proof that the cell was written.
    EXPECT_EQ(fertig.count(), 2);
    EXPECT_EQ(grid().Cells(par::kWert, 3), "12");
}

} // namespace

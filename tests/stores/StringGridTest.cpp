/*
 * Pins the behaviour of a grid of text cells addressed by column, then row. Cells hold their own
 * text or take it from a row source, which is asked only when a cell is read. A change to one cell
 * is reported with its column and row, a change to many as -1, -1. Three tests collect these
 * reports in a list and compare the whole list, so a missing or extra report fails them.
 */
#include "stores/StringGrid.h"

#include <gtest/gtest.h>

using qxr::StringGrid;

namespace {

TEST(StringGrid, CellsAreAddressedByColumnThenRow)
{
    StringGrid g(12, 129);
    EXPECT_FALSE(g.Beschrieben());
    g.SetCells(3, 1, "12,34");
    g.SetCells(11, 128, "x");
    EXPECT_TRUE(g.Beschrieben());
    EXPECT_EQ(g.Cells(3, 1), "12,34");
    // Column and row swapped name another cell, which is still empty.
    EXPECT_EQ(g.Cells(1, 3), "");
    EXPECT_EQ(g.Cells(11, 128), "x");
}

TEST(StringGrid, OutsideTheGridReadsEmptyAndWritesNothing)
{
    StringGrid g(2, 2);
    // Two columns are numbered 0 and 1, so column 2 is already outside, as is row -1 below.
    g.SetCells(2, 0, "x");
    g.SetCells(0, -1, "x");
    EXPECT_FALSE(g.Beschrieben());
    EXPECT_EQ(g.Cells(5, 5), "");
}

TEST(StringGrid, ReportsChangedCellsAndBatchesUpdates)
{
    StringGrid g(3, 3);
    std::vector<std::pair<int, int>> spur;
    g.geaendert.verbinden([&](int s, int z) { spur.push_back({s, z}); });
    g.SetCells(1, 2, "a");
    g.SetCells(1, 2, "a"); // same text: no change to report
    g.BeginUpdate();
    g.SetCells(0, 0, "b");
    g.SetCells(2, 2, "c");
    g.EndUpdate();
    EXPECT_EQ(spur, (std::vector<std::pair<int, int>>{{1, 2}, {-1, -1}}));
}

// Rows of numbers shown as text: "r.s" for every cell of a row it fills.
struct Zahlen : StringGrid::Zeilenquelle {
    void Zelltext(int spalte, int zeile, std::string& text) const override
    {
        // Counts the calls, so a test can tell when a text is worked out; the counter is mutable
        // because Zelltext is const.
        ++gefragt;
        text = std::to_string(zeile) + "." + std::to_string(spalte) + std::string(20, '_');
    }
    mutable int gefragt = 0;
};

TEST(StringGrid, RowsFromASourceReadLikeRowsOfTheirOwn)
{
    StringGrid g(3, 6);
    Zahlen q;
    g.SetCells(1, 2, "eigen");
    std::vector<std::pair<int, int>> spur;
    g.geaendert.verbinden([&](int s, int z) { spur.push_back({s, z}); });

    // Both row numbers are inclusive: rows 2, 3 and 4 come from the source, row 5 stays empty.
    g.ZeilenAusQuelle(q, 2, 4);
    EXPECT_EQ(spur, (std::vector<std::pair<int, int>>{{-1, -1}}));
    EXPECT_TRUE(g.Beschrieben());
    EXPECT_EQ(q.gefragt, 0) << "worked out when asked, not before";
    EXPECT_EQ(g.Cells(1, 2), "2.1" + std::string(20, '_')) << "the source's text replaces the row's own";
    EXPECT_EQ(g.Cells(2, 4), "4.2" + std::string(20, '_'));
    EXPECT_EQ(g.Cells(1, 1), "");
    EXPECT_EQ(g.Cells(1, 5), "");
    EXPECT_EQ(g.Cells(3, 3), "") << "outside the grid";

    // Texts asked one after the other stay valid side by side.
    std::vector<const std::string*> texte;
    // Cells returns a reference. The addresses of kGerechnet worked-out texts are held at once,
    // and none may be overwritten before the second loop reads them.
    for (int i = 0; i < static_cast<int>(StringGrid::kGerechnet); ++i)
        texte.push_back(&g.Cells(i % 3, 2 + i % 3));
    for (int i = 0; i < static_cast<int>(StringGrid::kGerechnet); ++i)
        EXPECT_EQ(*texte[static_cast<size_t>(i)],
                  std::to_string(2 + i % 3) + "." + std::to_string(i % 3) + std::string(20, '_'));

    // A cell set in such a row: the row keeps the source's other texts.
    spur.clear();
    g.SetCells(2, 3, "neu");
    g.SetCells(1, 3, g.Cells(1, 3)); // the same text: no change
    EXPECT_EQ(spur, (std::vector<std::pair<int, int>>{{2, 3}}));
    EXPECT_EQ(g.Cells(2, 3), "neu");
    EXPECT_EQ(g.Cells(1, 3), "3.1" + std::string(20, '_'));
    EXPECT_EQ(g.Cells(0, 3), "3.0" + std::string(20, '_'));
}

TEST(StringGrid, RowsRemovedAndEmptiedLeaveTheSource)
{
    StringGrid g(2, 5);
    Zahlen q;
    g.SetCells(1, 0, "Titel");
    g.ZeilenAusQuelle(q, 1, 4);
    // Rows 3 and 4 go and lose their tie to the source; row 2 keeps it.
    g.SetRowCount(3);
    g.SetRowCount(5);
    EXPECT_EQ(g.Cells(1, 2), "2.1" + std::string(20, '_'));
    EXPECT_EQ(g.Cells(1, 3), "") << "rows added again start empty";
    EXPECT_EQ(g.Cells(1, 4), "");

    std::vector<std::pair<int, int>> spur;
    g.geaendert.verbinden([&](int s, int z) { spur.push_back({s, z}); });
    g.BeginUpdate();
    g.ZeilenLeeren(1);
    g.ZeilenAusQuelle(q, 0, 99); // clipped to the grid
    g.ZeilenLeeren(1);
    g.EndUpdate();
    EXPECT_EQ(spur, (std::vector<std::pair<int, int>>{{-1, -1}}));
    EXPECT_EQ(g.Cells(1, 0), "0.1" + std::string(20, '_'));
    for (int z = 1; z < 5; ++z)
        EXPECT_EQ(g.Cells(1, z), "");
    // One call for cell (1, 2) and one for (1, 0); emptied rows no longer ask the source.
    EXPECT_EQ(q.gefragt, 2);
}

} // namespace

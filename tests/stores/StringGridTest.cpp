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
    EXPECT_EQ(g.Cells(1, 3), "");
    EXPECT_EQ(g.Cells(11, 128), "x");
}

TEST(StringGrid, OutsideTheGridReadsEmptyAndWritesNothing)
{
    StringGrid g(2, 2);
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

} // namespace

/*
 * Checks how a Grid turns positions into cells and cells into centre points, and how an IndexGrid
 * keeps one element for each cell. A Grid has an origin corner and a signed size, so a negative
 * height makes the rows run downward. Positions outside it land in the nearest edge cell.
 */
#include "World/Grid.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

using namespace Ondrel;
using Kestovar::Vector2;

namespace
{

TEST(Grid, DownwardRowsFromTheTopLeftCorner)
{
    const Grid grid(Vector2(0.0f, 10.0f), 10.0f, -10.0f, 4, 4);
    EXPECT_FLOAT_EQ(grid.mCellWidth, 2.5f);
    EXPECT_FLOAT_EQ(grid.mCellHeight, -2.5f);
    EXPECT_FLOAT_EQ(grid.mCellHeightAbs, 2.5f);
    EXPECT_FLOAT_EQ(grid.mHalfCellHeight, -1.25f);
    struct Case
    {
        Vector2 position;
        GridCell cell;
    };
    // For {5, 5} the column is 5 / 2.5 = 2 and the row is (5 - 10) / -2.5 = 2.
    const Case cases[] = {
        {{0.1f, 9.9f}, {0, 0}},      {{9.9f, 0.1f}, {3, 3}},
        {{-1.25f, 9.0f}, {0, 0}}, // half a cell left of the origin truncates to 0
        {{-500.0f, 500.0f}, {0, 0}}, {{500.0f, -500.0f}, {3, 3}},
        {{5.0f, 5.0f}, {2, 2}},
    };
    for (const Case& c : cases)
    {
        const GridCell cell = grid.getCellForPos(c.position);
        EXPECT_EQ(cell, c.cell) << c.position.x << "," << c.position.y;
    }
    const Vector2 centre = grid.getCellPos({0, 0});
    EXPECT_FLOAT_EQ(centre.x, 1.25f);
    EXPECT_FLOAT_EQ(centre.y, 8.75f);
    const Vector2 last = grid.getCellPos({3, 3});
    EXPECT_FLOAT_EQ(last.x, 8.75f);
    EXPECT_FLOAT_EQ(last.y, 1.25f);
}

TEST(Grid, DegenerateGridsStillGiveACell)
{
    const Grid empty(Vector2(0.0f, 0.0f), 10.0f, 10.0f, 0, 0);
    EXPECT_EQ(empty.getCellForPos({3.0f, 3.0f}), (GridCell{0, 0}));
    const Grid flat(Vector2(0.0f, 0.0f), 0.0f, 0.0f, 3, 3); // zero-size cells
    // With no cell size to divide by, the sign of the offset decides: positive gives the last
    // index, negative the first.
    EXPECT_EQ(flat.getCellForPos({1.0f, -1.0f}), (GridCell{2, 0}));
    EXPECT_EQ(flat.getCellForPos({0.0f, 0.0f}), (GridCell{0, 0}));
}

TEST(Grid, ReshapingInPlace)
{
    Grid grid(Vector2(0.0f, 0.0f), 10.0f, 10.0f, 10, 10);
    grid._setGridResolution(Vector2(-5.0f, 0.0f), 20.0f, 8.0f, 4, 2);
    // Column (6 + 5) / 5 = 2.2 gives 2, row 5 / 4 = 1.25 gives 1.
    EXPECT_EQ(grid.getCellForPos({6.0f, 5.0f}), (GridCell{2, 1}));
    EXPECT_FLOAT_EQ(grid.mCellWidth, 5.0f);
}

TEST(Grid, CellsOrderRowFirst)
{
    std::map<GridCell, int> cells;
    cells[{5, 1}] = 0;
    cells[{0, 2}] = 1;
    cells[{1, 1}] = 2;
    cells[{-1, 1}] = 3;
    std::vector<int> order;
    for (const auto& entry : cells)
    {
        order.push_back(entry.second);
    }
    EXPECT_EQ(order, (std::vector<int>{3, 2, 0, 1}));
}

TEST(IndexGrid, ElementsByCellAndResizeClearsThem)
{
    IndexGrid<std::vector<int>> grid(3, 2);
    EXPECT_EQ(grid.size(), 6);
    grid.at(2, 1).push_back(7);
    // Elements lie row by row, so {2, 1} is index 5.
    EXPECT_EQ(grid[2 + 1 * 3].size(), 1u);
    grid.resize(2, 2);
    EXPECT_EQ(grid.size(), 4);
    for (int i = 0; i < grid.size(); ++i)
    {
        EXPECT_TRUE(grid[i].empty());
    }
    IndexGrid<int> counts(2, 2);
    counts.at(1, 1) = 5;
    // Even an unchanged size must reset the elements.
    counts.resize(2, 2);
    EXPECT_EQ(counts.at(1, 1), 0);
    counts.resize(-1, 4);
    EXPECT_EQ(counts.size(), 0);
}

} // namespace

/*
 * Checks the parts of a fluid step one by one against small inputs worked out by hand: finding a
 * point's cell, listing each cell's neighbours, shaping the grid from a cell size, the fast square
 * root and the pushing apart of particle pairs. Each test builds its own data, so their order does
 * not matter. The pair test relies on the root being exact for the distance it uses.
 */
#include "GameKit/FluidStep.h"
#include "GameKit/Grid.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <set>
#include <utility>

using namespace GameKit;
using Kestovar::Vector2;

namespace
{

TEST(GameKitGrid, UnclippedCellsLeaveTheGrid)
{
    // Row 0 at the top: origin at the top-left corner, negative height.
    const Grid grid(Vector2(0.0f, 10.0f), 10.0f, -10.0f, 4, 4);
    struct Case
    {
        Vector2 position;
        GridCell clipped;
        GridCell unclipped;
    };
    // Cells are 2.5 units a side: x = 13 gives 13 / 2.5 = 5.2, so column 5 unclipped and 3
    // clipped; y = 15 gives (15 - 10) / -2.5 = -2, clipped to row 0.
    const Case cases[] = {
        {{1.0f, 9.0f}, {0, 0}, {0, 0}},    {{9.0f, 1.0f}, {3, 3}, {3, 3}},   {{13.0f, 5.0f}, {3, 2}, {5, 2}},
        {{5.0f, 15.0f}, {2, 0}, {2, -2}},  {{-1.25f, 9.0f}, {0, 0}, {0, 0}}, // truncation toward zero
        {{-3.0f, -3.0f}, {0, 3}, {-1, 5}},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(grid.getCellForPos(c.position), c.clipped) << c.position.x << "," << c.position.y;
        EXPECT_EQ(grid.getCellForPosNoClip(c.position), c.unclipped) << c.position.x << "," << c.position.y;
    }
}

TEST(GameKitFluidStep, NeighbourListsHoldTheCellsAroundInsideTheGrid)
{
    IndexGrid<NeighborList> lists;
    buildNeighborLists(lists, 4, 3);
    ASSERT_EQ(lists.size(), 12);
    for (int y = 0; y < 3; ++y)
    {
        for (int x = 0; x < 4; ++x)
        {
            std::set<int> expected;
            for (int cy = y - 1; cy <= y + 1; ++cy)
            {
                for (int cx = x - 1; cx <= x + 1; ++cx)
                {
                    if (cx >= 0 && cx < 4 && cy >= 0 && cy < 3)
                    {
                        expected.insert(cx + cy * 4);
                    }
                }
            }
            const NeighborList& list = lists.at(x, y);
            const std::set<int> got(list.mCells, list.mCells + list.mCount);
            EXPECT_EQ(got, expected) << x << "," << y;
            // The set would hide a cell listed twice; the count does not.
            EXPECT_EQ(size_t(list.mCount), expected.size());
        }
    }
    // Columns in the outer loop: cell (1, 1) lists (0, 0), (0, 1), (0, 2), (1, 0) ...
    const NeighborList& inner = lists.at(1, 1);
    // A cell's index is x + y * 4, so column 0 gives 0, 4, 8. The sets above ignore order, so only
    // this check fixes it.
    const int order[] = {0, 4, 8, 1, 5, 9, 2, 6, 10};
    ASSERT_EQ(inner.mCount, 9);
    for (int n = 0; n < 9; ++n)
    {
        EXPECT_EQ(inner.mCells[n], order[n]);
    }
}

TEST(GameKitFluidStep, GridShapeRefusesUnusableH)
{
    const Kestovar::AABB bounds(Vector2(0.0f, 0.0f), Vector2(40.0f, 20.0f));
    Grid grid;
    ASSERT_TRUE(shapeFluidGrid(grid, bounds, 2.5f, 1L << 20, "test"));
    EXPECT_EQ(grid.mCellsX, 16);
    EXPECT_EQ(grid.mCellsY, 8);
    EXPECT_FLOAT_EQ(grid.mOrigin.y, 20.0f);
    EXPECT_LT(grid.mHeight, 0.0f);
    // A refused size must leave the grid as the good call shaped it, hence the 16 columns again.
    // 1e-6 would need 40 million columns.
    for (float bad : {0.0f, -1.0f, std::nanf(""), INFINITY, 1e-6f})
    {
        EXPECT_FALSE(shapeFluidGrid(grid, bounds, bad, 1L << 20, "test")) << bad;
        EXPECT_EQ(grid.mCellsX, 16) << bad;
    }
}

TEST(GameKitFluidStep, BitPatternRootMatchesItsDefinition)
{
    for (float x : {0.25f, 1.0f, 2.0f, 6.25f, 1e-3f, 1234.5f})
    {
        int32_t bits;
        std::memcpy(&bits, &x, sizeof bits);
        // Halving the distance from the bits of 1.0f halves the exponent: 4.0f is 0x40800000,
        // which becomes 0x40000000, exactly 2.0f. For 2.0f the result is 1.5, about 6 % too high,
        // hence the 7 % tolerance.
        bits = ((bits - 0x3f800000) >> 1) + 0x3f800000;
        float expected;
        std::memcpy(&expected, &bits, sizeof expected);
        EXPECT_EQ(fastSqrt(x), expected) << x;
        // Within the method's few per cent of the true root.
        EXPECT_NEAR(fastSqrt(x), std::sqrt(x), 0.07f * std::sqrt(x)) << x;
    }
    EXPECT_EQ(fastSqrt(4.0f), 2.0f);
}

TEST(GameKitFluidStep, ConstraintsSplitThePushByMass)
{
    // Two pairs of one particle A: (0, 1) and (0, 2); the second sees where
    // the first left A.
    Vector2 positions[3] = {{0.0f, 0.0f}, {0.25f, 0.0f}, {0.0f, 2.0f}};
    const float masses[3] = {1.0f, 3.0f, 1.0f};
    // Pair n is listA[n] with listB[n].
    const int listA[2] = {0, 0};
    const int listB[2] = {1, 2};
    applyPairConstraints(listA, listB, 2, masses, positions, 1.0f, 1.0f, 0.5f);
    // r = fastSqrt(0.0625) = 0.25 exactly; push (1 - 0.25) x 0.5 = 0.375;
    // A takes 3/4 of it, B 1/4.
    EXPECT_FLOAT_EQ(positions[0].x, -0.28125f);
    EXPECT_FLOAT_EQ(positions[1].x, 0.34375f);
    // Particle 2 is 2 away from where A went: no push.
    EXPECT_FLOAT_EQ(positions[2].y, 2.0f);
    // The first push runs along x only; a push from particle 2 would also have moved A in y.
    EXPECT_FLOAT_EQ(positions[0].y, 0.0f);
}

} // namespace

// Terrain queries and digging on the sibling world: ring-search order, the
// nearest edge cell, ray casts, capsule clears, block flags and exposure.

#include "ZorritWorldSupport.h"

#include <set>

namespace ZorritWorldTest
{

namespace
{

using QueriesTest = WorldFixture;

// An empty level of the given size whose cells the test then sets by hand
// (a loaded level's shapes would be cleaned up).
std::string emptyMap(int width, int height)
{
    // Each row, the last one included, ends in a newline, so a height of 3 gives three lines. A
    // height of 0 gives an empty string.
    std::string map;
    for (int y = 0; y < height; ++y)
    {
        map += std::string(size_t(width), '.') + "\n";
    }
    return map;
}

// The search returns one cell at a time, so the order is read by elimination: find a rock cell,
// record it, empty it, search again. The recorded sequence must equal the listed one.
TEST_F(QueriesTest, RingSearchGoesRowsFromTheTopCentreOutwardRightBeforeLeft)
{
    auto world = load(emptyMap(9, 9));
    struct Case
    {
        GridCell start;
        std::vector<GridCell> order; // the rock cells, in the order found
    };
    // Around (4, 4) the row above comes first, as (4, 3), (5, 3), (3, 3), then the start's own
    // row, then the row below. A whole ring is finished before the next begins, so from (0, 0) the
    // cell (1, 1) comes before (2, 0).
    const Case cases[] = {
        {GridCell{4, 4}, {{4, 3}, {5, 3}, {3, 3}, {5, 4}, {3, 4}, {4, 5}, {5, 5}, {3, 5}}},
        // From a corner the cells outside the grid are skipped.
        {GridCell{0, 0}, {{1, 0}, {0, 1}, {1, 1}, {2, 0}, {2, 1}, {0, 2}, {1, 2}, {2, 2}}},
    };
    for (const Case& c : cases)
    {
        for (const GridCell& cell : c.order)
        {
            world->cellInfo(cell.mX, cell.mY).mMaterial = MT_ROCK;
        }
        std::vector<GridCell> found;
        for (size_t i = 0; i < c.order.size(); ++i)
        {
            const GridCell next = world->_getClosestGridCell(c.start, 8, MT_ROCK);
            // Getting the start back means that nothing was found. Stopping here keeps the loop
            // from recording the start as a find.
            ASSERT_NE(next, c.start);
            found.push_back(next);
            world->cellInfo(next.mX, next.mY).mMaterial = MT_EMPTY;
        }
        EXPECT_EQ(found, c.order) << c.start.mX << "," << c.start.mY;
        // With the listed rock gone, the same search has to fall back to its start.
        EXPECT_EQ(world->_getClosestGridCell(c.start, 8, MT_ROCK), c.start);
    }
}

// A radius r looks at rings 1 to r - 1, and r is capped at 8. From (12, 12) the cell (19, 12) lies
// on ring 7 and is found with radius 20, while (20, 12) on ring 8 is out of reach for any radius.
TEST_F(QueriesTest, TheRequestedRadiusItselfIsNotSearched)
{
    auto world = load(emptyMap(24, 24));
    const GridCell start{12, 12};
    struct Case
    {
        GridCell target;
        int radius;
        bool found;
    };
    const Case cases[] = {
        {{13, 12}, 1, false},                        // radius 1 returns the start without looking
        {{13, 12}, 2, true},                         // radius 2 looks at the eight neighbours only
        {{14, 12}, 2, false},  {{19, 12}, 20, true}, // 20 is capped at 8: rings 1-7
        {{20, 12}, 20, false}, {{20, 12}, 9, false},
    };
    for (const Case& c : cases)
    {
        world->cellInfo(c.target.mX, c.target.mY).mMaterial = MT_ICE;
        const GridCell result = world->_getClosestGridCell(start, c.radius, MT_ICE);
        EXPECT_EQ(result, c.found ? c.target : start) << c.target.mX << " r" << c.radius;
        // The target is emptied again so that the next case has a single ice cell; a leftover one
        // nearer the start would be found instead.
        world->cellInfo(c.target.mX, c.target.mY).mMaterial = MT_EMPTY;
    }
}

// The calculation fills in inside cells alone: each takes the index of the first edge cell among
// its eight neighbours, or -1 if none of them is an edge.
TEST_F(QueriesTest, InsideCellsFindTheirNearestEdgeAmongTheirNeighboursOnly)
{
    auto world = load(emptyMap(8, 8));
    const int width = world->getColumns();
    for (int y = 0; y < 8; ++y)
    {
        for (int x = 0; x < 8; ++x)
        {
            world->cellInfo(x, y).mCollisionStatus = World::CS_INSIDE;
            // 99 marks a cell as untouched. An inside cell must lose it, for an edge index or -1,
            // and edge and open cells must still hold it afterwards.
            world->cellInfo(x, y).mClosestEdgeIndex = 99;
        }
    }
    world->cellInfo(2, 2).mCollisionStatus = World::CS_EDGE;
    world->cellInfo(4, 3).mCollisionStatus = World::CS_EDGE;
    world->cellInfo(0, 7).mCollisionStatus = World::CS_OPEN;
    world->_calculateClosestEdgeCellsForVisBlock(GridCell{0, 0});
    // (3, 2) sees both: up-left... its order is up, up-right, up-left,
    // right, left, down, down-right, down-left, so (2, 2) on its left wins
    // over (4, 3) down-right.
    EXPECT_EQ(world->cellInfo(3, 2).mClosestEdgeIndex, 2 * width + 2);
    EXPECT_EQ(world->cellInfo(3, 3).mClosestEdgeIndex, 2 * width + 2); // up-left before right
    // An index is row * width + column. (4, 3) lies up-left of (5, 4), hence 3 * width + 4.
    EXPECT_EQ(world->cellInfo(5, 4).mClosestEdgeIndex, 3 * width + 4);
    // Two cells away is too far.
    EXPECT_EQ(world->cellInfo(6, 3).mClosestEdgeIndex, -1);
    // Edge and open cells keep their value.
    EXPECT_EQ(world->cellInfo(2, 2).mClosestEdgeIndex, 99);
    EXPECT_EQ(world->cellInfo(0, 7).mClosestEdgeIndex, 99);
}

// Rays run between cell centres over an otherwise empty grid. The cells holding the start and the
// end never count as hits, so a ray whose only solid cell is its last one reports a miss.
TEST_F(QueriesTest, RayCastsHitTheFirstSolidCellBeforeTheirEnd)
{
    auto world = load(emptyMap(20, 6));
    const auto centre = [&](int x, int y) { return world->mGrid->getCellPos(GridCell{x, y}); };
    struct Case
    {
        const char* what;
        std::vector<GridCell> rock;
        std::vector<GridCell> ice;
        Vector2 start;
        Vector2 end;
        float minDistance;
        std::vector<int> ignored;
        bool hit;
        // Read for hits only; the cases that miss leave it default.
        GridCell cell;
    };
    // In the minimum distance case a cell is 0.8 units wide, so (3, 2) is 1.6 units from the start
    // and is passed, while (12, 2) at 8.8 units lies beyond the 5.0 and is hit. In the diagonal
    // case (3, 5) is off the line and must not be picked up.
    const Case cases[] = {
        {"first solid cell on the way", {{5, 2}, {8, 2}}, {}, centre(1, 2), centre(15, 2), 0.0f, {}, true, {5, 2}},
        {"start and end in one cell",
         {{5, 2}},
         {},
         centre(5, 2),
         centre(5, 2) + Vector2(0.1f, 0.0f),
         0.0f,
         {},
         false,
         {}},
        {"only the end cell is solid", {{9, 2}}, {}, centre(1, 2), centre(9, 2), 0.0f, {}, false, {}},
        {"terrain nearer than the minimum distance is passed",
         {{3, 2}, {12, 2}},
         {},
         centre(1, 2),
         centre(15, 2),
         5.0f,
         {},
         true,
         {12, 2}},
        {"an ignored material is transparent",
         {{10, 2}},
         {{4, 2}},
         centre(1, 2),
         centre(15, 2),
         0.0f,
         {MT_ICE},
         true,
         {10, 2}},
        {"a diagonal ray", {{4, 3}, {3, 5}}, {}, centre(1, 1), centre(7, 6), 0.0f, {}, true, {4, 3}},
    };
    for (const Case& c : cases)
    {
        for (const GridCell& cell : c.rock)
        {
            world->cellInfo(cell.mX, cell.mY).mMaterial = MT_ROCK;
        }
        for (const GridCell& cell : c.ice)
        {
            world->cellInfo(cell.mX, cell.mY).mMaterial = MT_ICE;
        }
        // A fresh result for each case, so that no values from an earlier ray can satisfy the
        // checks below.
        World::RaycastResults result;
        const bool hit = world->raycast(c.start, c.end, c.minDistance, {}, c.ignored, result);
        EXPECT_EQ(hit, c.hit) << c.what;
        EXPECT_EQ(result.hitObject, nullptr) << c.what;
        if (c.hit)
        {
            EXPECT_EQ(result.hitCell, c.cell) << c.what;
            EXPECT_EQ(result.hitMaterial, unsigned(MT_ROCK)) << c.what;
            // The distance and the position refer to the centre of the hit cell, not to the point
            // where the ray enters it. From (1, 2) to (5, 2) that is 4 cells, or 3.2 units.
            EXPECT_FLOAT_EQ(result.hitDistance, (centre(c.cell.mX, c.cell.mY) - c.start).length()) << c.what;
            EXPECT_EQ(result.hitPosition, centre(c.cell.mX, c.cell.mY)) << c.what;
        }
        else
        {
            // A miss reports the ray's length plus 0.01, and the end as its position. The ray of
            // length 0.1 inside one cell therefore gives 0.11.
            EXPECT_FLOAT_EQ(result.hitDistance, (c.end - c.start).length() + 0.01f) << c.what;
            EXPECT_EQ(result.hitPosition, c.end) << c.what;
        }
        // The whole grid is emptied because the next case places its own rock and ice.
        for (int y = 0; y < world->getRows(); ++y)
        {
            for (int x = 0; x < world->getColumns(); ++x)
            {
                world->cellInfo(x, y).mMaterial = MT_EMPTY;
            }
        }
    }
}

TEST_F(QueriesTest, APositionOutsideTheLevelReadsTheNearestBorderCell)
{
    auto world = load(emptyMap(6, 4));
    world->cellInfo(5, 0).mMaterial = MT_COAL;
    const Vector2 corner = world->mGrid->getCellPos(GridCell{5, 0});
    // 50 units is far more than the level's width of 6 cells, so both positions lie well outside.
    // Beyond the top right the coal cell is the nearest; the opposite way it is an empty border
    // cell.
    EXPECT_EQ(world->getMaterialForPosition(corner + Vector2(50.0f, 50.0f)), MT_COAL);
    EXPECT_EQ(world->getMaterialForPosition(corner + Vector2(-50.0f, -50.0f)), MT_EMPTY);
}

// --- Digging ---------------------------------------------------------------

TEST_F(QueriesTest, ACapsuleClearsItsListedMaterialsOnce)
{
    // A solid field of dirt with rock and ice set into it by hand.
    auto world = load(emptyMap(20, 20));
    for (int y = 0; y < 20; ++y)
    {
        for (int x = 0; x < 20; ++x)
        {
            world->cellInfo(x, y).mMaterial = MT_DIRT;
        }
    }
    world->cellInfo(10, 9).mMaterial = MT_ROCK;
    world->cellInfo(9, 10).mMaterial = MT_ICE;
    // The frozen water entry is put in by hand for the ice cell, so the test can see it removed
    // together with the ice.
    world->mFrozenCells[GridCell{9, 10}] = 1;
    const Vector2 centre = world->mGrid->getCellPos(GridCell{10, 10});
    const float radius = 2.0f; // 2.5 cells
    // Both ends are the same point, which reduces the capsule to a disc. The result names each
    // cleared material once, however many cells held it, and its order is not that of the list
    // passed in.
    const std::vector<int> cleared =
        world->_clearMaterialInCapsule(centre, centre, radius, {MT_ICE, MT_DIRT}, false, true);
    EXPECT_EQ(cleared, (std::vector<int>{MT_DIRT, MT_ICE}));
    // The disc's cells are empty, the rock inside it stays, outside nothing
    // changed.
    for (int y = 0; y < 20; ++y)
    {
        for (int x = 0; x < 20; ++x)
        {
            // A cell belongs to the disc when its centre is nearer than the radius. (12, 10) is
            // 1.6 units away and is cleared; (13, 10) at 2.4 units stays dirt.
            const float d = (world->mGrid->getCellPos(GridCell{x, y}) - centre).length();
            const int m = world->cellInfo(x, y).mMaterial;
            if (x == 10 && y == 9)
            {
                EXPECT_EQ(m, MT_ROCK);
            }
            else
            {
                EXPECT_EQ(m, d < radius ? MT_EMPTY : MT_DIRT) << x << "," << y;
            }
        }
    }
    // The ice's frozen water went with it.
    EXPECT_EQ(world->mFrozenCells.count(GridCell{9, 10}), 0u);
    EXPECT_TRUE(world->mIsDigging);
    // Nothing left to clear: an empty result.
    EXPECT_TRUE(world->_clearMaterialInCapsule(centre, centre, radius, {MT_DIRT}, false, true).empty());
}

TEST_F(QueriesTest, AChangeNearABlockEdgeFlagsTheNeighbourToo)
{
    auto world = load(emptyMap(96, 96), "<Objects/>", 128); // 4 x 4 blocks
    // Blocks are 32 cells wide. A change also flags the neighbouring block when it lies within 10
    // cells of the shared edge: column 22 is 32 - 22 = 10 away and flags two blocks, column 21 is
    // 11 away and flags one.
    struct Case
    {
        GridCell cell;
        std::set<std::pair<int, int>> blocks;
    };
    const Case cases[] = {
        {{21, 16}, {{0, 0}}},                         // 11 cells from the right edge: one block
        {{22, 16}, {{0, 0}, {1, 0}}},                 // 10 cells: two
        {{42, 16}, {{0, 0}, {1, 0}}},                 // 10 cells past the left edge
        {{16, 53}, {{0, 1}}},                         // 11 cells from the bottom edge
        {{16, 54}, {{0, 1}, {0, 2}}},                 // 10 cells
        {{2, 2}, {{0, 0}}},                           // no block beyond the grid's first
        {{40, 40}, {{0, 0}, {1, 0}, {0, 1}, {1, 1}}}, // near a corner: the diagonal too
        {{95, 95}, {{2, 2}, {2, 3}, {3, 2}, {3, 3}}}, // the last block is the spare one
    };
    for (const Case& c : cases)
    {
        // Flags are reset before each case, since those set by loading or by the previous cell
        // would be counted too.
        std::fill(world->mBlockDirtyFlags->mData.begin(), world->mBlockDirtyFlags->mData.end(), 0);
        world->_flagCellForRedraw(c.cell);
        std::set<std::pair<int, int>> flagged;
        for (int by = 0; by < world->mBlockDirtyFlags->mHeight; ++by)
        {
            for (int bx = 0; bx < world->mBlockDirtyFlags->mWidth; ++bx)
            {
                if (world->mBlockDirtyFlags->at(bx, by) != 0)
                {
                    flagged.insert({bx, by});
                }
            }
        }
        // Comparing whole sets catches a block flagged needlessly as well as one that was missed.
        EXPECT_EQ(flagged, c.blocks) << c.cell.mX << "," << c.cell.mY;
    }
}

// Here the flags are set by digging instead of by a direct call. Column 26 is 6 cells from the
// edge at 32 and touches two blocks; column 10 is 22 cells away and touches one. Row 16 is far
// from the edges above and below.
TEST_F(QueriesTest, DiggingFlagsOneBlockOrTwo)
{
    auto world = load(emptyMap(64, 32));
    for (int y = 0; y < 32; ++y)
    {
        for (int x = 0; x < 64; ++x)
        {
            world->cellInfo(x, y).mMaterial = MT_DIRT;
        }
    }
    const std::pair<int, int> digs[] = {{10, 1}, {26, 2}};
    for (const auto& [x, blocks] : digs)
    {
        std::fill(world->mBlockDirtyFlags->mData.begin(), world->mBlockDirtyFlags->mData.end(), 0);
        const Vector2 p = world->mGrid->getCellPos(GridCell{x, 16});
        // A radius of 0.5 is less than the 0.8 between neighbouring cell centres, so exactly one
        // cell is dug.
        world->_clearMaterialInCapsule(p, p, 0.5f, {MT_DIRT}, false, false);
        int flagged = 0;
        for (int f : world->mBlockDirtyFlags->mData)
        {
            flagged += f != 0 ? 1 : 0;
        }
        EXPECT_EQ(flagged, blocks) << x;
        EXPECT_EQ(world->cellInfo(x, 16).mMaterial, MT_EMPTY);
    }
}

// The answer has three levels: 0 when no cell under the shape is empty, 1 when some are, 2 when
// all are. The box (2, 4) to (4, 5) covers six cells, of which the two in column 2 are empty,
// hence 1.
TEST_F(QueriesTest, ExposureCountsTheEmptyCellsUnderAShape)
{
    auto world = load(emptyMap(10, 10));
    for (int y = 3; y <= 6; ++y)
    {
        for (int x = 3; x <= 6; ++x)
        {
            world->cellInfo(x, y).mMaterial = MT_DIRT;
        }
    }
    const auto box = [&](int x0, int y0, int x1, int y1) {
        Kestovar::AABB b;
        b.expandToInclude(world->mGrid->getCellPos(GridCell{x0, y0}));
        b.expandToInclude(world->mGrid->getCellPos(GridCell{x1, y1}));
        return b;
    };
    // The predicate decides which cell centres belong to the shape. This one accepts each centre,
    // so the box alone sets the covered cells; the other accepts none, which counts as fully
    // exposed even in solid dirt.
    const auto everywhere = [](const Vector2&) { return true; };
    const auto nowhere = [](const Vector2&) { return false; };
    struct Case
    {
        const char* what;
        Kestovar::AABB box;
        bool shape;
        int exposure;
    };
    const Case cases[] = {
        {"buried", box(4, 4, 5, 5), true, 0},
        {"partly dug out", box(2, 4, 4, 5), true, 1},
        {"in the open", box(0, 0, 1, 1), true, 2},
        {"no cell centre inside the shape", box(4, 4, 5, 5), false, 2},
    };
    for (const Case& c : cases)
    {
        const int exposure =
            c.shape ? world->_exposureOfShape(c.box, everywhere) : world->_exposureOfShape(c.box, nowhere);
        EXPECT_EQ(exposure, c.exposure) << c.what;
    }
}

} // namespace

} // namespace ZorritWorldTest

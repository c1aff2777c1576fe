// The collision clean-up, the edge masks, the segment a cell keeps and the
// links from solid cells to their nearest edge cell.

#include "WorldTestSupport.h"

#include <gtest/gtest.h>

using namespace WorldTest;

namespace
{

using WorldCollisionTest = WorldFixture;

struct CleanUpCase
{
    const char* what;
    std::string before;
    std::string after;
};

} // namespace

TEST_F(WorldCollisionTest, TheCleanUpRemovesShapesFluidsHandleBadly)
{
    const CleanUpCase cases[] = {
        {"a lone soil cell", rows({".....", ".....", "..#..", ".....", "....."}),
         rows({".....", ".....", ".....", ".....", "....."})},
        {"lone coal and algae; a coal pair stays", rows({"......", ".C....", "...A..", "...CC.", "......"}),
         rows({"......", "......", "......", "...CC.", "......"})},
        {"a 2 x 2 soil lump", rows({"......", "......", "..##..", "..##..", "......", "......"}),
         rows({"......", "......", "......", "......", "......", "......"})},
        {"a pinhole becomes 3 x 3",
         rows({"#########", "#########", "#########", "#########", "####.####", "#########", "#########", "#########",
               "#########"}),
         rows({"#########", "#########", "#########", "###...###", "###...###", "###...###", "#########", "#########",
               "#########"})},
        {"the top-left corner of a soil area",
         rows({"........", "........", "..######", "..######", "..######", "..######", "..######", "..######"}),
         rows({"........", "........", "...#####", "..######", "..######", "..######", "..######", "..######"})},
        {"the top-left corner of a rock area",
         rows({"........", "........", "..RRRRRR", "..RRRRRR", "..RRRRRR", "..RRRRRR", "..RRRRRR", "..RRRRRR"}),
         rows({"........", "........", "...RRRRR", "..RRRRRR", "..RRRRRR", "..RRRRRR", "..RRRRRR", "..RRRRRR"})},
        {"a top-right corner where the soil goes on",
         rows({"........", "........", "######..", "######..", "######..", "######..", "######..", "######.."}),
         rows({"........", "........", "#####...", "######..", "######..", "######..", "######..", "######.."})},
        {"a soil dead end is widened along its length",
         rows({"##########", "##########", "##########", "....######", "##########", "##########", "##########"}),
         rows({"##########", "##########", "....######", "....######", "##########", "##########", "##########"})},
        {"a rock dead end stays one cell wide",
         rows({"RRRRRRRRRR", "RRRRRRRRRR", "RRRRRRRRRR", "....RRRRRR", "RRRRRRRRRR", "RRRRRRRRRR", "RRRRRRRRRR"}),
         rows({"RRRRRRRRRR", "RRRRRRRRRR", "RRRRRRRRRR", "....RRRRRR", "RRRRRRRRRR", "RRRRRRRRRR", "RRRRRRRRRR"})},
        {"border cells stay; a lone inner cell goes", rows({"#....#", "......", "......", "..#...", "R....#"}),
         rows({"#....#", "......", "......", "......", "R....#"})},
    };
    for (const CleanUpCase& c : cases)
    {
        auto world = load(c.before);
        EXPECT_EQ(materialMap(*world), c.after) << c.what;
    }
}

TEST_F(WorldCollisionTest, EdgeMasksFollowTheMaterials)
{
    // Soil against empty, rock against soil, algae and coal against empty,
    // with a margin of two cells to the border (one-cell gaps are tunnels).
    auto world = load(rows({
        ".............",
        ".............",
        "...#####RRR..",
        "...#####RRR..",
        "...#####RRR..",
        "....AAA.CC...",
        "....AAA.CC...",
        ".............",
        ".............",
    }));
    struct Case
    {
        int x, y;
        int smooth, outline, collision;
    };
    const Case cases[] = {
        {5, 2, 1, 1, 1},  // soil under empty: up
        {7, 3, 0, 0, 0},  // soil beside rock: no soil edge
        {8, 3, 8, 8, 0},  // rock beside soil: a smoothing and an outline edge, no collision edge
        {10, 3, 3, 3, 3}, // rock under the cut corner and beside empty
        {10, 4, 6, 6, 6}, // rock: right and down open
        {5, 5, 0, 0, 0},  // algae under soil: nothing
        {4, 6, 0, 12, 0}, // algae: outline edges towards empty only
        {9, 6, 0, 6, 0},  // coal: right and down empty
    };
    for (const Case& c : cases)
    {
        const World::MaterialInfo& info = world->cellInfo(c.x, c.y);
        EXPECT_EQ(info.mSmoothEdges, c.smooth) << c.x << "," << c.y;
        EXPECT_EQ(info.mOutlineEdges, c.outline) << c.x << "," << c.y;
        EXPECT_EQ(info.mCollisionEdges, c.collision) << c.x << "," << c.y;
    }
}

TEST_F(WorldCollisionTest, ACellKeepsTheSegmentWhoseMiddleIsNearest)
{
    auto world = load(rows({"....", "....", "....", "...."}));
    const GridCell cell{1, 1};
    const Vector2 c = world->mGrid->getCellPos(cell);
    struct Case
    {
        const char* what;
        Vector2 oldStart, oldEnd, newStart, newEnd;
        bool keepsOld;
    };
    const Vector2 dx(1.0f, 0.0f);
    const Vector2 dy(0.0f, 0.3f);
    const Case cases[] = {
        // The centre projects onto the old segment's middle and the new one's end.
        {"old centred", c - dx + dy, c + dx + dy, c + dy, c + dx * 3.0f + dy, true},
        {"new centred", c + dy, c + dx * 3.0f + dy, c - dx + dy, c + dx + dy, false},
        {"equally off-centre keeps the old", c + dy, c + dx * 2.0f + dy, c - dx * 2.0f + dy, c + dy, true},
        {"new slightly nearer", c - dx * 0.2f, c + dx * 1.8f, c - dx * 1.2f, c + dx * 0.8f, false},
    };
    for (const Case& k : cases)
    {
        World::MaterialInfo& info = world->cellInfo(cell.mX, cell.mY);
        info.mCollisionStatus = World::CS_OPEN;
        world->_considerOutlineForCollision(cell, k.oldStart, k.oldEnd, Vector2::Zero, CL_TERRAIN);
        EXPECT_EQ(info.mCollisionStatus, World::CS_EDGE);
        EXPECT_EQ(info.mCollisionLayers, CL_TERRAIN);
        world->_considerOutlineForCollision(cell, k.newStart, k.newEnd, Vector2::Zero, CL_ALGAE);
        const Vector2 start = k.keepsOld ? k.oldStart : k.newStart;
        EXPECT_FLOAT_EQ(info.mSegmentStart.x, start.x) << k.what;
        EXPECT_FLOAT_EQ(info.mSegmentStart.y, start.y) << k.what;
        EXPECT_EQ(info.mCollisionLayers, k.keepsOld ? CL_TERRAIN : CL_ALGAE) << k.what;
    }
}

TEST_F(WorldCollisionTest, ASoilSurfaceGetsOneSegmentAlongItsTop)
{
    // A flat soil floor: its top row collides with a segment along the top
    // edge of the row; the row below links to it, deeper rows to nothing.
    std::string map;
    for (int y = 0; y < 20; ++y)
    {
        map += std::string(20, y < 10 ? '.' : '#') + "\n";
    }
    auto world = load(map);
    const float top = world->mGrid->getCellPos(GridCell{0, 10}).y + 0.4f;
    for (int x = 0; x < 20; ++x)
    {
        const World::MaterialInfo& info = world->cellInfo(x, 10);
        ASSERT_EQ(info.mCollisionStatus, World::CS_EDGE) << x;
        EXPECT_NEAR(info.mSegmentStart.y, top, 1e-5f) << x;
        EXPECT_NEAR(info.mSegmentEnd.y, top, 1e-5f) << x;
        EXPECT_LT(info.mSegmentStart.x, info.mSegmentEnd.x); // clockwise round the soil
        EXPECT_EQ(world->cellInfo(x, 11).mCollisionStatus, World::CS_SOLID);
        EXPECT_EQ(world->cellInfo(x, 11).mClosestEdgeIndex, 10 * 20 + x);
        EXPECT_EQ(world->cellInfo(x, 12).mClosestEdgeIndex, -1);
        EXPECT_EQ(world->cellInfo(x, 5).mCollisionStatus, World::CS_OPEN);
    }
    // The whole floor is one segment from the left edge to the right edge.
    EXPECT_NEAR(world->cellInfo(5, 10).mSegmentStart.x, world->mLevelBounds.mMin.x, 1e-5f);
    EXPECT_NEAR(world->cellInfo(5, 10).mSegmentEnd.x, world->mLevelBounds.mMax.x, 1e-5f);
}

TEST_F(WorldCollisionTest, AlgaeCollidesOnItsOwnLayer)
{
    auto world = load(rows({
        "........",
        "........",
        "..AAAA..",
        "..AAAA..",
        "..AAAA..",
        "........",
    }));
    const World::MaterialInfo& top = world->cellInfo(3, 2);
    EXPECT_EQ(top.mCollisionStatus, World::CS_EDGE);
    EXPECT_EQ(top.mCollisionLayers, CL_ALGAE);
    EXPECT_EQ(world->cellInfo(3, 0).mCollisionStatus, World::CS_OPEN);
}

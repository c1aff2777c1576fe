// Terrain meshing per block: vertex counts of known blocks, outlines along
// borders, slopes at steps, meshes larger than the usual buffer, and the
// dirty-block rebuild.

#include "WorldTestSupport.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>

using namespace WorldTest;

namespace
{

using WorldMeshingTest = WorldFixture;

// A width x height map: rows above `surface` empty, the rest `fill`.
std::string floorMap(int width, int height, int surface, char fill = '#')
{
    std::string map;
    for (int y = 0; y < height; ++y)
    {
        map += std::string(size_t(width), y < surface ? '.' : fill) + "\n";
    }
    return map;
}

int fillCount(const World& world, int bx, int by, int material)
{
    const auto& block = world.mFillVBOs->at(bx, by);
    const auto found = block.find(material);
    return found == block.end() ? -1 : found->second.mVertexCount;
}

int edgeCount(const World& world, int bx, int by, int material)
{
    const auto& block = world.mEdgeVBOs->at(bx, by);
    const auto found = block.find(material);
    return found == block.end() ? -1 : found->second.mVertexCount;
}

} // namespace

TEST_F(WorldMeshingTest, AFullSoilBlockIsOneQuad)
{
    auto world = load(floorMap(40, 40, 0));
    for (int by = 0; by < 2; ++by)
    {
        for (int bx = 0; bx < 2; ++bx)
        {
            EXPECT_EQ(fillCount(*world, bx, by, MT_DIRT), 6);
            EXPECT_EQ(edgeCount(*world, bx, by, MT_DIRT), 0);
            EXPECT_EQ(fillCount(*world, bx, by, MT_ROCK), 0);
            EXPECT_EQ(edgeCount(*world, bx, by, MT_ROCK), 0);
            EXPECT_EQ(fillCount(*world, bx, by, MT_ROCK_HILIGHT), 0);
            EXPECT_EQ(fillCount(*world, bx, by, MT_ROCK_SHADOW), 0);
        }
    }
    // The quad covers the block's 32 x 32 cells, as a joined strip:
    // top-left twice, bottom-left, top-right, bottom-right twice.
    const std::vector<PositionTextureVert>& quad = world->mFillVBOs->at(0, 0).at(MT_DIRT).mFillVertices;
    ASSERT_EQ(quad.size(), 6u);
    const float left = world->mLevelBounds.mMin.x;
    const float top = world->mLevelBounds.mMax.y;
    const float size = 32 * 0.8f;
    const float expected[6][2] = {{left, top},
                                  {left, top},
                                  {left, top - size},
                                  {left + size, top},
                                  {left + size, top - size},
                                  {left + size, top - size}};
    for (int i = 0; i < 6; ++i)
    {
        EXPECT_NEAR(quad[size_t(i)].x, expected[i][0], 1e-4f) << i;
        EXPECT_NEAR(quad[size_t(i)].y, expected[i][1], 1e-4f) << i;
    }
    // Texture coordinates run 1 / (widest grid + 1) per world unit from the
    // centre of cell (0, 0); v runs downwards.
    const Vector2 origin = world->mGrid->getCellPos(GridCell{0, 0});
    EXPECT_NEAR(quad[4].u, (left + size - origin.x) / 91.0f, 1e-5f);
    EXPECT_NEAR(quad[4].v, -(top - size - origin.y) / 91.0f, 1e-5f);
}

TEST_F(WorldMeshingTest, AStraightBorderHasAnOutlineAndNoSlopes)
{
    auto world = load(floorMap(40, 40, 20));
    EXPECT_EQ(fillCount(*world, 0, 0, MT_DIRT), 6);
    EXPECT_EQ(edgeCount(*world, 0, 0, MT_DIRT), 6); // two points: 2 x 2 + 2
    EXPECT_EQ(fillCount(*world, 1, 0, MT_DIRT), 6);
    EXPECT_EQ(edgeCount(*world, 1, 0, MT_DIRT), 6);
    EXPECT_EQ(edgeCount(*world, 0, 1, MT_DIRT), 0);

    // The outline is 0.9 wide, centred on the top edge of row 20, in the
    // soil's outline colour, and starts and ends degenerate.
    const std::vector<PositionColorVert>& outline = world->mEdgeVBOs->at(0, 0).at(MT_DIRT).mEdgeVertices;
    const float top = world->mGrid->getCellPos(GridCell{0, 20}).y + 0.4f;
    const float ys[6] = {top + 0.45f, top + 0.45f, top - 0.45f, top + 0.45f, top - 0.45f, top - 0.45f};
    for (size_t i = 0; i < outline.size(); ++i)
    {
        EXPECT_NEAR(outline[i].y, ys[i], 1e-4f) << i;
        EXPECT_EQ(outline[i].r, 240);
        EXPECT_EQ(outline[i].g, 177);
        EXPECT_EQ(outline[i].b, 121);
    }
    EXPECT_NEAR(outline[0].x, world->mLevelBounds.mMin.x, 1e-4f);
    EXPECT_GT(outline[5].x, outline[0].x);
}

TEST_F(WorldMeshingTest, AStepInTheBorderGetsASlope)
{
    // The surface drops one row at column 16.
    std::string map;
    for (int y = 0; y < 40; ++y)
    {
        for (int x = 0; x < 40; ++x)
        {
            map += y >= (x < 16 ? 20 : 21) ? '#' : '.';
        }
        map += "\n";
    }
    auto world = load(map);
    // Two quads and one smoothing triangle (five vertices).
    EXPECT_EQ(fillCount(*world, 0, 0, MT_DIRT), 2 * 6 + 5);
    // Four outline points: start, the step's corner, the slope's foot, end.
    EXPECT_EQ(edgeCount(*world, 0, 0, MT_DIRT), 4 * 2 + 2);

    // The triangle fills the corner under the step: its three points are
    // the step's top corner, the slope's foot five cells on and the foot of
    // the step.
    const std::vector<PositionTextureVert>& fill = world->mFillVBOs->at(0, 0).at(MT_DIRT).mFillVertices;
    const Vector2 corner = world->mGrid->getCellPos(GridCell{15, 20}) + Vector2(0.4f, 0.4f);
    const Vector2 foot = world->mGrid->getCellPos(GridCell{20, 21}) + Vector2(0.4f, 0.4f);
    const Vector2 mid =
        (world->mGrid->getCellPos(GridCell{15, 20}) + world->mGrid->getCellPos(GridCell{16, 21})) * 0.5f;
    const Vector2 triangle[5] = {corner, corner, foot, mid, mid};
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_NEAR(fill[size_t(12 + i)].x, triangle[i].x, 1e-4f) << i;
        EXPECT_NEAR(fill[size_t(12 + i)].y, triangle[i].y, 1e-4f) << i;
    }
    // Particles meet the slope: the empty cells under it collide.
    EXPECT_EQ(world->cellInfo(16, 20).mCollisionStatus, World::CS_EDGE);
}

TEST_F(WorldMeshingTest, AMeshLargerThanTheUsualBufferIsKeptWhole)
{
    // A checkerboard of rock and rock highlight: 512 single-cell quads of
    // each in the first block, 3072 vertices, twice the usual 1500.
    std::string map;
    for (int y = 0; y < 40; ++y)
    {
        for (int x = 0; x < 40; ++x)
        {
            map += (x + y) % 2 == 0 ? 'R' : 'H';
        }
        map += "\n";
    }
    auto world = load(map);
    EXPECT_EQ(fillCount(*world, 0, 0, MT_ROCK), 512 * 6);
    EXPECT_EQ(fillCount(*world, 0, 0, MT_ROCK_HILIGHT), 512 * 6);
    EXPECT_EQ(world->mFillVBOs->at(0, 0).at(MT_ROCK).mFillVertices.size(), 3072u);
    EXPECT_EQ(edgeCount(*world, 0, 0, MT_ROCK), 0);
}

TEST_F(WorldMeshingTest, AnEmptyBlockColumnMeshesToNothing)
{
    auto world = load(floorMap(64, 40, 10));
    ASSERT_EQ(world->mVisBlockGrid->mCellsX, 3);
    for (int by = 0; by < 2; ++by)
    {
        EXPECT_EQ(fillCount(*world, 2, by, MT_DIRT), 0);
        EXPECT_EQ(edgeCount(*world, 2, by, MT_DIRT), 0);
        EXPECT_GT(fillCount(*world, 1, by, MT_DIRT), 0);
    }
}

TEST_F(WorldMeshingTest, ACellNearABlockEdgeFlagsItsNeighbours)
{
    // 90 x 90 cells: 3 x 3 blocks, the last of each row and column the
    // last block (no neighbour beyond it).
    auto world = load(floorMap(90, 90, 0, '.'));
    struct Case
    {
        GridCell cell;
        std::set<std::pair<int, int>> blocks;
    };
    const Case cases[] = {
        {{43, 43}, {{1, 1}}},
        {{42, 43}, {{1, 1}, {0, 1}}}, // 10 columns into the block
        {{32, 43}, {{1, 1}, {0, 1}}},
        {{53, 43}, {{1, 1}}},         // 11 columns before the next block
        {{54, 43}, {{1, 1}, {2, 1}}}, // 10 before it
        {{43, 32}, {{1, 1}, {1, 0}}},
        {{43, 54}, {{1, 1}, {1, 2}}},
        {{32, 32}, {{1, 1}, {0, 1}, {1, 0}, {0, 0}}}, // a corner flags four
        {{63, 63}, {{1, 1}, {2, 1}, {1, 2}, {2, 2}}},
        {{88, 43}, {{2, 1}}}, // the last block column has no right neighbour
        {{5, 5}, {{0, 0}}},   // nor has the first a left one
    };
    for (const Case& c : cases)
    {
        std::fill(world->mVisBlockDirty->mData.begin(), world->mVisBlockDirty->mData.end(), 0);
        world->_flagCellForRedraw(c.cell);
        std::set<std::pair<int, int>> flagged;
        for (int by = 0; by < 3; ++by)
        {
            for (int bx = 0; bx < 3; ++bx)
            {
                if (world->mVisBlockDirty->at(bx, by) != 0)
                {
                    flagged.insert({bx, by});
                }
            }
        }
        EXPECT_EQ(flagged, c.blocks) << c.cell.mX << "," << c.cell.mY;
    }
}

TEST_F(WorldMeshingTest, OnlyDirtyBlocksAreRebuilt)
{
    auto world = load(floorMap(70, 40, 20));
    std::fill(world->mVisBlockDirty->mData.begin(), world->mVisBlockDirty->mData.end(), 0);
    // A marker in a clean block shows whether it was meshed again.
    world->mFillVBOs->at(2, 1).at(MT_DIRT).mVertexCount = 999;

    // Dig a 4 x 4 pit into the middle of the first block's floor.
    for (int x = 10; x < 14; ++x)
    {
        for (int y = 20; y < 24; ++y)
        {
            world->_clearCell(GridCell{x, y});
        }
    }
    EXPECT_EQ(world->mVisBlockDirty->at(0, 0), 1);
    EXPECT_EQ(world->mVisBlockDirty->at(1, 0), 0);
    const int before = fillCount(*world, 0, 0, MT_DIRT);
    world->createPolygonsForGrid();
    EXPECT_GT(fillCount(*world, 0, 0, MT_DIRT), before);
    EXPECT_EQ(fillCount(*world, 2, 1, MT_DIRT), 999);
    // The pit's floor now collides.
    EXPECT_EQ(world->cellInfo(11, 24).mCollisionStatus, World::CS_EDGE);
    EXPECT_TRUE(world->mFillVBOs->at(0, 0).at(MT_DIRT).mUploadPending);
}

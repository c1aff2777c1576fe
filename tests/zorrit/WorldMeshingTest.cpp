// Meshing the sibling terrain: quads, the strip walker's polylines and
// collision segments, and a large busy level meshed without faults.

#include "ZorritWorldSupport.h"

#include "Utilities/Random.h"

namespace ZorritWorldTest
{

namespace
{

using MeshingTest = WorldFixture;

std::string filled(int width, int height, char c)
{
    std::string map;
    for (int y = 0; y < height; ++y)
    {
        map += std::string(size_t(width), c) + "\n";
    }
    return map;
}

TEST_F(MeshingTest, AFullDirtBlockIsOneQuadAndAnAbsentMaterialNothing)
{
    auto world = load(filled(64, 64, '#'));
    const auto& fills = world->mFillBuffers->at(0, 0);
    ASSERT_EQ(fills.count(MT_DIRT), 1u);
    EXPECT_EQ(fills.at(MT_DIRT).mVertexCount, 6);
    const auto& v = fills.at(MT_DIRT).mVertices;
    ASSERT_EQ(v.size(), 6u);
    // (left, top) twice, (left, bottom), (right, top), (right, bottom) twice
    // over the block's 32 x 32 cells of 0.8.
    const Vector2 topLeft = world->mGrid->mOrigin;
    const float expected[6][2] = {{0, 0}, {0, 0}, {0, -25.6f}, {25.6f, 0}, {25.6f, -25.6f}, {25.6f, -25.6f}};
    for (size_t i = 0; i < 6; ++i)
    {
        EXPECT_NEAR(v[i].x, topLeft.x + expected[i][0], 1e-4f) << i;
        EXPECT_NEAR(v[i].y, topLeft.y + expected[i][1], 1e-4f) << i;
    }
    EXPECT_EQ(fills.at(MT_ROCK).mVertexCount, 0);
    EXPECT_EQ(fills.at(MT_ICE).mVertexCount, 0);
    EXPECT_EQ(sizeof(PositionTwoTextureColorVert), 28u);
}

TEST_F(MeshingTest, AStraightSurfaceIsATwoPointPolylineWithItsSegmentsInItsCells)
{
    auto world = load(rows({"............", "............", "............", "............", "############",
                            "############", "############", "############"}));
    const Vector2 topLeft = world->mGrid->mOrigin;
    // The surface's outline: one strip from its left corner to its right.
    std::vector<PositionTwoTextureColorVert> fill;
    std::vector<PositionTwoTextureColorVert> edge;
    world->_processSmoothingStrips(World::SAME_DEFAULT, GridCell{0, 0}, GridCell{12, 8}, MT_DIRT,
                                   GameKit::EDGE_SMOOTHING, fill, edge, GameKit::STRIP_OUTLINE, -1);
    ASSERT_EQ(world->mStripPolyline.size(), 2u);
    EXPECT_NEAR(world->mStripPolyline[0].x, topLeft.x, 1e-4f);
    EXPECT_NEAR(world->mStripPolyline[1].x, topLeft.x + 9.6f, 1e-4f);
    for (const Vector2& p : world->mStripPolyline)
    {
        EXPECT_NEAR(p.y, topLeft.y - 3.2f, 1e-4f);
    }
    EXPECT_EQ(edge.size(), 6u);
    EXPECT_TRUE(fill.empty());

    // The load's collision pass left the surface segment in the top row of
    // dirt; the cells below point at the edge cell above them.
    for (int x = 0; x < 12; ++x)
    {
        const World::MaterialInfo& top = world->cellInfo(x, 4);
        EXPECT_EQ(top.mCollisionStatus, World::CS_EDGE) << x;
        EXPECT_NEAR(top.mSegmentStart.y, topLeft.y - 3.2f, 1e-4f) << x;
        EXPECT_NEAR(top.mSegmentEnd.y, topLeft.y - 3.2f, 1e-4f) << x;
        EXPECT_EQ(top.mSegmentMaterial, MT_DIRT);
        EXPECT_EQ(world->cellInfo(x, 5).mCollisionStatus, World::CS_INSIDE) << x;
        EXPECT_EQ(world->cellInfo(x, 5).mClosestEdgeIndex, 4 * 12 + x) << x;
        EXPECT_EQ(world->cellInfo(x, 7).mClosestEdgeIndex, -1) << x;
    }
}

TEST_F(MeshingTest, ACellCrossedTwiceKeepsTheSegmentNearestItsMiddle)
{
    auto world = load(filled(6, 6, '.'));
    const GridCell cell{2, 2};
    const Vector2 c = world->mGrid->getCellPos(cell);
    struct Offer
    {
        Vector2 a;
        Vector2 b;
        bool kept;
    };
    // The point of each segment nearest the centre: at t = 0.1, then 0.5,
    // then 0.3.
    const Offer offers[] = {
        {c + Vector2(-0.1f, 0.2f), c + Vector2(0.9f, 0.2f), true},
        {c + Vector2(-0.5f, 0.1f), c + Vector2(0.5f, 0.1f), true},
        {c + Vector2(-0.3f, 0.0f), c + Vector2(0.7f, 0.0f), false},
    };
    Vector2 expectedStart;
    for (const Offer& o : offers)
    {
        world->_considerOutlineForCollision(cell, o.a, o.b, MT_ROCK);
        if (o.kept)
        {
            expectedStart = o.a;
        }
        EXPECT_EQ(world->cellInfo(2, 2).mCollisionStatus, World::CS_EDGE);
        EXPECT_EQ(world->cellInfo(2, 2).mSegmentStart, expectedStart);
    }
}

TEST_F(MeshingTest, StairStepsAreCutIntoSlopesFilledLikeTheFill)
{
    // A staircase of one-cell steps in dirt: the cut corners become fill
    // triangles (five vertices each), and the outline runs along the cuts
    // with fewer points than the stair has corners.
    auto world = load(rows({"..........", "..........", "..........", "#.........", "##........", "###.......",
                            "####......", "#####.....", "######....", "##########", "##########"}));
    std::vector<PositionTwoTextureColorVert> fill;
    std::vector<PositionTwoTextureColorVert> edge;
    world->_processSmoothingStrips(World::SAME_DEFAULT, GridCell{0, 0}, GridCell{10, 11}, MT_DIRT,
                                   GameKit::EDGE_SMOOTHING, fill, edge,
                                   GameKit::STRIP_TRIANGLES | GameKit::STRIP_OUTLINE, -1);
    EXPECT_FALSE(fill.empty());
    EXPECT_EQ(fill.size() % 5, 0u);
    EXPECT_GE(world->mStripPolyline.size(), 2u);
    EXPECT_LT(world->mStripPolyline.size(), 8u);
}

TEST_F(MeshingTest, ABusyLevelMeshesAndRemeshesWithinItsGrid)
{
    // Random terrain of every material at the play size: every strip stays in
    // the grid and the scratch ring (the sanitizer build checks the reads).
    Kestovar::Random random(7);
    const char kinds[] = {'.', '.', '.', '#', '#', '#', 'R', 'I', 'A', 'C', 'X', 'w', 's', 'o', 'h', 'c'};
    std::string map;
    for (int y = 0; y < 120; ++y)
    {
        for (int x = 0; x < 90; ++x)
        {
            // Blobs rather than noise: a kind per 3 x 3 patch, some noise.
            const int patch = ((x / 3) * 31 + (y / 3) * 17 + int(random.next() % 5)) % int(sizeof(kinds));
            map += kinds[patch];
        }
        map += "\n";
    }
    auto world = load(map);
    ASSERT_TRUE(world->isLevelLoaded());
    for (int i = 0; i < 20; ++i)
    {
        const Vector2 p = world->mGrid->getCellPos(GridCell{int(random.next() % 90), int(random.next() % 120)});
        world->_clearMaterialInCapsule(p, p + Vector2(3.0f, -2.0f), 3.0f, {MT_DIRT}, false, true);
        world->createPolygonsForGrid();
        std::fill(world->mBlockDirtyFlags->mData.begin(), world->mBlockDirtyFlags->mData.end(), 0);
    }
    int vertices = 0;
    for (const auto& block : world->mFillBuffers->mData)
    {
        for (const auto& [material, data] : block)
        {
            vertices += data.mVertexCount;
        }
    }
    EXPECT_GT(vertices, 0);
}

} // namespace

} // namespace ZorritWorldTest

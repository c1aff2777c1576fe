// Digging and material editing: the capsule a finger clears, the blocks it
// re-meshes, dried fluid plopped onto the grid, imprints, algae areas and the
// exposure of buried collectibles.

#include "WorldFrameSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

using namespace WorldTest;

namespace
{

using WorldDiggingTest = WorldFixture;

// A block of soil `width` x `height` cells with two empty rows above it.
std::string soil(int width, int height)
{
    std::string map;
    for (int y = 0; y < height; ++y)
    {
        map += std::string(size_t(width), y < 2 ? '.' : '#') + "\n";
    }
    return map;
}

// Distance from a point to the segment a-b.
float distanceToSegment(const Vector2& p, const Vector2& a, const Vector2& b)
{
    const Vector2 d = b - a;
    const float length = d.length();
    if (length < 1e-8f)
    {
        return (p - a).length();
    }
    const Vector2 u = d * (1.0f / length);
    const float t = std::clamp((p - a).dot(u), 0.0f, length);
    return (p - (a + u * t)).length();
}

} // namespace

TEST_F(WorldDiggingTest, ADragClearsTheSoilWithinTheFingerOfItsPath)
{
    struct Case
    {
        const char* what;
        Vector2 from, to; // in cells
    };
    const Case cases[] = {
        {"a tap is a disc", {20, 12}, {20, 12}},
        {"a level drag", {8, 10}, {30, 10}},
        {"a slanted drag", {10, 20}, {28, 6}},
        {"a drag past the grid's edge clears what is inside", {-5, 8}, {6, 8}},
    };
    for (const Case& c : cases)
    {
        auto world = load(soil(40, 30));
        const std::string before = materialMap(*world);
        const Vector2 a = world->mGrid->mOrigin + Vector2(c.from.x * 0.8f, -c.from.y * 0.8f);
        const Vector2 b = world->mGrid->mOrigin + Vector2(c.to.x * 0.8f, -c.to.y * 0.8f);
        world->handleTouchDown(1, a);
        world->handleTouchMoved(1, b, a);
        world->preUpdate(PhysicsUpdateRate);
        for (int y = 0; y < world->getRows(); ++y)
        {
            for (int x = 0; x < world->getColumns(); ++x)
            {
                const bool wasSoil = before[size_t(y * 41 + x)] == '#';
                // A tap clears a disc at a; the move clears the capsule a-b.
                const float distance = distanceToSegment(cellCentre(*world, x, y), a, b);
                const bool inside = distance * distance < TOUCH_RADIUS * TOUCH_RADIUS;
                const int material = world->cellInfo(x, y).mMaterial;
                EXPECT_EQ(material, wasSoil && !inside ? MT_DIRT : MT_EMPTY) << c.what << ": cell " << x << "," << y;
            }
        }
        EXPECT_EQ(world->mDigTouchId, 1) << c.what;
    }
}

TEST_F(WorldDiggingTest, TheFingerClearsSoilOnlyAndReportsWhatItCleared)
{
    auto world = load(rows({
        "..............",
        "..............",
        "..####RRRRAA..",
        "..####RRRRAA..",
        "..####RRRRAA..",
        "..####RRRRAA..",
        "..............",
    }));
    const std::string before = materialMap(*world);
    // Over rock and algae the finger clears nothing.
    EXPECT_TRUE(world->_clearMaterialInCapsule(cellCentre(*world, 9, 3), cellCentre(*world, 11, 3)).empty());
    EXPECT_EQ(materialMap(*world), before);
    EXPECT_EQ(world->mRockScrapeTimer, 0.0f);

    const std::vector<MaterialType> soilOnly =
        world->_clearMaterialInCapsule(cellCentre(*world, 3, 3), cellCentre(*world, 8, 3));
    EXPECT_EQ(soilOnly, std::vector<MaterialType>{MT_DIRT});
    EXPECT_TRUE(world->mDigStarted);

    // An explosion's list clears rock too, each material reported once, in
    // the order met; rock sets the scrape timer.
    const std::vector<MaterialType> blast = world->_clearMaterialInCapsule(
        cellCentre(*world, 4, 4), cellCentre(*world, 11, 4), 2.0f, {MT_DIRT, MT_ROCK, MT_ALGAE}, false, true, true);
    EXPECT_EQ(blast, (std::vector<MaterialType>{MT_ROCK, MT_ALGAE}));
    EXPECT_FLOAT_EQ(world->mRockScrapeTimer, 0.25f);
}

// A radius of any size reaches at most the whole grid: the largest ones
// clear every listed cell, a radius of no size clears nothing.
TEST_F(WorldDiggingTest, ARadiusBeyondTheGridClearsTheWholeGrid)
{
    const std::string level = rows({
        "..............",
        "..............",
        "..####RRRR....",
        "..####RRRR....",
        "..####RRRR....",
        "..####RRRR....",
        "..............",
    });
    const std::string empty(level.size(), '.');
    struct Case
    {
        float radius;
        bool clears;
    };
    for (const Case c : {Case{2147483648.0f, true}, Case{1e38f, true}, Case{std::numeric_limits<float>::max(), true},
                         Case{std::numeric_limits<float>::infinity(), true},
                         Case{std::numeric_limits<float>::quiet_NaN(), false}, Case{0.0f, false}})
    {
        SCOPED_TRACE(c.radius);
        auto world = load(level);
        const std::string before = materialMap(*world);
        ASSERT_NE(before.find('#'), std::string::npos);
        ASSERT_NE(before.find('R'), std::string::npos);
        const Vector2 at = cellCentre(*world, 0, 0);
        const std::vector<MaterialType> cleared =
            world->_clearMaterialInCapsule(at, at, c.radius, {MT_DIRT, MT_ROCK}, false, false, false);
        std::string after = materialMap(*world);
        std::replace(after.begin(), after.end(), '\n', '.');
        EXPECT_EQ(
            after, c.clears ? empty : [&] {
                std::string kept = before;
                std::replace(kept.begin(), kept.end(), '\n', '.');
                return kept;
            }());
        EXPECT_EQ(cleared.size(), c.clears ? 2u : 0u);
    }
}

TEST_F(WorldDiggingTest, SnappingMovesTheEndsToTheNearestCellCorners)
{
    auto world = load(soil(20, 12));
    // A point a little right of and below a corner: radius 0.5 around the
    // corner clears the four cells that meet there and nothing else.
    const Vector2 corner = world->mGrid->mOrigin + Vector2(8 * 0.8f, -6 * 0.8f);
    const Vector2 near = corner + Vector2(0.3f, -0.2f);
    world->_clearMaterialInCapsule(near, near, 0.6f, {MT_DIRT}, false, false, false, true);
    for (int y = 4; y <= 7; ++y)
    {
        for (int x = 6; x <= 9; ++x)
        {
            const bool meeting = (x == 7 || x == 8) && (y == 5 || y == 6);
            EXPECT_EQ(world->cellInfo(x, y).mMaterial, meeting ? MT_EMPTY : MT_DIRT) << x << "," << y;
        }
    }
}

TEST_F(WorldDiggingTest, ADragReMeshesTheBlocksItTouchedOnly)
{
    // 96 x 96 cells: 3 x 3 blocks of 32 (and an empty fourth row and column).
    auto world = load(soil(96, 96), 96);
    const auto forgetUploads = [&] {
        for (auto* vbos : {world->mFillVBOs.get(), world->mEdgeVBOs.get()})
        {
            for (auto& block : vbos->mData)
            {
                for (auto& entry : block)
                {
                    entry.second.mUploadPending = false;
                }
            }
        }
    };
    const auto remeshed = [&](int bx, int by) {
        for (const auto& entry : world->mFillVBOs->at(bx, by))
        {
            if (entry.second.mUploadPending)
            {
                return true;
            }
        }
        return false;
    };
    struct Case
    {
        const char* what;
        Vector2 from, to; // cells
        std::vector<GridCell> blocks;
    };
    const Case cases[] = {
        {"the middle of block (1, 1)", {47, 47}, {49, 49}, {{1, 1}}},
        {"the last ten columns of block (1, 1) also re-mesh block (2, 1)", {58, 48}, {60, 48}, {{1, 1}, {2, 1}}},
        {"the first rows of block (1, 1) also re-mesh block (1, 0)", {48, 36}, {50, 36}, {{1, 0}, {1, 1}}},
    };
    for (const Case& c : cases)
    {
        forgetUploads();
        const Vector2 a = world->mGrid->getCellPos(GridCell{int(c.from.x), int(c.from.y)});
        const Vector2 b = world->mGrid->getCellPos(GridCell{int(c.to.x), int(c.to.y)});
        world->handleTouchDown(7, a);
        world->handleTouchMoved(7, b, a);
        world->handleTouchUp(7, b);
        world->preUpdate(PhysicsUpdateRate);
        world->postUpdate(PhysicsUpdateRate);
        for (int by = 0; by < 4; ++by)
        {
            for (int bx = 0; bx < 4; ++bx)
            {
                const bool expected = std::find(c.blocks.begin(), c.blocks.end(), GridCell{bx, by}) != c.blocks.end();
                EXPECT_EQ(remeshed(bx, by), expected) << c.what << ": block " << bx << "," << by;
            }
        }
    }
    // The next frame starts with no block flagged.
    world->preUpdate(PhysicsUpdateRate);
    for (int flag : world->mVisBlockDirty->mData)
    {
        EXPECT_EQ(flag, 0);
    }
}

TEST_F(WorldDiggingTest, APlopFillsTheEmptyCellsAroundAndSupportedOnesFurther)
{
    auto world = load(emptyMap(11, 10));
    paint(*world, rows({
                      "...........",
                      "...........",
                      "...........",
                      "........R..",
                      "........R..",
                      "........R..",
                      "........R..",
                      "..RRRRRRR..",
                      "..RRRRRRR..",
                      "..RRRRRRR..",
                  }));
    // Around (5, 5) every empty cell; two away only where the cell beyond is
    // solid: (7, 3) to (7, 6) against the rock column, nothing on the left.
    world->_plopOntoGrid3x3(MT_DIRT, 5, 5);
    EXPECT_EQ(materialMap(*world), rows({
                                       "...........",
                                       "...........",
                                       "...........",
                                       ".......#R..",
                                       "....####R..",
                                       "....####R..",
                                       "....####R..",
                                       "..RRRRRRR..",
                                       "..RRRRRRR..",
                                       "..RRRRRRR..",
                                   }));
    EXPECT_EQ(world->mVisBlockDirty->at(0, 0), 1);
}

TEST_F(WorldDiggingTest, AnImprintFillsTheCellsInsideAnObjectsShape)
{
    auto world = load(emptyMap(10, 8));
    auto* box = new RecordingObject(IOT_PLAIN, cellCentre(*world, 4, 4), 1.3f);
    world->mObjects.push_back(box);
    world->cellInfo(4, 4).mMaterial = MT_ROCK;
    world->_fillMaterialGridUsingObjectShape(box, MT_DIRT, false);
    // Cells 3..5 have their centres inside the 2.6-wide square.
    EXPECT_EQ(materialMap(*world), rows({
                                       "..........",
                                       "..........",
                                       "..........",
                                       "...###....",
                                       "...#R#....",
                                       "...###....",
                                       "..........",
                                       "..........",
                                   }));
    world->_fillMaterialGridUsingObjectShape(box, MT_DIRT, true);
    EXPECT_EQ(world->cellInfo(4, 4).mMaterial, MT_DIRT);
}

TEST_F(WorldDiggingTest, AnAlgaeHiderTakesCellsUntilItIsFull)
{
    auto world = load(emptyMap(10, 8));
    auto* hider = new RecordingObject(IOT_ALGAE_HIDER, cellCentre(*world, 4, 4), 1.3f);
    hider->algaeRoom = 5;
    world->mObjects.push_back(hider);
    world->_addAlgaeHiderAlgaeDots(hider);
    // Rows from the bottom: (3..5, 5) fill, then (3, 4) and (4, 4); the call
    // for (5, 4) finds the hider full and that cell stays empty.
    ASSERT_EQ(hider->algae.size(), 5u);
    int algae = 0;
    for (int y = 0; y < world->getRows(); ++y)
    {
        for (int x = 0; x < world->getColumns(); ++x)
        {
            algae += world->cellInfo(x, y).mMaterial == MT_ALGAE ? 1 : 0;
        }
    }
    EXPECT_EQ(algae, 5);
    EXPECT_EQ(world->mAlgaeDots.size(), 5u);
    EXPECT_EQ(world->cellInfo(5, 4).mMaterial, MT_EMPTY);
}

TEST_F(WorldDiggingTest, DiggingTellsABuriedCollectibleHowFarItIsUncovered)
{
    auto world = load(soil(30, 20));
    auto* collectible = new RecordingObject(IOT_COLLECTIBLE, cellCentre(*world, 15, 10), 1.0f);
    world->mObjects.push_back(collectible);
    collectible->exposed = -1;
    // Digging beside it still asks; nothing of it is open yet.
    world->_clearMaterialInCapsule(cellCentre(*world, 15, 5), cellCentre(*world, 15, 5));
    EXPECT_EQ(collectible->exposed, 0);
    // The finger reaches the top row of its cells.
    world->_clearMaterialInCapsule(cellCentre(*world, 15, 6), cellCentre(*world, 15, 6));
    EXPECT_EQ(collectible->exposed, 1);
    world->_clearMaterialInCapsule(cellCentre(*world, 15, 10), cellCentre(*world, 15, 10));
    EXPECT_EQ(collectible->exposed, 2);

    // A shape that holds no cell centre counts as uncovered at once.
    auto* tiny = new RecordingObject(IOT_COLLECTIBLE, cellCentre(*world, 5, 15) + Vector2(0.4f, 0.4f), 0.05f);
    world->mObjects.push_back(tiny);
    world->_collectibleIsRevealedCheck(tiny);
    EXPECT_EQ(tiny->exposed, 2);
}

TEST_F(WorldDiggingTest, MovingTheRoomMovesTheCharactersSpout)
{
    auto world = load(soil(20, 10));
    auto* spout = new RecordingObject(IOT_SPOUT, Vector2::Zero, 0.5f);
    spout->setName("TOBBEL_SPOUT");
    auto* other = new RecordingObject(IOT_SPOUT, Vector2::Zero, 0.5f);
    world->mObjects.push_back(spout);
    world->mObjects.push_back(other);
    world->setRoomPosition(Vector2(3.0f, 2.0f));
    EXPECT_EQ(world->mRoomPosition, Vector2(3.0f, 2.0f));
    EXPECT_EQ(spout->getWorldPosition(), Vector2(3.0f, 2.0f) + TOBBEL_SPOUT_OFFSET);
    EXPECT_EQ(other->getWorldPosition(), Vector2::Zero);
}

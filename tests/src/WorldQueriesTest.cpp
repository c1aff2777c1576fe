// Terrain queries: ring and path searches, the material at or near a
// position and the ray cast against objects and terrain.

#include "WorldTestSupport.h"

#include "Interactive/InteractiveObject.h"

#include <gtest/gtest.h>

using namespace WorldTest;

namespace
{

// Runs the world's searches, material lookups and ray cast against a 16 x 12 level that starts
// empty. Each test writes materials or statuses straight into cells, asks a query and compares the
// answer; no frame is played, so the cells hold just what the test wrote. Grid searches that find
// nothing return their start cell, while the ray cast returns false and still fills its results.
// Cells are 0.8 wide with row 0 at the top, and the expected distances follow from that. The
// helpers below supply an object for the ray to hit and a filter that makes the ray ignore
// objects.
class WorldQueriesTest : public WorldFixture
{
protected:
    // An empty 16 x 12 level whose cells the tests set by hand.
    void SetUp() override
    {
        WorldFixture::SetUp();
        std::string map;
        for (int y = 0; y < 12; ++y)
        {
            map += std::string(16, '.') + "\n";
        }
        mWorld = load(map);
    }

    void set(int x, int y, int material) { mWorld->cellInfo(x, y).mMaterial = uint8_t(material); }
    Vector2 centre(int x, int y) const { return mWorld->mGrid->getCellPos(GridCell{x, y}); }

    std::unique_ptr<World> mWorld;
};

// A square object around a point.
InteractiveObject* squareObject(const Vector2& middle, float half)
{
    auto* object = new InteractiveObject();
    // World coordinates, corner by corner around the square. Shape and bounds are both filled by
    // hand here, so they must describe the same square.
    object->mWorldShapes.push_back({middle + Vector2(-half, -half), middle + Vector2(half, -half),
                                    middle + Vector2(half, half), middle + Vector2(-half, half)});
    object->mBounds = Kestovar::AABB(middle - Vector2(half, half), middle + Vector2(half, half));
    return object;
}

// An object filter that skips everything and counts what it saw.
struct SkipAll : Kestovar::Callback
{
    // Holds a reference, so the count stays readable in the test after the filter has been handed
    // over to a shared pointer.
    explicit SkipAll(int& seen) : mSeen(seen) {}
    void invoke(void* data) override
    {
        auto* filter = static_cast<World::RaycastFilterParameters*>(data);
        ++mSeen;
        // The answer goes back through the parameters: a set mSkip makes the ray pass this object
        // by.
        filter->mSkip = true;
    }
    int& mSeen;
};

TEST_F(WorldQueriesTest, RingSearchesGoOutwardsTopRowFirstRightBeforeLeft)
{
    struct Case
    {
        const char* what;
        std::vector<GridCell> targets;
        int radius;
        GridCell expected;
    };
    // Ring r is the square of cells r away from the start: ring 1 spans columns 5 to 7 and rows 5
    // to 7. The radius itself is not reached: (11, 6) lies in ring 11 - 6 = 5, found with radius 8
    // but missed with radius 5, which gives back (6, 6).
    const GridCell start{6, 6};
    const Case cases[] = {
        {"the top row comes first", {{5, 5}, {7, 6}}, 8, {5, 5}},
        {"straight up before the corners", {{7, 5}, {6, 5}}, 8, {6, 5}},
        {"right before left", {{5, 6}, {7, 6}}, 8, {7, 6}},
        {"sides before the bottom row", {{6, 7}, {5, 6}}, 8, {5, 6}},
        {"a nearer ring wins", {{6, 4}, {7, 7}}, 8, {7, 7}},
        {"found at ring 5", {{11, 6}}, 8, {11, 6}},
        {"the radius argument limits", {{11, 6}}, 5, {6, 6}},
        {"a large radius reaches ring 6", {{6, 0}}, 20, {6, 0}},
        {"nothing: the cell itself", {}, 8, {6, 6}},
    };
    for (const Case& c : cases)
    {
        // Targets of the case before would otherwise still be found.
        for (int y = 0; y < 12; ++y)
        {
            for (int x = 0; x < 16; ++x)
            {
                set(x, y, MT_EMPTY);
            }
        }
        for (const GridCell& t : c.targets)
        {
            set(t.mX, t.mY, MT_COAL);
        }
        EXPECT_EQ(mWorld->_getClosestGridCell(start, c.radius, MT_COAL), c.expected) << c.what;
    }
    // Ring 7 reaches row 0 from row 7; ring 8 is never searched.
    set(6, 0, MT_EMPTY);
    set(15, 7, MT_COAL); // 9 columns away
    // Coal 15 - 6 = 9 columns away stays out of reach although the radius asked for is 20.
    EXPECT_EQ(mWorld->_getClosestGridCell(GridCell{6, 7}, 20, MT_COAL), (GridCell{6, 7}));
    set(13, 7, MT_COAL); // 7 columns away
    EXPECT_EQ(mWorld->_getClosestGridCell(GridCell{6, 7}, 20, MT_COAL), (GridCell{13, 7}));
}

TEST_F(WorldQueriesTest, TheStatusSearchLooksAtTheEightNeighboursOnly)
{
    mWorld->cellInfo(4, 4).mCollisionStatus = World::CS_EDGE;
    EXPECT_EQ(mWorld->_getClosestGridCellFromColStatus(GridCell{5, 5}, 2, World::CS_EDGE), (GridCell{4, 4}));
    // From (6, 6) the marked cell is two away on both axes, so even radius 8 does not find it.
    EXPECT_EQ(mWorld->_getClosestGridCellFromColStatus(GridCell{6, 6}, 8, World::CS_EDGE), (GridCell{6, 6}));
}

TEST_F(WorldQueriesTest, ThePathSearchStepsAlongTheLine)
{
    struct Case
    {
        const char* what;
        GridCell from, to, target;
        GridCell expected;
    };
    // From (0, 0) to (3, 1) the line is at height 2/3 in column 2, which rounds to row 1: (2, 1)
    // is visited and (2, 0) is not. In the ten-step case the rock is twelve columns along, so the
    // start comes back.
    const Case cases[] = {
        {"on a row", {0, 0}, {10, 0}, {4, 0}, {4, 0}},
        {"the end cell counts", {0, 0}, {6, 0}, {6, 0}, {6, 0}},
        {"at most ten steps", {0, 1}, {15, 1}, {12, 1}, {0, 1}},
        {"rounded to the nearer cell", {0, 0}, {3, 1}, {2, 1}, {2, 1}},
        {"a cell the line passes beside", {0, 0}, {3, 1}, {2, 0}, {0, 0}},
        {"from equals to", {5, 5}, {5, 5}, {5, 5}, {5, 5}},
    };
    for (const Case& c : cases)
    {
        for (int x = 0; x < 16; ++x)
        {
            for (int y = 0; y < 12; ++y)
            {
                set(x, y, MT_EMPTY);
            }
        }
        set(c.target.mX, c.target.mY, MT_ROCK);
        EXPECT_EQ(mWorld->_getClosestGridCellAlongPath(c.from, c.to, MT_ROCK), c.expected) << c.what;
    }
}

TEST_F(WorldQueriesTest, MaterialAtAndNearAPosition)
{
    set(3, 2, MT_ROCK);
    EXPECT_EQ(mWorld->getMaterialForPosition(centre(3, 2)), MT_ROCK);
    // Half a cell is 0.4, so an offset of 0.39 on both axes is still inside (3, 2).
    EXPECT_EQ(mWorld->getMaterialForPosition(centre(3, 2) + Vector2(0.39f, -0.39f)), MT_ROCK);
    EXPECT_EQ(mWorld->getMaterialForPosition(centre(4, 2)), MT_EMPTY);
    set(0, 0, MT_DIRT);
    EXPECT_EQ(mWorld->getMaterialForPosition(Vector2(-100.0f, 100.0f)), MT_DIRT); // clamped to the corner

    // The whole square of cells around the position counts, not only the
    // disc: (6, 6) is diagonal to (5, 5), farther than the radius.
    set(6, 6, MT_COAL);
    // The diagonal neighbour is 0.8 * 1.41 = 1.13 away, yet it counts.
    EXPECT_TRUE(mWorld->_isMaterialInCircle(centre(5, 5), 0.8f, MT_COAL));
    EXPECT_FALSE(mWorld->_isMaterialInCircle(centre(5, 5), 0.0f, MT_COAL));
    set(5, 5, MT_COAL);
    // A radius of zero covers no cell, not even the one holding the position.
    EXPECT_FALSE(mWorld->_isMaterialInCircle(centre(5, 5), 0.0f, MT_COAL));
    EXPECT_FALSE(mWorld->_isMaterialInCircle(centre(9, 5), 0.8f, MT_COAL));
    // A radius of 2.4 is three cells, just enough to get from column 9 to the coal in column 6.
    EXPECT_TRUE(mWorld->_isMaterialInCircle(centre(9, 5), 2.4f, MT_COAL));
}

TEST_F(WorldQueriesTest, TheRayCastHitsTerrainAndObjects)
{
    set(8, 5, MT_ROCK);
    set(10, 5, MT_DIRT);
    const Vector2 from = centre(2, 5);
    const Vector2 to = centre(14, 5);
    // Twelve cells, 9.6. The rock is 6 * 0.8 = 4.8 along the ray and the dirt 8 * 0.8 = 6.4.
    const float length = (to - from).length();
    std::vector<MaterialType> none;
    World::RaycastResults results;

    ASSERT_TRUE(mWorld->raycast(from, to, 0.0f, Kestovar::SharedPtr<Kestovar::Callback>(), none, results));
    EXPECT_EQ(results.mHitMaterial, MT_ROCK);
    EXPECT_EQ(results.mObject, nullptr);
    // A terrain hit is reported at the centre of the cell, not at its near face.
    EXPECT_FLOAT_EQ(results.mPoint.x, centre(8, 5).x);
    EXPECT_NEAR(results.mDistance, 6 * 0.8f, 1e-4f);

    // Materials passed through, and terrain nearer than the minimum, are
    // ignored.
    std::vector<MaterialType> rock{MT_ROCK};
    ASSERT_TRUE(mWorld->raycast(from, to, 0.0f, Kestovar::SharedPtr<Kestovar::Callback>(), rock, results));
    EXPECT_EQ(results.mHitMaterial, MT_DIRT);
    // The minimum of 5.0 lies between the rock at 4.8 and the dirt at 6.4.
    ASSERT_TRUE(mWorld->raycast(from, to, 5.0f, Kestovar::SharedPtr<Kestovar::Callback>(), none, results));
    EXPECT_EQ(results.mHitMaterial, MT_DIRT);
    std::vector<MaterialType> both{MT_ROCK, MT_DIRT};
    EXPECT_FALSE(mWorld->raycast(from, to, 0.0f, Kestovar::SharedPtr<Kestovar::Callback>(), both, results));
    // A miss leaves a distance just longer than the ray and resets the material, so nothing of the
    // dirt hit remains in the reused results.
    EXPECT_NEAR(results.mDistance, length + 0.01f, 1e-4f);
    EXPECT_EQ(results.mHitMaterial, MT_EMPTY);

    // An object before the rock is hit first; the terrain beyond its hit
    // point is not looked at.
    InteractiveObject* object = squareObject(centre(6, 5), 0.5f);
    mWorld->mObjects.push_back(object);
    ASSERT_TRUE(mWorld->raycast(from, to, 0.0f, Kestovar::SharedPtr<Kestovar::Callback>(), none, results));
    EXPECT_EQ(results.mObject, object);
    EXPECT_EQ(results.mHitMaterial, MT_EMPTY);
    // An object is hit on its outline, here the left side of the square: 4 * 0.8 - 0.5 = 2.7 from
    // the start, before the rock at 4.8.
    EXPECT_NEAR(results.mPoint.x, centre(6, 5).x - 0.5f, 1e-4f);
    EXPECT_NEAR(results.mDistance, 4 * 0.8f - 0.5f, 1e-4f);

    // A filter that skips every object leaves the terrain.
    int seen = 0;
    ASSERT_TRUE(
        mWorld->raycast(from, to, 0.0f, Kestovar::SharedPtr<Kestovar::Callback>(new SkipAll(seen)), none, results));
    EXPECT_EQ(seen, 1);
    EXPECT_EQ(results.mObject, nullptr);
    EXPECT_EQ(results.mHitMaterial, MT_ROCK);

    // Terrain nearer than the object wins.
    set(4, 5, MT_ROCK);
    // The new rock is 2 * 0.8 = 1.6 away, in front of the object at 2.7.
    ASSERT_TRUE(mWorld->raycast(from, to, 0.0f, Kestovar::SharedPtr<Kestovar::Callback>(), none, results));
    EXPECT_EQ(results.mObject, nullptr);
    EXPECT_FLOAT_EQ(results.mPoint.x, centre(4, 5).x);

    // A ray of no length tests no cell.
    EXPECT_FALSE(
        mWorld->raycast(centre(4, 5), centre(4, 5), 0.0f, Kestovar::SharedPtr<Kestovar::Callback>(), none, results));
}

} // namespace

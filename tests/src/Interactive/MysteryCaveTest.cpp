// Mystery caves in headless levels: the snap to a cell corner, the shared
// rock rectangle, the material painted under a cave, the reveal that reaches
// every cave and spout, the puff schedule of the fade and a spawner's
// sparkles.

#include "../WorldLevelSupport.h"

#include "Interactive/MysteryCave.h"
#include "Progress/GameSettings.h"

#include "Screens/ScreenManager.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

using namespace WorldTest;

class CaveProbe : public Kestovar::Callback
{
public:
    void invoke(void* params) override
    {
        const auto* record = static_cast<const MysteryCaveCallbackParameters*>(params);
        records.push_back(*record);
        if (cave != nullptr)
        {
            fades.push_back(cave->mFade);
        }
    }
    std::vector<MysteryCaveCallbackParameters> records;
    std::vector<float> fades;
    MysteryCave* cave = nullptr;
};

// Rock with a band of air at the top.
std::string rockLevel()
{
    std::string map;
    for (int y = 0; y < 30; ++y)
    {
        map += std::string(30, y < 4 ? '.' : 'R') + "\n";
    }
    return map;
}

ObjectEntry caveAt(const char* name, const char* cell, const char* file = "/Objects/mystery_cave_square.hs")
{
    return {name, cell, {{"Type", "mysterycave"}, {"Filename", file}}};
}

// An object that, in the world's object pass, sends a mysterious spout's
// reveal twice and notes what the screen stack had queued by then.
class RevealingObject : public InteractiveObject
{
public:
    explicit RevealingObject(Spout* spout) { mRecord.mSpout = spout; }
    void update(float) override
    {
        mRecord.mReason = Spout::SPOUT_MYSTERY_REVEAL;
        mWorld->_spoutStateChangeCallback(&mRecord);
        mWorld->_spoutStateChangeCallback(&mRecord);
        queuedDuringStep = Kestovar::ScreenManager::mPrepList.size();
    }
    Spout::SpoutCallbackParameters mRecord;
    size_t queuedDuringStep = 99;
};

class MysteryCaveTest : public LevelFixture
{
protected:
    std::unique_ptr<World> mWorld;
};

TEST_F(MysteryCaveTest, CavesSnapToACellCornerAndShareOneRockRectangle)
{
    mWorld = loadWith(rockLevel(), objectsFile({caveAt("a", "8,10"), caveAt("b", "22,20")}));
    auto* a = find<MysteryCave>(*mWorld, "a");
    auto* b = find<MysteryCave>(*mWorld, "b");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    const Grid& grid = *mWorld->mGrid;
    const Vector2 cell(grid.mCellWidthAbs, grid.mCellHeightAbs);
    const Vector2 placedA = cellCentre(*mWorld, 8, 10);
    const Vector2 placedB = cellCentre(*mWorld, 22, 20);
    // Half a cell off the grid in both directions: to the nearest corner.
    // The shape (where the hole is painted and fluid finds the cave) moves
    // with it.
    for (const auto& [cave, placed] : {std::pair{a, placedA}, std::pair{b, placedB}})
    {
        const Vector2 d = cave->getWorldPosition() - placed;
        EXPECT_NEAR(std::fabs(d.x), 0.5f * cell.x, 1e-4f);
        EXPECT_NEAR(std::fabs(d.y), 0.5f * cell.y, 1e-4f);
        const Vector2 middle = cave->mBounds.getCenter();
        EXPECT_NEAR(middle.x, cave->getWorldPosition().x, 1e-4f);
        EXPECT_NEAR(middle.y, cave->getWorldPosition().y, 1e-4f);
    }
    // One rectangle covering both four-cell squares, centred where the caves
    // lie after the snap, under their covers.
    const Kestovar::Rect& r = MysteryCave::sRockTexCoords;
    const Vector2 atA = a->getWorldPosition();
    const Vector2 atB = b->getWorldPosition();
    const float left = std::min(atA.x, atB.x) - 2.0f * cell.x;
    const float right = std::max(atA.x, atB.x) + 2.0f * cell.x;
    const float bottom = std::min(atA.y, atB.y) - 2.0f * cell.y;
    const float top = std::max(atA.y, atB.y) + 2.0f * cell.y;
    EXPECT_NEAR(r.position.x, left, 1e-4f);
    EXPECT_NEAR(r.position.y, bottom, 1e-4f);
    EXPECT_NEAR(r.size.x, right - left, 1e-4f);
    EXPECT_NEAR(r.size.y, top - bottom, 1e-4f);

    // Destroying a cave ends the picture.
    mWorld.reset();
    EXPECT_EQ(MysteryCave::sRockTexCoords.size, Vector2::Zero);
    EXPECT_FALSE(MysteryCave::sRockTexInit);
}

TEST_F(MysteryCaveTest, TheFirstUpdateAnnouncesTheCaveAndTheWorldPaintsItsMaterial)
{
    struct Case
    {
        const char* file;
        int material; // -1: the rock stays
    };
    for (const Case c : {Case{"/Objects/mystery_cave_square.hs", MT_EMPTY},
                         Case{"/Objects/mystery_dirt_square.hs", MT_DIRT}, Case{"/Objects/mystery_cave_empty.hs", -1}})
    {
        SCOPED_TRACE(c.file);
        mWorld = loadWith(rockLevel(), objectsFile({caveAt("cave", "15,15", c.file)}));
        auto* cave = find<MysteryCave>(*mWorld, "cave");
        ASSERT_NE(cave, nullptr);
        EXPECT_EQ(mWorld->cellInfo(15, 15).mMaterial, MT_ROCK);
        frame(*mWorld);
        EXPECT_TRUE(cave->mAnnounced);
        int inside = 0;
        for (int y = 10; y < 21; ++y)
        {
            for (int x = 10; x < 21; ++x)
            {
                const bool in = cave->shapeContains(cellCentre(*mWorld, x, y), 0);
                inside += in ? 1 : 0;
                const int expected = in && c.material >= 0 ? c.material : MT_ROCK;
                EXPECT_EQ(mWorld->cellInfo(x, y).mMaterial, expected) << x << "," << y;
            }
        }
        EXPECT_EQ(inside, 16);
    }
}

TEST_F(MysteryCaveTest, FluidReachingOneCaveRevealsEveryCaveAndSpout)
{
    mWorld = loadWith(rockLevel(),
                      objectsFile({caveAt("a", "8,10"),
                                   caveAt("b", "22,20"),
                                   {"source", "15,2", {{"Type", "spout"}, {"Filename", "/Objects/spout.hs"}}}}));
    auto* a = find<MysteryCave>(*mWorld, "a");
    auto* b = find<MysteryCave>(*mWorld, "b");
    auto* source = find<Spout>(*mWorld, "source");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(source, nullptr);
    frame(*mWorld); // announced: the caves are open inside
    EXPECT_FALSE(a->mRevealed);

    const int slot = addParticle(*mWorld, FT_WATER, a->getWorldPosition());
    bool consume = false;
    a->particleHasCollided(mWorld->mFluids.get(), mWorld->mFluids->makeHandle(FT_WATER, slot), 0, consume);
    EXPECT_FALSE(consume); // fluid flows through
    EXPECT_TRUE(a->mRevealed);
    EXPECT_TRUE(b->mRevealed);
    EXPECT_TRUE(source->mRevealing);
}

TEST_F(MysteryCaveTest, ARevealedCoverFadesInASecondWithEightPuffs)
{
    mWorld = loadWith(rockLevel(), objectsFile({caveAt("cave", "15,15")}));
    auto* cave = find<MysteryCave>(*mWorld, "cave");
    ASSERT_NE(cave, nullptr);
    auto* probe = new CaveProbe();
    probe->cave = cave;
    cave->mStateChangeCallback = Kestovar::SharedPtr<Kestovar::Callback>(probe);
    cave->update(PhysicsUpdateRate); // announced
    cave->mRevealed = true;
    for (int i = 0; i < 90; ++i)
    {
        cave->update(PhysicsUpdateRate);
        if (i == 29)
        {
            EXPECT_NEAR(cave->mFade, 0.5f, 1e-4f);
        }
    }
    EXPECT_FLOAT_EQ(cave->mFade, 1.0f);
    std::vector<float> puffs;
    for (size_t i = 0; i < probe->records.size(); ++i)
    {
        if (probe->records[i].mState == MysteryCaveCallbackParameters::PUFF)
        {
            EXPECT_EQ(probe->records[i].mObject, nullptr);
            puffs.push_back(probe->fades[i]);
        }
    }
    ASSERT_EQ(puffs.size(), 8u);
    // The k-th puff comes in the first update whose fade has passed (k-1)/8.
    for (size_t k = 0; k < puffs.size(); ++k)
    {
        const float threshold = float(k) / 8.0f;
        EXPECT_GT(puffs[k], threshold) << k;
        EXPECT_LE(puffs[k] - PhysicsUpdateRate, threshold + 1e-5f) << k;
    }
}

TEST_F(MysteryCaveTest, ASpawnerSparklesEveryFifteenHundredthsUntilTheReveal)
{
    ObjectEntry spawner = caveAt("spawner", "15,15", "/Objects/mystery_cave_particle_spawner.hs");
    spawner.mProperties.emplace_back("Angle", "30");
    mWorld = loadWith(rockLevel(), objectsFile({spawner}));
    auto* cave = find<MysteryCave>(*mWorld, "spawner");
    ASSERT_NE(cave, nullptr);
    EXPECT_TRUE(cave->mParticleSpawner);
    auto* probe = new CaveProbe();
    cave->mStateChangeCallback = Kestovar::SharedPtr<Kestovar::Callback>(probe);
    for (int i = 0; i < 90; ++i)
    {
        cave->update(PhysicsUpdateRate);
    }
    // 1.5 s: ten sparkles (the tenth at 1.5 s or one update after it).
    EXPECT_NEAR(int(probe->records.size()), 10, 1);
    for (const MysteryCaveCallbackParameters& r : probe->records)
    {
        EXPECT_EQ(r.mState, MysteryCaveCallbackParameters::SPARKLE);
        EXPECT_EQ(r.mObject, cave);
        EXPECT_NEAR(r.mAngle, 30.0f * 0.017453292f, 1e-5f);
    }
    // A spawner is never announced and never takes a picture.
    EXPECT_FALSE(cave->mAnnounced);

    const size_t before = probe->records.size();
    cave->mRevealed = true;
    for (int i = 0; i < 60; ++i)
    {
        cave->update(PhysicsUpdateRate);
    }
    EXPECT_EQ(probe->records.size(), before);

    // The world turns a sparkle into a foreground particle.
    MysteryCaveCallbackParameters sparkle = probe->records[0];
    mWorld->_mysteryCaveStateChangeCallback(&sparkle);
    int sparkles = 0;
    const Kestovar::ParticleSet& front = *mWorld->mForegroundParticles;
    for (int i = 0; i <= front.mHighestIndex; ++i)
    {
        sparkles += front.mParticles[size_t(i)].alive && front.mParticles[size_t(i)].textureIndex == 58 ? 1 : 0;
    }
    EXPECT_EQ(sparkles, 1);
}

TEST_F(MysteryCaveTest, AMysterySpoutsRevealLeavesForTheVariantOnceTheStepIsOver)
{
    Kestovar::ScreenManager::reset();
    // The screen stack queues changes only while some loader can make screens.
    const Kestovar::SharedPtr<Kestovar::Callback> loader(new Kestovar::Callback(nullptr));
    Kestovar::ScreenManager::addScreenLoader(loader, 1000);
    const std::string savedName = GameSettings::currentLevelName;
    mWorld = loadWith(rockLevel(),
                      objectsFile({{"source", "15,2", {{"Type", "spout"}, {"Filename", "/Objects/spout.hs"}}}}));
    auto* revealing = new RevealingObject(find<Spout>(*mWorld, "source"));
    revealing->mWorld = mWorld.get();
    mWorld->mObjects.push_back(revealing);

    mWorld->update(PhysicsUpdateRate);
    // Nothing was asked of the screens while the step was using the world;
    // after it, one pop of every screen and one push of the variant.
    EXPECT_EQ(revealing->queuedDuringStep, 0u);
    const auto& queued = Kestovar::ScreenManager::mPrepList;
    ASSERT_EQ(queued.size(), 2u);
    EXPECT_EQ(queued[0].operation, Kestovar::SO_ForcedPop);
    EXPECT_EQ(queued[0].count, Kestovar::ScreenManager::ScreenOperationDetails::kAllScreens);
    EXPECT_EQ(queued[1].operation, Kestovar::SO_Push);
    EXPECT_EQ(queued[1].name, unsigned(GameSettings::SCREEN_PLAY));
    const Kestovar::Property* level = queued[1].properties.getValueForKey("Level");
    ASSERT_NE(level, nullptr);
    std::string expected = mWorld->mLevelImagePath;
    expected.insert(expected.size() - 4, "__m");
    EXPECT_EQ(level->asString(), expected);
    EXPECT_EQ(GameSettings::currentLevelName, "???");

    // The request is spent: the next step asks for nothing more.
    mWorld->mObjects.erase(std::remove(mWorld->mObjects.begin(), mWorld->mObjects.end(), revealing),
                           mWorld->mObjects.end());
    delete revealing;
    mWorld->update(PhysicsUpdateRate);
    EXPECT_EQ(queued.size(), 2u);
    Kestovar::ScreenManager::reset();
    Kestovar::ScreenManager::removeScreenLoader(loader);
    GameSettings::currentLevelName = savedName;
}

} // namespace

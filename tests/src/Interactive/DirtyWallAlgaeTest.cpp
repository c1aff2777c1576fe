// Dirty walls and algae hiders in headless levels: what starts a wall
// dissolving, the water it turns to mud, the dirt it releases and how long
// it lasts; the cells a hider takes, the algae contaminated water eats and
// lava burns, and the second character's chomp.

#include "../WorldLevelSupport.h"

#include "Interactive/AlgaeHider.h"
#include "Interactive/DirtyWall.h"

#include "Animation/AnimationTypes.h"
#include "Graphics/Sprite.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

using namespace WorldTest;

class DevicesLevelTest : public LevelFixture
{
protected:
    template <class T>
    T* loadOne(const std::string& map, const ObjectEntry& entry)
    {
        mWorld = loadWith(map, objectsFile({entry}));
        return find<T>(*mWorld, entry.mName);
    }

    ParticleDescription particleAt(int fluid, const Vector2& at)
    {
        const int slot = addParticle(*mWorld, fluid, at);
        return mWorld->mFluids->makeHandle(fluid, slot);
    }

    std::unique_ptr<World> mWorld;
};

ObjectEntry wallAt(const char* cell)
{
    return {"wall", cell, {{"Type", "dirtywall"}, {"Filename", "/Objects/dirty_wall.hs"}}};
}

TEST_F(DevicesLevelTest, OnlyWaterContaminatedWaterAndLavaStartAWallDissolving)
{
    struct Case
    {
        int fluid;
        bool dissolves;
    };
    for (const Case c : {Case{FT_STEAM, false}, Case{FT_MUD, false}, Case{FT_WATER, true}, Case{FT_CONTAMINATED, true},
                         Case{FT_LAVA, true}})
    {
        SCOPED_TRACE(c.fluid);
        auto* wall = loadOne<DirtyWall>(openLevel(30, 30), wallAt("15,15"));
        ASSERT_NE(wall, nullptr);
        bool consume = true;
        const ParticleDescription handle = particleAt(c.fluid, wall->getWorldPosition());
        wall->particleHasCollided(mWorld->mFluids.get(), handle, 0, consume);
        EXPECT_FALSE(consume);
        EXPECT_EQ(wall->mDissolving, c.dissolves);
        // It still blocks: the particle was pushed out of the wall.
        EXPECT_FALSE(wall->contains(particle(*mWorld, c.fluid, handle.mParticleIndex).position));
    }
}

TEST_F(DevicesLevelTest, WaterTouchingAWallIsWetMudAfterItsNextUpdate)
{
    auto* wall = loadOne<DirtyWall>(openLevel(30, 30), wallAt("15,15"));
    ASSERT_NE(wall, nullptr);
    const ParticleDescription water = particleAt(FT_WATER, wall->getWorldPosition());
    const ParticleDescription gone = particleAt(FT_WATER, wall->getWorldPosition() + Vector2(0.0f, 1.0f));
    bool consume = false;
    wall->particleHasCollided(mWorld->mFluids.get(), water, 0, consume);
    wall->particleHasCollided(mWorld->mFluids.get(), gone, 0, consume);
    // One of them dies before the wall's update: it is skipped.
    mWorld->mFluids->removeParticle(gone);
    EXPECT_EQ(liveParticles(*mWorld, FT_MUD), 0);
    wall->update(PhysicsUpdateRate);
    EXPECT_EQ(liveParticles(*mWorld, FT_WATER), 0);
    ASSERT_EQ(liveParticles(*mWorld, FT_MUD), 1);
    const Kestovar::FluidParticleSet& mud = *mWorld->mFluids->getParticlesForFluid(FT_MUD);
    for (uint32_t i = 0; i <= mud.mHighestIndex; ++i)
    {
        if (mud.mParticles[i].alive)
        {
            EXPECT_EQ(mud.mParticles[i].mixAmount, 0.0f);
        }
    }
    EXPECT_TRUE(wall->mParticlesToMud.empty());
}

TEST_F(DevicesLevelTest, AWallReleasesItsDirtInTheFirstSecondAndGoesAfterTwo)
{
    auto* wall = loadOne<DirtyWall>(openLevel(30, 30), wallAt("15,15"));
    ASSERT_NE(wall, nullptr);
    // Shared with the wall, which goes before the records are read.
    auto* probe = new RecordProbe<DirtyWallCallbackParameters>();
    const Kestovar::SharedPtr<Kestovar::Callback> keep(probe);
    wall->mStateChangeCallback = keep;
    bool consume = false;
    wall->particleHasCollided(mWorld->mFluids.get(), particleAt(FT_LAVA, wall->getWorldPosition()), 0, consume);

    int updates = 0;
    int releasedInFirstSecond = 0;
    while (find<DirtyWall>(*mWorld, "wall") != nullptr && updates < 200)
    {
        frame(*mWorld);
        ++updates;
        if (updates == 60)
        {
            releasedInFirstSecond = int(probe->records.size());
        }
        if (updates == 90)
        {
            // Half way through the second second: fading, a = 1.333 x 0.25.
            EXPECT_NEAR(wall->mSprites[0].mSprite->getColor().a, 255 * 0.25f * 1.3333334f, 3);
        }
    }
    // Two seconds of updates, counted from the one after the touch.
    EXPECT_NEAR(updates, 120, 1);
    // The release rate 150 (1 - sin(pi t / 2)) per second over the first
    // second sums to 150 (1 - 2 / pi).
    const double expected = 150.0 * (1.0 - 2.0 / 3.14159265358979);
    EXPECT_NEAR(releasedInFirstSecond, expected, 2.0);
    EXPECT_EQ(int(probe->records.size()), releasedInFirstSecond);
    ASSERT_FALSE(probe->records.empty());
    EXPECT_EQ(probe->records[0].mParticleArea, Vector2(2.0f, 8.0f));
}

TEST_F(DevicesLevelTest, AWallTouchedInALevelCrumblesAndDropsDirtParticles)
{
    // A drop of water falling on a wall: it starts dissolving in the
    // world's own collision pass, the drop becomes mud and the wall goes.
    auto* wall = loadOne<DirtyWall>(openLevel(30, 30), wallAt("15,23"));
    ASSERT_NE(wall, nullptr);
    addParticle(*mWorld, FT_WATER, wall->getWorldPosition() + Vector2(0.0f, 4.0f));
    int frame = 0;
    bool sawDirt = false;
    while (find<DirtyWall>(*mWorld, "wall") != nullptr && frame < 400)
    {
        WorldTest::frame(*mWorld);
        ++frame;
        const Kestovar::ParticleSet& splash = *mWorld->mSplashParticles;
        for (int i = 0; i <= splash.mHighestIndex; ++i)
        {
            const Kestovar::Particle& p = splash.mParticles[size_t(i)];
            sawDirt = sawDirt || (p.alive && p.textureIndex == 59);
        }
    }
    EXPECT_LT(frame, 400);
    EXPECT_TRUE(sawDirt);
    EXPECT_GT(liveParticles(*mWorld, FT_MUD), 0);
}

// --- Algae hiders ---------------------------------------------------------------------

TEST(AlgaeHiderTest, AddAlgaeSaysWhetherRoomRemains)
{
    AlgaeHider hider;
    hider.mAlgaeCount = 3;
    EXPECT_TRUE(hider.addAlgae(GridCell{1, 1}));
    EXPECT_TRUE(hider.addAlgae(GridCell{2, 1}));
    EXPECT_FALSE(hider.addAlgae(GridCell{3, 1}));
    EXPECT_FALSE(hider.addAlgae(GridCell{4, 1}));
    EXPECT_EQ(hider.mAlgaeCells.size(), 3u);

    // Without "AlgaeCount" a hider takes no cell.
    AlgaeHider empty;
    EXPECT_FALSE(empty.addAlgae(GridCell{1, 1}));
    EXPECT_TRUE(empty.mAlgaeCells.empty());
}

TEST_F(DevicesLevelTest, ContaminatedWaterEatsOneCellEachAndLavaBurnsThemAll)
{
    struct Case
    {
        const char* name;
        int fluid;
        int particles;
        int cells;
        int removals;
        bool more;
        int burns;
    };
    const Case cases[] = {
        {"five contaminated into three", FT_CONTAMINATED, 5, 3, 3, false, 0},
        {"one lava into three", FT_LAVA, 1, 3, 3, true, 1},
        {"one lava into one", FT_LAVA, 1, 1, 1, false, 1},
        {"water", FT_WATER, 3, 3, 0, false, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        mWorld = loadWith(openLevel(30, 30), objectsFile({}));
        AlgaeHider hider;
        for (int i = 0; i < c.cells; ++i)
        {
            hider.mAlgaeCells.push_back(GridCell{i, 0});
        }
        auto* probe = new RecordProbe<AlgaeHiderCallbackParameters>();
        hider.mStateChangeCallback = Kestovar::SharedPtr<Kestovar::Callback>(probe);
        int consumed = 0;
        for (int i = 0; i < c.particles; ++i)
        {
            bool consume = false;
            hider.particleHasCollided(mWorld->mFluids.get(), particleAt(c.fluid, Vector2(5.0f, 5.0f)), 0, consume);
            consumed += consume ? 1 : 0;
        }
        EXPECT_EQ(consumed, c.fluid == FT_WATER ? 0 : c.particles);
        int removals = 0;
        int burns = 0;
        for (size_t i = 0; i < probe->records.size(); ++i)
        {
            const AlgaeHiderCallbackParameters& r = probe->records[i];
            if (r.mReason == AH_ALGAE_REMOVED)
            {
                ++removals;
                EXPECT_EQ(r.mMore, c.more);
                // Newest cell first.
                EXPECT_EQ(r.mCell.mX, c.cells - 1 - int(i));
                EXPECT_EQ(r.mPosition, Vector2(5.0f, 5.0f));
            }
            else
            {
                ++burns;
                EXPECT_EQ(r.mReason, AH_BURNED);
                EXPECT_TRUE(r.mMore);
                EXPECT_EQ(i, probe->records.size() - 1);
            }
        }
        EXPECT_EQ(removals, c.removals);
        EXPECT_EQ(burns, c.burns);
    }
}

TEST_F(DevicesLevelTest, AHiderFillsWithAlgaeThatContaminatedWaterEatsAndLavaBurns)
{
    auto* hider = loadOne<AlgaeHider>(
        openLevel(30, 30), {"algae", "15,15", {{"Type", "algaehider"}, {"Filename", "/Objects/algae_hider.hs"}}});
    ASSERT_NE(hider, nullptr);
    ASSERT_EQ(hider->mAlgaeCount, 36);
    // The fill stops one cell short: the call that fills the list answers
    // false and that last cell is listed but left empty.
    const int held = int(hider->mAlgaeCells.size());
    ASSERT_EQ(held, 36);
    for (int i = 0; i < held; ++i)
    {
        const GridCell& cell = hider->mAlgaeCells[size_t(i)];
        EXPECT_EQ(mWorld->cellInfo(cell.mX, cell.mY).mMaterial, i + 1 < held ? MT_ALGAE : MT_EMPTY) << i;
    }

    // Each drop of contaminated water inside eats the newest cell: the
    // empty one, then the newest algae.
    const GridCell algae = hider->mAlgaeCells[size_t(held - 2)];
    for (int drop = 0; drop < 2; ++drop)
    {
        addParticle(*mWorld, FT_CONTAMINATED, hider->getWorldPosition());
        mWorld->mFluids->update(PhysicsUpdateRate); // files the drop into its cell
        mWorld->_resolveObjectCollisions();
    }
    EXPECT_EQ(int(hider->mAlgaeCells.size()), held - 2);
    EXPECT_EQ(mWorld->cellInfo(algae.mX, algae.mY).mMaterial, MT_EMPTY);
    EXPECT_EQ(mWorld->mAlgaeDots.count(algae), 0u);
    EXPECT_EQ(liveParticles(*mWorld, FT_CONTAMINATED), 0);
    EXPECT_EQ(effectsWithTexture(*mWorld, 23, 23), 2);
    EXPECT_FLOAT_EQ(mWorld->mLoopSoundTimers[1], 0.25f);
    EXPECT_NEAR(mWorld->mLoopSoundPitches[1], 1.001f, 1e-6f);

    // Lava burns the rest: cells within half the box's smaller side of the
    // hider turn to rock, the rest of its box empties.
    addParticle(*mWorld, FT_LAVA, hider->getWorldPosition());
    mWorld->mFluids->update(PhysicsUpdateRate);
    mWorld->_resolveObjectCollisions();
    EXPECT_TRUE(hider->mAlgaeCells.empty());
    const Kestovar::AABB box = hider->mBounds;
    const float r = 0.5f * std::min(box.mMax.x - box.mMin.x, box.mMax.y - box.mMin.y);
    const GridCell from = mWorld->mGrid->getCellForPos(Vector2(box.mMin.x, box.mMax.y));
    const GridCell to = mWorld->mGrid->getCellForPos(Vector2(box.mMax.x, box.mMin.y));
    int rock = 0;
    for (int y = from.mY; y <= to.mY; ++y)
    {
        for (int x = from.mX; x <= to.mX; ++x)
        {
            const bool inside = (cellCentre(*mWorld, x, y) - hider->getWorldPosition()).length() <= r;
            EXPECT_EQ(mWorld->cellInfo(x, y).mMaterial, inside ? MT_ROCK : MT_EMPTY) << x << "," << y;
            rock += inside ? 1 : 0;
        }
    }
    EXPECT_GT(rock, 0);
    EXPECT_EQ(effectsWithTexture(*mWorld, 24, 24), rock);
    EXPECT_FLOAT_EQ(mWorld->mLoopSoundTimers[2], 1.0f);
}

TEST_F(DevicesLevelTest, TheChompMarkerEatsTheFirstAlgaeHiderOnly)
{
    mWorld =
        loadWith(openLevel(30, 30),
                 objectsFile({{"first", "10,10", {{"Type", "algaehider"}, {"Filename", "/Objects/FOOD_APPLE.hs"}}},
                              {"second", "20,10", {{"Type", "algaehider"}, {"Filename", "/Objects/algae_hider.hs"}}}}));
    ASSERT_NE(find<AlgaeHider>(*mWorld, "first"), nullptr);
    mWorld->mVexleyFood = find<AlgaeHider>(*mWorld, "first");

    struct Event
    {
        int type;
        int value;
    };
    // A marker with another value, a loop and an end eat nothing.
    for (const Event e :
         {Event{Kestovar::AET_Marker, 1}, Event{Kestovar::AET_Looped, 0}, Event{Kestovar::AET_Finished, -1}})
    {
        Kestovar::AnimationEventParameters event{nullptr, e.value, e.type};
        mWorld->_vexleyChompAnimationCallback(&event);
    }
    EXPECT_NE(find<AlgaeHider>(*mWorld, "first"), nullptr);

    Kestovar::AnimationEventParameters chomp{nullptr, 0, Kestovar::AET_Marker};
    mWorld->_vexleyChompAnimationCallback(&chomp);
    EXPECT_EQ(find<AlgaeHider>(*mWorld, "first"), nullptr);
    EXPECT_EQ(mWorld->mVexleyFood, nullptr);
    EXPECT_NE(find<AlgaeHider>(*mWorld, "second"), nullptr);
    EXPECT_EQ(effectsWithTexture(*mWorld, 30, 30), 5);
}

} // namespace

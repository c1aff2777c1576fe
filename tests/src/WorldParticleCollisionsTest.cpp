// Particles against the level's edges, coal, algae and the terrain outline,
// lava heating soil, dried mud settling, particles inside objects, freezing.

#include "WorldFrameSupport.h"

#include <gtest/gtest.h>

using namespace WorldTest;

namespace
{

using WorldParticleCollisionsTest = WorldFixture;

// Scans the whole grid instead of a region, so a total taken before and after a collision pass
// shows a change wherever it lands.
int countMaterial(const World& world, int material)
{
    int count = 0;
    for (int y = 0; y < world.getRows(); ++y)
    {
        for (int x = 0; x < world.getColumns(); ++x)
        {
            count += world.cellInfo(x, y).mMaterial == material ? 1 : 0;
        }
    }
    return count;
}

} // namespace

// Every row gets a fresh world and one particle 0.2 beyond an edge, then a single direct call to
// the collision pass. Calling the pass instead of update() means no other step of the frame can
// move the particle or advance the timers being checked.
TEST_F(WorldParticleCollisionsTest, ParticlesLeavingTheLevel)
{
    // 20 x 20 cells of 0.8: the level spans -8 .. 8 on both axes.
    struct Case
    {
        const char* what;
        int type;
        Vector2 at;
        bool bonus, mystery, ceilingOpen;
        // At 100 the ceiling is far above the particle at 8.2, while 8.1 puts it just below. The
        // water rows use 0 to show that being above the ceiling height does not by itself remove
        // water.
        float ceilingHeight;
        bool removed;
        // Expected side exits, which count water only: lava off the left side is removed but
        // leaves both at 0.
        int left, right;
        // Set when water goes off a side or out below. Water leaving through a bonus level's open
        // ceiling is removed without setting it.
        bool waterLost;
    };
    // Rows that differ in one flag belong together. Steam below stays by default, goes when bonus
    // is set, and stays again when mystery is set as well, so mystery overrides bonus there.
    const Case cases[] = {
        {"water off the right side", FT_WATER, {8.2f, 0}, false, false, false, 100, true, 0, 1, true},
        {"water off the left side", FT_WATER, {-8.2f, 0}, false, false, false, 100, true, 1, 0, true},
        {"lava off the left side", FT_LAVA, {-8.2f, 0}, false, false, false, 100, true, 0, 0, false},
        {"water below", FT_WATER, {0, -8.2f}, false, false, false, 100, true, 0, 0, true},
        {"mud below", FT_MUD, {0, -8.2f}, false, false, false, 100, true, 0, 0, false},
        {"steam below stays", FT_STEAM, {0, -8.2f}, false, false, false, 100, false, 0, 0, false},
        {"steam below a bonus level goes", FT_STEAM, {0, -8.2f}, true, false, false, 100, true, 0, 0, false},
        {"steam below a mystery bonus level stays", FT_STEAM, {0, -8.2f}, true, true, false, 100, false, 0, 0, false},
        {"steam above under the ceiling stays", FT_STEAM, {0, 8.2f}, false, false, false, 100, false, 0, 0, false},
        {"steam above the ceiling goes", FT_STEAM, {0, 8.2f}, false, false, false, 8.1f, true, 0, 0, false},
        {"steam above an open ceiling goes", FT_STEAM, {0, 8.2f}, false, false, true, 100, true, 0, 0, false},
        {"water above stays", FT_WATER, {0, 8.2f}, false, false, true, 0, false, 0, 0, false},
        {"water above a bonus level's open ceiling goes", FT_WATER, {0, 8.2f}, true, false, true, 0, true, 0, 0, false},
    };
    for (const Case& c : cases)
    {
        auto world = load(emptyMap(20, 20));
        world->mBonusLevel = c.bonus;
        world->mMysteryLevel = c.mystery;
        world->mCeilingOpen = c.ceilingOpen;
        world->mCeilingHeight = c.ceilingHeight;
        // A nonzero start makes a reset to 0 visible, and being past one second it also meets the
        // condition for the splash checked at the end of the loop.
        world->mWaterExitTimer = 2.0f;
        const int slot = addParticle(*world, c.type, c.at);
        world->_resolveParticleCollisions();
        EXPECT_EQ(!particle(*world, c.type, slot).alive, c.removed) << c.what;
        EXPECT_EQ(world->mWaterExitsLeft, c.left) << c.what;
        EXPECT_EQ(world->mWaterExitsRight, c.right) << c.what;
        EXPECT_EQ(world->mWaterLost, c.waterLost) << c.what;
        // Only a counted side exit resets the timer. Water lost below leaves it at 2, as do lava,
        // mud and steam wherever they go.
        EXPECT_EQ(world->mWaterExitTimer, c.left + c.right > 0 ? 0.0f : 2.0f) << c.what;
        // Past a second without water leaving, every exit splashes.
        if (c.removed && c.type != FT_WATER)
        {
            EXPECT_EQ(effectsWithTexture(*world, 31, 31), 1) << c.what;
        }
    }
}

// One update plus 178 makes 179, just short of three seconds at sixty updates a second, and two
// more make 181. The 180th is left unchecked, so the test does not pin the exact step on which the
// count clears.
TEST_F(WorldParticleCollisionsTest, SideExitCountsLastThreeSecondsWithoutWaterLeaving)
{
    auto world = load(emptyMap(20, 20));
    addParticle(*world, FT_WATER, Vector2(-8.2f, 0.0f));
    world->update(PhysicsUpdateRate);
    EXPECT_EQ(world->mWaterExitsLeft, 1);
    for (int i = 0; i < 178; ++i)
    {
        world->update(PhysicsUpdateRate);
    }
    // Still 1 and not higher: the particle is counted once, on the update in which it leaves.
    EXPECT_EQ(world->mWaterExitsLeft, 1);
    world->update(PhysicsUpdateRate);
    world->update(PhysicsUpdateRate);
    EXPECT_EQ(world->mWaterExitsLeft, 0);
}

TEST_F(WorldParticleCollisionsTest, CoalBoilsWaterAndBurnsUnderLava)
{
    // The coal is a 3 by 3 block and the particle goes into its middle cell, so the cell hit has
    // coal on all sides.
    const std::string map = rows({"..........", "..........", "...CCC....", "...CCC....", "...CCC....", ".........."});
    struct Case
    {
        int type;
        bool coalStays;
        // For the liquids this is steam made from the particle. For the steam row it is the
        // particle itself, which passes through unharmed with no second one created.
        int steamAfter;
    };
    for (const Case c : {Case{FT_WATER, true, 1}, Case{FT_MUD, true, 1}, Case{FT_CONTAMINATED, true, 1},
                         Case{FT_STEAM, true, 1}, Case{FT_LAVA, false, 0}})
    {
        auto world = load(map);
        const int slot = addParticle(*world, c.type, cellCentre(*world, 4, 3));
        world->_resolveParticleCollisions();
        EXPECT_EQ(world->cellInfo(4, 3).mMaterial == MT_COAL, c.coalStays) << c.type;
        EXPECT_EQ(liveParticles(*world, FT_STEAM), c.steamAfter) << c.type;
        if (c.type != FT_STEAM)
        {
            EXPECT_FALSE(particle(*world, c.type, slot).alive) << c.type;
        }
        // The hiss starts for the three liquids that boil. Steam and lava leave the timer at its
        // initial 0.
        EXPECT_EQ(world->mSteamHissTimer, c.type != FT_STEAM && c.type != FT_LAVA ? 0.3f : 0.0f) << c.type;
        // The set of coal dots must follow the grid: when lava burns the cell away, its entry has
        // to go too.
        EXPECT_EQ(world->mCoalDots.count(GridCell{4, 3}), c.coalStays ? 1u : 0u) << c.type;
    }
}

TEST_F(WorldParticleCollisionsTest, AlgaeFeedsOnWaterDiesOfContaminatedWaterAndBurnsToRock)
{
    const std::string map = rows({
        "................",
        "................",
        "....AAAAAA......",
        "....AAAAAA......",
        "....AAAAAA......",
        "................",
        "................",
    });
    {
        auto world = load(map);
        // Taken from the loaded world, so the growth check below does not depend on the size of
        // the block in the map.
        const int algaeBefore = countMaterial(*world, MT_ALGAE);
        addParticle(*world, FT_WATER, cellCentre(*world, 6, 3));
        world->_resolveParticleCollisions();
        EXPECT_EQ(liveParticles(*world, FT_WATER), 0);
        // One water particle is used up for one new algae cell, and the dot list has to grow by
        // the same one.
        EXPECT_EQ(countMaterial(*world, MT_ALGAE), algaeBefore + 1);
        EXPECT_EQ(world->mAlgaeDots.size(), size_t(algaeBefore + 1));
        EXPECT_FLOAT_EQ(world->mLoopSoundTimers[0], 0.25f);
        EXPECT_EQ(effectsWithTexture(*world, 30, 30), 1);
    }
    {
        auto world = load(map);
        addParticle(*world, FT_CONTAMINATED, cellCentre(*world, 6, 3));
        world->_resolveParticleCollisions();
        EXPECT_EQ(world->cellInfo(6, 3).mMaterial, MT_EMPTY);
        EXPECT_EQ(liveParticles(*world, FT_CONTAMINATED), 0);
        EXPECT_FLOAT_EQ(world->mLoopSoundTimers[1], 0.25f);
    }
    {
        auto world = load(map);
        addParticle(*world, FT_LAVA, cellCentre(*world, 6, 3));
        world->_resolveParticleCollisions();
        // The cell and its neighbours within two cells turn to light rock,
        // the algae further out to rock, sixteen cells in all.
        EXPECT_EQ(world->cellInfo(6, 3).mMaterial, MT_ROCK_HILIGHT);
        // The two kinds of rock are added together because the split between them depends on
        // distance. The 17 includes the cell that was hit.
        EXPECT_EQ(countMaterial(*world, MT_ROCK_HILIGHT) + countMaterial(*world, MT_ROCK), 17);
        // Three columns from the hit at column 6, so just past the two-cell reach of the light
        // rock.
        EXPECT_EQ(world->cellInfo(9, 3).mMaterial, MT_ROCK);
        EXPECT_TRUE(world->mAlgaeOozed);
        EXPECT_FLOAT_EQ(world->mLoopSoundTimers[2], 1.0f);
        // Compared with the algae still on the map: cells turned to rock must have left the dot
        // list as well.
        EXPECT_EQ(world->mAlgaeDots.size(), size_t(countMaterial(*world, MT_ALGAE)));
    }
    {
        // Steam passes algae by; mud collides with it like terrain.
        auto world = load(map);
        const int steam = addParticle(*world, FT_STEAM, cellCentre(*world, 6, 3));
        world->_resolveParticleCollisions();
        EXPECT_TRUE(particle(*world, FT_STEAM, steam).alive);
        EXPECT_EQ(world->cellInfo(6, 3).mMaterial, MT_ALGAE);
    }
}

// Traces the first row: the approach of 0.2 comes back as 0.2 * 0.2 = 0.04 away from the line, the
// sideways 0.3 is kept, and the particle is lifted from 0.05 to 0.1 above the line. A particle
// already leaving is lifted the same way but keeps its motion. At 0.2 nothing happens, while one
// below the line is brought up to the same 0.1.
TEST_F(WorldParticleCollisionsTest, TheSegmentResponseKeepsTheSlideAndAFifthOfTheApproach)
{
    struct Case
    {
        const char* what;
        float height; // above the line through the cell centre
        Vector2 motion;
        float heightAfter;
        Vector2 motionAfter;
    };
    const Case cases[] = {
        {"approaching from just above", 0.05f, {0.3f, -0.2f}, 0.1f, {0.3f, 0.04f}},
        {"leaving from just above", 0.05f, {0.3f, 0.2f}, 0.1f, {0.3f, 0.2f}},
        {"out of reach", 0.2f, {0.3f, -0.2f}, 0.2f, {0.3f, -0.2f}},
        {"under the line, falling", -0.3f, {0.0f, -0.1f}, 0.1f, {0.0f, 0.02f}},
    };
    for (const Case& c : cases)
    {
        auto world = load(emptyMap(20, 20));
        const Vector2 centre = cellCentre(*world, 10, 10);
        // A single cell is set up by hand on an empty map, so this segment is the only surface
        // near the particle. The heights used stay within half a cell (0.4) of the centre, which
        // keeps the particle in this cell.
        World::MaterialInfo& cell = world->cellInfo(10, 10);
        cell.mMaterial = MT_DIRT;
        cell.mCollisionStatus = World::CS_EDGE;
        // Left to right: the normal points up.
        cell.mSegmentStart = centre - Vector2(1.0f, 0.0f);
        // The segment reaches 1.0 to both sides, beyond the cell itself, so the particle is met
        // well away from its ends.
        cell.mSegmentEnd = centre + Vector2(1.0f, 0.0f);
        const Vector2 at = centre + Vector2(0.0f, c.height);
        const int slot = addParticle(*world, FT_WATER, at);
        Kestovar::FluidParticle& p = particle(*world, FT_WATER, slot);
        // Motion is not stored: it is the difference between the two positions, so it is set by
        // placing the previous one.
        p.previousPosition = at - c.motion;
        world->_resolveParticleCollisions();
        EXPECT_NEAR(p.position.x, at.x, 1e-5f) << c.what;
        EXPECT_NEAR(p.position.y, centre.y + c.heightAfter, 1e-5f) << c.what;
        // A response that moved only the position would change the motion too. In the first row
        // the position ends at height 0.1 and the motion at 0.04, so the previous position must
        // end at 0.06, down from 0.25.
        const Vector2 motion = p.position - p.previousPosition;
        EXPECT_NEAR(motion.x, c.motionAfter.x, 1e-5f) << c.what;
        EXPECT_NEAR(motion.y, c.motionAfter.y, 1e-5f) << c.what;
    }
}

TEST_F(WorldParticleCollisionsTest, AParticleDeepInSolidGoesBackToWhereItWasOutside)
{
    auto world = load(rows({
        "..............",
        "..............",
        "..............",
        "..............",
        "##############",
        "##############",
        "##############",
        "##############",
    }));
    const Vector2 outside = cellCentre(*world, 6, 2);
    const Vector2 deep = cellCentre(*world, 6, 6);
    const int slot = addParticle(*world, FT_WATER, outside);
    Kestovar::FluidParticle& p = particle(*world, FT_WATER, slot);
    // Guards the setup: the cell must be solid and not an edge, or the segment response would be
    // tested instead.
    ASSERT_EQ(world->cellInfo(6, 6).mCollisionStatus, World::CS_SOLID);
    // Only the position is moved. What the particle recorded when it was added outside stays as it
    // was, and that is where it must return.
    p.position = deep;
    world->_resolveParticleCollisions();
    EXPECT_EQ(p.position, outside);
    // Both positions match, so the particle is left with no motion that would carry it straight
    // back into the soil.
    EXPECT_EQ(p.previousPosition, outside);
}

// One pass adds 3 to the centre's contact count, 2 to a side cell's and 1 to a diagonal's, and a
// cell burns at 36. That gives 36 / 3 = 12, 36 / 2 = 18 and 36 / 1 = 36 passes, and the table
// checks the pass before and the pass at each of these.
TEST_F(WorldParticleCollisionsTest, LavaHeatsTheSoilAroundItsCellUntilItBurns)
{
    auto world = load(rows({
        "..........",
        "..........",
        "##########",
        "##########",
        "##########",
        "##########",
        "##########",
        "##########",
    }));
    const GridCell g{5, 5};
    struct Check
    {
        // A running total, not passes per row, so the rows must stay in ascending order.
        int passes;
        bool centre, side, diagonal; // still soil
    };
    const Check checks[] = {{11, true, true, true},   {12, false, true, true},  {17, false, true, true},
                            {18, false, false, true}, {35, false, false, true}, {36, false, false, false}};
    // Lives outside the loop over the checks so heating carries on in the same world. Passes after
    // the 12th still heat the neighbours although the centre is no longer soil.
    int done = 0;
    for (const Check& c : checks)
    {
        for (; done < c.passes; ++done)
        {
            world->_heatSoil(g);
        }
        EXPECT_EQ(world->cellInfo(5, 5).mMaterial == MT_DIRT, c.centre) << c.passes;
        EXPECT_EQ(world->cellInfo(6, 5).mMaterial == MT_DIRT, c.side) << c.passes;
        EXPECT_EQ(world->cellInfo(5, 4).mMaterial == MT_DIRT, c.side) << c.passes;
        EXPECT_EQ(world->cellInfo(6, 6).mMaterial == MT_DIRT, c.diagonal) << c.passes;
        // Two cells from the centre, outside the heated ring, so it stays soil through all 36
        // passes.
        EXPECT_EQ(world->cellInfo(7, 5).mMaterial, MT_DIRT) << c.passes;
    }
    EXPECT_GT(effectsWithTexture(*world, 0, 16), 0);
}

TEST_F(WorldParticleCollisionsTest, OnlyLavaThatCollidesHeatsTheSoil)
{
    auto world = load(rows({
        "..........",
        "..........",
        "..........",
        "##########",
        "##########",
        "##########",
    }));
    // Lava in the open row above the soil heats nothing.
    addParticle(*world, FT_LAVA, cellCentre(*world, 5, 1));
    world->_resolveParticleCollisions();
    EXPECT_EQ(world->cellInfo(5, 3).mContactCount, 0);
    // In the soil's top row it heats its cell and the cells around.
    const int slot = addParticle(*world, FT_LAVA, cellCentre(*world, 5, 3));
    world->_resolveParticleCollisions();
    // The 3, 2 and 1 for centre, side and diagonal come from a single pass. Changing these weights
    // also shifts the pass counts in the burning test.
    EXPECT_EQ(world->cellInfo(5, 3).mContactCount, 3);
    EXPECT_EQ(world->cellInfo(5, 4).mContactCount, 2);
    EXPECT_EQ(world->cellInfo(4, 4).mContactCount, 1);
    // Heating soil does not use up the lava, unlike burning coal, so one particle can go on
    // heating over many passes.
    EXPECT_TRUE(particle(*world, FT_LAVA, slot).alive);
}

// Dryness decides whether mud settles, and the subtype decides into what: 0 gives soil, 1 gives
// rock.
TEST_F(WorldParticleCollisionsTest, DryMudSettlesAsSoilAndDryCementAsRock)
{
    for (int cement : {0, 1})
    {
        auto world = load(rows({
            "..........",
            "..........",
            "..........",
            "..........",
            "##########",
            "##########",
        }));
        const int slot = addParticle(*world, FT_MUD, cellCentre(*world, 5, 4));
        Kestovar::FluidParticle& p = particle(*world, FT_MUD, slot);
        p.mixAmount = 1.0f;
        p.subType = cement;
        world->_resolveParticleCollisions();
        // The reference is last read here, before another particle is added, because a freed slot
        // can be taken over by the next one.
        EXPECT_FALSE(p.alive);
        EXPECT_EQ(world->mDriedParticleCount, 1);
        // Plopped around the soil cell it hit: the row above fills.
        EXPECT_EQ(world->cellInfo(5, 3).mMaterial, cement ? MT_ROCK : MT_DIRT);
        EXPECT_EQ(world->cellInfo(4, 3).mMaterial, cement ? MT_ROCK : MT_DIRT);
        // Wet mud stays mud.
        const int wet = addParticle(*world, FT_MUD, cellCentre(*world, 2, 4));
        particle(*world, FT_MUD, wet).mixAmount = 0.5f;
        world->_resolveParticleCollisions();
        EXPECT_TRUE(particle(*world, FT_MUD, wet).alive);
    }
}

TEST_F(WorldParticleCollisionsTest, ParticlesInsideAnObjectAreHandedToIt)
{
    auto world = load(emptyMap(30, 30));
    // The pointer is kept so the test can read what the object recorded after the world has run.
    auto* object = new RecordingObject(IOT_PLAIN, Vector2(0.0f, 0.0f), 2.0f);
    object->consumeParticles = true;
    world->mObjects.push_back(object);
    const int inside = addParticle(*world, FT_WATER, Vector2(0.5f, 0.5f));
    // Far enough apart not to pair (no heat passes between them).
    const int outside = addParticle(*world, FT_WATER, Vector2(3.5f, 0.5f));
    // Lava beside water shows that the handover is not limited to one fluid type.
    const int lava = addParticle(*world, FT_LAVA, Vector2(-1.5f, -1.5f));
    world->update(PhysicsUpdateRate);
    ASSERT_EQ(object->touched.size(), 2u);
    EXPECT_EQ(object->shapes, (std::vector<int>{0, 0}));
    EXPECT_FALSE(particle(*world, FT_WATER, inside).alive);
    EXPECT_FALSE(particle(*world, FT_LAVA, lava).alive);
    EXPECT_TRUE(particle(*world, FT_WATER, outside).alive);

    // An object the fluids pass through is handed nothing.
    object->touched.clear();
    object->mFluidsCollide = false;
    // Placed where water was handed over before, so the flag is the only reason for a different
    // result.
    addParticle(*world, FT_WATER, Vector2(0.5f, 0.5f));
    world->update(PhysicsUpdateRate);
    EXPECT_TRUE(object->touched.empty());
}

TEST_F(WorldParticleCollisionsTest, ASpoutsParticlesAreRemovedAndStaleHandlesRemoveNothing)
{
    auto world = load(emptyMap(30, 30));
    // Far from both particles, so a removal can only come from the spout's list and not from
    // contact.
    auto* spout = new RecordingObject(IOT_SPOUT, Vector2(20.0f, 20.0f), 1.0f);
    world->mObjects.push_back(spout);
    const int taken = addParticle(*world, FT_WATER, Vector2(-3.0f, 5.0f));
    const int gone = addParticle(*world, FT_WATER, Vector2(3.0f, 5.0f));
    // Made while the first particle still holds the slot, so after the removal it names a particle
    // that no longer exists.
    const ParticleDescription goneHandle = world->mFluids->makeHandle(FT_WATER, gone);
    world->mFluids->removeParticle(goneHandle);
    // The freed slot now holds another particle.
    const int reused = addParticle(*world, FT_WATER, Vector2(3.0f, 5.0f));
    // Without this reuse the stale handle would point at an empty slot and the last check would
    // prove nothing.
    ASSERT_EQ(reused, gone);
    spout->finalParticles = {world->mFluids->makeHandle(FT_WATER, taken), goneHandle};
    world->_resolveObjectCollisions();
    EXPECT_FALSE(particle(*world, FT_WATER, taken).alive);
    // Type and slot both match the stale handle, so the handle has to tell the old occupant from
    // the new one by something more.
    EXPECT_TRUE(particle(*world, FT_WATER, reused).alive);
}

TEST_F(WorldParticleCollisionsTest, ParticlesBelowTheirFreezingPointGo)
{
    auto world = load(emptyMap(20, 20));
    struct Case
    {
        int type;
        float temperature;
        bool stays;
    };
    // The pairs bracket each freezing point by one degree: lava's lies between 3499 and 3501,
    // water's between 29 and 31.
    const Case cases[] = {{FT_LAVA, 3499.0f, false},
                          {FT_LAVA, 3501.0f, true},
                          {FT_WATER, 29.0f, false},
                          {FT_WATER, 31.0f, true},
                          {FT_STEAM, 20.0f, false}};
    // Runs parallel to the cases. Slots are looked up together with the type, so both are needed
    // to find a particle again.
    std::vector<int> slots;
    for (const Case& c : cases)
    {
        // The size is read before the new slot is pushed, giving x = -4, -2, 0, 2 and 4, which
        // keeps the particles apart.
        slots.push_back(addParticle(*world, c.type, Vector2(float(slots.size()) * 2.0f - 4.0f, 0.0f)));
        particle(*world, c.type, slots.back()).temperature = c.temperature;
    }
    world->_freezeFluids();
    for (size_t i = 0; i < slots.size(); ++i)
    {
        EXPECT_EQ(particle(*world, cases[i].type, slots[i]).alive, cases[i].stays) << i;
    }
}

// The fluid-pair reactions: the table the world registers and what each
// reaction does with the contacts of a step.

#include "WorldFrameSupport.h"

#include "World/GameState.h"

#include "Containers/MemberCallback.h"

#include <gtest/gtest.h>

using namespace WorldTest;

namespace
{

using WorldReactionsTest = WorldFixture;

// A world with open space and a block of soil and rock around (20, 15).
std::string blastMap()
{
    std::string map;
    for (int y = 0; y < 30; ++y)
    {
        for (int x = 0; x < 40; ++x)
        {
            // Four rows of air, then soil left of column 20 and rock from there on, so that one
            // blast near the border cuts into both.
            map += y < 4 ? '.' : (x < 20 ? '#' : 'R');
        }
        map += '\n';
    }
    return map;
}

// A record of particles a (lower type) and b meeting halfway between them.
FluidCollisionRecord contact(World& world, int typeA, int slotA, int typeB, int slotB)
{
    FluidCollisionRecord record;
    // Both particles must have been added already: the record refers to them by type and slot, and
    // the contact is worked out from where they are now.
    record.mA = world.mFluids->makeHandle(typeA, slotA);
    record.mB = world.mFluids->makeHandle(typeB, slotB);
    record.mContact = (particle(world, typeA, slotA).position + particle(world, typeB, slotB).position) * 0.5f;
    return record;
}

// Stands in for the owner of the world. It keeps one entry per call, so the length of the list is
// the number of notifications and each value tells whether an object caused the bomb.
struct BombNotices
{
    void notice(void* params)
    {
        fromObject.push_back(static_cast<World::BombNotificationParameters*>(params)->mFromObject);
    }
    std::vector<bool> fromObject;
};

} // namespace

TEST_F(WorldReactionsTest, EightReactionsAreRegisteredInTableOrder)
{
    struct Row
    {
        int a, b, kind;
    };
    // Row i is compared with the behaviour at index i, so the order of the rows matters as much as
    // their content.
    const Row table[] = {{FT_WATER, FT_CONTAMINATED, 1}, {FT_WATER, FT_LAVA, 0}, {FT_CONTAMINATED, FT_LAVA, 4},
                         {FT_MUD, FT_CONTAMINATED, 2},   {FT_MUD, FT_LAVA, 0},   {FT_MUD, FT_MUD, 0},
                         {FT_WATER, FT_MUD, 1},          {FT_STEAM, FT_MUD, 0}};
    auto world = load(emptyMap(10, 10));
    const Fluids& fluids = *world->mFluids;
    // Stops the test here on a wrong count, since the loop reads eight entries by index.
    ASSERT_EQ(fluids.mBehaviors.size(), 8u);
    for (size_t i = 0; i < 8; ++i)
    {
        const CollisionBehavior* behavior = fluids.mBehaviors[i].get();
        EXPECT_EQ(behavior->mKind, table[i].kind) << i;
        EXPECT_EQ(fluids.mBehaviorTable[table[i].a][table[i].b], behavior) << i;
        // Both orders of a pair must lead to the very same behaviour object, so a lookup need not
        // sort its types first.
        EXPECT_EQ(fluids.mBehaviorTable[table[i].b][table[i].a], behavior) << i;
    }
    // Pairs outside the table react in no way.
    for (const auto& pair : {std::make_pair(FT_WATER, FT_WATER), std::make_pair(FT_STEAM, FT_WATER),
                             std::make_pair(FT_STEAM, FT_LAVA), std::make_pair(FT_LAVA, FT_LAVA)})
    {
        EXPECT_EQ(fluids.mBehaviorTable[pair.first][pair.second], nullptr);
    }
}

TEST_F(WorldReactionsTest, WaterTouchingContaminatedWaterIsSpoiled)
{
    auto world = load(emptyMap(20, 20));
    const int water = addParticle(*world, FT_WATER, Vector2(0.0f, 0.0f));
    const int poison = addParticle(*world, FT_CONTAMINATED, Vector2(1.0f, 0.0f));
    FluidCollisionCallbackParameters params;
    // The same pair twice, as when one step reports several contacts for a particle. The first
    // record uses up the water, and the second must notice that and do nothing.
    params.mRecords = {contact(*world, FT_WATER, water, FT_CONTAMINATED, poison),
                       contact(*world, FT_WATER, water, FT_CONTAMINATED, poison)};
    // Turns the first particle of the record into the type of the second. The reaction is called
    // directly, without a physics step, so nothing else moves or changes the particles.
    world->_fluidCollisionCallback_AtoB(&params);
    EXPECT_FALSE(particle(*world, FT_WATER, water).alive);
    // Converted once: the second record's water is gone already.
    EXPECT_EQ(liveParticles(*world, FT_CONTAMINATED), 2);
    EXPECT_TRUE(particle(*world, FT_CONTAMINATED, poison).alive);
    EXPECT_TRUE(world->mWaterLost);
    // The timer is filed under the type the water turned into.
    EXPECT_FLOAT_EQ(world->mReactionSoundTimers[FT_CONTAMINATED], 0.75f);
    EXPECT_GE(effectsWithTexture(*world, 23, 23), 3);
}

TEST_F(WorldReactionsTest, ContaminatedWaterTouchingMudTurnsToMudOrCement)
{
    for (bool cement : {true, false})
    {
        auto world = load(emptyMap(20, 20));
        world->mCementEnabled = cement;
        const int mud = addParticle(*world, FT_MUD, Vector2(0.0f, 0.0f));
        const int poison = addParticle(*world, FT_CONTAMINATED, Vector2(1.0f, 0.0f));
        FluidCollisionCallbackParameters params;
        params.mRecords = {contact(*world, FT_MUD, mud, FT_CONTAMINATED, poison)};
        // The opposite direction to the test above: the second particle, the contaminated water,
        // takes the type of the first.
        world->_fluidCollisionCallback_BtoA(&params);
        EXPECT_FALSE(particle(*world, FT_CONTAMINATED, poison).alive);
        ASSERT_EQ(liveParticles(*world, FT_MUD), 2);
        int cementFlags = 0;
        for (const auto& p : world->mFluids->getParticlesForFluid(FT_MUD)->mParticles)
        {
            // Dead particles keep their place in the list, so they have to be left out. The mud
            // that was there before has no flag, which makes the sum 1 only if the converted
            // particle carries it.
            cementFlags += p.alive ? p.subType : 0;
        }
        EXPECT_EQ(cementFlags, cement ? 1 : 0);
        // Only contaminated water was used up here, and that does not count as lost water.
        EXPECT_FALSE(world->mWaterLost);
    }
}

TEST_F(WorldReactionsTest, MudSharesItsDrynessAndSpreadsCement)
{
    struct Case
    {
        float a, b;
        int cementA, cementB;
        float aAfter, bAfter;
        int cementAfter;
    };
    // The drier particle gives up a little, 1.0 to 0.95, while the wet one stays at 0, whichever
    // of the two comes first in the record. Equal amounts stay as they are. A cement flag on
    // either side ends up on both.
    const Case cases[] = {
        {1.0f, 0.0f, 0, 0, 0.95f, 0.0f, 0},
        {0.0f, 1.0f, 0, 0, 0.0f, 0.95f, 0},
        {0.5f, 0.5f, 1, 0, 0.5f, 0.5f, 1},
        {0.2f, 0.2f, 0, 1, 0.2f, 0.2f, 1},
    };
    for (const Case& c : cases)
    {
        // A new world for each case, so that no particle of the case before is left in it.
        auto world = load(emptyMap(20, 20));
        const int a = addParticle(*world, FT_MUD, Vector2(0.0f, 0.0f));
        const int b = addParticle(*world, FT_MUD, Vector2(1.0f, 0.0f));
        particle(*world, FT_MUD, a).mixAmount = c.a;
        particle(*world, FT_MUD, b).mixAmount = c.b;
        particle(*world, FT_MUD, a).subType = c.cementA;
        particle(*world, FT_MUD, b).subType = c.cementB;
        FluidCollisionCallbackParameters params;
        params.mRecords = {contact(*world, FT_MUD, a, FT_MUD, b)};
        world->_fluidCollisionCallbackMudVsMud(&params);
        EXPECT_FLOAT_EQ(particle(*world, FT_MUD, a).mixAmount, c.aAfter);
        EXPECT_FLOAT_EQ(particle(*world, FT_MUD, b).mixAmount, c.bAfter);
        EXPECT_EQ(particle(*world, FT_MUD, a).subType, c.cementAfter);
        EXPECT_EQ(particle(*world, FT_MUD, b).subType, c.cementAfter);
    }
}

TEST_F(WorldReactionsTest, WaterAndSteamWetMudAndWaterMayBecomeMud)
{
    for (bool turnsIntoMud : {true, false})
    {
        auto world = load(emptyMap(20, 20));
        world->mWaterTurnsIntoMud = turnsIntoMud;
        const int water = addParticle(*world, FT_WATER, Vector2(0.0f, 0.0f));
        const int mud = addParticle(*world, FT_MUD, Vector2(1.0f, 0.0f));
        particle(*world, FT_MUD, mud).mixAmount = 1.0f;
        FluidCollisionCallbackParameters params;
        params.mRecords = {contact(*world, FT_WATER, water, FT_MUD, mud)};
        world->_fluidCollisionCallbackWaterVsMud(&params);
        // One contact wets fully dry mud completely, whether or not the water is then turned into
        // mud.
        EXPECT_FLOAT_EQ(particle(*world, FT_MUD, mud).mixAmount, 0.0f);
        EXPECT_EQ(particle(*world, FT_WATER, water).alive, !turnsIntoMud);
        // The converted water adds a second mud particle; otherwise only the first is there.
        EXPECT_EQ(liveParticles(*world, FT_MUD), turnsIntoMud ? 2 : 1);
        EXPECT_FLOAT_EQ(world->mReactionSoundTimers[FT_MUD], 0.75f);
    }
    auto world = load(emptyMap(20, 20));
    const int steam = addParticle(*world, FT_STEAM, Vector2(0.0f, 0.0f));
    const int mud = addParticle(*world, FT_MUD, Vector2(1.0f, 0.0f));
    particle(*world, FT_MUD, mud).mixAmount = 0.8f;
    FluidCollisionCallbackParameters params;
    params.mRecords = {contact(*world, FT_STEAM, steam, FT_MUD, mud)};
    world->_fluidCollisionCallbackMoisten(&params);
    EXPECT_FLOAT_EQ(particle(*world, FT_MUD, mud).mixAmount, 0.0f);
    // Unlike water with mWaterTurnsIntoMud set, steam is not used up by wetting the mud.
    EXPECT_TRUE(particle(*world, FT_STEAM, steam).alive);
}

TEST_F(WorldReactionsTest, WaterOnLavaHissesWithoutConvertingAnything)
{
    auto world = load(emptyMap(20, 20));
    const int water = addParticle(*world, FT_WATER, Vector2(0.0f, 0.0f));
    const int lava = addParticle(*world, FT_LAVA, Vector2(1.0f, 0.0f));
    FluidCollisionCallbackParameters params;
    params.mRecords = {contact(*world, FT_WATER, water, FT_LAVA, lava)};
    world->_fluidCollisionCallbackWaterVsLava(&params);
    EXPECT_TRUE(particle(*world, FT_WATER, water).alive);
    EXPECT_TRUE(particle(*world, FT_LAVA, lava).alive);
    // The flag is set by the contact itself, although the water particle is still alive.
    EXPECT_TRUE(world->mWaterLost);
    EXPECT_FLOAT_EQ(world->mReactionSoundTimers[FT_LAVA], 0.75f);
    EXPECT_EQ(effectsWithTexture(*world, 24, 24), 1);
    EXPECT_EQ(effectsWithTexture(*world, 30, 30), 1);
    EXPECT_EQ(effectsWithTexture(*world, 25, 27), 1);
}

TEST_F(WorldReactionsTest, ContaminatedWaterAgainstLavaExplodesAtEveryContact)
{
    auto world = load(blastMap());
    BombNotices notices;
    world->mBombCallback = Kestovar::SharedPtr<Kestovar::Callback>(
        new Kestovar::MemberCallback<BombNotices>(&notices, &BombNotices::notice));
    // Column 20 is the first column of rock, so the blast reaches soil on its left and rock on its
    // right.
    const Vector2 centre = cellCentre(*world, 20, 16);
    // The two particles sit 0.4 to either side, which puts the contact between them exactly on the
    // centre.
    const int poison = addParticle(*world, FT_CONTAMINATED, centre - Vector2(0.4f, 0.0f));
    const int lava = addParticle(*world, FT_LAVA, centre + Vector2(0.4f, 0.0f));
    // Bystanders: one inside the kill radius, one just outside it, one far.
    const int near = addParticle(*world, FT_WATER, centre + Vector2(0.0f, 1.7f));
    // The kill radius lies between 1.7 and 1.9, so this particle survives and is pushed instead.
    const int pushed = addParticle(*world, FT_WATER, centre + Vector2(0.0f, 1.9f));
    const int far = addParticle(*world, FT_WATER, centre + Vector2(0.0f, 6.5f));
    FluidCollisionCallbackParameters params;
    params.mRecords = {contact(*world, FT_CONTAMINATED, poison, FT_LAVA, lava)};
    world->_fluidCollisionCallbackContaminatedVsLava(&params);

    EXPECT_EQ(notices.fromObject, std::vector<bool>{false});
    EXPECT_EQ(world->mGameState->mOtherExplosions, 1);
    EXPECT_FALSE(particle(*world, FT_CONTAMINATED, poison).alive);
    EXPECT_FALSE(particle(*world, FT_LAVA, lava).alive);
    EXPECT_FALSE(particle(*world, FT_WATER, near).alive);
    ASSERT_TRUE(particle(*world, FT_WATER, pushed).alive);
    // The particle is straight above the contact, so the whole push goes into y and none into x.
    EXPECT_NEAR(particle(*world, FT_WATER, pushed).force.y, CONTAMINATED_VS_LAVA_BOMB_POWER, 1e-3f);
    EXPECT_NEAR(particle(*world, FT_WATER, pushed).force.x, 0.0f, 1e-3f);
    // At 6.5 from the contact the blast no longer pushes.
    EXPECT_EQ(particle(*world, FT_WATER, far).force, Vector2::Zero);

    // Soil and rock within 6 of the contact are gone, the rest stays.
    const Vector2 at = params.mRecords[0].mContact;
    for (int y = 0; y < world->getRows(); ++y)
    {
        for (int x = 0; x < world->getColumns(); ++x)
        {
            const float d2 = (cellCentre(*world, x, y) - at).lengthSquared();
            // Squared distances: 36 is the radius of 6. Cells between 36 and 37 are left
            // unchecked, as rounding could put them on either side, and the top four rows were air
            // from the start.
            if (d2 < 36.0f)
            {
                EXPECT_EQ(world->cellInfo(x, y).mMaterial, MT_EMPTY) << x << "," << y;
            }
            else if (d2 > 37.0f && y >= 4)
            {
                EXPECT_NE(world->cellInfo(x, y).mMaterial, MT_EMPTY) << x << "," << y;
            }
        }
    }
    EXPECT_GE(effectsWithTexture(*world, 32, 32), 4);

    // Two contacts in one step are two explosions; the owner hears once.
    const int p2 = addParticle(*world, FT_CONTAMINATED, cellCentre(*world, 5, 2));
    // The pairs are 27 columns, 21.6 units, apart, so the first explosion cannot destroy the
    // particles of the second contact.
    const int l2 = addParticle(*world, FT_LAVA, cellCentre(*world, 6, 2));
    const int p3 = addParticle(*world, FT_CONTAMINATED, cellCentre(*world, 32, 2));
    const int l3 = addParticle(*world, FT_LAVA, cellCentre(*world, 33, 2));
    // Replaces the record of the first explosion, so only the two new contacts are handled.
    params.mRecords = {contact(*world, FT_CONTAMINATED, p2, FT_LAVA, l2),
                       contact(*world, FT_CONTAMINATED, p3, FT_LAVA, l3)};
    world->_fluidCollisionCallbackContaminatedVsLava(&params);
    // One notification from the first call and one for this whole call, while the explosion
    // counter goes up per contact: 1 + 2 = 3.
    EXPECT_EQ(notices.fromObject.size(), 2u);
    EXPECT_EQ(world->mGameState->mOtherExplosions, 3);
}

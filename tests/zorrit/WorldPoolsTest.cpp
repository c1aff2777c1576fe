// Whole pools of fluid: who joins a pool, hot ooze boiling water, cold ooze
// freezing it and hot ooze melting the ice back, opposite ooze exploding by
// the pools' size, and water cooling on ice.

#include "ZorritWorldSupport.h"

#include "Progress/GameSettings.h"

#include <set>

namespace
{

using namespace ZorritWorldTest;

class PoolsTest : public WorldFixture
{
protected:
    static Vector2 at(const World& world, int x, int y) { return world.mGrid->getCellPos(GridCell{x, y}); }
    static Kestovar::FluidParticle& particle(World& world, int type, int slot)
    {
        return world.mFluids->getParticlesForFluid(type)->mParticles[size_t(slot)];
    }
    static int live(World& world, int type)
    {
        const Kestovar::FluidParticleSet* set = world.mFluids->getParticlesForFluid(type);
        int n = 0;
        for (int i = 0; i <= int(set->mHighestIndex); ++i)
        {
            n += set->mParticles[size_t(i)].alive ? 1 : 0;
        }
        return n;
    }
    static int cells(const World& world, int material)
    {
        int n = 0;
        for (int y = 0; y < world.getRows(); ++y)
        {
            for (int x = 0; x < world.getColumns(); ++x)
            {
                n += world.cellInfo(x, y).mMaterial == material ? 1 : 0;
            }
        }
        return n;
    }
    // A block of water particles, `columns` wide, 0.6 apart, from the
    // cell's centre up and to the right.
    static std::vector<int> waterBlock(World& world, int type, const Vector2& from, int count, int columns,
                                       float temperature = 0.0f)
    {
        std::vector<int> slots;
        for (int i = 0; i < count; ++i)
        {
            const Vector2 p = from + Vector2(0.6f * float(i % columns), 0.6f * float(i / columns));
            slots.push_back(world.mFluids->addParticle(type, 1.0f, p, temperature));
        }
        return slots;
    }
    static GameKit::FluidCollisionCallbackParameters contact(const ParticleDescription& a, const ParticleDescription& b,
                                                             const Vector2& where)
    {
        GameKit::FluidCollisionCallbackParameters params;
        params.mRecords.push_back(GameKit::FluidCollisionRecord{a, b, where});
        return params;
    }
};

// A 20 x 20 open level with a solid wall in columns 9-11.
std::string walledLevel()
{
    std::string map;
    for (int y = 0; y < 20; ++y)
    {
        std::string row(20, '.');
        row.replace(9, 3, "XXX");
        map += row + "\n";
    }
    return map;
}

// Particles as (cell x, cell y, offset x, temperature); the pool of
// particle 0 with the rule and scale. The reach is 2.5 x scale; cells are
// 0.8 wide.
TEST_F(PoolsTest, PoolMembership)
{
    struct Spot
    {
        int x;
        int y;
        float dx;
        float temperature;
    };
    struct Case
    {
        const char* what;
        std::vector<Spot> spots;
        World::PoolRule rule;
        float scale;
        std::set<unsigned> before;
        std::set<unsigned> expected;
    };
    const float cold = -4.0f;
    const float hot = 4.0f;
    const Case cases[] = {
        {"alone", {{2, 5, 0, 0}}, World::ConsiderPoolAny, 1.5f, {}, {0}},
        {"1.25 apart through the wall", {{8, 5, 0.35f, 0}, {10, 5, 0, 0}}, World::ConsiderPoolAny, 1.5f, {}, {0, 1}},
        {"3.2 apart, the wall between", {{8, 5, 0, 0}, {12, 5, 0, 0}}, World::ConsiderPoolAny, 1.5f, {}, {0}},
        {"3.2 apart in the open", {{2, 5, 0, 0}, {6, 5, 0, 0}}, World::ConsiderPoolAny, 1.5f, {}, {0, 1}},
        {"4.0 apart, standard reach", {{2, 5, 0, 0}, {7, 5, 0, 0}}, World::ConsiderPoolAny, 1.5f, {}, {0}},
        {"4.0 apart, generous reach", {{2, 5, 0, 0}, {7, 5, 0, 0}}, World::ConsiderPoolAny, 2.0f, {}, {0, 1}},
        {"a chain", {{2, 5, 0, 0}, {5, 5, 0, 0}, {8, 5, 0, 0}}, World::ConsiderPoolAny, 1.5f, {}, {0, 1, 2}},
        // The warm start joins; its warm neighbour does not, nor the cold
        // particle only that one reaches.
        {"freezing",
         {{2, 5, 0, 0}, {4, 5, 0, cold}, {2, 8, 0, 0}, {2, 11, 0, cold}},
         World::ConsiderPoolFreezing,
         1.5f,
         {},
         {0, 1}},
        {"boiling", {{2, 5, 0, cold}, {4, 5, 0, hot}, {6, 5, 0, 0}}, World::ConsiderPoolBoiling, 1.5f, {}, {0, 1}},
        // Members on entry are not visited again: 2 is reached only
        // through 1.
        {"extended", {{2, 5, 0, 0}, {5, 5, 0, 0}, {8, 5, 0, 0}}, World::ConsiderPoolAny, 1.5f, {1}, {0, 1}},
    };
    for (const Case& c : cases)
    {
        auto world = load(walledLevel());
        for (const Spot& s : c.spots)
        {
            world->mFluids->addParticle(FT_WATER, 1.0f, at(*world, s.x, s.y) + Vector2(s.dx, 0.0f), s.temperature);
        }
        World::Pool pool = c.before;
        world->_fillPool(c.rule, world->mFluids->makeHandle(FT_WATER, 0), c.scale, pool);
        EXPECT_EQ(pool, c.expected) << c.what;
    }

    // Dead particles and other kinds never join.
    auto world = load(walledLevel());
    world->mFluids->addParticle(FT_WATER, 1.0f, at(*world, 2, 5), 0.0f);
    const int gone = world->mFluids->addParticle(FT_WATER, 1.0f, at(*world, 3, 5), 0.0f);
    world->mFluids->addParticle(FT_STEAM, 1.0f, at(*world, 3, 6), 0.0f);
    world->mFluids->removeParticle(world->mFluids->makeHandle(FT_WATER, gone));
    World::Pool pool;
    world->_fillPool(World::ConsiderPoolAny, world->mFluids->makeHandle(FT_WATER, 0), 2.0f, pool);
    EXPECT_EQ(pool, (World::Pool{0}));

    // A long chain of every slot joins without a deep call stack.
    auto chain = load(walledLevel());
    int added = 0;
    for (int y = 0; y < 20 && added < NUM_PARTICLES; ++y)
    {
        for (int x = 0; x < 10 && added < NUM_PARTICLES; ++x)
        {
            for (int k = 0; k < 2 && added < NUM_PARTICLES; ++k, ++added)
            {
                chain->mFluids->addParticle(FT_WATER, 1.0f, at(*chain, x, y) + Vector2(0.3f * float(k), 0.0f), 0.0f);
            }
        }
    }
    pool.clear();
    chain->_fillPool(World::ConsiderPoolAny, chain->mFluids->makeHandle(FT_WATER, 0), 1.5f, pool);
    EXPECT_EQ(pool.size(), size_t(added));
}

// Hot ooze touching water boils the whole pool into steam and is used up;
// the reactions are registered with the fluids.
TEST_F(PoolsTest, HotOozeBoilsAWaterPool)
{
    auto world = load(walledLevel());
    EXPECT_NE(world->mFluids->mBehaviorTable[FT_WATER][FT_BLACK_OOZE], nullptr);
    EXPECT_NE(world->mFluids->mBehaviorTable[FT_STEAM][FT_BLACK_OOZE], nullptr);
    EXPECT_NE(world->mFluids->mBehaviorTable[FT_BLACK_OOZE][FT_BLACK_OOZE], nullptr);
    const std::vector<int> water = waterBlock(*world, FT_WATER, at(*world, 2, 10), 12, 4);
    const std::vector<int> ooze = waterBlock(*world, FT_BLACK_OOZE, at(*world, 6, 10), 3, 3, 4.0f);
    auto params = contact(world->mFluids->makeHandle(FT_WATER, water[3]),
                          world->mFluids->makeHandle(FT_BLACK_OOZE, ooze[0]), at(*world, 5, 10));
    world->_fluidCollisionCallback_WaterVsBlackOoze(&params);
    EXPECT_EQ(live(*world, FT_WATER), 0);
    EXPECT_EQ(live(*world, FT_STEAM), 12);
    EXPECT_EQ(live(*world, FT_BLACK_OOZE), 0);
    // Heating steam changes nothing but still reports the pool.
    EXPECT_EQ(world->changePoolTemperature(world->mFluids->makeHandle(FT_STEAM, 0), World::TC_HEAT, 1.5f, false), 12u);
    EXPECT_EQ(live(*world, FT_STEAM), 12);
}

// Cold ooze freezes a water pool into ice (up to nine cells a particle,
// counting the frozen water); hot ooze touching that ice melts it back into
// one water particle per counted cell and its own pool disappears.
TEST_F(PoolsTest, ColdOozeFreezesWaterAndHotOozeMeltsTheIce)
{
    auto world = load(walledLevel());
    const std::vector<int> water = waterBlock(*world, FT_WATER, at(*world, 2, 10), 6, 3);
    const std::vector<int> ooze = waterBlock(*world, FT_BLACK_OOZE, at(*world, 6, 10), 2, 2, -4.0f);
    auto params = contact(world->mFluids->makeHandle(FT_WATER, water[0]),
                          world->mFluids->makeHandle(FT_BLACK_OOZE, ooze[0]), at(*world, 5, 10));
    world->_fluidCollisionCallback_WaterVsBlackOoze(&params);
    EXPECT_EQ(live(*world, FT_WATER), 0);
    EXPECT_EQ(live(*world, FT_BLACK_OOZE), 0);
    const int ice = cells(*world, MT_ICE);
    EXPECT_GE(ice, 9);
    EXPECT_LE(ice, 6 * 9);
    int frozen = 0;
    for (const auto& [cell, count] : world->mFrozenCells)
    {
        EXPECT_EQ(world->cellInfo(cell.mX, cell.mY).mMaterial, MT_ICE);
        frozen += count;
    }
    EXPECT_EQ(frozen, 6);
    const size_t countedCells = world->mFrozenCells.size();

    // The ice gets its collision data at the frame's close; a hot ooze
    // particle inside it melts the whole area.
    world->postUpdate(PhysicsUpdateRate);
    const GridCell inside = world->mFrozenCells.begin()->first;
    const int hot = world->mFluids->addParticle(FT_BLACK_OOZE, 1.0f, at(*world, inside.mX, inside.mY), 4.0f);
    ASSERT_NE(world->cellInfo(inside.mX, inside.mY).mCollisionStatus, World::CS_OPEN);
    world->_resolveParticleCollisions();
    EXPECT_FALSE(world->mFluids->isParticleCurrent(world->mFluids->makeHandle(FT_BLACK_OOZE, hot)));
    EXPECT_EQ(cells(*world, MT_ICE), 0);
    EXPECT_TRUE(world->mFrozenCells.empty());
    EXPECT_EQ(live(*world, FT_WATER), int(countedCells));
}

// Hot meets cold: both pools go and the contact explodes, sized by the
// particles of both pools: it digs dirt within the radius and pushes fluid
// out with the power.
TEST_F(PoolsTest, OppositeOozeExplodesByPoolSize)
{
    struct Case
    {
        int hot;
        int cold;
        float radius;
        float power;
    };
    const Case cases[] = {{1, 1, 4.0f, 50.0f}, {13, 14, 9.5f, 275.0f}, {30, 30, 15.0f, 500.0f}};
    for (const Case& c : cases)
    {
        float radius = 0.0f;
        float power = 0.0f;
        World::mixExplosionSize(unsigned(c.hot + c.cold), radius, power);
        EXPECT_FLOAT_EQ(radius, c.radius);
        EXPECT_FLOAT_EQ(power, c.power);

        std::string map;
        for (int y = 0; y < 60; ++y)
        {
            map += std::string(60, y < 30 ? '.' : '#') + "\n";
        }
        auto world = load(map);
        GameSettings::didExplode = false;
        const std::vector<int> hot = waterBlock(*world, FT_BLACK_OOZE, at(*world, 20, 28), c.hot, 6, 4.0f);
        const std::vector<int> cold =
            waterBlock(*world, FT_BLACK_OOZE, at(*world, 20, 28) + Vector2(-0.3f, 2.4f), c.cold, 6, -4.0f);
        // A water particle 2 units from the contact, to be pushed.
        const Vector2 where = at(*world, 30, 29);
        const int pushed = world->mFluids->addParticle(FT_WATER, 1.0f, where + Vector2(2.0f, 0.0f), 0.0f);
        auto params = contact(world->mFluids->makeHandle(FT_BLACK_OOZE, hot[0]),
                              world->mFluids->makeHandle(FT_BLACK_OOZE, cold[0]), where);
        world->_fluidCollisionCallback_BlackOozeVsBlackOoze(&params);
        EXPECT_EQ(live(*world, FT_BLACK_OOZE), 0);
        EXPECT_TRUE(GameSettings::didExplode);
        EXPECT_NEAR(particle(*world, FT_WATER, pushed).force.x, c.power, 1e-3f);
        for (int y = 30; y < 60; ++y)
        {
            for (int x = 0; x < 60; ++x)
            {
                const float d = (at(*world, x, y) - where).length();
                if (d < c.radius - 1.0f)
                {
                    EXPECT_EQ(world->cellInfo(x, y).mMaterial, MT_EMPTY) << x << "," << y;
                }
                else if (d > c.radius + 1.0f)
                {
                    EXPECT_EQ(world->cellInfo(x, y).mMaterial, MT_DIRT) << x << "," << y;
                }
            }
        }
    }
    GameSettings::didExplode = false;
}

// Slow water on ice cools a step at a time and freezes at the threshold;
// fast water does not cool.
TEST_F(PoolsTest, SlowWaterOnIceCoolsAndFreezes)
{
    std::string map;
    for (int y = 0; y < 20; ++y)
    {
        map += std::string(20, y < 10 ? '.' : 'I') + "\n";
    }
    auto world = load(map);
    const int slow = world->mFluids->addParticle(FT_WATER, 1.0f, at(*world, 5, 14), 0.0f);
    const int fast = world->mFluids->addParticle(FT_WATER, 1.0f, at(*world, 14, 14), 0.0f);
    ASSERT_EQ(world->cellInfo(5, 14).mCollisionStatus, World::CS_INSIDE);
    particle(*world, FT_WATER, fast).velocity = Vector2(3.0f, 0.0f);
    for (Kestovar::FluidParticle* p : {&particle(*world, FT_WATER, slow), &particle(*world, FT_WATER, fast)})
    {
        for (Vector2& h : p->history)
        {
            h = p->position;
        }
    }
    world->_resolveParticleCollisions();
    EXPECT_FLOAT_EQ(particle(*world, FT_WATER, slow).temperature, -0.2f);
    EXPECT_FLOAT_EQ(particle(*world, FT_WATER, fast).temperature, 0.0f);
    particle(*world, FT_WATER, slow).temperature = -3.9f;
    // The frozen water each cell holds, summed: the frozen particle adds one.
    const auto frozenWater = [&world] {
        int sum = 0;
        for (const auto& [cell, count] : world->mFrozenCells)
        {
            sum += count;
        }
        return sum;
    };
    const int frozenBefore = frozenWater();
    world->_resolveParticleCollisions();
    EXPECT_FALSE(world->mFluids->isParticleCurrent(world->mFluids->makeHandle(FT_WATER, slow)));
    EXPECT_TRUE(world->mFluids->isParticleCurrent(world->mFluids->makeHandle(FT_WATER, fast)));
    EXPECT_EQ(frozenWater(), frozenBefore + 1);
}

} // namespace

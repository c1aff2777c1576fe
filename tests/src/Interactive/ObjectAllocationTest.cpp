// A step of an object with a path motor and a running vacuum, and its
// particle contacts, allocate nothing once running.

#include "ObjectTestSupport.h"

#include "../WorldTestSupport.h"
#include "support/AllocationCounter.h"

namespace
{

using namespace ObjectTest;

// Drives an object with a running path motor and vacuum through one step function, first to warm
// up and then between two readings of the allocation counter, which must not differ. A step
// updates the object, moves one water particle back beside it and reports that particle as
// touching first shape 0 and then the vacuum shape. The world's list holds a raw pointer to an
// object that lives on the stack, so the list is emptied before either goes away.
class ObjectAllocationTest : public WorldTest::WorldFixture
{
};

TEST_F(ObjectAllocationTest, StepsAndContactsAllocateNothing)
{
    if (!KestovarTest::countsAllocations())
    {
        GTEST_SKIP() << "allocations are not counted under the address sanitizer";
    }
    std::string map;
    for (int y = 0; y < 20; ++y)
    {
        map += std::string(14, '.') + std::string(6, 'R') + "\n";
    }
    std::unique_ptr<World> world = load(map);
    InteractiveObject object(Vector2(4, -8));
    object.mLocalShapes = {{Vector2(-1, -1), Vector2(-1, 1), Vector2(1, 1), Vector2(1, -1)}};
    object.updateShapes();
    object.mWorld = world.get();
    world->mObjects.push_back(&object);
    object.setProperties(props({{"PathPos0", "0 0"},
                                {"PathPos1", "3 0"},
                                {"MotorOn", "1"},
                                {"MotorPingPong", "1"},
                                {"VacuumOn", "1"},
                                {"VacuumMaxD", "6"},
                                {"Timer0", "1 0.3"},
                                {"Timer1", "0 0.2"}}));
    object._buildVaccuum();
    Fluids& fluids = *world->mFluids;
    const int slot = fluids.addParticle(OndrelConstants::FT_WATER, 1.0f, Vector2(4, -8), 20.0f);
    const ParticleDescription particle = fluids.makeHandle(OndrelConstants::FT_WATER, slot);

    const auto step = [&]() {
        object.update(1.0f / 60.0f);
        bool consume = false;
        Kestovar::FluidParticle& p = fluids.getParticlesForFluid(particle.mFluidType)->mParticles[size_t(slot)];
        p.position = object.getWorldPosition() + Vector2(0.2f, 0.1f);
        object.particleHasCollided(&fluids, particle, 0, consume);
        object.particleHasCollided(&fluids, particle, object.mVacuumShape, consume);
    };
    for (int i = 0; i < 120; ++i)
    {
        step();
    }
    // At speed 1 the 3 unit path takes 3 s. The warm-up covers 2 s and the 240 measured steps the
    // next 4 s, so the turn at the far end falls inside the measurement.
    const long before = KestovarTest::allocationCount();
    for (int i = 0; i < 240; ++i)
    {
        step();
    }
    EXPECT_EQ(KestovarTest::allocationCount() - before, 0);
    world->mObjects.clear();
}

} // namespace

/*
 * Pins down how the particle pool behaves: what an add resets, how slots are freed and handed out
 * again, how the highest used index follows removals, and what an update does. The tests read and
 * write the set's public fields directly, often between an add and an update, to place a slot in a
 * chosen state. initParticles comes first in each of them, since it sizes the pool.
 */
#include "Graphics/Particles/FluidParticleSet.h"
#include "Containers/Callback.h"
#include "Graphics/Particles/ParticleSetCallbackParameters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace Kestovar;
using ::testing::internal::CaptureStderr;
using ::testing::internal::GetCapturedStderr;

namespace
{

int addAt(FluidParticleSet& set, float x, float y = 0.0f)
{
    // Starts at -2, a value that neither a slot nor the -1 of a refused add can match, so an index
    // left unwritten is noticed.
    int index = -2;
    EXPECT_TRUE(set.addParticle(1.0f, {x, y}, {2.0f, 2.0f}, index));
    return index;
}

TEST(FluidParticleSet, AddInitialisesTheSlot)
{
    FluidParticleSet set;
    set.initParticles(4);
    EXPECT_EQ(set.mCapacity, 4u);
    EXPECT_EQ(set.mParticles.size(), 4u);

    // Leave owner-set fields in the slot to see what add resets.
    set.mParticles[0].mixAmount = 0.5f;
    set.mParticles[0].subType = 3;
    set.mParticles[0].temperature = 77.0f;
    set.mParticles[0].density = 5.0f;

    int index = -2;
    ASSERT_TRUE(set.addParticle(2.0f, {1.0f, 2.0f}, {3.0f, 3.0f}, index));
    EXPECT_EQ(index, 0);
    const FluidParticle& p = set.mParticles[0];
    EXPECT_TRUE(p.alive);
    EXPECT_TRUE(p.useGravity);
    EXPECT_EQ(p.position, Vector2(1.0f, 2.0f));
    EXPECT_EQ(p.previousPosition, p.position);
    EXPECT_EQ(p.velocity, Vector2::Zero);
    EXPECT_EQ(p.force, Vector2::Zero);
    EXPECT_EQ(p.size, Vector2(3.0f, 3.0f));
    EXPECT_FLOAT_EQ(p.mass, 2.0f);
    EXPECT_FLOAT_EQ(p.inverseMass, 0.5f);
    EXPECT_FLOAT_EQ(p.lifetime, -1.0f);
    EXPECT_FLOAT_EQ(p.density, 0.0f);
    EXPECT_FLOAT_EQ(p.temperature, 0.0f);
    // A new particle belongs to no neighbour cell yet.
    EXPECT_EQ(p.cellIndex, -1);
    for (const Vector2& h : p.history)
    {
        EXPECT_EQ(h, p.position);
    }
    // Owner-kept fields survive an add.
    EXPECT_FLOAT_EQ(p.mixAmount, 0.5f);
    EXPECT_EQ(p.subType, 3);
    EXPECT_EQ(set.mLiveCount, 1);

    // The long form takes the motion from its arguments.
    ASSERT_TRUE(set.addParticle(1.0f, {5.0f, 5.0f}, {4.0f, 5.0f}, {1.0f, 1.0f}, {7.0f, 0.0f}, {0.0f, -3.0f}, index));
    EXPECT_EQ(index, 1);
    EXPECT_EQ(set.mParticles[1].previousPosition, Vector2(4.0f, 5.0f));
    EXPECT_EQ(set.mParticles[1].velocity, Vector2(7.0f, 0.0f));
    EXPECT_EQ(set.mParticles[1].force, Vector2(0.0f, -3.0f));
    // The history is filled from the position (5, 5), not from the separate previous position (4,
    // 5).
    EXPECT_EQ(set.mParticles[1].history[7], Vector2(5.0f, 5.0f));
}

// An inverse mass of zero makes the particle immovable: a force of 100 times 0 gives no
// acceleration. Dividing by the mass would give infinity, and infinite velocities and positions
// after it.
TEST(FluidParticleSet, MassZeroHasNoInfiniteInverseMass)
{
    FluidParticleSet set;
    set.initParticles(1);
    int index = -1;
    ASSERT_TRUE(set.addParticle(0.0f, {1.0f, 1.0f}, {1.0f, 1.0f}, index));
    EXPECT_EQ(set.mParticles[0].inverseMass, 0.0f);
    set.mParticles[0].force = {100.0f, 100.0f};
    set.updateParticles(1.0f / 60.0f);
    EXPECT_EQ(set.mParticles[0].position, Vector2(1.0f, 1.0f));
    EXPECT_TRUE(std::isfinite(set.mParticles[0].velocity.x));
}

TEST(FluidParticleSet, FullPoolRefusesWithOneLogLine)
{
    FluidParticleSet set;
    set.initParticles(2);
    addAt(set, 0.0f);
    addAt(set, 1.0f);
    // Starts as a plausible slot number, to show that a refused add overwrites it with -1 and does
    // not leave a stale index behind.
    int index = 5;
    CaptureStderr();
    EXPECT_FALSE(set.addParticle(1.0f, {9.0f, 9.0f}, {1.0f, 1.0f}, index));
    const std::string log = GetCapturedStderr();
    EXPECT_EQ(index, -1);
    EXPECT_EQ(set.mLiveCount, 2);
    EXPECT_EQ(log, "[Kestovar] INFO:No more free particles!!!\n");
}

// Free slots work as a stack. Slot 5 is freed first and slot 2 second, so the next adds get 2 and
// then 5.
TEST(FluidParticleSet, FreedSlotsAreReusedMostRecentFirst)
{
    FluidParticleSet set;
    set.initParticles(8);
    for (int i = 0; i < 8; ++i)
    {
        EXPECT_EQ(addAt(set, float(i)), i);
    }
    const uint32_t serialBefore = set.getSerial(5);
    set.removeParticle(5);
    // If this second removal counted, the live count would drop to 6 and slot 5 could be handed
    // out twice.
    set.removeParticle(5); // dead: no effect
    EXPECT_EQ(set.mLiveCount, 7);
    set.removeParticle(2);
    EXPECT_EQ(addAt(set, 20.0f), 2);
    EXPECT_EQ(addAt(set, 21.0f), 5);
    // The serial tells a reused slot from its former occupant, so an index kept from before can be
    // recognised as stale.
    EXPECT_NE(set.getSerial(5), serialBefore);
    EXPECT_EQ(set.mLiveCount, 8);
}

TEST(FluidParticleSet, HighestIndexFallsOnlyWhenTheHighestSlotGoes)
{
    struct Case
    {
        const char* name;
        std::vector<int> live;    // slots added (0..n-1 then some removed)
        // The order matters. Removing 2, 3, 4, 5 from six slots leaves 5 as the highest until the
        // last step, which must then skip the dead 4, 3 and 2 and stop at 1.
        std::vector<int> removed; // removed in this order
        uint32_t expectedHighest;
    };
    const Case cases[] = {
        {"top removed, next below live", {0, 1, 2, 3}, {3}, 2},
        {"top removed, gaps below", {0, 1, 2, 3, 4, 5}, {2, 3, 4, 5}, 1},
        {"only slot 0 may be live", {0, 1, 2}, {1, 2}, 0},
        {"slot 0 dead too", {0, 1, 2}, {0, 1, 2}, 0},
        {"lower slot removed", {0, 1, 2, 3}, {1}, 3},
        {"slot 0 removed", {0, 1}, {0}, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        FluidParticleSet set;
        set.initParticles(8);
        for (size_t i = 0; i < c.live.size(); ++i)
        {
            addAt(set, float(i));
        }
        for (int slot : c.removed)
        {
            set.removeParticle(slot);
        }
        // An empty set also reports 0, so a highest index of 0 does not prove that slot 0 is live.
        EXPECT_EQ(set.mHighestIndex, c.expectedHighest);
        EXPECT_EQ(set.mLiveCount, int(c.live.size() - c.removed.size()));
    }
}

struct CallbackProbe
{
    int calls = 0;
    void* set = nullptr;
    // The callback is a plain function without a captured object, so it finds the probe through
    // this pointer. It must be set before an update runs.
    static CallbackProbe* current;
    static void record(void* data)
    {
        current->calls++;
        current->set = static_cast<ParticleSetCallbackParameters*>(data)->mSet;
    }
};
CallbackProbe* CallbackProbe::current = nullptr;

TEST(FluidParticleSet, UpdateStepsLiveSlotsUpToTheHighestAndCallsBack)
{
    FluidParticleSet set;
    set.initParticles(6);
    addAt(set, 0.0f);
    addAt(set, 1.0f);
    addAt(set, 2.0f);
    // Leaves a dead slot below the highest index, which stays at 2, so the update has to step over
    // it.
    set.removeParticle(1);

    const float dt = 0.5f;
    set.mIntegrator.mDamping = 0.0f;
    set.mParticles[0].force = {4.0f, 0.0f}; // mass 1: acceleration 4
    set.mParticles[1].force = {4.0f, 0.0f}; // dead slot
    // A slot above the highest index is never touched, whatever it holds.
    set.mParticles[4].alive = true;
    set.mParticles[4].position = {50.0f, 50.0f};
    set.mParticles[4].force = {4.0f, 0.0f};

    CallbackProbe probe;
    CallbackProbe::current = &probe;
    set.mUpdateCallback = SharedPtr<Callback>(new Callback(&CallbackProbe::record));
    set.updateParticles(dt);

    // Velocity is stepped first and the position then uses the new value: 4 * 0.5 = 2, then 2 *
    // 0.5 = 1. Stepping the position with the old velocity would leave it at 0.
    EXPECT_FLOAT_EQ(set.mParticles[0].position.x, 1.0f);
    EXPECT_FLOAT_EQ(set.mParticles[0].velocity.x, 2.0f);
    EXPECT_EQ(set.mParticles[0].force, Vector2::Zero);
    EXPECT_EQ(set.mParticles[1].position, Vector2(1.0f, 0.0f));
    // A dead slot is skipped entirely, so even its force is not cleared.
    EXPECT_EQ(set.mParticles[1].force, Vector2(4.0f, 0.0f));
    EXPECT_EQ(set.mParticles[2].position, Vector2(2.0f, 0.0f));
    EXPECT_EQ(set.mParticles[4].position, Vector2(50.0f, 50.0f));
    EXPECT_EQ(set.mParticles[4].force, Vector2(4.0f, 0.0f));
    // The callback runs once per update, not once per particle.
    EXPECT_EQ(probe.calls, 1);
    EXPECT_EQ(probe.set, &set);
}

} // namespace

/*
 * Exercises two particle pools, ParticleSet and RibbonParticleSet, by adding particles, stepping
 * the set and reading its members. An add takes a free slot, updateParticles integrates and ages
 * the live slots, and a particle that expires or is removed gives its slot back for reuse. Size
 * and colour are computed on demand from a particle's times, so those tests fill in a bare
 * Particle without any pool. The ribbon tests also check the vertices that buildRibbon writes into
 * buffers belonging to the set.
 */
#include "Graphics/Particles/ParticleSet.h"
#include "Graphics/Particles/ParticleSetCallbackParameters.h"
#include "Graphics/Particles/RibbonParticleSet.h"

#include <gtest/gtest.h>

using namespace Kestovar;

namespace
{

// Adds a particle of mass 1 at rest: passing the same point as position and previous position
// means no displacement is carried into the first step. Returns the slot, which later checks use
// as an index into mParticles.
int addAt(ParticleSet& set, const Vector2& position, float lifetime)
{
    int index = -1;
    EXPECT_TRUE(set.addParticle(1.0f, position, position, 0.0f, Vector2(1.0f, 1.0f), Vector2(), Vector2(), lifetime,
                                0.0f, 0, index));
    return index;
}

// A lifetime of 1 survives three updates of 0.25 and dies in the fourth, when it reaches 0. The
// quarter steps are exact in binary, so rounding cannot shift that moment. Lifetimes of 0 and
// below do not count down at all.
TEST(ParticleSetTest, LifetimeAgesAwayOnlyForPositiveLifetimes)
{
    ParticleSet set(4);
    const int mortal = addAt(set, Vector2(), 1.0f);
    const int immortal = addAt(set, Vector2(), -1.0f);
    const int zero = addAt(set, Vector2(), 0.0f);
    for (int step = 1; step <= 4; ++step)
    {
        set.updateParticles(0.25f);
        EXPECT_EQ(set.mParticles[static_cast<size_t>(mortal)].alive, step < 4) << "after update " << step;
    }
    for (int step = 0; step < 100; ++step)
    {
        set.updateParticles(0.25f);
    }
    EXPECT_TRUE(set.mParticles[static_cast<size_t>(immortal)].alive);
    EXPECT_TRUE(set.mParticles[static_cast<size_t>(zero)].alive);
    EXPECT_EQ(set.mLiveCount, 2);
}

// The free slots work as a stack, and mHighestIndex marks the last slot that still has to be
// looked at, with -1 for an empty set.
TEST(ParticleSetTest, SlotsAreReusedLastFreedFirstAndTheHighestIndexFalls)
{
    ParticleSet set(4);
    EXPECT_EQ(set.mHighestIndex, -1);
    int slots[4];
    for (int i = 0; i < 4; ++i)
    {
        slots[i] = addAt(set, Vector2(), -1.0f);
        EXPECT_EQ(slots[i], i) << "a fresh pool hands out slots in ascending order";
    }
    EXPECT_EQ(set.mHighestIndex, 3);

    // Starts at 7 so that the -1 below can only have been written by the refused add.
    int full = 7;
    EXPECT_FALSE(set.addParticle(1.0f, Vector2(), 0.0f, Vector2(1.0f, 1.0f), full));
    EXPECT_EQ(full, -1);
    EXPECT_EQ(set.mLiveCount, 4);

    set.removeParticle(2);
    EXPECT_EQ(set.mHighestIndex, 3);
    set.removeParticle(3);
    EXPECT_EQ(set.mHighestIndex, 1) << "skips the dead slot 2";
    // Removing a dead slot must change nothing. If it were freed again, the live count would drop
    // once more and the slot could be handed out twice.
    set.removeParticle(3); // already dead
    EXPECT_EQ(set.mLiveCount, 2);

    // Slot 2 was freed before slot 3, so 3 comes back first, and the highest index jumps from 1
    // straight to 3.
    EXPECT_EQ(addAt(set, Vector2(), -1.0f), 3) << "last freed, first reused";
    EXPECT_EQ(addAt(set, Vector2(), -1.0f), 2);
    EXPECT_EQ(set.mHighestIndex, 3);
}

// The short overload makes a particle that does not age (lifetime -1), has no carried displacement
// and ends at the size it was given. Mass 2 is stored as inverse mass 0.5.
TEST(ParticleSetTest, ShortAddGivesDefaultsAndKeepsSlotDrawingState)
{
    ParticleSet set(1);
    int index = -1;
    ASSERT_TRUE(set.addParticle(2.0f, Vector2(1.0f, 2.0f), 30.0f, Vector2(3.0f, 4.0f), index));
    Particle& p = set.mParticles[0];
    EXPECT_EQ(p.textureIndex, 0);
    EXPECT_EQ(p.fadeOutTime, 0.5f);
    EXPECT_EQ(p.endSize, Vector2(3.0f, 4.0f));
    EXPECT_EQ(p.lifetime, -1.0f);
    EXPECT_EQ(p.initialLifetime, -1.0f);
    EXPECT_EQ(p.previousPosition, Vector2(1.0f, 2.0f));
    EXPECT_EQ(p.inverseMass, 0.5f);
    EXPECT_TRUE(p.useGravity);

    // With a pool of one, the next add must reuse this slot. It leaves the start size and the apex
    // time as they were, so a caller who wants other values has to set them after adding.
    p.startSize = Vector2(9.0f, 9.0f);
    p.apexStartTime = 2.0f;
    set.removeParticle(index);
    ASSERT_TRUE(set.addParticle(1.0f, Vector2(), 0.0f, Vector2(1.0f, 1.0f), index));
    EXPECT_EQ(set.mParticles[0].startSize, Vector2(9.0f, 9.0f));
    EXPECT_EQ(set.mParticles[0].apexStartTime, 2.0f);
}

TEST(ParticleSetTest, ForcesAccelerateByInverseMassAndZeroMassIgnoresThem)
{
    ParticleSet set(2);
    set.mIntegrator.mDamping = 0.0f;
    int heavy = -1;
    int massless = -1;
    set.addParticle(2.0f, Vector2(), 0.0f, Vector2(1.0f, 1.0f), heavy);
    set.addParticle(0.0f, Vector2(), 0.0f, Vector2(1.0f, 1.0f), massless);
    EXPECT_EQ(set.mParticles[static_cast<size_t>(massless)].inverseMass, 0.0f);
    set.mParticles[static_cast<size_t>(heavy)].force = Vector2(0.0f, -8.0f);
    set.mParticles[static_cast<size_t>(massless)].force = Vector2(0.0f, -8.0f);
    set.updateParticles(0.5f);
    // Force -8 on mass 2 gives an acceleration of -4, and the step moves by a times dt squared: -4
    // * 0.25 = -1.
    EXPECT_FLOAT_EQ(set.mParticles[static_cast<size_t>(heavy)].position.y, -4.0f * 0.25f);
    // The update clears the force once it is used, so a lasting force has to be set again before
    // each update.
    EXPECT_EQ(set.mParticles[static_cast<size_t>(heavy)].force, Vector2());
    EXPECT_EQ(set.mParticles[static_cast<size_t>(massless)].position, Vector2());
}

// Spin is added once per update whatever the time step, which is why steps of 0.1 and 3.0 turn
// alike. Damping comes first: with 0.5 a spin of 10 becomes 5 and the angle 5, then the spin
// becomes 2.5 and the angle 7.5.
TEST(ParticleSetTest, SpinIsPerUpdateAndDampedBeforeTheTurn)
{
    struct Case
    {
        float damping;
        float afterFirst;
        float afterSecond;
    };
    for (const Case& c : {Case{1.0f, 10.0f, 20.0f}, Case{0.5f, 5.0f, 7.5f}})
    {
        ParticleSet set(1);
        set.mSpinDamping = c.damping;
        int index = -1;
        set.addParticle(1.0f, Vector2(), Vector2(), 0.0f, Vector2(1.0f, 1.0f), Vector2(), Vector2(), -1.0f, 10.0f, 0,
                        index);
        set.updateParticles(0.1f);
        EXPECT_FLOAT_EQ(set.mParticles[0].angle, c.afterFirst);
        set.updateParticles(3.0f);
        EXPECT_FLOAT_EQ(set.mParticles[0].angle, c.afterSecond);
    }
}

// Static storage, because the callback is a plain function with no object to write into.
void* sLastUpdatedSet = nullptr;
void heardUpdate(void* data)
{
    sLastUpdatedSet = static_cast<ParticleSetCallbackParameters*>(data)->mSet;
}

// The callback comes even from a set with no capacity, so it does not depend on any particle being
// alive.
TEST(ParticleSetTest, UpdateCallbackNamesTheSet)
{
    ParticleSet set(0);
    set.mUpdateCallback = SharedPtr<Callback>(new Callback(&heardUpdate));
    set.updateParticles(0.1f);
    EXPECT_EQ(sLastUpdatedSet, &set);
}

// A set of capacity 0 refuses adds until initParticles gives it slots, which are then handed out
// from 0 upwards.
TEST(ParticleSetTest, InitParticlesGivesAFreshPool)
{
    ParticleSet set(0);
    int index = 5;
    EXPECT_FALSE(set.addParticle(1.0f, Vector2(), 0.0f, Vector2(1.0f, 1.0f), index));
    set.initParticles(3);
    EXPECT_EQ(set.mCapacity, 3u);
    EXPECT_EQ(set.mParticles.size(), 3u);
    for (int expected = 0; expected < 3; ++expected)
    {
        EXPECT_EQ(addAt(set, Vector2(), 1.0f), expected);
    }
}

struct SizeCase
{
    float elapsed;
    bool easeGrowth;
    bool easeShrink;
    Vector2 expected;
};

// The size grows from 0 to 2 during the first second, holds until second 2 and shrinks back to 0
// by second 4. Halfway through either slope the linear size is 1. Easing turns that half into
// 0.7071, so the size is 2 * 0.7071 = 1.4142 and runs ahead of the linear one.
TEST(ParticleSetTest, SizeGrowsHoldsAndShrinks)
{
    const SizeCase cases[] = {
        {0.0f, false, false, {0.0f, 0.0f}},
        {0.5f, false, false, {1.0f, 1.0f}},
        {1.5f, false, false, {2.0f, 2.0f}},
        {3.0f, false, false, {1.0f, 1.0f}},
        {0.5f, true, false, {1.4142135f, 1.4142135f}},
        {3.0f, false, true, {1.4142137f, 1.4142137f}},
    };
    for (const SizeCase& c : cases)
    {
        Particle p;
        p.startSize = Vector2(0.0f, 0.0f);
        p.size = Vector2(2.0f, 2.0f);
        p.endSize = Vector2(0.0f, 0.0f);
        p.apexStartTime = 1.0f;
        p.apexEndTime = 2.0f;
        p.initialLifetime = 4.0f;
        // `lifetime` counts down, so the elapsed time is initialLifetime minus lifetime.
        p.lifetime = 4.0f - c.elapsed;
        p.easeGrowth = c.easeGrowth;
        p.easeShrink = c.easeShrink;
        const Vector2 size = ParticleSet::getParticleSize(p);
        EXPECT_NEAR(size.x, c.expected.x, 1e-5f) << "elapsed " << c.elapsed;
        EXPECT_NEAR(size.y, c.expected.y, 1e-5f) << "elapsed " << c.elapsed;
    }
}

// With a total and a remaining lifetime of 0 there is no time span to divide by; the end size has
// to be returned without that division.
TEST(ParticleSetTest, ShrinkWithoutTimeLeftGivesTheEndSizeNotNaN)
{
    Particle p;
    p.size = Vector2(2.0f, 2.0f);
    p.endSize = Vector2(0.5f, 0.5f);
    p.initialLifetime = 0.0f;
    p.lifetime = 0.0f;
    EXPECT_EQ(ParticleSet::getParticleSize(p), Vector2(0.5f, 0.5f));
}

struct FadeCase
{
    const char* name;
    float fadeIn;
    float fadeOut;
    float elapsed;
    Color base;
    Color expected;
};

// The fade scales all four channels, alpha included. With 0.25 of a 0.5 second fade the factor is
// 0.5, and 255 * 0.5 = 127.5 is cut to 127. The factor must be capped at 1: with 1.5 seconds left
// and a fade-out of 0.1 it would otherwise be 15 and brighten the dim colour.
TEST(ParticleSetTest, FadeRisesHoldsAndFallsWithoutBrighteningTheBase)
{
    const Color white = Color::White;
    const Color half(127, 127, 127, 127);
    const Color dimRed(200, 40, 20, 200);
    const FadeCase cases[] = {
        {"fading in", 0.5f, 0.5f, 0.25f, white, half},
        {"fading out", 0.5f, 0.5f, 1.75f, white, half},
        {"in between", 0.5f, 0.5f, 1.0f, white, white},
        {"in between keeps a dim colour as it is", 0.5f, 0.5f, 1.0f, dimRed, dimRed},
        {"long before the end a dim colour is not brightened", 0.0f, 0.1f, 0.5f, dimRed, dimRed},
        {"first frame without fade-in is transparent", 0.0f, 0.5f, 0.0f, white, Color(0, 0, 0, 0)},
        {"no fade-out returns the base", 0.5f, 0.0f, 1.9f, dimRed, dimRed},
        {"fade-out halves a dim colour", 0.0f, 0.5f, 1.75f, dimRed, Color(100, 20, 10, 100)},
    };
    for (const FadeCase& c : cases)
    {
        Particle p;
        p.fadeInTime = c.fadeIn;
        p.fadeOutTime = c.fadeOut;
        p.initialLifetime = 2.0f;
        p.lifetime = 2.0f - c.elapsed;
        const Color got = ParticleSet::_getParticleColor(&p, c.base);
        EXPECT_EQ(got, c.expected) << c.name << ": got " << int(got.r) << " " << int(got.g) << " " << int(got.b) << " "
                                   << int(got.a);
    }
}

TEST(RibbonParticleSetTest, AddSetsTheTrailAndMasslessRibbonsStayFinite)
{
    RibbonParticleSet<10> set(2);
    // 22 vertices are two for each of the 10 trail points plus a doubled one at either end. The
    // capacity of 2 does not enter, so the buffers hold one ribbon at a time.
    EXPECT_EQ(set.mVertexCount, 22u);
    // Unlike ParticleSet, an empty ribbon set reports 0 here, the same value as a set whose only
    // particle is in slot 0.
    EXPECT_EQ(set.mHighestIndex, 0u);
    int index = -1;
    ASSERT_TRUE(set.addParticle(0.0f, Vector2(3.0f, 4.0f), Vector2(3.0f, 3.0f), 0.0f, Vector2(1.0f, 2.0f), Vector2(),
                                Vector2(0.0f, -10.0f), 1.0f, 0.0f, 0, index));
    const RibbonParticle<10>& p = set.mParticles[static_cast<size_t>(index)];
    // The trail is filled with the current position, not the previous one, so a new ribbon starts
    // with no length.
    for (const Vector2& point : p.trail)
    {
        EXPECT_EQ(point, Vector2(3.0f, 4.0f));
    }
    EXPECT_EQ(p.inverseMass, 0.0f);
    set.mIntegrator.mDamping = 0.0f;
    // The displacement of 1 in y carries over, taking y from 4 to 5, and 1 / 0.1 gives the
    // velocity of 10. An inverse mass of 0 cancels the force.
    set.updateParticles(0.1f);
    EXPECT_FLOAT_EQ(p.position.x, 3.0f);
    EXPECT_FLOAT_EQ(p.position.y, 5.0f) << "carries its displacement; the force has no effect";
    EXPECT_FLOAT_EQ(p.velocity.y, 10.0f);
}

TEST(RibbonParticleSetTest, AgesFromSlotZeroAndReusesSlots)
{
    RibbonParticleSet<10> set(3);
    int a = -1;
    int b = -1;
    set.addParticle(1.0f, Vector2(), Vector2(), 0.0f, Vector2(1.0f, 1.0f), Vector2(), Vector2(), 0.5f, 0.0f, 0, a);
    set.addParticle(1.0f, Vector2(), Vector2(), 0.0f, Vector2(1.0f, 1.0f), Vector2(), Vector2(), 1.0f, 0.0f, 0, b);
    EXPECT_EQ(set.mHighestIndex, 1u);
    // Slot 0 expires here while slot 1 lives on, so the update has to start at slot 0 and pass
    // over dead slots below the highest index.
    set.updateParticles(0.5f);
    EXPECT_FALSE(set.mParticles[0].alive);
    EXPECT_TRUE(set.mParticles[1].alive);
    set.updateParticles(0.5f);
    EXPECT_EQ(set.mLiveCount, 0);
    EXPECT_EQ(set.mHighestIndex, 0u);
    int c = -1;
    set.addParticle(1.0f, Vector2(), Vector2(), 0.0f, Vector2(1.0f, 1.0f), Vector2(), Vector2(), 1.0f, 0.0f, 0, c);
    // Slot 1 was the last one freed, so it is the first to be reused.
    EXPECT_EQ(c, 1);
}

// Size 2 by 4 means half a width of 1 to either side and half a height of 2 beyond both ends: the
// newest point at x = 10 reaches 12, the oldest at x = 1 reaches -1. Vertices 0 and 21 repeat
// their neighbours.
TEST(RibbonParticleSetTest, StripFollowsTheTrailWithHalfHeightOverhang)
{
    RibbonParticleSet<10> set(1);
    int index = -1;
    set.addParticle(1.0f, Vector2(), Vector2(), 0.0f, Vector2(2.0f, 4.0f), Vector2(), Vector2(), 1.0f, 0.0f, 0, index);
    RibbonParticle<10>& p = set.mParticles[0];
    p.fadeOutTime = 0.5f;
    for (int i = 0; i < 10; ++i)
    {
        p.trail[i] = Vector2(static_cast<float>(10 - i), 0.0f); // newest at x = 10, moving right
    }
    set.buildRibbon(p, Color::White);
    const Vector2* v = set.mVertexPositions.get();
    // Newest point: pushed forward by half the height, half the width to each side.
    EXPECT_NEAR(v[1].x, 12.0f, 1e-2f);
    EXPECT_NEAR(v[1].y, 1.0f, 1e-2f);
    EXPECT_NEAR(v[2].y, -1.0f, 1e-2f);
    // Oldest point: pushed back by half the height.
    EXPECT_NEAR(v[19].x, -1.0f, 1e-2f);
    EXPECT_NEAR(v[20].x, -1.0f, 1e-2f);
    EXPECT_EQ(v[0], v[1]);
    EXPECT_EQ(v[21], v[20]);
    EXPECT_EQ(set.mVertexUVs[1], Vector2(1.0f, 0.0f));
    EXPECT_EQ(set.mVertexUVs[20], Vector2(0.0f, 1.0f));
    EXPECT_EQ(set.mVertexColors[5], Color::White) << "a full second left: not faded, not brightened";

    p.lifetime = 0.25f;
    // Rebuilding overwrites the same buffers. A quarter second left of a half second fade-out
    // gives the factor 0.5, hence 127.
    set.buildRibbon(p, Color::White);
    EXPECT_EQ(set.mVertexColors[0], Color(127, 127, 127, 127));

    // With all points in one place the trail has no direction to take a width or an overhang from,
    // and the vertices must collapse onto the point instead of turning into NaN.
    for (Vector2& point : p.trail)
    {
        point = Vector2(5.0f, 5.0f);
    }
    set.buildRibbon(p, Color::White);
    for (unsigned i = 0; i < set.mVertexCount; ++i)
    {
        EXPECT_EQ(set.mVertexPositions[i], Vector2(5.0f, 5.0f)) << "a coincident trail has no width";
    }
}

} // namespace

/*
 * Checks the fluid step in two ways: equal inputs must give bit-identical particles, and one step
 * followed by two constraint passes must match a plain reference walk. A step changes the scene it
 * runs on, so each comparison builds the same scene twice, with a fixed seed behind the mixed one.
 * In the second test Fluids::update advances one copy and ReferenceStep the other, keeping the
 * pairs it found for expectSameStep to compare. Both copies must go through the same calls in the
 * same order, because slots, serials and pair order are compared as well as values.
 */
#include "FluidTestSupport.h"
#include "FluidsReferenceStep.h"
#include "support/game/FluidScenes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

using namespace FluidTest;

namespace
{

// Comparing bits is stricter than comparing floats: 0.0 and -0.0 differ, while a NaN matches a NaN
// with the same bits. memcpy reads them without breaking the aliasing rules.
uint32_t bitsOf(float f)
{
    uint32_t b;
    std::memcpy(&b, &f, 4);
    return b;
}

// Every field the step writes, of every live particle, as bits.
std::vector<uint32_t> stateOf(Fluids& fluids)
{
    std::vector<uint32_t> state;
    for (int t = 0; t < NUM_FLUID_TYPES; ++t)
    {
        const auto& pool = fluids.getParticlesForFluid(t)->mParticles;
        for (size_t i = 0; i < pool.size(); ++i)
        {
            const Kestovar::FluidParticle& p = pool[i];
            if (!p.alive)
            {
                continue;
            }
            for (float f : {p.position.x, p.position.y, p.previousPosition.x, p.previousPosition.y, p.velocity.x,
                            p.velocity.y, p.density, p.nearDensity, p.temperature, p.size.x, p.mixAmount})
            {
                state.push_back(bitsOf(f));
            }
            // Tags the values with their fluid and slot, so equal particles in different slots do
            // not match: fluid 2, slot 17 gives 200017. The tags are distinct while a pool has at
            // most 100000 slots.
            state.push_back(uint32_t(t * 100000 + int(i)));
        }
    }
    return state;
}

// A mixed level: every fluid, reactions that convert and add particles,
// water next to lava and hot steam in mud, so that particles boil away in
// the pass.
struct MixedLevel
{
    // The collision callbacks keep raw pointers to the probes and the reactor below, so a
    // MixedLevel must stay where it was built; moving it would leave them pointing at the old
    // object.
    std::unique_ptr<Kestovar::Testing::FluidBox> box;
    ContactProbe probes[NUM_FLUID_TYPES][NUM_FLUID_TYPES];
    Reactor reactor;

    // `count` particles of random fluids in a band `spread` of the box wide
    // and half as high, settled for `steps` steps.
    MixedLevel(int maxParticles, int count, bool conversions, float spread = 0.9f, int steps = 20)
        : box(std::make_unique<Kestovar::Testing::FluidBox>(Kestovar::AABB(Vector2(0.0f, 0.0f), Vector2(24.0f, 24.0f)),
                                                            maxParticles))
    {
        Fluids& fluids = *box->mFluids;
        if (conversions)
        {
            fluids.mFluids[FT_WATER].mDescription.mBoilInto = FT_STEAM;
            fluids.mFluids[FT_STEAM].mDescription.mBoilInto = FT_LAVA;
            fluids.mFluids[FT_MUD].mDescription.mBoilInto = FT_WATER;
        }
        for (int a = 0; a < NUM_FLUID_TYPES; ++a)
        {
            // Starting b at a registers each unordered pair once. Five fluids give 15 pairs: 13
            // get a probe, one gets the reactor and one gets nothing.
            for (int b = a; b < NUM_FLUID_TYPES; ++b)
            {
                if (a == FT_WATER && b == FT_CONTAMINATED)
                {
                    reactor.fluids = &fluids;
                    fluids.addCollisionBehavior(a, b,
                                                new CollisionBehavior(1, Kestovar::SharedPtr<Kestovar::Callback>(
                                                                             new Kestovar::MemberCallback<Reactor>(
                                                                                 &reactor, &Reactor::react))));
                    continue;
                }
                if (a == FT_WATER && b == FT_LAVA)
                {
                    // No reaction: water that boils on lava goes on cooling
                    // the lava around it.
                    continue;
                }
                probes[a][b].attach(fluids, a, b);
            }
        }
        uint32_t seed = 12345;
        // A fixed-seed generator whose unsigned arithmetic wraps at 32 bits. The top 24 bits over
        // 2^24 fit a float exactly, so the result is at least 0 and below 1. The first call leaves
        // the seed at 87628868 and returns about 0.0204, and int(0.102) makes the first particle
        // steam.
        auto next = [&seed] {
            seed = seed * 1664525u + 1013904223u;
            return float(seed >> 8) / float(1u << 24);
        };
        for (int i = 0; i < count; ++i)
        {
            const int type = int(next() * 5.0f) % 5;
            const Vector2 position(1.0f + next() * 24.0f * spread, 1.0f + next() * 12.0f * spread);
            // Lava takes no random number here, so the draws that follow depend on the types
            // before them. The others start between 60 and 240, under the lowest boiling point in
            // the descriptions, 300.
            const float temperature = type == FT_LAVA ? 4000.0f : 60.0f + 180.0f * next();
            fluids.addParticle(type, FluidDescriptions[type].mMass, position, temperature);
        }
        // Settling comes before the hot particles are added; otherwise they could boil during
        // these steps and not in the one under test.
        box->run(steps);
        // Boiling in the next step: hot steam in the mud, water on lava.
        for (int i = 0; i < 8; ++i)
        {
            // The groups stand 2.5 apart, from x = 2 to 19.5. Within a group the four particles
            // are at most about 0.99 apart, well inside the interaction radius of 2.5.
            const Vector2 position(2.0f + 2.5f * float(i), 2.0f + next() * 6.0f);
            fluids.addParticle(FT_STEAM, FluidDescriptions[FT_STEAM].mMass, position, 3000.0f);
            fluids.addParticle(FT_MUD, FluidDescriptions[FT_MUD].mMass, position + Vector2(0.6f, 0.0f), 60.0f);
            fluids.addParticle(FT_WATER, FluidDescriptions[FT_WATER].mMass, position + Vector2(0.0f, 0.7f), 60.0f);
            fluids.addParticle(FT_LAVA, FluidDescriptions[FT_LAVA].mMass, position + Vector2(0.7f, 0.7f), 4000.0f);
        }
    }
};

::testing::AssertionResult near(float got, float want, float tolerance, const char* what)
{
    // Relative above 1 and absolute below: with 1e-6, a wanted 4000 may be off by 0.004 and a
    // wanted 0.2 by 0.000001. A NaN fails the comparison.
    if (std::fabs(got - want) <= tolerance * std::max(1.0f, std::fabs(want)))
    {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << what << ": " << got << " against " << want;
}

// The fluids stepped by the simulation against the same fluids stepped by
// the plain walk: the same pairs, contacts, boils, temperatures and cell
// lists; densities and positions within 1e-5 relative.
void expectSameStep(Fluids& got, Fluids& want, const ReferenceStep& reference, const char* stage)
{
    SCOPED_TRACE(stage);
    // The counts must match before the loop indexes both lists. Pairs are then compared position
    // by position, so the two walks must also find them in the same order.
    ASSERT_EQ(got.mPairCount, reference.pairs.size());
    for (size_t n = 0; n < reference.pairs.size(); ++n)
    {
        const FluidPair pair = got.getPair(unsigned(n));
        const ReferenceStep::Pair& expected = reference.pairs[n];
        ASSERT_EQ(pair.mA, expected.a) << n;
        ASSERT_EQ(pair.mB, expected.b) << n;
        ASSERT_EQ(pair.mA.mSerial, expected.a.mSerial) << n;
        ASSERT_EQ(pair.mB.mSerial, expected.b.mSerial) << n;
        ASSERT_TRUE(near(pair.mQ, expected.q, 1e-6f, "q")) << n;
        ASSERT_TRUE(near(pair.mDistance, expected.distance, 1e-6f, "distance")) << n;
        ASSERT_TRUE(near(pair.mNormal.x, expected.normal.x, 1e-6f, "normal")) << n;
        ASSERT_TRUE(near(pair.mNormal.y, expected.normal.y, 1e-6f, "normal")) << n;
    }
    for (int t = 0; t < NUM_FLUID_TYPES; ++t)
    {
        const auto& a = got.getParticlesForFluid(t)->mParticles;
        const auto& b = want.getParticlesForFluid(t)->mParticles;
        for (size_t i = 0; i < a.size(); ++i)
        {
            ASSERT_EQ(a[i].alive, b[i].alive) << t << "/" << i;
            if (!a[i].alive)
            {
                continue;
            }
            SCOPED_TRACE(::testing::Message() << "particle " << t << "/" << i);
            ASSERT_TRUE(near(a[i].position.x, b[i].position.x, 1e-5f, "x"));
            ASSERT_TRUE(near(a[i].position.y, b[i].position.y, 1e-5f, "y"));
            // Velocities are position differences over a step: a rounding
            // of the position is worth 1e-4 of velocity here.
            ASSERT_TRUE(near(a[i].velocity.x, b[i].velocity.x, 1e-3f, "velocity x"));
            ASSERT_TRUE(near(a[i].velocity.y, b[i].velocity.y, 1e-3f, "velocity y"));
            ASSERT_TRUE(near(a[i].density, b[i].density, 1e-5f, "density"));
            ASSERT_TRUE(near(a[i].nearDensity, b[i].nearDensity, 1e-5f, "near density"));
            ASSERT_TRUE(near(a[i].temperature, b[i].temperature, 1e-6f, "temperature"));
            ASSERT_EQ(a[i].mixAmount, b[i].mixAmount);
            ASSERT_EQ(a[i].cellIndex, b[i].cellIndex);
        }
    }
    // Matching cell indices do not settle this: a list could still hold a particle that has been
    // removed.
    for (int cell = 0; cell < got.mCellParticles.size(); ++cell)
    {
        ASSERT_EQ(got.mCellParticles[cell], want.mCellParticles[cell]) << "cell " << cell;
    }
}

TEST(FluidsDeterminism, SameInputsGiveTheSameBits)
{
    struct Case
    {
        const char* name;
        std::function<std::unique_ptr<Kestovar::Testing::FluidBox>()> make;
        std::function<void(Kestovar::Testing::FluidBox&)> hold;
    };
    auto full = Kestovar::Testing::makeFullFluidBox();
    full->run(120);
    auto again = Kestovar::Testing::makeFullFluidBox();
    again->run(120);
    EXPECT_EQ(stateOf(*full->mFluids), stateOf(*again->mFluids)) << "the full box";
    // Keeps the comparison above from passing on two boxes that have both lost particles.
    EXPECT_EQ(full->liveCount(), 2000);

    MixedLevel first(NUM_PARTICLES, 500, true);
    MixedLevel second(NUM_PARTICLES, 500, true);
    first.box->run(60);
    second.box->run(60);
    EXPECT_EQ(stateOf(*first.box->mFluids), stateOf(*second.box->mFluids)) << "the mixed level";
    EXPECT_GT(first.reactor.calls, 0);
}

TEST(FluidsDeterminism, StepMatchesThePlainWalkOfTheCellLists)
{
    struct Case
    {
        const char* name;
        int maxParticles;
        int count;
        bool conversions;
        float spread;
        int steps;
    };
    // The last case has no settling steps, so its particles are still packed together when the
    // compared step runs.
    const Case cases[] = {
        {"boiling away", NUM_PARTICLES, 500, false, 0.9f, 20},
        {"boiling into other fluids", NUM_PARTICLES, 500, true, 0.9f, 20},
        // 12 pairs per slot of 12 slots a fluid, 720 in all, and 50
        // particles packed within reach of each other: the list fills.
        {"full pair list", 12, 50, true, 0.1f, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        MixedLevel level(c.maxParticles, c.count, c.conversions, c.spread, c.steps);
        MixedLevel plain(c.maxParticles, c.count, c.conversions, c.spread, c.steps);
        Fluids& got = *level.box->mFluids;
        Fluids& want = *plain.box->mFluids;
        // If the copies already differed here, the checks below would blame the step for it.
        ASSERT_EQ(stateOf(got), stateOf(want));
        const auto removals = [&got] {
            uint32_t count = 0;
            for (int t = 0; t < NUM_FLUID_TYPES; ++t)
            {
                count += got.getParticlesForFluid(t)->getRemoveCount();
            }
            return count;
        };
        // Settling may already have removed particles, so only the increase from here on counts.
        const uint32_t removalsBefore = removals();

        ReferenceStep reference;
        got.update(kStep);
        reference.update(want, kStep);
        expectSameStep(got, want, reference, "after the update");
        for (int a = 0; a < NUM_FLUID_TYPES; ++a)
        {
            for (int b = a; b < NUM_FLUID_TYPES; ++b)
            {
                // The probes are attached before settling, so their records can include those
                // steps too. Water with contaminated water and water with lava have no probe and
                // stay empty on both sides; the reactor's call count covers the first of them.
                const auto& gotRecords = level.probes[a][b].records;
                const auto& wantRecords = plain.probes[a][b].records;
                ASSERT_EQ(gotRecords.size(), wantRecords.size()) << a << "-" << b;
                for (size_t n = 0; n < gotRecords.size(); ++n)
                {
                    EXPECT_EQ(gotRecords[n].mA, wantRecords[n].mA);
                    EXPECT_EQ(gotRecords[n].mB, wantRecords[n].mB);
                    EXPECT_TRUE(near(gotRecords[n].mContact.x, wantRecords[n].mContact.x, 1e-6f, "contact"));
                    EXPECT_TRUE(near(gotRecords[n].mContact.y, wantRecords[n].mContact.y, 1e-6f, "contact"));
                }
            }
        }
        EXPECT_EQ(level.reactor.calls, plain.reactor.calls);

        // The second pass starts from the result of the first, so errors that build up show as
        // well. The pairs are compared again afterwards, so the constraints must leave the pair
        // list alone.
        got.applyParticleConstraints();
        got.applyParticleConstraints();
        reference.applyConstraints(want);
        reference.applyConstraints(want);
        expectSameStep(got, want, reference, "after the constraints");

        // The step did what the case is about.
        EXPECT_GT(removals(), removalsBefore + 4) << "particles boiled away";
        // With no settling and a single update, the list can fill in just one step. Adding
        // settling steps to this case could raise the count.
        if (c.maxParticles < NUM_PARTICLES)
        {
            EXPECT_EQ(got.mPairListFullCount, 1u);
        }
        else
        {
            // Makes sure the comparison covered a crowded scene and not a handful of pairs.
            EXPECT_GT(got.mPairCount, 1000u);
        }
    }
}

} // namespace

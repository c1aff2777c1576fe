/*
 * Runs the fluid simulation on small placed or seeded scenes and compares the result with
 * hand-worked values, a brute-force count, a plain cell scan or a second run. The ZorritFluids
 * fixture supplies a box, a seeded random source and helpers that add particles and read them back
 * by slot, while DamBreak drives a larger scene through whole frames. Cases add particles first,
 * then call update, which finds pairs from the positions it starts with and then moves particles.
 * Expected values that depend on positions are therefore taken before the step. The cases read and
 * write the simulation's own fields directly, so renaming or reordering that state affects them.
 */
#include "Fluids/Fluids.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

using namespace Zorrit;
using Kestovar::AABB;
using Kestovar::FluidParticle;
using Kestovar::Vector2;

namespace
{

constexpr float kStep = ZC::PhysicsUpdateRate;

// Counts the records each call hands over.
class RecordCounter : public Kestovar::Callback
{
public:
    // Copies the records out and keeps adding to them, because the behaviour's own list is empty
    // again after the step. Totals therefore cover the counter's whole life, not one step.
    void invoke(void* data) override
    {
        const auto* params = static_cast<FluidCollisionCallbackParameters*>(data);
        mCalls += 1;
        mRecords.insert(mRecords.end(), params->mRecords.begin(), params->mRecords.end());
    }
    int mCalls = 0;
    std::vector<FluidCollisionRecord> mRecords;
};

// A 40 x 40 box with its own random source and, by default, no gravity, so
// that particles stay where a case puts them.
class ZorritFluids : public ::testing::Test
{
protected:
    ZorritFluids() : mFluids(ZC::NUM_PARTICLES, AABB(Vector2(0.0f, 0.0f), Vector2(40.0f, 40.0f)))
    {
        // The simulation holds only a pointer to the fixture's source, so the fixed seed decides
        // the draws made through it.
        mFluids.mRandom = &mRandom;
        mFluids.mGravity = Vector2::Zero;
    }

    // Returns the slot within the particle's kind, which particle() takes back. A full kind gives
    // -1, which must not be used as a slot.
    int add(int type, Vector2 position, float temperature = 0.0f)
    {
        return mFluids.addParticle(type, ZC::FluidDescriptions[type].mass, position, temperature);
    }
    // Refers to the stored particle itself, so a case that compares before and after must copy the
    // value first.
    FluidParticle& particle(int type, int slot) { return mFluids.getParticlesForFluid(type)->mParticles[size_t(slot)]; }
    // The SharedPtr owns the counter. The raw pointer returned here is good only while the
    // registered behaviour keeps that SharedPtr alive.
    RecordCounter* behave(int a, int b)
    {
        auto* counter = new RecordCounter;
        mFluids.addCollisionBehavior(a, b, new CollisionBehavior(Kestovar::SharedPtr<Kestovar::Callback>(counter)));
        return counter;
    }
    // Every pair the rules allow, by brute force over the live particles.
    int referencePairCount()
    {
        int count = 0;
        for (int i = 0; i < ZC::NUM_FLUID_TYPES; ++i)
        {
            for (const FluidParticle& a : mFluids.getParticlesForFluid(i)->mParticles)
            {
                // Starting at i visits each combination of kinds once, with the lower-numbered
                // kind as a.
                for (int t = i; t < ZC::NUM_FLUID_TYPES; ++t)
                {
                    for (const FluidParticle& b : mFluids.getParticlesForFluid(t)->mParticles)
                    {
                        // Within one kind both references point into the same vector, so comparing
                        // addresses drops a particle paired with itself and the mirrored copy of
                        // each pair.
                        if (!a.alive || !b.alive || (t == i && &b <= &a))
                        {
                            continue;
                        }
                        // Looks for steam on the a side only, which works because steam is
                        // numbered below water and ooze. Ooze at exactly 0 counts as not cold and
                        // is skipped.
                        if (i == ZC::FT_STEAM &&
                            (t == ZC::FT_WATER || (t == ZC::FT_BLACK_OOZE && !(b.temperature < 0.0f))))
                        {
                            continue;
                        }
                        // 6.25 is 2.5 squared. The cutoff stays 2.5 even in the case that sets mH
                        // to 4, because the pair search cuts off at each kind's own neighbour
                        // distance and not at mH.
                        count += (b.position - a.position).lengthSquared() < 6.25f;
                    }
                }
            }
        }
        return count;
    }

    // Declared before mFluids so that it is built first and destroyed last, which keeps the
    // pointer held by mFluids valid.
    Kestovar::Random mRandom{7};
    Fluids mFluids;
};

// Puts two particles 1 apart and checks whether they pair. Each case runs with both orders of
// adding, since the pair must come out with the lower kind first whichever was added first.
TEST_F(ZorritFluids, PairRulesByKindAndTemperature)
{
    struct Case
    {
        int typeA;
        float temperatureA;
        int typeB;
        float temperatureB;
        bool pairs;
    };
    const Case cases[] = {
        {ZC::FT_STEAM, 0.0f, ZC::FT_WATER, 0.0f, false},      {ZC::FT_STEAM, 0.0f, ZC::FT_BLACK_OOZE, -4.0f, true},
        {ZC::FT_STEAM, 0.0f, ZC::FT_BLACK_OOZE, 0.0f, false}, {ZC::FT_STEAM, 0.0f, ZC::FT_BLACK_OOZE, 4.0f, false},
        {ZC::FT_STEAM, 0.0f, ZC::FT_STEAM, 0.0f, true},       {ZC::FT_WATER, 0.0f, ZC::FT_WATER, 0.0f, true},
        {ZC::FT_WATER, 0.0f, ZC::FT_BLACK_OOZE, 4.0f, true},  {ZC::FT_BLACK_OOZE, 4.0f, ZC::FT_BLACK_OOZE, -4.0f, true},
    };
    for (const Case& c : cases)
    {
        for (bool reversed : {false, true})
        {
            SCOPED_TRACE(::testing::Message() << c.typeA << "/" << c.temperatureB << "/" << c.typeB
                                              << (reversed ? " added in reverse" : ""));
            // A new simulation for each run, so the pair count can come only from these two
            // particles.
            Fluids fluids(ZC::NUM_PARTICLES, AABB(Vector2(0.0f, 0.0f), Vector2(40.0f, 40.0f)));
            fluids.mGravity = Vector2::Zero;
            // Across a cell border, so the two sit in different lists.
            const Vector2 a(19.6f, 20.0f);
            // With cells 2.5 wide the border is at x = 20: 19.6 / 2.5 falls in column 7 and 20.6 /
            // 2.5 in column 8.
            const Vector2 b(20.6f, 20.0f);
            if (reversed)
            {
                fluids.addParticle(c.typeB, 1.0f, b, c.temperatureB);
                fluids.addParticle(c.typeA, 1.0f, a, c.temperatureA);
            }
            else
            {
                fluids.addParticle(c.typeA, 1.0f, a, c.temperatureA);
                fluids.addParticle(c.typeB, 1.0f, b, c.temperatureB);
            }
            fluids.update(kStep);
            // Stops the case here on a mismatch, so pair 0 is read only when it exists.
            ASSERT_EQ(fluids.mPairCount, c.pairs ? 1 : 0);
            if (c.pairs)
            {
                const ParticlePair& pair = fluids.pairAt(0);
                EXPECT_LE(pair.mTypeA, pair.mTypeB);
                // The wide tolerance allows for the approximate square root. The next check
                // therefore works from the stored distance and not from 1.
                EXPECT_NEAR(pair.mDistance, 1.0f, 0.07f);
                EXPECT_FLOAT_EQ(pair.mQ, 1.0f - pair.mDistance / 2.5f);
                // The pressure terms are those of the lower-typed kind.
                EXPECT_EQ(pair.mRestDensity, ZC::FluidDescriptions[pair.mTypeA].restDensity);
                const FluidParticle& p = fluids.getParticlesForFluid(pair.mTypeA)->mParticles[size_t(pair.mIndexA)];
                // With a single pair the density is just q squared: at distance 1, q is 1 - 1 /
                // 2.5 = 0.6 and the density about 0.36.
                EXPECT_FLOAT_EQ(p.density, pair.mQ * pair.mQ);
            }
        }
    }
}

// The pair list is built particle by particle (kinds, then slots), each
// particle's neighbour cells column by column, each cell in its list order:
// a plain scan of the cells gives the same pairs in the same order, with the
// same distances, q and unit vectors.
TEST_F(ZorritFluids, PairsFollowTheNeighbourScanOrder)
{
    // Kinds take turns, and ooze temperatures lie between -2 and 2, so the steam rule can go
    // either way. The small area gives each particle many neighbours.
    for (int n = 0; n < 240; ++n)
    {
        const int type = n % ZC::NUM_FLUID_TYPES;
        const float temperature = type == ZC::FT_BLACK_OOZE ? float(n % 5) - 2.0f : 0.0f;
        add(type, Vector2(8.0f + 14.0f * mRandom.unit(), 9.0f + 13.0f * mRandom.unit()), temperature);
    }
    // A few steps first, so that particles have changed cells and the lists
    // are no longer in slot order.
    for (int step = 0; step < 6; ++step)
    {
        mFluids.update(kStep);
    }
    // Positions are saved because the step moves particles after it has found the pairs. The cell
    // lists are read after the step, so the comparison relies on update sorting particles into
    // cells before the search and not again after the move.
    std::vector<Vector2> before[ZC::NUM_FLUID_TYPES];
    for (int t = 0; t < ZC::NUM_FLUID_TYPES; ++t)
    {
        for (const FluidParticle& p : mFluids.getParticlesForFluid(t)->mParticles)
        {
            // Dead slots are saved too, so that an index into this list is the same as the slot
            // number.
            before[t].push_back(p.position);
        }
    }
    mFluids.update(kStep);

    const GameKit::Grid& grid = mFluids.mGrid;
    struct Expected
    {
        int typeA, indexA, typeB, indexB;
        float r, q;
        Vector2 normal;
    };
    std::vector<Expected> expected;
    for (int i = 0; i < ZC::NUM_FLUID_TYPES; ++i)
    {
        const auto& set = mFluids.getParticlesForFluid(i)->mParticles;
        for (int j = 0; j < int(set.size()); ++j)
        {
            if (!set[size_t(j)].alive)
            {
                continue;
            }
            const Vector2 a = before[i][size_t(j)];
            const int cx = GameKit::clampedCellOf(a.x - grid.mOrigin.x, grid.mCellWidth, grid.mCellsX);
            const int cy = GameKit::clampedCellOf(a.y - grid.mOrigin.y, grid.mCellHeight, grid.mCellsY);
            // Columns on the outside and rows on the inside: swapping the two loops would find the
            // same pairs in another order and fail the comparison.
            for (int x = cx - 1; x <= cx + 1; ++x)
            {
                for (int y = cy - 1; y <= cy + 1; ++y)
                {
                    if (x < 0 || y < 0 || x >= grid.mCellsX || y >= grid.mCellsY)
                    {
                        continue;
                    }
                    for (const ParticleDescription& h : mFluids.mCellParticles.at(x, y))
                    {
                        const int t = h.mFluidType;
                        const int k = h.mParticleIndex;
                        // Keeps each pair once, from the side of the lower kind or, within a kind,
                        // the lower slot.
                        if (t < i || (t == i && k <= j))
                        {
                            continue;
                        }
                        const float temperatureB = mFluids.getParticlesForFluid(t)->mParticles[size_t(k)].temperature;
                        if (i == ZC::FT_STEAM &&
                            (t == ZC::FT_WATER || (t == ZC::FT_BLACK_OOZE && !(temperatureB < 0.0f))))
                        {
                            continue;
                        }
                        Vector2 d = before[t][size_t(k)] - a;
                        const float d2 = d.lengthSquared();
                        if (!(d2 < ZC::FluidDescriptions[i].neighbourDistanceSqr))
                        {
                            continue;
                        }
                        // Uses the same approximate root as the simulation. An exact root would
                        // differ in the last digits and break the equality checks below.
                        const float r = GameKit::fastSqrt(d2);
                        // Particles at the same spot have no direction, so the near-zero
                        // difference is kept undivided and no division by zero occurs.
                        if (r > 1e-8f)
                        {
                            d = d / r;
                        }
                        // q is scaled by mH, while the cutoff above comes from the kind's
                        // description, so the two are separate settings.
                        expected.push_back({i, j, t, k, r, 1.0f - r / mFluids.mH, d});
                    }
                }
            }
        }
    }
    // Guards against a scene so thin that the order would hardly be tested.
    ASSERT_GT(expected.size(), 500u);
    ASSERT_EQ(mFluids.mPairCount, int(expected.size()));
    for (size_t n = 0; n < expected.size(); ++n)
    {
        const ParticlePair& pair = mFluids.pairAt(int(n));
        const Expected& e = expected[n];
        ASSERT_EQ(std::tie(pair.mTypeA, pair.mIndexA, pair.mTypeB, pair.mIndexB),
                  std::tie(e.typeA, e.indexA, e.typeB, e.indexB))
            << "pair " << n;
        EXPECT_EQ(pair.mDistance, e.r) << "pair " << n;
        EXPECT_EQ(pair.mQ, e.q) << "pair " << n;
        EXPECT_EQ(pair.mNormal.x, e.normal.x) << "pair " << n;
        EXPECT_EQ(pair.mNormal.y, e.normal.y) << "pair " << n;
    }
}

// One water particle touches three ooze particles, yet the step must report it once, in a single
// call to the callback.
TEST_F(ZorritFluids, OneReactionRecordPerParticlePerStep)
{
    RecordCounter* waterOoze = behave(ZC::FT_WATER, ZC::FT_BLACK_OOZE);
    const int water = add(ZC::FT_WATER, Vector2(20.0f, 20.0f));
    // Three ooze partners within the collision distance, one just outside
    // it (but within H).
    add(ZC::FT_BLACK_OOZE, Vector2(21.0f, 20.0f));
    add(ZC::FT_BLACK_OOZE, Vector2(19.0f, 20.0f));
    add(ZC::FT_BLACK_OOZE, Vector2(20.0f, 21.0f));
    // A second water particle whose only partner is 2.4 away.
    const int far = add(ZC::FT_WATER, Vector2(5.0f, 5.0f));
    // 2.4 is inside the pairing distance of 2.5 but beyond the collision distance, so this is a
    // pair without a contact.
    add(ZC::FT_BLACK_OOZE, Vector2(7.4f, 5.0f));
    mFluids.update(kStep);
    EXPECT_EQ(waterOoze->mCalls, 1);
    ASSERT_EQ(waterOoze->mRecords.size(), 1u);
    const FluidCollisionRecord& record = waterOoze->mRecords[0];
    EXPECT_EQ(record.mA.mFluidType, ZC::FT_WATER);
    EXPECT_EQ(record.mA.mParticleIndex, water);
    EXPECT_EQ(record.mB.mFluidType, ZC::FT_BLACK_OOZE);
    EXPECT_NE(record.mA.mParticleIndex, far);
    // Records are per step: the next one finds the contact again.
    mFluids.update(kStep);
    // The counter keeps the first step's record, so one more contact makes two.
    EXPECT_EQ(waterOoze->mRecords.size(), 2u);
    EXPECT_TRUE(mFluids.mBehaviors[0]->mRecords.empty());
}

TEST_F(ZorritFluids, FullPairListLeavesLaterParticlesWithoutDensity)
{
    // 200 water particles in a 1 x 1 square make 19,900 pairs; the ooze far
    // away comes later in the order.
    for (int n = 0; n < 200; ++n)
    {
        // Columns reach 0.91 and rows 0.98, so the farthest two are less than 1.4 apart and every
        // water particle pairs with every other.
        add(ZC::FT_WATER, Vector2(5.0f + float(n % 14) * 0.07f, 5.0f + float(n / 14) * 0.07f));
    }
    std::vector<int> ooze;
    for (int n = 0; n < 4; ++n)
    {
        // At 0.5 apart these would have density if their pairs were listed, so the zeros below
        // show that the list filled before their turn.
        ooze.push_back(add(ZC::FT_BLACK_OOZE, Vector2(30.0f + float(n) * 0.5f, 30.0f)));
    }
    mFluids.mGravity = ZC::GRAVITY;
    mFluids.update(kStep);
    EXPECT_EQ(mFluids.mPairCount, Fluids::MAX_PAIRS);
    // Counts steps in which the list filled up, not the pairs that were left out.
    EXPECT_EQ(mFluids.mListFullSteps, 1u);
    for (int slot : ooze)
    {
        const FluidParticle& p = particle(ZC::FT_BLACK_OOZE, slot);
        EXPECT_EQ(p.density, 0.0f);
        EXPECT_EQ(p.nearDensity, 0.0f);
        // Gravity still reached it.
        EXPECT_LT(p.velocity.y, 0.0f);
    }
    // A step below the cap counts nothing.
    Fluids small(ZC::NUM_PARTICLES, AABB(Vector2(0.0f, 0.0f), Vector2(40.0f, 40.0f)));
    small.addParticle(ZC::FT_WATER, 1.0f, Vector2(1.0f, 1.0f), 0.0f);
    small.addParticle(ZC::FT_WATER, 1.0f, Vector2(1.5f, 1.0f), 0.0f);
    small.update(kStep);
    EXPECT_EQ(small.mListFullSteps, 0u);
}

// The three single particles stand 15 apart, far beyond pairing distance, so none of them gains
// density from a neighbour.
TEST_F(ZorritFluids, LonelyOozeDiesAfterThreeSecondsSteamAndWaterStay)
{
    const int ooze = add(ZC::FT_BLACK_OOZE, Vector2(5.0f, 5.0f));
    const int water = add(ZC::FT_WATER, Vector2(20.0f, 5.0f));
    const int steam = add(ZC::FT_STEAM, Vector2(35.0f, 5.0f));
    // Ooze in company keeps its density above 0.5 and lives on.
    std::vector<int> crowd;
    for (int n = 0; n < 9; ++n)
    {
        crowd.push_back(add(ZC::FT_BLACK_OOZE, Vector2(20.0f + float(n % 3) * 0.4f, 30.0f + float(n / 3) * 0.4f)));
    }
    // 175 steps are 2.92 s and ten more make 3.08 s, so the two checks sit on either side of the
    // three-second limit.
    for (int n = 0; n < 175; ++n)
    {
        mFluids.update(kStep);
    }
    EXPECT_TRUE(particle(ZC::FT_BLACK_OOZE, ooze).alive) << "2.92 s";
    for (int n = 0; n < 10; ++n)
    {
        mFluids.update(kStep);
    }
    EXPECT_FALSE(particle(ZC::FT_BLACK_OOZE, ooze).alive) << "3.08 s";
    EXPECT_EQ(mFluids.getParticlesForFluid(ZC::FT_BLACK_OOZE)->mLiveCount, 9);
    // Ten more seconds, well past the ooze limit, to show that water and steam have no such limit.
    for (int n = 0; n < 600; ++n)
    {
        mFluids.update(kStep);
    }
    EXPECT_TRUE(particle(ZC::FT_WATER, water).alive);
    EXPECT_TRUE(particle(ZC::FT_STEAM, steam).alive);
    // Its handle left the cell list with it.
    for (const std::vector<ParticleDescription>& list : mFluids.mCellParticles.mData)
    {
        for (const ParticleDescription& h : list)
        {
            EXPECT_TRUE(mFluids.isParticleCurrent(h));
        }
    }
}

TEST_F(ZorritFluids, BubbleOutsideItsKindPopsWithinATenthOfASecond)
{
    // A 3 x 3 block from 10.5 to 11.5, with (11, 11) at its centre where two of the bubbles go.
    for (int n = 0; n < 9; ++n)
    {
        add(ZC::FT_WATER, Vector2(10.5f + float(n % 3) * 0.5f, 10.5f + float(n / 3) * 0.5f));
    }
    // Densities are computed by update, so the water gets one step before bubbles are judged
    // against it.
    mFluids.update(kStep);
    // Keep ambient bubbles out of the way.
    mFluids.mBubbleSpawnCounter = 1;
    int inside = -1;
    int outside = -1;
    int wrongKind = -1;
    // Texture 0 is a water bubble, texture 3 a steam one.
    ASSERT_TRUE(mFluids.mBubbles.addParticle(1.0f, Vector2(11.0f, 11.0f), Vector2(11.0f, 11.0f), 0.0f,
                                             Vector2(1.0f, -1.0f), Vector2::Zero, Vector2::Zero, 2.0f, 0.0f, 0,
                                             inside));
    ASSERT_TRUE(mFluids.mBubbles.addParticle(1.0f, Vector2(30.0f, 30.0f), Vector2(30.0f, 30.0f), 0.0f,
                                             Vector2(1.0f, -1.0f), Vector2::Zero, Vector2::Zero, 2.0f, 0.0f, 0,
                                             outside));
    // Same place as the first bubble but another kind, so only the texture's kind can explain a
    // different result.
    ASSERT_TRUE(mFluids.mBubbles.addParticle(1.0f, Vector2(11.0f, 11.0f), Vector2(11.0f, 11.0f), 0.0f,
                                             Vector2(1.0f, -1.0f), Vector2::Zero, Vector2::Zero, 2.0f, 0.0f, 3,
                                             wrongKind));
    mFluids.updatePerFrame(kStep);
    EXPECT_LE(mFluids.mBubbles.mParticles[size_t(outside)].lifetime, 0.1f);
    EXPECT_LE(mFluids.mBubbles.mParticles[size_t(wrongKind)].lifetime, 0.1f);
    // A bubble left alone loses just one step of its 2 s and stands near 1.98, while the other two
    // are cut to 0.1 or less.
    EXPECT_GT(mFluids.mBubbles.mParticles[size_t(inside)].lifetime, 1.9f);
    // Six more frames make seven in all, about 0.117 s, which outlasts the 0.1 s left to a popped
    // bubble.
    for (int n = 0; n < 6; ++n)
    {
        mFluids.updatePerFrame(kStep);
    }
    EXPECT_FALSE(mFluids.mBubbles.mParticles[size_t(outside)].alive);
    EXPECT_FALSE(mFluids.mBubbles.mParticles[size_t(wrongKind)].alive);
    EXPECT_TRUE(mFluids.mBubbles.mParticles[size_t(inside)].alive);
}

TEST_F(ZorritFluids, ChangedHFindsEveryPairAgainAndBadValuesAreRefused)
{
    for (int n = 0; n < 100; ++n)
    {
        add(ZC::FT_WATER, Vector2(10.0f + float(n % 10) * 1.3f, 10.0f + float(n / 10) * 1.3f));
    }
    // Pairs are found before the step moves anything, so the reference is
    // taken before each step.
    int expected = referencePairCount();
    mFluids.update(kStep);
    EXPECT_EQ(mFluids.mPairCount, expected);
    EXPECT_GT(expected, 0);
    EXPECT_EQ(mFluids.mGrid.mCellsX, 16);

    // Written straight to the field: the next update must notice the change and rebuild the grid
    // by itself. The 40-wide box then goes from 40 / 2.5 = 16 columns to 40 / 4 = 10.
    mFluids.mH = 4.0f;
    expected = referencePairCount();
    mFluids.update(kStep);
    EXPECT_EQ(mFluids.mGrid.mCellsX, 10);
    EXPECT_EQ(mFluids.mCellParticles.size(), 100);
    EXPECT_EQ(mFluids.mPairCount, expected);
    // Every particle is listed once after the rebuild.
    std::vector<int> listed(ZC::NUM_PARTICLES, 0);
    for (const std::vector<ParticleDescription>& list : mFluids.mCellParticles.mData)
    {
        for (const ParticleDescription& h : list)
        {
            ASSERT_EQ(h.mFluidType, ZC::FT_WATER);
            ++listed[size_t(h.mParticleIndex)];
        }
    }
    // A particle missing from the lists counts 0 and one listed twice counts 2, so either fault
    // brings the number of ones below 100.
    EXPECT_EQ(std::count(listed.begin(), listed.end(), 1), 100);

    for (float bad : {0.0f, -2.5f, std::nanf(""), INFINITY})
    {
        mFluids.mH = bad;
        mFluids.mCollisionDistance = bad;
        expected = referencePairCount();
        mFluids.update(kStep);
        // A refused H falls back to the last good value, here 4, and not to the starting 2.5. The
        // collision distance was not changed before, so it returns to its constant.
        EXPECT_EQ(mFluids.mH, 4.0f) << bad;
        EXPECT_EQ(mFluids.mCollisionDistance, ZC::COLLISION_DISTANCE) << bad;
        EXPECT_EQ(mFluids.mGrid.mCellsX, 10) << bad;
        EXPECT_EQ(mFluids.mPairCount, expected) << bad;
    }
}

TEST_F(ZorritFluids, ConversionKeepsStateAndAFullKindOnlyRemoves)
{
    const int ooze = add(ZC::FT_BLACK_OOZE, Vector2(20.0f, 20.0f), -4.0f);
    add(ZC::FT_BLACK_OOZE, Vector2(20.5f, 20.0f), -4.0f);
    mFluids.update(kStep);
    // A copy, because the conversion kills this slot and the old values are needed afterwards.
    const FluidParticle before = particle(ZC::FT_BLACK_OOZE, ooze);
    ASSERT_GT(before.density, 0.0f);
    const int water = mFluids.changeParticleToFluidType(ZC::FT_WATER, mFluids.makeHandle(ZC::FT_BLACK_OOZE, ooze));
    ASSERT_GE(water, 0);
    const FluidParticle& after = particle(ZC::FT_WATER, water);
    EXPECT_FALSE(particle(ZC::FT_BLACK_OOZE, ooze).alive);
    EXPECT_EQ(after.temperature, -4.0f);
    EXPECT_EQ(after.density, before.density);
    EXPECT_EQ(after.nearDensity, before.nearDensity);
    EXPECT_EQ(after.cellIndex, before.cellIndex);
    // Mass is the exception to the kept state: it becomes that of the new kind.
    EXPECT_EQ(after.mass, 1.0f);
    EXPECT_EQ(after.position.x, before.position.x);
    EXPECT_TRUE(mFluids.mFluids[ZC::FT_WATER].mParticlesAdded);
    const std::vector<ParticleDescription>& list = mFluids.mCellParticles[before.cellIndex];
    // Both ooze particles shared this cell. The old handle leaves and the new one joins at the
    // end, so the size stays at two.
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list.back().mFluidType, ZC::FT_WATER);

    // Steam full: the particle only goes.
    Fluids full(1, AABB(Vector2(0.0f, 0.0f), Vector2(40.0f, 40.0f)));
    // The capacity of one holds per kind: steam is full after this, yet water can still be added
    // below.
    ASSERT_EQ(full.addParticle(ZC::FT_STEAM, 0.25f, Vector2(3.0f, 3.0f), 0.0f), 0);
    EXPECT_EQ(full.addParticle(ZC::FT_STEAM, 0.25f, Vector2(4.0f, 3.0f), 0.0f), -1);
    EXPECT_EQ(full.getParticlesForFluid(ZC::FT_STEAM)->mLiveCount, 1);
    const int slot = full.addParticle(ZC::FT_WATER, 1.0f, Vector2(9.0f, 9.0f), 0.0f);
    // -1 does not mean that nothing happened. The water particle is removed even though no steam
    // slot was free, so a caller must drop its old handle.
    EXPECT_EQ(full.changeParticleToFluidType(ZC::FT_STEAM, full.makeHandle(ZC::FT_WATER, slot)), -1);
    EXPECT_EQ(full.getParticlesForFluid(ZC::FT_WATER)->mLiveCount, 0);
    EXPECT_EQ(full.getParticlesForFluid(ZC::FT_STEAM)->mLiveCount, 1);
}

TEST_F(ZorritFluids, ConstraintsPushOverlapsApartByMassOnly)
{
    const int water = add(ZC::FT_WATER, Vector2(20.0f, 20.0f));
    const int ooze = add(ZC::FT_BLACK_OOZE, Vector2(20.5f, 20.0f));
    mFluids.update(kStep);
    ASSERT_EQ(mFluids.mPairCount, 1);
    const FluidParticle a = particle(ZC::FT_WATER, water);
    const FluidParticle b = particle(ZC::FT_BLACK_OOZE, ooze);
    // Both particles lie on the same horizontal line, so the x difference is the whole distance.
    const float r = (b.position - a.position).x;
    ASSERT_LT(r, 1.25f);
    mFluids.applyParticleConstraints();
    // (0.5 H - r) x 0.3, of which the water (mass 1) takes 10/11.
    // The difference is normalised by the approximate root.
    const float root = Fluids::fastSqrt(r * r);
    // With r = 0.5 and an exact root the push is 0.75 x 0.3 = 0.225, of which the water moves
    // about 0.205 left and the ooze about 0.02 right.
    const float push = (1.25f - root) * 0.3f * r / root;
    EXPECT_NEAR(particle(ZC::FT_WATER, water).position.x, a.position.x - push * 10.0f / 11.0f, 1e-5f);
    EXPECT_NEAR(particle(ZC::FT_BLACK_OOZE, ooze).position.x, b.position.x + push / 11.0f, 1e-5f);
    // Previous positions stay as they were, so the correction shows up only in the current
    // position.
    EXPECT_EQ(particle(ZC::FT_WATER, water).previousPosition.x, a.previousPosition.x);
    EXPECT_EQ(particle(ZC::FT_BLACK_OOZE, ooze).previousPosition.x, b.previousPosition.x);
}

// A box of fluid let go inside walls the test keeps (the world's job).
struct DamBreak
{
    explicit DamBreak(uint64_t seed) : mRandom(seed)
    {
        mFluids.mRandom = &mRandom;
        for (int n = 0; n < 400; ++n)
        {
            // Gives 250 water, 80 ooze and 70 steam. The averages in the test below divide by 250
            // and 70, so change them together.
            const int type = n < 250 ? ZC::FT_WATER : (n < 330 ? ZC::FT_BLACK_OOZE : ZC::FT_STEAM);
            const float temperature = type == ZC::FT_BLACK_OOZE ? float(n % 3 - 1) * 4.0f : 0.0f;
            mFluids.addParticle(type, ZC::FluidDescriptions[type].mass,
                                Vector2(1.0f + float(n % 16) * 0.9f, 1.0f + float(n / 16) * 0.9f), temperature);
        }
    }
    // Plays whole frames in a fixed order: step, two constraint passes, walls, then the per-frame
    // work. The walls come after the constraints because a push can move a particle out of the
    // box.
    void run(int steps)
    {
        for (int n = 0; n < steps; ++n)
        {
            mFluids.update(kStep);
            mFluids.applyParticleConstraints();
            mFluids.applyParticleConstraints();
            for (int t = 0; t < ZC::NUM_FLUID_TYPES; ++t)
            {
                for (FluidParticle& p : mFluids.getParticlesForFluid(t)->mParticles)
                {
                    if (p.alive)
                    {
                        // std::clamp hands a NaN back unchanged, so the walls cannot hide one from
                        // the finite checks.
                        p.position.x = std::clamp(p.position.x, 0.0f, 40.0f);
                        p.position.y = std::clamp(p.position.y, 0.0f, 40.0f);
                    }
                }
            }
            mFluids.updatePerFrame(kStep);
            // Adds up the live bubbles of each frame, so a bubble that lasts ten frames counts ten
            // times.
            mBubblesSeen += mFluids.mBubbles.mLiveCount;
        }
    }
    // Collects raw float bits, so that even a difference in the last digit shows. Dead slots give
    // 0, which ignores their leftover values and keeps both lists the same length.
    std::vector<uint32_t> bits()
    {
        std::vector<uint32_t> out;
        for (int t = 0; t < ZC::NUM_FLUID_TYPES; ++t)
        {
            for (const FluidParticle& p : mFluids.getParticlesForFluid(t)->mParticles)
            {
                for (float v : {p.position.x, p.position.y, p.density, p.size.x})
                {
                    uint32_t b;
                    std::memcpy(&b, &v, sizeof b);
                    out.push_back(p.alive ? b : 0u);
                }
            }
        }
        for (const Kestovar::Particle& p : mFluids.mBubbles.mParticles)
        {
            uint32_t b;
            std::memcpy(&b, &p.position.y, sizeof b);
            out.push_back(p.alive ? b : 0u);
        }
        return out;
    }
    Kestovar::Random mRandom;
    Fluids mFluids{ZC::NUM_PARTICLES, AABB(Vector2(0.0f, 0.0f), Vector2(40.0f, 40.0f))};
    long mBubblesSeen = 0;
};

TEST(ZorritFluidsRun, DamBreakStaysFiniteAndASeedRepeatsBitForBit)
{
    DamBreak first(42);
    first.run(240);
    for (int t = 0; t < ZC::NUM_FLUID_TYPES; ++t)
    {
        for (const FluidParticle& p : first.mFluids.getParticlesForFluid(t)->mParticles)
        {
            if (p.alive)
            {
                ASSERT_TRUE(std::isfinite(p.position.x) && std::isfinite(p.position.y)) << t;
                ASSERT_TRUE(std::isfinite(p.velocity.x) && std::isfinite(p.velocity.y)) << t;
                ASSERT_TRUE(std::isfinite(p.density)) << t;
            }
        }
    }
    // Water settled toward the floor; steam rose.
    float waterY = 0.0f;
    float steamY = 0.0f;
    for (const FluidParticle& p : first.mFluids.getParticlesForFluid(ZC::FT_WATER)->mParticles)
    {
        // Each live particle adds its share of the mean over the starting count, so one that died
        // counts as height 0.
        waterY += p.alive ? p.position.y / 250.0f : 0.0f;
    }
    for (const FluidParticle& p : first.mFluids.getParticlesForFluid(ZC::FT_STEAM)->mParticles)
    {
        steamY += p.alive ? p.position.y / 70.0f : 0.0f;
    }
    EXPECT_GT(steamY, waterY);
    EXPECT_GT(first.mBubblesSeen, 0) << "the run should have drawn random bubbles";

    DamBreak second(42);
    second.run(240);
    EXPECT_EQ(first.bits(), second.bits());
    // The particles start in the same places whatever the seed, so a different result proves that
    // the random source takes part in the run.
    DamBreak other(43);
    other.run(240);
    EXPECT_NE(first.bits(), other.bits());
}

} // namespace

namespace
{

TEST(ZorritFluidsContent, EveryBubbleTextureShipsAndKindsHoldTheirTextures)
{
    // Directory and path are joined with no separator between them, so one of the two must supply
    // the slash.
    for (const char* path : Fluids::BubbleTexturePaths)
    {
        EXPECT_TRUE(std::filesystem::is_regular_file(std::string(KESTOVAR_CONTENT_DIR) + path)) << path;
    }
    Fluids fluids(1, AABB(Vector2(0.0f, 0.0f), Vector2(10.0f, 10.0f)));
    // Texture numbers do not follow kind numbers: kind 0 has four textures, yet the last one of
    // kind 1 is number 2.
    const size_t sizes[Fluids::NUM_BUBBLE_KINDS] = {4, 3, 5, 5, 5};
    for (int kind = 0; kind < Fluids::NUM_BUBBLE_KINDS; ++kind)
    {
        ASSERT_EQ(fluids.mBubbleKindTextures[kind].size(), sizes[kind]) << kind;
        // The two tables must mirror each other: a texture listed under a kind has to name that
        // kind in mTextureKind.
        for (int texture : fluids.mBubbleKindTextures[kind])
        {
            EXPECT_EQ(fluids.mTextureKind[texture], kind);
        }
    }
    // Each description's ranges stay inside its kinds' lists.
    EXPECT_EQ(fluids.mBubbleKindTextures[1][2], 2);  // water splash, last
    EXPECT_EQ(fluids.mBubbleKindTextures[3][4], 16); // cold ooze, last
}

} // namespace

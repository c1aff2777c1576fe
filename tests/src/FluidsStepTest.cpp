#include "FluidTestSupport.h"
#include "Utilities/Logger.h"
#include "Utilities/ValueTweaker.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

using namespace FluidTest;

namespace
{

TEST(FluidsStep, TwoWaterParticlesOneApart)
{
    auto fluids = makeFluids();
    const int a = add(*fluids, FT_WATER, {10.0f, 10.0f});
    const int b = add(*fluids, FT_WATER, {11.0f, 10.0f});
    fluids->update(kStep);

    ASSERT_EQ(fluids->mPairCount, 1u);
    const FluidPair pair = fluids->getPair(0);
    EXPECT_EQ(pair.mA.mParticleIndex, a);
    EXPECT_EQ(pair.mB.mParticleIndex, b);
    EXPECT_FLOAT_EQ(pair.mDistance, 1.0f);
    EXPECT_NEAR(pair.mQ, 0.6f, 1e-6f);
    EXPECT_EQ(pair.mNormal, Vector2(1.0f, 0.0f));
    EXPECT_FLOAT_EQ(pair.mRestDensity, 16.0f);
    for (int slot : {a, b})
    {
        EXPECT_NEAR(particle(*fluids, FT_WATER, slot).density, 0.36f, 1e-5f);
        EXPECT_NEAR(particle(*fluids, FT_WATER, slot).nearDensity, 0.216f, 1e-5f);
        // Full size is reached at density 1: 1.6 + 4.4 x 0.36.
        EXPECT_NEAR(particle(*fluids, FT_WATER, slot).size.x, 3.184f, 1e-4f);
    }
    // D = 99.216: a force of 49.608 pushes each away from the other; from
    // rest the step's velocity is force x dt.
    EXPECT_NEAR(particle(*fluids, FT_WATER, a).velocity.x, -49.608f * kStep, 1e-4f);
    EXPECT_NEAR(particle(*fluids, FT_WATER, b).velocity.x, 49.608f * kStep, 1e-4f);
    EXPECT_NEAR(particle(*fluids, FT_WATER, a).velocity.y, 0.0f, 1e-6f);
}

TEST(FluidsStep, GravityPerFluid)
{
    auto fluids = makeFluids(true);
    const int water = add(*fluids, FT_WATER, {2.0f, 10.0f});
    const int steam = add(*fluids, FT_STEAM, {10.0f, 10.0f});
    const int mud = fluids->addParticle(FT_MUD, 2.0f, {18.0f, 10.0f}, 60.0f); // heavier: same fall
    fluids->update(kStep);
    // Velocities come from differences of positions near 10: a few ulps.
    EXPECT_NEAR(particle(*fluids, FT_WATER, water).velocity.y, -10.0f * kStep, 1e-4f);
    EXPECT_NEAR(particle(*fluids, FT_MUD, mud).velocity.y, -10.0f * kStep, 1e-4f);
    // Steam: scale -0.8, so it rises at 8 units/s^2.
    EXPECT_NEAR(particle(*fluids, FT_STEAM, steam).velocity.y, 8.0f * kStep, 1e-4f);
    // A tilted device turns gravity.
    fluids->mGravityDirection = Vector2(1.0f, 0.0f);
    const Vector2 before = particle(*fluids, FT_WATER, water).velocity;
    fluids->update(kStep);
    EXPECT_NEAR(particle(*fluids, FT_WATER, water).velocity.x - before.x, 10.0f * kStep, 1e-4f);
}

// Which pairs push and which touch, by fluid types and distance.
TEST(FluidsStep, PairsAndContactsByTypeAndDistance)
{
    struct Case
    {
        const char* name;
        int typeA;
        int typeB;
        float distance;
        unsigned pairs;
        size_t contacts;
        bool heatExchanged;
    };
    const Case cases[] = {
        {"steam-water: no push, a contact, no heat", FT_STEAM, FT_WATER, 1.0f, 0, 1, false},
        {"steam-mud: contact and heat", FT_STEAM, FT_MUD, 1.0f, 0, 1, true},
        {"steam-mud at range", FT_STEAM, FT_MUD, 2.4f, 0, 1, true},
        {"steam-steam pushes, never touches", FT_STEAM, FT_STEAM, 1.0f, 1, 0, false},
        {"water-contaminated beyond 1.5: pair only", FT_WATER, FT_CONTAMINATED, 2.0f, 1, 0, false},
        {"water-contaminated close: pair and contact", FT_WATER, FT_CONTAMINATED, 1.4f, 1, 1, true},
        {"mud-mud at 2.4: pair and contact", FT_MUD, FT_MUD, 2.4f, 1, 1, true},
        {"water-water never touches", FT_WATER, FT_WATER, 1.0f, 1, 0, false},
        {"beyond the radius", FT_WATER, FT_LAVA, 2.6f, 0, 0, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto fluids = makeFluids();
        ContactProbe probe;
        probe.attach(*fluids, c.typeA, c.typeB);
        const int a = add(*fluids, c.typeA, {10.0f, 10.0f}, 60.0f);
        const int b = add(*fluids, c.typeB, {10.0f + c.distance, 10.0f}, 100.0f);
        fluids->update(kStep);
        EXPECT_EQ(fluids->mPairCount, c.pairs);
        ASSERT_EQ(probe.records.size(), c.contacts);
        if (c.contacts)
        {
            const FluidCollisionRecord& r = probe.records[0];
            EXPECT_EQ(r.mA.mFluidType, c.typeA);
            EXPECT_EQ(r.mA.mParticleIndex, a);
            EXPECT_EQ(r.mB.mFluidType, c.typeB);
            EXPECT_EQ(r.mB.mParticleIndex, b);
            // Halfway between them, as positioned when the contact was found.
            EXPECT_NEAR(r.mContact.x, 10.0f + c.distance * 0.5f, 1e-2f);
            EXPECT_NEAR(r.mContact.y, 10.0f, 1e-6f);
            EXPECT_EQ(probe.dispatches, 1);
        }
        const float ta = particle(*fluids, c.typeA, a).temperature;
        if (c.heatExchanged)
        {
            const float rate =
                (FluidDescriptions[c.typeA].mHeatTransfer + FluidDescriptions[c.typeB].mHeatTransfer) * 0.5f;
            EXPECT_NEAR(ta, 60.0f + 40.0f * rate, 1e-3f);
            EXPECT_NEAR(particle(*fluids, c.typeB, b).temperature, 100.0f - 40.0f * rate, 1e-3f);
        }
        else
        {
            EXPECT_EQ(ta, 60.0f);
        }
    }
}

TEST(FluidsStep, OneContactPerParticleUnlessSelfReacting)
{
    auto fluids = makeFluids();
    ContactProbe waterMud;
    ContactProbe mudMud;
    waterMud.attach(*fluids, FT_WATER, FT_MUD);
    mudMud.attach(*fluids, FT_MUD, FT_MUD);
    add(*fluids, FT_WATER, {10.0f, 10.0f});
    add(*fluids, FT_MUD, {11.0f, 10.0f});
    add(*fluids, FT_MUD, {10.0f, 11.0f});
    add(*fluids, FT_MUD, {9.0f, 10.0f});
    fluids->update(kStep);
    // The water particle reports only its first contact; the mud particles
    // touch each other all round (three pairs within 2.5).
    EXPECT_EQ(waterMud.records.size(), 1u);
    EXPECT_EQ(mudMud.records.size(), 3u);
    for (const auto& r : mudMud.records)
    {
        EXPECT_LT(r.mA.mParticleIndex, r.mB.mParticleIndex);
    }
}

TEST(FluidsStep, WaterAgainstLavaBoilsAway)
{
    auto fluids = makeFluids();
    const int water = add(*fluids, FT_WATER, {10.0f, 10.0f}, 60.0f);
    const int lava = add(*fluids, FT_LAVA, {11.0f, 10.0f}, 4000.0f);
    fluids->update(kStep);
    // Rate (0.3 + 0.003) / 2 = 0.1515: water would reach about 657 (>= 300),
    // so it is gone; the lava falls to about 3403.
    EXPECT_FALSE(particle(*fluids, FT_WATER, water).alive);
    EXPECT_EQ(fluids->getParticlesForFluid(FT_WATER)->mLiveCount, 0);
    EXPECT_NEAR(particle(*fluids, FT_LAVA, lava).temperature, 4000.0f - 3940.0f * 0.1515f, 0.01f);
    EXPECT_EQ(listedCount(*fluids), 1) << "the boiled particle left its cell list";
    // The pair found before it boiled pushes nothing onto a dead slot.
    const Vector2 lavaBefore = particle(*fluids, FT_LAVA, lava).position;
    fluids->applyParticleConstraints();
    EXPECT_EQ(particle(*fluids, FT_LAVA, lava).position, lavaBefore);
    EXPECT_TRUE(fluids->mFluids[FT_WATER].mUsed);
}

TEST(FluidsStep, WaterThatBoilsOnLavaGoesOnCoolingTheLavaAroundIt)
{
    // Water meets the first lava, boils away, and still meets the second
    // one (all three share a cell, the lava listed in this order).
    auto fluids = makeFluids();
    const int water = add(*fluids, FT_WATER, {10.2f, 10.2f}, 60.0f);
    const int first = add(*fluids, FT_LAVA, {11.0f, 10.2f}, 4000.0f);
    const int second = add(*fluids, FT_LAVA, {10.2f, 11.0f}, 4000.0f);
    fluids->update(kStep);
    EXPECT_FALSE(particle(*fluids, FT_WATER, water).alive);
    // 60 + 3940 x 0.1515 = 656.9 boils the water; the first lava keeps
    // 3403.1, and the second gives the water (4000 - 656.9) x 0.1515.
    EXPECT_NEAR(particle(*fluids, FT_LAVA, first).temperature, 3403.09f, 0.01f);
    EXPECT_NEAR(particle(*fluids, FT_LAVA, second).temperature, 3493.52f, 0.01f);
    // Its pairs were found all the same: water with both lava, and the two
    // lava with each other.
    EXPECT_EQ(fluids->mPairCount, 3u);
}

TEST(FluidsStep, AParticleBoiledAwayIsMetByNoLaterTurn)
{
    // Hot steam's turn comes first and boils the mud away; the water's turn
    // comes after and does not meet the mud.
    auto fluids = makeFluids();
    const int steam = add(*fluids, FT_STEAM, {10.2f, 10.2f}, 3000.0f);
    const int mud = add(*fluids, FT_MUD, {10.8f, 10.2f}, 60.0f);
    const int water = add(*fluids, FT_WATER, {10.8f, 10.9f}, 60.0f);
    fluids->update(kStep);
    EXPECT_FALSE(particle(*fluids, FT_STEAM, steam).alive);
    EXPECT_FALSE(particle(*fluids, FT_MUD, mud).alive) << "3000 against 60 at rate 0.1: the mud reaches 354";
    EXPECT_TRUE(particle(*fluids, FT_WATER, water).alive);
    EXPECT_EQ(fluids->mPairCount, 0u) << "steam pairs only with steam; the water's partner was gone";
    EXPECT_EQ(particle(*fluids, FT_WATER, water).density, 0.0f);
}

TEST(FluidsStep, LoneContaminatedParticleAgesAwayAfterThreeSeconds)
{
    auto fluids = makeFluids();
    const int still = add(*fluids, FT_CONTAMINATED, {5.0f, 10.0f});
    // One moving at 1 unit/s (speed^2 1 > 0.75) never ages.
    const int moving = fluids->addParticle(FT_CONTAMINATED, 1.0f, {2.0f, 2.0f}, {2.0f - kStep, 2.0f}, 60.0f, 0.0f);
    int steps = 0;
    while (particle(*fluids, FT_CONTAMINATED, still).alive && steps < 400)
    {
        fluids->update(kStep);
        ++steps;
    }
    EXPECT_GE(steps, 179);
    EXPECT_LE(steps, 181);
    EXPECT_TRUE(particle(*fluids, FT_CONTAMINATED, moving).alive);
    for (int i = 0; i < 200; ++i)
    {
        fluids->update(kStep);
    }
    EXPECT_TRUE(particle(*fluids, FT_CONTAMINATED, moving).alive);
    EXPECT_EQ(particle(*fluids, FT_CONTAMINATED, moving).lifetime, 0.0f);
    // Water never ages.
    auto other = makeFluids();
    const int water = add(*other, FT_WATER, {5.0f, 10.0f});
    for (int i = 0; i < 400; ++i)
    {
        other->update(kStep);
    }
    EXPECT_TRUE(particle(*other, FT_WATER, water).alive);
}

TEST(FluidsStep, MudDriesInTenSeconds)
{
    auto fluids = makeFluids();
    const int mud = add(*fluids, FT_MUD, {10.0f, 10.0f});
    const int water = fluids->addParticle(FT_WATER, 1.0f, {3.0f, 3.0f}, {3.0f, 3.0f}, 60.0f, 0.25f);
    struct Checkpoint
    {
        int steps;
        float low;
        float high;
    };
    const Checkpoint checkpoints[] = {
        {300, 0.499f, 0.501f}, {599, 0.99f, 1.0f}, {601, 0.999f, 1.0f}, {700, 1.0f, 1.0f}};
    int done = 0;
    for (const Checkpoint& c : checkpoints)
    {
        for (; done < c.steps; ++done)
        {
            fluids->update(kStep);
        }
        const float dryness = particle(*fluids, FT_MUD, mud).mixAmount;
        EXPECT_GE(dryness, c.low) << c.steps;
        EXPECT_LE(dryness, c.high) << c.steps;
    }
    EXPECT_FLOAT_EQ(particle(*fluids, FT_WATER, water).mixAmount, 0.25f) << "only mud dries";
}

TEST(FluidsStep, ViscosityOnlyBetweenParticlesMovingAlike)
{
    struct Case
    {
        const char* name;
        float velocityB;
        float expectedVelocityA;
    };
    // Water 2 apart: q 0.2, densities 0.04, near densities 0.008,
    // D = 0.6 x (0.08 - 32) + 0.04 x 1000 x 0.016 = -18.512: a pull of 9.256.
    // Viscosity adds (2 - 1) x 0.2 x 0.2 x 1 x 30 = 1.2 when both move right.
    const Case cases[] = {
        {"moving alike", 3.0f, 1.0f * (1.0f - 0.0001f) + (9.256f + 1.2f) * kStep},
        {"moving apart", -3.0f, 1.0f * (1.0f - 0.0001f) + 9.256f * kStep},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto fluids = makeFluids();
        const int a = fluids->addParticle(FT_WATER, 1.0f, {5.0f, 10.0f}, {5.0f - kStep, 10.0f}, 60.0f, 0.0f);
        const int b =
            fluids->addParticle(FT_WATER, 1.0f, {7.0f, 10.0f}, {7.0f - c.velocityB * kStep, 10.0f}, 60.0f, 0.0f);
        particle(*fluids, FT_WATER, a).velocity = {1.0f, 0.0f};
        particle(*fluids, FT_WATER, b).velocity = {c.velocityB, 0.0f};
        fluids->update(kStep);
        EXPECT_NEAR(particle(*fluids, FT_WATER, a).velocity.x, c.expectedVelocityA, 1e-3f);
    }
}

TEST(FluidsStep, ConstraintsPushOverlappingPairsApartByMass)
{
    struct Case
    {
        float massA;
        float massB;
        float distance;
        float moveA;
        float moveB;
    };
    const Case cases[] = {
        // push (1.25 - 1) x 0.6 = 0.15, split by r = mB / (mA + mB)
        {1.0f, 1.0f, 1.0f, 0.075f, 0.075f},
        {1.0f, 3.0f, 1.0f, 0.1125f, 0.0375f},
        // At 1.25 and beyond nothing moves.
        {1.0f, 1.0f, 1.3f, 0.0f, 0.0f},
    };
    for (const Case& c : cases)
    {
        auto fluids = makeFluids();
        const int a = fluids->addParticle(FT_WATER, c.massA, {10.0f, 10.0f}, 60.0f);
        const int b = fluids->addParticle(FT_WATER, c.massB, {10.0f, 12.0f}, 60.0f);
        fluids->update(kStep); // finds the pair (2 apart)
        ASSERT_EQ(fluids->mPairCount, 1u);
        auto& pa = particle(*fluids, FT_WATER, a);
        auto& pb = particle(*fluids, FT_WATER, b);
        pa.position = {10.0f, 10.0f};
        pb.position = {10.0f, 10.0f + c.distance};
        const Vector2 previousA = pa.previousPosition;
        fluids->applyParticleConstraints();
        EXPECT_NEAR(pa.position.y, 10.0f - c.moveA, 1e-4f);
        EXPECT_NEAR(pb.position.y, 10.0f + c.distance + c.moveB, 1e-4f);
        EXPECT_EQ(pa.position.x, 10.0f);
        EXPECT_EQ(pa.previousPosition, previousA) << "only positions move";
    }
}

// The constraint pass and the pair quantities take the bit-pattern square
// root through their own register-level forms; each must give the bits of
// the plain formula, also for zero, the smallest and largest floats and
// values near the ones the step meets.
TEST(FluidsStep, EveryFormOfTheSquareRootGivesTheSameBits)
{
    const float values[] = {0.0f, 1e-38f, 1e-12f, 1e-6f, 0.015625f, 0.5f, 1.0f, 1.5625f, 2.0f, 6.2499f, 6.25f, 1e30f};
    const auto bitsOf = [](float f) {
        uint32_t b;
        std::memcpy(&b, &f, sizeof b);
        return b;
    };
    for (float x : values)
    {
        int32_t bits;
        std::memcpy(&bits, &x, sizeof bits);
        bits = ((bits - 0x3f800000) >> 1) + 0x3f800000;
        float expected;
        std::memcpy(&expected, &bits, sizeof expected);
        EXPECT_EQ(bitsOf(Fluids::fastSqrt(x)), bitsOf(expected)) << x;
        EXPECT_EQ(bitsOf(FluidsSimd::fastSqrtInPlace(x)), bitsOf(expected)) << x;
        const FluidsSimd::Floats lanes = FluidsSimd::fastSqrt(FluidsSimd::Floats{x, 1.0f, x, 4.0f});
        EXPECT_EQ(bitsOf(lanes[0]), bitsOf(expected)) << x;
        EXPECT_EQ(bitsOf(lanes[2]), bitsOf(expected)) << x;
        EXPECT_EQ(lanes[1], 1.0f);
        EXPECT_EQ(lanes[3], 2.0f);
    }
}

// Particles poured onto one point meet at distance 0 in every step. The
// debug log says so at the first step and then at most once a second of
// play, with how many steps met such particles; particles apart say nothing.
TEST(FluidsStep, ParticlesAtOnePointGetOneDebugLineASecond)
{
    struct Case
    {
        const char* name;
        int typeA;
        int typeB;
        int count; // of each type
        float apart;
        unsigned pairs; // after the first step: steam meets water in a contact, not a pair
        int lines;
    };
    const int steps = int(2 * Fluids::kStepsPerCoincidentLine) + 30;
    const Case cases[] = {
        {"a stacked pour of water", FT_WATER, FT_WATER, 20, 0.0f, 780, 3},
        {"steam on water", FT_STEAM, FT_WATER, 1, 0.0f, 0, 3},
        {"water apart", FT_WATER, FT_WATER, 1, 0.5f, 1, 0},
        {"steam apart from water", FT_STEAM, FT_WATER, 1, 0.5f, 0, 0},
    };
    const int savedSeverity = Kestovar::Logger::mMinimalSeverityToLog;
    Kestovar::Logger::mMinimalSeverityToLog = Kestovar::Logger::Debug;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto fluids = makeFluids();
        for (int n = 0; n < c.count; ++n)
        {
            add(*fluids, c.typeA, {10.0f, 10.0f});
            add(*fluids, c.typeB, {10.0f + c.apart, 10.0f});
        }
        ::testing::internal::CaptureStderr();
        for (int step = 0; step < steps; ++step)
        {
            fluids->update(kStep);
            if (step == 0)
            {
                EXPECT_EQ(fluids->mPairCount, c.pairs);
            }
        }
        const std::string log = ::testing::internal::GetCapturedStderr();
        std::vector<std::string> lines;
        for (size_t at = log.find("zero dist!"); at != std::string::npos; at = log.find("zero dist!", at + 1))
        {
            const size_t start = log.rfind('[', at);
            lines.push_back(log.substr(start, log.find('\n', at) - start));
        }
        EXPECT_EQ(int(lines.size()), c.lines) << log;
        if (c.lines > 0 && lines.size() >= 2)
        {
            EXPECT_EQ(lines[0], "[ZQJ] DEBUG:Fluids: zero dist! particles at the same point in 1 of the last 1 steps");
            EXPECT_EQ(lines[1],
                      "[ZQJ] DEBUG:Fluids: zero dist! particles at the same point in 60 of the last 60 steps");
        }
        EXPECT_EQ(listedCount(*fluids), 2 * c.count) << "the step goes on with every particle";
    }
    Kestovar::Logger::mMinimalSeverityToLog = savedSeverity;
}

TEST(FluidsStep, HistoryShiftsOncePerFrame)
{
    auto fluids = makeFluids(true);
    const int a = add(*fluids, FT_WATER, {10.0f, 10.0f});
    std::vector<Vector2> positions;
    for (int frame = 0; frame < 5; ++frame)
    {
        fluids->updatePerFrame();
        positions.push_back(particle(*fluids, FT_WATER, a).position);
        fluids->update(kStep);
    }
    const auto& p = particle(*fluids, FT_WATER, a);
    EXPECT_EQ(p.history[0], positions[4]);
    EXPECT_EQ(p.history[1], positions[3]);
    EXPECT_EQ(p.history[3], positions[1]);
    EXPECT_EQ(p.history[4], Vector2(10.0f, 10.0f)) << "entries past the fourth are left alone";
}

TEST(FluidsStep, AStepOfNoTimeDoesNothing)
{
    for (float dt : {0.0f, -kStep, std::nanf("")})
    {
        auto fluids = makeFluids(true);
        const int a = add(*fluids, FT_WATER, {10.0f, 10.0f});
        add(*fluids, FT_WATER, {11.0f, 10.0f});
        fluids->update(dt);
        EXPECT_EQ(particle(*fluids, FT_WATER, a).position, Vector2(10.0f, 10.0f));
        EXPECT_EQ(particle(*fluids, FT_WATER, a).velocity, Vector2::Zero);
        EXPECT_EQ(fluids->mPairCount, 0u);
    }
}

class FluidsTweakables : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Kestovar::ValueTweaker::mTweakables.clear();
        Kestovar::ValueTweaker::setTweakableValue("H_DISTANCE", "2.5", Kestovar::ValueTweaker::TYPE_FLOAT);
        Kestovar::ValueTweaker::setTweakableValue("GRAVITY", "-10 -10", Kestovar::ValueTweaker::TYPE_VECTOR2);
    }
    void TearDown() override { Kestovar::ValueTweaker::mTweakables.clear(); }
};

TEST_F(FluidsTweakables, ChangingHRebuildsTheGridAndRelistsEveryParticle)
{
    auto fluids = makeFluids();
    EXPECT_EQ(fluids->mGrid.mCellsX, 8);
    // (1, 19) is cell 0 with either H; (11, 9) changes cell.
    const int corner = add(*fluids, FT_WATER, {1.0f, 19.0f});
    const int partner = add(*fluids, FT_WATER, {4.0f, 19.0f});
    add(*fluids, FT_WATER, {11.0f, 9.0f});
    fluids->update(kStep);
    EXPECT_EQ(fluids->mPairCount, 0u) << "3 apart: beyond H = 2.5";

    Kestovar::ValueTweaker::setTweakableValue("H_DISTANCE", "5", Kestovar::ValueTweaker::TYPE_FLOAT);
    EXPECT_FLOAT_EQ(fluids->mH, 5.0f);
    fluids->update(kStep);
    EXPECT_EQ(fluids->mGrid.mCellsX, 4);
    EXPECT_EQ(fluids->mGrid.mCellsY, 4);
    EXPECT_EQ(listedCount(*fluids), 3);
    const auto& cell0 = fluids->getParticleListForFluidCell({0, 0});
    EXPECT_EQ(cell0.size(), 2u);
    // The pair is found with the new H (the fluids' radius still limits it to
    // 2.5, so none here), and the radius the step uses is the fluids'.
    EXPECT_EQ(fluids->mPairCount, 0u);
    EXPECT_TRUE(particle(*fluids, FT_WATER, corner).alive);
    EXPECT_TRUE(particle(*fluids, FT_WATER, partner).alive);

    // Gravity too is a tweakable.
    fluids->mGravityDirection = Vector2(0.0f, -1.0f);
    Kestovar::ValueTweaker::setTweakableValue("GRAVITY", "0 -20", Kestovar::ValueTweaker::TYPE_VECTOR2);
    const float before = particle(*fluids, FT_WATER, corner).velocity.y;
    fluids->update(kStep);
    EXPECT_NEAR(particle(*fluids, FT_WATER, corner).velocity.y - before, -20.0f * kStep, 1e-3f);
    // A refused H keeps the grid.
    Kestovar::ValueTweaker::setTweakableValue("H_DISTANCE", "0", Kestovar::ValueTweaker::TYPE_FLOAT);
    fluids->update(kStep);
    EXPECT_EQ(fluids->mGrid.mCellsX, 4);
}

// A tuning value that is not finite is refused by the tweaker and never
// reaches the step.
TEST_F(FluidsTweakables, ValuesThatAreNotFiniteNeverReachTheStep)
{
    auto fluids = makeFluids();
    const int a = add(*fluids, FT_WATER, {10.0f, 10.0f});
    Kestovar::ValueTweaker::setTweakableValue("GRAVITY", "nan -10", Kestovar::ValueTweaker::TYPE_VECTOR2);
    Kestovar::ValueTweaker::setTweakableValue("H_DISTANCE", "inf", Kestovar::ValueTweaker::TYPE_FLOAT);
    Kestovar::ValueTweaker::setTweakableValue("COLLISION_DISTANCE", "1e40", Kestovar::ValueTweaker::TYPE_FLOAT);
    EXPECT_EQ(fluids->mGravity, Vector2(-10.0f, -10.0f));
    EXPECT_FLOAT_EQ(fluids->mH, 2.5f);
    EXPECT_TRUE(std::isfinite(fluids->mCollisionDistance));
    fluids->update(kStep);
    const Vector2 p = particle(*fluids, FT_WATER, a).position;
    EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
}

TEST_F(FluidsTweakables, DestroyedFluidsLeaveNoBindings)
{
    {
        auto fluids = makeFluids();
        EXPECT_EQ(Kestovar::ValueTweaker::mTweakables["H_DISTANCE"].mMappings.size(), 1u);
    }
    EXPECT_TRUE(Kestovar::ValueTweaker::mTweakables["H_DISTANCE"].mMappings.empty());
    EXPECT_TRUE(Kestovar::ValueTweaker::mTweakables["GRAVITY"].mMappings.empty());
}

} // namespace

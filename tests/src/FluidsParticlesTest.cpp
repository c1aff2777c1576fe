/*
 * Checks how particles are added, removed, converted, damped and paired, by reading the pools,
 * cell lists and behaviour table directly after each call. Each test builds its own Fluids, places
 * particles with add or addParticle, and then usually calls update(kStep), because that step files
 * particles into cells and rebuilds the pairs. Handles from makeHandle tie a slot to its current
 * occupant, so tests that remove or convert a particle take the handle first and then look at what
 * it still reaches.
 */
#include "FluidTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace FluidTest;
using ::testing::internal::CaptureStderr;
using ::testing::internal::GetCapturedStderr;

namespace
{

// Searches the lists of all cells and matches on fluid type and slot alone. It cannot tell an old
// entry from a current one once the slot has been reused, so tests that care about that ask
// isParticleCurrent instead.
bool listed(const Fluids& fluids, int type, int slot)
{
    for (const auto& list : fluids.mCellParticles.mData)
    {
        for (const auto& h : list)
        {
            if (h.mFluidType == type && h.mParticleIndex == slot)
            {
                return true;
            }
        }
    }
    return false;
}

TEST(FluidsParticles, AddSetsTheFluidsStartingState)
{
    auto fluids = makeFluids();
    EXPECT_FALSE(fluids->mFluids[FT_MUD].mUsed);
    const int slot = fluids->addParticle(FT_MUD, 1.0f, {3.0f, 4.0f}, 75.0f);
    ASSERT_EQ(slot, 0);
    const auto& p = particle(*fluids, FT_MUD, slot);
    EXPECT_TRUE(fluids->mFluids[FT_MUD].mUsed);
    EXPECT_EQ(p.size, Vector2(1.6f, 1.6f));
    EXPECT_FLOAT_EQ(p.temperature, 75.0f);
    EXPECT_FLOAT_EQ(p.mixAmount, 0.0f);
    EXPECT_FLOAT_EQ(p.lifetime, 0.0f);
    EXPECT_EQ(p.subType, 0);
    // A new particle belongs to no cell until the next step files it.
    EXPECT_EQ(p.cellIndex, -1);

    // This overload also takes a previous position. Going from y 5.5 to 5.0 is a motion of -0.5 in
    // one step, which the step turns into a downward velocity.
    const int moving = fluids->addParticle(FT_MUD, 1.0f, {5.0f, 5.0f}, {5.0f, 5.5f}, 60.0f, 0.7f);
    EXPECT_FLOAT_EQ(particle(*fluids, FT_MUD, moving).mixAmount, 0.7f);
    fluids->update(kStep);
    EXPECT_LT(particle(*fluids, FT_MUD, moving).velocity.y, -20.0f) << "previous position gives the first motion";

    // A type outside the valid range, above or below, is refused with -1 rather than used as an
    // index.
    EXPECT_EQ(fluids->addParticle(7, 1.0f, {1.0f, 1.0f}, 60.0f), -1);
    EXPECT_EQ(fluids->addParticle(-1, 1.0f, {1.0f, 1.0f}, 60.0f), -1);
}

TEST(FluidsParticles, FullPoolRefusesTheNextParticle)
{
    auto fluids = makeFluids();
    // Slots are handed out in ascending order while nothing has been freed, so particle i gets
    // slot i. Number 45, for example, lands at (5, 2) in slot 45.
    for (int i = 0; i < NUM_PARTICLES; ++i)
    {
        ASSERT_EQ(add(*fluids, FT_WATER, {float(i % 20), float(i / 20)}), i);
    }
    // This is a copy, not a reference, so the comparison at the end can show that the refused add
    // did not overwrite slot 0.
    const auto firstBefore = particle(*fluids, FT_WATER, 0).position;
    CaptureStderr();
    EXPECT_EQ(add(*fluids, FT_WATER, {10.0f, 10.0f}), -1);
    EXPECT_EQ(GetCapturedStderr(), "[Kestovar] INFO:No more free particles!!!\n");
    EXPECT_EQ(fluids->getParticlesForFluid(FT_WATER)->mLiveCount, NUM_PARTICLES);
    EXPECT_EQ(particle(*fluids, FT_WATER, 0).position, firstBefore);
}

TEST(FluidsParticles, RemovalFreesTheSlotAndItsCellEntry)
{
    auto fluids = makeFluids();
    for (int i = 0; i < 8; ++i)
    {
        add(*fluids, FT_WATER, {1.0f + 2.0f * float(i), 10.0f});
    }
    // Without this step no particle would be in a cell list, and the checks for the missing entry
    // would prove nothing.
    fluids->update(kStep);
    EXPECT_TRUE(listed(*fluids, FT_WATER, 5));
    fluids->removeParticle(fluids->makeHandle(FT_WATER, 5));
    EXPECT_FALSE(particle(*fluids, FT_WATER, 5).alive);
    EXPECT_FALSE(listed(*fluids, FT_WATER, 5));
    EXPECT_EQ(listedCount(*fluids), 7);
    // Removing it again is harmless.
    fluids->removeParticle(ParticleDescription{FT_WATER, 5, 0, 0});
    // The count must stay at 7; a second removal that lowered it to 6 would put the count out of
    // step with the slots.
    EXPECT_EQ(fluids->getParticlesForFluid(FT_WATER)->mLiveCount, 7);
    // The freed slot is the next one handed out.
    EXPECT_EQ(add(*fluids, FT_WATER, {19.0f, 19.0f}), 5);
}

// Cell 0 is a real cell, so "not filed yet" needs a different mark. If new particles started with
// cellIndex 0, the step would take them as already filed here and never list them.
TEST(FluidsParticles, NewParticleInCellZeroIsListedAtTheNextStep)
{
    auto fluids = makeFluids();
    // The top-left corner of the level is neighbour cell 0.
    const int a = add(*fluids, FT_WATER, {0.5f, 19.5f});
    const int b = add(*fluids, FT_WATER, {1.5f, 19.5f});
    fluids->update(kStep);
    const auto& cell0 = fluids->getParticleListForFluidCell({0, 0});
    EXPECT_EQ(cell0.size(), 2u);
    // The two particles are one unit apart, within reach, so they make exactly one pair, and that
    // pair gives both of them density.
    EXPECT_EQ(fluids->mPairCount, 1u);
    EXPECT_GT(particle(*fluids, FT_WATER, a).density, 0.0f);
    EXPECT_GT(particle(*fluids, FT_WATER, b).density, 0.0f);
}

// Converts one particle per case and compares every carried field with its value just before the
// conversion. Motion, density, heat and cell are carried over, while mass comes from the target
// fluid and subType is reset.
TEST(FluidsParticles, ConversionCarriesMotionAndHeat)
{
    struct Case
    {
        const char* name;
        int from;
        int to;
        float dryness;
        bool keepsDryness;
    };
    // Dryness survives only where the target is mud. Water and steam start again at 0, whatever
    // the source held.
    const Case cases[] = {
        {"mud to water drops dryness", FT_MUD, FT_WATER, 0.7f, false},
        {"water to mud keeps the water's", FT_WATER, FT_MUD, 0.0f, true},
        {"mud to mud keeps it", FT_MUD, FT_MUD, 0.7f, true},
        {"into steam", FT_WATER, FT_STEAM, 0.3f, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto fluids = makeFluids();
        add(*fluids, c.from, {10.0f, 10.0f}); // a neighbour in the same cell
        // The previous position gives it a motion of 0.1 to the right, so the position, previous
        // position and velocity being compared are not all trivially equal.
        const int slot = fluids->addParticle(c.from, 1.0f, {10.5f, 10.5f}, {10.4f, 10.5f}, 123.0f, c.dryness);
        fluids->update(kStep);
        auto& old = particle(*fluids, c.from, slot);
        // Set to something other than 0 so that the reset during conversion can be seen.
        old.subType = 1;
        // These are copies because old refers to a slot that the conversion frees. They are read
        // after the step, since the step may change the starting values.
        const Vector2 position = old.position;
        const Vector2 previous = old.previousPosition;
        const Vector2 velocity = old.velocity;
        const float density = old.density;
        const float temperature = old.temperature;
        const float dryness = old.mixAmount;
        const int cell = old.cellIndex;
        const ParticleDescription handle = fluids->makeHandle(c.from, slot);

        const int converted = fluids->changeParticleToFluidType(c.to, handle);
        ASSERT_GE(converted, 0);
        const auto& p = particle(*fluids, c.to, converted);
        EXPECT_TRUE(p.alive);
        EXPECT_TRUE(fluids->mFluids[size_t(c.to)].mUsed);
        EXPECT_EQ(p.position, position);
        EXPECT_EQ(p.previousPosition, previous);
        EXPECT_EQ(p.velocity, velocity);
        EXPECT_FLOAT_EQ(p.density, density);
        EXPECT_FLOAT_EQ(p.mass, FluidDescriptions[c.to].mMass);
        EXPECT_FLOAT_EQ(p.temperature, temperature);
        EXPECT_FLOAT_EQ(p.mixAmount, c.keepsDryness ? dryness : 0.0f);
        EXPECT_EQ(p.subType, 0);
        // A converted particle starts at -1, while an added one starts at 0.
        EXPECT_FLOAT_EQ(p.lifetime, -1.0f);
        EXPECT_EQ(p.cellIndex, cell);
        // The new particle is listed at once, in the old one's cell, without waiting for the next
        // step to file it.
        EXPECT_TRUE(listed(*fluids, c.to, converted));
        // The handle must go stale unless the particle ended up in the very same slot of the same
        // fluid.
        if (c.to != c.from || converted != slot)
        {
            EXPECT_FALSE(fluids->isParticleCurrent(handle));
        }
        // The neighbour and the converted particle: the old entry has to leave the list when the
        // new one joins it.
        EXPECT_EQ(listedCount(*fluids), 2);
        // Converting the old handle again does nothing.
        EXPECT_EQ(fluids->changeParticleToFluidType(FT_LAVA, handle), -1);
        // A refused conversion must leave no trace in the target fluid, neither a particle nor the
        // used flag.
        EXPECT_EQ(fluids->getParticlesForFluid(FT_LAVA)->mLiveCount, 0);
        EXPECT_FALSE(fluids->mFluids[FT_LAVA].mUsed);
    }
}

// With two slots per fluid, two lava particles fill the pool. The water particle then has nowhere
// to go: the call returns -1, but the source is removed all the same, so callers cannot treat -1
// as "nothing changed".
TEST(FluidsParticles, ConversionIntoAFullPoolLosesTheParticle)
{
    auto fluids = makeFluids(false, 2);
    add(*fluids, FT_LAVA, {1.0f, 1.0f});
    add(*fluids, FT_LAVA, {3.0f, 1.0f});
    const int water = add(*fluids, FT_WATER, {10.0f, 10.0f});
    fluids->update(kStep);
    CaptureStderr();
    EXPECT_EQ(fluids->changeParticleToFluidType(FT_LAVA, fluids->makeHandle(FT_WATER, water)), -1);
    // Ends the capture begun above, as googletest allows only one stderr capture at a time. The
    // text itself is not checked here.
    GetCapturedStderr();
    EXPECT_FALSE(particle(*fluids, FT_WATER, water).alive);
    // Only the two lava entries remain, so the lost particle's entry has gone from its cell too.
    EXPECT_EQ(listedCount(*fluids), 2);
}

TEST(FluidsParticles, DampedConversionHalvesTheSpeed)
{
    auto fluids = makeFluids();
    // The starting motion is (0.3, -0.4), of length 0.5. Halved it would be (0.15, -0.2), with the
    // direction unchanged.
    const int slot = fluids->addParticle(FT_WATER, 1.0f, {10.0f, 10.0f}, {9.7f, 10.4f}, 60.0f, 0.0f);
    fluids->update(kStep);
    const auto& before = particle(*fluids, FT_WATER, slot);
    // Taken as values before the conversion, because before refers to the slot that is about to be
    // freed.
    const Vector2 motion = before.position - before.previousPosition;
    const Vector2 velocity = before.velocity;
    fluids->changeParticleToFluidTypeWithDamping(FT_MUD, fluids->makeHandle(FT_WATER, slot), 0.5f);
    ASSERT_EQ(fluids->getParticlesForFluid(FT_MUD)->mLiveCount, 1);
    const auto& p = particle(*fluids, FT_MUD, 0);
    // Motion is held twice, as the gap between the two positions and as velocity, and damping has
    // to scale both.
    const Vector2 damped = p.position - p.previousPosition;
    // The inverse length is the fast approximation: within 0.2%.
    EXPECT_NEAR(damped.x, motion.x * 0.5f, std::fabs(motion.x) * 0.002f);
    EXPECT_NEAR(damped.y, motion.y * 0.5f, std::fabs(motion.y) * 0.002f);
    // Velocity is scaled directly, without the approximate inverse length, so it gets the tighter
    // comparison.
    EXPECT_FLOAT_EQ(p.velocity.x, velocity.x * 0.5f);
    EXPECT_FLOAT_EQ(p.velocity.y, velocity.y * 0.5f);
    EXPECT_FALSE(particle(*fluids, FT_WATER, slot).alive);
}

TEST(FluidsParticles, CellQueries)
{
    auto fluids = makeFluids();
    const int slot = add(*fluids, FT_LAVA, {3.0f, 17.0f});
    fluids->update(kStep);
    // Cells are 2.5 units wide and rows count from the top of the 20-unit level: 3 / 2.5 = 1.2
    // gives column 1, and (20 - 17) / 2.5 = 1.2 gives row 1.
    const auto& list = fluids->getParticleListForFluidCell({1, 1});
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].mFluidType, FT_LAVA);
    EXPECT_EQ(list[0].mParticleIndex, slot);
    // Coordinates outside the grid give an empty list here, whereas the box query below clamps to
    // the edge cells.
    EXPECT_TRUE(fluids->getParticleListForFluidCell({-1, 0}).empty());
    EXPECT_TRUE(fluids->getParticleListForFluidCell({8, 0}).empty());
    EXPECT_TRUE(fluids->getParticleListForFluidCell({0, 99}).empty());

    struct Case
    {
        Vector2 min, max;
        GridCell outMin, outMax;
    };
    // In the first case x runs from 2.6 to 7.4, columns 1 to 2. The top edge 17.6 is 2.4 below the
    // level's top, row 0, and the bottom edge 12.4 is 7.6 below it, row 3. The box's upper edge
    // therefore gives the smaller row.
    const Case cases[] = {
        {{2.6f, 12.4f}, {7.4f, 17.6f}, {1, 0}, {2, 3}},       // rows grow downwards
        {{-50.0f, -50.0f}, {-40.0f, -30.0f}, {0, 7}, {0, 7}}, // wholly outside: edge cells
        {{30.0f, 30.0f}, {40.0f, 40.0f}, {7, 0}, {7, 0}},
        {{-10.0f, -10.0f}, {30.0f, 30.0f}, {0, 0}, {7, 7}},
    };
    for (const Case& c : cases)
    {
        // Starts from values no query can return, so an output left unwritten would fail the
        // comparison.
        GridCell outMin{-9, -9};
        GridCell outMax{-9, -9};
        fluids->getBoundaryFluidCellsForAABB(Kestovar::AABB(c.min, c.max), outMin, outMax);
        EXPECT_EQ(outMin, c.outMin);
        EXPECT_EQ(outMax, c.outMax);
        EXPECT_LE(outMin.mX, outMax.mX);
        EXPECT_LE(outMin.mY, outMax.mY);
    }
}

TEST(FluidsParticles, BehavioursAnswerBothOrdersAndDispatchOncePerStep)
{
    auto fluids = makeFluids();
    ContactProbe probe;
    probe.attach(*fluids, FT_CONTAMINATED, FT_MUD);
    // One registration fills both orders of the table, so a lookup needs no sorting of the types
    // first.
    EXPECT_EQ(fluids->mBehaviorTable[2][3], fluids->mBehaviorTable[3][2]);
    EXPECT_NE(fluids->mBehaviorTable[2][3], nullptr);
    EXPECT_EQ(fluids->mBehaviorTable[1][3], nullptr);
    EXPECT_EQ(fluids->mBehaviors.size(), 1u);
    // Registering the same behaviour again only re-points the table.
    fluids->addCollisionBehavior(FT_WATER, FT_LAVA, fluids->mBehaviorTable[2][3]);
    // The table now reaches the same behaviour through two type pairs, but the list that is walked
    // for dispatch must still hold it once.
    EXPECT_EQ(fluids->mBehaviors.size(), 1u);
    EXPECT_EQ(fluids->mBehaviorTable[4][1], fluids->mBehaviorTable[2][3]);

    const int mud = add(*fluids, FT_MUD, {10.0f, 10.0f});
    const int contaminated = add(*fluids, FT_CONTAMINATED, {11.0f, 10.0f});
    fluids->update(kStep);
    ASSERT_EQ(probe.records.size(), 1u);
    EXPECT_EQ(probe.dispatches, 1);
    // A holds the lower fluid type.
    EXPECT_EQ(probe.records[0].mA.mFluidType, FT_MUD);
    EXPECT_EQ(probe.records[0].mA.mParticleIndex, mud);
    EXPECT_EQ(probe.records[0].mB.mParticleIndex, contaminated);
    // Records are emptied after dispatch; otherwise the next step would report this contact again.
    EXPECT_TRUE(fluids->mBehaviors[0]->mRecords.empty());
    fluids->update(kStep);
    EXPECT_EQ(probe.dispatches, 2) << "a fresh set of records each step";
    // The probe keeps what it received, one record from each of the two steps.
    EXPECT_EQ(probe.records.size(), 2u);
}

// A reaction that converts every A into B's fluid, as the world's do.
struct Converter
{
    // Not owned, and it must be set before the first step that can make a contact.
    Fluids* fluids = nullptr;
    int converted = 0;
    void react(void* data)
    {
        for (const auto& r : static_cast<FluidCollisionCallbackParameters*>(data)->mRecords)
        {
            // A particle may appear as A in several records. Once the first has converted it, its
            // handle is stale and the rest are skipped. The test for >= 0 leaves out conversions
            // that found the target pool full.
            if (fluids->isParticleCurrent(r.mA) && fluids->changeParticleToFluidType(r.mB.mFluidType, r.mA) >= 0)
            {
                ++converted;
            }
        }
    }
};

TEST(FluidsParticles, ReactionsMayConvertDuringTheStep)
{
    auto fluids = makeFluids();
    Converter converter;
    converter.fluids = fluids.get();
    fluids->addCollisionBehavior(
        FT_WATER, FT_CONTAMINATED,
        new CollisionBehavior(1, Kestovar::SharedPtr<Kestovar::Callback>(
                                     new Kestovar::MemberCallback<Converter>(&converter, &Converter::react))));
    // The water stands in a row from x = 5 to 9 with the contaminated particle at 4, so at first
    // only the nearest one is a single unit away from it.
    for (int i = 0; i < 5; ++i)
    {
        add(*fluids, FT_WATER, {5.0f + float(i), 10.0f});
    }
    add(*fluids, FT_CONTAMINATED, {4.0f, 10.0f});
    for (int step = 0; step < 10; ++step)
    {
        fluids->update(kStep);
        // The constraints use the pairs found by the update, and some of those name particles that
        // a reaction has since converted.
        fluids->applyParticleConstraints();
        fluids->applyParticleConstraints();
    }
    EXPECT_GT(converter.converted, 0);
    // Each conversion takes one particle from water and adds one to contaminated, so the sum stays
    // at 5 + 1 = 6 however many have reacted.
    EXPECT_EQ(fluids->getParticlesForFluid(FT_WATER)->mLiveCount +
                  fluids->getParticlesForFluid(FT_CONTAMINATED)->mLiveCount,
              6);
    EXPECT_EQ(listedCount(*fluids), 6);
}

TEST(FluidsParticles, StaleHandlesActOnNothing)
{
    auto fluids = makeFluids();
    const int a = add(*fluids, FT_WATER, {10.0f, 10.0f});
    const int b = add(*fluids, FT_WATER, {11.0f, 10.0f});
    fluids->update(kStep);
    ASSERT_EQ(fluids->mPairCount, 1u);
    const ParticleDescription oldB = fluids->makeHandle(FT_WATER, b);

    // B goes and a new particle takes its slot far away.
    fluids->removeParticle(oldB);
    const int reused = add(*fluids, FT_WATER, {2.0f, 2.0f});
    // The rest of the test depends on this reuse: the old handle and the newcomer now share a type
    // and slot and differ only in what isParticleCurrent checks.
    ASSERT_EQ(reused, b);
    EXPECT_FALSE(fluids->isParticleCurrent(oldB));
    EXPECT_TRUE(fluids->isParticleCurrent(fluids->makeHandle(FT_WATER, b)));

    // The pair from the last step moves neither A nor the newcomer.
    particle(*fluids, FT_WATER, a).position = {10.0f, 10.0f};
    fluids->applyParticleConstraints();
    // One stale end is enough to drop the whole pair, so the surviving particle is not pushed
    // either.
    EXPECT_EQ(particle(*fluids, FT_WATER, a).position, Vector2(10.0f, 10.0f));
    EXPECT_EQ(particle(*fluids, FT_WATER, b).position, Vector2(2.0f, 2.0f));

    // Removing or damping through the old handle leaves the newcomer alone.
    fluids->removeParticle(oldB);
    EXPECT_TRUE(particle(*fluids, FT_WATER, b).alive);
    // A factor of 0 would stop the newcomer dead if it were applied to it.
    fluids->mDampedParticles.push_back({oldB, 0.0f, 3});
    // Gives the newcomer a motion of one unit per step to the right, which the velocity check
    // below looks for.
    particle(*fluids, FT_WATER, b).previousPosition = {1.0f, 2.0f};
    fluids->update(kStep);
    // The entry asked for three steps but is dropped at once, because its particle is gone.
    EXPECT_TRUE(fluids->mDampedParticles.empty());
    EXPECT_GT(particle(*fluids, FT_WATER, b).velocity.x, 50.0f) << "its motion was not damped";
}

TEST(FluidsParticles, DampingListSlowsAParticleForSomeSteps)
{
    auto fluids = makeFluids();
    const int slot = fluids->addParticle(FT_WATER, 1.0f, {10.0f, 10.0f}, {9.0f, 10.0f}, 60.0f, 0.0f);
    // The entry holds the handle, the factor kept per step and the number of steps.
    fluids->mDampedParticles.push_back({fluids->makeHandle(FT_WATER, slot), 0.1f, 2});
    const auto& p = particle(*fluids, FT_WATER, slot);
    fluids->update(kStep); // moves 1, then keeps a tenth of its motion
    EXPECT_NEAR(p.position.x - p.previousPosition.x, 0.1f, 1e-4f);
    fluids->update(kStep);
    // The factor applies to the motion already damped: 1 * 0.1 * 0.1 = 0.01.
    EXPECT_NEAR(p.position.x - p.previousPosition.x, 0.01f, 1e-4f);
    EXPECT_TRUE(fluids->mDampedParticles.empty());
    fluids->update(kStep);
    EXPECT_NEAR(p.position.x - p.previousPosition.x, 0.01f, 1e-4f) << "no longer damped";
}

TEST(FluidsParticles, FullPairListStillGivesEveryParticleGravity)
{
    // 10 slots per fluid: a list of 600 pairs. 40 liquid particles packed
    // within reach of each other make 780 pairs.
    auto fluids = makeFluids(true, 10);
    // Nine of each of four fluids make 36 particles at most about 0.85 apart, hence 36 * 35 / 2 =
    // 630 possible pairs against room for 600. Nine also leaves one lava slot free for the lone
    // particle.
    for (int type : {FT_WATER, FT_MUD, FT_CONTAMINATED, FT_LAVA})
    {
        for (int i = 0; i < 9; ++i)
        {
            add(*fluids, type, {5.0f + 0.1f * float(i), 5.0f + 0.1f * float(type)});
        }
    }
    const int lone = add(*fluids, FT_LAVA, {15.0f, 15.0f});
    CaptureStderr();
    fluids->update(kStep);
    const std::string log = GetCapturedStderr();
    EXPECT_EQ(fluids->mPairCount, 600u);
    // Counted once for the step, not once for each pair that found no room.
    EXPECT_EQ(fluids->mPairListFullCount, 1u);
    EXPECT_NE(log.find("pair list full"), std::string::npos);
    // The lone particle is far from the pack and has no pairs, so gravity over one step is its
    // whole velocity. Stopping the particle loop when the list filled could leave it at zero.
    EXPECT_NEAR(particle(*fluids, FT_LAVA, lone).velocity.y, -10.0f * kStep, 1e-4f);
}

} // namespace

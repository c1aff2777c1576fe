// The water balloon: storage and what it does to scale, weight and
// contents, the reports it sends, taps, lava, and the lattice its contents
// are poured out on.

#include "FloaterTestSupport.h"

#include "Interactive/Spout.h"

#include "../WorldFrameSupport.h"
#include "../WorldTestSupport.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{

using namespace FloaterTest;
using namespace OndrelConstants;

// Copies the fields out of each report during the call, so nothing is read through the data
// pointer afterwards. The three vectors grow together: index i in reasons, sizes and fluids
// describes the same report, until a test clears reasons alone.
class RecordingCallback : public Kestovar::Callback
{
public:
    void invoke(void* data) override
    {
        // The cast is unchecked, so this callback may be installed only where the data is a
        // WaterBalloonCallbackParameters.
        const auto* record = static_cast<WaterBalloonCallbackParameters*>(data);
        reasons.push_back(record->mReason);
        sizes.push_back(int(record->mContents.size()));
        fluids.push_back(record->mFluidType);
    }
    std::vector<int> reasons;
    std::vector<int> sizes;
    std::vector<int> fluids;
};

// The balloon is owned here. The callback belongs to the shared pointer inside the balloon, so
// calls may be used only while that balloon lives.
struct Recorded
{
    std::unique_ptr<WaterBalloon> balloon;
    RecordingCallback* calls = nullptr;
};

Recorded recorded(const PropertyList& properties = PropertyList())
{
    Recorded r;
    auto* callback = new RecordingCallback();
    r.calls = callback;
    auto* balloon = new WaterBalloon(Vector2(10, 10), 0.0f, Vector2(2.35f, 2.35f));
    // Installed before ready() applies the properties, so that reports sent during the preparation
    // are recorded too.
    balloon->mStateChangeCallback = Kestovar::SharedPtr<Kestovar::Callback>(callback);
    r.balloon.reset(ready(balloon, octagon(1.0f), properties));
    return r;
}

// The outline is an octagon of radius 1, so neighbouring points are 2 * sin(pi / 8) = 0.765 apart.
// The last check scales that chord, for example to 1.80 at scale 2.35.
TEST(WaterBalloon, ScaleMassAndThresholdFollowTheFill)
{
    struct Case
    {
        int count;
        float scale;
    };
    // With the default limits the scale stays at 2.35 up to 15 particles and reaches 4.0 at 50. At
    // 32 the fill is (32 - 15) / (50 - 15) = 17/35, which gives 2.35 + 0.80 = 3.15. The case of 80
    // pours more than fits.
    const Case cases[] = {{0, 2.35f}, {15, 2.35f}, {32, 2.35f + 1.65f * 17.0f / 35.0f}, {50, 4.0f}, {80, 4.0f}};
    for (const Case& c : cases)
    {
        // A new balloon for each count, because fills add up.
        Recorded r = recorded();
        r.balloon->addFluidParticles(FT_WATER, 0.0f, c.count);
        EXPECT_NEAR(r.balloon->getLocalScale().x, c.scale, 1e-4f) << c.count;
        EXPECT_NEAR(r.balloon->getLocalScale().y, c.scale, 1e-4f) << c.count;
        EXPECT_NEAR(r.balloon->mRadius, c.scale, 1e-4f) << c.count; // attach vertex at radius 1
        // Particles beyond the maximum are dropped: of 80 poured, 50 are stored.
        EXPECT_EQ(r.balloon->mStoredParticles.size(), size_t(std::min(c.count, 50)));
        // Rest lengths follow the scale.
        EXPECT_NEAR(r.balloon->mSprings.back().mRestLength, 2.0f * std::sin(0.392699f) * c.scale, 1e-4f);
    }
}

// Placed at scale 1 (a level file that gives no scale), the balloon starts
// on the outline of the size its contents give it instead of springing out
// to it and popping from the stretch.
TEST(WaterBalloon, StartsAtTheSizeOfItsContents)
{
    auto* callback = new RecordingCallback();
    auto* raw = new WaterBalloon(Vector2(10, 10));
    raw->mStateChangeCallback = Kestovar::SharedPtr<Kestovar::Callback>(callback);
    std::unique_ptr<WaterBalloon> balloon(ready(raw, octagon(1.0f)));
    // Checked before the first update, so the points must have been placed at this distance and
    // not have moved there through the springs.
    EXPECT_NEAR((balloon->point(2).position - Vector2(10, 10)).length(), 2.35f, 1e-4f);
    for (int i = 0; i < 30; ++i)
    {
        balloon->update(OndrelConstants::PhysicsUpdateRate);
    }
    EXPECT_FALSE(balloon->mRemoveMe);
    EXPECT_TRUE(callback->reasons.empty());
}

TEST(WaterBalloon, InitialParticlesAndLimitsFromProperties)
{
    // The unknown word in the list adds nothing: 10 + 5 = 15 particles are stored, as the size
    // check further down confirms.
    Recorded r = recorded(
        props({{"InitialParticles", "water 10 steam 5 bogus"}, {"MinParticles", "5"}, {"MaxParticles", "20"}}));
    EXPECT_EQ(r.balloon->numParticlesOfFluidType(FT_WATER), 10);
    EXPECT_EQ(r.balloon->numParticlesOfFluidType(FT_STEAM), 5);
    EXPECT_EQ(r.balloon->mMaxParticles, 20u);

    // The level lowers the maximum below what the file already stored: no
    // room is left (not a room that wrapped round), the fill stays at 1.
    r.balloon->setProperties(props({{"MaxParticles", "12"}}));
    // Forgets earlier reports, so that an empty list below proves that the refused pour sent none.
    r.calls->reasons.clear();
    r.balloon->addFluidParticles(FT_WATER, 0.0f, 3);
    // The 15 particles already stored are kept, not trimmed to the new maximum of 12, and the 3
    // new ones are refused.
    EXPECT_EQ(r.balloon->mStoredParticles.size(), 15u);
    EXPECT_TRUE(r.calls->reasons.empty());
    // Unclamped, the value would be (15 - 5) / (12 - 5) = 10/7.
    EXPECT_FLOAT_EQ(r.balloon->getCapacityInterpVal(), 1.0f);

    // Sizes of zero or below are refused.
    Recorded flat = recorded(props({{"MinScale", "0 1"}, {"MaxScale", "-2 3"}}));
    // One bad component rejects the whole pair: the y of 1 in "0 1" would be valid by itself, yet
    // both components keep the default.
    EXPECT_EQ(flat.balloon->mMinScale, Vector2(2.35f, 2.35f));
    EXPECT_EQ(flat.balloon->mMaxScale, Vector2(4.0f, 4.0f));

    // Equal limits: any excess is full.
    Recorded equal = recorded(props({{"MinParticles", "10"}, {"MaxParticles", "10"}}));
    equal.balloon->addFluidParticles(FT_WATER, 0.0f, 10);
    // Ten particles are exactly at both limits, so the result must be a plain 0 and not the NaN of
    // 0 / 0.
    EXPECT_FLOAT_EQ(equal.balloon->getCapacityInterpVal(), 0.0f);
}

TEST(WaterBalloon, ContaminationTurnsWaterAndMudButNotSteam)
{
    Recorded r = recorded();
    r.balloon->addFluidParticles(FT_WATER, 0.5f, 3);
    r.balloon->addFluidParticles(FT_MUD, 0.7f, 2);
    r.balloon->addFluidParticles(FT_STEAM, 0.0f, 2);
    EXPECT_EQ(r.balloon->numParticlesOfFluidType(FT_CONTAMINATED), 0);
    r.balloon->addFluidParticles(FT_CONTAMINATED, 0.0f, 1);
    // The one poured particle plus the 3 water and 2 mud particles that it converts.
    EXPECT_EQ(r.balloon->numParticlesOfFluidType(FT_CONTAMINATED), 6);
    EXPECT_EQ(r.balloon->numParticlesOfFluidType(FT_STEAM), 2);
    // Water poured on contaminated water turns too.
    r.balloon->addFluidParticles(FT_WATER, 0.0f, 2);
    EXPECT_EQ(r.balloon->numParticlesOfFluidType(FT_CONTAMINATED), 8);
    for (const WaterBalloonStoredParticle& p : r.balloon->mStoredParticles)
    {
        if (p.mFluidType == FT_CONTAMINATED)
        {
            // Conversion resets the dryness as well: the water came in with 0.5 and the mud with
            // 0.7.
            EXPECT_FLOAT_EQ(p.mDryness, 0.0f);
        }
    }
    // Each store is reported free-floating with what was added.
    EXPECT_EQ(r.calls->reasons, (std::vector<int>{WBCR_FILLED, WBCR_FILLED, WBCR_FILLED, WBCR_FILLED, WBCR_FILLED}));
    // The sizes count what was poured, not what was converted: the fourth report says 1 although
    // five stored particles turned with it.
    EXPECT_EQ(r.calls->sizes, (std::vector<int>{3, 2, 2, 1, 2}));
    // The report names the fluid as it was poured, although these two particles are stored as
    // contaminated.
    EXPECT_EQ(r.calls->fluids.back(), FT_WATER);
}

TEST(WaterBalloon, SteamLightensTheBalloon)
{
    struct Case
    {
        int steam;
        float gravity;
    };
    // The expected values fit a loss of 1/15 per steam particle, starting from 2 and held at -0.5:
    // 15 give 1.0, and 38 would give -0.53. Beside the one water particle only 49 of the 50 fit,
    // which is still past that limit.
    for (const Case& c : {Case{0, 2.0f}, Case{15, 1.0f}, Case{38, -0.5f}, Case{50, -0.5f}})
    {
        Recorded r = recorded();
        r.balloon->addFluidParticles(FT_WATER, 0.0f, 1);
        r.balloon->addFluidParticles(FT_STEAM, 0.0f, c.steam);
        EXPECT_NEAR(r.balloon->mGravityScale, c.gravity, 1e-5f) << c.steam;
    }
}

TEST(WaterBalloon, LavaPopsUnlessThereIsNoRoom)
{
    Recorded full = recorded();
    // Fifty is the default maximum, so the lava finds no room and is ignored before it can pop
    // anything.
    full.balloon->addFluidParticles(FT_WATER, 0.0f, 50);
    full.calls->reasons.clear();
    full.balloon->addFluidParticles(FT_LAVA, 0.0f, 1);
    EXPECT_FALSE(full.balloon->mRemoveMe);
    EXPECT_TRUE(full.calls->reasons.empty());

    Recorded room = recorded();
    room.balloon->addFluidParticles(FT_WATER, 0.0f, 5);
    room.balloon->addFluidParticles(FT_LAVA, 0.0f, 1);
    EXPECT_TRUE(room.balloon->mRemoveMe);
    EXPECT_EQ(room.calls->reasons.back(), WBCR_LAVA);
    // The pop report carries the stored contents, here the 5 water particles. The lava itself is
    // not stored.
    EXPECT_EQ(room.calls->sizes.back(), 5);
    EXPECT_EQ(room.balloon->mStoredParticles.size(), 5u);
    // Popped: a second cause reports nothing more.
    room.balloon->doPop(WBCR_KILL_RADIUS);
    // The two are the fill report of the water and the lava pop.
    EXPECT_EQ(room.calls->reasons.size(), 2u);
}

// Touch on a hanging or a free balloon, held for a time, then released.
TEST(WaterBalloon, TapsDropOrPop)
{
    struct Case
    {
        bool attached;
        int heldUpdates;
        std::vector<int> reports;
        bool removed;
        bool stillAttached;
    };
    // A short touch drops a hanging balloon without popping it and pops a free one. A long hold
    // does neither and sends no report.
    const Case cases[] = {
        {true, 10, {WBCR_DETACHED}, false, false},
        {false, 10, {WBCR_TAPPED}, true, false},
        {true, 40, {}, false, true},
        {false, 40, {}, false, false},
    };
    for (const Case& c : cases)
    {
        Recorded r = recorded();
        // The mouth 0.4 above the attach point (point 0), where it hangs.
        Spout spout(Vector2::Zero, 0.0f, Vector2::One, nullptr, SPOUT_OPEN);
        spout.mMouthOffset = Vector2(0, -1);
        // The mouth is 1 below the spout's position, so 1.4 - 1 = 0.4 above the point. The balloon
        // is already where it would hang, and attaching need not move it.
        spout.setLocalPosition(r.balloon->point(0).position + Vector2(0.0f, 1.4f));
        if (c.attached)
        {
            r.balloon->attachToSpout(&spout);
            EXPECT_EQ(spout.mBalloon, r.balloon.get());
        }
        r.balloon->handleTouchDown(Vector2(10, 10));
        // Losing the touch is not taken as a release: the short cases still count as taps when the
        // finger goes up afterwards.
        EXPECT_FALSE(r.balloon->handleLostTouch());
        for (int i = 0; i < c.heldUpdates; ++i)
        {
            r.balloon->update(OndrelConstants::PhysicsUpdateRate);
        }
        // The slop is 4.5 after 10 updates and gone after 40. These cases do not pin down at which
        // update between them it changes.
        EXPECT_FLOAT_EQ(r.balloon->getTouchRadiusSlop(), c.heldUpdates >= 20 ? 0.0f : 4.5f);
        r.balloon->handleTouchUp(Vector2(10, 10));
        EXPECT_EQ(r.calls->reasons, c.reports) << c.attached << " " << c.heldUpdates;
        EXPECT_EQ(r.balloon->mRemoveMe, c.removed);
        EXPECT_EQ(r.balloon->mSpout != nullptr, c.stillAttached);
        EXPECT_EQ(spout.mBalloon != nullptr, c.stillAttached);
        // The spout is declared after the balloon and so is destroyed first. Detaching here keeps
        // the balloon from holding a pointer to a dead spout, and it comes after the checks so
        // that it cannot affect them.
        r.balloon->attachToSpout(nullptr);
    }
}

TEST(WaterBalloon, HangingBalloonFillsFromItsSpoutAndDropsWhenFull)
{
    Recorded r = recorded();
    Spout spout(Vector2::Zero, 0.0f, Vector2::One, nullptr, SPOUT_OPEN);
    spout.setLocalPosition(Vector2(10, 14));
    spout.mMouthOffset = Vector2(0, -1);
    r.balloon->attachToSpout(&spout);
    // One particle per update, so that the hanging position is checked at each size on the way
    // from empty to full.
    for (int i = 0; i < 50; ++i)
    {
        r.balloon->addFluidParticles(FT_WATER, 0.0f, 1);
        r.balloon->update(OndrelConstants::PhysicsUpdateRate);
        // The 50th particle fills the balloon and lets it go, so its position is no longer tied to
        // the mouth. Before that the mouth is at 14 - 1 = 13 and the point at 12.6.
        if (i < 49)
        {
            // The attach point hangs 0.4 below the mouth.
            EXPECT_NEAR((r.balloon->point(0).position - Vector2(10, 12.6f)).length(), 0.0f, 1e-4f);
        }
    }
    EXPECT_EQ(std::count(r.calls->reasons.begin(), r.calls->reasons.end(), WBCR_FILLED_ON_SPOUT), 50);
    // The last particle is first reported as a fill, then the drop follows.
    EXPECT_EQ(r.calls->reasons.back(), WBCR_DETACHED);
    EXPECT_EQ(r.balloon->mSpout, nullptr);
    EXPECT_EQ(spout.mBalloon, nullptr);
    EXPECT_NEAR(r.balloon->getLocalScale().x, 4.0f, 1e-5f);
    EXPECT_FALSE(r.balloon->mRemoveMe);
}

class BalloonPour : public WorldTest::WorldFixture
{
protected:
    void SetUp() override
    {
        WorldFixture::SetUp();
        mWorld = load(WorldTest::emptyMap(40, 40));
    }
    std::unique_ptr<World> mWorld;
};

// Ten particles come out on a 4 x 3 lattice (the last row holds 2) over the
// balloon's box, at rest and damped.
TEST_F(BalloonPour, PopLaysTheContentsOutOnALattice)
{
    Recorded r = recorded();
    r.balloon->addFluidParticles(FT_WATER, 0.25f, 7);
    r.balloon->addFluidParticles(FT_STEAM, 0.0f, 3);
    // Box, centre and damped count are taken before the pop, since the expected lattice and the
    // growth of the list are worked out from them.
    const Kestovar::AABB box = r.balloon->mBounds;
    const Vector2 centre = r.balloon->getWorldPosition();
    const size_t damped = mWorld->mFluids->mDampedParticles.size();
    r.balloon->pop(mWorld->mFluids.get());

    // Both directions are divided by 4, although ten particles fill only three rows.
    const float cw = 0.95f * (box.mMax.x - box.mMin.x) / 4.0f;
    const float ch = 0.95f * (box.mMax.y - box.mMin.y) / 4.0f;
    const Vector2 start = centre - Vector2(cw * 2.0f, ch * 2.0f);
    std::vector<Vector2> water;
    std::vector<Vector2> steam;
    // Matching by index relies on the pool scan meeting the particles of a type in the order in
    // which they were poured.
    for (int type : {FT_WATER, FT_STEAM})
    {
        const Kestovar::FluidParticleSet& pool = *mWorld->mFluids->getParticlesForFluid(type);
        for (const auto& p : pool.mParticles)
        {
            if (p.alive)
            {
                (type == FT_WATER ? water : steam).push_back(p.position);
                EXPECT_EQ(p.position, p.previousPosition);
                // The dryness given at the fill comes back as the mix amount of the particle.
                EXPECT_FLOAT_EQ(p.mixAmount, type == FT_WATER ? 0.25f : 0.0f);
            }
        }
    }
    // Fatal checks, because the loop below indexes both vectors.
    ASSERT_EQ(water.size(), 7u);
    ASSERT_EQ(steam.size(), 3u);
    for (int k = 0; k < 10; ++k)
    {
        // Columns run first: particle 9 is in column 9 % 4 = 1 of row 9 / 4 = 2. Particles 0 to 6
        // are the water and 7 to 9 the steam, in the order of filling.
        const Vector2 expected = start + Vector2(cw * float(k % 4), ch * float(k / 4));
        const Vector2 got = k < 7 ? water[size_t(k)] : steam[size_t(k - 7)];
        EXPECT_NEAR((got - expected).length(), 0.0f, 1e-4f) << k;
    }
    ASSERT_EQ(mWorld->mFluids->mDampedParticles.size(), damped + 10);
    EXPECT_FLOAT_EQ(mWorld->mFluids->mDampedParticles.back().mFactor, 0.1f);
    EXPECT_EQ(mWorld->mFluids->mDampedParticles.back().mFramesLeft, 8);
    EXPECT_TRUE(r.balloon->mStoredParticles.empty());
}

TEST_F(BalloonPour, LavaParticleIsConsumedAndPopsTheBalloon)
{
    Recorded r = recorded();
    // The slot is turned into a handle below, which is how the balloon is told which particle hit
    // it.
    const int slot = WorldTest::addParticle(*mWorld, FT_LAVA, Vector2(10, 10));
    bool consume = false;
    r.balloon->particleHasCollided(mWorld->mFluids.get(), mWorld->mFluids->makeHandle(FT_LAVA, slot), 0, consume);
    EXPECT_TRUE(consume);
    EXPECT_TRUE(r.balloon->mRemoveMe);
    // The empty balloon has room, so the lava pops it, and no fill is reported first.
    EXPECT_EQ(r.calls->reasons, std::vector<int>{WBCR_LAVA});
}

} // namespace

// Bombs, switches, Y-switches and fluid converters loaded from the shipped
// content into headless levels: what each does with the fluid that reaches
// it, the records it sends and what the world makes of them.

#include "../WorldLevelSupport.h"
#include "../WorldTestSupport.h"

#include "Interactive/AlgaeHider.h"
#include "Interactive/Bomb.h"
#include "Interactive/FluidConverter.h"
#include "Interactive/IcyHot.h"
#include "Interactive/Spout.h"
#include "Interactive/StarSeed.h"
#include "Interactive/Switch.h"
#include "Interactive/WaterBalloon.h"
#include "Interactive/YSwitch.h"

#include "Containers/Callback.h"
#include "Utilities/Logger.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{

using namespace WorldTest;
using Kestovar::SharedPtr;

// Exercises level objects by loading a small level from object entries, finding the objects by
// name and calling their collision, touch or property methods directly. The tests then run frames
// of the world, or updates of one object, and compare state, queues and recorded callbacks. The
// callback wrapper here lets a closure stand where the engine expects a Callback, and spyOn chains
// such a closure ahead of the receiver already installed. Fixture tests share one world, which a
// new load replaces, so object pointers found in the earlier world must not be used after it. A
// few tests build a switch or converter on its own, without a level.
class Lambda : public Kestovar::Callback
{
public:
    explicit Lambda(std::function<void(void*)> f) : mLambda(std::move(f)) {}
    void invoke(void* data) override { mLambda(data); }

private:
    std::function<void(void*)> mLambda;
};

// Puts a recorder in front of a callback: `record` sees each record, then
// the original receiver gets it.
SharedPtr<Kestovar::Callback> spyOn(SharedPtr<Kestovar::Callback> original, std::function<void(void*)> record)
{
    // The closure captures both arguments by value, so the original receiver and the recorder's
    // own captures stay alive as long as the spy is installed. Anything the recorder itself
    // captured by reference must still outlive the spy.
    return SharedPtr<Kestovar::Callback>(new Lambda([original, record](void* data) {
        record(data);
        if (original)
        {
            original->invoke(data);
        }
    }));
}

// Holds the world for one test at a time, with helpers that make fluid particles and drive single
// objects through it.
class DevicesTest : public LevelFixture
{
protected:
    void loadObjects(std::initializer_list<ObjectEntry> objects, const std::string& map = openLevel(30, 30))
    {
        // The new world is fully built before the assignment destroys the old one. Pointers from
        // an earlier find and particle handles belong to the old world and end with it.
        mWorld = loadWith(map, objectsFile(objects));
    }

    // A particle of the fluid at the point; its handle.
    ParticleDescription particleAt(int fluid, const Vector2& at)
    {
        // addParticle gives a slot in the fluid's set, while the collision methods take a handle,
        // so the slot is turned into one here.
        const int slot = addParticle(*mWorld, fluid, at);
        return mWorld->mFluids->makeHandle(fluid, slot);
    }

    // Updates one object and leaves the rest of the world standing still, so fluid does not move
    // and queues elsewhere do not drain meanwhile.
    static void step(InteractiveObject& object, float seconds)
    {
        // Adding 0.5 rounds to the nearest whole number of updates, so a quotient that lands just
        // under an integer does not lose a step. With a step of 1/60 s, 0.2 s gives 12 updates.
        for (int i = 0; i < int(seconds / PhysicsUpdateRate + 0.5f); ++i)
        {
            object.update(PhysicsUpdateRate);
        }
    }

    // The centre of a world polygon of the object.
    static Vector2 shapeCentre(const InteractiveObject& object, int shape)
    {
        // Averages the polygon's corners, which is enough to get a point inside a convex shape.
        // The shape index must exist and the polygon must have at least one corner, since the sum
        // is divided by the corner count.
        Vector2 sum = Vector2::Zero;
        for (const Vector2& p : object.mWorldShapes[size_t(shape)])
        {
            sum += p;
        }
        return sum * (1.0f / float(object.mWorldShapes[size_t(shape)].size()));
    }

    std::unique_ptr<World> mWorld;
};

// --- Bombs --------------------------------------------------------------------------------

TEST_F(DevicesTest, ABombLitByFluidReportsLitExplodedFinishedAndSetsOffItsNeighbour)
{
    // The bombs sit eight columns apart in soil, so a single run shows both the chain reaction and
    // the digging.
    loadObjects({{"first", "12,20", {{"Type", "bomb"}, {"Filename", "/Objects/bomb.hs"}}},
                 {"second", "20,20", {{"Type", "bomb"}, {"Filename", "/Objects/bomb.hs"}}}},
                soilLevel(40, 40));
    auto* first = find<Bomb>(*mWorld, "first");
    auto* second = find<Bomb>(*mWorld, "second");
    ASSERT_TRUE(first && second);
    const Vector2 at = first->getWorldPosition();
    const float apart = (second->getWorldPosition() - at).length();
    // The blast reaches past the first bomb's kill radius to twice it: the
    // second bomb is set off by the blast, not killed.
    first->mBlastRadius = 0.75f * apart;
    // With the first radius at 0.75 of the distance, the outer reach is 1.5 and the second bomb,
    // at 1.0, lies between the two. The second bomb's 0.4 reaches 0.8 at most, short of the first
    // bomb's place.
    second->mBlastRadius = 0.4f * apart;
    std::vector<std::pair<std::string, int>> reports;
    for (Bomb* bomb : {first, second})
    {
        // Copied into the closure because the loop variable is gone by the time the bomb reports,
        // while the shared report list is captured by reference and outlives the run.
        const std::string name = bomb->getName();
        bomb->mStateChangeCallback = spyOn(bomb->mStateChangeCallback, [&reports, name](void* data) {
            reports.emplace_back(name, static_cast<BombCallbackParameters*>(data)->mState);
        });
    }
    int notices = 0;
    // Counts just the notifications that name a bomb as their source, so the total expected later
    // is one for each of the two bombs.
    mWorld->mBombCallback = SharedPtr<Kestovar::Callback>(new Lambda([&notices](void* data) {
        notices += static_cast<World::BombNotificationParameters*>(data)->mFromObject ? 1 : 0;
    }));
    // Proves there is soil within the blast radius beforehand; without it, finding empty cells
    // afterwards would say nothing about the blast.
    ASSERT_EQ(mWorld->getMaterialForPosition(at + Vector2(0.5f * first->mBlastRadius, 0.0f)), MT_DIRT);

    // Within its first tenth of a second a bomb only collides.
    const ParticleDescription water = particleAt(FT_WATER, at);
    // Starts as true so that an unchanged value can be told from one the bomb has cleared.
    bool consume = true;
    first->particleHasCollided(mWorld->mFluids.get(), water, 0, consume);
    EXPECT_TRUE(consume); // left as the caller set it
    EXPECT_TRUE(reports.empty());
    // Seven frames at 60 a second are about 0.117 s, just past the tenth of a second in which
    // contact does not light the bomb.
    frames(*mWorld, 7);
    // Reset to false, so the true expected next must have been written by the bomb.
    consume = false;
    first->particleHasCollided(mWorld->mFluids.get(), water, 0, consume);
    EXPECT_TRUE(consume);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(mWorld->mBombs, std::vector<Bomb*>{first});
    // Lit: later particles still collide but are not absorbed.
    frames(*mWorld, 7);
    first->particleHasCollided(mWorld->mFluids.get(), water, 0, consume);
    EXPECT_FALSE(consume);
    EXPECT_EQ(first->mContactCount, 0);

    frames(*mWorld, 180);
    // States 2, 3 and 4 are lit, exploded and finished. The first bomb's explosion lights the
    // second before the first has finished, so the two sequences interleave: a test for one
    // complete sequence after the other would fail.
    const std::vector<std::pair<std::string, int>> expected = {{"first", 2}, {"first", 3},  {"second", 2},
                                                               {"first", 4}, {"second", 3}, {"second", 4}};
    EXPECT_EQ(reports, expected);
    EXPECT_EQ(notices, 2);
    // Both bombs have left the world by now, so they are looked up by name again; the pointers
    // taken at the start may no longer be followed.
    EXPECT_EQ(find<Bomb>(*mWorld, "first"), nullptr);
    EXPECT_EQ(find<Bomb>(*mWorld, "second"), nullptr);
    EXPECT_TRUE(mWorld->mBombs.empty());
    EXPECT_EQ(mWorld->mGameState->mBombExplosions, 2);
    // The blast cleared the soil around the first bomb, not beyond it.
    EXPECT_EQ(mWorld->getMaterialForPosition(at), MT_EMPTY);
    // This point is 0.6 of the bombs' distance to the left, inside the first radius of 0.75 and
    // 1.6 away from the second bomb, so the first blast must have cleared it.
    EXPECT_EQ(mWorld->getMaterialForPosition(at + Vector2(-0.6f * apart, 0.0f)), MT_EMPTY);
    // At 1.2 the point is outside the radius of 0.75 but inside the doubled reach of 1.5. Soil
    // remaining here shows that the wider reach sets off bombs without digging.
    EXPECT_EQ(mWorld->getMaterialForPosition(at + Vector2(-1.2f * apart, 0.0f)), MT_DIRT);
}

TEST_F(DevicesTest, ABombBlastClearsRockAndCoalButLeavesAlgae)
{
    std::string map = soilLevel(40, 40);
    // Columns 10-14 of rows 18-22: rock, coal and algae side by side.
    for (int y = 18; y <= 22; ++y)
    {
        // A row of the map string is 40 cells plus one separator character, hence 41. Row 18
        // starts at index 738, so its column 10 is index 748.
        const size_t row = size_t(y) * 41;
        map[row + 10] = 'R';
        map[row + 11] = 'R';
        map[row + 12] = 'C';
        map[row + 13] = 'A';
        map[row + 14] = 'A';
    }
    // The bomb stands in column 12, the middle of the patch, with rock two columns to its left and
    // algae up to two columns to its right.
    loadObjects({{"bomb", "12,20", {{"Type", "bomb"}, {"Filename", "/Objects/bomb.hs"}, {"BlastRadius", "6"}}}}, map);
    auto* bomb = find<Bomb>(*mWorld, "bomb");
    ASSERT_NE(bomb, nullptr);
    const std::string before = materialMap(*mWorld);
    const int algaeBefore = int(std::count(before.begin(), before.end(), 'A'));
    // With no algae at the start, the equal counts at the end would pass without showing anything.
    ASSERT_GT(algaeBefore, 0);
    // Sets the bomb off directly, so no fluid is needed and none can touch the algae being
    // counted.
    bomb->setToExplode(true);
    frames(*mWorld, 60);
    const std::string after = materialMap(*mWorld);
    EXPECT_EQ(find<Bomb>(*mWorld, "bomb"), nullptr);
    EXPECT_EQ(mWorld->getMaterialForPosition(cellCentre(*mWorld, 10, 20)), MT_EMPTY);
    EXPECT_EQ(mWorld->getMaterialForPosition(cellCentre(*mWorld, 12, 20)), MT_EMPTY);
    // Rock in column 10 is cleared while algae in column 14, equally far on the other side,
    // survives. The material makes the difference, not the distance.
    EXPECT_EQ(int(std::count(after.begin(), after.end(), 'A')), algaeBefore);
}

// --- What a level can hold ---------------------------------------------------------------

// A radius or count in a level file beyond what a level can hold is refused
// where it is read, with an error line naming the object, its file and the
// key; the object keeps the value it has without the key.
TEST_F(DevicesTest, RadiiAndCountsBeyondALevelAreRefusedNamingTheFile)
{
    struct Case
    {
        const char* type;
        const char* file;
        const char* key;
        const char* value;
        // Reads the tested value from whichever world it is given, because each case loads two
        // worlds and compares the same member in both.
        std::function<double(World&)> member;
    };
    // Looks the star up afresh on each call, since a pointer kept from one load would dangle after
    // the next.
    const auto star = [](World& world) { return find<StarSeed>(world, "o"); };
    // The values cover different ways of being too large: 2147483648 is one past the largest
    // 32-bit int, 2147483647 still fits one, 1e38 is still a finite float, and -1e12 is too large
    // in the negative direction.
    const Case cases[] = {
        {"star", "/Objects/star.hs", "CutRadius", "2147483648", [&](World& w) { return star(w)->mCutRadius; }},
        {"star", "/Objects/star.hs", "CutRadius", "1e38", [&](World& w) { return star(w)->mCutRadius; }},
        {"star", "/Objects/star.hs", "BlastRadius", "1e38", [&](World& w) { return star(w)->mBlastRadius; }},
        {"star", "/Objects/star.hs", "NumParticlesToHatch", "2147483647",
         [&](World& w) { return star(w)->mParticlesToHatch; }},
        {"bomb", "/Objects/bomb.hs", "BlastRadius", "2147483648",
         [](World& w) { return find<Bomb>(w, "o")->mBlastRadius; }},
        {"waterballoon", "/Objects/water_balloon.hs", "MaxParticles", "2000000000",
         [](World& w) { return find<WaterBalloon>(w, "o")->mMaxParticles; }},
        {"waterballoon", "/Objects/water_balloon.hs", "InitialParticles", "water 2000000000",
         [](World& w) { return find<WaterBalloon>(w, "o")->mStoredParticles.size(); }},
        {"icyhot", "/Objects/icicle.hs", "ParticlesPerSecond", "2000000000",
         [](World& w) { return find<IcyHot>(w, "o")->mParticlesPerSecond; }},
        {"algaehider", "/Objects/algae_hider.hs", "AlgaeCount", "2000000000",
         [](World& w) { return find<AlgaeHider>(w, "o")->mAlgaeCount; }},
        {"fan", "/Objects/vacuum.hs", "VacuumMaxD", "1e38",
         [](World& w) { return find<InteractiveObject>(w, "o")->mVacuumMaxDistance; }},
        {"spout", "/Objects/spout.hs", "ParticleSpeed", "2147483648",
         [](World& w) { return find<Spout>(w, "o")->mParticleSpeed; }},
        {"spout", "/Objects/spout.hs", "ParticleSpeed", "-1e12",
         [](World& w) { return find<Spout>(w, "o")->mParticleSpeed; }},
        {"icyhot", "/Objects/icicle.hs", "ParticleSpeed", "1e12",
         [](World& w) { return find<IcyHot>(w, "o")->mParticleSpeed; }},
    };
    // The severity threshold is static and shared with other tests, so it is saved here and put
    // back after the loop. The loop uses EXPECT checks, which do not return early, so a failed
    // check still reaches the restore.
    const int savedSeverity = Kestovar::Logger::mMinimalSeverityToLog;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.key) + " " + c.value);
        // Quietens the plain load, which is there to supply the comparison value.
        Kestovar::Logger::mMinimalSeverityToLog = Kestovar::Logger::Fatal;
        loadObjects({{"o", "15,15", {{"Type", c.type}, {"Filename", c.file}}}});
        // Takes the expected value from a load without the key instead of writing it down, so the
        // test still holds if the shipped object file is retuned.
        const double kept = c.member(*mWorld);
        // Error lines must pass the threshold before the second load, or the captured text would
        // lack the refusal being searched for.
        Kestovar::Logger::mMinimalSeverityToLog = Kestovar::Logger::Error;
        ::testing::internal::CaptureStderr();
        loadObjects({{"o", "15,15", {{"Type", c.type}, {"Filename", c.file}, {c.key, c.value}}}});
        const std::string log = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(c.member(*mWorld), kept);
        // The quotation marks are part of the search, so a longer key that merely contains this
        // one does not satisfy it.
        EXPECT_NE(log.find(std::string("\"") + c.key + "\""), std::string::npos) << log;
        EXPECT_NE(log.find(std::string(c.file) + " ("), std::string::npos) << log;
        EXPECT_NE(log.find("\"o\""), std::string::npos) << log;
    }
    Kestovar::Logger::mMinimalSeverityToLog = savedSeverity;
}

// --- Switches ------------------------------------------------------------------------------

TEST_F(DevicesTest, AFlipSwitchDrivesItsPlatformAlongItsPathAndBack)
{
    loadObjects(
        {{"switch",
          "15,24",
          {{"Type", "switch"}, {"Filename", "/Objects/switch.hs"}, {"ConnectedObject0", "platform"}}},
         {"platform",
          "10,8",
          {{"Filename", "/Objects/platform.hs"}, {"PathPos0", "0 0"}, {"PathPos1", "6 0"}, {"MotorPingPong", "1"}}}});
    auto* lever = find<Switch>(*mWorld, "switch");
    InteractiveObject* platform = find<InteractiveObject>(*mWorld, "platform");
    ASSERT_TRUE(lever && platform);
    // The level names the platform as text; the switch must have resolved that name to the loaded
    // object, or nothing later in the test could move it.
    ASSERT_EQ(lever->mConnectedObjects.count(platform), 1u);
    const Vector2 start = platform->getWorldPosition();
    const Vector2 end = platform->mPathPoints.back();
    // Guards the travel checks below: if start and end nearly coincided, a platform that stood
    // still would pass for one that had gone and returned.
    ASSERT_GT(end.x - start.x, 1.0f);
    frames(*mWorld, 60);
    EXPECT_EQ(platform->getWorldPosition(), start); // not driven yet

    // A particle beside the pad does not count, but is pushed out.
    const ParticleDescription beside = particleAt(FT_WATER, shapeCentre(*lever, 0));
    // Starts as true so the expected false must come from the switch; the same variable then has
    // to turn true on the pad and false again on the next contact.
    bool consume = true;
    lever->particleHasCollided(mWorld->mFluids.get(), beside, 0, consume);
    EXPECT_FALSE(consume);
    EXPECT_FALSE(lever->mOn);
    // The first particle on the pad turns it on and is taken.
    const ParticleDescription onPad = particleAt(FT_WATER, shapeCentre(*lever, 1));
    lever->particleHasCollided(mWorld->mFluids.get(), onPad, 1, consume);
    EXPECT_TRUE(consume);
    EXPECT_TRUE(lever->mOn);
    EXPECT_EQ(mWorld->mSwitches, std::vector<Switch*>{lever});
    EXPECT_EQ(mWorld->mSwitchAnims.count(lever), 1u);
    EXPECT_EQ(mWorld->mGameState->mChangedSwitchNames.count("switch"), 1u);
    // Later particles only collide.
    lever->particleHasCollided(mWorld->mFluids.get(), onPad, 1, consume);
    EXPECT_FALSE(consume);

    float furthest = start.x;
    bool back = false;
    // Up to 900 frames, 15 seconds at 60 a second, bound the wait so that a platform that never
    // returns fails the check below instead of hanging the test.
    for (int f = 0; f < 900 && !back; ++f)
    {
        frame(*mWorld);
        const float x = platform->getWorldPosition().x;
        furthest = std::max(furthest, x);
        // The furthest point must have reached the end first. Being near the start alone would
        // already be true on the first frames, before the platform has gone anywhere.
        back = furthest > end.x - 0.01f && std::abs(x - start.x) < 0.01f;
    }
    EXPECT_NEAR(furthest, end.x, 0.01f);
    EXPECT_TRUE(back) << "the platform did not come back";
    EXPECT_TRUE(lever->mOn); // a flip switch stays on
}

TEST_F(DevicesTest, AMomentarySwitchStaysOnWhilePressedAndStopsItsPlatformHalfASecondAfter)
{
    loadObjects(
        {{"switch",
          "15,24",
          {{"Type", "switch"}, {"Filename", "/Objects/switch_momentary.hs"}, {"ConnectedObject0", "platform"}}},
         {"platform", "10,8", {{"Filename", "/Objects/platform.hs"}, {"PathPos0", "0 0"}, {"PathPos1", "20 0"}}}});
    auto* lever = find<Switch>(*mWorld, "switch");
    InteractiveObject* platform = find<InteractiveObject>(*mWorld, "platform");
    ASSERT_TRUE(lever && platform);
    std::vector<int> reasons;
    // The spy forwards each record to the receiver installed at load, so the platform and the
    // world still react while the reasons are collected.
    lever->mStateChangeCallback = spyOn(lever->mStateChangeCallback, [&reasons](void* data) {
        reasons.push_back(static_cast<SwitchCallbackParameters*>(data)->mReason);
    });
    const ParticleDescription onPad = particleAt(FT_WATER, shapeCentre(*lever, 1));
    // A steady stream for one second: on all the time, one press.
    for (int f = 0; f < 60; ++f)
    {
        bool consume = true;
        // The same handle serves all sixty contacts because the switch does not take the particle;
        // it is pushed against the pad again before each frame.
        lever->particleHasCollided(mWorld->mFluids.get(), onPad, 1, consume);
        EXPECT_FALSE(consume);
        frame(*mWorld);
        ASSERT_TRUE(lever->mOn) << f;
    }
    // Sixty contacts give a single engaged record: contact while already pressed keeps the switch
    // on without reporting a new press.
    EXPECT_EQ(reasons, std::vector<int>{Switch::SWITCH_ENGAGED});
    EXPECT_EQ(lever->mButtonPressed, std::vector<bool>{true});
    // The stream stops: the particle leaves the pad.
    Kestovar::FluidParticle& p = particle(*mWorld, FT_WATER, onPad.mParticleIndex);
    p.position = cellCentre(*mWorld, 27, 5);
    // Both positions are moved together. Otherwise the jump across the level would remain as the
    // distance between them and could be read as a huge movement.
    p.previousPosition = p.position;
    // The two runs bracket the half second: after 25 frames, about 0.42 s, the switch is still on,
    // and after 35, about 0.58 s, it is off.
    frames(*mWorld, 25);
    EXPECT_TRUE(lever->mOn);
    frames(*mWorld, 10);
    EXPECT_FALSE(lever->mOn);
    EXPECT_EQ(reasons, (std::vector<int>{Switch::SWITCH_ENGAGED, Switch::SWITCH_RELEASED}));
    EXPECT_EQ(lever->mButtonPressed, std::vector<bool>{false});
    EXPECT_TRUE(mWorld->mSwitches.empty());
    const Vector2 stopped = platform->getWorldPosition();
    // Shows that the platform had left the start of its path, so the unchanged position a second
    // later means it stopped, not that it was never driven.
    EXPECT_GT(stopped.x, platform->mPathPoints.front().x);
    frames(*mWorld, 60);
    EXPECT_EQ(platform->getWorldPosition(), stopped);
}

TEST_F(DevicesTest, StartOnSendsTheRecordsOfEachKindOfSwitch)
{
    struct Case
    {
        const char* type;
        const char* startOn;
        std::vector<int> atLoad;
        // Holds the whole sequence so far, including the records sent at load, because the list of
        // reasons is not cleared before the update.
        std::vector<int> afterFirstUpdate;
        bool on;
    };
    const int E = Switch::SWITCH_ENGAGED;
    const int R = Switch::SWITCH_RELEASED;
    // A flip switch settles while loading: started off, it sends engaged and then released. A
    // momentary switch set to start on stays silent at load and is released by its first update,
    // as nothing is pressing it.
    const Case cases[] = {
        {"flip", "1", {E}, {E}, true},
        {"flip", "0", {E, R}, {E, R}, false},
        {"momentary", "0", {R}, {R}, false},
        {"momentary", "1", {}, {R}, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.type) + " StartOn " + c.startOn);
        Switch lever;
        std::vector<int> reasons;
        // Installed before the properties are set, because setProperties already sends records and
        // a later receiver would miss them.
        lever.mStateChangeCallback = SharedPtr<Kestovar::Callback>(new Lambda(
            [&reasons](void* data) { reasons.push_back(static_cast<SwitchCallbackParameters*>(data)->mReason); }));
        Kestovar::PropertyList list;
        list.setValueForKey("SwitchType", std::string(c.type));
        list.setValueForKey("StartOn", std::string(c.startOn));
        lever.setProperties(list);
        EXPECT_EQ(reasons, c.atLoad);
        lever.update(PhysicsUpdateRate);
        EXPECT_EQ(reasons, c.afterFirstUpdate);
        EXPECT_EQ(lever.mOn, c.on);
    }
}

TEST_F(DevicesTest, ASwitchWithoutATriggerShapeIgnoresFluid)
{
    loadObjects(
        {{"switch", "15,24", {{"Type", "switch"}, {"Filename", "/Objects/switch.hs"}, {"SpoutCollisionIndex", "-1"}}}});
    auto* lever = find<Switch>(*mWorld, "switch");
    ASSERT_NE(lever, nullptr);
    // Tries both the body and the pad: with the index at -1, neither shape may count as the
    // trigger, though contact still clears the consume flag.
    for (int shape : {0, 1})
    {
        const ParticleDescription water = particleAt(FT_WATER, shapeCentre(*lever, shape));
        bool consume = true;
        lever->particleHasCollided(mWorld->mFluids.get(), water, shape, consume);
        EXPECT_FALSE(consume);
    }
    EXPECT_FALSE(lever->mOn);
    // A floating body still presses it.
    lever->triggerMomentary(shapeCentre(*lever, 1));
    EXPECT_TRUE(lever->mOn);
}

// --- Y-switches ------------------------------------------------------------------------------

TEST_F(DevicesTest, AYSwitchRoutesByItsPositionAndRefusesTheClosedPort)
{
    // The junction's link 0 serves the left position and links 1 and 2 the right. The side inlet
    // is tied to the left port and has a second link to a spare spout, so its particles have
    // somewhere to go while that port is closed.
    loadObjects({
        {"inlet", "8,20", {{"Type", "spout"}, {"Filename", "/Objects/inlet.hs"}, {"ConnectedSpout0", "junction"}}},
        {"sideInlet",
         "22,20",
         {{"Type", "spout"},
          {"Filename", "/Objects/inlet.hs"},
          {"ConnectedSpout0", "junction"},
          {"ConnectedYSwitchPort0", "Left"},
          {"ConnectedSpout1", "spare"}}},
        {"junction",
         "15,14",
         {{"Type", "yswitch"},
          {"Filename", "/Objects/yswitch.hs"},
          {"ConnectedSpout0", "left"},
          {"ConnectedSpout1", "right"},
          {"ConnectedSpout2", "right2"}}},
        {"left", "5,5", {{"Type", "spout"}, {"Filename", "/Objects/goal_spout.hs"}}},
        {"right", "15,5", {{"Type", "spout"}, {"Filename", "/Objects/goal_spout.hs"}}},
        {"right2", "25,5", {{"Type", "spout"}, {"Filename", "/Objects/goal_spout.hs"}}},
        {"spare", "27,12", {{"Type", "spout"}, {"Filename", "/Objects/goal_spout.hs"}}},
    });
    auto* inlet = find<Spout>(*mWorld, "inlet");
    auto* sideInlet = find<Spout>(*mWorld, "sideInlet");
    auto* junction = find<YSwitch>(*mWorld, "junction");
    auto* left = find<Spout>(*mWorld, "left");
    auto* right = find<Spout>(*mWorld, "right");
    auto* right2 = find<Spout>(*mWorld, "right2");
    auto* spare = find<Spout>(*mWorld, "spare");
    ASSERT_TRUE(inlet && sideInlet && junction && left && right && right2 && spare);
    // One particle parked away from the spouts stands for all the offers, since the test leaves it
    // alive after each one that is taken.
    const ParticleDescription water = particleAt(FT_WATER, cellCentre(*mWorld, 27, 26));
    // A failed ASSERT inside the lambda leaves just the lambda, so the test goes on to the queue
    // checks after it.
    auto offer = [&](Spout* through, int count) {
        for (int i = 0; i < count; ++i)
        {
            bool consume = false;
            through->particleHasCollided(mWorld->mFluids.get(), water, 0, consume);
            ASSERT_TRUE(consume) << i;
        }
    };

    // Right: links 1 and 2 share the flow, link 0 gets nothing.
    EXPECT_TRUE(junction->mSwitchPosition);
    // No frames run in this test, so the outlets' queues do not drain and the counts add up from
    // one offer to the next.
    offer(inlet, 200);
    EXPECT_EQ(left->mQueue.size(), 0u);
    EXPECT_EQ(right->mQueue.size() + right2->mQueue.size(), 200u);
    // An even split would give about 100 each; the bound of 50 leaves room for uneven sharing
    // while still catching a link that is starved.
    EXPECT_GT(right->mQueue.size(), 50u);
    EXPECT_GT(right2->mQueue.size(), 50u);
    // The link marked "left" is closed: its inlet falls back on its spare.
    offer(sideInlet, 10);
    EXPECT_EQ(spare->mQueue.size(), 10u);

    // A tap flips it: everything goes left, and the left port opens.
    junction->handleTouchDown(junction->getWorldPosition());
    EXPECT_FALSE(junction->mSwitchPosition);
    EXPECT_EQ(mWorld->mGameState->mYSwitchFlips, 1);
    offer(inlet, 20);
    EXPECT_EQ(left->mQueue.size(), 20u);
    // The side inlet may now pick the Y-switch too.
    offer(sideInlet, 40);
    // The total is 20 from the inlet, 10 already in the spare and the 40 just offered. More than
    // 25 on the left means at least 6 of those 40 went through the newly opened port.
    EXPECT_EQ(left->mQueue.size() + spare->mQueue.size(), 70u);
    EXPECT_GT(left->mQueue.size(), 25u);

    // Setting the position it already has is no flip.
    junction->setYSwitchPosition(false);
    EXPECT_EQ(mWorld->mGameState->mYSwitchFlips, 1);
    // The toggle turns 120 degrees in 0.4 s; a quick second tap turns it back.
    step(*junction, 0.2f);
    // 2.0943951 is 120 degrees in radians. After 0.2 of the 0.4 seconds the toggle should be half
    // way, near 1.047.
    EXPECT_NEAR(junction->mToggleAngle, 2.0943951f * 0.5f, 0.05f);
    junction->handleTouchDown(junction->getWorldPosition());
    // The way back from half way needs about 0.2 s, so 0.5 s overruns it. The exact zero expected
    // next shows that the angle stops at its end and does not overshoot.
    step(*junction, 0.5f);
    EXPECT_EQ(junction->mToggleAngle, 0.0f);
    EXPECT_EQ(mWorld->mGameState->mYSwitchFlips, 2);
}

TEST_F(DevicesTest, AYSwitchPlugPopsOnlyWhenNoOutletIsOpen)
{
    // With the left group starting at link 1 and the right at link 2, link 0 comes before both and
    // is open in either position. There are just two links, so the right group is empty.
    loadObjects({
        {"junction",
         "15,14",
         {{"Type", "yswitch"},
          {"Filename", "/Objects/yswitch.hs"},
          {"YSwitchPosition", "0"},
          {"FirstLeftSpout", "1"},
          {"FirstRightSpout", "2"},
          {"ConnectedSpout0", "open"},
          {"ConnectedSpout1", "leftOnly"}}},
        {"open", "5,5", {{"Type", "spout"}, {"Filename", "/Objects/goal_spout.hs"}}},
        {"leftOnly", "15,5", {{"Type", "spout"}, {"Filename", "/Objects/goal_spout.hs"}}},
    });
    auto* junction = find<YSwitch>(*mWorld, "junction");
    auto* open = find<Spout>(*mWorld, "open");
    auto* leftOnly = find<Spout>(*mWorld, "leftOnly");
    ASSERT_TRUE(junction && open && leftOnly);
    const ParticleDescription water = particleAt(FT_WATER, cellCentre(*mWorld, 27, 26));
    // Left: the always-open link and the left group share the flow.
    EXPECT_FLOAT_EQ(junction->mToggleAngle, 2.0943951f);
    for (int i = 0; i < 50; ++i)
    {
        EXPECT_EQ(junction->addParticles(water, 1, YSWITCH_TOP, -1, 0.0f), Spout::ADD_QUEUED);
    }
    EXPECT_GT(open->mQueue.size(), 0u);
    EXPECT_GT(leftOnly->mQueue.size(), 0u);

    // Every candidate refusing: refused, and the plug stays.
    open->mActive = false;
    leftOnly->mActive = false;
    EXPECT_EQ(junction->addParticles(water, 1, YSWITCH_TOP, -1, 0.0f), Spout::ADD_REFUSED);
    EXPECT_EQ(junction->mPlugTime, 0.0f);

    // No candidate at all (right, and the right group is empty): the plug pops.
    junction->mFirstLeftSpout = 0;
    junction->setYSwitchPosition(true);
    EXPECT_EQ(junction->addParticles(water, 1, YSWITCH_TOP, -1, 0.0f), Spout::ADD_REFUSED);
    EXPECT_FLOAT_EQ(junction->mPlugTime, 0.175f);
    // Not again while it wobbles; the wobble is reported every update.
    EXPECT_EQ(junction->addParticles(water, 1, YSWITCH_TOP, -1, 0.0f), Spout::ADD_REFUSED);
    EXPECT_FLOAT_EQ(junction->mPlugTime, 0.175f);
    std::vector<int> reasons;
    // Installed after the plug has popped, so the record of the pop itself is not among those
    // counted.
    junction->mStateChangeCallback = spyOn(junction->mStateChangeCallback, [&reasons](void* data) {
        reasons.push_back(static_cast<YSwitchCallbackParameters*>(data)->mReason);
    });
    step(*junction, 0.5f);
    // At 60 updates a second 0.175 s is 10.5 updates, so the eleventh uses up the time. The
    // remaining 19 of the 30 updates report nothing.
    EXPECT_EQ(reasons.size(), 11u); // 0.175 s of updates
    EXPECT_EQ(std::count(reasons.begin(), reasons.end(), int(YSwitch::YSWITCH_PLUG_BUBBLE)), 0);
    EXPECT_GT(mWorld->mYSwitchLoopTimer, 0.0f);
}

// --- Fluid converters ---------------------------------------------------------------------------

TEST_F(DevicesTest, ATappedConverterGivesItsSpoutSteamAfterOnePointThreeFiveSeconds)
{
    loadObjects(
        {{"source",
          "15,5",
          {{"Type", "spout"}, {"Filename", "/Objects/spout.hs"}, {"ConnectedConverter", "converter"}}},
         {"converter", "5,5", {{"Type", "fluidconverter"}, {"Filename", "/Objects/fluid_converter_dynamic.hs"}}}});
    auto* source = find<Spout>(*mWorld, "source");
    auto* converter = find<FluidConverter>(*mWorld, "converter");
    ASSERT_TRUE(source && converter);
    EXPECT_EQ(source->mConverter, converter);
    // The world marks steam as a fluid that a converter can produce as soon as the level is
    // loaded, before any conversion has taken place.
    EXPECT_TRUE(mWorld->mConverterFluids[FT_STEAM]);
    EXPECT_TRUE(converter->mInteractive);

    // Half a second of flow before the tap shows that the spout gives water, so steam found later
    // must come from the conversion.
    frames(*mWorld, 30);
    EXPECT_GT(liveParticles(*mWorld, FT_WATER), 0);
    EXPECT_EQ(liveParticles(*mWorld, FT_STEAM), 0);
    converter->handleTouchDown(converter->getWorldPosition());
    // Half a second down to -75 degrees, then 0.85 s of roll.
    frames(*mWorld, 15);
    // Minus 75 degrees is about -1.309 radians, and 15 frames are half of the half second the
    // handle takes to go down, giving -0.6545.
    EXPECT_NEAR(converter->mHandleAngle, -0.6545f, 0.05f);
    converter->handleTouchDown(converter->getWorldPosition()); // lost: a cycle runs
    // The cycle of 1.35 s is 81 frames. These bring the count to 78, just before the change, and
    // the next four bring it to 82, just after it.
    frames(*mWorld, 63);
    EXPECT_EQ(converter->mCurrentConversion, 0);
    EXPECT_EQ(liveParticles(*mWorld, FT_STEAM), 0);
    frames(*mWorld, 4);
    EXPECT_EQ(converter->mCurrentConversion, 1);
    EXPECT_EQ(converter->mAnimState, FluidConverter::ANIM_IDLE);
    frames(*mWorld, 30);
    EXPECT_GT(liveParticles(*mWorld, FT_STEAM), 0);
    // A second cycle wraps to the first entry.
    converter->handleTouchDown(converter->getWorldPosition());
    // Ninety frames outlast the 81 of a full cycle. With two entries, index 1 moves on to 0 and
    // the handle has returned exactly to rest.
    frames(*mWorld, 90);
    EXPECT_EQ(converter->mCurrentConversion, 0);
    EXPECT_EQ(converter->mHandleAngle, 0.0f);
}

TEST_F(DevicesTest, AConverterListFromTheLevelReplacesTheFilesList)
{
    struct Case
    {
        std::vector<std::pair<std::string, std::string>> level;
        // Fluid type and dryness in list order; dry mud is stored as ordinary mud with a dryness
        // of 1.
        std::vector<std::pair<int, float>> conversions;
        int current;
    };
    // One entry in the level drops the file's whole list, so the lava case has no steam left in
    // second place. The starting fluid is matched by type and dryness name, which makes "drymud"
    // select index 2.
    const Case cases[] = {
        // The file's own list: water, steam.
        {{}, {{FT_WATER, 0.0f}, {FT_STEAM, 0.0f}}, 0},
        {{{"FluidType0", "lava"}}, {{FT_LAVA, 0.0f}}, 0},
        {{{"FluidType0", "water"}, {"FluidType1", "steam"}, {"FluidType2", "drymud"}, {"StartingFluidType", "drymud"}},
         {{FT_WATER, 0.0f}, {FT_STEAM, 0.0f}, {FT_MUD, 1.0f}},
         2},
        // A starting fluid not in the list leaves the first one current.
        {{{"StartingFluidType", "mud"}}, {{FT_WATER, 0.0f}, {FT_STEAM, 0.0f}}, 0},
    };
    for (const Case& c : cases)
    {
        std::vector<std::pair<std::string, std::string>> properties = {
            {"Type", "fluidconverter"}, {"Filename", "/Objects/fluid_converter_dynamic.hs"}};
        properties.insert(properties.end(), c.level.begin(), c.level.end());
        mWorld = loadWith(openLevel(20, 20), objectsFile({{"converter", "5,5", properties}}));
        auto* converter = find<FluidConverter>(*mWorld, "converter");
        ASSERT_NE(converter, nullptr);
        std::vector<std::pair<int, float>> got;
        for (const auto& conversion : converter->mConversions)
        {
            got.emplace_back(conversion.mFluidType, conversion.mDryness);
        }
        EXPECT_EQ(got, c.conversions);
        EXPECT_EQ(converter->mCurrentConversion, c.current);
        // The kept properties name exactly the list in force.
        for (size_t n = 0; n < 4; ++n)
        {
            // Keys past the end must be gone: with lava alone, FluidType1 from the file may not
            // linger beside FluidType0. Checking four keys goes one past the longest list of
            // three, so its end is tested too.
            EXPECT_EQ(converter->mProperties.keyExists("FluidType" + std::to_string(n)), n < c.conversions.size()) << n;
        }
    }
}

TEST(FluidConverterIcons, MudShowsTheWetIconOnlyAtDrynessZero)
{
    // Built directly, without a world or a level, as choosing an icon needs nothing but the
    // converter's own set.
    FluidConverter converter(Vector2::Zero, 0.0f, Vector2::One);
    for (size_t i = 0; i < converter.mFluidIcons.size(); ++i)
    {
        ASSERT_TRUE(converter.mFluidIcons[i]) << i;
        // Compares each icon with the next one and wraps from 5 to 0. Neighbours must differ,
        // which matters most for slots 2 and 3, the wet and dry mud icons told apart below.
        EXPECT_NE(converter.mFluidIcons[i].get(), converter.mFluidIcons[(i + 1) % 6].get()) << i;
    }
    struct Case
    {
        int type;
        float dryness;
        size_t slot;
    };
    // Dryness counts for mud alone: water at 0.3 keeps its usual slot 1, while mud moves from slot
    // 2 at 0 to slot 3 at both 0.5 and 1.
    for (const Case& c :
         {Case{FT_STEAM, 0.0f, 0}, Case{FT_WATER, 0.3f, 1}, Case{FT_MUD, 0.0f, 2}, Case{FT_MUD, 0.5f, 3},
          Case{FT_MUD, 1.0f, 3}, Case{FT_CONTAMINATED, 0.0f, 4}, Case{FT_LAVA, 0.0f, 5}})
    {
        EXPECT_EQ(converter._fluidTypeAndDrynessToTexturePtr(c.type, c.dryness).get(),
                  converter.mFluidIcons[c.slot].get())
            << c.type << " " << c.dryness;
    }
}

} // namespace

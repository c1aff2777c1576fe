// The world's frame: touches routed to objects or to digging (as tables of
// frames), strokes and the digging achievements, fluid steps per update, the
// object pass and objects leaving, and what the step does to decorations and
// pulses.

#include "WorldFrameSupport.h"

#include "Interactive/Bomb.h"
#include "Interactive/Switch.h"
#include "Progress/GameSettings.h"

#include "support/engine/AchievementFixtures.h"
#include "support/engine/TempDatabase.h"

#include <gtest/gtest.h>

using namespace WorldTest;

namespace
{

using Kestovar::Testing::AchievementDatabase;
using Kestovar::Testing::AchievementListener;
using Kestovar::Testing::achievementRow;
using Kestovar::Testing::kAchievementsTable;

using WorldFrameTest = WorldFixture;

// A level with soil below row 10 and open air above it.
std::string airOverSoil(int width = 40, int height = 30)
{
    std::string map;
    for (int y = 0; y < height; ++y)
    {
        map += std::string(size_t(width), y < 10 ? '.' : '#') + "\n";
    }
    return map;
}

struct TouchEvent
{
    int kind; // 0 down, 1 moved, 2 up
    int id;
    Vector2 at;
    Vector2 from;
};

// One frame of a touch table: the events, then what should hold after it.
struct TouchFrame
{
    std::vector<TouchEvent> events;
    std::vector<std::string> objectCalls; // calls the object got in this frame
    int ownerKind;                        // of touch 1; -1: no entry
    bool ownedByObject;
    bool soilDug; // some soil was cleared in this frame
};

void queue(World& world, const TouchEvent& e)
{
    switch (e.kind)
    {
        case 0: world.handleTouchDown(e.id, e.at); break;
        case 1: world.handleTouchMoved(e.id, e.at, e.from); break;
        default: world.handleTouchUp(e.id, e.at); break;
    }
}

int soilCells(const World& world)
{
    int count = 0;
    for (int y = 0; y < world.getRows(); ++y)
    {
        for (int x = 0; x < world.getColumns(); ++x)
        {
            count += world.cellInfo(x, y).mMaterial == MT_DIRT ? 1 : 0;
        }
    }
    return count;
}

void runTouchTable(World& world, RecordingObject& object, const std::vector<TouchFrame>& table, const char* what)
{
    for (size_t f = 0; f < table.size(); ++f)
    {
        const TouchFrame& frame = table[f];
        object.calls.clear();
        const int soilBefore = soilCells(world);
        for (const TouchEvent& e : frame.events)
        {
            queue(world, e);
        }
        world.preUpdate(PhysicsUpdateRate);
        EXPECT_EQ(object.calls, frame.objectCalls) << what << ", frame " << f;
        auto owner = world.mTouchOwners.find(1);
        if (frame.ownerKind < 0)
        {
            EXPECT_EQ(owner, world.mTouchOwners.end()) << what << ", frame " << f;
        }
        else
        {
            ASSERT_NE(owner, world.mTouchOwners.end()) << what << ", frame " << f;
            EXPECT_EQ(owner->second.mOwnerKind, frame.ownerKind) << what << ", frame " << f;
            EXPECT_EQ(owner->second.mObject == &object, frame.ownedByObject) << what << ", frame " << f;
        }
        EXPECT_EQ(soilCells(world) < soilBefore, frame.soilDug) << what << ", frame " << f;
    }
}

// The two digging achievements in a player database of their own.
class AchievementFixture : public WorldFixture, protected AchievementDatabase
{
protected:
    AchievementFixture()
        : AchievementDatabase(std::string(kAchievementsTable) + achievementRow("ACH_EFFICIENT_CUT") +
                              achievementRow("ACH_CONFIDENCE", 2))
    {
    }
    void SetUp() override
    {
        WorldFixture::SetUp();
        ASSERT_TRUE(openAchievements());
    }
    void TearDown() override
    {
        closeAchievements();
        WorldFixture::TearDown();
    }

    AchievementListener mListener;
};

TEST_F(WorldFrameTest, TouchesGoToTheObjectTheyStartOnOrDig)
{
    // The object sits in the air over (10, 5); soil is below row 10.
    auto world = load(airOverSoil());
    const Vector2 centre = cellCentre(*world, 10, 5);
    auto* object = new RecordingObject(IOT_PLAIN, centre, 1.0f);
    world->mObjects.push_back(object);
    const Vector2 onObject = centre + Vector2(0.2f, 0.1f);
    const Vector2 inAir = cellCentre(*world, 30, 3);
    const Vector2 soilA = cellCentre(*world, 20, 14);
    const Vector2 soilB = cellCentre(*world, 26, 14);

    object->keepTouch = true;
    runTouchTable(*world, *object,
                  {
                      {{{0, 1, onObject, onObject}}, {"down"}, 1, true, false},
                      {{{1, 1, onObject + Vector2(0.3f, 0.0f), onObject}}, {"moved"}, 1, true, false},
                      // Off the object: it keeps the touch and goes on getting the moves.
                      {{{1, 1, soilA, onObject}}, {"moved", "lost"}, 1, true, false},
                      {{{1, 1, soilB, soilA}}, {"moved", "lost"}, 1, true, false},
                      {{{2, 1, soilB, soilB}}, {"up"}, -1, false, false},
                  },
                  "an object that keeps its touch");

    object->keepTouch = false;
    runTouchTable(*world, *object,
                  {
                      {{{0, 1, onObject, onObject}}, {"down"}, 1, true, false},
                      // Let go: the touch digs from its next move on.
                      {{{1, 1, inAir, onObject}}, {"moved", "lost"}, 0, false, false},
                      {{{1, 1, soilA, inAir}}, {}, 0, false, true},
                      {{{2, 1, soilA, soilA}}, {}, -1, false, false},
                      // A second down on a touch the object owns ends the first.
                      {{{0, 1, onObject, onObject}}, {"down"}, 1, true, false},
                      {{{0, 1, onObject, onObject}}, {"up", "down"}, 1, true, false},
                      {{{2, 1, onObject, onObject}}, {"up"}, -1, false, false},
                      // Moves and ups of touches nobody knows are ignored.
                      {{{1, 1, soilA, soilB}, {2, 1, soilA, soilA}}, {}, -1, false, false},
                  },
                  "an object that lets go");

    // A low-priority object gives way to soil under the finger.
    object->lowPriority = true;
    object->mWorldShapes[0] = {soilA + Vector2(-1, -1), soilA + Vector2(1, -1), soilA + Vector2(1, 1),
                               soilA + Vector2(-1, 1)};
    object->mBounds = Kestovar::AABB(soilA - Vector2(1, 1), soilA + Vector2(1, 1));
    runTouchTable(*world, *object,
                  {
                      {{{0, 1, soilA + Vector2(0.0f, -3.0f), soilA}}, {}, 0, false, true},
                      {{{2, 1, soilA, soilA}}, {}, -1, false, false},
                  },
                  "a low-priority object over soil");
}

TEST_F(WorldFrameTest, ATouchNearAnObjectTakesItWithinTheSlop)
{
    auto world = load(emptyMap(60, 30));
    const Vector2 centre = cellCentre(*world, 30, 15);
    auto* object = new RecordingObject(IOT_PLAIN, centre, 1.0f);
    world->mObjects.push_back(object);
    struct Case
    {
        float offset; // from the object's right edge
        bool taken;
    };
    for (const Case c : {Case{0.5f, true}, Case{4.4f, true}, Case{4.6f, false}})
    {
        InteractiveObject* answer = nullptr;
        const int found = world->_getTouchOwnerForPos(centre + Vector2(1.0f + c.offset, 0.0f), answer);
        EXPECT_EQ(found, c.taken ? 1 : 0) << c.offset;
        EXPECT_EQ(answer, c.taken ? object : nullptr) << c.offset;
    }
    // A non-interactive object takes no touch at all.
    object->mInteractive = false;
    InteractiveObject* answer = nullptr;
    EXPECT_EQ(world->_getTouchOwnerForPos(centre, answer), 0);
}

TEST_F(WorldFrameTest, OnlyAFullyUncoveredCollectibleTakesATouch)
{
    auto world = load(airOverSoil());
    const Vector2 centre = cellCentre(*world, 20, 15);
    auto* collectible = new RecordingObject(IOT_COLLECTIBLE, centre, 1.0f, false);
    world->mObjects.push_back(collectible);
    for (int exposed : {0, 1, 2})
    {
        collectible->exposed = exposed;
        InteractiveObject* answer = nullptr;
        EXPECT_EQ(world->_getTouchOwnerForPos(centre, answer), exposed == 2 ? 1 : 0) << exposed;
    }
    // Uncovered but not interactive: the touch is recorded as digging and
    // digs nothing where it came down, only from its first move on.
    const int soilBefore = soilCells(*world);
    world->handleTouchDown(1, centre);
    world->preUpdate(PhysicsUpdateRate);
    EXPECT_EQ(world->mTouchOwners[1].mOwnerKind, 0);
    EXPECT_TRUE(collectible->calls.empty());
    EXPECT_EQ(soilCells(*world), soilBefore);
    world->handleTouchMoved(1, centre + Vector2(4.0f, 0.0f), centre);
    world->preUpdate(PhysicsUpdateRate);
    EXPECT_LT(soilCells(*world), soilBefore);
}

TEST_F(WorldFrameTest, ATapDigsADiscAndCountsOneStroke)
{
    auto world = load(airOverSoil());
    const Vector2 at = cellCentre(*world, 20, 16);
    world->handleTouchDown(3, at);
    world->handleTouchUp(3, at);
    world->preUpdate(PhysicsUpdateRate);
    // Radius 3: three cells (2.4) away are cleared, four (3.2) are not.
    EXPECT_EQ(world->cellInfo(20, 16).mMaterial, MT_EMPTY);
    EXPECT_EQ(world->cellInfo(20, 19).mMaterial, MT_EMPTY);
    EXPECT_EQ(world->cellInfo(20, 20).mMaterial, MT_DIRT);
    EXPECT_EQ(world->mDigStrokes, 1);
    EXPECT_EQ(world->mDigTouchId, -1);
    EXPECT_FALSE(world->mStrokeDug);
    // A touch that cleared nothing counts no stroke.
    world->handleTouchDown(4, cellCentre(*world, 5, 2));
    world->handleTouchUp(4, cellCentre(*world, 5, 2));
    world->preUpdate(PhysicsUpdateRate);
    EXPECT_EQ(world->mDigStrokes, 1);
}

TEST_F(AchievementFixture, TwoFingersDiggingInOneFrameAreAnEfficientCut)
{
    auto world = load(airOverSoil());
    const Vector2 a = cellCentre(*world, 8, 14);
    const Vector2 b = cellCentre(*world, 30, 14);
    // One finger alone: no report.
    world->handleTouchDown(1, a);
    world->preUpdate(PhysicsUpdateRate);
    EXPECT_TRUE(mListener.reported.empty());
    // A second finger digs in the same frame as the first moves.
    world->handleTouchMoved(1, a + Vector2(0.0f, -2.0f), a);
    world->handleTouchDown(2, b);
    world->preUpdate(PhysicsUpdateRate);
    EXPECT_EQ(mListener.reported, std::vector<std::string>{"ACH_EFFICIENT_CUT"});
    EXPECT_EQ(world->mDigTouchId, 1);
}

TEST_F(AchievementFixture, OneStrokeOnTheSingleCutLevelIsConfidence)
{
    auto world = load(airOverSoil());
    const auto saved = std::make_tuple(GameSettings::currentStoryline, GameSettings::currentLevelPackIndex,
                                       GameSettings::currentLevelIndex);
    GameSettings::currentStoryline = StorylineType(0);
    GameSettings::currentLevelPackIndex = SINGLECUT_ACHIEVEMENT_LEVEL_PACK_INDEX;
    GameSettings::currentLevelIndex = SINGLECUT_ACHIEVEMENT_LEVEL_INDEX;
    world->mDigStrokes = 2;
    world->checkOneTimeAchievements();
    EXPECT_TRUE(mListener.reported.empty());
    world->mDigStrokes = 1;
    world->checkOneTimeAchievements();
    world->checkOneTimeAchievements();
    EXPECT_EQ(mListener.reported, std::vector<std::string>{"ACH_CONFIDENCE"});
    std::tie(GameSettings::currentStoryline, GameSettings::currentLevelPackIndex, GameSettings::currentLevelIndex) =
        saved;
}

TEST_F(WorldFrameTest, GameSpeedTwoRunsTwoFluidStepsPerUpdate)
{
    // One water particle falling freely: no pairs, no terrain, so only the
    // number of fluid steps decides where it ends up.
    const auto run = [&](std::initializer_list<float> steps) {
        auto world = load(emptyMap(30, 40));
        const int slot = addParticle(*world, FT_WATER, cellCentre(*world, 15, 10));
        for (float step : steps)
        {
            world->update(step);
        }
        return particle(*world, FT_WATER, slot).position;
    };
    const Vector2 oneStep = run({PhysicsUpdateRate});
    const Vector2 twoSteps = run({PhysicsUpdateRate, PhysicsUpdateRate});
    const Vector2 speedTwo = run({2.0f * PhysicsUpdateRate});
    EXPECT_EQ(speedTwo.x, twoSteps.x);
    EXPECT_EQ(speedTwo.y, twoSteps.y);
    EXPECT_LT(twoSteps.y, oneStep.y);
    // Half a step carries over: two halves make one fluid step.
    const Vector2 halves = run({0.5f * PhysicsUpdateRate, 0.5f * PhysicsUpdateRate});
    EXPECT_EQ(halves.y, oneStep.y);
}

TEST_F(WorldFrameTest, ObjectsThatAskToGoLeaveNoPointerBehind)
{
    auto world = load(airOverSoil());
    auto* bomb = new Bomb();
    bomb->mInteractive = true;
    bomb->mWorldShapes.push_back({Vector2(-1, 5), Vector2(1, 5), Vector2(1, 7), Vector2(-1, 7)});
    bomb->mBounds = Kestovar::AABB(Vector2(-1, 5), Vector2(1, 7));
    auto* other = new RecordingObject(IOT_PLAIN, Vector2(10, 6), 1.0f);
    world->mObjects = {bomb, other};
    world->mBombs = {bomb};
    world->handleTouchDown(5, Vector2(0, 6));
    world->preUpdate(PhysicsUpdateRate);
    ASSERT_EQ(world->mTouchOwners[5].mObject, bomb);

    bomb->mRemoveMe = true;
    world->update(PhysicsUpdateRate);
    EXPECT_EQ(world->mObjects, std::vector<InteractiveObject*>{other});
    EXPECT_TRUE(world->mBombs.empty());
    EXPECT_EQ(world->mTouchOwners[5].mOwnerKind, 0);
    EXPECT_EQ(world->mTouchOwners[5].mObject, nullptr);
    EXPECT_EQ(other->calls, std::vector<std::string>{"update"});
}

TEST_F(WorldFrameTest, AnObjectDeletedOutsideTheStepIsForgottenEverywhere)
{
    auto world = load(airOverSoil());
    auto* lever = new Switch();
    lever->mInteractive = true;
    lever->mWorldShapes.push_back({Vector2(-1, 5), Vector2(1, 5), Vector2(1, 7), Vector2(-1, 7)});
    lever->mBounds = Kestovar::AABB(Vector2(-1, 5), Vector2(1, 7));
    world->mObjects.push_back(lever);
    world->mSwitches.push_back(lever);
    world->mSwitchAnims[lever] = World::SwitchAnimInfo();
    world->handleTouchDown(2, Vector2(0, 6));
    world->preUpdate(PhysicsUpdateRate);
    ASSERT_EQ(world->mTouchOwners[2].mObject, lever);

    world->deleteObject(lever);
    EXPECT_TRUE(world->mObjects.empty());
    EXPECT_TRUE(world->mSwitches.empty());
    EXPECT_TRUE(world->mSwitchAnims.empty());
    EXPECT_EQ(world->mTouchOwners[2].mObject, nullptr);
    // The touch digs from now on; its moves no longer reach the object.
    world->handleTouchMoved(2, Vector2(0, -6), Vector2(0, -5));
    world->preUpdate(PhysicsUpdateRate);
    frames(*world, 2);
}

TEST_F(WorldFrameTest, AnObjectDeletedDuringTheObjectPassGoesWhenThePassEnds)
{
    // The first object's update deletes the second, as an event handler of
    // the world may.
    class Deleter : public RecordingObject
    {
    public:
        using RecordingObject::RecordingObject;
        void update(float dt) override
        {
            RecordingObject::update(dt);
            if (victim != nullptr)
            {
                mWorld->deleteObject(victim);
                victim = nullptr;
            }
        }
        InteractiveObject* victim = nullptr;
    };
    auto world = load(airOverSoil());
    auto* deleter = new Deleter(IOT_PLAIN, Vector2(0, 6), 1.0f);
    deleter->mWorld = world.get();
    auto* victim = new RecordingObject(IOT_BOMB, Vector2(5, 6), 1.0f);
    deleter->victim = victim;
    world->mObjects = {deleter, victim};
    world->update(PhysicsUpdateRate);
    EXPECT_EQ(world->mObjects, std::vector<InteractiveObject*>{deleter});
    world->update(PhysicsUpdateRate);
}

TEST_F(WorldFrameTest, ASwitchPulsesThreeTimesOverItselfAndWhatItDrives)
{
    auto world = load(emptyMap(30, 30));
    auto* lever = new Switch();
    lever->setLocalPosition(Vector2(0, 0));
    auto* driven = new RecordingObject(IOT_PLAIN, Vector2(5, 5), 1.0f);
    auto* quiet = new RecordingObject(IOT_PLAIN, Vector2(-5, 5), 1.0f);
    quiet->mPulse = false;
    lever->mConnectedObjects = {driven, quiet};
    world->mObjects = {lever, driven, quiet};
    world->mSwitchAnims[lever] = World::SwitchAnimInfo();
    int pulses = 0;
    int steps = 0;
    while (!world->mSwitchAnims.empty() && steps < 200)
    {
        world->update(PhysicsUpdateRate);
        ++steps;
        pulses = std::max(pulses, effectsWithTexture(*world, 33, 33));
    }
    EXPECT_TRUE(world->mSwitchAnims.empty());
    // Three pulses at 0, 1/3 and 2/3 s, each at the switch and at the one
    // driven object that shows pulses (each lives 1.25 s); the entry goes on
    // the step after the third.
    EXPECT_EQ(pulses, 6);
    EXPECT_EQ(steps, 42);
}

TEST_F(WorldFrameTest, CoalGlowsThroughTheEmberColours)
{
    auto world = load(rows({"........", "........", "...CC...", "...CC...", "........"}));
    ASSERT_EQ(world->mCoalDots.size(), 4u);
    ASSERT_EQ(world->mEmberColors.size(), 3u);
    World::CoalDot& dot = world->mCoalDots.begin()->second;
    // Half way from the first colour to the second: L = 1.25, phase 0.625.
    dot.mGlowRising = true;
    dot.mGlowPhase = 0.625f - PhysicsUpdateRate;
    world->update(PhysicsUpdateRate);
    const Kestovar::Color& c0 = world->mEmberColors[0];
    const Kestovar::Color& c1 = world->mEmberColors[1];
    const float t = dot.mGlowPhase / 1.25f;
    EXPECT_EQ(dot.mGlowColor.g, uint8_t(c0.g + int(t * float(c1.g - c0.g))));
    EXPECT_EQ(dot.mGlowColor.b, uint8_t(c0.b + int(t * float(c1.b - c0.b))));
    // At the top the wave turns.
    dot.mGlowPhase = 2.49f;
    world->update(PhysicsUpdateRate);
    EXPECT_FALSE(dot.mGlowRising);
    EXPECT_FLOAT_EQ(dot.mGlowPhase, 2.49f);
}

TEST_F(WorldFrameTest, TheTiltTurnsTheFluidsAndInBonusLevelsTheObjects)
{
    auto world = load(emptyMap(20, 20));
    auto* duck = new RecordingObject(IOT_STAR_SEED, Vector2(0, 0), 1.0f);
    world->mObjects.push_back(duck);
    world->setAccelerometer(Vector2(3.0f, -4.0f));
    EXPECT_EQ(world->mFluids->mGravityDirection, Vector2(3.0f, -4.0f));
    EXPECT_EQ(duck->mGravityDirection, Vector2(0.0f, -1.0f));
    world->mBonusLevel = true;
    world->setAccelerometer(Vector2(3.0f, -4.0f));
    EXPECT_FLOAT_EQ(duck->mGravityDirection.x, 0.6f);
    EXPECT_FLOAT_EQ(duck->mGravityDirection.y, -0.8f);
    EXPECT_FLOAT_EQ(duck->tilt, std::atan2(-4.0f, 3.0f) + 1.5707963705062866f);
}

} // namespace

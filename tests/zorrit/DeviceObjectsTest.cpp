// The sibling devices on their own: pipe outlines, elbows, lengths, the
// chain of blasts and the smooth strip; fan gears, blades and reports;
// grates sieving and clogging; algae hiders' answers; vacuum tubes'
// trigger.

#include "DeviceSupport.h"

#include "Interactive/Spout.h"

#include "GameKit/FanMotion.h"

#include "Graphics/SpriteAnimation.h"

#include <cmath>
#include <fstream>
#include <sstream>

namespace ZorritWorldTest
{
namespace DeviceObjects
{

constexpr float DT = 1.0f / 60.0f;
constexpr float PI = 3.14159265f;

class DeviceObjectsTest : public WorldFixture
{
protected:
    void SetUp() override
    {
        // The base set-up runs first, so nothing it does to mFiles can drop the device files added
        // after it.
        WorldFixture::SetUp();
        addDeviceObjectFiles(mFiles);
    }
};

ParticleDescription particle(int type)
{
    // Only the fluid type is set and the other fields keep their defaults, so the tests built on
    // this can check nothing that depends on a particle's place, speed or mass.
    ParticleDescription p;
    p.mFluidType = type;
    return p;
}

// Hands the object one particle hitting the given shape and returns what the handler left in the
// consume flag. The flag starts out false, so true means the object set it. A handler that leaves
// the flag alone and one that writes false look the same here.
template <class T>
bool offer(T& object, int type, int shape = 0)
{
    bool consume = false;
    object.particleHasCollided(nullptr, particle(type), shape, consume);
    return consume;
}

// Writes the points in the form the "PathPoints" property takes, "x y" pairs parted by commas.
// std::to_string keeps six decimals, so computed points reach the pipe slightly rounded and the
// checks on them need a tolerance.
std::string pathText(const std::vector<Vector2>& points)
{
    std::string text;
    for (const Vector2& p : points)
    {
        text += (text.empty() ? "" : ",") + std::to_string(p.x) + " " + std::to_string(p.y);
    }
    return text;
}

// --- Pipe outline and elbows ---------------------------------------------------------------

TEST_F(DeviceObjectsTest, CornersTurningMoreThanTheLimitAreBevelled)
{
    // A corner of a path along +x turning by `turn` degrees (to the left),
    // width 2: a = turn / 2, one point per side at 1 / cos a up to 45
    // degrees, beyond it three points at 1 / cos (a / 2).
    struct Case
    {
        float turn;
        size_t points;
        float distance;
    };
    // For a turn of 80 degrees a is 40, still within the limit, so the corner points lie at 1 /
    // cos 40 = 1.305. For 100 degrees a is 50, past the limit, so they lie at 1 / cos 25 = 1.103.
    // The point counts are the four end points plus two for a plain corner or three for a bevelled
    // one.
    for (const Case c :
         {Case{0.0f, 6, 1.0f}, Case{60.0f, 6, 1.0f / std::cos(PI / 6.0f)},
          Case{80.0f, 6, 1.0f / std::cos(PI * 40.0f / 180.0f)}, Case{100.0f, 7, 1.0f / std::cos(PI * 25.0f / 180.0f)},
          Case{120.0f, 7, 1.0f / std::cos(PI / 6.0f)}})
    {
        SCOPED_TRACE(c.turn);
        const float r = c.turn * PI / 180.0f;
        const Vector2 corner(10.0f, 0.0f);
        Pipe pipe(Vector2::Zero, 0.0f, Vector2::One);
        loadPuzzleObject(
            pipe, "/Zorrit/Objects/pipe.hs",
            puzzleProps(
                {{"PipeWidth", "2"},
                 {"PathPoints",
                  pathText({Vector2::Zero, corner, corner + Vector2(std::cos(r), std::sin(r)) * 10.0f}).c_str()}}));
        ASSERT_EQ(pipe.mShapes.size(), 1u);
        const std::vector<Vector2>& outline = pipe.mShapes[0];
        ASSERT_EQ(outline.size(), c.points);
        // The first point lies on the -y side of a path along +x.
        EXPECT_NEAR(outline[0].x, 0.0f, 5e-3f);
        EXPECT_NEAR(outline[0].y, -1.0f, 5e-3f);
        // Every point but the four of the ends lies at the corner's distance.
        size_t nearCorner = 0;
        for (const Vector2& point : outline)
        {
            // A radius of 2 parts the two groups of points: a corner point is at most 1 / cos 45 =
            // 1.414 away, while the end points are about 10 away.
            if ((point - corner).length() < 2.0f)
            {
                ++nearCorner;
                EXPECT_NEAR((point - corner).length(), c.distance, 5e-3f);
            }
        }
        // Without this count the loop above would also pass if no point fell near the corner at
        // all.
        EXPECT_EQ(nearCorner, c.points - 4);
    }
}

TEST_F(DeviceObjectsTest, ElbowsTakeTheNearestCornerAngleAndTheLowerOnATie)
{
    Pipe pipe(Vector2::Zero, 0.0f, Vector2::One);
    // The entry "x:y" has no angle that can be read and must add nothing, which the size check of
    // 2 below confirms.
    loadPuzzleObject(pipe, "/Zorrit/Objects/pipe.hs", puzzleProps({{"SegmentedCorners", "90:elbow_r,180:joint,x:y"}}));
    struct Case
    {
        float corner;
        const char* name;
    };
    // A corner of 135 is 45 away from both entries, so the tie goes to the lower one, 90. At 136
    // the distances are 46 and 44, and the joint at 180 wins.
    for (const Case c : {Case{90.0f, "elbow_r"}, Case{100.0f, "elbow_r"}, Case{135.0f, "elbow_r"},
                         Case{136.0f, "joint"}, Case{180.0f, "joint"}})
    {
        EXPECT_EQ(pipe.cornerSpriteFor(c.corner), c.name) << c.corner;
    }
    EXPECT_EQ(pipe.mCornerSprites.size(), 2u);

    // A right-angle corner and a straight joint: one elbow each; the ends
    // have none without endcaps.
    pipe.updateVisualsByPath({Vector2(0, 0), Vector2(5, 0), Vector2(5, 5), Vector2(5, 10)});
    std::vector<std::string> names;
    for (const auto& info : pipe.mForegroundSprites)
    {
        names.push_back(info.mSprite->getName());
        // Elbows belong on layer 1 and segments on layer 0. The name's prefix tells which kind of
        // sprite this is.
        EXPECT_EQ(info.mLayer, names.back().rfind("Elbow", 0) == 0 ? 1 : 0);
    }
    // The order matters as well: the three segments come first, then the elbows. The elbow numbers
    // match the inner path points counted from one, so the corner at (5, 0) is number 2 and the
    // straight joint at (5, 5) is number 3.
    EXPECT_EQ(names,
              (std::vector<std::string>{"PipeSprite1", "PipeSprite2", "PipeSprite3", "ElbowSprite2", "ElbowSprite3"}));
    // The segment sprite spans its segment at the pipe's width.
    EXPECT_NEAR(pipe.mForegroundSprites[0].mSprite->getLocalScale().x, 5.0f, 1e-5f);
    // This test sets no "PipeWidth", so 1.8 is the width a pipe has when the level does not give
    // one.
    EXPECT_NEAR(pipe.mForegroundSprites[0].mSprite->getLocalScale().y, 1.8f, 1e-5f);
}

TEST_F(DeviceObjectsTest, PathPointsBuildWithTheKeysReadBeforeThem)
{
    // "PipeWidth" comes before "PathPoints" in the key order whatever the
    // list's order; "SegmentedCorners" comes after, so the elbow waits for
    // the next build.
    Pipe pipe(Vector2::Zero, 0.0f, Vector2::One);
    Kestovar::PropertyList list;
    // The values go in with the corners first and the width last, so a pipe that simply followed
    // the order of insertion would fail the checks below.
    list.setValueForKey("SegmentedCorners", std::string("90:elbow"));
    list.setValueForKey("PathPoints", std::string("0 0, 4 0, 4 4"));
    list.setValueForKey("PipeWidth", std::string("2"));
    loadPuzzleObject(pipe, "/Zorrit/Objects/pipe.hs", list);
    // Two segments and no elbow, because the corner sprites were not yet known when the path was
    // built. The outline's first point at -1 is half the width of 2, which shows the width was
    // already in place by then.
    EXPECT_EQ(pipe.mForegroundSprites.size(), 2u);
    EXPECT_NEAR(pipe.mShapes[0][0].y, -1.0f, 5e-3f);
    EXPECT_NEAR(pipe.mTotalLength, 8.0f, 1e-5f);
    // Building again from the same points now finds the 90 degree entry, and the corner at (4, 0)
    // adds one elbow to the two segments.
    pipe.updateVisualsByPath(pipe.mPathPoints);
    EXPECT_EQ(pipe.mForegroundSprites.size(), 3u);

    // No first shape to hold the outline: none is made, nothing breaks.
    Pipe bare(Vector2::Zero, 0.0f, Vector2::One);
    loadPuzzleObject(bare, "/Zorrit/Objects/pipe_bare.hs", puzzleProps({{"PathPoints", "0 0, 4 0"}}));
    EXPECT_TRUE(bare.mShapes.empty());
    // The length comes from the path and not from the outline, so it is right even with no shape
    // to fill.
    EXPECT_NEAR(bare.mTotalLength, 4.0f, 1e-5f);

    // Without collision a segmented pipe keeps no shapes.
    Pipe ghost(Vector2::Zero, 0.0f, Vector2::One);
    loadPuzzleObject(ghost, "/Zorrit/Objects/pipe.hs",
                     puzzleProps({{"GenerateCollision", "0"}, {"PathPoints", "0 0, 4 0"}}));
    EXPECT_TRUE(ghost.mShapes.empty());
    EXPECT_TRUE(ghost.mGlobalShapes.empty());
}

// --- Pipe explosions -----------------------------------------------------------------------------

class RecordingPipe : public Pipe
{
public:
    using Pipe::Pipe;
    // Stands in for the real blast and does not call it, so the chain's timing and places can be
    // checked without a world. The time noted is whatever mClock holds, so a test that checks
    // times must move the clock itself.
    void _blast(const Vector2& at, float radius) override { mBlasts.push_back({mClock, at, radius}); }
    struct Blast
    {
        float time;
        Vector2 at;
        float radius;
    };
    std::vector<Blast> mBlasts;
    // Moved on by the test and not by update(). It has to be advanced before the update it belongs
    // to, or a blast would be noted one step early.
    float mClock = 0.0f;
};

TEST_F(DeviceObjectsTest, ALengthTwentyPipeBlastsSixTimesFromTheNearEnd)
{
    struct Case
    {
        Vector2 hit;
        float firstX;
        float step;
    };
    // The hit point only chooses the end: (-1, 0) lies nearer the start and (21, 0) nearer the far
    // end, from where the blasts run backwards.
    for (const Case c : {Case{Vector2(-1, 0), 0.0f, 4.0f}, Case{Vector2(21, 0), 20.0f, -4.0f}})
    {
        SCOPED_TRACE(c.firstX);
        RecordingPipe pipe(Vector2::Zero, 0.0f, Vector2::One);
        loadPuzzleObject(pipe, "/Zorrit/Objects/pipe.hs",
                         puzzleProps({{"PipeWidth", "1"}, {"PathPoints", "0 0, 20 0"}}));
        pipe.explode(c.hit);
        // One blast for each full four widths of length, plus one: trunc(20 / 4) + 1 = 6, so they
        // fall at 0, 4, 8, 12, 16 and 20.
        EXPECT_EQ(pipe.mExplosionTotal, 6);
        // Steps of 0.05 s land on the blasts' times exactly.
        float lastMinX = 0.0f;
        // The pipe should be gone after 0.6 s. The limit of 60 steps, 3 s, only keeps a chain that
        // does not finish from looping for good.
        for (int step = 0; step < 60 && !pipe.mMarkedForRemoval; ++step)
        {
            pipe.mClock += 0.05f;
            pipe.update(0.05f);
            // Looks at the outline while exactly one blast has gone off. The test for an empty
            // shape must come before the read of its first point, since the outline is emptied by
            // the end of the chain. From the far end the first point is not the one cut back, so
            // that case is left out.
            if (pipe.mBlasts.size() == 1 && !pipe.mShapes[0].empty() && c.step > 0.0f)
            {
                lastMinX = pipe.mShapes[0][0].x;
            }
        }
        ASSERT_EQ(pipe.mBlasts.size(), 6u);
        for (size_t i = 0; i < 6; ++i)
        {
            EXPECT_NEAR(pipe.mBlasts[i].at.x, c.firstX + c.step * float(i), 1e-4f);
            EXPECT_NEAR(pipe.mBlasts[i].radius, 3.0f, 1e-6f);
            EXPECT_NEAR(pipe.mBlasts[i].time, 0.1f * float(i + 1), 1e-4f);
        }
        if (c.step > 0.0f)
        {
            // The outline is cut back from the start: 1/6 of 20 gone.
            EXPECT_NEAR(lastMinX, 20.0f / 6.0f, 0.02f);
        }
        EXPECT_TRUE(pipe.mMarkedForRemoval);
        EXPECT_TRUE(pipe.mShapes[0].empty());
        EXPECT_TRUE(pipe.mForegroundSprites.empty());
    }

    // Shorter than four widths: one blast, at the first point, whichever end
    // was hit.
    RecordingPipe stub(Vector2(2, 3), 0.0f, Vector2::One);
    loadPuzzleObject(stub, "/Zorrit/Objects/pipe.hs", puzzleProps({{"PipeWidth", "1"}, {"PathPoints", "0 0, 3 0"}}));
    // The hit at (9, 3) is beyond the far end at (5, 3), so this would start from the wrong point
    // if the hit still chose the end. The count is trunc(3 / 4) + 1 = 1.
    stub.explode(Vector2(9, 3));
    // Twenty sixtieths are a third of a second, well past the 0.1 s before the first blast.
    for (int step = 0; step < 20; ++step)
    {
        stub.update(DT);
    }
    ASSERT_EQ(stub.mBlasts.size(), 1u);
    EXPECT_NEAR((stub.mBlasts[0].at - Vector2(2, 3)).length(), 0.0f, 1e-5f);
    EXPECT_TRUE(stub.mMarkedForRemoval);
}

// --- Smooth pipe ----------------------------------------------------------------------------------------

TEST_F(DeviceObjectsTest, ASmoothPipeReadsBackItsCurveLengthAndStrip)
{
    Pipe pipe(Vector2(1, 1), 0.0f, Vector2::One);
    loadPuzzleObject(
        pipe, "/Zorrit/Objects/pipe_smooth.hs",
        puzzleProps({{"PipeWidth", "1"}, {"Smooth_SegmentsPerCurve", "5"}, {"PathPoints", "0 0, 0 10, 10 10, 10 0"}}));
    ASSERT_EQ(pipe.mPipeType, Pipe::PIPE_SMOOTH);
    // The length against a fine plain sampling of the same curve.
    float reference = 0.0f;
    // The path's four points are the control points of one cubic curve. The first is the origin,
    // so its term is left out of the sum below.
    Vector2 previous = Vector2::Zero;
    for (int i = 1; i <= 2000; ++i)
    {
        const float t = float(i) / 2000.0f;
        const float s = 1.0f - t;
        const Vector2 p =
            Vector2(0, 10) * (3 * t * s * s) + Vector2(10, 10) * (3 * t * t * s) + Vector2(10, 0) * (t * t * t);
        reference += (p - previous).length();
        previous = p;
    }
    EXPECT_NEAR(pipe.mTotalLength, reference, 0.02f);
    // At t = 0.5 the weights are 1/8, 3/8, 3/8 and 1/8, which gives x = 3.75 + 1.25 = 5 and y =
    // 3.75 + 3.75 = 7.5. The pipe's own place at (1, 1) is not added, so these positions are
    // local.
    const Vector2 middle = pipe._interpPosition(0.5f);
    EXPECT_NEAR(middle.x, 5.0f, 1e-3f);
    EXPECT_NEAR(middle.y, 7.5f, 1e-3f);
    // Values outside 0 to 1 are held at the curve's ends and do not run on past them.
    EXPECT_EQ(pipe._interpPosition(-1.0f), Vector2::Zero);
    EXPECT_EQ(pipe._interpPosition(2.0f), Vector2(10, 0));

    // Five samples per curve, two strip vertices each, alternating sides one
    // width apart, in world space, u along the length and v by side.
    ASSERT_EQ(pipe.mStripVertexCount, 10);
    for (int i = 0; i < 5; ++i)
    {
        const Vector2 a = pipe.mStripLocal[size_t(2 * i)];
        const Vector2 b = pipe.mStripLocal[size_t(2 * i + 1)];
        EXPECT_NEAR((a - b).length(), 1.0f, 5e-3f) << i;
        // The pipe is neither turned nor scaled, so world space is the local vertex plus the
        // pipe's position. The same sum is used again after the move below.
        EXPECT_EQ(pipe.mStripWorld[size_t(2 * i)], a + Vector2(1, 1));
        EXPECT_EQ(pipe.mStripUVs[size_t(2 * i)].y, 0.0f);
        EXPECT_EQ(pipe.mStripUVs[size_t(2 * i + 1)].y, 1.0f);
    }
    EXPECT_EQ(pipe.mStripUVs[0].x, 0.0f);
    // Vertex 8 belongs to the last of the five samples. This is a lower bound, not an exact value:
    // the curve is about 20 long, so u must pass 20 / 6 x 0.9 = 3.
    EXPECT_GT(pipe.mStripUVs[8].x, reference / 6.0f * 0.9f);
    // The strip follows the node when it moves.
    pipe.setLocalPosition(Vector2(4, 1));
    // There is no world here to refresh the shapes, so the test does it by hand. The world strip
    // is compared only after this call.
    pipe._updateGlobalShape(false);
    EXPECT_EQ(pipe.mStripWorld[0], pipe.mStripLocal[0] + Vector2(4, 1));
}

// --- Fan -------------------------------------------------------------------------------------------------------

TEST_F(DeviceObjectsTest, GearsTurnFromNinetyToThreeHundredSixtyDegreesASecond)
{
    struct Case
    {
        float force;
        float degrees;
    };
    // The rows fit 60 + 3 x force, held between 90 and 360. A force of 40 gives 180 and 55 gives
    // 225, while 10 and 100 just reach the two limits. The rows at -5 and 250 lie outside and must
    // stay at them.
    for (const Case c : {Case{-5.0f, 90.0f}, Case{10.0f, 90.0f}, Case{40.0f, 180.0f}, Case{55.0f, 225.0f},
                         Case{100.0f, 360.0f}, Case{250.0f, 360.0f}})
    {
        SCOPED_TRACE(c.force);
        EXPECT_NEAR(GameKit::fanGearDegreesPerSecond(c.force), c.degrees, 1e-3f);
        Fan fan(Vector2::Zero, 0.0f, Vector2::One);
        loadPuzzleObject(fan, "/Zorrit/Objects/fan.hs");
        // Set straight on the fan after loading, so the object file's own force does not matter.
        fan.mVacuumForce = c.force;
        fan.mOn = true;
        fan.mVacuumOn = true;
        Kestovar::Sprite* gear = fan.mForegroundSprites[0].mSprite;
        const float before = gear->getLocalAngle();
        fan.update(0.5f);
        // Sprite angles are in radians and the table is in degrees. In half a second the fastest
        // gear makes half a turn.
        EXPECT_NEAR((gear->getLocalAngle() - before) * 180.0f / PI, c.degrees * 0.5f, 0.01f);
    }
}

TEST_F(DeviceObjectsTest, AFanReportsItsStateAndWindAndItsBladesRamp)
{
    Fan fan(Vector2::Zero, 0.0f, Vector2::One);
    // The level's list adds to the file's and does not replace it. Of its three words, "x" is not
    // a number and counts as 0, and "0x1" is read as hexadecimal 1.
    loadPuzzleObject(fan, "/Zorrit/Objects/fan.hs", puzzleProps({{"VacuumOn", "1"}, {"Gears", "0 x 0x1"}}));
    EXPECT_EQ(fan.mGearIndices, (std::vector<int>{0, 0, 0, 1})); // the file's "0", then the level's
    // The blade gets an "On" animation; the ramp starts over from here.
    Kestovar::Sprite* blade = fan.mBackgroundSprites[0].mSprite;
    blade->addAnimation(Kestovar::SharedPtr<Kestovar::SpriteAnimation>(
        new Kestovar::SpriteAnimation("On", Kestovar::SharedPtr<Kestovar::Texture>(), Vector2::One)));
    // Run a second time because the "On" animation was added after loading.
    fan._initFinished();
    ASSERT_TRUE(blade->getCurrentAnimation());

    // The callbacks copy the fields out of the parameter block as they are called, so the checks
    // do not depend on the block afterwards.
    std::vector<std::tuple<InteractiveObject*, int, bool>> states;
    std::vector<std::pair<InteractiveObject*, int>> winds;
    fan.mStateCallback = Kestovar::SharedPtr<Kestovar::Callback>(new PuzzleCallback([&](void* p) {
        auto* r = static_cast<InteractiveObject::VacuumCallbackParameters*>(p);
        states.emplace_back(r->mObject, r->mValue, r->mOn);
    }));
    fan.mParticleCallback = Kestovar::SharedPtr<Kestovar::Callback>(new PuzzleCallback([&](void* p) {
        auto* r = static_cast<InteractiveObject::VacuumCallbackParameters*>(p);
        winds.emplace_back(r->mObject, r->mValue);
    }));

    // On from the start: reported in the first update, blades at full speed.
    fan.update(DT);
    ASSERT_EQ(states.size(), 1u);
    EXPECT_EQ(states[0], std::make_tuple(static_cast<InteractiveObject*>(&fan), 0, true));
    EXPECT_EQ(winds.size(), 1u);
    EXPECT_FLOAT_EQ(blade->getCurrentAnimation()->getSpeed(), 2.0f);
    // A second update without a change adds no state report, but the wind is reported again while
    // the fan runs.
    fan.update(DT);
    EXPECT_EQ(states.size(), 1u);
    EXPECT_EQ(winds.size(), 2u);

    // Off: reported once, blades slow to a stop over two seconds.
    fan.mVacuumOn = false;
    // The blades' ramp is measured from this time, so it is set back to the moment of switching
    // off. One second later the speed is halfway from 2 to 0, and after 2.5 s it must rest at 0
    // and not go negative.
    fan.mVacuumTime = 0.0f;
    fan.update(1.0f);
    EXPECT_EQ(states.size(), 2u);
    EXPECT_FALSE(std::get<2>(states[1]));
    EXPECT_NEAR(blade->getCurrentAnimation()->getSpeed(), 1.0f, 1e-5f);
    fan.update(1.5f);
    EXPECT_FLOAT_EQ(blade->getCurrentAnimation()->getSpeed(), 0.0f);
    EXPECT_EQ(winds.size(), 2u);

    // Tied to a drain: the drain's vacuum runs it and the drain is reported,
    // with 1; the blades still follow the fan's own vacuum.
    Spout drain(Vector2::Zero, 0.0f, Vector2::One, nullptr);
    // The drain is handled through its base type, which is also the pointer type the reports
    // carry, so the comparisons below match.
    InteractiveObject& drainBody = drain;
    fan.connectDrain(&drain);
    drainBody.mVacuumOn = true;
    fan.update(DT);
    ASSERT_EQ(states.size(), 3u);
    EXPECT_EQ(states[2], std::make_tuple(&drainBody, 1, true));
    EXPECT_EQ(winds.back(), std::make_pair(&drainBody, 1));
    EXPECT_FLOAT_EQ(blade->getCurrentAnimation()->getSpeed(), 0.0f);
    // The fan keeps a bare pointer to the drain. The drain is declared later and so is destroyed
    // before the fan, and this notice is what clears the pointer.
    fan.notifyObjectDestroyed(&drainBody);
    EXPECT_EQ(fan.mDrain, nullptr);
}

TEST_F(DeviceObjectsTest, AVacuumFanShakesItsBodyButNotItsGearAngles)
{
    // Sprite 0 is the file's gear: it moves with the body but turns at the
    // gear speed instead of rocking.
    Fan fan(Vector2::Zero, 0.0f, Vector2::One);
    loadPuzzleObject(fan, "/Zorrit/Objects/fan.hs", puzzleProps({{"FanType", "VACUUM"}, {"Gears", "5"}}));
    ASSERT_TRUE(fan.mIsVacuum);
    fan.mOn = true;
    fan.mVacuumOn = true;
    // One step short of 0.3 s, so the update lands on 0.3. The expected shake is then worked out
    // from the time the fan itself holds after the step.
    fan.mVacuumTime = 0.3f - DT;
    fan.update(DT);
    const Vector2 offset = GameKit::fanShakeOffset(fan.mVacuumTime);
    // Makes sure the shake at this moment is not near zero, or the comparison after it would prove
    // nothing. The check on the shake's angle at the end does the same for the rocking.
    EXPECT_GT(offset.length(), 0.01f);
    EXPECT_NEAR((fan.mForegroundSprites[0].mSprite->getLocalPosition() - offset).length(), 0.0f, 1e-5f);
    // 120 degrees a second for one sixtieth is 2 degrees. Any rocking added to the gear would show
    // up as a difference.
    EXPECT_NEAR(fan.mForegroundSprites[0].mSprite->getLocalAngle(), 120.0f * DT * PI / 180.0f, 1e-5f);
    EXPECT_GT(std::fabs(GameKit::fanShakeAngle(fan.mVacuumTime)), 0.01f);
}

// --- Grate, algae hider, vacuum tube ---------------------------------------------------------------------

TEST_F(DeviceObjectsTest, AGrateHoldsBackOozeAndTheFluidsItNames)
{
    struct Case
    {
        const char* fluids;
        bool steam;
        bool water;
    };
    // Black ooze counts whether named or not, so the count starts at 1, and naming it again does
    // not count it twice: "steam blackooze" gives 1 + 1 = 2. The name "lava" has the same effect
    // here as "water".
    for (const Case c : {Case{nullptr, false, false}, Case{"water", false, true}, Case{"Steam", true, false},
                         Case{"lava", false, true}, Case{"steam blackooze", true, false}})
    {
        SCOPED_TRACE(c.fluids != nullptr ? c.fluids : "(none)");
        Grate grate(Vector2::Zero, 0.0f, Vector2::One);
        loadPuzzleObject(grate, "/Zorrit/Objects/grate.hs",
                         c.fluids != nullptr ? puzzleProps({{"CollideFluids", c.fluids}}) : Kestovar::PropertyList());
        // A grate counts the particles it holds back but does not consume them, so the answer is
        // false for counted and uncounted fluids alike.
        EXPECT_FALSE(offer(grate, FT_STEAM));
        EXPECT_FALSE(offer(grate, FT_WATER));
        EXPECT_FALSE(offer(grate, FT_BLACK_OOZE));
        EXPECT_EQ(grate.mCollisionsThisPeriod, 1 + (c.steam ? 1 : 0) + (c.water ? 1 : 0));
    }
}

TEST_F(DeviceObjectsTest, AGrateClogsWhileItsLastFiveSamplesAverageFour)
{
    Grate grate(Vector2::Zero, 0.0f, Vector2::One);
    loadPuzzleObject(grate, "/Zorrit/Objects/grate.hs");
    for (int i = 0; i < 20; ++i)
    {
        offer(grate, FT_BLACK_OOZE);
    }
    // No sample before 0.1 s.
    grate.update(0.09f);
    EXPECT_FALSE(grate.shouldOccludeVacuums());
    grate.update(0.02f);
    EXPECT_TRUE(grate.shouldOccludeVacuums()); // 20 / 1
    // Four more empty samples: 20 / 5 = 4 still clogs; the fifth frees it.
    for (int i = 0; i < 4; ++i)
    {
        grate.update(Grate::SAMPLE_PERIOD);
        EXPECT_TRUE(grate.shouldOccludeVacuums()) << i;
    }
    // The history holds five samples, so this one pushes out the sample of 20 and the average
    // drops from 4 to 0.
    grate.update(Grate::SAMPLE_PERIOD);
    EXPECT_FALSE(grate.shouldOccludeVacuums());
    for (int i = 0; i < 19; ++i)
    {
        offer(grate, FT_BLACK_OOZE);
    }
    grate.update(Grate::SAMPLE_PERIOD);
    EXPECT_FALSE(grate.shouldOccludeVacuums()); // 19 / 5

    // A threshold of 0 blocks from the first sample on.
    Grate eager(Vector2::Zero, 0.0f, Vector2::One);
    loadPuzzleObject(eager, "/Zorrit/Objects/grate.hs", puzzleProps({{"CollideParticleOccludeCount", "0"}}));
    // An average of 0 reaches a threshold of 0, but with no sample taken yet the answer is still
    // no.
    EXPECT_FALSE(eager.shouldOccludeVacuums());
    eager.update(0.11f);
    EXPECT_TRUE(eager.shouldOccludeVacuums());
}

TEST_F(DeviceObjectsTest, AnAlgaeHiderTakesCellsUpToItsCountAndLetsFluidPass)
{
    struct Case
    {
        const char* count;
        std::vector<bool> answers;
        size_t kept;
    };
    // The answer says whether the hider wants more, not whether the cell was kept. With a count of
    // 3 the third cell is kept but answered false, and the fourth is not kept. With a count of 1
    // the first cell is already the last.
    for (const Case& c : {Case{"3", {true, true, false, false}, 3}, Case{"0", {false, false}, 0},
                          Case{nullptr, {false}, 0}, Case{"1", {false, false}, 1}})
    {
        SCOPED_TRACE(c.count != nullptr ? c.count : "(none)");
        AlgaeHider hider(Vector2::Zero, 0.0f, Vector2::One);
        loadPuzzleObject(hider, "/Zorrit/Objects/algae_hider.hs",
                         c.count != nullptr ? puzzleProps({{"AlgaeCount", c.count}}) : Kestovar::PropertyList());
        std::vector<bool> answers;
        for (size_t i = 0; i < c.answers.size(); ++i)
        {
            answers.push_back(hider.addAlgae(GridCell{int(i), 0}));
        }
        EXPECT_EQ(answers, c.answers);
        EXPECT_EQ(hider.mAlgaeCells.size(), c.kept);
    }
    AlgaeHider hider(Vector2::Zero, 0.0f, Vector2::One);
    // Starts out true, unlike in offer(), because a handler that wrote false would go unnoticed
    // with a flag that was false from the start.
    bool consume = true;
    hider.particleHasCollided(nullptr, particle(FT_WATER), 0, consume);
    EXPECT_TRUE(consume); // left alone
}

TEST_F(DeviceObjectsTest, TheTubesTriggerSwallowsFluidAndReportsBodies)
{
    PuffkinVacuum tube(Vector2::Zero, 0.0f, Vector2::One);
    loadPuzzleObject(tube, "/Zorrit/Objects/puffkin_vacuum.hs");
    std::vector<std::pair<PuffkinVacuum*, InteractiveObject*>> caught;
    tube.mTriggerCallback = Kestovar::SharedPtr<Kestovar::Callback>(new PuzzleCallback([&](void* p) {
        auto* r = static_cast<PuffkinVacuum::PuffkinVacuumCallbackParameters*>(p);
        caught.emplace_back(r->mVacuum, r->mObject);
    }));
    EXPECT_TRUE(offer(tube, FT_WATER, 1));
    EXPECT_FALSE(offer(tube, FT_WATER, 0));
    InteractiveObject body;
    tube.objectHasCollided(0, &body);
    EXPECT_TRUE(caught.empty());
    tube.objectHasCollided(1, &body);
    // The same body hitting the trigger again is reported again, so a receiver must be ready for
    // repeats.
    tube.objectHasCollided(1, &body);
    EXPECT_EQ(caught, (std::vector<std::pair<PuffkinVacuum*, InteractiveObject*>>{{&tube, &body}, {&tube, &body}}));

    // Without "TriggerShapeIndex" nothing is a trigger.
    PuffkinVacuum plain(Vector2::Zero, 0.0f, Vector2::One);
    // This tube is not loaded from a file. Its index of -1 matches no real shape, so even shape 0
    // is not a trigger.
    EXPECT_EQ(plain.mTriggerShapeIndex, -1);
    EXPECT_FALSE(offer(plain, FT_WATER, 0));
}

// --- The shipped content ---------------------------------------------------------------------------------------

TEST_F(DeviceObjectsTest, TheShippedDevicesLoadWithWhatTheyName)
{
    // Reads a file from the content directory and stores it in mFiles under the same path, so the
    // objects loaded below read the shipped text. A failed assertion leaves only this lambda, and
    // the test itself goes on.
    const auto ship = [this](const std::string& path) {
        std::ifstream in(std::string(KESTOVAR_CONTENT_DIR) + path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        ASSERT_FALSE(text.str().empty()) << path;
        mFiles.setFile(path, text.str());
    };
    for (const char* file : {"fan", "vacuum_fan", "grate", "grate_water", "algae_hider", "puffkin_vacuum", "pipe",
                             "pipe_smooth", "obj_tracks", "obj_tracks_smooth"})
    {
        ship(std::string("/Zorrit/Objects/") + file + ".hs");
    }
    for (const char* sprite : {"fan_body", "fan_gear", "fan_blades", "vacuum_body", "grate", "puffkin_tube"})
    {
        ship(std::string("/Zorrit/Sprites/") + sprite + ".sprite");
    }
    for (const char* texture : {"pipes_texture", "pipe_elbow", "tracks_texture", "tracks_joint"})
    {
        // Textures are only opened to see that they exist and are not put into mFiles.
        std::ifstream in(std::string(KESTOVAR_CONTENT_DIR) + "/Zorrit/Textures/" + texture + ".png");
        EXPECT_TRUE(in.good()) << texture;
    }

    Fan fan(Vector2::Zero, 0.0f, Vector2::One);
    loadPuzzleObject(fan, "/Zorrit/Objects/fan.hs");
    EXPECT_TRUE(fan.hasVacuum());
    EXPECT_TRUE(fan.mVacuumBlows);
    ASSERT_EQ(fan.mFanIndices, (std::vector<int>{0}));
    {
        // The blades need an animation called "On" to change speed, so the shipped sprite is
        // searched for it as plain text.
        std::ifstream blades(std::string(KESTOVAR_CONTENT_DIR) + "/Zorrit/Sprites/fan_blades.sprite");
        std::stringstream text;
        text << blades.rdbuf();
        EXPECT_NE(text.str().find("<Animation name=\"On\""), std::string::npos);
    }
    EXPECT_EQ(fan.mGearIndices, (std::vector<int>{1}));
    Fan vacuum(Vector2::Zero, 0.0f, Vector2::One);
    loadPuzzleObject(vacuum, "/Zorrit/Objects/vacuum_fan.hs");
    EXPECT_TRUE(vacuum.mIsVacuum);

    Grate water(Vector2::Zero, 0.0f, Vector2::One);
    loadPuzzleObject(water, "/Zorrit/Objects/grate_water.hs");
    // The file names water, and black ooze is in the set without being asked for.
    EXPECT_EQ(water.mCollideFluids, (std::set<int>{FT_WATER, FT_BLACK_OOZE}));
    AlgaeHider hider(Vector2::Zero, 0.0f, Vector2::One);
    loadPuzzleObject(hider, "/Zorrit/Objects/algae_hider.hs");
    EXPECT_EQ(hider.mAlgaeCount, 6);
    PuffkinVacuum tube(Vector2::Zero, 0.0f, Vector2::One);
    loadPuzzleObject(tube, "/Zorrit/Objects/puffkin_vacuum.hs");
    EXPECT_EQ(tube.mTriggerShapeIndex, 1);
    EXPECT_EQ(tube.mShapes.size(), 2u);

    // Pipes and tracks build along a level's path.
    for (const char* file : {"pipe", "pipe_smooth", "obj_tracks", "obj_tracks_smooth"})
    {
        SCOPED_TRACE(file);
        Pipe pipe(Vector2::Zero, 0.0f, Vector2::One);
        loadPuzzleObject(pipe, std::string("/Zorrit/Objects/") + file + ".hs",
                         puzzleProps({{"PathPoints", "0 0, 4 0, 4 4, 8 4"}}));
        EXPECT_GT(pipe.mTotalLength, 0.0f);
        const bool smooth = std::string(file).find("smooth") != std::string::npos;
        EXPECT_EQ(pipe.mPipeType, smooth ? Pipe::PIPE_SMOOTH : Pipe::PIPE_SEGMENTED);
        // A smooth pipe draws through its strip and a segmented one through sprites, never both.
        // The sprites may sit in the foreground or the background, so the two lists are added
        // together.
        EXPECT_EQ(pipe.mStripVertexCount > 0, smooth);
        EXPECT_EQ(pipe.mForegroundSprites.size() + pipe.mBackgroundSprites.size() > 0, !smooth);
    }
}

} // namespace DeviceObjects
} // namespace ZorritWorldTest

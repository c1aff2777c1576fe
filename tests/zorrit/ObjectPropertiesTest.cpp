// The property keys of the sibling object base and the behaviour they switch
// on: motor requests, pin limits, paths, the timer schedule and the vacuum
// request, as one table of cases; the path motor; repeatable runs; and the
// values that size work, bounded where the kinds read them.

#include "ObjectTestSupport.h"

#include "Interactive/AlgaeHider.h"
#include "Interactive/Bomb.h"
#include "Interactive/Generator.h"
#include "Interactive/IcyHot.h"
#include "Interactive/Pipe.h"
#include "Interactive/Portal.h"
#include "Interactive/Spout.h"
#include "Interactive/StarSeed.h"

#include <gtest/gtest.h>
#include <memory>

#include <cmath>
#include <cstring>
#include <functional>

namespace ZorritObjectProperties
{

using namespace ZorritObjectTest;

// One row of the table. Each entry of `lists` goes to its own setProperties call on the same
// object, so a row can show how a later list changes what an earlier one left. `check` takes the
// object non-const because some rows go on stepping it or switching its motor.
struct KeyCase
{
    const char* name;
    std::vector<PropertyList> lists; // applied in order
    std::function<void(InteractiveObject&)> check;
};

TEST(ZorritObjectProperties, KeyTable)
{
    const KeyCase cases[] = {
        {"two motor-on requests and one off leave it running at count 1",
         {props({{"MotorOn", "1"}}), props({{"MotorOn", "1"}}), props({{"MotorOn", "0"}})},
         [](InteractiveObject& o) {
             // The requests add up across the three calls: 1 + 1 - 1 = 1, so one on request is
             // still unanswered and the motor keeps running.
             EXPECT_TRUE(o.mMotorRunning);
             EXPECT_EQ(o.mMotorOnCount, 1);
         }},
        {"an off request first gives -1, and the next on request runs it",
         {props({{"MotorOn", "0"}})},
         [](InteractiveObject& o) {
             EXPECT_FALSE(o.mMotorRunning);
             EXPECT_EQ(o.mMotorOnCount, -1);
             // The count goes from -1 to 0 and the motor must run all the same, so running cannot
             // be worked out as "count above zero".
             o.setMotorOn(true);
             EXPECT_TRUE(o.mMotorRunning);
             EXPECT_EQ(o.mMotorOnCount, 0);
         }},
        {"pin limits default to -90 and +90 degrees",
         {props({{"PinOffset", "0 2"}})},
         [](InteractiveObject& o) {
             // PinOffset alone is enough to choose the pin constraint; the two limit keys are
             // optional.
             EXPECT_EQ(o.mConstraintMode, InteractiveObject::CONSTRAINT_PIN);
             EXPECT_FLOAT_EQ(o.mPinMinAngle, -1.5707964f);
             EXPECT_FLOAT_EQ(o.mPinMaxAngle, 1.5707964f);
             // The offset is added to the object's position: (1, 1) + (0, 2) = (1, 3). mPinOffset
             // holds the way back from the pin to the object, hence the opposite sign, (0, -2).
             EXPECT_EQ(o.mPinPosition, Vector2(1, 3));
             EXPECT_EQ(o.mPinOffset, Vector2(0, -2));
         }},
        {"pin limits given in degrees",
         {props({{"PinOffset", "0 2"}, {"PinMinAngle", "-30"}, {"PinMaxAngle", "45"}})},
         [](InteractiveObject& o) {
             // The keys are in degrees and the members in radians: -30 becomes about -0.5236 and
             // 45 about 0.7854.
             EXPECT_FLOAT_EQ(o.mPinMinAngle, -30.0f * DEG);
             EXPECT_FLOAT_EQ(o.mPinMaxAngle, 45.0f * DEG);
         }},
        {"a relative path is read up to its first gap",
         {props({{"PathPos0", "0 0"}, {"PathPos1", "2 0"}, {"PathPos3", "9 9"}})},
         [](InteractiveObject& o) {
             // Points are relative to the object at (1, 1), so "2 0" becomes (3, 1). PathPos2 is
             // absent, which ends the reading there, and PathPos3 is dropped although it is well
             // formed.
             EXPECT_EQ(o.mPath, (std::vector<Vector2>{Vector2(1, 1), Vector2(3, 1)}));
             EXPECT_EQ(o.mConstraintMode, InteractiveObject::CONSTRAINT_PATH);
         }},
        {"a global path",
         {props({{"PathIsGlobal", "1"}, {"PathPos0", "5 5"}, {"PathPos1", "6 5"}})},
         [](InteractiveObject& o) { EXPECT_EQ(o.mPath[0], Vector2(5, 5)); }},
        {"a one-point path holds the object there, motor and gravity or not",
         {props({{"PathIsGlobal", "1"}, {"PathPos0", "4 -2"}, {"GravityScale", "1"}})},
         [](InteractiveObject& o) {
             // Half a second of steps under gravity, first without the motor and then with it. A
             // single point gives no segment to move along, and the comparisons are exact, so the
             // slightest drift or a NaN fails.
             for (int i = 0; i < 30; ++i)
             {
                 o.update(DT);
             }
             EXPECT_EQ(o.getWorldPosition(), Vector2(4, -2));
             o.setMotorOn(true);
             for (int i = 0; i < 30; ++i)
             {
                 o.update(DT);
             }
             EXPECT_EQ(o.getWorldPosition(), Vector2(4, -2));
         }},
        {"timer keys 0 = (1, 2) and 1 = (0, 3) alternate after 2 s and 3 s",
         {props({{"Timer0", "1 2"}, {"Timer1", "0 3"}, {"Timer3", "1 1"}})},
         [](InteractiveObject& o) {
             // Timer2 is missing, so the schedule ends after Timer1 and Timer3 is not taken.
             ASSERT_EQ(o.mTimers.size(), 2u);
             EXPECT_TRUE(o.mActive);
             // Steps the object in tenths of a second. Rounding, not truncating, keeps a product
             // that falls just under a whole number from losing a step: 1.9 s is 19 steps.
             const auto run = [&o](float seconds) {
                 for (int i = 0; i < int(std::lround(seconds * 10.0f)); ++i)
                 {
                     o.update(0.1f);
                 }
             };
             // The checks sit 0.1 s to either side of each switch, at 1.9 and 2.1 s for the first
             // and 4.9 and 5.1 s for the second (2 + 3 = 5). That way the rounding of many summed
             // 0.1f steps cannot decide the result. The last one also shows the index wrapping
             // from 1 to 0.
             run(1.9f);
             EXPECT_EQ(o.mTimerIndex, 0);
             run(0.2f);
             EXPECT_EQ(o.mTimerIndex, 1);
             run(2.8f);
             EXPECT_EQ(o.mTimerIndex, 1);
             run(0.2f);
             EXPECT_EQ(o.mTimerIndex, 0);
         }},
        {"VacuumBaseAngle alone requests no cone",
         {props({{"VacuumBaseAngle", "90"}})},
         [](InteractiveObject& o) {
             // Here -1 means that no cone is wanted. The angle stays 0 and not 90 degrees, because
             // the key is not taken up without a request.
             EXPECT_EQ(o.mVacuumShape, -1);
             EXPECT_FLOAT_EQ(o.mVacuumBaseAngle, 0.0f);
         }},
        {"VacuumOn alone requests one",
         {props({{"VacuumOn", "1"}})},
         [](InteractiveObject& o) {
             // setProperties only marks the request. The cone itself comes from a later
             // _buildVaccuum call, which is why the vacuum tests make that call themselves.
             EXPECT_EQ(o.mVacuumShape, InteractiveObject::VACUUM_REQUESTED);
             EXPECT_TRUE(o.mVacuumOn);
         }},
        {"IgnoreVacuum withdraws a request and leaves the shapes alone",
         {props({{"VacuumForce", "30"}}), props({{"IgnoreVacuum", "1"}})},
         [](InteractiveObject& o) {
             EXPECT_EQ(o.mVacuumShape, -1);
             // The one shape left is the square the loop below gives every object.
             EXPECT_EQ(o.mShapes.size(), 1u);
         }},
        {"motor lists are rebuilt from each list",
         {props({{"PathPos0", "0 0"},
                 {"PathPos1", "1 0"},
                 {"MotorMoveSpeed", "4"},
                 {"MotorMoveSpeed1", "2"},
                 {"MotorTurnSpeed", "90"}}),
          props({{"MotorWaitTime0", "3"}})},
         [](InteractiveObject& o) {
             // The second list names only a wait, so the speeds 4 and 2 and the turn rate 90 of
             // the first list are gone: speeds fall back to 1, and turns and unnamed waits to 0. A
             // caller changing one motor key therefore has to send the others again.
             EXPECT_EQ(o.mMotorMoveSpeeds, (std::vector<float>{1.0f, 1.0f, 1.0f}));
             EXPECT_EQ(o.mMotorWaitTimes, (std::vector<float>{3.0f, 0.0f, 0.0f}));
             EXPECT_EQ(o.mMotorTurnSpeeds, (std::vector<float>{0.0f, 0.0f, 0.0f}));
         }},
        {"sprite indices beyond the sprite lists are left alone",
         {props({{"GearIndex", "7"},
                 {"PumpIndices", "0 5 -1 x"},
                 {"TouchSprites", "0x2 9"},
                 {"Draggable", "1"},
                 {"MotorOn", "1"}})},
         [](InteractiveObject& o) {
             EXPECT_TRUE(o.mPumps.empty());
             // Touch sprites are kept even when no such sprite exists, and hexadecimal is
             // accepted: "0x2" is 2. The range therefore has to be checked where the indices are
             // used, which the calls below exercise.
             EXPECT_EQ(o.mTouchSprites, (std::set<int>{2, 9}));
             // Nothing is expected after these calls. The row passes if a touch and a motor stop
             // get through with gear and touch indices that the sprite lists do not have.
             o.handleTouchDown(Vector2(1, 1));
             o.handleTouchUp(Vector2(1, 1));
             o.setMotorOn(false);
         }},
    };
    for (const KeyCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        InteractiveObject object(Vector2(1, 1));
        // A square of 2 by 2 units around the object's centre. With the object at (1, 1), the
        // touch in the last row lands in its middle. The shape is written straight into the
        // member, so updateShapes has to follow before anything uses it.
        object.mShapes = {{Vector2(-1, -1), Vector2(-1, 1), Vector2(1, 1), Vector2(1, -1)}};
        object.updateShapes();
        for (const PropertyList& list : c.lists)
        {
            object.setProperties(list);
        }
        c.check(object);
    }
}

// A path motor moves along its segments at its speed, waits where told and
// comes to rest at the far end of an open path; zero speeds and waits end
// their command in one step without a NaN anywhere.
TEST(ZorritObjectProperties, PathMotorRunsItsCommands)
{
    InteractiveObject object(Vector2(0, 0));
    // At speed 2 the first segment (4 units) takes 2 s and the second (2 units) 1 s. The 0 s wait
    // should not delay the start.
    object.setProperties(props({{"PathPos0", "0 0"},
                                {"PathPos1", "4 0"},
                                {"PathPos2", "4 2"},
                                {"MotorMoveSpeed", "2"},
                                {"MotorWaitTime0", "0"},
                                {"MotorWaitTime1", "1"},
                                {"MotorOn", "1"}}));
    // One second of steps: 2 units of the 4 are done.
    for (int i = 0; i < 60; ++i)
    {
        object.update(DT);
    }
    EXPECT_NEAR(object.getWorldPosition().x, 2.0f, 1e-3f);
    // This makes 150 steps, or 2.5 s: the corner was reached at 2 s and the wait is half over.
    for (int i = 0; i < 90; ++i)
    {
        object.update(DT);
    }
    // 2 s to the corner, then a wait of 1 s.
    EXPECT_NEAR(object.getWorldPosition().x, 4.0f, 1e-3f);
    EXPECT_NEAR(object.getWorldPosition().y, 0.0f, 1e-3f);
    // The position alone would look the same if the motor had stopped at the corner; the flag
    // shows that it is waiting.
    EXPECT_TRUE(object.mMotorWaiting);
    // By now 5.5 s have passed. The wait ended at 3 s and the last segment at 4 s, so the
    // remaining 1.5 s show that the object stays at the end and does not turn back or run past it.
    for (int i = 0; i < 180; ++i)
    {
        object.update(DT);
    }
    EXPECT_NEAR(object.getWorldPosition().y, 2.0f, 1e-4f);

    InteractiveObject instant(Vector2(0, 0));
    // Speed 0 means "arrive at once", not "stand still". The wait times are left out and default
    // to 0.
    instant.setProperties(props({{"PathPos0", "0 0"},
                                 {"PathPos1", "4 0"},
                                 {"PathPos2", "4 3"},
                                 {"MotorMoveSpeed", "0"},
                                 {"MotorTurnSpeed", "90"},
                                 {"MotorOn", "1"}}));
    instant.update(DT);
    EXPECT_EQ(instant.getWorldPosition(), Vector2(4, 0));
    // Two steps are allowed for the wait at the corner and the second segment; the test does not
    // pin down which of them moves the object.
    instant.update(DT);
    instant.update(DT);
    EXPECT_EQ(instant.getWorldPosition(), Vector2(4, 3));
    // isfinite rejects infinity as well as NaN, the two results a division by a zero speed or a
    // zero time would give.
    EXPECT_TRUE(std::isfinite(instant.mMotorRate));
    EXPECT_TRUE(std::isfinite(instant.getLocalAngle()));
}

// The same seeded run repeats every position bit for bit.
TEST(ZorritObjectProperties, RunsRepeatBitForBit)
{
    // Each call builds its own object, so the second run can differ from the first only through
    // state kept outside the object.
    const auto run = []() {
        // The position and angle are deliberately not round numbers, so that rounding takes part
        // in every step and a change in the order of the arithmetic would show.
        InteractiveObject object(Vector2(0.3f, 0.7f), 0.1f);
        object.setProperties(
            props({{"PinOffset", "0.5 2"}, {"GravityScale", "1.5"}, {"Draggable", "1"}, {"DegreesPerSecond", "33"}}));
        object.handleTouchDown(Vector2(0.4f, 0.8f));
        std::vector<Vector2> positions;
        for (int i = 0; i < 120; ++i)
        {
            // The finger moves 0.05 units a step, up to x = 6.35, while the pin holds the object,
            // so drag, pin and gravity all act together. The point is computed from `i` and not
            // summed up.
            object.handleTouchMoved(Vector2(0.4f + 0.05f * float(i), 0.8f), Vector2::Zero);
            object.update(DT);
            positions.push_back(object.getWorldPosition());
        }
        return positions;
    };
    const std::vector<Vector2> first = run();
    const std::vector<Vector2> second = run();
    ASSERT_EQ(first.size(), second.size());
    // Comparing bytes is stricter than comparing floats, where 0.0 equals -0.0. The size check
    // above must stop the test first, or this could read past the end of the shorter list.
    EXPECT_EQ(0, std::memcmp(first.data(), second.data(), first.size() * sizeof(Vector2)));
}

// A speed, count or radius far beyond what a level can hold is refused where
// the kind reads it, with one line naming the object's file and the key; the
// value stays what it was. (A speed of 2^31 made every step of the catch of
// fast particles walk millions of cells; a count of 2^31 queued or made that
// many of something.)
TEST(ZorritObjectProperties, ValuesThatSizeWorkAreBoundedNamingTheFile)
{
    // `make` builds the kind that reads the key and `member` reads back what the key sets. It
    // returns double so that float speeds and integer counts fit one signature without losing
    // digits.
    struct Case
    {
        const char* key;
        const char* value;
        std::function<std::unique_ptr<InteractiveObject>()> make;
        std::function<double(InteractiveObject&)> member;
    };
    const Vector2 at(1.0f, 1.0f);
    const Vector2 one(1.0f, 1.0f);
    const auto spout = [=] { return std::make_unique<Spout>(at, 0.0f, one, nullptr); };
    // The cast is unchecked, so `make` and `member` in a row must name the same kind.
    const auto spoutSpeed = [](InteractiveObject& o) { return static_cast<Spout&>(o).mParticleSpeed; };
    // The rows cover different ways of being too large. 2147483648 is one more than a 32-bit int
    // can hold, while 2000000000 fits in one, so only a bound can refuse it. 1e38 is still a
    // finite float, and the negative speed shows that the bound holds on both sides.
    const Case cases[] = {
        {"ParticleSpeed", "2147483648", spout, spoutSpeed},
        {"ParticleSpeed", "1e12", spout, spoutSpeed},
        {"ParticleSpeed", "-2147483648", spout, spoutSpeed},
        {"ParticlesPerSecond", "2000000000", spout,
         [](InteractiveObject& o) { return static_cast<Spout&>(o).mParticlesPerSecond; }},
        {"NumberParticles", "2147483647", spout,
         [](InteractiveObject& o) { return double(static_cast<Spout&>(o).mParticleQueue.size()); }},
        {"ParticleSpeed", "2147483648", [=] { return std::make_unique<IcyHot>(at, 0.0f, one, nullptr); },
         [](InteractiveObject& o) { return static_cast<IcyHot&>(o).mParticleSpeed; }},
        {"ParticleSpeed", "2147483648", [=] { return std::make_unique<Generator>(at, 0.0f, one); },
         [](InteractiveObject& o) { return static_cast<Generator&>(o).mParticleSpeed; }},
        {"BlastRadius", "1e38", [=] { return std::make_unique<Bomb>(at, 0.0f, one); },
         [](InteractiveObject& o) { return static_cast<Bomb&>(o).mBlastRadius; }},
        {"CutRadius", "2147483648", [=] { return std::make_unique<StarSeed>(at, 0.0f, one); },
         [](InteractiveObject& o) { return static_cast<StarSeed&>(o).mCutRadius; }},
        {"AlgaeCount", "2000000000", [=] { return std::make_unique<AlgaeHider>(at, 0.0f, one); },
         [](InteractiveObject& o) { return static_cast<AlgaeHider&>(o).mAlgaeCount; }},
        {"NumberDoors", "2000000000", [=] { return std::make_unique<Portal>(at, 0.0f, one); },
         [](InteractiveObject& o) { return static_cast<Portal&>(o).mNumberDoors; }},
        {"Smooth_SegmentsPerCurve", "2000000000", [=] { return std::make_unique<Pipe>(at, 0.0f, one); },
         [](InteractiveObject& o) { return static_cast<Pipe&>(o).mSegmentsPerCurve; }},
    };
    // The level is global and is put back after the loop. Raising it to Error keeps lesser
    // messages out of the line count. The loop uses only EXPECT checks, which do not leave the
    // test; an ASSERT there would skip the restore.
    const int savedSeverity = Kestovar::Logger::mMinimalSeverityToLog;
    Kestovar::Logger::mMinimalSeverityToLog = Kestovar::Logger::Error;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.key) + " " + c.value);
        std::unique_ptr<InteractiveObject> object = c.make();
        // No file is loaded, so the name the message has to quote is set by hand.
        object->mFileName = "/Zorrit/Objects/bounded.hs";
        // Read before the list is applied, so the test needs no copy of each kind's default.
        const double kept = c.member(*object);
        PropertyList list = props({{c.key, c.value}});
        if (std::strcmp(c.key, "NumberParticles") == 0)
        {
            // This row measures the queue, so the list also names the fluid to fill it with.
            list = props({{"FluidType", "water"}, {c.key, c.value}});
        }
        ::testing::internal::CaptureStderr();
        // Only this call is captured, so anything logged while the object was built does not
        // count.
        object->setProperties(list);
        const std::string log = ::testing::internal::GetCapturedStderr();
        if (std::strcmp(c.key, "NumberParticles") != 0)
        {
            EXPECT_EQ(c.member(*object), kept);
        }
        else
        {
            // Refused, the count is the default's: an endless supply, one entry.
            EXPECT_EQ(c.member(*object), 1.0);
        }
        // One newline means exactly one message: a silent refusal fails, and so does reporting the
        // same key twice.
        EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
        EXPECT_NE(log.find("/Zorrit/Objects/bounded.hs"), std::string::npos) << log;
        // The quotes are part of the search, so the key has to appear as a whole name and not as
        // part of a longer one.
        EXPECT_NE(log.find(std::string("\"") + c.key + "\""), std::string::npos) << log;
    }
    Kestovar::Logger::mMinimalSeverityToLog = savedSeverity;
}

} // namespace ZorritObjectProperties

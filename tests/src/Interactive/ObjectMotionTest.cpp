// Motion: gravity, dragging, the path and rotation motors, switches and the
// pin and path constraints.

#include "ObjectTestSupport.h"

#include "Graphics/Sprite.h"

#include <cmath>

namespace
{

using namespace ObjectTest;

// Steps objects through update() in slices of DT and checks where they end up, how far they have
// turned and what state their motor is in. Most tests configure an object through setProperties(),
// which also puts the motor in its first state, and then let run() cover a stretch of time,
// rounded to the nearest whole number of steps. The constraint tests instead place the object,
// give it a velocity and call _applyConstraints() directly, so that no other motion mixes in.
// Impacts are detected by presetting the impact position to a point far off the path and looking
// whether it was overwritten.
void run(InteractiveObject& object, float seconds)
{
    for (int i = 0; i < int(std::lround(seconds / DT)); ++i)
    {
        object.update(DT);
    }
}

class ObjectMotionTest : public Kestovar::Testing::QuietLogs
{
};

TEST_F(ObjectMotionTest, GravityAndDamping)
{
    InteractiveObject object;
    object.setProperties(props({{"GravityScale", "2"}, {"VelDamping", "0.5"}}));
    object.update(DT);
    // 10 x 2 x dt of gravity moves it one step, then damping halves the velocity.
    EXPECT_NEAR(object.getWorldPosition().y, -20.0f * DT * DT, 1e-6f);
    // The order matters: the move uses the full 20 x DT, and damping comes after it. Damping first
    // would have halved the distance above too.
    EXPECT_NEAR(object.mVelocity.y, -10.0f * DT, 1e-6f);
}

TEST_F(ObjectMotionTest, ADragFollowsTheFingerNoFasterThanItsLimit)
{
    InteractiveObject object(Vector2(5, 5));
    object.setProperties(props({{"Draggable", "1"}}));
    object.handleTouchDown(Vector2(6, 5));
    object.handleTouchMoved(Vector2(6, 5), Vector2(6, 5)); // the first move re-anchors
    object.handleTouchMoved(Vector2(106, 5), Vector2(6, 5));
    object.update(DT);
    // The finger is 100 units away, so 0.9 of the way would be 90 units. The step is held to 0.9 x
    // 80 x DT, a limit of 80 units a second before the 0.9 is taken.
    EXPECT_NEAR(object.getWorldPosition().x - 5.0f, 0.9f * 80.0f * DT, 1e-4f);
    EXPECT_NEAR(object.getWorldPosition().y, 5.0f, 1e-6f);

    // A short drag arrives: 0.9 of the way in one step.
    InteractiveObject near(Vector2(0, 0));
    near.setProperties(props({{"Draggable", "1"}}));
    near.handleTouchDown(Vector2(0, 0));
    near.handleTouchMoved(Vector2(0, 0), Vector2(0, 0));
    near.handleTouchMoved(Vector2(0.5f, 0), Vector2(0, 0));
    near.update(DT);
    EXPECT_NEAR(near.getWorldPosition().x, 0.45f, 1e-5f);
    near.handleTouchUp(Vector2(0.5f, 0));
    // Letting go must not fling the object: the speed it had while following the finger is
    // dropped.
    EXPECT_EQ(near.mVelocity, Vector2::Zero);
    EXPECT_FALSE(near.mDragging);

    // Not draggable: touches do nothing.
    InteractiveObject fixed;
    fixed.handleTouchDown(Vector2(1, 1));
    EXPECT_FALSE(fixed.mDragging);
}

// The x positions an object on a path along the x axis passes, sampled every
// update, reduced to its turning points.
std::vector<float> turningPoints(InteractiveObject& object, float seconds)
{
    // The last entry follows the object while it keeps its direction and is frozen when it turns.
    // Passing 0, 1, 2, 1, 0 gives {0}, {1}, {2}, {2, 1}, {2, 0}. The start is overwritten by the
    // first movement, so the first entry is the first turning point and the last may lie in
    // mid-leg.
    std::vector<float> xs{object.getWorldPosition().x};
    int direction = 0;
    for (int i = 0; i < int(std::lround(seconds / DT)); ++i)
    {
        object.update(DT);
        const float x = object.getWorldPosition().x;
        // Changes below 1e-5 count as standing still, so rounding noise or a pause does not look
        // like a turn.
        const int d = x > xs.back() + 1e-5f ? 1 : (x < xs.back() - 1e-5f ? -1 : 0);
        if (d != 0 && direction != 0 && d != direction)
        {
            // Opens a new entry and leaves the turning point behind in the previous one; the
            // assignment further down then keeps the new entry current.
            xs.push_back(x);
        }
        if (d != 0)
        {
            direction = d;
            xs.back() = x;
        }
    }
    return xs;
}

TEST_F(ObjectMotionTest, PingPongTravelsBackAndForthWithoutImpact)
{
    InteractiveObject object;
    object.setProperties(props({{"PathPos0", "0 0"}, {"PathPos1", "2 0"}, {"MotorOn", "1"}, {"MotorPingPong", "1"}}));
    object.mImpactPosition = Vector2(-99, -99);
    // Speed 1 over 2 units: 2 s a leg.
    const std::vector<float> xs = turningPoints(object, 7.0f);
    // In 7 s the object turns at 2, 4 and 6 s and is under way again: three turning points and one
    // unfinished leg.
    ASSERT_GE(xs.size(), 4u);
    EXPECT_NEAR(xs[0], 2.0f, 0.05f);
    EXPECT_NEAR(xs[1], 0.0f, 0.05f);
    EXPECT_NEAR(xs[2], 2.0f, 0.05f);
    EXPECT_EQ(object.mImpactPosition, Vector2(-99, -99));
}

TEST_F(ObjectMotionTest, AnOpenPathEndsAtItsLastPointWithOneImpact)
{
    InteractiveObject object;
    object.setProperties(props({{"PathPos0", "0 0"}, {"PathPos1", "3 0"}, {"MotorOn", "1"}, {"MotorMoveSpeed", "6"}}));
    object.mImpactPosition = Vector2(-99, -99);
    // 3 units at speed 6 take 0.5 s, so the end is reached with a little time to spare.
    run(object, 0.6f);
    EXPECT_EQ(object.getWorldPosition(), Vector2(3, 0));
    EXPECT_NEAR(object.mImpactPosition.x, 3.0f, 0.2f);
    // Preset again, so that a second impact while the object rests at the end would show.
    object.mImpactPosition = Vector2(-99, -99);
    run(object, 1.0f);
    EXPECT_EQ(object.getWorldPosition(), Vector2(3, 0));
    EXPECT_EQ(object.mImpactPosition, Vector2(-99, -99)); // once only

    // A last segment shorter than 1 unit ends without impact.
    InteractiveObject shortTrip;
    shortTrip.setProperties(props({{"PathPos0", "0 0"}, {"PathPos1", "0.5 0"}, {"MotorOn", "1"}}));
    shortTrip.mImpactPosition = Vector2(-99, -99);
    run(shortTrip, 1.0f);
    EXPECT_EQ(shortTrip.getWorldPosition(), Vector2(0.5f, 0));
    EXPECT_EQ(shortTrip.mImpactPosition, Vector2(-99, -99));
}

TEST_F(ObjectMotionTest, AClosedPathLoopsThroughEverySegment)
{
    InteractiveObject object;
    object.setProperties(props({{"PathPos0", "0 0"},
                                {"PathPos1", "0 1"},
                                {"PathPos2", "1 1"},
                                {"PathPos3", "1 0"},
                                {"PathIsClosed", "1"},
                                {"MotorOn", "1"}}));
    // Only changes are recorded, beginning with the state that setProperties() left before any
    // update.
    std::vector<int> commands{object.mMotorCommand};
    for (int i = 0; i < 600; ++i)
    {
        object.update(DT);
        if (object.mMotorCommand != commands.back())
        {
            commands.push_back(object.mMotorCommand);
        }
    }
    // Segment 3 returns to point 0; then the trip starts again.
    ASSERT_GE(commands.size(), 8u);
    // Four points make four segments when the path is closed; an open path would have three. Two
    // full rounds show that the count wraps from 3 to 0.
    EXPECT_EQ(std::vector<int>(commands.begin(), commands.begin() + 8), (std::vector<int>{0, 1, 2, 3, 0, 1, 2, 3}));
    EXPECT_FALSE(object.mMotorWaiting);
}

TEST_F(ObjectMotionTest, AWaitAtThePathsStartTurnsBeforeMoving)
{
    InteractiveObject object;
    object.setProperties(props({{"PathPos0", "0 0"},
                                {"PathPos1", "4 0"},
                                {"MotorWaitTime0", "2"},
                                {"MotorWaitTurn0", "90"},
                                {"MotorOn", "1"}}));
    // The wait is already in force after setProperties(), before the first update.
    EXPECT_TRUE(object.mMotorWaiting);
    run(object, 1.0f);
    EXPECT_EQ(object.getWorldPosition(), Vector2(0, 0));
    // The 90 degree turn is spread over the 2 s wait, so half of it is done after 1 s.
    EXPECT_NEAR(object.getLocalAngle(), PI / 4.0f, 0.02f);
    run(object, 1.5f);
    EXPECT_FALSE(object.mMotorWaiting);
    EXPECT_NEAR(object.getLocalAngle(), PI / 2.0f, 1e-4f);
    // At 2.5 s the wait has been over for 0.5 s, which at speed 1 is about half a unit of travel.
    EXPECT_GT(object.getWorldPosition().x, 0.3f);
}

TEST_F(ObjectMotionTest, ReverseTravelPassesEveryPointBackToTheStart)
{
    // Three points, ping-pong: out 0 -> 1 -> 2, back 2 -> 1 -> 0, with a
    // wait at the turning point.
    InteractiveObject object;
    object.setProperties(props({{"PathPos0", "0 0"},
                                {"PathPos1", "2 0"},
                                {"PathPos2", "4 0"},
                                {"MotorOn", "1"},
                                {"MotorPingPong", "1"},
                                {"MotorMoveSpeed", "4"},
                                {"MotorWaitTime0", "0"},
                                {"MotorWaitTime1", "0"},
                                {"MotorWaitTime2", "0.5"}}));
    // The command number alone is not enough: waiting at a point and moving are told apart by the
    // flag.
    std::vector<std::pair<int, bool>> commands{{object.mMotorCommand, object.mMotorWaiting}};
    float lowest = 10.0f;
    float highest = -10.0f;
    // Each 2 unit leg takes 0.5 s at speed 4: 1 s out, 0.5 s of waiting and 1 s back make 2.5 s,
    // so 3.2 s includes the return to the start.
    for (int i = 0; i < int(3.2f / DT); ++i)
    {
        object.update(DT);
        const std::pair<int, bool> now{object.mMotorCommand, object.mMotorWaiting};
        if (now != commands.back())
        {
            commands.push_back(now);
        }
        // The lowest position counts only from the fifth state on, the leg from point 1 to point
        // 0. Sampled earlier, the start at 0 would pass the check without any return.
        if (commands.size() >= 5)
        {
            lowest = std::min(lowest, object.getWorldPosition().x);
        }
        highest = std::max(highest, object.getWorldPosition().x);
    }
    ASSERT_GE(commands.size(), 5u);
    EXPECT_EQ(commands[0], std::make_pair(0, false));
    EXPECT_EQ(commands[1], std::make_pair(1, false));
    EXPECT_EQ(commands[2], std::make_pair(2, true)); // waits at the far end
    // On the way back a segment keeps the number it had on the way out, so 1 is now the leg from
    // point 2 to point 1.
    EXPECT_EQ(commands[3], std::make_pair(1, false));
    EXPECT_EQ(commands[4], std::make_pair(0, false));
    EXPECT_NEAR(highest, 4.0f, 1e-4f);
    EXPECT_LT(lowest, 0.2f);
}

TEST_F(ObjectMotionTest, AMotorWithoutSpeedStaysPut)
{
    InteractiveObject object;
    // Speed 0 gives no finite travel time. A turn speed is set as well, so that a motor turning on
    // the spot would be noticed.
    object.setProperties(props({{"PathPos0", "0 0"},
                                {"PathPos1", "4 0"},
                                {"MotorOn", "1"},
                                {"MotorMoveSpeed", "0"},
                                {"MotorTurnSpeed", "30"}}));
    run(object, 1.0f);
    EXPECT_EQ(object.getWorldPosition(), Vector2(0, 0));
    EXPECT_EQ(object.getLocalAngle(), 0.0f);
    // One point only: nothing to travel.
    InteractiveObject single(Vector2(3, 3));
    single.setProperties(props({{"PathPos0", "0 0"}, {"MotorOn", "1"}}));
    run(single, 0.5f);
    EXPECT_EQ(single.getWorldPosition(), Vector2(3, 3));
}

TEST_F(ObjectMotionTest, EasedMovesTakeLongerAndArriveExactly)
{
    struct Case
    {
        const char* ease;
        float duration;
    };
    // The path is 2 units at speed 1, so the plain move takes 2 s. Easing one end stretches that
    // by PI / 2, easing both ends by PI.
    for (const Case& c : {Case{"none", 2.0f}, Case{"in", PI}, Case{"out", PI}, Case{"both", 2.0f * PI}})
    {
        SCOPED_TRACE(c.ease);
        InteractiveObject object;
        object.setProperties(
            props({{"PathPos0", "0 0"}, {"PathPos1", "2 0"}, {"MotorOn", "1"}, {"MotorEase", c.ease}}));
        // One update is needed before the rate can be read. It is progress per second: 0.5 for the
        // 2 s move.
        object.update(DT);
        EXPECT_NEAR(object.mMotorProgressRate, 1.0f / c.duration, 1e-5f);
        // With the step already made this runs past the arrival, so the exact comparison also
        // shows that the object does not overshoot.
        run(object, c.duration);
        EXPECT_EQ(object.getWorldPosition(), Vector2(2, 0));
    }
}

TEST_F(ObjectMotionTest, RotationMotorsAndTheGravitySwing)
{
    InteractiveObject wheel;
    wheel.setProperties(props({{"DegreesPerSecond", "90"}, {"MotorOn", "1"}}));
    run(wheel, 1.0f);
    EXPECT_NEAR(wheel.getLocalAngle(), PI / 2.0f, 1e-4f);

    // Swings back towards its base while no switch holds it, and up to its
    // limit while one does.
    InteractiveObject flap;
    flap.setProperties(props({{"DegreesPerSecond", "90"}, {"SwitchBehavior", "Gravity"}, {"MaxRelativeAngle", "45"}}));
    run(flap, 1.0f);
    // Without a switch the flap already rests at its base and must not swing below it.
    EXPECT_FLOAT_EQ(flap.getLocalAngle(), 0.0f);
    flap.setMotorOn(true);
    run(flap, 1.0f);
    // 90 degrees a second for 1 s would give 90 degrees; the limit stops it at 45.
    EXPECT_NEAR(flap.getLocalAngle(), PI / 4.0f, 1e-5f);
    flap.setMotorOn(false);
    run(flap, 0.25f);
    // Falls back at the same rate: 0.25 s takes off 22.5 of the 45 degrees.
    EXPECT_NEAR(flap.getLocalAngle(), PI / 8.0f, 0.02f);

    InteractiveObject reverse;
    reverse.setProperties(props({{"DegreesPerSecond", "90"}, {"SwitchBehavior", "ReverseDirection"}}));
    reverse.setMotorOn(true);
    run(reverse, 1.0f);
    EXPECT_NEAR(reverse.getLocalAngle(), -PI / 2.0f, 1e-4f);
}

TEST_F(ObjectMotionTest, OnlyTheGearSpriteTurnsWithTheMotor)
{
    for (const char* gear : {"", "1"})
    {
        SCOPED_TRACE(*gear ? "GearIndex 1" : "no GearIndex");
        InteractiveObject object;
        auto* first = new Kestovar::Sprite("a", Vector2::Zero, 0.0f, Vector2::One, 0);
        auto* second = new Kestovar::Sprite("b", Vector2::Zero, 0.0f, Vector2::One, 0);
        object.addSprite(first, Vector2::Zero, 0.0f, Vector2::One, true, "test");
        object.addSprite(second, Vector2::Zero, 0.0f, Vector2::One, true, "test");
        PropertyList list = props({{"DegreesPerSecond", "10"}, {"MotorOn", "1"}});
        // The key is left out entirely in the first pass, where neither sprite may turn.
        if (*gear)
        {
            list.setValueForKey("GearIndex", std::string(gear));
        }
        object.setProperties(list);
        run(object, 1.0f);
        EXPECT_EQ(first->getLocalAngle(), 0.0f);
        // The gear covers 90 degrees in this second although DegreesPerSecond is 10, so its turn
        // is not simply the object's own rate.
        EXPECT_NEAR(second->getLocalAngle(), *gear ? PI / 2.0f : 0.0f, 1e-4f);
    }
}

TEST_F(ObjectMotionTest, APausedMotorWaitsForEverySwitchToGoOff)
{
    InteractiveObject object;
    object.setProperties(props({{"DegreesPerSecond", "90"}, {"SwitchBehavior", "Pause"}}));
    // Switching on pauses this kind of motor. Two switches hold it here, and they are counted: the
    // first release leaves one hold, and only the second lets the motor run.
    object.setMotorOn(true);
    object.setMotorOn(true);
    object.setMotorOn(false);
    EXPECT_FALSE(object.mMotorOn);
    run(object, 0.5f);
    EXPECT_FLOAT_EQ(object.getLocalAngle(), 0.0f);
    object.setMotorOn(false);
    EXPECT_TRUE(object.mMotorOn);
    run(object, 0.5f);
    EXPECT_NEAR(object.getLocalAngle(), PI / 4.0f, 1e-4f);
}

TEST_F(ObjectMotionTest, SwitchesAlsoSwitchTheVacuum)
{
    InteractiveObject object;
    object.mLocalShapes = {{Vector2(0, 0), Vector2(0, 1), Vector2(1, 1), Vector2(1, 0)}};
    object.updateShapes();
    object.setProperties(props({{"VacuumMaxD", "5"}, {"SwitchBehavior", "Pause"}, {"DegreesPerSecond", "10"}}));
    object._buildVaccuum();
    // Set to something other than 0, so that the restart of the vacuum's clock on switching on is
    // visible.
    object.mVacuumTime = 3.0f;
    object.setMotorOn(true);
    EXPECT_TRUE(object.mVacuumOn);
    EXPECT_EQ(object.mVacuumOcclusionCountdown, 0);
    EXPECT_EQ(object.mVacuumTime, 0.0f);
    EXPECT_FALSE(object.mMotorOn); // paused all the same
    object.setMotorOn(false);
    EXPECT_FALSE(object.mVacuumOn);
}

TEST_F(ObjectMotionTest, APinHoldsTheObjectWithinItsAngles)
{
    InteractiveObject object(Vector2(0, 0));
    // Hanging 2 units below its pin.
    object.setProperties(props({{"PinOffset", "0 2"}}));
    // Points from the pin at (0, 2) to the object at (0, 0). Its length, 2, is the radius the
    // constraint keeps, and its direction is the zero of the pin angle.
    ASSERT_EQ(object.mPinToObject, Vector2(0, -2));

    // Pushed past the limit on the left: held at -90 degrees, stopped.
    object.setLocalPosition(Vector2(-2, 2.5f));
    object.mVelocity = Vector2(-3, 1);
    object._applyConstraints();
    EXPECT_NEAR(object.mPinAngleOffset, -PI / 2.0f, 1e-6f);
    EXPECT_NEAR(object.getWorldPosition().x, -2.0f, 1e-5f);
    EXPECT_NEAR(object.getWorldPosition().y, 2.0f, 1e-5f);
    EXPECT_NEAR(object.getLocalAngle(), -PI / 2.0f, 1e-6f);
    EXPECT_EQ(object.mVelocity, Vector2::Zero);

    // Within the limits: on the circle, moving only along it.
    const float a = PI / 6.0f;
    // 30 degrees to the right but 3 units out, so the angle is kept and only the distance is
    // pulled back to 2.
    object.setLocalPosition(Vector2(0, 2) + Vector2(std::sin(a), -std::cos(a)) * 3.0f);
    object.mVelocity = Vector2(1, 1);
    object._applyConstraints();
    EXPECT_NEAR(object.mPinAngleOffset, a, 1e-5f);
    EXPECT_NEAR((object.getWorldPosition() - Vector2(0, 2)).length(), 2.0f, 1e-5f);
    // A zero product with the arm means that no speed is left towards or away from the pin. The
    // check after it makes sure the object was not simply stopped.
    EXPECT_NEAR(object.mVelocity.dot(object.getWorldPosition() - Vector2(0, 2)), 0.0f, 1e-5f);
    EXPECT_GT(object.mVelocity.length(), 0.1f);
}

TEST_F(ObjectMotionTest, APathHoldsTheObjectOnItsSegments)
{
    InteractiveObject object;
    // The motor is not switched on: the path then acts as a rail that the object is held to.
    object.setProperties(props({{"PathPos0", "0 0"}, {"PathPos1", "4 0"}, {"PathPos2", "4 4"}}));
    object.setLocalPosition(Vector2(2, 1));
    object.mVelocity = Vector2(1, 1);
    object._applyConstraints();
    // The nearest point of the path to (2, 1) is straight below on the first segment, and only the
    // part of the velocity along that segment remains.
    EXPECT_EQ(object.getWorldPosition(), Vector2(2, 0));
    EXPECT_EQ(object.mVelocity, Vector2(1, 0));

    // Beyond either end: at the end, stopped.
    object.setLocalPosition(Vector2(-3, 1));
    object.mVelocity = Vector2(-1, 0);
    object._applyConstraints();
    EXPECT_EQ(object.getWorldPosition(), Vector2(0, 0));
    EXPECT_EQ(object.mVelocity, Vector2::Zero);
    // Past the last point, with a velocity leading further out; the end of the path holds it just
    // as the start does.
    object.setLocalPosition(Vector2(5, 9));
    object.mVelocity = Vector2(0, 1);
    object._applyConstraints();
    EXPECT_EQ(object.getWorldPosition(), Vector2(4, 4));
    EXPECT_EQ(object.mVelocity, Vector2::Zero);
}

} // namespace

// setProperties: the keys of the object base, their order, and values that
// are refused where they come in.

#include "ObjectTestSupport.h"

#include <cmath>

namespace
{

using namespace ObjectTest;

// Feeds property lists to setProperties and reads the object's members back, to pin how text keys
// become timers, motor lists, constraints, switch behaviour and vacuum settings. Lists add up on
// one object, and the tests show what outlives the next list (timers, a path) and what starts
// again (motor lists). The shared object sits at (10, 0) with scale (2, 1), so relative points
// come out scaled and moved. Vacuum keys record a request; the cone polygon appears when
// _buildVaccuum runs afterwards.
class ObjectPropertiesTest : public Kestovar::Testing::QuietLogs
{
protected:
    InteractiveObject object{Vector2(10, 0), 0.0f, Vector2(2, 1)};
};

TEST_F(ObjectPropertiesTest, TimerKeysBuildTheScheduleKeyByKeyAndNeverTwice)
{
    // A timer value holds the on flag first and then the duration, so "1 2" is on for 2 and "0 3"
    // is off for 3.
    object.setProperties(props({{"Timer0", "1 2"}, {"Timer1", "0 3"}}));
    // The level's "Timer0" replaces the file's; its "Timer1" stays.
    object.setProperties(props({{"Timer0", "0 5"}}));
    ASSERT_EQ(object.mTimers.size(), 2u);
    EXPECT_FALSE(object.mTimers[0].mOn);
    EXPECT_FLOAT_EQ(object.mTimers[0].mDuration, 5.0f);
    EXPECT_FALSE(object.mTimers[1].mOn);
    EXPECT_FLOAT_EQ(object.mTimers[1].mDuration, 3.0f);
    // Applying a list again does not add its entries again.
    object.setProperties(props({{"Timer0", "1 5"}}));
    // The number in the key picks the slot, so the repeat overwrites entry 0 and the count stays
    // at two.
    object.setProperties(props({{"Timer0", "1 5"}}));
    ASSERT_EQ(object.mTimers.size(), 2u);
    EXPECT_TRUE(object.mTimers[0].mOn);
    // A list without timer keys leaves the schedule alone.
    object.setProperties(props({{"Draggable", "1"}}));
    EXPECT_EQ(object.mTimers.size(), 2u);
}

TEST_F(ObjectPropertiesTest, MotorListsAreBuiltAfreshByEveryList)
{
    // Indexed keys are read from 0 on while they exist, up to one past the
    // last point.
    object.setProperties(props({{"PathPos0", "0 0"},
                                {"PathPos1", "4 0"},
                                {"MotorMoveSpeed", "2"},
                                {"MotorMoveSpeed0", "3"},
                                {"MotorMoveSpeed1", "5"},
                                {"MotorMoveSpeed3", "9"},
                                {"MotorTurnSpeed0", "90"},
                                {"MotorWaitTurn", "45"},
                                {"MotorWaitTime2", "1.5"},
                                {"MotorWaitTime0", "0.5"},
                                {"MotorWaitTime1", "1"},
                                {"MotorEase", "both"},
                                {"MotorEase0", "in"}}));
    // Two path points give lists of three entries. Indexes 0 and 1 have their own speeds, 3 and 5;
    // index 2 has none and falls back to the plain MotorMoveSpeed, 2. The 9 at index 3 lies past
    // the end and is not used.
    EXPECT_EQ(object.mMotorMoveSpeeds, (std::vector<float>{3, 5, 2}));
    EXPECT_EQ(object.mMotorEases, (std::vector<int>{1, 3, 3}));
    EXPECT_EQ(object.mMotorWaitTimes, (std::vector<float>{0.5f, 1, 1.5f}));
    EXPECT_FLOAT_EQ(object.mMotorTurnSpeeds[0], 90 * DEG);
    // Turn speed has no plain key here, so entries without an indexed key of their own get 0.
    EXPECT_FLOAT_EQ(object.mMotorTurnSpeeds[1], 0.0f);
    EXPECT_FLOAT_EQ(object.mMotorWaitTurns[2], 45 * DEG);
    // A later list without motor keys resets them (the file's defaults do
    // not survive the level's list).
    object.setProperties(props({{"Draggable", "1"}}));
    // The path from the first list is still there, so the lists keep three entries while their
    // values go back to speed 1 and no easing.
    EXPECT_EQ(object.mMotorMoveSpeeds, (std::vector<float>{1, 1, 1}));
    EXPECT_EQ(object.mMotorEases, (std::vector<int>{0, 0, 0}));
}

TEST_F(ObjectPropertiesTest, SwitchBehaviours)
{
    InteractiveObject pause;
    pause.setProperties(props({{"PathPos0", "0 0"}, {"PathPos1", "4 0"}, {"SwitchBehavior", "Pause"}}));
    EXPECT_EQ(pause.mSwitchBehavior, InteractiveObject::SWITCH_PAUSE);
    EXPECT_TRUE(pause.mMotorOn);
    EXPECT_EQ(pause.mMotorCommand, -1); // not placed on the path by setProperties

    InteractiveObject plain;
    plain.setProperties(props({{"PathPos0", "0 0"}, {"PathPos1", "4 0"}, {"MotorOn", "1"}}));
    // MotorOn without a switch behaviour does set the first command, 0, where Pause above left it
    // at -1.
    EXPECT_EQ(plain.mMotorCommand, 0);

    InteractiveObject reverse;
    reverse.setProperties(props({{"SwitchBehavior", "ReverseDirection"}}));
    EXPECT_EQ(reverse.mSwitchBehavior, InteractiveObject::SWITCH_REVERSE);
    EXPECT_TRUE(reverse.mMotorOn);

    InteractiveObject gravity;
    // The sign of DegreesPerSecond becomes the direction, and the limit takes the same sign: 45
    // given with -90 is stored as -45 degrees.
    gravity.setProperties(
        props({{"DegreesPerSecond", "-90"}, {"SwitchBehavior", "Gravity"}, {"MaxRelativeAngle", "45"}}));
    EXPECT_EQ(gravity.mSwitchBehavior, InteractiveObject::SWITCH_GRAVITY);
    EXPECT_FLOAT_EQ(gravity.mRotationDirection, -1.0f);
    EXPECT_FLOAT_EQ(gravity.mMaxRelativeAngle, -45 * DEG);

    InteractiveObject other;
    // An unknown name falls back to the plain behaviour and leaves the motor off, where Pause and
    // ReverseDirection above switch it on.
    other.setProperties(props({{"SwitchBehavior", "Sideways"}}));
    EXPECT_EQ(other.mSwitchBehavior, InteractiveObject::SWITCH_PLAIN);
    EXPECT_FALSE(other.mMotorOn);
}

TEST_F(ObjectPropertiesTest, PinAndPath)
{
    object.setProperties(props({{"PinOffset", "1 2"}, {"PinMinAngle", "-30"}}));
    EXPECT_EQ(object.mConstraintType, InteractiveObject::CONSTRAINT_PIN);
    EXPECT_EQ(object.mPinPosition, Vector2(12, 2)); // offset times the local scale (2, 1)
    EXPECT_EQ(object.mPinToObject, Vector2(-2, -2));
    EXPECT_FLOAT_EQ(object.mPinMinAngle, -30 * DEG);
    // No maximum was given, so this is the default. Angles come in as degrees and are stored in
    // radians.
    EXPECT_FLOAT_EQ(object.mPinMaxAngle, 90 * DEG);

    // Relative points are scaled by the world scale and placed at the object.
    object.setProperties(props({{"PathPos0", "0 0"}, {"PathPos1", "4 1"}, {"PathIsClosed", "1"}}));
    EXPECT_EQ(object.mConstraintType, InteractiveObject::CONSTRAINT_PATH);
    // The second point (4, 1) times the scale (2, 1) is (8, 1), and adding the position (10, 0)
    // gives (18, 1).
    EXPECT_EQ(object.mPathPoints, (std::vector<Vector2>{Vector2(10, 0), Vector2(18, 1)}));
    EXPECT_TRUE(object.mPathIsClosed);

    InteractiveObject both;
    both.setProperties(props({{"PinOffset", "0 1"}, {"PathPos0", "3 3"}, {"PathIsGlobal", "1"}}));
    EXPECT_EQ(both.mConstraintType, InteractiveObject::CONSTRAINT_PATH); // the path wins
    EXPECT_EQ(both.mPathPoints, (std::vector<Vector2>{Vector2(3, 3)}));
}

TEST_F(ObjectPropertiesTest, FlagsConversionsAndRefusedValues)
{
    // Each bad value fails for its own reason: no number at all, text after the number, a reach of
    // zero, not a number, and a ray count that is too large. Good values share the list to show
    // that a refusal does not stop other keys.
    object.setProperties(props({{"Draggable", "2"},
                                {"VacuumOn", "2"},
                                {"NoPulse", "1"},
                                {"IgnoreInEditorObjectSelect", "3"},
                                {"VelDamping", "fast"},
                                {"OmegaDamping", "0.5x"},
                                {"VacuumMaxD", "0"},
                                {"VacuumForce", "nan"},
                                {"VacuumNumRaycasts", "100000"},
                                {"VacuumCenterOffsetA", "1 2"},
                                {"Parent", "lever"}}));
    EXPECT_TRUE(object.mDraggable); // non-zero
    EXPECT_FALSE(object.mVacuumOn); // only 1
    EXPECT_FALSE(object.mIgnoreInEditorSelect);
    EXPECT_FALSE(object.mPulse);
    EXPECT_EQ(object.mParentName, "lever");
    // Refused values leave the members as they were.
    EXPECT_FLOAT_EQ(object.mVelocityDamping, 0.99f);
    EXPECT_FLOAT_EQ(object.mAngularDamping, 0.99f);
    EXPECT_FLOAT_EQ(object.mVacuumMaxDistance, 8.0f);
    EXPECT_FLOAT_EQ(object.mVacuumForce, 20.0f);
    EXPECT_EQ(object.mVacuumNumRaycasts, 10);
    // The vacuum keys still ask for a vacuum; offset A sets B too.
    EXPECT_EQ(object.mVacuumShape, InteractiveObject::VACUUM_REQUESTED);
    EXPECT_EQ(object.mVacuumCenterOffsetA, Vector2(1, 2));
    EXPECT_EQ(object.mVacuumCenterOffsetB, Vector2(1, 2));
    // Every key is kept as given.
    EXPECT_EQ(object.mProperties["VelDamping"].asString(), "fast");
}

TEST_F(ObjectPropertiesTest, ConversionsByName)
{
    struct Platinum
    {
        const char* text;
        int type;
    };
    for (const Platinum& c :
         {Platinum{"PLATINUM", 2}, Platinum{"Normal", 1}, Platinum{"", 3}, Platinum{"both", 3}, Platinum{"gold", 3}})
    {
        // Case does not matter here, and a name that is not known, such as "gold", gives 3, the
        // same as "both".
        EXPECT_EQ(InteractiveObject::strToPlatinumType(c.text), c.type) << c.text;
    }
    EXPECT_EQ(InteractiveObject::platinumTypeToStr(1), "normal");
    EXPECT_EQ(InteractiveObject::platinumTypeToStr(2), "platinum");
    EXPECT_EQ(InteractiveObject::platinumTypeToStr(7), "both");
    EXPECT_EQ(InteractiveObject::strToMoveEase("in"), InteractiveObject::MOVE_EASE_IN);
    EXPECT_EQ(InteractiveObject::strToMoveEase("out"), InteractiveObject::MOVE_EASE_OUT);
    EXPECT_EQ(InteractiveObject::strToMoveEase("both"), InteractiveObject::MOVE_EASE_BOTH);
    // Easing names, unlike platinum names, must match in case, so "In" means no easing.
    EXPECT_EQ(InteractiveObject::strToMoveEase("In"), InteractiveObject::MOVE_EASE_NONE);
    EXPECT_FLOAT_EQ(object.getTouchRadiusSlop(), 4.5f);
}

TEST_F(ObjectPropertiesTest, IgnoreVacuumCancelsARequestOrRemovesTheBuiltCone)
{
    const std::vector<Vector2> square{Vector2(0, 0), Vector2(0, 1), Vector2(1, 1), Vector2(1, 0)};
    // Requested by the defaults, cancelled by the level's list: never built.
    InteractiveObject cancelled;
    cancelled.mLocalShapes = {square};
    cancelled.updateShapes();
    cancelled.setProperties(props({{"VacuumOn", "1"}}));
    cancelled.setProperties(props({{"IgnoreVacuum", "1"}}));
    // With the request gone, building adds no polygon, so the index is -1 and the list still holds
    // just the square.
    cancelled._buildVaccuum();
    EXPECT_EQ(cancelled.mVacuumShape, -1);
    EXPECT_EQ(cancelled.mLocalShapes.size(), 1u);

    // Built, then removed; the file's own polygon stays.
    InteractiveObject built;
    built.mLocalShapes = {square};
    built.updateShapes();
    built.setProperties(props({{"VacuumOn", "1"}}));
    built._buildVaccuum();
    ASSERT_EQ(built.mVacuumShape, 1);
    built.setProperties(props({{"IgnoreVacuum", "1"}}));
    EXPECT_EQ(built.mVacuumShape, -1);
    ASSERT_EQ(built.mLocalShapes.size(), 1u);
    // The world list has to lose the cone as well as the local one, and the bounds below shrink
    // back to the square's corner at (1, 1).
    ASSERT_EQ(built.mWorldShapes.size(), 1u);
    EXPECT_EQ(built.mLocalShapes[0], square);
    EXPECT_EQ(built.mBounds.mMax, Vector2(1, 1));
}

} // namespace

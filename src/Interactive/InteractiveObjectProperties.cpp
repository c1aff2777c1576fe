// setProperties: the property keys of the object base, applied in a fixed
// order (a path given with a pin wins; the motor lists are sized by the path
// just read; "SwitchBehavior" "Gravity" uses the rotation speed just read).
// A key absent from the list leaves its member as it was, except the
// per-command motor lists, which every call builds afresh.

#include "Interactive/InteractiveObject.h"
#include "Interactive/PropertyReader.h"
#include "Math/MathConstants.h"

#include "World/LevelLimits.h"

#include <algorithm>
#include <string>

namespace Ondrel
{

using Kestovar::FloatRange;
using Kestovar::IntRange;
using Kestovar::PropertyList;
using Kestovar::Vector2;

namespace
{

using Kestovar::kDegreesToRadians;

// Vacuum angles and the ray count decide how many arc points the cone gets.
constexpr FloatRange VACUUM_ANGLE_RANGE = FloatRange::between(-720.0f, 720.0f);
constexpr IntRange VACUUM_RAYCAST_RANGE = IntRange::between(0, 1000);

// One of these keys is enough to request a vacuum. The base angle, the blow flag and the centre
// offsets are not among them, so given alone they are not read.
const char* const VACUUM_TRIGGER_KEYS[] = {"VacuumMaxD",     "VacuumForce",         "VacuumMaxForce",
                                           "VacuumOn",       "VacuumFriction",      "VacuumMinAngle",
                                           "VacuumMaxAngle", "VacuumRaycastOffset", "VacuumNumRaycasts"};

// Reads "<key>" into every entry and "<key>0", "<key>1", ... into single
// entries while those keys exist (and stay within the list).
template <class T, class Read>
void readMotorList(PropertyReader& in, const std::string& key, std::vector<T>& list, Read read)
{
    // The plain key fills the list first and the numbered keys then override single entries: with
    // three entries, 2 for all and 5 for number 1 give 2, 5, 2.
    T all{};
    if (read(key, all))
    {
        std::fill(list.begin(), list.end(), all);
    }
    // Ends at the first missing number, so with 0 and 2 given but not 1, entry 2 keeps the common
    // value. A numbered key that cannot be read leaves its entry alone, and the loop goes on.
    for (size_t n = 0; n < list.size() && in.has(key + std::to_string(n)); ++n)
    {
        T value{};
        if (read(key + std::to_string(n), value))
        {
            list[n] = value;
        }
    }
}

} // namespace

void InteractiveObject::setProperties(const PropertyList& properties)
{
    // Collects the lists of all calls, which the timers at the end need. The reader below sees
    // only the list of this call.
    mProperties.append(properties);
    PropertyReader in(properties, mFileName + " (object \"" + getName() + "\")");

    // General keys.
    in.read("Parent", mParentName);
    in.readFlag("Interactive", mInteractive);
    in.read("VelDamping", mVelocityDamping);
    in.read("OmegaDamping", mAngularDamping);
    in.read("MaxDragVelocity", mMaxDragVelocity, FloatRange::atLeast(0.0f));
    in.readFlag("Draggable", mDraggable);
    in.readFlag("Mute", mMute);
    bool noPulse = false;
    if (in.readFlag("NoPulse", noPulse))
    {
        // The key states the opposite of the member, so it goes through a local; without the key
        // mPulse keeps its value.
        mPulse = !noPulse;
    }

    // Pin.
    Vector2 pinOffset;
    if (in.read("PinOffset", pinOffset))
    {
        const Vector2 position = getWorldPosition();
        const Vector2& scale = getLocalScale();
        mConstraintType = CONSTRAINT_PIN;
        // The offset is scaled with the object and taken from its present position, so both must
        // be set before this runs. An object at (10, 0) with scale 2 and offset (0, 3) gets its
        // pin at (10, 6) and the arm (0, -6).
        mPinPosition = position + Vector2(scale.x * pinOffset.x, scale.y * pinOffset.y);
        mPinToObject = position - mPinPosition;
        mPinAngle = getLocalAngle();
        mPinAngleOffset = 0.0f;
        // Each new pin starts from limits of 90 degrees either way, which the two keys may then
        // replace. Without a pin offset in the same list, the limit keys are not read.
        mPinMinAngle = -90.0f * kDegreesToRadians;
        mPinMaxAngle = 90.0f * kDegreesToRadians;
        in.readDegrees("PinMinAngle", mPinMinAngle);
        in.readDegrees("PinMaxAngle", mPinMaxAngle);
    }

    // Path.
    bool pathIsGlobal = false;
    in.readFlag("PathIsGlobal", pathIsGlobal);
    if (in.has("PathPos0"))
    {
        // Points are relative to the object's position unless the path is global. The object's
        // scale applies to them in both cases.
        const Vector2 origin = pathIsGlobal ? Vector2::Zero : getWorldPosition();
        const Vector2 scale = getWorldScale();
        std::vector<Vector2> points;
        // The numbers must run without a gap, since the first missing one ends the path. A point
        // that cannot be read is skipped and the later ones move up.
        for (int n = 0; in.has("PathPos" + std::to_string(n)); ++n)
        {
            Vector2 value;
            if (in.read("PathPos" + std::to_string(n), value))
            {
                points.push_back(Vector2(scale.x * value.x, scale.y * value.y) + origin);
            }
        }
        // The old path and constraint stay if not a single point could be read.
        if (!points.empty())
        {
            mPathPoints = points;
            mConstraintType = CONSTRAINT_PATH;
        }
    }
    in.readFlag("PathIsClosed", mPathIsClosed);
    in.read("GravityScale", mGravityScale);
    in.readFlag("PopsBalloons", mPopsBalloons);
    in.readFlag("FluidsCollide", mFluidsCollide);

    // Motor: the per-command lists, one entry per path point plus one.
    const size_t commands = mPathPoints.size() + 1;
    mMotorMoveSpeeds.assign(commands, 1.0f);
    mMotorEases.assign(commands, MOVE_EASE_NONE);
    mMotorWaitTimes.assign(commands, 0.0f);
    mMotorTurnSpeeds.assign(commands, 0.0f);
    mMotorWaitTurns.assign(commands, 0.0f);
    readMotorList(in, "MotorMoveSpeed", mMotorMoveSpeeds,
                  [&](const std::string& key, float& out) { return in.read(key, out); });
    readMotorList(in, "MotorEase", mMotorEases, [&](const std::string& key, int& out) {
        std::string text;
        if (!in.read(key, text))
        {
            return false;
        }
        out = strToMoveEase(text);
        return true;
    });
    // A time of zero means no wait, since the motor stops at a point only for times above zero.
    readMotorList(in, "MotorWaitTime", mMotorWaitTimes,
                  [&](const std::string& key, float& out) { return in.read(key, out, FloatRange::atLeast(0.0f)); });
    readMotorList(in, "MotorTurnSpeed", mMotorTurnSpeeds,
                  [&](const std::string& key, float& out) { return in.readDegrees(key, out); });
    readMotorList(in, "MotorWaitTurn", mMotorWaitTurns,
                  [&](const std::string& key, float& out) { return in.readDegrees(key, out); });
    in.readFlag("MotorOn", mMotorOn);
    in.readFlag("MotorPingPong", mMotorPingPong);
    in.read("GearIndex", mGearIndex);
    in.readDegrees("DegreesPerSecond", mRotationSpeed);
    std::string behaviour;
    // Each of the three behaviours starts the motor whatever the motor flag above said; setMotorOn
    // then only pauses it or changes its direction.
    if (in.read("SwitchBehavior", behaviour))
    {
        if (behaviour == "ReverseDirection")
        {
            mSwitchBehavior = SWITCH_REVERSE;
            mMotorOn = true;
        }
        else if (behaviour == "Pause")
        {
            mSwitchBehavior = SWITCH_PAUSE;
            mMotorOn = true;
        }
        else if (behaviour == "Gravity")
        {
            mSwitchBehavior = SWITCH_GRAVITY;
            mMotorOn = true;
            // The object starts out turning back, so it rests at its base angle until a switch
            // drives it the other way.
            mRotationDirection = -1.0f;
            float maxRelative = 0.0f;
            if (in.readDegrees("MaxRelativeAngle", maxRelative))
            {
                // Takes the sign of the rotation speed, because _updateMotor adds this to the base
                // angle: 45 degrees with a speed of -90 is stored as -45.
                mMaxRelativeAngle = maxRelative * (mRotationSpeed < 0.0f ? -1.0f : 1.0f);
            }
        }
    }
    in.readFlag("ClearMaterialGrid", mClearMaterialGrid);
    // Applies to a motor that this list does not make a rotating or switched one. It must follow
    // the path and the motor lists, because the command's duration is worked out from them.
    if (mMotorOn && !in.has("DegreesPerSecond") && !in.has("SwitchBehavior"))
    {
        _inferMotorPosition();
    }

    // Vacuum.
    int ignoreVacuum = 0;
    if (in.read("IgnoreVacuum", ignoreVacuum) && ignoreVacuum == 1)
    {
        // Only a vacuum that is already built has a polygon to remove. The local and world lists
        // must shrink together, as their indexes match.
        if (mVacuumShape >= 0 && mVacuumShape != VACUUM_REQUESTED)
        {
            // The vacuum polygon is always the last.
            mLocalShapes.pop_back();
            mWorldShapes.pop_back();
            mVacuumRayCount = 0;
            mVacuumCenterCount = 0;
            mVacuumDrawPositions.clear();
            mVacuumDrawUVs.clear();
            mVacuumDrawColors.clear();
            // Cleared before the shapes are updated, so that no index still points at the removed
            // polygon.
            mVacuumShape = -1;
            _updateGlobalShape(true);
        }
        // Also withdraws a vacuum that was requested but has no polygon yet.
        mVacuumShape = -1;
    }
    else
    {
        bool triggered = false;
        for (const char* key : VACUUM_TRIGGER_KEYS)
        {
            triggered = triggered || in.has(key);
        }
        if (triggered)
        {
            in.read("VacuumMaxD", mVacuumMaxDistance, LEVEL_REACH_RANGE);
            in.read("VacuumMinAngle", mVacuumMinAngle, VACUUM_ANGLE_RANGE);
            in.read("VacuumMaxAngle", mVacuumMaxAngle, VACUUM_ANGLE_RANGE);
            in.read("VacuumForce", mVacuumForce, FloatRange::atLeast(0.0f));
            in.read("VacuumMaxForce", mVacuumMaxForce, FloatRange::atLeast(0.0f));
            in.read("VacuumBaseAngle", mVacuumBaseAngle, VACUUM_ANGLE_RANGE);
            in.readFlagOne("VacuumOn", mVacuumOn);
            in.readFlagOne("VacuumBlows", mVacuumBlows);
            if (in.read("VacuumCenterOffsetA", mVacuumCenterOffsetA))
            {
                // Offset A alone sets both centres to the same point; offset B, read afterwards,
                // can move the second one away.
                mVacuumCenterOffsetB = mVacuumCenterOffsetA;
            }
            in.read("VacuumCenterOffsetB", mVacuumCenterOffsetB);
            in.read("VacuumFriction", mVacuumFriction);
            in.read("VacuumRaycastOffset", mVacuumRaycastOffset);
            in.read("VacuumNumRaycasts", mVacuumNumRaycasts, VACUUM_RAYCAST_RANGE);
            // An existing polygon keeps its index; only an object without a vacuum is marked as
            // requesting one.
            if (mVacuumShape == -1)
            {
                mVacuumShape = VACUUM_REQUESTED;
            }
        }
    }

    // The vacuum's schedule: "Timer0", "Timer1", ... each "on duration". It
    // is built from every timer key given so far (the definition's defaults
    // overlaid key by key by the level's), so that applying a list again
    // does not add its entries twice.
    if (in.has("Timer0"))
    {
        PropertyReader merged(mProperties, mFileName + " (object \"" + getName() + "\")");
        mTimers.clear();
        for (int n = 0; merged.has("Timer" + std::to_string(n)); ++n)
        {
            Vector2 value;
            if (merged.read("Timer" + std::to_string(n), value, FloatRange::atLeast(0.0f)))
            {
                TimerSetting timer;
                // The first number is the on state and the second the length: a value of 1 and 2.5
                // keeps the entry on for 2.5 seconds.
                timer.mOn = value.x > 0.5f;
                timer.mDuration = value.y;
                mTimers.push_back(timer);
            }
        }
        // A shorter schedule may leave the running index past its end, and update uses that index
        // unchecked. If the index still fits, the schedule goes on from where it was.
        if (mTimerIndex >= int(mTimers.size()))
        {
            mTimerIndex = 0;
            mTimerElapsed = 0.0f;
        }
    }

    std::string platinum;
    if (in.read("PlatinumType", platinum))
    {
        mPlatinumType = strToPlatinumType(platinum);
    }
    in.readFlagOne("IgnoreInEditorObjectSelect", mIgnoreInEditorSelect);
}

} // namespace Ondrel

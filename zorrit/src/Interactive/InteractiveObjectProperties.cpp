// setProperties: the property keys of the object base, applied in a fixed
// order (a path given after a pin wins; the motor lists are sized by the
// path; "SwitchBehavior" "Gravity" uses the rotation speed just read). A key
// absent from the list leaves its member as it was, except the per-point
// motor lists, which every call builds afresh from its own keys.

#include "Interactive/InteractiveObject.h"

#include "GameKit/PropertyReader.h"

#include "Graphics/Sprite.h"
#include "Math/MathConstants.h"
#include "Utilities/Logger.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <sstream>
#include <string>

namespace Zorrit
{

using GameKit::PropertyReader;
using Kestovar::PropertyList;
using Kestovar::Vector2;

namespace
{

// The default swing limit to either side of the rest angle, 90 degrees in radians.
constexpr float QUARTER_TURN = 1.5707964f;

// One of these keys is enough to ask for a vacuum. VacuumBlows, VacuumBaseAngle and the centre
// offsets are not among them, so on their own they are not read.
const char* const VACUUM_TRIGGER_KEYS[] = {"VacuumMaxD",     "VacuumForce",    "VacuumMaxForce", "VacuumOn",
                                           "VacuumFriction", "VacuumMinAngle", "VacuumMaxAngle", "VacuumRaycastOffset"};

// Reads "<key>" into every entry, then "<key>0", "<key>1", ... into single
// entries until a number is missing or the list is full; `scale` converts.
void readMotorList(PropertyReader& in, const std::string& key, std::vector<float>& list, float scale)
{
    float all = 0.0f;
    if (in.read(key, all))
    {
        std::fill(list.begin(), list.end(), all * scale);
    }
    // Numbering has to start at 0 without gaps. With three entries, "<key>" 2, "<key>0" 3 and
    // "<key>1" 5 the list becomes 3, 5, 2. A numbered key that is present but cannot be read
    // leaves its entry and the loop goes on.
    for (size_t n = 0; n < list.size() && in.has(key + std::to_string(n)); ++n)
    {
        float value = 0.0f;
        if (in.read(key + std::to_string(n), value))
        {
            list[n] = value * scale;
        }
    }
}

// One "%i" integer: decimal, hexadecimal after 0x, octal after a leading 0.
bool readInteger(const std::string& text, int& out)
{
    // strtol reports overflow through errno and does not clear it on success, so an old error
    // would otherwise reject a good number.
    errno = 0;
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 0);
    // The whole text must be a number: "0x10" gives 16 and "010" gives 8, while "12a" and an empty
    // text are refused. The int limits matter where long is wider than int. On failure `out` is
    // left untouched.
    if (end == text.c_str() || *end != '\0' || errno != 0 || value < INT_MIN || value > INT_MAX)
    {
        return false;
    }
    out = int(value);
    return true;
}

} // namespace

// Runs of white space count as one separator, so blank text gives an empty list and no empty words
// come out.
std::vector<std::string> InteractiveObject::splitWords(const std::string& text)
{
    std::istringstream in(text);
    std::vector<std::string> out;
    std::string word;
    while (in >> word)
    {
        out.push_back(word);
    }
    return out;
}

void InteractiveObject::setProperties(const PropertyList& properties)
{
    mProperties.append(properties);
    const std::string where = mFileName + " (object \"" + getName() + "\")";
    // The reader sees this call's list and not the accumulated mProperties, so keys from earlier
    // calls are not applied a second time.
    PropertyReader in(properties, where);

    in.read("Parent", mParentName);
    in.readFlag("Interactive", mInteractive);
    in.read("VelDamping", mVelDamping);
    in.read("OmegaDamping", mOmegaDamping);
    in.read("MaxDragVelocity", mMaxDragVelocity, Kestovar::FloatRange::atLeast(0.0f));
    in.readFlag("Draggable", mDraggable);
    in.readFlag("Mute", mMute);
    int noPulse = 0;
    if (in.read("NoPulse", noPulse))
    {
        // The key is a negation: 0 turns the pulse on and another number turns it off.
        mPulse = noPulse == 0;
    }

    // Pin.
    Vector2 pinOffset;
    if (in.read("PinOffset", pinOffset))
    {
        const Vector2 scale = getLocalScale();
        const Vector2 position = getWorldPosition();
        // The position, scale and angle of the object must already be set. An object at (100, 50)
        // with scale 2 and an offset of (0, 10) gets its pin at (100, 70), and mPinOffset, which
        // points from the pin back to the object, is (0, -20).
        mPinPosition = position + Vector2(scale.x * pinOffset.x, scale.y * pinOffset.y);
        mPinOffset = position - mPinPosition;
        // The present angle becomes the rest angle, and _applyConstraints adds the swing to it, so
        // both limits are relative to how the object hangs now.
        mPinRestAngle = getLocalAngle();
        mPinAngle = 0.0f;
        // The defaults go in before the reads, so a limit whose key is absent is a quarter turn
        // and not a value from an earlier call.
        mPinMinAngle = -QUARTER_TURN;
        mPinMaxAngle = QUARTER_TURN;
        in.readDegrees("PinMinAngle", mPinMinAngle);
        in.readDegrees("PinMaxAngle", mPinMaxAngle);
        mConstraintMode = CONSTRAINT_PIN;
    }

    // Path: relative to the object unless global, read up to the first gap.
    int pathIsGlobal = 0;
    in.read("PathIsGlobal", pathIsGlobal);
    if (in.has("PathPos0"))
    {
        // With the object at (100, 50) and scale 2, the point (10, 0) becomes (120, 50). A global
        // path drops the base but is still multiplied by the scale.
        const Vector2 base = pathIsGlobal != 0 ? Vector2::Zero : getWorldPosition();
        const Vector2 scale = getWorldScale();
        std::vector<Vector2> path;
        for (int k = 0; in.has("PathPos" + std::to_string(k)); ++k)
        {
            Vector2 p;
            in.read("PathPos" + std::to_string(k), p);
            path.push_back(base + Vector2(scale.x * p.x, scale.y * p.y));
        }
        mPath = path;
        mConstraintMode = CONSTRAINT_PATH;
    }
    in.readFlag("PathIsClosed", mPathClosed);
    in.read("GravityScale", mGravityScale);
    in.readFlag("PopsBalloons", mPopsBalloons);
    in.readFlag("FluidsCollide", mFluidsCollide);

    // Motor lists: one entry per path point and one more, rebuilt on every
    // call from this list's keys only.
    const size_t entries = mPath.size() + 1;
    // Without keys of their own the commands move at speed 1, do not wait and do not turn.
    mMotorMoveSpeeds.assign(entries, 1.0f);
    mMotorWaitTimes.assign(entries, 0.0f);
    mMotorTurnSpeeds.assign(entries, 0.0f);
    mMotorWaitTurns.assign(entries, 0.0f);
    readMotorList(in, "MotorMoveSpeed", mMotorMoveSpeeds, 1.0f);
    readMotorList(in, "MotorWaitTime", mMotorWaitTimes, 1.0f);
    // Turns are given in degrees and stored in radians, because _applyCommand adds them straight
    // to the local angle.
    readMotorList(in, "MotorTurnSpeed", mMotorTurnSpeeds, Kestovar::kDegreesToRadians);
    readMotorList(in, "MotorWaitTurn", mMotorWaitTurns, Kestovar::kDegreesToRadians);
    in.readFlag("MotorPingPong", mMotorPingPong);
    in.read("GearIndex", mGearIndex);
    in.readDegrees("DegreesPerSecond", mRotationSpeed);

    std::string behaviour;
    if (in.read("SwitchBehavior", behaviour))
    {
        if (behaviour == "ReverseDirection")
        {
            mSwitchBehavior = SWITCH_REVERSE;
            mMotorRunning = true;
        }
        else if (behaviour == "Pause")
        {
            mSwitchBehavior = SWITCH_PAUSE;
            mMotorRunning = true;
        }
        else if (behaviour == "Gravity")
        {
            mSwitchBehavior = SWITCH_GRAVITY;
            mMotorRunning = true;
            // Until a switch comes on, the factor -1 turns the object back towards its rest angle;
            // setMotorOn changes it to 1 to drive it to the maximum.
            mRotationFactor = -1.0f;
            float maxRelative = 0.0f;
            if (in.readDegrees("MaxRelativeAngle", maxRelative))
            {
                // The maximum takes the sign of the speed: -90 degrees per second with a maximum
                // of 30 stores -30, so that rest plus maximum lies on the side the motor turns to.
                mMaxRelativeAngle = mRotationSpeed < 0.0f ? -maxRelative : maxRelative;
            }
        }
    }
    in.readFlag("ClearMaterialGrid", mClearMaterialGrid);
    // The path may have just been replaced under a running motor, so its command is chosen again
    // from where the object stands. The motor lists have to be rebuilt by now, since _applyCommand
    // reads speeds and waits from them.
    if (mMotorRunning && !in.has("DegreesPerSecond") && !in.has("SwitchBehavior"))
    {
        _inferMotorPosition();
    }

    // Vacuum.
    bool ignoreVacuum = false;
    in.readFlagOne("IgnoreVacuum", ignoreVacuum);
    if (ignoreVacuum)
    {
        // Only a built cone is a shape to take away; a requested one is
        // simply not built.
        if (hasVacuum() && !mShapes.empty())
        {
            // Popping the last entry relies on the cone being the last polygon and on both lists
            // having the same length. A polygon added behind the cone would be removed in its
            // place.
            mShapes.pop_back();
            mGlobalShapes.pop_back();
        }
        mVacuumShape = -1;
    }
    else if (std::any_of(std::begin(VACUUM_TRIGGER_KEYS), std::end(VACUUM_TRIGGER_KEYS),
                         [&](const char* key) { return in.has(key); }))
    {
        in.read("VacuumMaxD", mVacuumMaxDistance, Kestovar::FloatRange::above(0.0f));
        in.read("VacuumMinAngle", mVacuumMinAngle);
        in.read("VacuumMaxAngle", mVacuumMaxAngle);
        in.read("VacuumForce", mVacuumForce);
        in.read("VacuumMaxForce", mVacuumMaxForce);
        in.read("VacuumBaseAngle", mVacuumBaseAngle);
        bool vacuumOn = false;
        if (in.readFlagOne("VacuumOn", vacuumOn))
        {
            mVacuumOn = vacuumOn;
            if (vacuumOn && mFanCallback)
            {
                VacuumCallbackParameters state;
                state.mObject = this;
                state.mValue = 1;
                state.mOn = true;
                mFanCallback->invoke(&state);
            }
        }
        in.readFlagOne("VacuumBlows", mVacuumBlows);
        if (in.read("VacuumCenterOffsetA", mVacuumCenterOffsetA))
        {
            // A is copied before B is read, so A alone sets both: A = 5 gives 5 and 5, and A = 5
            // with B = 3 gives 5 and 3.
            mVacuumCenterOffsetB = mVacuumCenterOffsetA;
        }
        in.read("VacuumCenterOffsetB", mVacuumCenterOffsetB);
        in.read("VacuumFriction", mVacuumFriction);
        in.read("VacuumRaycastOffset", mVacuumRaycastOffset);
        // A cone that is already built keeps its index here; just the "none" mark -1 is turned
        // into a request.
        if (mVacuumShape == -1)
        {
            mVacuumShape = VACUUM_REQUESTED;
        }
    }

    // Timer schedule, up to the first gap.
    for (int k = 0; in.has("Timer" + std::to_string(k)); ++k)
    {
        // x is the on flag and y the duration: (1, 2.5) means on for 2.5. Entries are appended, so
        // a second call with timers lengthens the schedule instead of replacing it.
        Vector2 entry;
        if (in.read("Timer" + std::to_string(k), entry))
        {
            addTimeQueueEntry(entry.x > 0.5f, entry.y);
        }
    }

    bool motorOn = false;
    if (in.readFlag("MotorOn", motorOn))
    {
        // Comes after the switch behaviour, the path lists and the vacuum keys, because setMotorOn
        // acts on all three. It also counts as one switch call in mMotorOnCount.
        setMotorOn(motorOn);
    }
    in.readFlagOne("IgnoreInEditorObjectSelect", mIgnoreInEditorObjectSelect);

    // Pumps: sprites that pulse on a node of their own.
    std::string pumpIndices;
    if (in.read("PumpIndices", pumpIndices))
    {
        const std::vector<std::string> indices = splitWords(pumpIndices);
        for (size_t i = 0; i < indices.size(); ++i)
        {
            int k = -1;
            if (!readInteger(indices[i], k))
            {
                Kestovar::Logger::printf("ZQJ", Kestovar::Logger::Error, "%s: pump index \"%s\" is not a number\n",
                                         where.c_str(), indices[i].c_str());
                continue;
            }
            // The offset and background keys are numbered by the place in the list, not by the
            // sprite. A word that was skipped still uses up its number: in "3 x 5" sprite 5 reads
            // PumpOffset2.
            Vector2 offset;
            in.read("PumpOffset" + std::to_string(i), offset);
            int isBackground = 0;
            in.read("PumpIsBG" + std::to_string(i), isBackground);
            const bool background = isBackground == 1 && k >= 0;
            std::vector<SpriteInfo>& list = background ? mBackgroundSprites : mForegroundSprites;
            if (k < 0 || size_t(k) >= list.size())
            {
                Kestovar::Logger::printf("ZQJ", Kestovar::Logger::Error, "%s: pump sprite %d does not exist\n",
                                         where.c_str(), k);
                continue;
            }
            Kestovar::Sprite* sprite = list[size_t(k)].mSprite;
            // A sprite moved onto a pump node no longer has this object as its parent. The test
            // keeps a repeated index or a second call from wrapping it twice.
            if (sprite->getParent() != this)
            {
                continue; // already pumped
            }
            // The world position is taken before the sprite changes parents, so that it can be put
            // back in the same place afterwards.
            const Vector2 spriteWorld = sprite->getWorldPosition();
            auto* node = new Kestovar::Node("PumpOffsetNode", -1);
            node->setLocalPosition(offset);
            node->setLocalAngle(0.0f);
            node->setLocalScale(Vector2::One);
            removeChild(sprite);
            addChild(node);
            node->addChild(sprite);
            // The node must already hang under this object, or its inverse transform would ignore
            // the object's own. In an unscaled, unturned object a sprite at (30, 0) with offset
            // (10, 0) ends up at (20, 0) under the node, and the pulse scales it about (10, 0).
            sprite->setLocalPosition(node->inverseTransformPoint(spriteWorld));
            (background ? mBackgroundPumps : mPumps).push_back(PumpInfo{node});
        }
    }

    std::string touchSprites;
    if (in.read("TouchSprites", touchSprites))
    {
        for (const std::string& word : splitWords(touchSprites))
        {
            int k = 0;
            if (readInteger(word, k))
            {
                // The index is not checked against the sprite list here; the touch handlers do
                // that when they use it. Words that are not integers are dropped without a
                // message.
                mTouchSprites.insert(k);
            }
        }
    }
}

void InteractiveObject::addTimeQueueEntry(bool on, float duration)
{
    TimerSetting setting;
    setting.mOn = on;
    setting.mDuration = duration;
    mTimers.push_back(setting);
    // The first entry takes effect at once, since the schedule starts on it and nothing has to
    // elapse before it. Later entries leave the state alone.
    if (mTimers.size() == 1)
    {
        mActive = on;
    }
}

} // namespace Zorrit

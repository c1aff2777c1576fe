// The per-step update: gravity, the timer schedule, dragging, the rotation
// and path motors, the pin and path constraints, the pumps and the motor
// sound; and the touch handling that drives dragging.

#include "Interactive/InteractiveObject.h"

#include "GameKit/ObjectMotion.h"

#include "Graphics/Sprite.h"
#include "Math/MathConstants.h"
#include "Sound/SoundManager.h"
#include "Utilities/VectorTools.h"

#include <algorithm>
#include <cmath>

namespace Zorrit
{

using Kestovar::Vector2;
namespace ObjectMotion = GameKit::ObjectMotion;

namespace
{

// Both thresholds are in radians, like the angles in _updateMotor: 5 degrees is 5 * pi / 180 =
// 0.0872665. They decide whether an arrival is worth a sound.
constexpr float FIVE_DEGREES = 0.0872665f;
constexpr float HALF_DEGREE = 0.00872665f;
// The knock of a motor arriving at the end of its path.
constexpr int ARRIVAL_SOUND_GROUP = 111;
// A command rate that completes the command in the next step (a zero
// duration: zero speed, zero wait or no distance).
constexpr float INSTANT = -1.0f;

// A negative index or one past the end gives the fallback, so a motor list shorter than the path
// still yields a usable command. The sign is tested before the cast, since a negative int would
// become a huge size_t.
template <class T>
T entry(const std::vector<T>& list, int index, T fallback)
{
    return index >= 0 && size_t(index) < list.size() ? list[size_t(index)] : fallback;
}

} // namespace

// The order matters. Velocity is settled first (gravity, then drag) and integrated, the motor may
// then overwrite the pose, and the constraints have the last word on it. The world polygons are
// rebuilt after that, so they match the final pose of the step.
void InteractiveObject::update(float dt)
{
    mVacuumTime += dt;
    mElapsedTime += dt;

    // A running motor places the object itself, so the velocity is cleared and no fall builds up
    // that would be released when the motor stops.
    if (mMotorRunning)
    {
        mVelocity = Vector2::Zero;
    }
    else
    {
        mVelocity += mGravityDirection * (ZC::GRAVITY_MAG * mGravityScale * dt);
    }

    if (!mTimers.empty())
    {
        mTimerClock += dt;
        const float duration = mTimers[size_t(mTimerIndex)].mDuration;
        if (mTimerClock > duration)
        {
            // Subtracting the duration instead of zeroing the clock carries the overshoot into the
            // next entry: a clock of 2.05 against a duration of 2 leaves 0.05. One entry at most
            // is passed per step, and the modulo restarts the schedule after the last.
            mTimerClock -= duration;
            mTimerIndex = (mTimerIndex + 1) % int(mTimers.size());
        }
    }

    // The drag is expressed as a velocity, so the object still passes through the integration and
    // the constraints below. A dt of zero is excluded because the distance is divided by it.
    if (mDraggable && mDragging && dt > 0.0f)
    {
        Vector2 v = (mDragTarget - getWorldPosition()) / dt;
        const float speed = v.length();
        if (speed > mMaxDragVelocity && speed > 1e-8f)
        {
            v *= mMaxDragVelocity / speed;
        }
        // The step covers nine tenths of what the cap allows. With dt 0.02 and the target 10 away,
        // the speed 500 becomes 450 and the object moves 9. With a cap of 200 it becomes 180 and
        // the object moves 3.6.
        mVelocity = v * 0.9f;
    }

    if (mVelocity != Vector2::Zero)
    {
        setLocalPosition(getLocalPosition() + mVelocity * dt);
    }
    if (mAngularVelocity != 0.0f)
    {
        setLocalAngle(getLocalAngle() + mAngularVelocity * dt);
    }

    _updateMotor(dt);
    _applyConstraints();
    _updateGlobalShape(false);
    _updateVacuum();

    // Damping is a factor per step and is not scaled by dt. It comes after the integration, so
    // this step moved at the undamped speed and the next one starts from the reduced one.
    mVelocity *= mVelDamping;
    mAngularVelocity *= mOmegaDamping;

    for (SpriteInfo& info : mForegroundSprites)
    {
        info.mSprite->update(dt);
    }
    for (SpriteInfo& info : mBackgroundSprites)
    {
        info.mSprite->update(dt);
    }

    const Vector2 position = getWorldPosition();
    if (mMotorSound && !mMute && mMotorSound->getState() == Kestovar::SoundEffectInstance::Playing)
    {
        // The pitch rises with the distance covered since the previous step and stays between 1
        // and 1.5. mLastWorldPosition must therefore not be refreshed until the end of the method.
        mMotorSound->setPitch(1.0f + std::min(0.5f, (position - mLastWorldPosition).length()));
    }

    if (mActive)
    {
        for (const std::vector<PumpInfo>* pumps : {&mPumps, &mBackgroundPumps})
        {
            for (size_t i = 0; i < pumps->size(); ++i)
            {
                // Successive pumps are a quarter cycle apart, and x grows while y shrinks. At time
                // 0 pump 0 has scale (1, 1) and pump 1 has (1.2, 0.8). The index restarts for the
                // background list, so pumps of equal index in both lists move together.
                const float s = 0.2f * std::sin(float(i) * Kestovar::kPi * 0.5f + 10.0f * mVacuumTime);
                (*pumps)[i].mNode->setLocalScale(Vector2(1.0f + s, 1.0f - s));
            }
        }
    }

    if (mVacuumOn && mFanParticleCallback)
    {
        // The state lives on the stack for this one call, so a callback must not keep the pointer.
        VacuumCallbackParameters state;
        state.mObject = this;
        state.mValue = 1;
        mFanParticleCallback->invoke(&state);
    }

    mLastWorldPosition = position;
    mLastAngle = getLocalAngle();
}

// --- Touches ---------------------------------------------------------------------

void InteractiveObject::handleTouchDown(const Vector2& position)
{
    if (!mDraggable)
    {
        return;
    }
    mDragging = true;
    mDragMoved = false;
    // Keeping the distance between finger and object stops the object from jumping to centre
    // itself under the finger. The target is the present position, so nothing moves until the
    // finger does.
    mDragOffset = position - getWorldPosition();
    mDragTarget = getWorldPosition();
    mVelocity = Vector2::Zero;
    for (int k : mTouchSprites)
    {
        // setProperties stores the touch indices without checking them against the sprite list, so
        // the range is tested here and an index with no sprite is passed over.
        if (k >= 0 && size_t(k) < mForegroundSprites.size())
        {
            mForegroundSprites[size_t(k)].mSprite->playAnimation("TOUCHED");
        }
    }
}

void InteractiveObject::handleTouchMoved(const Vector2& position, const Vector2&)
{
    if (!mDraggable || !mDragging)
    {
        return;
    }
    // From the second move on the object follows the finger. Say the object is at x = 8 and the
    // finger goes down at 10. A first move to 13 sets the offset to 5 and leaves the target at 8;
    // a move to 14 then gives the target 9.
    if (mDragMoved)
    {
        mDragTarget = position - mDragOffset;
        return;
    }
    // The first move re-anchors the grab where the finger is now.
    mDragMoved = true;
    mDragOffset = position - getWorldPosition();
    mDragTarget = getWorldPosition();
    mVelocity = Vector2::Zero;
}

void InteractiveObject::handleTouchUp(const Vector2&)
{
    if (!mDraggable)
    {
        return;
    }
    mDragging = false;
    // Clearing the velocity means a released object is not thrown with the speed of the drag.
    mVelocity = Vector2::Zero;
    for (int k : mTouchSprites)
    {
        if (k >= 0 && size_t(k) < mForegroundSprites.size())
        {
            mForegroundSprites[size_t(k)].mSprite->playAnimation("IDLE");
        }
    }
}

// --- Motors ---------------------------------------------------------------------

int InteractiveObject::_pathSegmentCount() const
{
    return ObjectMotion::pathSegmentCount(mPath.size(), mPathClosed);
}

// Several switches can hold one motor. An "on" call acts at once, while an "off" call changes the
// motor once the count is back to zero or below: after two "on" calls the first "off" leaves 1 and
// the motor as it was, and the second leaves 0 and switches it. What "on" means depends on the
// behaviour; for SWITCH_PAUSE it stops the motor.
void InteractiveObject::setMotorOn(bool on)
{
    mMotorOnCount += on ? 1 : -1;
    const bool noneLeft = mMotorOnCount <= 0;
    switch (mSwitchBehavior)
    {
        case SWITCH_PAUSE:
            if (on)
            {
                mRotationFactor = 0.0f;
                mMotorRunning = false;
            }
            else if (noneLeft)
            {
                mRotationFactor = 1.0f;
                mMotorRunning = true;
            }
            break;
        case SWITCH_REVERSE:
            if (on)
            {
                mRotationFactor = -1.0f;
            }
            else if (noneLeft)
            {
                mRotationFactor = 1.0f;
            }
            break;
        case SWITCH_GRAVITY:
            if (on)
            {
                mRotationFactor = 1.0f;
            }
            else if (noneLeft)
            {
                mRotationFactor = -1.0f;
            }
            break;
        default:
            if (on || noneLeft)
            {
                const bool wasRunning = mMotorRunning;
                mMotorRunning = on;
                // While the motor was off, gravity may have carried the object away from its
                // stored command, so the place on the path is looked up again. With no gravity
                // scale the stored command is resumed.
                if (on && !wasRunning && mGravityScale != 0.0f)
                {
                    _inferMotorPosition();
                }
                if (!on && wasRunning)
                {
                    stopSounds();
                }
            }
            break;
    }
    if (hasVacuum())
    {
        mVacuumOn = on;
        if (on)
        {
            // A countdown of zero lets _updateGlobalShape rebuild the cone from its full local
            // polygon, where it would otherwise keep the shortened arc.
            mVacuumOcclusionCountdown = 0;
        }
        mVacuumTime = 0.0f;
    }
    if (mGearIndex >= 0 && size_t(mGearIndex) < mForegroundSprites.size())
    {
        Kestovar::Sprite* gear = mForegroundSprites[size_t(mGearIndex)].mSprite;
        const char* animation = mMotorRunning ? "IDLE_ON" : "IDLE";
        const auto& current = gear->getCurrentAnimation();
        // The animation is started when it differs from the current one, so repeated calls do not
        // throw a turning gear back to its first frame. mMotorRunning is read after the switch
        // above has settled it.
        if (!current || current->getName() != animation)
        {
            gear->playAnimation(animation);
        }
    }
}

// Loads one command, either a wait at point `index` or a move along segment `index`, as a start
// pose, an end pose and a rate in fractions per second. _updateMotor then just interpolates. The
// start angle is the angle at the time of the call, so the previous command must have set its
// final angle before.
void InteractiveObject::_applyCommand(int index, bool wait)
{
    mMotorIndex = index;
    mMotorWaiting = wait;
    mMotorProgress = 0.0f;
    mMotorFromAngle = getLocalAngle();
    const auto rateFor = [](float duration) {
        // A command of no duration completes in the next step.
        return duration > 0.0f && std::isfinite(duration) ? 1.0f / duration : INSTANT;
    };
    if (wait)
    {
        // Equal start and end points hold the position during a wait, while the angle still turns
        // by the whole wait turn, however long the wait is.
        mMotorFrom = mMotorTo = ObjectMotion::pathPoint(mPath, index);
        mMotorToAngle = mMotorFromAngle + float(mMotorDirection) * entry(mMotorWaitTurns, index, 0.0f);
        mMotorRate = rateFor(entry(mMotorWaitTimes, index, 0.0f));
        return;
    }
    const Vector2& a = ObjectMotion::pathPoint(mPath, index);
    const Vector2& b = ObjectMotion::pathPoint(mPath, index + 1);
    mMotorFrom = mMotorDirection > 0 ? a : b;
    mMotorTo = mMotorDirection > 0 ? b : a;
    const Vector2 scale = getLocalScale();
    const Vector2 travel = mMotorTo - mMotorFrom;
    // Distance is measured in units of the object's own scale: a travel of 10 along x at scale 2
    // counts as 5, which at speed 1 takes 5 seconds and gives a rate of 0.2.
    const float distance = Vector2(travel.x / scale.x, travel.y / scale.y).length();
    const float speed = entry(mMotorMoveSpeeds, index, 1.0f);
    float duration = speed > 0.0f ? distance / speed : 0.0f;
    // A zero scale makes the distance infinite or not a number. It has to be caught before the
    // turn is computed, or the end angle would be ruined as well.
    if (!std::isfinite(duration))
    {
        duration = 0.0f;
    }
    mMotorRate = rateFor(duration);
    mMotorToAngle = mMotorFromAngle + float(mMotorDirection) * entry(mMotorTurnSpeeds, index, 0.0f) * duration;
}

// Waits and moves alternate where a wait time is set. Going forward, move 0 ends at point 1, so
// the index becomes 1 for the wait there and stays 1 for the move after it. Going backward, move 1
// ends at point 1, so the index stays 1 for the wait and drops to 0 for the next move.
void InteractiveObject::_goNextMotorCommand()
{
    const int lastSegment = _pathSegmentCount() - 1;
    int i = mMotorIndex;
    if (!mMotorWaiting && mMotorDirection > 0)
    {
        i += 1;
    }
    else if (mMotorWaiting && mMotorDirection < 0)
    {
        i -= 1;
    }
    i = std::max(0, std::min(i, lastSegment));
    bool wait = false;
    if (!mMotorWaiting)
    {
        wait = entry(mMotorWaitTimes, i, 0.0f) > 0.0f;
    }
    _applyCommand(i, wait);
}

void InteractiveObject::_inferMotorPosition()
{
    mMotorWaiting = false;
    float t = 0.0f;
    const int segment = ObjectMotion::nearestPathSegment(mPath, mPathClosed, getWorldPosition(), 99999.9f, t);
    if (segment < 0)
    {
        return;
    }
    if (segment == 0 && t < 0.0001f && entry(mMotorWaitTimes, 0, 0.0f) > 0.0f)
    {
        mMotorWaiting = true;
    }
    _applyCommand(segment, mMotorWaiting);
    // _applyCommand resets the progress to zero, so the place found on the segment has to be
    // stored after it.
    mMotorProgress = t;
}

void InteractiveObject::_updateMotor(float dt)
{
    if (!mMotorRunning)
    {
        return;
    }
    // A rotation speed takes precedence: both branches return, so an object that has one does not
    // follow its path.
    if (mRotationSpeed != 0.0f)
    {
        const float a = getLocalAngle() + mRotationSpeed * mRotationFactor * dt;
        if (mSwitchBehavior != SWITCH_GRAVITY)
        {
            setLocalAngle(a);
            return;
        }
        float d = a - mRestAngle;
        d = Kestovar::VectorTools::wrapAngle(d);
        // Multiplying by the sign of the speed lets one pair of limits serve both directions. With
        // speed below zero and a maximum of -30 degrees, an offset of -31 gives r = 31, which is
        // over 30, and the angle is held at rest - 30.
        const float r = d * (mRotationSpeed < 0.0f ? -1.0f : 1.0f);
        if (r > std::fabs(mMaxRelativeAngle))
        {
            setLocalAngle(mRestAngle + mMaxRelativeAngle);
        }
        else if (r < 0.0f)
        {
            setLocalAngle(mRestAngle);
        }
        else
        {
            setLocalAngle(a);
        }
        return;
    }

    if (mPath.empty())
    {
        return;
    }
    if (_pathSegmentCount() == 0)
    {
        // A path of one point holds the object there.
        setLocalPosition(mPath[0]);
        return;
    }
    if (mMotorIndex == -1)
    {
        _inferMotorPosition();
    }
    // Exact comparison works here because rateFor hands out this very constant, and its other
    // results are above zero.
    if (mMotorRate == INSTANT)
    {
        mMotorProgress = 1.0f;
    }
    else
    {
        const float progress = mMotorProgress + mMotorRate * dt;
        // The upper clamp gives exactly 1.0f, which the equality tests below depend on. A progress
        // that is not a number fails the comparison and becomes 0.
        mMotorProgress = progress > 0.0f ? std::min(1.0f, progress) : 0.0f;
    }

    const int lastSegment = _pathSegmentCount() - 1;
    const bool atEnd =
        mMotorProgress == 1.0f && !mMotorWaiting &&
        ((mMotorDirection == 1 && mMotorIndex == lastSegment) || (mMotorDirection == -1 && mMotorIndex == 0));
    if (atEnd && mMotorPingPong)
    {
        // At the start of the path, index 0 becomes -1 and the direction 1. _goNextMotorCommand
        // adds one, so point 0 or segment 0 comes next.
        mMotorIndex += mMotorDirection;
        mMotorDirection = -mMotorDirection;
        _goNextMotorCommand();
        return;
    }
    if (atEnd && mPathClosed)
    {
        // Here -1 is the step before segment 0, not the mark for a motor without a command.
        // _goNextMotorCommand replaces it at once, before the next step could test it.
        mMotorIndex = -1;
        _goNextMotorCommand();
        return;
    }
    if (atEnd)
    {
        const bool travelled =
            (mMotorTo - mMotorFrom).length() >= 1.0f || std::fabs(mMotorToAngle - mMotorFromAngle) >= FIVE_DEGREES;
        // Compares the pose from before the final placement, so it must stay ahead of the setters
        // below. An open path comes through here on each later step too, and this test keeps the
        // knock from sounding again while the object rests at its end.
        const bool away = (getWorldPosition() - mMotorTo).length() > 0.01f ||
                          std::fabs(getLocalAngle() - mMotorToAngle) > HALF_DEGREE;
        if (travelled && away)
        {
            Kestovar::SoundManager::getInstancePtr()->playSoundFromGroup(ARRIVAL_SOUND_GROUP, 1.0f, 1.0f);
        }
        setLocalPosition(mMotorTo);
        setLocalAngle(mMotorToAngle);
        return;
    }
    // The final pose is set before the next command is loaded, because _applyCommand takes its
    // start angle from the object.
    setLocalPosition(mMotorFrom + (mMotorTo - mMotorFrom) * mMotorProgress);
    setLocalAngle(mMotorFromAngle + (mMotorToAngle - mMotorFromAngle) * mMotorProgress);
    if (mMotorProgress == 1.0f)
    {
        _goNextMotorCommand();
    }
}

// --- Constraints -------------------------------------------------------------------

void InteractiveObject::_applyConstraints()
{
    if (mConstraintMode == CONSTRAINT_PIN)
    {
        const ObjectMotion::PinSwing swing =
            ObjectMotion::swingAboutPin(getWorldPosition(), mPinPosition, mPinOffset, mPinMinAngle, mPinMaxAngle);
        mPinAngle = swing.mAngle;
        setLocalPosition(mPinPosition + swing.mOffset);
        setLocalAngle(mPinRestAngle + mPinAngle);
        // The velocity is adjusted along with the pose; left as it was, gravity would go on
        // building up speed against the pin from step to step.
        mVelocity = ObjectMotion::velocityAroundPin(swing, mVelocity);
        return;
    }
    if (mConstraintMode != CONSTRAINT_PATH || mPath.empty())
    {
        return;
    }
    const ObjectMotion::PathHold hold = ObjectMotion::holdOnPath(mPath, mPathClosed, getWorldPosition(), true);
    setLocalPosition(hold.mPoint);
    mVelocity = ObjectMotion::velocityAlongPath(hold, mVelocity);
}

} // namespace Zorrit

// Motion of an object: gravity, dragging by a finger, the rotation motor and
// the path motor (moves and waits along a path of points, with eases and
// turns), pin and path constraints, and the motor's sounds.

#include "Interactive/InteractiveObject.h"

#include "Math/MathConstants.h"

#include "GameKit/ObjectMotion.h"

#include "Graphics/Sprite.h"
#include "Sound/SoundManager.h"
#include "Utilities/VectorTools.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Ondrel
{

using Kestovar::Vector2;

namespace
{

using Kestovar::kPi;
constexpr float FIVE_DEGREES = 0.0872665f;
constexpr float HALF_DEGREE = 0.0087266f;

// These values are compared with what the sound's getState returns, so they must keep to its
// numbering.
enum SoundState
{
    SOUND_PLAYING = 0,
    SOUND_PAUSED = 1,
    SOUND_STOPPED = 2
};

// An entry of a per-command list; the list's default where the index lies
// outside (a path changed under a running motor).
template <class T>
T entry(const std::vector<T>& list, int index, T fallback)
{
    return index >= 0 && size_t(index) < list.size() ? list[size_t(index)] : fallback;
}

} // namespace

// --- Update and dragging ------------------------------------------------------

void InteractiveObject::update(float dt)
{
    // This clock restarts at each setMotorOn call on an object with a built vacuum and times the
    // wind's fade. mLifeTime below runs on without a restart and scrolls the wind pattern.
    mVacuumTime += dt;
    mLifeTime += dt;

    if (mMotorOn)
    {
        // A running motor sets the position itself, so velocity left from gravity or an earlier
        // push is dropped at each update. A drag further down may still set a new one.
        mVelocity = Vector2::Zero;
    }
    else
    {
        mVelocity += mGravityDirection * (OndrelConstants::GRAVITY_MAG * mGravityScale * dt);
    }

    if (!mTimers.empty())
    {
        mTimerElapsed += dt;
        const float duration = mTimers[size_t(mTimerIndex)].mDuration;
        if (mTimerElapsed > duration)
        {
            // The excess carries over so the schedule does not drift: with a duration of 2, an
            // elapsed time of 2.1 leaves 0.1 for the next entry. At most one entry is passed in
            // each update, and the last is followed by the first.
            mTimerElapsed -= duration;
            mTimerIndex = (mTimerIndex + 1) % int(mTimers.size());
        }
    }

    if (mDraggable && mDragging && dt > 0.0f)
    {
        // The velocity that would reach the target within this step, capped at mMaxDragVelocity.
        // Taking 0.9 of it leaves a remainder: 10 units away with dt 0.1 gives 100, then 90, and
        // the object moves 9 if the cap allows. The dt test above prevents a division by zero.
        Vector2 velocity = (mDragTarget - getWorldPosition()) / dt;
        const float speed = velocity.length();
        if (speed > mMaxDragVelocity)
        {
            velocity.normalise();
            velocity *= mMaxDragVelocity;
        }
        mVelocity = velocity * 0.9f;
    }

    if (mVelocity != Vector2::Zero)
    {
        setLocalPosition(getLocalPosition() + mVelocity * dt);
    }
    if (mAngularVelocity != 0.0f)
    {
        setLocalAngle(getLocalAngle() + mAngularVelocity * dt);
    }

    // The order matters. Constraints come after the velocity step and the motor, so they have the
    // last word on the position; the world shapes are then updated from that position before the
    // vacuum runs.
    _updateMotor(dt);
    _applyConstraints();
    _updateGlobalShape(false);
    _updateVacuum();

    // Damping is applied once per update whatever dt is, and after the constraints have redirected
    // the velocity. A factor of 0.5 halves the velocity at each call.
    mVelocity *= mVelocityDamping;
    mAngularVelocity *= mAngularDamping;

    for (SpriteInfo& info : mSprites)
    {
        info.mSprite->update(dt);
    }
    for (SpriteInfo& info : mBackgroundSprites)
    {
        info.mSprite->update(dt);
    }

    const Vector2 position = getWorldPosition();
    if (mSound && !mMute && mSound->getState() == SOUND_PLAYING)
    {
        // The distance moved since the last update raises the pitch by at most half: 0.2 units
        // give 1.2, and 0.5 or more give 1.5. mPrevPosition may therefore only be overwritten
        // afterwards.
        mSound->setPitch(1.0f + std::min(0.5f, (position - mPrevPosition).length()));
    }
    mPrevPosition = position;
    mPrevAngle = getLocalAngle();
}

void InteractiveObject::handleTouchDown(const Vector2& position)
{
    if (!mDraggable)
    {
        return;
    }
    mDragging = true;
    mDragMoved = false;
    mDragOffset = position - getWorldPosition();
    // The target starts at the object's own position, so a touch that does not move holds the
    // object still.
    mDragTarget = getWorldPosition();
    mVelocity = Vector2::Zero;
}

void InteractiveObject::handleTouchMoved(const Vector2& position, const Vector2&)
{
    if (!mDraggable || !mDragging)
    {
        return;
    }
    if (!mDragMoved)
    {
        // The first move re-anchors the drag where the finger is now.
        mDragMoved = true;
        mDragOffset = position - getWorldPosition();
        mDragTarget = getWorldPosition();
        mVelocity = Vector2::Zero;
        return;
    }
    // Keeping the offset stops the object from jumping under the finger. An object at (10, 0) held
    // at (12, 0) has offset (2, 0), and moving the finger to (15, 0) makes the target (13, 0).
    mDragTarget = position - mDragOffset;
}

void InteractiveObject::handleTouchUp(const Vector2&)
{
    if (!mDraggable)
    {
        return;
    }
    mDragging = false;
    // The drag's velocity is dropped, so a released object is not thrown.
    mVelocity = Vector2::Zero;
}

// --- Motors --------------------------------------------------------------------

int InteractiveObject::_pathSegmentCount() const
{
    const int points = int(mPathPoints.size());
    if (points == 0)
    {
        return 0;
    }
    // Four points make three segments on an open path and four on a closed one, where the last
    // leads back to the start. A single point makes no segment when open.
    return mPathIsClosed ? points : points - 1;
}

// The path must have at least one point, since the index is reduced by the number of points.
const Vector2& InteractiveObject::_pathPoint(int index) const
{
    // Index n of a closed path is point 0 again.
    return mPathPoints[size_t(index) % mPathPoints.size()];
}

void InteractiveObject::_updateMotor(float dt)
{
    if (!mMotorOn)
    {
        return;
    }
    // Asks for a playing sound first, so a stopped or already paused one is left alone.
    const auto pauseSound = [this]() {
        if (mSound && !mMute && mSound->getState() == SOUND_PLAYING)
        {
            mSound->pause();
        }
    };
    const auto gearAndSound = [this, dt]() {
        if (mGearIndex >= 0 && size_t(mGearIndex) < mSprites.size())
        {
            Kestovar::Sprite* gear = mSprites[size_t(mGearIndex)].mSprite;
            // The gear turns a quarter turn per second, independent of how fast the motor moves
            // the object.
            gear->setLocalAngle(gear->getLocalAngle() + dt * kPi * 0.5f);
        }
        if (mSound && !mMute)
        {
            const int state = mSound->getState();
            if (state == SOUND_STOPPED)
            {
                mSound->play(1.0f);
            }
            else if (state == SOUND_PAUSED)
            {
                mSound->resume();
            }
        }
    };

    // A rotation speed other than zero takes the whole update, so the path motor below runs only
    // when it is zero.
    if (mRotationSpeed != 0.0f)
    {
        const float angle = getLocalAngle() + mRotationSpeed * mRotationDirection * dt;
        if (mSwitchBehavior == SWITCH_GRAVITY)
        {
            float d = angle - mBaseAngle;
            d = Kestovar::VectorTools::wrapAngle(d);
            // Flips the sign so that relative counts up in the direction of the rotation speed.
            // With a negative speed and a maximum of -45 degrees, an angle 50 degrees past the
            // base on the negative side gives 50, which exceeds 45, and the object stops at base
            // minus 45.
            const float relative = d * (mRotationSpeed < 0.0f ? -1.0f : 1.0f);
            if (relative > std::fabs(mMaxRelativeAngle))
            {
                setLocalAngle(mBaseAngle + mMaxRelativeAngle);
                pauseSound();
                return;
            }
            // Swinging back past the base ends there. At both stops the gear stands still and the
            // sound pauses, because the method returns before gearAndSound.
            if (relative < 0.0f)
            {
                setLocalAngle(mBaseAngle);
                pauseSound();
                return;
            }
        }
        setLocalAngle(angle);
        gearAndSound();
        return;
    }

    // Path motor. A path without a segment gives it nothing to do.
    if (_pathSegmentCount() == 0)
    {
        return;
    }
    // Command -1 means that none has been chosen yet, so the motor starts from the place on the
    // path nearest to the object.
    if (mMotorCommand == -1)
    {
        _inferMotorPosition();
    }
    float step = mMotorProgressRate * dt;
    if (std::isnan(step))
    {
        // An instant command (rate infinite) in a step of no time.
        step = 0.0f;
    }
    // The clamp gives exactly 1 at the end of a command, which the equality tests below rely on.
    mMotorProgress = std::clamp(mMotorProgress + step, 0.0f, 1.0f);

    const int lastSegment = _pathSegmentCount() - 1;
    // The trip ends with a finished move, not a wait, on the last segment going forward or on
    // segment 0 going back.
    const bool tripEnded =
        mMotorProgress == 1.0f && !mMotorWaiting &&
        ((mMotorDirection == 1 && mMotorCommand == lastSegment) || (mMotorDirection == -1 && mMotorCommand == 0));
    if (tripEnded)
    {
        if (mMotorPingPong)
        {
            // Steps the command past the end and then reverses. With three segments, command 2
            // becomes 3 going back, so _goNextMotorCommand looks at point 3 for a wait and
            // otherwise takes segment 2. At the other end 0 becomes -1 going forward, which leads
            // to point 0.
            mMotorCommand += mMotorDirection > 0 ? 1 : -1;
            mMotorDirection = -mMotorDirection;
            setLocalPosition(getLocalPosition());
            setLocalAngle(getLocalAngle());
            _goNextMotorCommand();
        }
        else if (mPathIsClosed)
        {
            // Going forward, _goNextMotorCommand adds one to this, so the next lap begins at point
            // 0 with its wait or with segment 0.
            mMotorCommand = -1;
            setLocalPosition(getLocalPosition());
            setLocalAngle(getLocalAngle());
            _goNextMotorCommand();
        }
        else
        {
            const bool travelled =
                (mMotorTo - mMotorFrom).length() >= 1.0f || std::fabs(mMotorAngleTo - mMotorAngleFrom) >= FIVE_DEGREES;
            const bool away = (getWorldPosition() - mMotorTo).length() > 0.01f ||
                              std::fabs(getLocalAngle() - mMotorAngleTo) > HALF_DEGREE;
            // The impact sounds only after a move of at least one unit or five degrees, and only
            // while the object is not yet at its target. Once it rests there, later updates find
            // the trip still ended but stay silent.
            if (travelled && away)
            {
                mImpactPosition = getWorldPosition();
                Kestovar::SoundManager::getInstancePtr()->playSoundFromGroup(111, 1.0f, 1.0f);
            }
            setLocalPosition(mMotorTo);
            setLocalAngle(mMotorAngleTo);
        }
    }
    else
    {
        const float t = mMotorProgress;
        bool eased = true;
        float e = t;
        float eAngle = t;
        // Each ease maps 0 to 1 onto 0 to 1. Halfway, at t = 0.5, ease in has covered about 0.29
        // of the way, ease out about 0.71 and both 0.5. An unknown ease leaves the object where it
        // is while the progress still runs.
        switch (mMotorEase)
        {
            case MOVE_EASE_NONE: break;
            case MOVE_EASE_IN: e = eAngle = 1.0f - std::cos(t * kPi * 0.5f); break;
            case MOVE_EASE_OUT: e = eAngle = std::sin(t * kPi * 0.5f); break;
            case MOVE_EASE_BOTH:
                e = 0.5f - 0.5f * std::cos(t * kPi);
                eAngle = 0.5f + 0.5f * std::sin(t * kPi - 1.5707958f);
                break;
            default: eased = false; break;
        }
        if (eased)
        {
            // Computed from the command's start each time, not added up, so errors do not
            // accumulate and any other movement in this update is overwritten.
            setLocalPosition(mMotorFrom + (mMotorTo - mMotorFrom) * e);
            setLocalAngle(mMotorAngleFrom + (mMotorAngleTo - mMotorAngleFrom) * eAngle);
        }
        if (mMotorProgress == 1.0f)
        {
            _goNextMotorCommand();
        }
    }

    // On a path the sound plays only for an object with a gear index, and it pauses in an update
    // where the trip has ended.
    if (mGearIndex < 0 || tripEnded)
    {
        pauseSound();
        return;
    }
    gearAndSound();
}

void InteractiveObject::_goNextMotorCommand()
{
    const int lastSegment = _pathSegmentCount() - 1;
    int i = mMotorCommand;
    if (mMotorWaiting)
    {
        // A wait at point i: forward travel moves on along segment i,
        // reverse travel along segment i - 1.
        if (mMotorDirection < 0)
        {
            i -= 1;
        }
        _applyCommand(std::clamp(i, 0, lastSegment), false);
        return;
    }
    // After a move: the point reached is i + 1 going forward and i going
    // back (at a ping-pong turn the command was moved one past the end, so
    // it names the turning point).
    if (mMotorDirection > 0)
    {
        i += 1;
    }
    // The upper limit is the number of points, not one less, because a closed path's end has that
    // index. Turning back there after four segments looks up the wait of point 4, separate from
    // that of point 0.
    const int point = std::clamp(i, 0, int(mPathPoints.size()));
    if (entry(mMotorWaitTimes, point, 0.0f) > 0.0f)
    {
        _applyCommand(point, true);
        return;
    }
    if (mMotorDirection < 0)
    {
        i -= 1;
    }
    _applyCommand(std::clamp(i, 0, lastSegment), false);
}

// The index names a point for a wait and a segment for a move. The turn starts from the object's
// present angle, while the start and end positions come from the path.
void InteractiveObject::_applyCommand(int index, bool waiting)
{
    mMotorCommand = index;
    mMotorWaiting = waiting;
    mMotorProgress = 0.0f;
    mMotorAngleFrom = getLocalAngle();
    if (waiting)
    {
        mMotorFrom = mMotorTo = _pathPoint(index);
        // The turn takes its sign from the direction, so travelling back undoes what travelling
        // forward turned.
        mMotorAngleTo = mMotorAngleFrom + float(mMotorDirection) * entry(mMotorWaitTurns, index, 0.0f);
        // The callers here wait only where the time is above zero, so the rate is finite: a wait
        // of 2 seconds gives 0.5 per second.
        mMotorProgressRate = 1.0f / entry(mMotorWaitTimes, index, 0.0f);
        mMotorEase = MOVE_EASE_NONE;
        return;
    }
    const Vector2& a = _pathPoint(index);
    const Vector2& b = _pathPoint(index + 1);
    mMotorFrom = mMotorDirection > 0 ? a : b;
    mMotorTo = mMotorDirection > 0 ? b : a;
    mMotorEase = entry(mMotorEases, index, int(MOVE_EASE_NONE));
    const Vector2& scale = getLocalScale();
    // The scale is divided out again because setProperties scaled the points, so speeds are in
    // unscaled units. An offset of 6 at scale 2 spans 12 in the world, but at speed 3 it still
    // takes 2 seconds.
    float duration =
        Vector2((b.x - a.x) / scale.x, (b.y - a.y) / scale.y).length() / entry(mMotorMoveSpeeds, index, 1.0f);
    // The stretch lets ease in and ease out peak at exactly the given speed, so 2 seconds become
    // about 3.14. Easing both ways doubles that to about 6.28, and its peak is half the given
    // speed.
    if (mMotorEase == MOVE_EASE_IN || mMotorEase == MOVE_EASE_OUT)
    {
        duration *= kPi * 0.5f;
    }
    else if (mMotorEase == MOVE_EASE_BOTH)
    {
        duration *= kPi;
    }
    // Zero length at zero speed gives no number; it is treated as a command that never ends, with
    // a rate of 0. Zero length at a normal speed gives an infinite rate instead and is done in the
    // first step that takes time.
    if (std::isnan(duration))
    {
        duration = std::numeric_limits<float>::infinity();
    }
    mMotorProgressRate = 1.0f / duration;
    // A command that never ends (speed 0) does not turn either.
    const float turn = std::isfinite(duration) ? entry(mMotorTurnSpeeds, index, 0.0f) * duration : 0.0f;
    mMotorAngleTo = mMotorAngleFrom + float(mMotorDirection) * turn;
}

void InteractiveObject::_inferMotorPosition()
{
    const int segments = _pathSegmentCount();
    if (segments == 0)
    {
        return;
    }
    mMotorWaiting = false;
    float bestT = 0.0f;
    const int bestSegment =
        std::max(0, GameKit::ObjectMotion::nearestPathSegment(mPathPoints, mPathIsClosed, getWorldPosition(),
                                                              99999.9f * 99999.9f, bestT));
    // At the very start of the path the wait of point 0 comes first, if it has one.
    if (bestSegment == 0 && bestT < 0.0001f && entry(mMotorWaitTimes, 0, 0.0f) > 0.0f)
    {
        mMotorWaiting = true;
    }
    _applyCommand(bestSegment, mMotorWaiting);
    // Must follow _applyCommand, which sets the progress back to zero.
    mMotorProgress = bestT;
}

void InteractiveObject::setMotorOn(bool on)
{
    // Several switches may drive one object, so requests are counted. Switching on takes effect at
    // once, but switching off acts only when none are left: two on and one off keep the motor as
    // it was.
    mMotorOnRequests += on ? 1 : -1;
    const bool noneLeft = mMotorOnRequests <= 0;
    switch (mSwitchBehavior)
    {
        // The sense is reversed here: setProperties starts the motor, a request stops it, and the
        // last release lets it run again.
        case SWITCH_PAUSE:
            if (on)
            {
                mRotationDirection = 0.0f;
                mMotorOn = false;
            }
            else if (noneLeft)
            {
                mRotationDirection = 1.0f;
                mMotorOn = true;
            }
            break;
        case SWITCH_REVERSE:
            if (on)
            {
                mRotationDirection = -1.0f;
            }
            else if (noneLeft)
            {
                mRotationDirection = 1.0f;
            }
            break;
        // The motor keeps running and only its direction changes: a request drives the object
        // towards its maximum angle, and the last release sends it back to the base angle.
        case SWITCH_GRAVITY:
            if (on)
            {
                mRotationDirection = 1.0f;
            }
            else if (noneLeft)
            {
                mRotationDirection = -1.0f;
            }
            break;
        default:
            if (on)
            {
                const bool wasOn = mMotorOn;
                mMotorOn = true;
                // With gravity the object may have left its place on the path while the motor was
                // off, so the command is chosen anew. Without gravity the motor goes on with the
                // command it stopped in.
                if (!wasOn && mGravityScale != 0.0f)
                {
                    _inferMotorPosition();
                }
            }
            else if (noneLeft)
            {
                const bool wasOn = mMotorOn;
                mMotorOn = false;
                // _updateMotor returns at once when the motor is off, so the sound has to be
                // paused here.
                if (wasOn && mSound && !mMute && mSound->getState() == SOUND_PLAYING)
                {
                    mSound->pause();
                }
            }
            break;
    }
    if (mVacuumShape >= 0 && mVacuumShape != VACUUM_REQUESTED)
    {
        // The vacuum follows each call directly, not the count of requests. Restarting its clock
        // begins the fade in or out that drawBackground shows.
        mVacuumOn = on;
        if (on)
        {
            mVacuumOcclusionCountdown = 0;
        }
        mVacuumTime = 0.0f;
    }
}

// --- Constraints ------------------------------------------------------------------

void InteractiveObject::_applyConstraints()
{
    if (mConstraintType == CONSTRAINT_PIN)
    {
        const GameKit::ObjectMotion::PinSwing swing = GameKit::ObjectMotion::swingAboutPin(
            getWorldPosition(), mPinPosition, mPinToObject, mPinMinAngle, mPinMaxAngle);
        // The offset is measured from the angle the object had when its pin was read, so the
        // object turns with its swing. debugDrawConstraints draws the same offset.
        mPinAngleOffset = swing.mAngle;
        setLocalPosition(mPinPosition + swing.mOffset);
        setLocalAngle(mPinAngle + mPinAngleOffset);
        mVelocity = GameKit::ObjectMotion::velocityAroundPin(swing, mVelocity);
        return;
    }
    if (mConstraintType != CONSTRAINT_PATH || mPathPoints.empty())
    {
        return;
    }
    const GameKit::ObjectMotion::PathHold hold =
        GameKit::ObjectMotion::holdOnPath(mPathPoints, mPathIsClosed, getWorldPosition(), false);
    // Moves the object onto the path, then turns its velocity along the path so that it does not
    // pull away again in the next update.
    setLocalPosition(hold.mPoint);
    mVelocity = GameKit::ObjectMotion::velocityAlongPath(hold, mVelocity);
}

} // namespace Ondrel

// The teleporting goal item's travel: waiting at a stop, the hole that grows
// at the next stop, the jump with its animations, or the glide with its
// burst, trail and cuts; and the spiral intro's timing.

#include "Interactive/StarSeed.h"

#include "Math/MathConstants.h"

#include "Graphics/Sprite.h"
#include "Graphics/SpriteAnimation.h"
#include "Sound/SoundEffectInstance.h"
#include "Sound/SoundManager.h"

#include <algorithm>
#include <cmath>

namespace Ondrel
{

using Kestovar::SharedPtr;
using Kestovar::Vector2;

namespace
{

using Kestovar::kPi;
// Moves an item round a ring of stops with one countdown, mTeleportTimer, filled with a stop's
// wait plus move time. The glide into the current stop uses the first part of that time and the
// wait uses the rest. Near zero the next stop takes over: a move time of zero or less there means
// a jump, with hole, wind-up and animations, otherwise a glide, with a recoil first if it bursts.
// What happens on the way goes out as records through _send. The marker events on the body's
// animations fire the poofs and sounds, so _initTeleport must run before the first update.
constexpr int kDashSoundGroup = 287;
constexpr int kVanishSoundGroup = 283;

// Maps progress u from 0..1 to 0..1, so a glide starts and ends exactly on its stops whichever
// kind is chosen. At u = 0.5 the results differ: ease in gives about 0.29, ease out about 0.71,
// both and linear 0.5.
float ease(int kind, float u)
{
    switch (kind)
    {
        case InteractiveObject::MOVE_EASE_IN: return 1.0f - std::cos(u * kPi * 0.5f);
        case InteractiveObject::MOVE_EASE_OUT: return std::sin(u * kPi * 0.5f);
        case InteractiveObject::MOVE_EASE_BOTH: return 0.5f - 0.5f * std::cos(u * kPi);
        default: return u;
    }
}

} // namespace

void StarSeed::_initTeleport()
{
    TeleportWaypoint own;
    own.mPosition = getWorldPosition();
    own.mWaitTime = mTeleportWaitTime;
    own.mMoveTime = mTeleportMoveTime;
    own.mEase = mTeleportMoveEase;
    own.mBurst = mBurst;
    own.mCutsRock = mCutsRock;
    // The level file's later entries may have joined before this item
    // finished loading: its own stop always comes first.
    mWaypoints.insert(mWaypoints.begin(), own);
    // Adds only the wait, not the move time: the item already stands on its own stop, so the first
    // round has no glide into it.
    mTeleportTimer += mTeleportWaitTime;
    mMoveStartPosition = own.mPosition;
    if (mSprites.size() > 2)
    {
        Kestovar::Sprite* body = mSprites[2].mSprite;
        // The numbers 0 and 1 given to the two markers are what _starSeedAnimationCallback
        // compares with event->value; change them in both places.
        if (const SharedPtr<Kestovar::SpriteAnimation> appear = body->getAnimation("appear"))
        {
            appear->addMarkerEvent(0.125f, 0);
        }
        if (const SharedPtr<Kestovar::SpriteAnimation> disappear = body->getAnimation("disappear"))
        {
            disappear->addMarkerEvent(0.115f, 1);
        }
        mBodyAnimationCallback = SharedPtr<DetachableCallback<StarSeed>>(
            new DetachableCallback<StarSeed>(this, &StarSeed::_starSeedAnimationCallback));
        body->setEventCallback(Kestovar::static_pointer_cast<Kestovar::Callback>(mBodyAnimationCallback));
    }
}

// Reacts to the body sprite's events by type, marker value and animation name together. The end of
// "appear" puts sprites 2 and 3 back to their resting animations and shows sprite 1 again, which
// _updateTeleportingDuck hid when "disappear" began.
void StarSeed::_starSeedAnimationCallback(void* params)
{
    const auto* event = static_cast<const Kestovar::Sprite::EventParameters*>(params);
    if (event == nullptr || !event->animation)
    {
        return;
    }
    const std::string& name = event->animation->getName();
    if (event->eventType == Kestovar::SpriteAnimation::EVENT_MARKER && event->value == 0 && name == "appear")
    {
        _makePoof(Vector2::Zero, 1.0f);
    }
    else if (event->eventType == Kestovar::SpriteAnimation::EVENT_MARKER && event->value == 1 && name == "disappear")
    {
        _makePoof(Vector2::Zero, 0.5f);
        Kestovar::SoundManager::getInstancePtr()->playSoundFromGroup(kVanishSoundGroup, 1.0f, 1.0f);
        if (mTeleportSound)
        {
            mTeleportSound->stop();
        }
    }
    else if (event->eventType == Kestovar::SpriteAnimation::EVENT_STOPPED && name == "appear")
    {
        _playOnSprite(2, "DUCK_EMPTY");
        _playOnSprite(3, "IDLE");
        if (mSprites.size() > 1)
        {
            mSprites[1].mSprite->setVisible(true);
        }
    }
}

// The stops form a ring: with three stops and index 0 the previous one is index 2, and with a
// single stop it is that stop itself. Needs at least one stop, since count - 1 would wrap round on
// an empty list.
const Vector2& StarSeed::getPreviousTeleportPos() const
{
    const size_t count = mWaypoints.size();
    const size_t previous = mWaypointIndex == 0 ? count - 1 : size_t(mWaypointIndex) - 1;
    return mWaypoints[previous].mPosition;
}

// With a wait of 2 and a move time of 1 the timer starts at 3: the item glides while it runs from
// 3 to 2 and rests from 2 to 0.
bool StarSeed::isGlidingToWaypoint() const
{
    if (mStarType != STAR_TELEPORT || mState != SEED_IDLE || mWaypoints.empty())
    {
        return false;
    }
    const TeleportWaypoint& current = mWaypoints[size_t(mWaypointIndex)];
    return current.mMoveTime > 0.0f && mTeleportTimer > current.mWaitTime;
}

StarSeedCallbackParameters StarSeed::_teleportRecord(int event, bool cutsRock) const
{
    StarSeedCallbackParameters record = _record(event, false);
    record.mRadius = mCutRadius;
    record.mCutsRock = cutsRock;
    return record;
}

void StarSeed::_restartSprite(int index, const char* animation)
{
    if (index < 0 || size_t(index) >= mSprites.size())
    {
        return;
    }
    Kestovar::Sprite* sprite = mSprites[size_t(index)].mSprite;
    if (const SharedPtr<Kestovar::SpriteAnimation>& current = sprite->getCurrentAnimation())
    {
        current->stop();
    }
    sprite->playAnimation(animation);
}

void StarSeed::_updateTeleportingDuck(float s)
{
    if (mWaypoints.empty())
    {
        return;
    }
    const size_t count = mWaypoints.size();
    // Both references are taken before the index moves on, so the whole function, up to the last
    // block, speaks of the stop being left as current.
    const TeleportWaypoint& current = mWaypoints[size_t(mWaypointIndex)];
    const TeleportWaypoint& next = mWaypoints[(size_t(mWaypointIndex) + 1) % count];
    const bool jumpNext = next.mMoveTime <= 0.0f;
    mTeleportTimer -= s;

    // The jump, or the hole growing at the next stop before it.
    if (mTeleportTimer <= 0.0f && jumpNext)
    {
        // Sent while the index and the position still belong to the old stop; the last block of
        // this function moves both.
        StarSeedCallbackParameters record = _teleportRecord(SEED_EVENT_TELEPORT, next.mCutsRock);
        _send(record);
        _restartSprite(2, "appear");
        _restartSprite(3, "appear");
    }
    else if (jumpNext)
    {
        // The hole grows during the last 0.3 seconds, or the whole stay if that is shorter.
        const float window = std::min(0.3f, current.mWaitTime + current.mMoveTime);
        if (window > 0.0f && mTeleportTimer >= 0.0f && mTeleportTimer < window)
        {
            // The radius rises from 0 at the start of the window to mCutRadius at its end: with a
            // cut radius of 2 and 0.15 of 0.3 seconds left it is 1. A record goes out only after
            // 0.25 of growth, which keeps the cuts from being repeated every frame.
            const float r = mCutRadius - mCutRadius * mTeleportTimer / window;
            if (r - mLastCutRadius >= 0.25f)
            {
                mLastCutRadius = r;
                StarSeedCallbackParameters record = _teleportRecord(mState, next.mCutsRock);
                record.mRadius = r;
                _send(record);
            }
        }
        if (mSprites.size() > 3)
        {
            Kestovar::Sprite* front = mSprites[3].mSprite;
            const SharedPtr<Kestovar::SpriteAnimation> disappear = front->getAnimation("disappear");
            const SharedPtr<Kestovar::SpriteAnimation>& playing = front->getCurrentAnimation();
            const bool already = playing && playing->getName() == "disappear" && playing->isPlaying();
            // Starts the animation when the time left has shrunk to its length, so it ends about
            // when the jump comes: one of 0.4 seconds starts with 0.4 seconds left. Without the
            // check for one already playing it would restart on every frame.
            if (disappear && disappear->getDuration() >= mTeleportTimer && !already)
            {
                _restartSprite(2, "disappear");
                _restartSprite(3, "disappear");
                mSprites[1].mSprite->setVisible(false);
            }
        }
    }

    // Gliding into the current stop.
    if (current.mMoveTime > 0.0f)
    {
        // Taken before this frame's step, so the burst, trail and cut records below carry the
        // point the item has just left as their end position.
        mMoveStartPosition = getWorldPosition();
        // Held at the stop once the glide is over (the wait that follows).
        const float t = std::clamp((mTeleportTimer - current.mWaitTime) / current.mMoveTime, 0.0f, 1.0f);
        const float u = 1.0f - t;
        const Vector2& previous = getPreviousTeleportPos();
        setLocalPosition(previous + (current.mPosition - previous) * ease(current.mEase, u));
        if (mTeleportTimer <= current.mWaitTime)
        {
            mArrived = true;
        }
        else if (!mArrived && current.mBurst)
        {
            mArrived = true;
            StarSeedCallbackParameters record = _teleportRecord(SEED_EVENT_BURST, current.mCutsRock);
            record.mEndPosition = mMoveStartPosition;
            record.mAngle = std::atan2(current.mPosition.y - previous.y, current.mPosition.x - previous.x);
            _send(record);
        }
        if (mTeleportTimer > current.mWaitTime)
        {
            // Sixty trail records per second whatever the frame rate: a step of 1/30 second sends
            // two, and the fraction left over is kept for the next frame.
            mTrailAccumulator += s * 60.0f;
            while (mTrailAccumulator >= 1.0f)
            {
                mTrailAccumulator -= 1.0f;
                StarSeedCallbackParameters record = _teleportRecord(SEED_EVENT_TRAIL, current.mCutsRock);
                record.mEndPosition = mMoveStartPosition;
                _send(record);
            }
        }
        // The flag is set only after sending, so the frame that reaches the stop still sends its
        // cut; the frames of the wait after it send none.
        if (!mMoveCutDone)
        {
            StarSeedCallbackParameters record = _teleportRecord(SEED_EVENT_MOVE_CUT, current.mCutsRock);
            record.mEndPosition = mMoveStartPosition;
            _send(record);
        }
        if (u >= 1.0f)
        {
            mMoveCutDone = true;
        }
    }

    if (jumpNext)
    {
        // Wind-up before the jump: about sixty particles, denser toward it.
        const float window = std::min(2.5f, current.mWaitTime);
        if (window > 0.0f && mTeleportTimer < window)
        {
            if (mTeleportTimer < 1.0f && !mTeleportSoundStarted)
            {
                mTeleportSoundStarted = true;
                if (mTeleportSound)
                {
                    mTeleportSound->play(1.0f);
                }
            }
            const float f = 1.0f - mTeleportTimer / window;
            // The cube holds most particles back for the end. mWindUp falls from 1 towards v in
            // steps of 1/60: halfway through the window v is 0.875 and about eight have been sent,
            // leaving some fifty for the second half.
            const float v = 1.0f - f * f * f;
            while (mWindUp > v)
            {
                StarSeedCallbackParameters record = _teleportRecord(SEED_EVENT_WINDUP, current.mCutsRock);
                record.mPosition = next.mPosition;
                record.mEndPosition = next.mPosition;
                _send(record);
                mWindUp -= 1.0f / 60.0f;
            }
        }
    }
    else if (next.mBurst)
    {
        // Recoil before a dash to the next stop.
        const float window = std::min(2.0f, current.mWaitTime);
        if (window > 0.0f && mTeleportTimer < window)
        {
            if (!mDashSoundPlayed)
            {
                mDashSoundPlayed = true;
                Kestovar::SoundManager::getInstancePtr()->playSoundFromGroup(kDashSoundGroup, 1.0f, 1.0f);
            }
            const float f = mTeleportTimer / window;
            mBobPhase += (1.0f - f) * s * 8.0f;
            Vector2 direction = next.mPosition - current.mPosition;
            const float length = direction.length();
            // Two stops at the same point give no direction; the vector then stays near zero and
            // so does the recoil.
            if (length > 1e-8f)
            {
                direction = direction * (1.0f / length);
            }
            const Vector2 d = direction * -1.0f;
            Vector2 recoil;
            // For the first three quarters of the window the item eases back until it is one unit
            // behind the stop, since 0.75 * 4.18879 is about pi. In the last quarter a cosine
            // brings it back to the stop, so the two halves meet without a step and the dash
            // starts from the right place.
            if (1.0f - f > 0.75f)
            {
                recoil = d - d * (1.0f - std::cos((1.0f - f - 0.75f) * 2.0f * kPi));
            }
            else
            {
                recoil = d * (0.5f - 0.5f * std::cos((1.0f - f) * 4.18879f));
            }
            // While the item is still gliding in, the glide above has set the position, and the
            // recoil must not overwrite it.
            if (mMoveCutDone || current.mMoveTime <= 0.0f)
            {
                setLocalPosition(current.mPosition + recoil);
            }
        }
    }

    // On to the next stop.
    if (mTeleportTimer <= 0.0f)
    {
        if (jumpNext)
        {
            _makePoof(Vector2(0.0f, 1.5f), 0.5f);
        }
        mWaypointIndex = int((size_t(mWaypointIndex) + 1) % count);
        const TeleportWaypoint& arrived = mWaypoints[size_t(mWaypointIndex)];
        // Added rather than assigned, so time overrun is not lost: a timer at -0.01 with a stay of
        // 3 becomes 2.99. One call advances by one stop at most.
        mTeleportTimer += arrived.mWaitTime + arrived.mMoveTime;
        mLastCutRadius = 0.0f;
        // Only a jump changes the position here; a glide starts from where the item stands and is
        // moved by the next updates.
        if (arrived.mMoveTime <= 0.0f)
        {
            setLocalPosition(arrived.mPosition);
        }
        mMoveCutDone = false;
        mArrived = false;
        mMoveStartPosition = getWorldPosition();
        // These marks hold for one stay only. Left unreset, the next stop would have no wind-up
        // particles, sounds, burst or cuts.
        mWindUp = 1.0f;
        mTeleportSoundStarted = false;
        mDashSoundPlayed = false;
    }
}

// Two phases share mIntroTime: just over 8 seconds before the blast record, then just over half a
// second before the item turns idle. The clock restarts at zero between them, and
// _updateNormalDuck runs in the same call as the change to idle.
void StarSeed::_updateSpiralIntro(float s)
{
    mIntroTime += s;
    if (!mIntroStep)
    {
        if (mIntroTime > 8.0f)
        {
            mIntroStep = true;
            mIntroTime = 0.0f;
            StarSeedCallbackParameters record = _record(SEED_EVENT_SPIRAL_BLAST, false);
            record.mRadius = mCutRadius;
            _send(record);
        }
        return;
    }
    if (mIntroTime > 0.5f)
    {
        mState = SEED_IDLE;
        mBobPhase = 0.0f;
        _updateNormalDuck();
    }
}

} // namespace Ondrel

// The star seed: absorbing one fluid, full and dead, the vanishing, the bob
// and pulse, the teleport hops and the sponge (its drawing is in
// StarSeedDrawing.cpp).

#include "Interactive/StarSeed.h"

#include "GameKit/LevelLimits.h"
#include "GameKit/ObjectSpin.h"
#include "GameKit/PropertyReader.h"

#include "Graphics/Sprite.h"
#include "Math/CurveManager.h"
#include "Math/MathConstants.h"
#include "Utilities/Random.h"
#include "Utilities/StringHelper.h"

#include <algorithm>
#include <cmath>

namespace Zorrit
{

using Kestovar::Color;
using Kestovar::Vector2;

namespace
{

// This path does double duty: the constructor requests the curve by it, and _curveLoadCallback
// compares the loaded name with it to tell which curve arrived.
constexpr const char* kBobCurve = "/Zorrit/Curves/test_curve_1.xml";
constexpr const char* kPulseCurve = "/Zorrit/Curves/StarScaleCurve.xml";
// A full or dead seed vanishes over this time.
constexpr float kVanishTime = 0.25f;

// Clamps before converting, because a float outside the range would give a wrong colour channel.
// The fraction is dropped, so 127.5 becomes 127.
int seedChannel(float value)
{
    return int(std::clamp(value, 0.0f, 255.0f));
}

} // namespace

StarSeed::StarSeed(const Vector2& position, float angle, const Vector2& scale)
    : InteractiveObject(position, angle, scale, true, false)
{
    mType = IOT_STAR_SEED;
    Kestovar::Random& random = Kestovar::Random::global();
    // The remainder picks a starting phase in steps of 0.0001, so 2500 gives 0.25 and seeds
    // created together don't bob in step.
    mBobPhase = float(random.next() % 10001) * 0.0001f;
    mWobbleSpeed = GameKit::randomSpinRate(random);

    // The curve manager shares ownership of this callback, so it can outlive the seed. That is why
    // it is a detachable object rather than a plain pointer to the seed.
    mCurveCallback = Kestovar::SharedPtr<GameKit::DetachableCallback<StarSeed>>(
        new GameKit::DetachableCallback<StarSeed>(this, &StarSeed::_curveLoadCallback));
    Kestovar::CurveManager* curves = Kestovar::CurveManager::getManager();
    // The manager is handed the addresses of the members to fill. Either curve can still be null
    // when update runs, so it tests both before evaluating them.
    curves->getCurve(&mBobCurve, kBobCurve, Kestovar::static_pointer_cast<Kestovar::Callback>(mCurveCallback));
    curves->getCurve(&mPulseCurve, kPulseCurve, Kestovar::SharedPtr<Kestovar::Callback>());
}

// Both steps cut links back into this object: the callback holds a pointer to the seed, and
// pending requests hold the addresses of mBobCurve and mPulseCurve.
StarSeed::~StarSeed()
{
    mCurveCallback->detach();
    Kestovar::CurveManager* curves = Kestovar::CurveManager::getManager();
    curves->cancelCurveRequests(&mBobCurve);
    curves->cancelCurveRequests(&mPulseCurve);
}

void StarSeed::_curveLoadCallback(void* params)
{
    auto* loaded = static_cast<Kestovar::CurveManager::CurveLoadedCallbackParameters*>(params);
    if (loaded->curve && loaded->name == kBobCurve)
    {
        // mBobPhase only grows, so the bob curve has to cycle or the motion would stop at its end.
        // The pulse curve is read from mStateTimer, which starts again with each absorbed
        // particle, and keeps its own loop setting.
        loaded->curve->setPostLoop(Kestovar::CLT_Cycle);
    }
}

// Gives null for an index past the end, so callers can handle seeds with fewer sprites by testing
// the result.
Kestovar::Sprite* StarSeed::_sprite(size_t index) const
{
    return index < mForegroundSprites.size() ? mForegroundSprites[index].mSprite : nullptr;
}

void StarSeed::setProperties(const Kestovar::PropertyList& properties)
{
    InteractiveObject::setProperties(properties);
    GameKit::PropertyReader in(properties, mFileName);
    std::string text;
    if (in.read("AllowedFluid", text))
    {
        mAllowedFluid = ZC::stringToFluidType(text);
    }
    if (in.read("IgnoreFluid", text))
    {
        mIgnoreFluid = ZC::stringToFluidType(text);
    }
    if (in.read("StarType", text))
    {
        mStarType = strToStarType(text);
    }
    in.read("CutRadius", mCutRadius, GameKit::LEVEL_RADIUS_RANGE);
    // At least one particle: a seed that needs none would never fill.
    in.read("NumParticlesToHatch", mParticlesToHatch, Kestovar::IntRange::atLeast(1));
    if (in.read("FillTexture", mFillTextureName))
    {
        // Dropping the old texture makes the next front-layer draw request the new name, since
        // draw loads only when mFillTexture is null.
        mFillTexture = Kestovar::SharedPtr<Kestovar::Texture>();
    }
    if (in.read("FillDirection", text))
    {
        // Case is ignored, and text other than "down" or "up" leaves the direction as it was.
        const std::string lower = Kestovar::StringHelper::toLower(text);
        if (lower == "down")
        {
            mFillDirection = 1;
        }
        else if (lower == "up")
        {
            mFillDirection = 0;
        }
    }
    in.read("BlastPower", mBlastPower);
    in.read("TeleportWaitTime", mTeleportWaitTime);
    if (in.read("VortexSpriteIndex", mVortexSpriteIndex))
    {
        // The max keeps a negative index from wrapping to a huge size_t, and the second test then
        // rejects it. The sprites must already be in the list here, because an index that finds
        // none is reset to -1, which drawing takes as no vortex.
        if (Kestovar::Sprite* vortex = _sprite(size_t(std::max(mVortexSpriteIndex, 0)));
            vortex != nullptr && mVortexSpriteIndex >= 0)
        {
            mVortexSpriteScale = vortex->getWorldScale();
        }
        else
        {
            mVortexSpriteIndex = -1;
        }
    }
    in.readFlag("IsSponge", mIsSponge);
    in.readFlag("CutsRock", mCutsRock);
    in.read("TeleportMoveTime", mTeleportMoveTime);
    if (in.read("TeleportMoveEase", text))
    {
        mTeleportMoveEase = strToMoveEase(text);
    }
}

void StarSeed::_initFinished()
{
    if (Kestovar::Sprite* body = _sprite(2))
    {
        body->playAnimation("EMPTY");
        // Pulse and vanish scale from this stored value rather than from the current scale, so
        // their factors don't pile up from one update to the next.
        mDuckBaseScale = body->getLocalScale();
    }
    if (mStarType == STAR_MEGA || mStarType == STAR_BABY)
    {
        // Dormant seeds are hidden by update and ignore particles, as particleHasCollided acts
        // only in STATE_NORMAL.
        mState = STATE_DORMANT;
    }
    mFillLevel = mFillDirection == 1 ? 0.85f : -0.85f;
    if (mStarType == STAR_TELEPORT)
    {
        // The starting place joins the list as a waypoint of its own, so the cycle through the
        // waypoints comes back to it.
        mWaypoints.push_back(
            TeleportWaypoint{getWorldPosition(), mTeleportWaitTime, mTeleportMoveTime, mTeleportMoveEase, mCutsRock});
        mTeleportTimer += mTeleportWaitTime;
    }
    if (mForegroundSprites.size() >= 3)
    {
        mDuckRestPosition = _sprite(2)->getLocalPosition();
    }
}

float StarSeed::absorbPeriod() const
{
    return mStarType == STAR_MEGA ? ZC::MEGADUCK_ABSORB_PERIOD : ZC::SEED_ABSORB_PERIOD;
}

void StarSeed::_report(int event, bool absorbed, float radius, const Vector2& position, const Vector2& from,
                       bool cutsRock)
{
    if (!mStateChangeCallback)
    {
        return;
    }
    // The values are matched to the struct's fields by position, so a change in field order there
    // must be made here too. The record lives on the stack: a callback that wants its data later
    // has to copy it.
    StarSeedCallbackParameters record{this,        event,    position, absorbed,     radius,
                                      mBlastPower, cutsRock, from,     mAllowedFluid};
    mStateChangeCallback->invoke(&record);
}

void StarSeed::_reportStar(bool gained)
{
    if (mStarChangeCallback)
    {
        StarChangeParameters record{this, gained, !gained};
        mStarChangeCallback->invoke(&record);
    }
}

// Doesn't reset mStateTimer, though the vanish is timed by it. The callers set it to zero when
// they count the last particle, and a new caller must do the same. The state changes before the
// reports, so callbacks already see a full seed.
void StarSeed::_becomeFull(bool removeShapes)
{
    mParticleCount = 0;
    mState = STATE_FULL;
    const Vector2 at = getWorldPosition();
    _report(STATE_FULL, true, 0.0f, at, at, mCutsRock);
    _reportStar(true);
    if (Kestovar::Sprite* body = _sprite(2))
    {
        body->setCurrentAnimation(Kestovar::SharedPtr<Kestovar::SpriteAnimation>());
        body->playAnimation("FULL");
    }
    if (removeShapes)
    {
        // Nothing touches a full seed any more.
        mShapes.clear();
        mGlobalShapes.clear();
    }
}

void StarSeed::_die()
{
    // The vanish in update is measured from zero, and the timer may hold any age when the seed
    // dies.
    mStateTimer = 0.0f;
    mState = STATE_DEAD;
    const Vector2 at = getWorldPosition();
    _report(STATE_DEAD, true, 0.0f, at, at, mCutsRock);
    _reportStar(false);
}

// Takes at most one particle per absorb period by the direct path; between those, only a sponge
// takes more. The consume flag is set to true or left alone, so a particle of the ignored fluid
// passes through untouched.
void StarSeed::particleHasCollided(Fluids*, const ParticleDescription& particle, int, bool& consume)
{
    // A seed never pushes particles out of its shapes.
    if (mState != STATE_NORMAL)
    {
        return;
    }
    const float period = absorbPeriod();
    if (mStateTimer > period)
    {
        if (particle.mFluidType == mAllowedFluid)
        {
            ++mParticleCount;
            mStateTimer = 0.0f;
            consume = true;
            // With three particles to hatch, the first two are reported here; the third is
            // reported by _becomeFull instead, so it isn't announced twice.
            if (mParticleCount < mParticlesToHatch)
            {
                const Vector2 at = getWorldPosition();
                _report(mState, true, 0.0f, at, at, mCutsRock);
            }
        }
        else if (particle.mFluidType != mIgnoreFluid)
        {
            consume = true;
            _die();
        }
        if (mState != STATE_DEAD && mParticleCount >= mParticlesToHatch)
        {
            _becomeFull(true);
        }
        return;
    }
    if (!mIsSponge)
    {
        return;
    }
    if (particle.mFluidType == mAllowedFluid)
    {
        // Absorbed and stored particles count together against the goal. With 10 to hatch, 6
        // absorbed and 4 stored, the next one is left in the fluid.
        if (mParticleCount + mSpongeStored < mParticlesToHatch)
        {
            consume = true;
            ++mSpongeStored;
        }
    }
    else if (particle.mFluidType != mIgnoreFluid && mSpongeForeignAllowance)
    {
        // The first foreign particle is swallowed without an immediate death. Clearing the
        // allowance records it, and update kills the seed once the absorb period has passed.
        consume = true;
        mSpongeForeignAllowance = false;
    }
}

// Skips the vanish by marking the seed for removal directly. The state report is left out if the
// seed was already dead, since _die has sent it.
void StarSeed::killMe()
{
    const bool wasDead = mState == STATE_DEAD;
    mState = STATE_DEAD;
    if (!wasDead)
    {
        const Vector2 at = getWorldPosition();
        _report(STATE_DEAD, true, 0.0f, at, at, mCutsRock);
    }
    _reportStar(false);
    mMarkedForRemoval = true;
}

Vector2 StarSeed::getPreviousTeleportPos() const
{
    if (mWaypoints.empty())
    {
        return getWorldPosition();
    }
    const int n = int(mWaypoints.size());
    // Adding n before subtracting keeps the operand from going negative: with three waypoints,
    // index 0 gives (0 + 3 - 1) % 3 = 2.
    return mWaypoints[size_t((mWaypointIndex + n - 1) % n)].mPosition;
}

void StarSeed::update(float dt)
{
    InteractiveObject::update(dt);
    mStateTimer += dt;
    mBobPhase += 0.13333334f * dt;
    mTextureClock += dt;

    if (mState == STATE_DORMANT)
    {
        mShowing = false;
    }
    else if (mState == STATE_FULL || mState == STATE_DEAD)
    {
        // The factor 4 is the inverse of kVanishTime, so p reaches 1 just as the time runs out;
        // change both together. At 0.1 seconds p is 0.4.
        float p = 4.0f * mStateTimer;
        if (mStateTimer > kVanishTime)
        {
            mMarkedForRemoval = true;
            p = 1.0f;
        }
        const float q = std::clamp(p, 0.0f, 1.0f);
        if (mState == STATE_FULL)
        {
            mTint = Color(255, 255, 255, seedChannel(255.0f * (1.0f - q)));
            // At p = 0.5 a full seed is drawn at twice its base size and a baby at half.
            const float grow = mStarType == STAR_BABY ? 1.0f - p : 1.0f + 2.0f * p;
            for (size_t i : {size_t(2), size_t(3)})
            {
                if (Kestovar::Sprite* sprite = _sprite(i))
                {
                    sprite->setLocalScale(mDuckBaseScale * grow);
                }
            }
            // The sprites get the colour multiplied by its alpha, while mTint stays white with
            // only the alpha falling, for the fill that draw makes with it.
            const float a = float(mTint.a) / 255.0f;
            const Color shown(seedChannel(float(mTint.r) * a), seedChannel(float(mTint.g) * a),
                              seedChannel(float(mTint.b) * a), int(mTint.a));
            for (SpriteInfo& info : mForegroundSprites)
            {
                info.mSprite->setColor(shown);
            }
            mShowing = true;
        }
        else
        {
            const int c = seedChannel(255.0f * (1.0f - q));
            // All four channels fall together, so a dying seed fades out, background sprites
            // included.
            mTint = Color(c, c, c, c);
            for (size_t i : {size_t(2), size_t(3)})
            {
                if (Kestovar::Sprite* sprite = _sprite(i))
                {
                    sprite->setLocalScale(mDuckBaseScale * (1.0f - p));
                }
            }
            for (auto* list : {&mForegroundSprites, &mBackgroundSprites})
            {
                for (SpriteInfo& info : *list)
                {
                    info.mSprite->setColor(mTint);
                }
            }
        }
    }
    else
    {
        if (mStarType == STAR_TELEPORT)
        {
            _updateTeleport(dt);
        }
        if (mParticleCount > 0 && mPulseCurve)
        {
            // The timer returns to zero with each absorption, which replays the pulse. A curve
            // value of 0 is skipped so that the body doesn't collapse to nothing.
            const float s = mPulseCurve->evaluate(mStateTimer);
            if (s != 0.0f)
            {
                for (size_t i : {size_t(2), size_t(3)})
                {
                    if (Kestovar::Sprite* sprite = _sprite(i))
                    {
                        sprite->setLocalScale(mDuckBaseScale * s);
                    }
                }
            }
        }
        const float bob = mBobCurve ? mBobCurve->evaluate(mBobPhase) : 0.0f;
        const Vector2 rest(mDuckRestPosition.x, mDuckRestPosition.y + 2.0f * bob);
        for (auto* list : {&mForegroundSprites, &mBackgroundSprites})
        {
            for (SpriteInfo& info : *list)
            {
                info.mSprite->setLocalPosition(rest);
            }
        }
    }

    if (Kestovar::Sprite* first = _sprite(0))
    {
        first->setLocalAngle(first->getLocalAngle() + mWobbleSpeed);
    }

    // Stored particles are fed into the count one per absorb period, the same pace as direct
    // absorption. A foreign particle taken in meanwhile takes precedence and kills the seed.
    if (mIsSponge && mStateTimer > absorbPeriod())
    {
        if (mSpongeForeignAllowance)
        {
            if (mSpongeStored >= 1)
            {
                --mSpongeStored;
                ++mParticleCount;
                mStateTimer = 0.0f;
                if (mParticleCount < mParticlesToHatch)
                {
                    const Vector2 at = getWorldPosition();
                    _report(mState, true, 0.0f, at, at, mCutsRock);
                }
                else
                {
                    // The sponge keeps its shapes.
                    _becomeFull(false);
                }
            }
        }
        else
        {
            // Ends this branch for good. Otherwise, with a period shorter than the vanish, _die
            // would run again, set the timer back and keep the seed from disappearing.
            mIsSponge = false;
            _die();
        }
    }
}

void StarSeed::_updateTeleport(float dt)
{
    if (mWaypoints.empty())
    {
        return;
    }
    const int n = int(mWaypoints.size());
    const int next = (mWaypointIndex + 1) % n;
    // These references point into mWaypoints, so callbacks run by _report below must not add or
    // remove waypoints.
    const TeleportWaypoint& current = mWaypoints[size_t(mWaypointIndex)];
    const TeleportWaypoint& upcoming = mWaypoints[size_t(next)];
    mTeleportTimer -= dt;
    const float c = mTeleportTimer;
    const Vector2 here = getWorldPosition();
    // A next waypoint without move time is reached by a jump. The full-radius report goes out from
    // the place being left, before the position changes at the end of this method.
    if (c <= 0.0f && upcoming.mMoveTime <= 0.0f)
    {
        _report(3, false, mCutRadius, here, here, upcoming.mCutsRock);
    }
    if (upcoming.mMoveTime <= 0.0f)
    {
        // The carved radius grows during the last 0.3 seconds at most: with m = 0.3 and 0.15
        // seconds left, it is half of mCutRadius. Reports wait for a growth of 0.25, which limits
        // how many are sent.
        const float m = std::min(0.3f, current.mWaitTime + current.mMoveTime);
        if (c >= 0.0f && c < m && m > 0.0f)
        {
            const float r = mCutRadius * (1.0f - c / m);
            if (r - mLastCutRadius >= 0.25f)
            {
                mLastCutRadius = r;
                _report(mState, false, r, here, here, current.mCutsRock);
            }
        }
    }
    if (current.mMoveTime > 0.0f)
    {
        mMoveFrom = here;
        // The timer covers the move first and the wait after it. With a wait of 2 and a move of 1,
        // a timer of 3 gives s = 0, 2.5 gives 0.5, and from 2 down the seed rests at the current
        // waypoint.
        float p = (c - current.mWaitTime) / current.mMoveTime;
        p = p > 0.0f ? std::min(p, 1.0f) : 0.0f;
        const float s = 1.0f - p;
        float factor = s;
        // Each ease maps 0 to 0 and 1 to 1. Halfway, at s = 0.5, easing in gives about 0.29,
        // easing out 0.71, and both 0.5.
        switch (current.mMoveEase)
        {
            case MOVE_EASE_IN: factor = 1.0f - std::cos(s * Kestovar::kPi / 2.0f); break;
            case MOVE_EASE_OUT: factor = std::sin(s * Kestovar::kPi / 2.0f); break;
            case MOVE_EASE_BOTH: factor = 0.5f - 0.5f * std::cos(s * Kestovar::kPi); break;
            default: break;
        }
        const Vector2 previous = getPreviousTeleportPos();
        setLocalPosition(previous + (current.mPosition - previous) * factor);
        if (!mMoveReported)
        {
            _report(mState, false, mCutRadius, getWorldPosition(), mMoveFrom, current.mCutsRock);
        }
        if (s <= 0.0f)
        {
            mMoveReported = true;
        }
    }
    if (mTeleportTimer <= 0.0f)
    {
        mWaypointIndex = next;
        const TeleportWaypoint& now = mWaypoints[size_t(mWaypointIndex)];
        // Adding rather than assigning carries the overshoot along: a timer of -0.02 with a wait
        // of 2 and a move of 1 becomes 2.98, so the rhythm doesn't drift.
        mTeleportTimer += now.mWaitTime + now.mMoveTime;
        mLastCutRadius = 0.0f;
        // Only a jump sets the position here; a waypoint with move time is approached by the
        // sliding step in later updates.
        if (now.mMoveTime <= 0.0f)
        {
            setLocalPosition(now.mPosition);
        }
        mMoveReported = false;
        mMoveFrom = getWorldPosition();
    }
}

float StarSeed::targetFillLevel() const
{
    if (mState == STATE_FULL)
    {
        return mFillDirection == 1 ? 2.0f : -2.0f;
    }
    // With 3 of 12 particles f is 0.25, giving 0.75 for direction 1 and -0.75 otherwise. The lower
    // limit of 1 on NumParticlesToHatch keeps a level's value from making this a division by zero.
    const float f = float(mParticleCount) / float(mParticlesToHatch);
    return mFillDirection == 1 ? 1.0f - f : f - 1.0f;
}

} // namespace Zorrit

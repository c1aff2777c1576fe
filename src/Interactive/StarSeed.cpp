// The goal item: taking particles, full and dead, the fades of its states,
// the sponge's gulps and the special kinds' intros.

#include "Interactive/StarSeed.h"
#include "Drawing/Textures.h"
#include "Interactive/PropertyReader.h"
#include "Math/MathConstants.h"

#include "Fluids/Fluids.h"
#include "World/LevelLimits.h"

#include "GameKit/ObjectSpin.h"

#include "Graphics/Sprite.h"
#include "Graphics/SpriteAnimation.h"
#include "Graphics/Textures/TextureManager.h"
#include "IO/FileManager.h"
#include "Math/CurveManager.h"
#include "Sound/SoundManager.h"
#include "Utilities/Random.h"
#include "Utilities/StringHelper.h"

#include <cmath>

namespace Ondrel
{

using namespace OndrelConstants;
using Kestovar::Color;
using Kestovar::SharedPtr;
using Kestovar::SoundManager;
using Kestovar::Vector2;

namespace
{

using Kestovar::kPi;
// Runs a goal item as a state machine held in mState. Contacts in particleHasCollided raise
// mParticleCount until _becomeFull, or end in _die when the wrong fluid arrives. Special kinds
// start hidden and wait for triggerPlatinumLightIntro. On each step update advances mStateTimer
// and runs the fade, intro or idle motion of the current state. That one timer also spaces out
// absorption and drives the pulse, so resetting it affects all of these. Events leave through
// _record and _send, and the outcome through _sendGoal.
constexpr int kTeleportSoundGroup = 284;
constexpr const char* kBobCurve = "/Curves/test_curve_1.xml";
constexpr const char* kPulseCurve = "/Curves/StarScaleCurve.xml";

// Alpha of a fade factor: 255 at 0 or below, 0 at 1 or above.
int fadeAlpha(float f)
{
    if (f <= 0.0f)
    {
        return 255;
    }
    if (f >= 1.0f)
    {
        return 0;
    }
    // A factor of 0.25 gives 255 - 63 = 192.
    return 255 - int(255.0f * f);
}

} // namespace

StarSeed::StarSeed(const Vector2& position, float angle, const Vector2& scale)
    : InteractiveObject(position, angle, scale, true, false)
{
    mType = IOT_STAR_SEED;
    mSpawnPosition = getWorldPosition();
    Kestovar::Random& random = Kestovar::Random::global();
    // A random starting phase keeps several items from bobbing in step.
    mBobPhase = random.unit();
    mHaloSpin = GameKit::randomSpinRate(random);

    // Loading may finish later, so the callback is detachable: the destructor cuts its tie to this
    // object.
    mBobCurveCallback =
        SharedPtr<DetachableCallback<StarSeed>>(new DetachableCallback<StarSeed>(this, &StarSeed::_gotBobCurve));
    Kestovar::CurveManager* curves = Kestovar::CurveManager::getManager();
    // The manager is given the address of the member to fill, which is why the destructor has to
    // cancel the request.
    curves->getCurve(&mBobCurve, kBobCurve, Kestovar::static_pointer_cast<Kestovar::Callback>(mBobCurveCallback));
    curves->getCurve(&mPulseCurve, kPulseCurve, SharedPtr<Kestovar::Callback>());

    mFillTexture = texture("/Textures/rarer_water_tile.png");
    mEmptyHudTexture = texture("/Textures/rarer_teleport_empty_hud.png");
    mStarTextureGreen = texture("/Textures/magic_star_green.png");
    mStarTextureYellow = texture("/Textures/magic_star_yellow.png");

    mTeleportSoundCallback =
        SharedPtr<DetachableCallback<StarSeed>>(new DetachableCallback<StarSeed>(this, &StarSeed::_gotTeleportSound));
    SoundManager::getInstancePtr()->newSoundFromGroup(
        kTeleportSoundGroup, Kestovar::static_pointer_cast<Kestovar::Callback>(mTeleportSoundCallback),
        Kestovar::PropertyList());
}

// Loads may still be pending here. Without the detaching and cancelling, a late delivery would
// call into, or write to, a destroyed object.
StarSeed::~StarSeed()
{
    mBobCurveCallback->detach();
    mTeleportSoundCallback->detach();
    // Unlike the two callbacks above, this one is not created by the constructor and may be empty.
    if (mBodyAnimationCallback)
    {
        mBodyAnimationCallback->detach();
    }
    Kestovar::CurveManager* curves = Kestovar::CurveManager::getManager();
    curves->cancelCurveRequests(&mBobCurve);
    curves->cancelCurveRequests(&mPulseCurve);
}

void StarSeed::_gotBobCurve(void* params)
{
    auto* loaded = static_cast<Kestovar::CurveManager::CurveLoadedCallbackParameters*>(params);
    if (loaded->curve)
    {
        // mBobPhase grows without end, so the curve has to repeat past its last key.
        loaded->curve->setPostLoop(Kestovar::CLT_Cycle);
    }
}

void StarSeed::_gotTeleportSound(void* params)
{
    auto* delivered = static_cast<SoundManager::SoundInstanceLoadedParameters*>(params);
    if (delivered->mGroup == kTeleportSoundGroup)
    {
        mTeleportSound = delivered->mInstance;
    }
}

void StarSeed::setProperties(const Kestovar::PropertyList& properties)
{
    InteractiveObject::setProperties(properties);
    PropertyReader in(properties, mFileName + " (goal item \"" + getName() + "\")");
    std::string text;
    if (in.read("AllowedFluid", text))
    {
        mAllowedFluid = stringToFluidType(text);
    }
    if (in.read("IgnoreFluid", text))
    {
        mIgnoreFluid = stringToFluidType(text);
    }
    if (in.read("StarType", text))
    {
        mStarType = strToStarType(text);
    }
    in.read("CutRadius", mCutRadius, LEVEL_RADIUS_RANGE);
    // The lower bound of 1 matters: _updateSponge divides by this number, and at 0 the full test
    // would pass without any particle.
    in.read("NumParticlesToHatch", mParticlesToHatch, Kestovar::IntRange::between(1, MAX_LEVEL_PARTICLE_COUNT));
    if (in.read("FillTexture", text))
    {
        mFillTexture = texture(text);
    }
    // Text other than "down" or "up" leaves the direction as it was.
    if (in.read("FillDirection", text))
    {
        const std::string lower = Kestovar::StringHelper::toLower(text);
        if (lower == "down")
        {
            mFillDown = true;
        }
        else if (lower == "up")
        {
            mFillDown = false;
        }
    }
    in.read("BlastRadius", mBlastRadius, LEVEL_RADIUS_RANGE);
    in.read("BlastPower", mBlastPower);
    in.readFlag("IsSponge", mIsSponge);
    in.readFlag("CutsRock", mCutsRock);
    in.read("TeleportID", mTeleportID);
    in.read("TeleportWaitTime", mTeleportWaitTime);
    in.read("TeleportMoveTime", mTeleportMoveTime);
    if (in.read("TeleportMoveEase", text))
    {
        mTeleportMoveEase = strToMoveEase(text);
    }
    in.readFlag("Burst", mBurst);
    // The index is checked at both ends before the sprite is touched; a bad one leaves
    // mVortexSpriteScale unchanged.
    if (in.read("VortexSpriteIndex", mVortexSpriteIndex) && mVortexSpriteIndex >= 0 &&
        size_t(mVortexSpriteIndex) < mSprites.size())
    {
        mVortexSpriteScale = mSprites[size_t(mVortexSpriteIndex)].mSprite->getWorldScale();
    }
}

void StarSeed::_initFinished()
{
    _playOnSprite(2, "DUCK_EMPTY");
    _playOnSprite(3, "IDLE");
    if (mSprites.size() > 2)
    {
        // The fades multiply this stored scale. Working from the current scale instead would
        // compound from step to step.
        mBodyBaseScale = mSprites[2].mSprite->getLocalScale();
    }
    if (mSprites.size() > 1)
    {
        mRingBaseScale = mSprites[1].mSprite->getLocalScale();
    }
    // These kinds stay invisible and ignore particles until triggerPlatinumLightIntro moves them
    // on.
    if (mStarType == STAR_MEGA || mStarType == STAR_BABY || mStarType == STAR_TELEPORT)
    {
        mState = SEED_HIDDEN;
    }
    // The starting level depends on the fill direction, so the properties have to be read before
    // this runs.
    mFillLevel = mFillDown ? 0.85f : -0.85f;
    if (mSprites.size() >= 3)
    {
        mSpriteBasePosition = mSprites[2].mSprite->getLocalPosition();
    }
    if (mStarType == STAR_TELEPORT)
    {
        _initTeleport();
    }
}

// --- Records ----------------------------------------------------------------------

StarSeedCallbackParameters StarSeed::_record(int event, bool showEffects) const
{
    StarSeedCallbackParameters record;
    // The method is const, but the receiver is handed an item it may change.
    record.mSeed = const_cast<StarSeed*>(this);
    record.mEvent = event;
    record.mPosition = getWorldPosition();
    record.mShowEffects = showEffects;
    record.mPower = mBlastPower;
    record.mCutsRock = mCutsRock;
    // The end equals the start unless the caller overwrites it, as the shockwave does.
    record.mEndPosition = record.mPosition;
    return record;
}

void StarSeed::_send(StarSeedCallbackParameters& record)
{
    if (mStateChangeCallback)
    {
        // The receiver may do anything; keep the callback alive through the call.
        const SharedPtr<Kestovar::Callback> callback = mStateChangeCallback;
        callback->invoke(&record);
    }
}

void StarSeed::_sendGoal(bool filled, bool killed)
{
    if (mGoalCallback)
    {
        StarSeedGoalParameters record;
        record.mSeed = this;
        record.mFilled = filled;
        record.mKilled = killed;
        // Copied for the same reason as in _send: the receiver may replace the callback while it
        // runs.
        const SharedPtr<Kestovar::Callback> callback = mGoalCallback;
        callback->invoke(&record);
    }
}

void StarSeed::_becomeFull()
{
    // Zeroing the count keeps the hatch test from passing a second time. The state is set before
    // the records go out, so receivers already see a full item.
    mParticleCount = 0;
    mState = SEED_FULL;
    StarSeedCallbackParameters record = _record(SEED_FULL, true);
    _send(record);
    _sendGoal(true, false);
    if (mSprites.size() > 2)
    {
        // The empty animation is stopped before the full one starts on the same sprite.
        if (const SharedPtr<Kestovar::SpriteAnimation>& current = mSprites[2].mSprite->getCurrentAnimation())
        {
            current->stop();
        }
    }
    _playOnSprite(2, "DUCK_FULL");
}

// Leaves mStateTimer alone. The contact code resets it beforehand so that the quarter-second fade
// in update plays from its start.
void StarSeed::_die()
{
    mState = SEED_DEAD;
    StarSeedCallbackParameters record = _record(SEED_DEAD, true);
    _send(record);
    _sendGoal(false, true);
}

float StarSeed::_absorbPeriod() const
{
    return mStarType == STAR_MEGA ? MEGADUCK_ABSORB_PERIOD : SEED_ABSORB_PERIOD;
}

// --- Particle contact -----------------------------------------------------------------

void StarSeed::particleHasCollided(Fluids*, const ParticleDescription& particle, int, bool& consume)
{
    // The last test relies on the order of the enum: the states from SEED_MEGA_INTRO upwards must
    // be ones that take no particles.
    if (mState == SEED_HIDDEN || mState == SEED_FULL || mState >= SEED_MEGA_INTRO)
    {
        consume = false;
        return;
    }
    const int fluid = particle.mFluidType;
    // A sponge skips the waiting period below and can take many particles in one step;
    // _updateSponge paces its gulps instead.
    if (mIsSponge)
    {
        if (fluid == mAllowedFluid)
        {
            if (mParticleCount < mParticlesToHatch)
            {
                mParticleCount += 1;
                consume = true;
                mSpongeAbsorbed = true;
            }
        }
        else if (fluid != mIgnoreFluid)
        {
            consume = true;
            // Dropping sponge mode keeps _updateSponge from acting on the dead item.
            mIsSponge = false;
            mStateTimer = 0.0f;
            _die();
        }
        return;
    }
    // An ordinary item reacts to one particle per period. Those arriving sooner are left in the
    // fluid, even of a fluid that would kill it.
    if (mStateTimer <= _absorbPeriod())
    {
        consume = false;
        return;
    }
    if (fluid == mAllowedFluid && mState == SEED_IDLE)
    {
        mParticleCount += 1;
        mStateTimer = 0.0f;
        consume = true;
        // The last particle sends no idle record, because _becomeFull sends its own. With 10 to
        // hatch, the ninth reports SEED_IDLE and the tenth reports SEED_FULL.
        if (mParticleCount < mParticlesToHatch)
        {
            StarSeedCallbackParameters record = _record(SEED_IDLE, true);
            _send(record);
        }
    }
    else if (fluid != mIgnoreFluid)
    {
        mStateTimer = 0.0f;
        consume = true;
        _die();
        // Nothing touches a dead item any more.
        mLocalShapes.clear();
        mWorldShapes.clear();
    }
    if (mParticleCount >= mParticlesToHatch)
    {
        _becomeFull();
        // Without shapes a full item is no longer touched while it fades out.
        mLocalShapes.clear();
        mWorldShapes.clear();
    }
}

// Still sends the death records but is flagged for removal at once, so the fade in update is not
// waited for.
void StarSeed::killMe()
{
    _die();
    mRemoveMe = true;
}

// Just stores the target; update steers the spin towards it.
void StarSeed::followTilt(float angle)
{
    mFollowsTilt = true;
    mTiltAngle = angle;
}

void StarSeed::_makePoof(const Vector2& offset, float size)
{
    StarSeedCallbackParameters record = _record(SEED_EVENT_POOF, false);
    record.mPosition = getWorldPosition() + offset;
    record.mRadius = mCutRadius;
    record.mSize = size;
    _send(record);
}

void StarSeed::triggerPlatinumLightIntro(float pitch)
{
    if (mState == SEED_HIDDEN)
    {
        SoundManager* sounds = SoundManager::getInstancePtr();
        switch (mStarType)
        {
            case STAR_MEGA:
                mState = SEED_MEGA_INTRO;
                sounds->playSoundFromGroup(286, 1.0f, 0.5f);
                break;
            case STAR_BABY:
                mState = SEED_BABY_INTRO;
                sounds->playSoundSpecific(281, 1, 0.5f, pitch);
                sounds->playSoundFromGroup(286, 0.5f, 1.5f);
                sounds->playSoundFromGroup(14, 0.2f, 1.0f);
                break;
            case STAR_TELEPORT:
                mState = SEED_TELEPORT_INTRO;
                sounds->playSoundFromGroup(286, 1.0f, 1.0f);
                break;
            default: break;
        }
    }
    // Reset whatever the state, so an intro is timed from 0, and an item already out has to wait a
    // full absorb period again.
    mStateTimer = 0.0f;
}

// --- The step ------------------------------------------------------------------------

void StarSeed::update(float dt)
{
    InteractiveObject::update(dt);
    // Divides the time scale back out: a dt of 0.01 at scale 0.5 becomes a step of 0.02. A scale
    // of 0 is left alone to avoid dividing by it.
    const float step = mTimeScale != 0.0f ? dt / mTimeScale : dt;
    mStateTimer += step;
    // The phase advances by 1 in 7.5 seconds.
    mBobPhase += step * 0.13333334f;
    mFillScroll += step * mFillScrollSpeed;

    // Sends one poof in the life of the item, sized by the kind of intro. A size of 0 means no
    // intro is running yet, so the flag stays clear.
    if (!mIntroPoofDone)
    {
        float poof = 0.0f;
        if (mState == SEED_MEGA_INTRO)
        {
            poof = 2.0f;
        }
        else if (mState == SEED_BABY_INTRO || mState == SEED_BABY_APPEAR)
        {
            poof = 0.5f;
        }
        else if (mState == SEED_TELEPORT_INTRO)
        {
            poof = 1.0f;
        }
        if (poof > 0.0f)
        {
            _makePoof(Vector2::Zero, poof);
            mIntroPoofDone = true;
        }
    }
    mVisible = mState != SEED_HIDDEN;

    switch (mState)
    {
        case SEED_HIDDEN: break;
        case SEED_FULL:
        case SEED_MEGA_INTRO:
        case SEED_MEGA_BLAST:
        case SEED_TELEPORT_INTRO:
        case SEED_BABY_INTRO:
        case SEED_BABY_APPEAR: _updateStateFade(step); break;
        case SEED_DEAD: {
            // The item shrinks and fades within a quarter of a second: at 0.125 seconds f is 0.5,
            // giving alpha 128 and half size.
            float f = 4.0f * mStateTimer;
            if (mStateTimer > 0.25f)
            {
                f = 1.0f;
                mRemoveMe = true;
            }
            const int a = fadeAlpha(f);
            mTint = Color(a, a, a, a);
            _setMainSpriteScale(2, mBodyBaseScale * (1.0f - f));
            _setMainSpriteScale(3, mBodyBaseScale * (1.0f - f));
            for (std::vector<SpriteInfo>* list : {&mSprites, &mBackgroundSprites})
            {
                for (SpriteInfo& info : *list)
                {
                    info.mSprite->setColor(mTint);
                }
            }
            break;
        }
        case SEED_TELEPORT_SPIRAL: _updateSpiralIntro(step); break;
        default: {
            // Counts just past 2.5 and then stops. _updateStateFade sets 3.5, so an item that came
            // through an intro fade does not count here.
            if (mStarType == STAR_TELEPORT && mIntroTime <= 2.5f)
            {
                mIntroTime += step;
            }
            if (mStarType == STAR_MEGA && mShockwaveTime > 0.0f)
            {
                mShockwaveTime -= step;
                if (mStateChangeCallback)
                {
                    const float progress = 1.0f - mShockwaveTime / MEGADUCK_SHOCKWAVE_TIME;
                    // The cube makes the ring start slowly and then race outwards: halfway through
                    // the time the radius is 12.5, at the end 100.
                    const float ring = 100.0f * progress * progress * progress;
                    for (int i = 0; i < 40; ++i)
                    {
                        // Draws from 0 to 10000 map to angles from 0 to a full turn, so each step
                        // scatters 40 points around the ring.
                        const float angle = float(Kestovar::Random::global().next() % 10001) * 0.00062831852f;
                        StarSeedCallbackParameters record = _record(SEED_EVENT_SHOCKWAVE, false);
                        record.mPosition = getWorldPosition() + Vector2(std::cos(angle), std::sin(angle)) * ring;
                        record.mRadius = mCutRadius;
                        // Overrides what _record copied: the shockwave leaves rock alone even when
                        // the item itself cuts it.
                        record.mCutsRock = false;
                        record.mEndPosition = Vector2::Zero;
                        _send(record);
                    }
                }
            }
            _updateNormalDuck();
            if (mSprites.size() > 1)
            {
                // Undoes the ring scaling left behind by an intro fade.
                mSprites[1].mSprite->setLocalScale(mRingBaseScale);
            }
            if (mStarType == STAR_TELEPORT && mState == SEED_IDLE)
            {
                _updateTeleportingDuck(step);
            }
            break;
        }
    }

    if (!mSprites.empty())
    {
        Kestovar::Sprite* halo = mSprites[0].mSprite;
        halo->setLocalAngle(halo->getLocalAngle() + mHaloSpin);
    }
    if (mFollowsTilt && step != 0.0f)
    {
        // Wrapped so that the item turns the short way round: a target of 3 seen from -3 differs
        // by 6, which becomes about -0.28.
        float d = mTiltAngle - getWorldAngle();
        if (d > kPi)
        {
            d -= 2.0f * kPi;
        }
        else if (d < -kPi)
        {
            d += 2.0f * kPi;
        }
        // Moves the spin 1 percent of the way towards the speed that would close the gap in one
        // step, so the item eases into the tilt. The division is why a step of 0 is excluded
        // above.
        mAngularVelocity += (d / step - mAngularVelocity) * 0.01f;
    }
    if (mIsSponge)
    {
        _updateSponge();
    }
    // Cleared after _updateSponge has read it, so contacts made since the last step count towards
    // one gulp at most.
    mSpongeAbsorbed = false;
}

void StarSeed::_updateStateFade(float step)
{
    (void)step;
    mIntroTime = 3.5f;
    // The flag makes this blast record go out once, on the first step of the intro.
    if (mState == SEED_MEGA_INTRO && !mIntroStep)
    {
        mIntroStep = true;
        StarSeedCallbackParameters record = _record(SEED_MEGA_BLAST, false);
        record.mRadius = mBlastRadius;
        _send(record);
    }
    // Copied because the branches below change mState while the choice between them must rest on
    // the state at this point.
    const int state = mState;
    float f = 0.0f;
    bool light = false;
    if (state == SEED_MEGA_BLAST)
    {
        // After 0.75 seconds the blast goes off, the shockwave is armed for the idle branch of
        // update, and the item becomes an ordinary idle one.
        if (mStateTimer > 0.75f)
        {
            StarSeedCallbackParameters record = _record(SEED_MEGA_BLAST, false);
            record.mRadius = mBlastRadius;
            _send(record);
            _makePoof(Vector2::Zero, 2.0f);
            mShockwaveTime = MEGADUCK_SHOCKWAVE_TIME;
            mState = SEED_IDLE;
            f = 0.0f;
        }
        else
        {
            // The factor is 1 / 0.75, so f falls from 1 to 0 over the wait; at 0.375 seconds it is
            // 0.5.
            f = 1.0f - 1.3333334f * mStateTimer;
        }
    }
    else if (state == SEED_FULL)
    {
        if (mStateTimer > 0.25f)
        {
            mRemoveMe = true;
            f = 1.0f;
        }
        else
        {
            f = 4.0f * mStateTimer;
        }
    }
    else
    {
        light = true;
        // Intros last 1 second for the mega kind, 0.5 for the teleport kind and 0.175 otherwise.
        // As f falls from 1 to 0, the item grows from nothing to full size and fades in.
        const float limit = mStarType == STAR_MEGA ? 1.0f : (mStarType == STAR_TELEPORT ? 0.5f : 0.175f);
        if (mStateTimer > limit)
        {
            mState = SEED_IDLE;
            f = 0.0f;
        }
        else
        {
            f = 1.0f - mStateTimer / limit;
        }
    }
    const int a = fadeAlpha(f);
    mTint = Color(255, 255, 255, a);
    if (light)
    {
        _setMainSpriteScale(2, mBodyBaseScale * (1.0f - f));
        _setMainSpriteScale(3, mBodyBaseScale * (1.0f - f));
        _setMainSpriteScale(1, mRingBaseScale * (1.0f - f));
    }
    else
    {
        // A full item swells as it fades: f = 1 gives three times the base scale.
        _setMainSpriteScale(2, mBodyBaseScale * (1.0f + 2.0f * f));
        _setMainSpriteScale(3, mBodyBaseScale * (1.0f + 2.0f * f));
    }
    // The colour channels are scaled by the alpha as well, so a fading sprite loses its colour and
    // its opacity together.
    const float k = float(a) / 255.0f;
    const Color colour(int(float(mTint.r) * k), int(float(mTint.g) * k), int(float(mTint.b) * k), a);
    for (SpriteInfo& info : mSprites)
    {
        info.mSprite->setColor(colour);
    }
}

void StarSeed::_updateSponge()
{
    const float period = _absorbPeriod();
    // Becoming full takes three gulps as well as the particle count, so a sponge flooded in a
    // single step still shows its gulps.
    if (mParticleCount >= mParticlesToHatch && mStateTimer > period && mSpongeGulps >= 3)
    {
        _becomeFull();
        return;
    }
    // Once the count is reached, gulps go on without new particles until there have been three. A
    // sponge filled during its first gulp makes two more, each a period apart, and then becomes
    // full.
    if (mStateTimer > period && mState != SEED_FULL && mState != SEED_DEAD &&
        (mSpongeAbsorbed || (mParticleCount >= mParticlesToHatch && mSpongeGulps <= 2)))
    {
        mStateTimer = 0.0f;
        mSpongeGulps += 1;
        StarSeedCallbackParameters record = _record(mState, true);
        // The pitch rises with the filling, from 0.75 when empty to 1.5 when full; 5 of 10
        // particles give 1.125.
        record.mPitch = 0.75f + 0.75f * float(mParticleCount) / float(mParticlesToHatch);
        _send(record);
    }
}

void StarSeed::_updateNormalDuck()
{
    if (mParticleCount > 0 && mPulseCurve)
    {
        // The timer is zeroed by each absorbed particle, so the pulse starts over with each one.
        const float v = mPulseCurve->evaluate(mStateTimer);
        // A curve value of 0 would make the sprites vanish, so they keep their last scale instead.
        if (v != 0.0f)
        {
            _setMainSpriteScale(2, mBodyBaseScale * v);
            _setMainSpriteScale(3, mBodyBaseScale * v);
        }
    }
    // The curve may not have been delivered yet; the item then rests at its base position.
    const float bob = mBobCurve ? mBobCurve->evaluate(mBobPhase) : 0.0f;
    const Vector2 at(mSpriteBasePosition.x, mSpriteBasePosition.y + 2.0f * bob);
    for (std::vector<SpriteInfo>* list : {&mSprites, &mBackgroundSprites})
    {
        for (SpriteInfo& info : *list)
        {
            info.mSprite->setLocalPosition(at);
        }
    }
    // Comes after the local positions are set, so that the transforms take in this step's bob.
    _updateSpriteTransforms();
}

void StarSeed::_setMainSpriteScale(int index, const Vector2& scale)
{
    // Callers pass fixed indices without checking how many sprites the item has; a missing one is
    // skipped.
    if (index >= 0 && size_t(index) < mSprites.size())
    {
        mSprites[size_t(index)].mSprite->setLocalScale(scale);
    }
}

void StarSeed::_playOnSprite(int index, const std::string& animation)
{
    if (index >= 0 && size_t(index) < mSprites.size())
    {
        mSprites[size_t(index)].mSprite->playAnimation(animation);
    }
}

} // namespace Ondrel

#pragma once

#include "Interactive/InteractiveObject.h"

#include "GameKit/StarSeedState.h"

#include "Math/Curve.h"

#include <string>
#include <vector>

namespace Ondrel
{

class StarSeed;

// What a goal item sends to its world (mStateChangeCallback), built for the
// call and valid only during it.
struct StarSeedCallbackParameters
{
    StarSeed* mSeed = nullptr;
    // The sender's state, or an event code 2-9.
    int mEvent = 0;
    Kestovar::Vector2 mPosition;
    // The world plays its splash particles and sounds for this record.
    bool mShowEffects = false;
    // Cut or blast radius, 0 for none.
    float mRadius = 0.0f;
    float mPower = 0.0f;
    bool mCutsRock = false;
    float mSize = 0.0f;
    // Direction in radians (a burst), else 0.
    float mAngle = 0.0f;
    Kestovar::Vector2 mEndPosition;
    float mPitch = 1.0f;
};

// What a goal item sends to the rules object (mGoalCallback) when it is full
// or dead.
struct StarSeedGoalParameters
{
    StarSeed* mSeed = nullptr;
    bool mFilled = false;
    bool mKilled = false;
};

// One stop of a teleporting goal item.
struct TeleportWaypoint
{
    Kestovar::Vector2 mPosition;
    float mWaitTime = 4.0f;
    float mMoveTime = 0.0f;
    int mEase = InteractiveObject::MOVE_EASE_OUT;
    bool mBurst = true;
    bool mCutsRock = false;
};

// A goal item: takes particles of its allowed fluid, at most one per absorb
// period (a sponge takes them as they come), until it has its count; then it
// is full and earns a star. A particle of another fluid that it does not
// ignore kills it. It reports every change to the world (StarSeedCallback-
// Parameters) and full or dead to the rules object (StarSeedGoalParameters),
// each only while the callback is set.
//
// Its definition file gives at least four main sprites: 0 a spinning back
// sprite, 1 a back ring, 2 the body ("DUCK_EMPTY", "DUCK_FULL", "appear",
// "disappear"), 3 the front ("IDLE", "appear", "disappear").
//
// The mega, baby and teleport kinds start hidden and appear through an
// intro the play screen starts (triggerPlatinumLightIntro). The teleporting
// kind then cycles through its stops (its own placement first, then the
// level file's entries of its "TeleportID"), jumping or gliding from one to
// the next (StarSeedTeleport.cpp). Every kind draws its body with a water
// fill that rises with the particles taken (StarSeedDrawing.cpp).
class StarSeed : public InteractiveObject, public GameKit::StarSeedState
{
public:
    using InteractiveObject::draw;

    // States (mState); 2-9 are never states but event codes of the record.
    enum StarSeedState
    {
        SEED_IDLE = 0,
        SEED_HIDDEN = 1,
        SEED_FULL = 10,
        SEED_DEAD = 11,
        SEED_MEGA_INTRO = 12,
        SEED_MEGA_BLAST = 13,
        SEED_TELEPORT_INTRO = 14,
        SEED_TELEPORT_SPIRAL = 15,
        SEED_BABY_INTRO = 16,
        SEED_BABY_APPEAR = 17
    };

    enum StarSeedEvent
    {
        SEED_EVENT_TELEPORT = 2,
        SEED_EVENT_MOVE_CUT = 3,
        SEED_EVENT_BURST = 4,
        SEED_EVENT_TRAIL = 5,
        SEED_EVENT_WINDUP = 6,
        SEED_EVENT_SHOCKWAVE = 7,
        SEED_EVENT_SPIRAL_BLAST = 8,
        SEED_EVENT_POOF = 9
    };

    StarSeed(const Kestovar::Vector2& position, float angle, const Kestovar::Vector2& scale);
    ~StarSeed() override;

    void setProperties(const Kestovar::PropertyList& properties) override;
    void update(float dt) override;
    void particleHasCollided(Fluids* fluids, const ParticleDescription& particle, int shape, bool& consume) override;
    void _initFinished() override;
    void draw(Kestovar::SpriteBatch* batch, bool debug, float width) override;
    void drawForeground(Kestovar::SpriteBatch* batch, bool debug, float width) override;
    bool isGlidingToWaypoint() const override;
    // The stop before the current one (the last one before stop 0).
    const Kestovar::Vector2& getPreviousTeleportPos() const;

    // An explosion reached the item: it dies and is removed.
    void killMe() override;
    // Bonus levels: the item turns toward the device's tilt (radians).
    void followTilt(float angle) override;
    // The play screen starts a hidden special item's appearance.
    void triggerPlatinumLightIntro(float pitch);
    void _makePoof(const Kestovar::Vector2& offset, float size);

    // --- Internals ----------------------------------------------------------

    // A record of the sender's own kind: position, cut radius and power
    // filled in, the rest as given.
    StarSeedCallbackParameters _record(int event, bool showEffects) const;
    void _send(StarSeedCallbackParameters& record);
    void _sendGoal(bool filled, bool killed);
    void _becomeFull();
    void _die();
    float _absorbPeriod() const;
    // Gulp pulse and bobbing.
    void _updateNormalDuck();
    void _updateStateFade(float step);
    void _updateSponge();
    void _setMainSpriteScale(int index, const Kestovar::Vector2& scale);
    void _playOnSprite(int index, const std::string& animation);
    void _gotTeleportSound(void* params);
    // Teleporting kind (StarSeedTeleport.cpp).
    void _initTeleport();
    void _updateTeleportingDuck(float s);
    void _updateSpiralIntro(float s);
    void _starSeedAnimationCallback(void* params);
    StarSeedCallbackParameters _teleportRecord(int event, bool cutsRock) const;
    void _restartSprite(int index, const char* animation);
    // Drawing (StarSeedDrawing.cpp).
    void _drawBody(Kestovar::SpriteBatch* batch);
    void _drawShockwaveIntro(Kestovar::SpriteBatch* batch);
    void _drawSpiralIntro(Kestovar::SpriteBatch* batch);
    // Sprite 2's current frame at `position`, `scale` times its size, in the
    // empty outline texture.
    void _drawEmptyHud(Kestovar::SpriteBatch* batch, const Kestovar::Vector2& position, float scale,
                       const Kestovar::Color& colour);
    void _gotBobCurve(void* params);

    // --- Data ---------------------------------------------------------------

    Kestovar::SharedPtr<Kestovar::Callback> mGoalCallback;
    float mHaloSpin = 0.0f;
    bool mIntroStep = false;
    float mTimeScale = 1.0f;
    float mIntroTime = 0.0f;
    float mShockwaveTime = 0.0f;
    Kestovar::Vector2 mBodyBaseScale = Kestovar::Vector2::One;
    Kestovar::Vector2 mRingBaseScale = Kestovar::Vector2::One;
    bool mFollowsTilt = false;
    float mTiltAngle = 0.0f;
    int mAllowedFluid = OndrelConstants::FT_WATER;
    int mIgnoreFluid = OndrelConstants::FT_STEAM;
    float mBlastRadius = 7.5f;
    bool mVisible = true;
    Kestovar::SharedPtr<Kestovar::Texture> mEmptyHudTexture;
    Kestovar::SharedPtr<Kestovar::Texture> mStarTextureGreen;
    Kestovar::SharedPtr<Kestovar::Texture> mStarTextureYellow;
    bool mFillDown = false;
    float mFillScroll = 0.0f;
    float mFillScrollSpeed = 1.0f;
    float mFillLevel = 0.0f;
    Kestovar::Vector2 mSpriteBasePosition;
    bool mIntroPoofDone = false;
    bool mSpongeAbsorbed = false;
    int mSpongeGulps = 0;
    Kestovar::SharedPtr<Kestovar::SoundEffectInstance> mTeleportSound; // group 284
    Kestovar::SharedPtr<DetachableCallback<StarSeed>> mTeleportSoundCallback;
    Kestovar::SharedPtr<DetachableCallback<StarSeed>> mBobCurveCallback;

    // The teleporting kind's stops (the level file's entries of one
    // "TeleportID" merge into them) and the stop it is at.
    int mTeleportID = 0;
    std::vector<TeleportWaypoint> mWaypoints;
    int mTeleportMoveEase = MOVE_EASE_OUT;
    bool mBurst = true;
    Kestovar::Vector2 mMoveStartPosition;
    bool mMoveCutDone = false;
    bool mArrived = false;
    float mWindUp = 1.0f;
    float mTrailAccumulator = 0.0f;
    bool mTeleportSoundStarted = false;
    bool mDashSoundPlayed = false;
    Kestovar::Vector2 mSpawnPosition;
    Kestovar::SharedPtr<DetachableCallback<StarSeed>> mBodyAnimationCallback;
};

} // namespace Ondrel

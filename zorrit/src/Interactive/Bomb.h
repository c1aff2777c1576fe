#pragma once

#include "Interactive/InteractiveObject.h"

namespace Zorrit
{

// An object fluid sets off: it soaks up particles one at a time (at most one
// per absorb period), and the first beyond its threshold lights the fuse.
// The flash plays, then the explosion; when that ends the bomb reports its
// blast to the world, which blows terrain and fluid apart, and is removed.
// The world can also set it off at once (a chain reaction).
//
// Its look is the first foreground sprite: "BOMB_IDLE", "BOMB_FLASH",
// "BOMB_EXPLODE".
class Bomb : public InteractiveObject
{
public:
    enum BombState
    {
        BOMB_IDLE = 0,
        BOMB_LIT = 2,
        BOMB_EXPLODED = 3,
        BOMB_DONE = 4
    };

    static constexpr int SOUND_FLASH = 60;
    static constexpr int SOUND_EXPLODE = 61;
    // The animation event that ends an animation.
    static constexpr int ANIMATION_FINISHED = 4;

    // What the state-change callback receives, for states 2, 3 and 4.
    struct BombCallbackParameters
    {
        Bomb* mBomb = nullptr;
        int mState = 0;
        Kestovar::Vector2 mPosition;
        float mRadius = 0.0f;
        float mPower = 0.0f;
    };

    Bomb(const Kestovar::Vector2& position, float angle, const Kestovar::Vector2& scale);
    ~Bomb() override;

    void setProperties(const Kestovar::PropertyList& properties) override;
    void update(float dt) override;
    void particleHasCollided(Fluids* fluids, const ParticleDescription& particle, int shape, bool& consume) override;
    void _initFinished() override;

    // Lights an idle bomb; `immediately` skips the flash. Nothing on a lit
    // or finished bomb.
    void setToExplode(bool immediately);
    // The first foreground sprite's animation events (Sprite::EventParameters).
    void _explosionAnimationFinished(void* params);
    virtual void _playSound(int group);

    int mBombState = BOMB_IDLE;
    int mHatchThreshold = ZC::NUMBER_WATER_PARTICLES_FOR_BOMB_HATCH;
    int mAbsorbedCount = 0;
    Kestovar::SharedPtr<Kestovar::Callback> mStateChangeCallback;
    float mAbsorbTimer = 0.0f;
    float mBlastPower = 4000.0f;
    float mBlastRadius = 15.0f;

private:
    Kestovar::Sprite* _look() const;
    void _report(int state);

    Kestovar::SharedPtr<GameKit::DetachableCallback<Bomb>> mAnimationCallback;
};

} // namespace Zorrit

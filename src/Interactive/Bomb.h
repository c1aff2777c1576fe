#pragma once

#include "Interactive/InteractiveObject.h"

#include "Containers/SharedPtr.h"

namespace Ondrel
{

class Bomb;

// What a bomb tells its world (mStateChangeCallback) at each change of state;
// valid only during the call.
struct BombCallbackParameters
{
    Bomb* mObject = nullptr;
    int mState = 0;
    Kestovar::Vector2 mPosition;
    float mBlastRadius = 0.0f;
    float mBlastPower = 0.0f;
};

// A bomb that fluid lights. It soaks up one particle per absorb period; once
// it has soaked up more than its hatch count its fuse ("BOMB_FLASH") runs
// into the explosion ("BOMB_EXPLODE"), and when that ends the world blasts
// the terrain around it, pushes the fluids and kills what the blast reaches.
// The world can also set it off at once (setToExplode(true)), skipping the
// fuse. It reports lit, exploded and finished, then removes itself.
//
// Its sprite is main sprite 0, with "BOMB_IDLE", "BOMB_FLASH" and
// "BOMB_EXPLODE".
class Bomb : public InteractiveObject
{
public:
    enum BombState
    {
        BOMB_IDLE = 0,
        BOMB_LIT = 2,
        BOMB_EXPLODED = 3,
        BOMB_FINISHED = 4
    };

    explicit Bomb(const Kestovar::Vector2& position = Kestovar::Vector2::Zero, float angle = 0.0f,
                  const Kestovar::Vector2& scale = Kestovar::Vector2::One);
    ~Bomb() override;

    void setProperties(const Kestovar::PropertyList& properties) override;
    void update(float dt) override;
    void particleHasCollided(Fluids* fluids, const ParticleDescription& particle, int shape, bool& consume) override;
    void _initFinished() override;

    // Lights the bomb (only an idle one); `immediately` skips the fuse.
    void setToExplode(bool immediately) override;

    // The sprite's animation events: the end of the fuse starts the
    // explosion, the end of the explosion is the blast.
    void _explosionAnimationFinished(void* params);

    int mBombState = BOMB_IDLE;
    int mHatchCount = OndrelConstants::NUMBER_WATER_PARTICLES_FOR_BOMB_HATCH;
    int mContactCount = 0;
    Kestovar::SharedPtr<Kestovar::Callback> mStateChangeCallback;
    float mAbsorbTimer = 0.0f;
    float mBlastPower = 4000.0f;
    float mBlastRadius = 15.0f;

private:
    void _report();
    // Stops the sprite's animation and starts `animation` with its sound.
    void _play(const char* animation, int soundGroup);
};

} // namespace Ondrel

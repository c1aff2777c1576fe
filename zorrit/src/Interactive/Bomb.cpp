// The bomb: absorbing, lighting, the flash and explosion animations and the
// three reports.

#include "Interactive/Bomb.h"

#include "GameKit/LevelLimits.h"
#include "GameKit/PropertyReader.h"

#include "Graphics/Sprite.h"
#include "Sound/SoundManager.h"

namespace Zorrit
{

using Kestovar::Vector2;

// Runs a fuse that moves one way: idle, lit, exploded, done. Collisions or an outside call to
// setToExplode light it, the end of the explosion animation makes it exploded, and the next update
// makes it done and marks it for removal. Each of these moves is reported through
// mStateChangeCallback. update advances mAbsorbTimer, and particleHasCollided spends it.
Bomb::Bomb(const Vector2& position, float angle, const Vector2& scale)
    : InteractiveObject(position, angle, scale, true, false)
{
    mType = IOT_BOMB;
    mAnimationCallback = Kestovar::SharedPtr<GameKit::DetachableCallback<Bomb>>(
        new GameKit::DetachableCallback<Bomb>(this, &Bomb::_explosionAnimationFinished));
}

Bomb::~Bomb()
{
    // The sprite was handed a shared pointer to this callback and may hold it longer than the bomb
    // lives, so the link back is cut here.
    mAnimationCallback->detach();
}

Kestovar::Sprite* Bomb::_look() const
{
    return mForegroundSprites.empty() ? nullptr : mForegroundSprites.front().mSprite;
}

void Bomb::setProperties(const Kestovar::PropertyList& properties)
{
    InteractiveObject::setProperties(properties);
    GameKit::PropertyReader in(properties, mFileName);
    in.read("BlastRadius", mBlastRadius, GameKit::LEVEL_RADIUS_RANGE);
    in.read("BlastPower", mBlastPower);
}

void Bomb::_initFinished()
{
    if (Kestovar::Sprite* look = _look())
    {
        look->playAnimation("BOMB_IDLE");
        look->setEventCallback(Kestovar::static_pointer_cast<Kestovar::Callback>(mAnimationCallback));
    }
}

void Bomb::_playSound(int group)
{
    Kestovar::SoundManager::getInstancePtr()->playSoundFromGroup(group, 1.0f, 1.0f);
}

void Bomb::_report(int state)
{
    if (mStateChangeCallback)
    {
        // The record lives on the stack, so a receiver must copy what it needs before returning.
        BombCallbackParameters record{this, state, getWorldPosition(), mBlastRadius, mBlastPower};
        mStateChangeCallback->invoke(&record);
    }
}

void Bomb::particleHasCollided(Fluids* fluids, const ParticleDescription& particle, int shape, bool& consume)
{
    // The timer starts at zero, so a new bomb absorbs nothing until a full period has passed.
    // Before that, consume keeps the caller's value.
    if (mAbsorbTimer >= ZC::BOMB_ABSORB_PERIOD)
    {
        consume = false;
        if (mBombState == BOMB_IDLE)
        {
            ++mAbsorbedCount;
            mAbsorbTimer = 0.0f;
            consume = true;
            // The comparison is strict: with a threshold of 10, the eleventh absorbed particle
            // lights the fuse.
            if (mAbsorbedCount > mHatchThreshold)
            {
                setToExplode(false);
            }
        }
    }
    _handleCollision(fluids, particle, shape);
}

void Bomb::setToExplode(bool immediately)
{
    if (mBombState != BOMB_IDLE)
    {
        return;
    }
    mAbsorbedCount = 0;
    // Set before the report, so a receiver that calls setToExplode again finds the bomb no longer
    // idle and returns at once.
    mBombState = BOMB_LIT;
    mAbsorbTimer = 0.0f;
    if (Kestovar::Sprite* look = _look())
    {
        look->setCurrentAnimation(Kestovar::SharedPtr<Kestovar::SpriteAnimation>());
        look->playAnimation(immediately ? "BOMB_EXPLODE" : "BOMB_FLASH");
    }
    _playSound(immediately ? SOUND_EXPLODE : SOUND_FLASH);
    _report(BOMB_LIT);
}

void Bomb::_explosionAnimationFinished(void* params)
{
    auto* event = static_cast<Kestovar::Sprite::EventParameters*>(params);
    if (event->eventType != ANIMATION_FINISHED || !event->animation)
    {
        return;
    }
    const std::string& name = event->animation->getName();
    // The end of the flash only starts the explosion, and the state stays lit. An immediate
    // explosion skips this branch and arrives at the next one directly.
    if (name == "BOMB_FLASH")
    {
        if (Kestovar::Sprite* look = _look())
        {
            look->setCurrentAnimation(Kestovar::SharedPtr<Kestovar::SpriteAnimation>());
            look->playAnimation("BOMB_EXPLODE");
        }
        _playSound(SOUND_EXPLODE);
    }
    else if (name == "BOMB_EXPLODE" && mBombState == BOMB_LIT)
    {
        mBombState = BOMB_EXPLODED;
        _report(BOMB_EXPLODED);
    }
}

void Bomb::update(float dt)
{
    InteractiveObject::update(dt);
    mAbsorbTimer += dt;
    if (mBombState == BOMB_EXPLODED)
    {
        mBombState = BOMB_DONE;
        _report(BOMB_DONE);
        mMarkedForRemoval = true;
    }
}

} // namespace Zorrit

// The bomb: absorbing, the fuse, the explosion and its reports.

#include "Interactive/Bomb.h"
#include "Interactive/PropertyReader.h"
#include "World/LevelLimits.h"

#include "Containers/MemberCallback.h"
#include "Graphics/Sprite.h"
#include "Graphics/SpriteAnimation.h"
#include "Sound/SoundManager.h"

namespace Ondrel
{

using namespace OndrelConstants;
using Kestovar::SharedPtr;
using Kestovar::Vector2;

namespace
{

constexpr int kFuseSoundGroup = 60;
constexpr int kExplosionSoundGroup = 61;

} // namespace

Bomb::Bomb(const Vector2& position, float angle, const Vector2& scale)
    : InteractiveObject(position, angle, scale, true, false)
{
    mType = IOT_BOMB;
}

Bomb::~Bomb()
{
    // The sprite may outlive this object for a moment (the scene graph
    // frees it); it must not call back into it.
    if (!mSprites.empty())
    {
        mSprites[0].mSprite->setEventCallback(SharedPtr<Kestovar::Callback>());
    }
}

void Bomb::setProperties(const Kestovar::PropertyList& properties)
{
    InteractiveObject::setProperties(properties);
    PropertyReader in(properties, mFileName + " (bomb \"" + getName() + "\")");
    in.read("BlastRadius", mBlastRadius, LEVEL_RADIUS_RANGE);
    in.read("BlastPower", mBlastPower);
}

void Bomb::_initFinished()
{
    // Without a sprite there is no animation to start and nothing to raise events. The callback
    // set below is what carries a lit bomb from the fuse to the explosion and then to
    // BOMB_EXPLODED.
    if (mSprites.empty())
    {
        return;
    }
    Kestovar::Sprite* sprite = mSprites[0].mSprite;
    sprite->playAnimation("BOMB_IDLE");
    sprite->setEventCallback(
        SharedPtr<Kestovar::Callback>(new Kestovar::MemberCallback<Bomb>(this, &Bomb::_explosionAnimationFinished)));
}

// Soaks up a particle only when the bomb is idle and the absorb period has run out. Inside the
// period, consume is left as the caller set it. The timer starts at zero, so a new bomb waits a
// full period before its first particle.
void Bomb::particleHasCollided(Fluids* fluids, const ParticleDescription& particle, int shape, bool& consume)
{
    if (mAbsorbTimer >= BOMB_ABSORB_PERIOD)
    {
        consume = false;
        if (mBombState == BOMB_IDLE)
        {
            mContactCount += 1;
            mAbsorbTimer = 0.0f;
            consume = true;
            // The comparison is strict: with a hatch count of 3, the fourth soaked particle lights
            // the fuse.
            if (mContactCount > mHatchCount)
            {
                setToExplode(false);
            }
        }
    }
    // Runs for absorbed and unabsorbed particles alike, and after the bomb may have been lit by
    // this very particle.
    _handleCollision(fluids, particle, shape);
}

void Bomb::setToExplode(bool immediately)
{
    // A lit bomb ignores further calls, so asking for an immediate explosion does not shorten a
    // fuse that is already burning.
    if (mBombState != BOMB_IDLE)
    {
        return;
    }
    mContactCount = 0;
    // Set before the report below, which copies mBombState into its record.
    mBombState = BOMB_LIT;
    mAbsorbTimer = 0.0f;
    if (immediately)
    {
        _play("BOMB_EXPLODE", kExplosionSoundGroup);
    }
    else
    {
        _play("BOMB_FLASH", kFuseSoundGroup);
    }
    _report();
}

void Bomb::_explosionAnimationFinished(void* params)
{
    const auto* event = static_cast<const Kestovar::Sprite::EventParameters*>(params);
    // Only the end of an animation matters here. The stop that _play gives the idle animation
    // matches neither name below, so it changes nothing.
    if (event == nullptr || event->eventType != Kestovar::SpriteAnimation::EVENT_STOPPED || !event->animation)
    {
        return;
    }
    const std::string& name = event->animation->getName();
    if (name == "BOMB_FLASH")
    {
        _play("BOMB_EXPLODE", kExplosionSoundGroup);
    }
    else if (name == "BOMB_EXPLODE" && mBombState == BOMB_LIT)
    {
        mBombState = BOMB_EXPLODED;
        _report();
    }
}

void Bomb::update(float dt)
{
    InteractiveObject::update(dt);
    mAbsorbTimer += dt;
    // The exploded state is reported from the animation event; this step then reports the finished
    // state and only afterwards flags the object for removal, so the receiver hears of both states
    // in order.
    if (mBombState == BOMB_EXPLODED)
    {
        mBombState = BOMB_FINISHED;
        _report();
        mRemoveMe = true;
    }
}

void Bomb::_play(const char* animation, int soundGroup)
{
    if (!mSprites.empty())
    {
        Kestovar::Sprite* sprite = mSprites[0].mSprite;
        if (const SharedPtr<Kestovar::SpriteAnimation>& current = sprite->getCurrentAnimation())
        {
            current->stop();
        }
        sprite->playAnimation(animation);
    }
    // The sound does not depend on the sprite and plays even when there is none.
    Kestovar::SoundManager::getInstancePtr()->playSoundFromGroup(soundGroup, 1.0f, 1.0f);
}

void Bomb::_report()
{
    if (!mStateChangeCallback)
    {
        return;
    }
    BombCallbackParameters record;
    record.mObject = this;
    record.mState = mBombState;
    record.mPosition = getWorldPosition();
    record.mBlastRadius = mBlastRadius;
    record.mBlastPower = mBlastPower;
    // The receiver may do anything; keep the callback alive through the call.
    const SharedPtr<Kestovar::Callback> callback = mStateChangeCallback;
    callback->invoke(&record);
}

} // namespace Ondrel

/*
 * Sets up an object's pose and sound request, keeps its two sprite lists and tears everything down
 * again. The constructor asks for the motor sound, which arrives through _gotSE whenever the sound
 * manager answers, so mMotorSound can be null until then. The lists own their sprites and the
 * scene graph only links them, so each removal unlinks a node before deleting it. The destructor
 * first cuts the pending callbacks, then frees the sprites, then the pump nodes.
 */
#include "Interactive/InteractiveObject.h"

#include "Graphics/Sprite.h"
#include "Sound/SoundManager.h"

namespace Zorrit
{

using GameKit::DetachableCallback;
using Kestovar::SharedPtr;
using Kestovar::SoundManager;
using Kestovar::Vector2;

std::map<std::string, std::vector<SharedPtr<Kestovar::Callback>>> InteractiveObject::mPropertiesCallbacks;
int InteractiveObject::sVacuumSlotCounter = 0;

namespace
{

// The motor's looping sound.
constexpr int MOTOR_SOUND_GROUP = 110;

} // namespace

InteractiveObject::InteractiveObject(const Vector2& position, float angle, const Vector2& scale, bool active,
                                     bool interactive)
    : mInteractive(interactive), mActive(active)
{
    setLocalPosition(position);
    setLocalAngle(angle);
    setLocalScale(scale);
    // Last and current pose start out equal, so a comparison of the two sees no movement before
    // the object is first moved.
    mLastWorldPosition = getWorldPosition();
    mLastAngle = getLocalAngle();
    mRestAngle = getLocalAngle();
    mVacuumFilterCallback = SharedPtr<Kestovar::Callback>(
        new Kestovar::MemberCallback<InteractiveObject>(this, &InteractiveObject::vacuumRaycastFilterCallback));
    mSoundCallback = SharedPtr<DetachableCallback<InteractiveObject>>(
        new DetachableCallback<InteractiveObject>(this, &InteractiveObject::_gotSE));
    SoundManager::getInstancePtr()->newSoundFromGroup(
        MOTOR_SOUND_GROUP, Kestovar::static_pointer_cast<Kestovar::Callback>(mSoundCallback), Kestovar::PropertyList());
}

InteractiveObject::~InteractiveObject()
{
    // Answers still on their way must not reach this object.
    for (auto* callback : {&mFileReadCallback, &mSpriteLoadedCallback, &mSoundCallback})
    {
        if (*callback)
        {
            (*callback)->detach();
        }
    }
    // Sprites go before the pumps because a pumped sprite's parent is its pump node, which
    // removeAllSprites still has to dereference.
    removeAllSprites();
    for (std::vector<PumpInfo>* pumps : {&mPumps, &mBackgroundPumps})
    {
        for (PumpInfo& pump : *pumps)
        {
            removeChild(pump.mNode);
            delete pump.mNode;
        }
        pumps->clear();
    }
}

void InteractiveObject::_gotSE(void* params)
{
    auto* delivered = static_cast<SoundManager::SoundInstanceLoadedParameters*>(params);
    if (delivered->mGroup == MOTOR_SOUND_GROUP)
    {
        mMotorSound = delivered->mInstance;
    }
}

void InteractiveObject::stopSounds()
{
    // Pauses only a sound that is playing, so a call before the sound has arrived, or a repeated
    // call, does nothing.
    if (mMotorSound && !mMute && mMotorSound->getState() == Kestovar::SoundEffectInstance::Playing)
    {
        mMotorSound->pause();
    }
}

void InteractiveObject::addSprite(Kestovar::Sprite* sprite, const Vector2& position, float angle, const Vector2& scale,
                                  bool foreground, DrawLayer layer)
{
    sprite->setLocalPosition(position);
    sprite->setLocalAngle(angle);
    sprite->setLocalScale(scale);
    SpriteInfo info;
    info.mSprite = sprite;
    info.mLayer = layer;
    (foreground ? mForegroundSprites : mBackgroundSprites).push_back(info);
    addChild(sprite);
}

void InteractiveObject::removeAllSprites()
{
    for (std::vector<SpriteInfo>* list : {&mBackgroundSprites, &mForegroundSprites})
    {
        while (!list->empty())
        {
            Kestovar::Sprite* sprite = list->back().mSprite;
            list->pop_back();
            // A pumped sprite hangs below its pump node.
            if (sprite->getParent() != nullptr)
            {
                sprite->getParent()->removeChild(sprite);
            }
            delete sprite;
        }
    }
}

// Without a path the result is false and both outputs keep their old values; otherwise the caller
// gets a copy it may change freely.
bool InteractiveObject::getMotorPath(std::vector<Vector2>& path, bool& closed) const
{
    if (mPath.empty())
    {
        return false;
    }
    path = mPath;
    closed = mPathClosed;
    return true;
}

InteractiveObject::MoveEase InteractiveObject::strToMoveEase(const std::string& text)
{
    if (text == "in")
    {
        return MOVE_EASE_IN;
    }
    if (text == "out")
    {
        return MOVE_EASE_OUT;
    }
    // Any other text, such as an empty string or "In" with a capital, means no easing.
    return text == "both" ? MOVE_EASE_BOTH : MOVE_EASE_NONE;
}

} // namespace Zorrit

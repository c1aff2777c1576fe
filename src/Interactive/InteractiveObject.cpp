/*
 * Sets up and tears down the base object and converts some level text to and from enums. The
 * constructor places the node, records its start and requests the motor sound, which _gotSE stores
 * when it is delivered. The transform setters hand the value to Node and mark the transform dirty.
 * The destructor first detaches the pending callbacks, then frees the sprites of both lists.
 */
#include "Interactive/InteractiveObject.h"

#include "Graphics/Sprite.h"
#include "Sound/SoundManager.h"
#include "Utilities/StringHelper.h"

#include <algorithm>

namespace Ondrel
{

using Kestovar::SharedPtr;
using Kestovar::SoundManager;
using Kestovar::Vector2;

std::map<std::string, SharedPtr<Kestovar::Callback>> InteractiveObject::mPropertiesCallbacks;
int InteractiveObject::sNextVacuumPhase = 0;

InteractiveObject::InteractiveObject(const Vector2& position, float angle, const Vector2& scale, bool active,
                                     bool interactive)
    : mActive(active), mInteractive(interactive)
{
    setLocalPosition(position);
    setLocalAngle(angle);
    setLocalScale(scale);
    // Read after the three setters, so the recorded start matches the placed object and not Node's
    // defaults.
    mPrevPosition = getWorldPosition();
    mImpactPosition = mPrevPosition;
    mPrevAngle = getLocalAngle();
    mBaseAngle = getLocalAngle();
    mVacuumFilterCallback = SharedPtr<Kestovar::Callback>(
        new Kestovar::MemberCallback<InteractiveObject>(this, &InteractiveObject::vacuumRaycastFilterCallback));

    // Kept in a member because the destructor needs it to detach a request still on its way.
    mSoundCallback = SharedPtr<DetachableCallback<InteractiveObject>>(
        new DetachableCallback<InteractiveObject>(this, &InteractiveObject::_gotSE));
    SoundManager::getInstancePtr()->newSoundFromGroup(
        110, Kestovar::static_pointer_cast<Kestovar::Callback>(mSoundCallback), Kestovar::PropertyList());
}

InteractiveObject::~InteractiveObject()
{
    // Answers still on their way must not reach this object.
    for (auto* callback : {&mFileReadCallback, &mSpriteLoadedCallback, &mSoundCallback})
    {
        // A callback is null when its request was never made.
        if (*callback)
        {
            (*callback)->detach();
        }
    }
    for (std::vector<SpriteInfo>* list : {&mSprites, &mBackgroundSprites})
    {
        for (SpriteInfo& info : *list)
        {
            // Taken out of the node before the delete, so the child list never holds a freed
            // sprite.
            removeChild(info.mSprite);
            delete info.mSprite;
        }
        list->clear();
    }
}

void InteractiveObject::_gotSE(void* params)
{
    auto* delivered = static_cast<SoundManager::SoundInstanceLoadedParameters*>(params);
    if (delivered->mGroup == 110)
    {
        mSound = delivered->mInstance;
    }
}

void InteractiveObject::setLocalPosition(const Vector2& position)
{
    Node::setLocalPosition(position);
    mTransformDirty = true;
}

void InteractiveObject::setLocalScale(const Vector2& scale)
{
    Node::setLocalScale(scale);
    mTransformDirty = true;
}

void InteractiveObject::setLocalAngle(const float& angle)
{
    Node::setLocalAngle(angle);
    mTransformDirty = true;
}

void InteractiveObject::stopSounds()
{
    // mSound is null until _gotSE has run, so it is tested before its state is asked for.
    if (mSound && !mMute && mSound->getState() == 0)
    {
        mSound->pause();
    }
}

// Case matters here, unlike in strToPlatinumType: "In" matches nothing and gives linear motion.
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
    if (text == "both")
    {
        return MOVE_EASE_BOTH;
    }
    return MOVE_EASE_NONE;
}

InteractiveObject::PlatinumType InteractiveObject::strToPlatinumType(const std::string& text)
{
    const std::string lower = Kestovar::StringHelper::toLower(text);
    if (lower == "platinum")
    {
        return PLATINUM_PLATINUM;
    }
    if (lower == "normal")
    {
        return PLATINUM_NORMAL;
    }
    return PLATINUM_BOTH;
}

// Values outside the enum, such as 0, also give "both", which strToPlatinumType reads back as
// PLATINUM_BOTH.
std::string InteractiveObject::platinumTypeToStr(int type)
{
    switch (type)
    {
        case PLATINUM_NORMAL: return "normal";
        case PLATINUM_PLATINUM: return "platinum";
        default: return "both";
    }
}

} // namespace Ondrel

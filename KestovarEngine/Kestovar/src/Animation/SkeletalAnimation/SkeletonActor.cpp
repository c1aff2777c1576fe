// A skeleton actor's life: loading, placing, updating and drawing, and its
// tables.

#include "Animation/SkeletalAnimation/SkeletonActor.h"

#include "Animation/Animation.h"
#include "Animation/AnimationManager.h"
#include "Animation/SkeletalAnimation/Skeleton.h"
#include "Containers/MemberCallback.h"
#include "Graphics/Particles/ParticleEmitter.h"
#include "Graphics/Sprite.h"
#include "Utilities/Logger.h"

namespace Kestovar
{

namespace
{

// Forwards to the actor while it exists.
class ActorCallback : public Callback
{
public:
    typedef void (SkeletonActor::*Step)(void*);
    ActorCallback(SkeletonActor* actor, Step step, SharedPtr<bool> alive) : mActor(actor), mStep(step), mAlive(alive) {}
    // A load can finish after the actor is gone, so the shared flag is tested before mActor is
    // touched. When it is false, the payload that the actor's own method would have taken over is
    // freed here instead: the skeleton, or the file buffer.
    void invoke(void* data) override
    {
        if (*mAlive)
        {
            (mActor->*mStep)(data);
        }
        else if (mStep == &SkeletonActor::_skeletonLoaded)
        {
            delete *static_cast<Skeleton**>(data);
        }
        else if (mStep == &SkeletonActor::_xmlFileLoaded)
        {
            delete[] static_cast<FileManager::ReadFileCallbackParameters*>(data)->buffer;
        }
    }

private:
    SkeletonActor* mActor;
    Step mStep;
    // Shared with the actor, so the flag can still be read after the actor's destruction.
    SharedPtr<bool> mAlive;
};

} // namespace

SkeletonActor::SkeletonActor() : mAlive(new bool(true)) {}

// The flag is cleared first, so that a load finishing later no longer calls into this object.
// Props leave their parent node before they are deleted, because that parent may be a bone of the
// skeleton, which is deleted last.
SkeletonActor::~SkeletonActor()
{
    *mAlive = false;
    mShownProps.clear();
    stopListening();
    for (auto& entry : mProps)
    {
        Prop* prop = entry.second;
        if (prop->sprite != nullptr && prop->sprite->getParent() != nullptr)
        {
            prop->sprite->getParent()->removeChild(prop->sprite);
        }
        delete prop->sprite;
        delete prop;
    }
    mProps.clear();
    for (ParticleEmitter* emitter : mEmitters)
    {
        delete emitter;
    }
    mEmitters.clear();
    delete mSkeleton;
}

// The listener entry is keyed by this actor's address. It has to go before the skeleton is deleted
// or replaced, and before the actor itself dies.
void SkeletonActor::stopListening()
{
    if (mSkeleton != nullptr)
    {
        mSkeleton->getAnimationManager().mListeners.erase(this);
    }
}

AnimationManager* SkeletonActor::getSkeletonAnimationManager()
{
    return mSkeleton != nullptr ? &mSkeleton->getAnimationManager() : nullptr;
}

// The old skeleton is dropped at once, so mSkeleton stays null until _skeletonLoaded runs.
// Clearing mPlaced tells that method to place the new skeleton from the stored values.
void SkeletonActor::loadSkeleton(const std::string& name, const std::string& skeletonPath)
{
    stopListening();
    delete mSkeleton;
    mSkeleton = nullptr;
    mPlaced = false;
    Skeleton::loadSkeletonWithCallback(
        skeletonPath, SharedPtr<Callback>(new ActorCallback(this, &SkeletonActor::_skeletonLoaded, mAlive)), mPosition,
        mAngle, mScale, name);
}

// Markers and bones are looked up in mSkeleton while the description is read, so they are bound if
// the skeleton has arrived by then.
void SkeletonActor::loadSkeletonWithAnimationDescriptions(const std::string& name, const std::string& skeletonPath,
                                                          const std::string& descriptionPath)
{
    loadSkeleton(name, skeletonPath);
    _clearAnimationGroupData();
    FileManager::getInstancePtr()->readFile(
        descriptionPath, SharedPtr<Callback>(new ActorCallback(this, &SkeletonActor::_xmlFileLoaded, mAlive)),
        PropertyList());
}

// The parameter points at a Skeleton pointer, and the actor takes ownership of what it holds. A
// null one is logged and leaves the current state alone.
void SkeletonActor::_skeletonLoaded(void* parameters)
{
    Skeleton* skeleton = *static_cast<Skeleton**>(parameters);
    if (skeleton == nullptr)
    {
        Logger::printf(kEngineChannel, Logger::Error, "Skeleton actor: the skeleton could not be loaded\n");
        return;
    }
    stopListening();
    delete mSkeleton;
    mSkeleton = skeleton;
    mSkeleton->getAnimationManager().mListeners[this] =
        SharedPtr<Callback>(new MemberCallback<SkeletonActor>(this, &SkeletonActor::_animationEventCallback));
    // The position, scale or screen space may have been set while the skeleton was loading, so the
    // stored values are applied now. Once init has placed the skeleton this is skipped.
    if (!mPlaced)
    {
        mSkeleton->setLocalPosition(mPosition);
        mSkeleton->setLocalScale(mScale);
        mSkeleton->setScreenSpace(mScreenSpace);
    }
}

bool SkeletonActor::init(const Vector2& position, const std::string& sceneName, const Vector2& scale, bool screenSpace)
{
    if (!mLoaded)
    {
        return init(position, 0u, scale, screenSpace);
    }
    // An empty scene name keeps all bits set and so matches any prop that has at least one scene
    // bit. An unknown name returns false before anything is changed.
    unsigned mask = ~0u;
    if (!sceneName.empty())
    {
        auto it = mSceneBits.find(sceneName);
        if (it == mSceneBits.end())
        {
            Logger::printf(kEngineChannel, Logger::Error, "Skeleton actor: no scene named \"%s\"\n", sceneName.c_str());
            return false;
        }
        mask = static_cast<unsigned>(it->second);
    }
    return init(position, mask, scale, screenSpace);
}

// Until the description is loaded the placement is put aside for _xmlFileLoaded to use, and the
// result is false. Afterwards the set of shown props is rebuilt from the mask and the skeleton is
// placed.
bool SkeletonActor::init(const Vector2& position, unsigned sceneMask, const Vector2& scale, bool screenSpace)
{
    if (!mLoaded)
    {
        mWaitingPosition = position;
        mWaitingScale = scale;
        mWaitingScreenSpace = screenSpace;
        mNoInitWaiting = false;
        return false;
    }
    mSceneMask = sceneMask;
    mShownProps.clear();
    for (auto& entry : mProps)
    {
        Prop* prop = entry.second;
        // One shared bit is enough: a prop with scenes 6 is shown for mask 2 (6 & 2 = 2) but not
        // for mask 1 (6 & 1 = 0).
        if ((prop->scenes & sceneMask) != 0)
        {
            if (!prop->startAnimation.empty())
            {
                prop->sprite->playAnimation(prop->startAnimation);
            }
            mShownProps[entry.first] = prop;
        }
        // Set on hidden props too, since a prop action may show them later.
        prop->sprite->setScreenSpace(screenSpace);
    }
    mPosition = position;
    mScale = scale;
    mScreenSpace = screenSpace;
    // False here still leaves the position, scale and screen space stored, and _skeletonLoaded
    // applies them when the skeleton comes.
    if (mSkeleton == nullptr)
    {
        return false;
    }
    mSkeleton->setLocalPosition(position);
    mSkeleton->setLocalAngle(mAngle);
    mSkeleton->setLocalScale(scale);
    mSkeleton->setScreenSpace(screenSpace);
    mPlaced = true;
    return true;
}

void SkeletonActor::update(float dt)
{
    if (mSkeleton != nullptr)
    {
        mSkeleton->update(dt);
    }
    // Goes through mProps rather than mShownProps, so a visible sprite advances even while its
    // prop is not being drawn.
    for (auto& entry : mProps)
    {
        if (entry.second->sprite->isVisible())
        {
            entry.second->sprite->update(dt);
        }
    }
    for (ParticleEmitter* emitter : mEmitters)
    {
        emitter->update(dt);
    }
}

// Prop layers are worked out anew on each draw from the skeleton's layer: 5 with a relative layer
// of -1 gives 4. Without a skeleton the base is 0.
void SkeletonActor::draw(SpriteBatch* batch, bool drawProps, bool drawEmitters)
{
    int layer = 0;
    if (mSkeleton != nullptr)
    {
        mSkeleton->draw(batch);
        layer = mSkeleton->getLayer();
    }
    if (drawProps)
    {
        for (auto& entry : mShownProps)
        {
            entry.second->sprite->setLayer(layer + entry.second->relativeLayer);
            entry.second->sprite->draw(batch);
        }
    }
    if (drawEmitters)
    {
        for (ParticleEmitter* emitter : mEmitters)
        {
            emitter->draw(batch);
        }
    }
}

// Draws without the skeleton and leaves the sprites' layers as they were last set. Emitters come
// first here, whereas draw puts them after the props.
void SkeletonActor::drawProps(SpriteBatch* batch)
{
    for (ParticleEmitter* emitter : mEmitters)
    {
        emitter->draw(batch);
    }
    for (auto& entry : mShownProps)
    {
        entry.second->sprite->draw(batch);
    }
}

// The colour is not stored, so a call made before the skeleton exists has no effect.
void SkeletonActor::setColor(const Color& colour)
{
    if (mSkeleton != nullptr)
    {
        mSkeleton->setColor(colour);
    }
}

// Stored even without a skeleton, so that one loaded later starts from this position.
void SkeletonActor::setPosition(const Vector2& position)
{
    mPosition = position;
    if (mSkeleton != nullptr)
    {
        mSkeleton->setLocalPosition(position);
    }
}

void SkeletonActor::setAngle(float angle)
{
    mAngle = angle;
    if (mSkeleton != nullptr)
    {
        mSkeleton->setLocalAngle(angle);
    }
}

// The props are taken out of the shown set but stay owned by mProps, so an action can show them
// again. erase returns the next iterator, which keeps the loop valid.
void SkeletonActor::_clearNonSceneProps()
{
    for (auto it = mShownProps.begin(); it != mShownProps.end();)
    {
        if ((it->second->type & Prop::InScenes) == 0)
        {
            it = mShownProps.erase(it);
        }
        else
        {
            ++it;
        }
    }
}

// Empties the description's lookup tables. Pointers handed out earlier by getAnimationData and
// getNextGroups are invalid after this.
void SkeletonActor::_clearAnimationGroupData()
{
    mAnimationNames.clear();
    mArmatureNames.clear();
    mAnimationIndexByName.clear();
    mAnimationNameByIndex.clear();
    mGroupBits.clear();
    mSceneBits.clear();
    mAnimationData.clear();
    mGroupMembers.clear();
    mNextGroups.clear();
}

// An unknown name gives 0, which matches no mask. A known scene can also have 0, when it was given
// no bit of its own.
int SkeletonActor::getSceneBit(const std::string& name) const
{
    auto it = mSceneBits.find(name);
    return it != mSceneBits.end() ? it->second : 0;
}

int SkeletonActor::getGroupBit(const std::string& name) const
{
    auto it = mGroupBits.find(name);
    return it != mGroupBits.end() ? it->second : 0;
}

// The pointer leads into the table itself and is null for an unknown animation.
const SkeletonActor::AnimationData* SkeletonActor::getAnimationData(const std::string& name) const
{
    auto it = mAnimationData.find(name);
    return it != mAnimationData.end() ? &it->second : nullptr;
}

// Null means that no following group was filed for this bit.
const std::vector<SkeletonActor::AnimationGroupData>* SkeletonActor::getNextGroups(int groupBit) const
{
    auto it = mNextGroups.find(groupBit);
    return it != mNextGroups.end() ? &it->second : nullptr;
}

} // namespace Kestovar

#include "Animation/SkeletalAnimation/SkeletonActor.h"

#include "Animation/Animation.h"
#include "Animation/AnimationManager.h"
#include "Animation/SkeletalAnimation/Skeleton.h"
#include "Containers/MemberCallback.h"
#include "Graphics/Particles/ParticleEmitter.h"
#include "Graphics/Sprite.h"
#include "Sound/SoundManager.h"
#include "Utilities/Logger.h"
#include "Utilities/Random.h"

namespace Kestovar
{

namespace
{

const char* const Channel = "Kestovar";

// Forwards to the actor while it exists.
class ActorCallback : public Callback
{
public:
    typedef void (SkeletonActor::*Step)(void*);
    ActorCallback(SkeletonActor* actor, Step step, SharedPtr<bool> alive) : mActor(actor), mStep(step), mAlive(alive) {}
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
    SharedPtr<bool> mAlive;
};

} // namespace

SkeletonActor::SkeletonActor() : mAlive(new bool(true)) {}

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

void SkeletonActor::loadSkeletonWithAnimationDescriptions(const std::string& name, const std::string& skeletonPath,
                                                          const std::string& descriptionPath)
{
    loadSkeleton(name, skeletonPath);
    _clearAnimationGroupData();
    FileManager::getInstancePtr()->readFile(
        descriptionPath, SharedPtr<Callback>(new ActorCallback(this, &SkeletonActor::_xmlFileLoaded, mAlive)),
        PropertyList());
}

void SkeletonActor::_skeletonLoaded(void* parameters)
{
    Skeleton* skeleton = *static_cast<Skeleton**>(parameters);
    if (skeleton == nullptr)
    {
        Logger::printf(Channel, Logger::Error, "Skeleton actor: the skeleton could not be loaded\n");
        return;
    }
    stopListening();
    delete mSkeleton;
    mSkeleton = skeleton;
    mSkeleton->getAnimationManager().mListeners[this] =
        SharedPtr<Callback>(new MemberCallback<SkeletonActor>(this, &SkeletonActor::_animationEventCallback));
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
    unsigned mask = ~0u;
    if (!sceneName.empty())
    {
        auto it = mSceneBits.find(sceneName);
        if (it == mSceneBits.end())
        {
            Logger::printf(Channel, Logger::Error, "Skeleton actor: no scene named \"%s\"\n", sceneName.c_str());
            return false;
        }
        mask = static_cast<unsigned>(it->second);
    }
    return init(position, mask, scale, screenSpace);
}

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
        if ((prop->scenes & sceneMask) != 0)
        {
            if (!prop->startAnimation.empty())
            {
                prop->sprite->playAnimation(prop->startAnimation);
            }
            mShownProps[entry.first] = prop;
        }
        prop->sprite->setScreenSpace(screenSpace);
    }
    mPosition = position;
    mScale = scale;
    mScreenSpace = screenSpace;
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

void SkeletonActor::setColor(const Color& colour)
{
    if (mSkeleton != nullptr)
    {
        mSkeleton->setColor(colour);
    }
}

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

bool SkeletonActor::playAnimation(const std::string& name, float playOffset, AnimationPlaybackMode mode, int loops,
                                  bool crossFade)
{
    return playAnimation(name, mSoundState, playOffset, mode, loops, crossFade);
}

bool SkeletonActor::playAnimation(const std::string& name, AnimationSoundState soundState, float playOffset,
                                  AnimationPlaybackMode mode, int loops, bool crossFade)
{
    auto it = mAnimationIndexByName.find(name);
    if (it == mAnimationIndexByName.end())
    {
        Logger::printf(Channel, Logger::Error, "Skeleton actor: no animation named \"%s\"\n", name.c_str());
        return false;
    }
    return _playAnimation(it->second, soundState, playOffset, mode, loops, crossFade);
}

bool SkeletonActor::playAnimationFromGroup(const std::string& groupName, AnimationPlaybackMode mode, int loops,
                                           bool crossFade)
{
    return playAnimationFromGroup(groupName, mSoundState, mode, loops, crossFade);
}

bool SkeletonActor::playAnimationFromGroup(const std::string& groupName, AnimationSoundState soundState,
                                           AnimationPlaybackMode mode, int loops, bool crossFade)
{
    auto it = mGroupBits.find(groupName);
    if (it == mGroupBits.end())
    {
        Logger::printf(Channel, Logger::Error, "Skeleton actor: no animation group named \"%s\"\n", groupName.c_str());
        return false;
    }
    return _playAnimationFromGroup(it->second, soundState, mode, loops, crossFade);
}

bool SkeletonActor::_playAnimation(int index, AnimationSoundState soundState, float playOffset,
                                   AnimationPlaybackMode mode, int loops, bool crossFade)
{
    if (!mLoaded)
    {
        return false;
    }
    if (index < 0 || static_cast<size_t>(index) >= mArmatureNames.size() || mSkeleton == nullptr)
    {
        return false;
    }
    AnimationManager& manager = mSkeleton->getAnimationManager();
    const std::string& armature = mArmatureNames[static_cast<size_t>(index)];
    if (manager.getAnimation(armature) == nullptr)
    {
        Logger::printf(Channel, Logger::Error, "Skeleton actor: the skeleton has no animation \"%s\"\n",
                       armature.c_str());
        return false;
    }
    _clearNonSceneProps();
    for (ParticleEmitter* emitter : mEmitters)
    {
        emitter->setActive(false);
    }
    mSoundState = soundState;
    mCurrentAnimation = index;
    const AnimationData& data = mAnimationData[mAnimationNames[static_cast<size_t>(index)]];
    if (data.crossFadeAllowed && crossFade)
    {
        manager.crossFade(armature, playOffset, 0.5f, mode, loops);
    }
    else
    {
        manager.playAnimation(armature, playOffset, mode, loops);
    }
    return true;
}

bool SkeletonActor::_playAnimationFromGroup(int groupBit, AnimationSoundState soundState, AnimationPlaybackMode mode,
                                            int loops, bool crossFade)
{
    auto it = mGroupMembers.find(groupBit);
    if (it == mGroupMembers.end() || it->second.empty())
    {
        return false;
    }
    const std::vector<std::string>& members = it->second;
    const int count = static_cast<int>(members.size());
    int pick = Random::global().next() % count;
    for (int attempt = 0;; ++attempt)
    {
        const std::string& name = members[static_cast<size_t>(pick)];
        auto data = mAnimationData.find(name);
        if (data != mAnimationData.end() && (static_cast<unsigned>(data->second.scenes) & mSceneMask) != 0)
        {
            return _playAnimation(mAnimationIndexByName[name], soundState, 0.0f, mode, loops, crossFade);
        }
        if (attempt >= 10 || count < 2)
        {
            break;
        }
        int next = Random::global().next() % count;
        while (next == pick)
        {
            next = Random::global().next() % count;
        }
        pick = next;
    }
    return _playAnimation(mCurrentAnimation, soundState, 0.0f, mode, loops, crossFade);
}

std::string SkeletonActor::playNextAnimation(bool forward, AnimationPlaybackMode mode, bool crossFade)
{
    const int count = static_cast<int>(mArmatureNames.size());
    if (count == 0)
    {
        return std::string();
    }
    if (forward)
    {
        mBrowseCursor = static_cast<int16_t>(mBrowseCursor + 1 >= count ? 0 : mBrowseCursor + 1);
    }
    else
    {
        mBrowseCursor = static_cast<int16_t>(mBrowseCursor <= 0 ? count - 1 : mBrowseCursor - 1);
    }
    Logger::printf(Channel, Logger::Debug, "Play Animation %d/%d\n", mBrowseCursor, count - 1);
    _playAnimation(mBrowseCursor, ASS_Always, 0.0f, mode, -1, crossFade);
    return mArmatureNames[static_cast<size_t>(mBrowseCursor)];
}

std::string SkeletonActor::getCurrentAnimationName() const
{
    return mCurrentAnimation >= 0 && static_cast<size_t>(mCurrentAnimation) < mAnimationNames.size()
               ? mAnimationNames[static_cast<size_t>(mCurrentAnimation)]
               : std::string();
}

std::string SkeletonActor::getCurrentArmatureAnimationName() const
{
    return mCurrentAnimation >= 0 && static_cast<size_t>(mCurrentAnimation) < mArmatureNames.size()
               ? mArmatureNames[static_cast<size_t>(mCurrentAnimation)]
               : std::string();
}

std::string SkeletonActor::getArmatureNameForAnimation(const std::string& name) const
{
    auto it = mAnimationIndexByName.find(name);
    return it != mAnimationIndexByName.end() ? mArmatureNames[static_cast<size_t>(it->second)] : std::string();
}

float SkeletonActor::getAnimationLength(const std::string& name) const
{
    const std::string armature = getArmatureNameForAnimation(name);
    if (armature.empty() || mSkeleton == nullptr)
    {
        return 0.0f;
    }
    const Animation* animation = mSkeleton->getAnimationManager().getAnimation(armature);
    return animation != nullptr ? animation->getLength() : 0.0f;
}

bool SkeletonActor::isCurrentAnimationMemberOfGroup(const std::string& groupName) const
{
    auto group = mGroupBits.find(groupName);
    const std::string current = getCurrentAnimationName();
    if (group == mGroupBits.end() || current.empty())
    {
        return false;
    }
    auto data = mAnimationData.find(current);
    return data != mAnimationData.end() && (data->second.groups & group->second) != 0;
}

void SkeletonActor::_animationEventCallback(void* parameters)
{
    const auto* event = static_cast<const AnimationEventParameters*>(parameters);
    if (event->animation == nullptr)
    {
        return;
    }
    const int index = _getAnimationNameIndex(event->animation->getName());
    if (index < 0)
    {
        return;
    }
    const std::string name = mAnimationNames[static_cast<size_t>(index)];
    if (event->eventType != AET_Marker)
    {
        mLastEventType = event->eventType;
    }
    bool lastWasAnimation = false;
    int groups = 0;
    {
        auto data = mAnimationData.find(name);
        if (data == mAnimationData.end())
        {
            return;
        }
        groups = data->second.groups;
        auto actions = data->second.events.find(event->eventType);
        if (actions != data->second.events.end())
        {
            // A copy: actions may play other animations and so reach this map.
            const std::vector<SharedPtr<EventActionData>> list = actions->second;
            lastWasAnimation = runActions(list, event->value, event->eventType == AET_Marker);
        }
    }
    if (event->eventType == AET_Finished && !lastWasAnimation)
    {
        AnimationGroupData chosen;
        if (chooseNextGroup(groups, chosen) && chosen.group != 0)
        {
            _playAnimationFromGroup(chosen.group, mSoundState, chosen.loops != 0 ? APM_Loop : APM_Once, chosen.loops,
                                    chosen.crossFade);
        }
    }
}

bool SkeletonActor::runActions(const std::vector<SharedPtr<EventActionData>>& actions, int marker, bool markersOnly)
{
    bool lastWasAnimation = false;
    for (const SharedPtr<EventActionData>& action : actions)
    {
        if (markersOnly && action->marker != marker)
        {
            continue;
        }
        _doEventAction(*action);
        lastWasAnimation = action->kind == ACTION_ANIMATION;
    }
    return lastWasAnimation;
}

bool SkeletonActor::chooseNextGroup(int groups, AnimationGroupData& chosen) const
{
    bool found = false;
    for (const auto& entry : mNextGroups)
    {
        if ((entry.first & groups) == 0 || entry.second.empty())
        {
            continue;
        }
        int total = 0;
        for (const AnimationGroupData& choice : entry.second)
        {
            total += choice.probability;
        }
        // Choices that all weigh nothing cannot be drawn from.
        if (total <= 0)
        {
            continue;
        }
        const int d = Random::global().next() % total;
        int running = 0;
        for (const AnimationGroupData& choice : entry.second)
        {
            running += choice.probability;
            if (running >= d + 1)
            {
                chosen = choice;
                found = true;
                break;
            }
        }
    }
    return found;
}

void SkeletonActor::_doEventAction(const EventActionData& action)
{
    switch (action.kind)
    {
        case ACTION_SOUND: {
            if (!(mSoundState == ASS_Always || (mSoundState == ASS_UntilRepeated && mLastEventType == AET_Played)))
            {
                return;
            }
            const auto& sound = static_cast<const SoundActionData&>(action);
            SoundManager* sounds = SoundManager::getInstancePtr();
            if (sound.source == SoundActionData::ByFile)
            {
                if (!sound.soundFile.empty())
                {
                    sounds->playSoundFile(sound.soundFile, 1.0f, 1.0f, sound.voiceOver);
                }
            }
            else if (sound.soundGroup != -1)
            {
                if (sound.specificSound == -1)
                {
                    sounds->playSoundFromGroup(sound.soundGroup, 1.0f, 1.0f);
                }
                else
                {
                    sounds->playSoundSpecific(sound.soundGroup, sound.specificSound, 1.0f);
                }
            }
            return;
        }
        case ACTION_PROP: {
            const auto& propAction = static_cast<const PropActionData&>(action);
            auto it = mProps.find(propAction.propName);
            if (propAction.propName.empty() || it == mProps.end())
            {
                return;
            }
            Prop* prop = it->second;
            if (mShownProps.find(propAction.propName) == mShownProps.end())
            {
                mShownProps[propAction.propName] = prop;
                if (prop->sprite->getCurrentAnimation())
                {
                    prop->sprite->getCurrentAnimation()->stop();
                }
            }
            if (propAction.given & PropActionData::GivenVisibility)
            {
                prop->sprite->setVisible(propAction.visible);
            }
            if (propAction.given & PropActionData::GivenAnimation)
            {
                if (prop->sprite->getCurrentAnimation())
                {
                    prop->sprite->getCurrentAnimation()->stop();
                }
                prop->sprite->playAnimation(propAction.animationName, 0.0f, propAction.playbackMode, propAction.loops);
            }
            if (propAction.given & PropActionData::GivenLayer)
            {
                prop->relativeLayer = propAction.relativeLayer;
            }
            return;
        }
        case ACTION_ANIMATION: {
            const auto& play = static_cast<const AnimationActionData&>(action);
            if (play.animation.empty())
            {
                return;
            }
            const AnimationPlaybackMode mode = play.loops != 0 ? APM_Loop : APM_Once;
            if (play.specific)
            {
                playAnimation(play.animation, mSoundState, play.playOffset, mode, play.loops, play.crossFade);
            }
            else
            {
                playAnimationFromGroup(play.animation, mSoundState, mode, play.loops, play.crossFade);
            }
            return;
        }
        case ACTION_EMITTER: {
            const auto& emitterAction = static_cast<const EmitterActionData&>(action);
            if (emitterAction.emitterIndex == -1)
            {
                return;
            }
            if (emitterAction.emitterIndex < 0 || static_cast<size_t>(emitterAction.emitterIndex) >= mEmitters.size())
            {
                Logger::printf(Channel, Logger::Error, "Skeleton actor: no emitter number %d\n",
                               emitterAction.emitterIndex);
                return;
            }
            ParticleEmitter* emitter = mEmitters[static_cast<size_t>(emitterAction.emitterIndex)];
            emitter->setActive(emitterAction.active);
            emitter->setScreenSpace(mScreenSpace);
            if (emitterAction.particleCount >= -1)
            {
                emitter->setEmissionsLeft(emitterAction.particleCount);
            }
            return;
        }
        default: return;
    }
}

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

int SkeletonActor::_getAnimationNameIndex(const std::string& armatureName) const
{
    for (size_t i = 0; i < mArmatureNames.size(); ++i)
    {
        if (mArmatureNames[i] == armatureName)
        {
            return static_cast<int>(i);
        }
    }
    return -1;
}

bool SkeletonActor::eventActionPtrPredicate(const SharedPtr<EventActionData>& a, const SharedPtr<EventActionData>& b)
{
    return a->marker < b->marker;
}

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

const SkeletonActor::AnimationData* SkeletonActor::getAnimationData(const std::string& name) const
{
    auto it = mAnimationData.find(name);
    return it != mAnimationData.end() ? &it->second : nullptr;
}

const std::vector<SkeletonActor::AnimationGroupData>* SkeletonActor::getNextGroups(int groupBit) const
{
    auto it = mNextGroups.find(groupBit);
    return it != mNextGroups.end() ? &it->second : nullptr;
}

} // namespace Kestovar

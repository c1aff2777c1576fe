// Playing a skeleton actor's animations: by name, at random from a group,
// browsing, chaining to a next group, and what is playing.

#include "Animation/SkeletalAnimation/SkeletonActor.h"

#include "Animation/Animation.h"
#include "Animation/AnimationManager.h"
#include "Animation/SkeletalAnimation/Skeleton.h"
#include "Graphics/Particles/ParticleEmitter.h"
#include "Utilities/Logger.h"
#include "Utilities/Random.h"

namespace Kestovar
{

// Passes mSoundState back in, so this call leaves the sound gating as it was; the overload with a
// soundState argument replaces it once the animation is accepted.
bool SkeletonActor::playAnimation(const std::string& name, float playOffset, AnimationPlaybackMode mode, int loops,
                                  bool crossFade)
{
    return playAnimation(name, mSoundState, playOffset, mode, loops, crossFade);
}

bool SkeletonActor::playAnimation(const std::string& name, AnimationSoundState soundState, float playOffset,
                                  AnimationPlaybackMode mode, int loops, bool crossFade)
{
    // The lookup turns the public name into an index that counts into both mAnimationNames and
    // mArmatureNames, so the two lists have to stay in the same order.
    auto it = mAnimationIndexByName.find(name);
    if (it == mAnimationIndexByName.end())
    {
        Logger::printf(kEngineChannel, Logger::Error, "Skeleton actor: no animation named \"%s\"\n", name.c_str());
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
        Logger::printf(kEngineChannel, Logger::Error, "Skeleton actor: no animation group named \"%s\"\n",
                       groupName.c_str());
        return false;
    }
    return _playAnimationFromGroup(it->second, soundState, mode, loops, crossFade);
}

// The other play methods of the actor end up here. The rejections all come before the first
// change, so a false result leaves the running animation, its props, emitters and sound state
// untouched. A negative index is refused without a log line, which lets callers pass
// mCurrentAnimation even when nothing is current.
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
    // An index that is valid for the actor may still name an armature animation the skeleton does
    // not hold, so the manager is asked before anything is torn down.
    if (manager.getAnimation(armature) == nullptr)
    {
        Logger::printf(kEngineChannel, Logger::Error, "Skeleton actor: the skeleton has no animation \"%s\"\n",
                       armature.c_str());
        return false;
    }
    // Props and emitters are reset before the manager is called, so nothing the new animation
    // switches on is undone here. The emitters are only deactivated and stay in mEmitters for
    // later use.
    _clearNonSceneProps();
    for (ParticleEmitter* emitter : mEmitters)
    {
        emitter->setActive(false);
    }
    // Stored before playback starts because _doSoundAction reads mSoundState: any sound the start
    // sets off is judged by the new state, not the previous one.
    mSoundState = soundState;
    mCurrentAnimation = index;
    const AnimationData& data = mAnimationData[mAnimationNames[static_cast<size_t>(index)]];
    // Fading needs the consent of both sides, the animation's own data and the caller; if either
    // declines, the switch is a hard cut.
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

// Draws a random member and plays it from its beginning if it fits the current scenes, otherwise
// draws again. An unknown or empty group returns false and changes nothing.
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
        // A member qualifies when its scenes share at least one bit with mSceneMask: scenes 6
        // passes a mask of 4 (6 & 4 = 4) but not a mask of 1.
        if (data != mAnimationData.end() && (static_cast<unsigned>(data->second.scenes) & mSceneMask) != 0)
        {
            return _playAnimation(mAnimationIndexByName[name], soundState, 0.0f, mode, loops, crossFade);
        }
        // The search is bounded, since perhaps no member fits: attempts 0 to 10 allow eleven draws
        // at most. The count test also protects the redraw below, which could never find a
        // different index in a group of one.
        if (attempt >= 10 || count < 2)
        {
            break;
        }
        int next = Random::global().next() % count;
        // Only the member just rejected is excluded, so one rejected earlier can come up again and
        // use an attempt.
        while (next == pick)
        {
            next = Random::global().next() % count;
        }
        pick = next;
    }
    // With no fitting member found, the current animation is restarted with the new mode and
    // loops. If there is none, the index check in _playAnimation makes this return false.
    return _playAnimation(mCurrentAnimation, soundState, 0.0f, mode, loops, crossFade);
}

// Steps through the animations by index with mBrowseCursor, which is separate from
// mCurrentAnimation, and wraps at both ends: with three animations, forward from 2 gives 0 and
// backward from 0 gives 2. The armature name is returned even when _playAnimation refuses to play
// it.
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
    Logger::printf(kEngineChannel, Logger::Debug, "Play Animation %d/%d\n", mBrowseCursor, count - 1);
    // ASS_Always is stored by _playAnimation, so later calls without a sound state of their own
    // inherit it.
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

// Takes the public name, not the armature name. An unknown name, a missing skeleton and an
// animation the skeleton lacks all give 0, so 0 does not prove that the animation exists.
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
    // Groups are single bits combined in the animation's groups mask, so one animation can belong
    // to several.
    return data != mAnimationData.end() && (data->second.groups & group->second) != 0;
}

// Makes a weighted draw in each mNextGroups entry whose key shares a bit with groups. When several
// entries match, the last successful draw is the one left in chosen; when none does, chosen is not
// written and the result is false.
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
        // With weights 1 and 3 the total is 4 and d runs from 0 to 3: d = 0 stops at the first
        // choice (1 >= 1), while 1, 2 and 3 stop at the second (4 >= d + 1). A choice of weight 0
        // never moves the sum and so is never drawn.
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

// Searches by armature name, which mAnimationIndexByName does not cover. The first match wins if a
// name occurs twice, and -1 means not found, which _playAnimation rejects.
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

} // namespace Kestovar

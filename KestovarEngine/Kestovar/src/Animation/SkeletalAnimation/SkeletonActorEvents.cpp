// A skeleton actor's cues: the playback events of its skeleton's animations
// run the actions the description files under them (props, animations,
// emitters; sounds in SkeletonActorSounds.cpp).

#include "Animation/SkeletalAnimation/SkeletonActor.h"

#include "Animation/Animation.h"
#include "Animation/AnimationManager.h"
#include "Graphics/Particles/ParticleEmitter.h"
#include "Graphics/Sprite.h"
#include "Graphics/SpriteAnimation.h"
#include "Utilities/Logger.h"

namespace Kestovar
{

// Finds the description entry for the animation that raised the event and runs the actions filed
// under the event's type. When the animation has finished, it may then start one from a following
// group. Animations the description does not know are ignored.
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
    // Markers are left out, so mLastEventType keeps the last change of playback state.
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
        // Taken out before the actions run, because the choice of a following group needs it after
        // them.
        groups = data->second.groups;
        auto actions = data->second.events.find(event->eventType);
        if (actions != data->second.events.end())
        {
            // A copy: actions may play other animations and so reach this map.
            const std::vector<SharedPtr<EventActionData>> list = actions->second;
            // For a marker event the value is the marker's number, and just the actions with that
            // number run. Other event types run their whole list.
            lastWasAnimation = runActions(list, event->value, event->eventType == AET_Marker);
        }
    }
    // If the last action was itself an animation action, that one decides what plays next and no
    // group is chosen.
    if (event->eventType == AET_Finished && !lastWasAnimation)
    {
        AnimationGroupData chosen;
        // Group 0 is what "none" is filed under, so choosing it starts nothing.
        if (chooseNextGroup(groups, chosen) && chosen.group != 0)
        {
            _playAnimationFromGroup(chosen.group, mSoundState, chosen.loops != 0 ? APM_Loop : APM_Once, chosen.loops,
                                    chosen.crossFade);
        }
    }
}

// The result speaks for the last action that ran: an animation followed by a sound gives false.
// With markersOnly, actions with markers 0, 0 and 1 and a marker of 1 run just the third.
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

// The casts rely on kind matching the real type of the action, which readAction sets when it
// creates one.
void SkeletonActor::_doEventAction(const EventActionData& action)
{
    switch (action.kind)
    {
        case ACTION_SOUND: _doSoundAction(static_cast<const SoundActionData&>(action)); return;
        case ACTION_PROP: {
            const auto& propAction = static_cast<const PropActionData&>(action);
            auto it = mProps.find(propAction.propName);
            if (propAction.propName.empty() || it == mProps.end())
            {
                return;
            }
            Prop* prop = it->second;
            // A prop that was not being drawn joins the shown set, and whatever animation its
            // sprite still held is stopped so that it does not carry on from before.
            if (mShownProps.find(propAction.propName) == mShownProps.end())
            {
                mShownProps[propAction.propName] = prop;
                if (prop->sprite->getCurrentAnimation())
                {
                    prop->sprite->getCurrentAnimation()->stop();
                }
            }
            // The given bits record which attributes the file had. One that was left out does not
            // disturb the prop's present state.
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
                // Takes effect when draw next sets the sprite's layer.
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
            // Any count other than 0 selects looping, negative ones included.
            const AnimationPlaybackMode mode = play.loops != 0 ? APM_Loop : APM_Once;
            // The animation field holds the name of one animation when specific is set, and the
            // name of a group otherwise.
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
            // -1 stands for no emitter and is passed over silently. Other numbers outside the list
            // are logged: with three emitters, 0 to 2 are valid.
            if (emitterAction.emitterIndex == -1)
            {
                return;
            }
            if (emitterAction.emitterIndex < 0 || static_cast<size_t>(emitterAction.emitterIndex) >= mEmitters.size())
            {
                Logger::printf(kEngineChannel, Logger::Error, "Skeleton actor: no emitter number %d\n",
                               emitterAction.emitterIndex);
                return;
            }
            ParticleEmitter* emitter = mEmitters[static_cast<size_t>(emitterAction.emitterIndex)];
            emitter->setActive(emitterAction.active);
            // init does not pass the screen space on to emitters, so it is set here when one is
            // used.
            emitter->setScreenSpace(mScreenSpace);
            // A count below -1 leaves the emitter's remaining emissions as they are.
            if (emitterAction.particleCount >= -1)
            {
                emitter->setEmissionsLeft(emitterAction.particleCount);
            }
            return;
        }
        default: return;
    }
}

// Orders actions by marker number. It must be a strict comparison, because readEvents sorts with
// it.
bool SkeletonActor::eventActionPtrPredicate(const SharedPtr<EventActionData>& a, const SharedPtr<EventActionData>& b)
{
    return a->marker < b->marker;
}

} // namespace Kestovar

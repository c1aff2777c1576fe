/*
 * Plays and pauses an actor's animations at set times on a cue's timeline. Events are appended in
 * the order they should fire, and mLastFiredEvent remembers how far apply has come; rewindTo moves
 * that position to suit a new offset. The list is not sorted, so both firing and length rely on
 * events being added by ascending time.
 */
#include "Animation/SkeletonActorCueAnimationTrack.h"

#include "Animation/AnimationManager.h"

#include "EventTrackTiming.h"

namespace Kestovar
{

void SkeletonActorCueAnimationTrack::addAnimationEvent(float time, const std::string& name, AnimationPlaybackMode mode,
                                                       int loops, bool pauseAfterStart, bool flag,
                                                       SkeletonActorCueTarget::AnimationSoundState soundState,
                                                       float playOffset)
{
    mEvents.push_back({EVENT_PLAY, time, name, mode, loops, soundState, playOffset, pauseAfterStart, flag});
}

void SkeletonActorCueAnimationTrack::addAnimationPauseEvent(float time)
{
    mEvents.push_back(
        {EVENT_PAUSE, time, std::string(), APM_Once, 0, SkeletonActorCueTarget::ASS_Always, 0.0f, false, false});
}

float SkeletonActorCueAnimationTrack::getLength() const
{
    return mEvents.empty() ? 0.0f : mEvents.back().time;
}

void SkeletonActorCueAnimationTrack::rewindTo(float offset)
{
    mLastFiredEvent = lastEventBefore(mEvents, offset);
}

void SkeletonActorCueAnimationTrack::apply(float time)
{
    // At most one event fires per call, and only once time has passed it: with events at 0.5 and
    // 0.6, a first call at 1.0 fires the one at 0.5 and the next call the other.
    const size_t next = static_cast<size_t>(mLastFiredEvent + 1);
    if (next >= mEvents.size() || !(time > mEvents[next].time))
    {
        return;
    }
    // Advanced before the actor is checked, so events that fall due without an actor are used up,
    // not saved for later.
    mLastFiredEvent = static_cast<int>(next);
    if (mActor == nullptr)
    {
        return;
    }
    const CueAnimationEvent event = mEvents[next];
    if (event.kind == EVENT_PLAY)
    {
        mActor->playAnimation(event.animationName, event.soundState, event.playOffset, event.mode, event.loops,
                              event.flag);
        // A play event with pauseAfterStart goes on to the pause code below, which holds the new
        // animation at its start position.
        if (!event.pauseAfterStart)
        {
            return;
        }
    }
    if (AnimationManager* manager = mActor->getSkeletonAnimationManager())
    {
        manager->pauseCurrentAnimation();
    }
}

} // namespace Kestovar

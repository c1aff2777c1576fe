/*
 * Starts named animations on the manager as playback passes set times, remembering the index of
 * the event fired last.
 */
#include "Animation/AnimationCueAnimationTrack.h"

#include "Animation/AnimationManager.h"

#include "EventTrackTiming.h"

namespace Kestovar
{

// Events must be added in increasing time: getLength reads the last one, and apply looks no
// further than the next.
void AnimationCueAnimationTrack::addAnimationEvent(float time, const std::string& name, AnimationPlaybackMode mode,
                                                   int loops)
{
    mEvents.push_back({time, name, mode, loops});
}

float AnimationCueAnimationTrack::getLength() const
{
    return mEvents.empty() ? 0.0f : mEvents.back().time;
}

void AnimationCueAnimationTrack::rewindTo(float offset)
{
    mLastFiredEvent = lastEventBefore(mEvents, offset);
}

// Fires at most one event per call, once time is past the event and not just equal to it.
void AnimationCueAnimationTrack::apply(float time)
{
    const size_t next = static_cast<size_t>(mLastFiredEvent + 1);
    if (next >= mEvents.size() || !(time > mEvents[next].time))
    {
        return;
    }
    // Stored before playAnimation, which may restart the owner and rewind this index.
    mLastFiredEvent = static_cast<int>(next);
    if (mManager != nullptr)
    {
        // Copied: starting the animation may change this track's owner.
        const CueAnimationEvent event = mEvents[next];
        mManager->playAnimation(event.animationName, event.mode, event.loops);
    }
}

} // namespace Kestovar

#pragma once

#include "Animation/AnimationTypes.h"
#include "Animation/SkeletalAnimation/SkeletonActorCue.h"

#include <string>
#include <vector>

namespace Kestovar
{

// Makes a skeleton actor play or pause at set times.
class SkeletonActorCueAnimationTrack
{
public:
    enum EventKind
    {
        EVENT_PLAY = 0,
        EVENT_PAUSE = 1,
    };

    struct CueAnimationEvent
    {
        int kind;
        float time;
        std::string animationName;
        AnimationPlaybackMode mode;
        int loops;
        SkeletonActorCueTarget::AnimationSoundState soundState;
        float playOffset;
        bool pauseAfterStart;
        bool flag; // passed on as the play operation's cross-fade argument
    };

    explicit SkeletonActorCueAnimationTrack(SkeletonActorCueTarget* actor) : mActor(actor) {}

    // Events are added in increasing time.
    void addAnimationEvent(float time, const std::string& name, AnimationPlaybackMode mode, int loops,
                           bool pauseAfterStart, bool flag, SkeletonActorCueTarget::AnimationSoundState soundState,
                           float playOffset);
    void addAnimationPauseEvent(float time);

    // Fires the next event when the time is past it (at most one per call).
    void apply(float time);

    float getLength() const;
    int getEventCount() const { return static_cast<int>(mEvents.size()); }
    int getLastFiredEvent() const { return mLastFiredEvent; }
    void setLastFiredEvent(int index) { mLastFiredEvent = index; }
    void rewindTo(float offset);

private:
    SkeletonActorCueTarget* mActor;
    std::vector<CueAnimationEvent> mEvents;
    int mLastFiredEvent = -1;
};

} // namespace Kestovar

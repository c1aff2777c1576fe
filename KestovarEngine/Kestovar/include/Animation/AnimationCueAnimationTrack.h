#pragma once

#include "Animation/AnimationTypes.h"

#include <string>
#include <vector>

namespace Kestovar
{

class AnimationManager;

// Starts animations of a manager at set times.
class AnimationCueAnimationTrack
{
public:
    struct CueAnimationEvent
    {
        float time;
        std::string animationName;
        AnimationPlaybackMode mode;
        int loops;
    };

    explicit AnimationCueAnimationTrack(AnimationManager* manager) : mManager(manager) {}

    // Events are added in increasing time.
    void addAnimationEvent(float time, const std::string& name, AnimationPlaybackMode mode, int loops);
    void setAnimation(Animation* animation) { mAnimation = animation; }

    // Fires the next event when the time is past it (at most one per call).
    void apply(float time);

    // The time of the last event; 0 without events.
    float getLength() const;
    int getEventCount() const { return static_cast<int>(mEvents.size()); }
    int getLastFiredEvent() const { return mLastFiredEvent; }
    void setLastFiredEvent(int index) { mLastFiredEvent = index; }
    // The last event strictly before the time becomes the last fired one.
    void rewindTo(float offset);

private:
    AnimationManager* mManager;
    Animation* mAnimation = nullptr;
    std::vector<CueAnimationEvent> mEvents;
    int mLastFiredEvent = -1;
};

} // namespace Kestovar

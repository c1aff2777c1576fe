#pragma once

#include "Containers/SharedPtr.h"

#include <string>
#include <vector>

namespace Kestovar
{

class Animation;
class Sprite;
class SpriteAnimation;

// Starts a sprite's animations at set times.
class SpriteAnimationTrack
{
public:
    struct SpriteAnimationEvent
    {
        float time;
        float playOffset;
        std::string animationName;
        bool loops;       // force loop mode while this event is current
        bool singleFrame; // show the frame at the offset, paused
    };

    explicit SpriteAnimationTrack(Sprite* sprite);
    SpriteAnimationTrack(const SpriteAnimationTrack& other);
    SpriteAnimationTrack& operator=(const SpriteAnimationTrack&) = delete;
    ~SpriteAnimationTrack();

    // Events are added in increasing time.
    void addSpriteAnimationEvent(float time, const std::string& name, bool loops, float playOffset, bool singleFrame);
    void setAnimation(Animation* animation) { mAnimation = animation; }

    // Fires every event the time has reached (within 0.00001 s); a late event
    // starts its sprite animation as far in as it is late.
    void apply(float time);

    float getLength() const;
    Sprite* getSprite() const { return mSprite; }
    const std::vector<SpriteAnimationEvent>& getEvents() const { return mEvents; }
    int getEventCount() const { return static_cast<int>(mEvents.size()); }
    int getLastFiredEvent() const { return mLastFiredEvent; }
    void setLastFiredEvent(int index) { mLastFiredEvent = index; }
    void rewindTo(float offset);
    const SharedPtr<SpriteAnimation>& getCurrentSpriteAnimation() const { return mCurrentSpriteAnimation; }

private:
    Sprite* mSprite;
    SharedPtr<SpriteAnimation> mCurrentSpriteAnimation;
    Animation* mAnimation = nullptr;
    std::vector<SpriteAnimationEvent> mEvents;
    int mSavedPlaybackMode = 0;
    int mLastFiredEvent = -1;
    // The current sprite animation runs in loop mode because of its event.
    bool mCurrentLoopForced = false;
};

} // namespace Kestovar

/*
 * Drives one sprite's animations from a list of timed events. Calls to apply with the current time
 * start the events that are due, each stopping the animation the previous one started, while
 * rewindTo only moves the position in the list. Events are used in the order they were added, so
 * they must be added by ascending time. The track also remembers a playback mode it has
 * overridden, so that it can put it back.
 */
#include "Animation/SpriteAnimationTrack.h"

#include "Animation/Animation.h"

#include "Graphics/Sprite.h"

#include "EventTrackTiming.h"
#include "Utilities/Logger.h"

#include <cstdio>

namespace Kestovar
{

SpriteAnimationTrack::SpriteAnimationTrack(Sprite* sprite) : mSprite(sprite) {}

// The copy points to the same sprite and shares the running sprite animation; only the event list
// and the bookkeeping are its own.
SpriteAnimationTrack::SpriteAnimationTrack(const SpriteAnimationTrack& other)
    : mSprite(other.mSprite), mCurrentSpriteAnimation(other.mCurrentSpriteAnimation), mAnimation(other.mAnimation),
      mEvents(other.mEvents), mSavedPlaybackMode(other.mSavedPlaybackMode), mLastFiredEvent(other.mLastFiredEvent),
      mCurrentLoopForced(other.mCurrentLoopForced)
{
}

SpriteAnimationTrack::~SpriteAnimationTrack() = default;

void SpriteAnimationTrack::addSpriteAnimationEvent(float time, const std::string& name, bool loops, float playOffset,
                                                   bool singleFrame)
{
    mEvents.push_back({time, playOffset, name, loops, singleFrame});
}

float SpriteAnimationTrack::getLength() const
{
    return mEvents.empty() ? 0.0f : mEvents.back().time;
}

void SpriteAnimationTrack::rewindTo(float offset)
{
    mLastFiredEvent = lastEventBefore(mEvents, offset);
}

// Catches up on all due events in one call, so after a long step the last one due decides what is
// showing. An event at 0.5 with a playOffset of 0.1, reached at 0.7, starts its animation at 0.3.
void SpriteAnimationTrack::apply(float time)
{
    while (mLastFiredEvent + 1 < static_cast<int>(mEvents.size()))
    {
        const SpriteAnimationEvent& event = mEvents[mLastFiredEvent + 1];
        // Early by less than 0.00001 s still counts as on time.
        if (time + 0.00001f < event.time)
        {
            return;
        }
        if (mCurrentSpriteAnimation)
        {
            mCurrentSpriteAnimation->stop();
            // Known even after a rewind has forgotten which event started it.
            if (mCurrentLoopForced)
            {
                // Looping was forced on an animation object the sprite may use again, so its own
                // mode is restored before the track lets go of it.
                mCurrentSpriteAnimation->setPlaybackMode(
                    static_cast<SpriteAnimation::PlaybackMode>(mSavedPlaybackMode));
            }
        }
        mCurrentLoopForced = false;
        ++mLastFiredEvent;
        if (mSprite == nullptr)
        {
            mCurrentSpriteAnimation = SharedPtr<SpriteAnimation>();
            continue;
        }
        if (event.singleFrame)
        {
            // A still frame is started at exactly playOffset, without adding the lateness, and
            // paused at once so that it shows the same picture however late the event is.
            mCurrentSpriteAnimation = mSprite->playAnimation(event.animationName, event.playOffset);
            if (mCurrentSpriteAnimation)
            {
                mCurrentSpriteAnimation->pause();
            }
            else
            {
                Logger::printf(
                    "Kestovar", Logger::Warn, "MISSING SYMBOL ANIMATION: %s in Sprite '%s' in Animation '%s'\n",
                    event.animationName.c_str(), mSprite->getName(), mAnimation ? mAnimation->getName().c_str() : "");
            }
            continue;
        }
        // Started as far in as the event is late.
        mCurrentSpriteAnimation = mSprite->playAnimation(event.animationName, event.playOffset + (time - event.time));
        if (mCurrentSpriteAnimation && event.loops)
        {
            // The mode has to be saved before it is overwritten. An event that does not ask for
            // looping leaves the animation's own mode in force.
            mSavedPlaybackMode = mCurrentSpriteAnimation->getPlaybackMode();
            mCurrentSpriteAnimation->setPlaybackMode(SpriteAnimation::PLAYBACK_LOOP);
            mCurrentLoopForced = true;
        }
    }
}

} // namespace Kestovar

#include "Animation/SpriteAnimationTrack.h"

#include "Animation/Animation.h"

#if __has_include("Graphics/Sprite.h")
#include "Graphics/Sprite.h"
#define KESTOVAR_HAVE_SPRITES 1
#endif

#include <cstdio>

namespace Kestovar
{

SpriteAnimationTrack::SpriteAnimationTrack(Sprite* sprite) : mSprite(sprite)
{
}

SpriteAnimationTrack::SpriteAnimationTrack(const SpriteAnimationTrack& other)
    : mSprite(other.mSprite), mCurrentSpriteAnimation(other.mCurrentSpriteAnimation), mAnimation(other.mAnimation),
      mEvents(other.mEvents), mSavedPlaybackMode(other.mSavedPlaybackMode), mLastFiredEvent(other.mLastFiredEvent)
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
    mLastFiredEvent = -1;
    for (size_t i = 0; i < mEvents.size() && mEvents[i].time < offset; ++i)
    {
        mLastFiredEvent = static_cast<int>(i);
    }
}

void SpriteAnimationTrack::apply(float time)
{
#ifdef KESTOVAR_HAVE_SPRITES
#else
    (void)time;
#endif
}

} // namespace Kestovar

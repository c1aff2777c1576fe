// Sprite animation playback: time, frames, loops and markers.

#include "Graphics/SpriteAnimation.h"

#include "Utilities/StringHelper.h"

#include <cmath>

namespace Kestovar
{

namespace
{

// A frame number from a (possibly fractional) frame position: 0 below 1,
// at most the last frame.
int clampFrame(float position, int last)
{
    // Written as a negation so that NaN also gives frame 0. An empty frame list arrives as last =
    // -1 and ends here too.
    if (!(position >= 1.0f) || last <= 0)
    {
        return 0;
    }
    // Compared as floats before the cast, so a huge position never reaches the conversion to int.
    if (position >= static_cast<float>(last))
    {
        return last;
    }
    return static_cast<int>(position);
}

} // namespace

// mMarkers has to be declared before mNextMarker in the class, because members are initialised in
// declaration order and the iterator comes from the map.
SpriteAnimation::SpriteAnimation() : mNextMarker(mMarkers.end()), mAlive(new bool(true)) {}

SpriteAnimation::SpriteAnimation(const std::string& name, SharedPtr<Texture> texture, const Vector2& frameSize)
    : mName(name), mNextMarker(mMarkers.end()), mAlive(new bool(true))
{
    mAtlasTexture = texture;
    AnimationFrame frame;
    frame.size = frameSize;
    frame.texture = texture;
    mFrames.push_back(frame);
    // One frame at one frame per second: a second long, so a looping still
    // picture wraps once a second rather than on every update.
    mDuration = static_cast<float>(mFrames.size()) / mFramesPerSecond;
}

SpriteAnimation::~SpriteAnimation()
{
    *mAlive = false;
}

SpriteAnimation::PlaybackMode SpriteAnimation::playbackModeFromText(const std::string& text)
{
    const std::string mode = StringHelper::toLower(text);
    if (mode == "loop" || mode == "loops")
    {
        return PLAYBACK_LOOP;
    }
    // Sprite files rely on these spellings: "pinpong" and "pingpongs" turn at
    // the ends, while "pingpong" (like "once" and anything else) plays once.
    if (mode == "pinpong" || mode == "pingpongs")
    {
        return PLAYBACK_PINGPONG;
    }
    return PLAYBACK_ONCE;
}

void SpriteAnimation::tell(int eventType)
{
    if (mEventCallback)
    {
        EventParameters params{this, eventType, -1};
        // The copy keeps the callback alive if the handler replaces it during the call.
        SharedPtr<Callback> callback = mEventCallback;
        callback->invoke(&params);
    }
}

void SpriteAnimation::play(float offset)
{
    const bool wasPlaying = mPlaying;
    mPlaying = true;
    mCurrentTime = offset;
    // A marker exactly at the offset still counts as ahead and will be reported by update.
    mNextMarker = mMarkers.lower_bound(offset);

    // The nearest frame when the offset is within a thousandth of one,
    // otherwise the frame the offset falls in.
    const float f = offset * mFramesPerSecond;
    // Position 2.9995 rounds to 3 and is close enough to show frame 3; 2.9 also rounds to 3 but is
    // too far off and stays in frame 2; 2.3 rounds down to 2.
    const float rounded = std::floor(f + 0.5f);
    mCurrentFrame = clampFrame(rounded - f <= 0.001f ? rounded : f, static_cast<int>(mFrames.size()) - 1);

    if (!wasPlaying)
    {
        tell(EVENT_PLAYED);
    }
}

void SpriteAnimation::play(float offset, PlaybackMode mode, int loops)
{
    // Set before playing starts, so a handler of the played event sees the new mode and loop
    // count.
    mPlaybackMode = mode;
    mLoopsRemaining = loops;
    play(offset);
}

void SpriteAnimation::pause()
{
    const bool wasPlaying = mPlaying;
    mPlaying = false;
    if (wasPlaying)
    {
        tell(EVENT_PAUSED);
    }
}

// Rewinds in any case but tells only when the animation was playing. The event goes last, so its
// handler sees the rewound state.
void SpriteAnimation::stop()
{
    const bool wasPlaying = mPlaying;
    mPlaying = false;
    mDirection = 1;
    mCurrentTime = 0.0f;
    mCurrentFrame = 0;
    mLoopsRemaining = mLoopCount;
    mNextMarker = mMarkers.begin();
    if (wasPlaying)
    {
        tell(EVENT_STOPPED);
    }
}

// Moves the time by one step and returns the event it caused, or 0. eventValue is written only for
// a marker, so the caller sets its default.
int SpriteAnimation::update(float dt, int& eventValue)
{
    if (mFrames.empty() || !mPlaying)
    {
        return 0;
    }
    const float previous = mCurrentTime;
    const float t = previous + mSpeed * (static_cast<float>(mDirection) * dt);
    const float frameTime = mDuration / static_cast<float>(mFrames.size());
    int result = 0;
    if (t >= mDuration)
    {
        if (mPlaybackMode == PLAYBACK_PINGPONG)
        {
            mDirection = -1;
            // Reflects the overshoot at the end and goes back one frame more, so the last frame is
            // not shown twice. With ten frames in one second, t = 1.03 gives 1 - 0.03 - 0.1 =
            // 0.87, which is frame 8.
            mCurrentTime = mDuration + (mDuration - t) - frameTime;
            result = EVENT_LOOPED;
        }
        else if (mPlaybackMode == PLAYBACK_LOOP)
        {
            // Starts the markers over for the new pass and keeps the overshoot: t = 1.03 of one
            // second continues at 0.03.
            mNextMarker = mMarkers.begin();
            mCurrentTime = t - mDuration;
            result = EVENT_LOOPED;
        }
        else
        {
            // Once: finish on the last frame.
            result = previous < mDuration ? EVENT_STOPPED : 0;
            // Pinned to the end, so the next forward update finds previous equal to mDuration and
            // does not report the stop again. mPlaying stays true.
            mCurrentTime = mDuration;
        }
    }
    else if (t > 0.0f)
    {
        mCurrentTime = t;
    }
    else
    {
        if (mPlaybackMode == PLAYBACK_PINGPONG)
        {
            mDirection = 1;
            // The same turn at the start: t = -0.03 with frames of 0.1 gives 0.13, so frame 1
            // follows frame 0.
            mCurrentTime = frameTime - t;
            result = EVENT_LOOPED;
        }
        else if (mPlaybackMode == PLAYBACK_LOOP)
        {
            // Running backwards past the start continues from the end: t = -0.02 of one second
            // becomes 0.98.
            mCurrentTime = t + mDuration;
            result = EVENT_LOOPED;
        }
        else
        {
            // The start is the finishing end for backward play, and the stop is reported only by
            // the update that arrives there.
            result = previous > 0.0f ? EVENT_STOPPED : 0;
            mCurrentTime = 0.0f;
        }
    }

    // One marker at most is reported per update, and it takes the place of a loop or stop result
    // from the same step.
    if (mNextMarker != mMarkers.end() && mCurrentTime >= mNextMarker->first)
    {
        eventValue = mNextMarker->second.eventNumber;
        ++mNextMarker;
        result = EVENT_MARKER;
    }

    mCurrentFrame = clampFrame(mCurrentTime * mFramesPerSecond, static_cast<int>(mFrames.size()) - 1);
    return result;
}

void SpriteAnimation::addMarkerEvent(float time, int eventNumber)
{
    mMarkers[time].eventNumber = eventNumber;
    // The new marker may sort before the one that was next, so the search begins again at the
    // earliest. A later play sets it by its offset.
    mNextMarker = mMarkers.begin();
}

const SpriteAnimation::AnimationFrame* SpriteAnimation::getCurrentFrame() const
{
    if (mFrames.empty())
    {
        return nullptr;
    }
    // mCurrentFrame is kept when a load replaces the frames, so it may lie beyond the new list and
    // is held to the last frame.
    const size_t index = mCurrentFrame < 0 ? 0 : static_cast<size_t>(mCurrentFrame);
    return &mFrames[index < mFrames.size() ? index : mFrames.size() - 1];
}

Vector2 SpriteAnimation::getFrameSize() const
{
    const AnimationFrame* frame = getCurrentFrame();
    return frame ? frame->size : Vector2(0.0f, 0.0f);
}

Vector2 SpriteAnimation::getCurrentFrameOffset() const
{
    const AnimationFrame* frame = getCurrentFrame();
    return frame ? frame->offset : Vector2(0.0f, 0.0f);
}

// Combines the node's transform with the frame's own. Without a frame the outputs are left
// untouched, and without a frame texture the rectangle is, so callers initialise them.
void SpriteAnimation::projectCurrentFrame(const Vector2& position, float angle, const Vector2& scale,
                                          Vector2& outPosition, float& outAngle, Vector2& outSize, Rect& outTextureRect,
                                          bool screenSpace) const
{
    const AnimationFrame* frame = getCurrentFrame();
    if (!frame)
    {
        return;
    }
    outSize = frame->size * scale;
    // The frame's angle turns the other way in screen space. The offset below follows the node's
    // angle alone.
    outAngle = screenSpace ? angle - frame->angle : angle + frame->angle;
    const Vector2 offset = frame->offset * scale;
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    outPosition = position + Vector2(offset.x * c - offset.y * s, offset.x * s + offset.y * c);
    if (frame->texture)
    {
        const Texture& t = *frame->texture;
        outTextureRect = Rect(t.minU_, t.minV_, t.maxU_ - t.minU_, t.maxV_ - t.minV_);
    }
}

} // namespace Kestovar

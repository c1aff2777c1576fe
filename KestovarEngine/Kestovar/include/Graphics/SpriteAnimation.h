#pragma once

#include "Containers/Callback.h"
#include "Containers/SharedPtr.h"
#include "Graphics/Textures/Texture.h"
#include "Utilities/Color.h"
#include "Utilities/Rect.h"
#include "Utilities/Vector2.h"

#include <libxml/tree.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace Kestovar
{

// One named frame sequence cut from a texture atlas: a frame rate, a playback
// mode (once, loop, ping-pong), an optional loop count and timed markers.
// Read from an "Animation" element of a sprite file.
class SpriteAnimation
{
public:
    enum PlaybackMode : int32_t
    {
        PLAYBACK_ONCE = 0,
        PLAYBACK_LOOP = 1,
        PLAYBACK_PINGPONG = 2,
    };

    // Playback events, reported to callbacks and returned by update.
    enum EventType : int32_t
    {
        EVENT_PLAYED = 1,
        EVENT_PAUSED = 2,
        EVENT_STOPPED = 4, // stopped, or finished
        EVENT_LOOPED = 8,  // a loop wrapped or a ping-pong turned
        EVENT_MARKER = 32,
    };

    struct AnimationFrame
    {
        Vector2 offset;  // sprite position to quad centre, unscaled
        Vector2 size;    // quad size
        float angle = 0; // radians, added to the sprite's angle
        Color colour = Color::White;
        SharedPtr<Texture> texture; // the frame's subtexture: its rectangle
    };

    struct AnimationMarker
    {
        int eventNumber = 0;
    };

    struct FrameImport
    {
        std::string textureName;
        Vector2 offset;
        Vector2 scale{1.0f, 1.0f};
        float angle = 0;
        Color colour = Color::White;
    };

    // What the event callback receives (the animation is not owned by it).
    struct EventParameters
    {
        SpriteAnimation* animation;
        int eventType;
        int value;
    };

    SpriteAnimation();
    // A one-frame animation showing the whole texture at the given size.
    SpriteAnimation(const std::string& name, SharedPtr<Texture> texture, const Vector2& frameSize);
    ~SpriteAnimation();
    SpriteAnimation(const SpriteAnimation&) = delete;
    SpriteAnimation& operator=(const SpriteAnimation&) = delete;

    // Reads one "Animation" element and loads its atlas; `loaded` is told once,
    // with the address of a SpriteAnimation pointer, when the frames are built,
    // also when the element or the atlas was bad (hasLoadFailed() then).
    // `fileName` only names the file in messages.
    void loadFromXML(xmlNodePtr animationElement, SharedPtr<Callback> loaded, const std::string& fileName = "");
    bool hasLoadFailed() const { return mLoadFailed; }

    void play(float offset);
    void play(float offset, PlaybackMode mode, int loops);
    void pause();
    void stop();
    // Advances playback; returns 0 or one of EVENT_STOPPED, EVENT_LOOPED and
    // EVENT_MARKER (with the marker's event number in eventValue).
    int update(float dt, int& eventValue);

    void addMarkerEvent(float time, int eventNumber);

    // The quad of the current frame for a sprite at that world position,
    // angle and scale; does nothing without frames.
    void projectCurrentFrame(const Vector2& position, float angle, const Vector2& scale, Vector2& outPosition,
                             float& outAngle, Vector2& outSize, Rect& outTextureRect, bool screenSpace) const;
    Vector2 getFrameSize() const;
    Vector2 getCurrentFrameOffset() const;
    const AnimationFrame* getCurrentFrame() const;

    // "loop"/"loops" → loop, "pinpong"/"pingpongs" → ping-pong, any letter
    // case; anything else, "pingpong" included, → once.
    static PlaybackMode playbackModeFromText(const std::string& text);

    const std::string& getName() const { return mName; }
    void setName(const std::string& name) { mName = name; }
    bool isPlaying() const { return mPlaying; }
    PlaybackMode getPlaybackMode() const { return mPlaybackMode; }
    void setPlaybackMode(PlaybackMode mode) { mPlaybackMode = mode; }
    float getFramesPerSecond() const { return mFramesPerSecond; }
    void setFramesPerSecond(float fps) { mFramesPerSecond = fps; }
    float getSpeed() const { return mSpeed; }
    void setSpeed(float speed) { mSpeed = speed; }
    float getCurrentTime() const { return mCurrentTime; }
    void setCurrentTime(float time) { mCurrentTime = time; }
    int getCurrentFrameIndex() const { return mCurrentFrame; }
    void setCurrentFrameIndex(int frame) { mCurrentFrame = frame; }
    int getDirection() const { return mDirection; }
    float getDuration() const { return mDuration; }
    // Kept for callers only: loops never end by count.
    int getLoopCount() const { return mLoopCount; }
    void setLoopCount(int count) { mLoopCount = count; }
    int getLoopsRemaining() const { return mLoopsRemaining; }
    void setLoopsRemaining(int loops) { mLoopsRemaining = loops; }
    const std::map<float, AnimationMarker>& getMarkers() const { return mMarkers; }
    const std::vector<AnimationFrame>& getFrames() const { return mFrames; }
    const SharedPtr<Texture>& getAtlasTexture() const { return mAtlasTexture; }
    const SharedPtr<Callback>& getEventCallback() const { return mEventCallback; }
    void setEventCallback(SharedPtr<Callback> callback) { mEventCallback = callback; }

    // Atlas callback of the texture manager.
    void _atlasLoaded(void* atlasParameters);

private:
    void tell(int eventType);
    void buildFrames();
    void finishLoad(bool ok);

    std::string mName = "NO_NAME";
    bool mPlaying = false;
    PlaybackMode mPlaybackMode = PLAYBACK_LOOP;
    float mFramesPerSecond = 1.0f;
    std::vector<AnimationFrame> mFrames;
    int mCurrentFrame = 0;
    float mCurrentTime = 0.0f;
    int mDirection = 1;
    float mSpeed = 1.0f;
    float mDuration = 0.0f;
    int mLoopCount = -1;
    int mLoopsRemaining = -1;
    SharedPtr<Texture> mAtlasTexture;
    std::map<float, AnimationMarker> mMarkers;
    std::map<float, AnimationMarker>::const_iterator mNextMarker;
    SharedPtr<Callback> mEventCallback;
    std::vector<FrameImport> mFrameImports;
    SharedPtr<Callback> mLoadedCallback;
    std::string mFileName;
    bool mLoadFailed = false;
    // Cleared when the animation dies, so a late atlas answer is dropped.
    SharedPtr<bool> mAlive;
};

} // namespace Kestovar

#pragma once

// A named, timed bundle of tracks played against a clock: node and numeric
// tracks driven by curves, sprite tracks and cue tracks that start things at
// set times, with markers that report event numbers.

#include "Animation/AnimationTypes.h"
#include "Containers/Callback.h"
#include "Containers/SharedPtr.h"

#include <libxml/tree.h>

#include <string>
#include <vector>

namespace Kestovar
{

class AnimationManager;
class NodeAnimationTrack;
class NumericAnimationTrack;
class SpriteAnimationTrack;
class AnimationCueAnimationTrack;
class SkeletonActorCueAnimationTrack;
class Skeleton;

class Animation
{
public:
    struct Marker
    {
        float time;
        int eventNumber;
    };

    Animation(const std::string& name, AnimationManager* manager);
    // A deep copy: every track is copied; loops done start at 0.
    Animation(const Animation& other);
    Animation& operator=(const Animation&) = delete;
    ~Animation();

    // Takes over the other's playback state (not its tracks or markers). When
    // both had the same name, the event tracks also take the other's
    // positions, so nothing fires twice.
    void copyProperties(const Animation& other);

    // Builds an animation from an "Animation" element of a skeleton's
    // animation file; null (logged) when the element is refused.
    static Animation* createAnimationFromXmlNode(xmlNodePtr animationElement, Skeleton* skeleton);

    // The animation takes ownership and raises its length to the track's.
    void addNodeTrack(NodeAnimationTrack* track);
    void addNumericTrack(NumericAnimationTrack* track);
    void addSpriteTrack(SpriteAnimationTrack* track);
    void addAnimationCueTrack(AnimationCueAnimationTrack* track);
    void addSkeletonActorCueTrack(SkeletonActorCueAnimationTrack* track);

    // Inserted after every marker at or before the time.
    void addMarker(float time, int eventNumber);

    void play(AnimationPlaybackMode mode, float offset, int loops, AnimationBlendMode blend);
    void play();
    void pause();

    // Advances the clock when playing and applies the tracks either way;
    // returns the event bits (AET_Looped, AET_Finished, AET_Marker) it caused.
    unsigned update(float dt, float weight, bool screenSpace);
    void applyTracks(float weight, bool screenSpace);

    void _rewindSpriteTracks();
    void _rewindCueTracks();

    // Raises the length to at least this (curves arriving later call it).
    void raiseLength(float length);

    const std::string& getName() const { return mName; }
    void setName(const std::string& name) { mName = name; }
    float getLength() const { return mLength; }
    void setLength(float length) { mLength = length; }
    float getTime() const { return mCurrentTime; }
    void setTime(float time) { mCurrentTime = time; }
    float getAppliedTime() const { return mAppliedTime; }
    float getSpeed() const { return mSpeed; }
    void setSpeed(float speed) { mSpeed = speed; }
    float getFrameRate() const { return mFrameRate; }
    void setFrameRate(float fps) { mFrameRate = fps; }
    bool getSnapToFrameRate() const { return mSnapToFrameRate; }
    void setSnapToFrameRate(bool snap) { mSnapToFrameRate = snap; }
    bool isPlaying() const { return mPlaying; }
    void setPlaying(bool playing) { mPlaying = playing; }
    bool isForward() const { return mForward; }
    bool isFadingOut() const { return mFadingOut; }
    void setFadingOut(bool fading) { mFadingOut = fading; }
    AnimationBlendMode getBlendMode() const { return mBlendMode; }
    void setBlendMode(AnimationBlendMode blend) { mBlendMode = blend; }
    AnimationPlaybackMode getPlaybackMode() const { return mPlaybackMode; }
    int getLoopsDone() const { return mLoopsDone; }
    int getLoopsRemaining() const { return mLoopsRemaining; }
    AnimationManager* getManager() const { return mManager; }
    void setManager(AnimationManager* manager) { mManager = manager; }
    const std::vector<Marker>& getMarkers() const { return mMarkers; }
    int getMarkerCount() const { return static_cast<int>(mMarkers.size()); }
    int getLastReachedMarker() const { return mLastReachedMarker; }
    const std::vector<int>& getMarkersReachedThisUpdate() const { return mMarkersReachedThisUpdate; }
    const SharedPtr<Callback>& getEventCallback() const { return mEventCallback; }
    void setEventCallback(const SharedPtr<Callback>& callback) { mEventCallback = callback; }

    const std::vector<NodeAnimationTrack*>& getNodeTracks() const { return mNodeTracks; }
    const std::vector<NumericAnimationTrack*>& getNumericTracks() const { return mNumericTracks; }
    const std::vector<SpriteAnimationTrack*>& getSpriteTracks() const { return mSpriteTracks; }
    const std::vector<AnimationCueAnimationTrack*>& getAnimationCueTracks() const { return mAnimationCueTracks; }
    const std::vector<SkeletonActorCueAnimationTrack*>& getSkeletonActorCueTracks() const
    {
        return mSkeletonActorCueTracks;
    }

private:
    unsigned _checkForEventsAndHandleTime();
    void fireEvent(int value, int eventType);
    void rewindEventTracksTo(float offset);

    std::string mName;
    std::vector<NumericAnimationTrack*> mNumericTracks;
    std::vector<NodeAnimationTrack*> mNodeTracks;
    std::vector<SpriteAnimationTrack*> mSpriteTracks;
    std::vector<AnimationCueAnimationTrack*> mAnimationCueTracks;
    std::vector<SkeletonActorCueAnimationTrack*> mSkeletonActorCueTracks;
    std::vector<Marker> mMarkers;
    SharedPtr<Callback> mEventCallback;
    AnimationManager* mManager;
    AnimationBlendMode mBlendMode = ABM_Replace;
    AnimationPlaybackMode mPlaybackMode = APM_Once;
    float mLength = 0.0f;
    float mCurrentTime = 0.0f;
    float mAppliedTime = 0.0f;
    float mSpeed = 1.0f;
    float mFrameRate = 0.0f;
    int mLoopsDone = 0;
    int mLoopsRemaining = 0;
    int mLastReachedMarker = -1;
    std::vector<int> mMarkersReachedThisUpdate;
    bool mPlaying = false;
    bool mForward = true;
    bool mFadingOut = false;
    bool mSnapToFrameRate = false;
};

} // namespace Kestovar

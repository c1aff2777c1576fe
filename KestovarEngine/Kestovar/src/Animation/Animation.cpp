/*
 * Plays a set of tracks against one clock and reports what the clock passes. update moves
 * mCurrentTime, _checkForEventsAndHandleTime fires markers and deals with both ends of the time
 * range, and applyTracks then hands mAppliedTime to the tracks. The animation owns its tracks:
 * they come in through the add methods, are duplicated by the copy constructor and deleted by the
 * destructor. play has to bring the marker index and the event tracks in step with the offset,
 * because both remember what was fired last instead of comparing two times.
 */
#include "Animation/Animation.h"

#include "Animation/AnimationCueAnimationTrack.h"
#include "Animation/NodeAnimationTrack.h"
#include "Animation/NumericAnimationTrack.h"
#include "Animation/SkeletonActorCueAnimationTrack.h"
#include "Animation/SpriteAnimationTrack.h"

#include <algorithm>
#include <cmath>

namespace Kestovar
{

namespace
{

template <class T>
void deleteAll(std::vector<T*>& tracks)
{
    for (T* t : tracks)
    {
        delete t;
    }
    tracks.clear();
}

// Makes a new track object per entry, so two animations never delete the same track. Entries must
// not be null, since they are dereferenced.
template <class T>
std::vector<T*> copyAll(const std::vector<T*>& tracks)
{
    std::vector<T*> out;
    out.reserve(tracks.size());
    for (const T* t : tracks)
    {
        out.push_back(new T(*t));
    }
    return out;
}

} // namespace

Animation::Animation(const std::string& name, AnimationManager* manager) : mName(name), mManager(manager) {}

// Takes over the running state too, so the copy goes on from the same time, while mLoopsDone
// starts again at 0. AnimationManager::crossFade relies on this to fade an animation into itself.
Animation::Animation(const Animation& other)
    : mName(other.mName), mNumericTracks(copyAll(other.mNumericTracks)), mNodeTracks(copyAll(other.mNodeTracks)),
      mSpriteTracks(copyAll(other.mSpriteTracks)), mAnimationCueTracks(copyAll(other.mAnimationCueTracks)),
      mSkeletonActorCueTracks(copyAll(other.mSkeletonActorCueTracks)), mMarkers(other.mMarkers),
      mEventCallback(other.mEventCallback), mManager(other.mManager), mBlendMode(other.mBlendMode),
      mPlaybackMode(other.mPlaybackMode), mLength(other.mLength), mCurrentTime(other.mCurrentTime),
      mAppliedTime(other.mAppliedTime), mSpeed(other.mSpeed), mFrameRate(other.mFrameRate), mLoopsDone(0),
      mLoopsRemaining(other.mLoopsRemaining), mLastReachedMarker(other.mLastReachedMarker), mPlaying(other.mPlaying),
      mForward(other.mForward), mFadingOut(other.mFadingOut), mSnapToFrameRate(other.mSnapToFrameRate)
{
    // The copied tracks still point at the other animation; left that way, a curve loaded into a
    // copy would raise the length of the wrong one.
    for (NumericAnimationTrack* t : mNumericTracks)
    {
        t->setAnimation(this);
    }
    for (NodeAnimationTrack* t : mNodeTracks)
    {
        t->setAnimation(this);
    }
    for (SpriteAnimationTrack* t : mSpriteTracks)
    {
        t->setAnimation(this);
    }
    for (AnimationCueAnimationTrack* t : mAnimationCueTracks)
    {
        t->setAnimation(this);
    }
}

Animation::~Animation()
{
    deleteAll(mNumericTracks);
    deleteAll(mNodeTracks);
    deleteAll(mSpriteTracks);
    deleteAll(mAnimationCueTracks);
    deleteAll(mSkeletonActorCueTracks);
}

// Takes over the playback state but neither tracks nor markers, so the receiver keeps its own
// content. AnimationManager uses it to hand the state of a private copy back to its source.
void Animation::copyProperties(const Animation& other)
{
    // Compared before mName is overwritten, or the test further down would always succeed.
    const bool sameName = mName == other.mName;
    mName = other.mName;
    mLength = other.mLength;
    mEventCallback = other.mEventCallback;
    mManager = other.mManager;
    mBlendMode = other.mBlendMode;
    mPlaybackMode = other.mPlaybackMode;
    mCurrentTime = other.mCurrentTime;
    mAppliedTime = other.mAppliedTime;
    mSpeed = other.mSpeed;
    mFrameRate = other.mFrameRate;
    mLoopsDone = other.mLoopsDone;
    mLoopsRemaining = other.mLoopsRemaining;
    // The receiver may have fewer markers than other, so the index is held to its own last one: 4
    // with three markers here becomes 2, and with none it becomes -1, meaning no marker reached.
    mLastReachedMarker = std::min(other.mLastReachedMarker, static_cast<int>(mMarkers.size()) - 1);
    mPlaying = other.mPlaying;
    mForward = other.mForward;
    mFadingOut = other.mFadingOut;
    mSnapToFrameRate = other.mSnapToFrameRate;
    if (!sameName)
    {
        return;
    }
    // Fired positions are indexes into a track's event list, so they are carried over only between
    // animations of one name, pairing tracks by position. A surplus on either side is left alone.
    for (size_t i = 0; i < mSpriteTracks.size() && i < other.mSpriteTracks.size(); ++i)
    {
        mSpriteTracks[i]->setLastFiredEvent(other.mSpriteTracks[i]->getLastFiredEvent());
    }
    for (size_t i = 0; i < mAnimationCueTracks.size() && i < other.mAnimationCueTracks.size(); ++i)
    {
        mAnimationCueTracks[i]->setLastFiredEvent(other.mAnimationCueTracks[i]->getLastFiredEvent());
    }
    for (size_t i = 0; i < mSkeletonActorCueTracks.size() && i < other.mSkeletonActorCueTracks.size(); ++i)
    {
        mSkeletonActorCueTracks[i]->setLastFiredEvent(other.mSkeletonActorCueTracks[i]->getLastFiredEvent());
    }
}

// Grows the length and never shrinks it. Tracks call it again when a curve arrives after they were
// added, as the length known until then may have been 0.
void Animation::raiseLength(float length)
{
    if (length > mLength)
    {
        mLength = length;
    }
}

// Takes ownership of the track. It learns its animation so that curves arriving later can raise
// the length.
void Animation::addNodeTrack(NodeAnimationTrack* track)
{
    mNodeTracks.push_back(track);
    track->setAnimation(this);
    raiseLength(track->getLength());
}

void Animation::addNumericTrack(NumericAnimationTrack* track)
{
    mNumericTracks.push_back(track);
    track->setAnimation(this);
    raiseLength(track->getTrackLength());
}

void Animation::addSpriteTrack(SpriteAnimationTrack* track)
{
    mSpriteTracks.push_back(track);
    track->setAnimation(this);
    raiseLength(track->getLength());
}

void Animation::addAnimationCueTrack(AnimationCueAnimationTrack* track)
{
    mAnimationCueTracks.push_back(track);
    track->setAnimation(this);
    raiseLength(track->getLength());
}

void Animation::addSkeletonActorCueTrack(SkeletonActorCueAnimationTrack* track)
{
    mSkeletonActorCueTracks.push_back(track);
    raiseLength(track->getLength());
}

void Animation::addMarker(float time, int eventNumber)
{
    // upper_bound puts a marker behind those of equal time, so these fire in the order they were
    // added, and the list stays sorted as the scans in play and _checkForEventsAndHandleTime need.
    auto at =
        std::upper_bound(mMarkers.begin(), mMarkers.end(), time, [](float t, const Marker& m) { return t < m.time; });
    mMarkers.insert(at, {time, eventNumber});
}

void Animation::fireEvent(int value, int eventType)
{
    if (mEventCallback)
    {
        AnimationEventParameters params{this, value, eventType};
        // The callback may replace itself; keep it alive through the call.
        SharedPtr<Callback> callback = mEventCallback;
        callback->invoke(&params);
    }
}

// Counts the events before the offset as fired, so that starting in the middle does not set off a
// backlog of old ones.
void Animation::rewindEventTracksTo(float offset)
{
    for (SpriteAnimationTrack* t : mSpriteTracks)
    {
        t->rewindTo(offset);
    }
    for (AnimationCueAnimationTrack* t : mAnimationCueTracks)
    {
        t->rewindTo(offset);
    }
    for (SkeletonActorCueAnimationTrack* t : mSkeletonActorCueTracks)
    {
        t->rewindTo(offset);
    }
}

// A positive loops counts the wraps left, 0 finishes where a wrap would be due, and a negative
// number is never counted down and so loops without end.
void Animation::play(AnimationPlaybackMode mode, float offset, int loops, AnimationBlendMode blend)
{
    mCurrentTime = offset;
    mPlaying = true;
    mBlendMode = blend;
    mPlaybackMode = mode;
    mLoopsRemaining = loops;
    // Only ping-pong runs backwards; a restart in another mode runs forwards.
    if (mode != APM_PingPong)
    {
        mForward = true;
    }
    if (offset == 0.0f)
    {
        mLastReachedMarker = -1;
        _rewindSpriteTracks();
        _rewindCueTracks();
    }
    else
    {
        // A marker exactly at the offset is not skipped: with markers at 0.5 and 1.0 and an offset
        // of 1.0 the scan stops at index 0, and the next check fires the one at 1.0.
        mLastReachedMarker = -1;
        for (size_t i = 0; i < mMarkers.size() && mMarkers[i].time < offset; ++i)
        {
            mLastReachedMarker = static_cast<int>(i);
        }
        rewindEventTracksTo(offset);
    }
    fireEvent(-1, AET_Played);
}

// Resumes where the clock stands; markers and event tracks keep their positions.
void Animation::play()
{
    mPlaying = true;
    fireEvent(-1, AET_Played);
}

void Animation::pause()
{
    mPlaying = false;
    fireEvent(-1, AET_Paused);
}

void Animation::_rewindSpriteTracks()
{
    for (SpriteAnimationTrack* t : mSpriteTracks)
    {
        t->setLastFiredEvent(-1);
    }
}

void Animation::_rewindCueTracks()
{
    for (AnimationCueAnimationTrack* t : mAnimationCueTracks)
    {
        t->setLastFiredEvent(-1);
    }
    for (SkeletonActorCueAnimationTrack* t : mSkeletonActorCueTracks)
    {
        t->setLastFiredEvent(-1);
    }
}

// Returns the AET_ bits of what happened in this step. Tracks are applied even while paused, at
// the mAppliedTime of the last running step, so a paused animation keeps holding its pose.
unsigned Animation::update(float dt, float weight, bool screenSpace)
{
    mMarkersReachedThisUpdate.clear();
    unsigned result = 0;
    if (mPlaying)
    {
        mCurrentTime += mForward ? dt * mSpeed : -(dt * mSpeed);
        result = _checkForEventsAndHandleTime();
        if (mSnapToFrameRate && mFrameRate > 0.0f)
        {
            // Only the applied time is snapped. mCurrentTime keeps its fraction, or small steps
            // would never add up to a frame. At 10 frames per second, 0.27 gives floor(2.7) / 10 =
            // 0.2.
            mAppliedTime = std::floor(mCurrentTime * mFrameRate) / mFrameRate;
        }
        else
        {
            mAppliedTime = mCurrentTime;
        }
    }
    applyTracks(weight, screenSpace);
    return result;
}

unsigned Animation::_checkForEventsAndHandleTime()
{
    unsigned result = 0;
    // One long step can pass several markers, hence the loop. On the way back of a ping-pong the
    // index stays put, so passed markers do not fire again until wrapped resets it.
    while (mLastReachedMarker + 1 < static_cast<int>(mMarkers.size()) &&
           mCurrentTime >= mMarkers[mLastReachedMarker + 1].time)
    {
        ++mLastReachedMarker;
        // Read before the event is fired, because the callback may call play and change the index.
        const int number = mMarkers[mLastReachedMarker].eventNumber;
        fireEvent(number, AET_Marker);
        mMarkersReachedThisUpdate.push_back(number);
        result |= AET_Marker;
    }

    auto finish = [&]() {
        // Cleared before the callback runs, so a callback that calls play leaves the animation
        // running.
        mPlaying = false;
        result |= AET_Finished;
        fireEvent(-1, AET_Finished);
    };
    auto wrapped = [&]() {
        ++mLoopsDone;
        // A negative count is left alone and so never reaches 0.
        if (mLoopsRemaining > 0)
        {
            --mLoopsRemaining;
        }
        fireEvent(-1, AET_Looped);
        mLastReachedMarker = -1;
        _rewindSpriteTracks();
        _rewindCueTracks();
        result |= AET_Looped;
    };

    if (mCurrentTime > mLength)
    {
        if (mPlaybackMode == APM_PingPong)
        {
            // Reflects the overshoot: with a length of 2.0 a time of 2.3 becomes 1.7. Turning here
            // is not a loop; a ping-pong round is counted when it gets back to 0.
            mCurrentTime = mLength + (mLength - mCurrentTime);
            mForward = false;
        }
        else if (mPlaybackMode != APM_Loop || mLoopsRemaining == 0)
        {
            finish();
        }
        else
        {
            // Keeps the overshoot so the rhythm does not drift: 2.3 with a length of 2.0 goes on
            // at 0.3. One length is taken off per call, and markers inside the new round wait for
            // the next call.
            mCurrentTime -= mLength;
            wrapped();
        }
    }
    else if (mCurrentTime < 0.0f)
    {
        // Time falls below 0 on the way back of a ping-pong. With loops left, -0.1 turns into 0.1
        // and the clock runs forwards again.
        if (mLoopsRemaining == 0)
        {
            finish();
        }
        else
        {
            mForward = true;
            mCurrentTime = -mCurrentTime;
            wrapped();
        }
    }
    return result;
}

void Animation::applyTracks(float weight, bool screenSpace)
{
    for (NumericAnimationTrack* t : mNumericTracks)
    {
        t->apply(mBlendMode, mAppliedTime, weight, 1.0f, screenSpace);
    }
    for (NodeAnimationTrack* t : mNodeTracks)
    {
        t->apply(mBlendMode, mAppliedTime, weight, 1.0f, screenSpace);
    }
    // A fading-out animation leaves the sprites alone, so it does not overwrite what the incoming
    // one shows; sprite tracks take no weight and cannot be mixed.
    if (!mFadingOut)
    {
        for (SpriteAnimationTrack* t : mSpriteTracks)
        {
            t->apply(mAppliedTime);
        }
    }
    // Cue tracks may start other animations of the manager; index loops keep
    // going if that adds nothing to this animation.
    for (size_t i = 0; i < mAnimationCueTracks.size(); ++i)
    {
        mAnimationCueTracks[i]->apply(mAppliedTime);
    }
    for (size_t i = 0; i < mSkeletonActorCueTracks.size(); ++i)
    {
        mSkeletonActorCueTracks[i]->apply(mAppliedTime);
    }
}

} // namespace Kestovar

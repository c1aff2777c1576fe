/*
 * Holds animations by name and runs one of them, or two during a cross fade. In a fade the
 * outgoing animation sets 1 - w of its values and the incoming one adds w of its own, so update
 * must run them in that order, with blendOneSidedTracks in between for values driven by one side
 * alone. An animation fading into itself runs through a private copy whose state goes back to its
 * source at the end. Cues and callbacks can call into the manager while an animation is running,
 * so replaced objects wait in mRetired until the outermost call ends.
 */
#include "Animation/AnimationManager.h"

#include "Animation/Animation.h"
#include "Animation/NodeAnimationTrack.h"
#include "SceneGraph/Node.h"
#include "Utilities/Logger.h"

namespace Kestovar
{

namespace
{

// Counts nested calls that run animations; retired copies are deleted when
// the outermost one ends.
class UpdateScope
{
public:
    UpdateScope(int& depth, void (*leave)(void*), void* owner) : mDepth(depth), mLeave(leave), mOwner(owner)
    {
        ++mDepth;
    }
    ~UpdateScope()
    {
        if (--mDepth == 0)
        {
            mLeave(mOwner);
        }
    }

private:
    int& mDepth;
    void (*mLeave)(void*);
    void* mOwner;
};

} // namespace

// Declares a local variable, so it belongs in a member function's body, ahead of anything that may
// retire an animation.
#define KESTOVAR_ANIMATION_SCOPE                                                                                       \
    UpdateScope scope(                                                                                                 \
        mUpdateDepth, [](void* self) { static_cast<AnimationManager*>(self)->deleteRetired(); }, this)

AnimationManager::~AnimationManager()
{
    // A private copy is not in mAnimations and needs its own delete; its source goes with the map.
    if (mCurrentIsPrivateCopy)
    {
        delete mCurrentAnimation;
    }
    for (auto& entry : mAnimations)
    {
        delete entry.second;
    }
    for (Animation* a : mRetired)
    {
        delete a;
    }
}

void AnimationManager::deleteRetired()
{
    std::vector<Animation*> retired;
    // Swapped out first, so the member list is already empty while the destructors run.
    retired.swap(mRetired);
    for (Animation* a : retired)
    {
        delete a;
    }
}

// Must run inside KESTOVAR_ANIMATION_SCOPE, whose end does the deletion, as the copy may be the
// very animation whose update is on the stack. It leaves no current animation, so callers that go
// on playing have to set one.
void AnimationManager::retirePrivateCopy()
{
    if (mCurrentIsPrivateCopy)
    {
        mRetired.push_back(mCurrentAnimation);
        mCurrentAnimation = nullptr;
        mCurrentIsPrivateCopy = false;
        mCopySource = nullptr;
    }
}

// Takes ownership. Another animation of the same name is replaced: pointers to it are dropped, and
// it is retired instead of deleted because it may be running.
void AnimationManager::addAnimation(Animation* animation)
{
    if (animation == nullptr)
    {
        return;
    }
    KESTOVAR_ANIMATION_SCOPE;
    animation->setManager(this);
    auto it = mAnimations.find(animation->getName());
    if (it != mAnimations.end() && it->second != animation)
    {
        Animation* old = it->second;
        // The private copy stands in for its source, so it goes when the source goes.
        if (mCopySource == old)
        {
            retirePrivateCopy();
        }
        if (mCurrentAnimation == old)
        {
            mCurrentAnimation = nullptr;
        }
        if (mPreviousAnimation == old)
        {
            mPreviousAnimation = nullptr;
        }
        mRetired.push_back(old);
    }
    mAnimations[animation->getName()] = animation;
}

// The reference is to the map slot itself, so assigning through it swaps the animation without the
// clean-up done in addAnimation.
Animation*& AnimationManager::createAnimation(const std::string& name)
{
    addAnimation(new Animation(name, this));
    return mAnimations[name];
}

Animation* AnimationManager::getAnimation(const std::string& name) const
{
    auto it = mAnimations.find(name);
    if (it == mAnimations.end())
    {
        Logger::printf("Kestovar", Logger::Error, "AnimationManager - no animation named [%s]\n", name.c_str());
        return nullptr;
    }
    return it->second;
}

void AnimationManager::_fireCallback(Animation* animation, int value, int eventType)
{
    // A listener may add or remove listeners.
    const std::map<void*, SharedPtr<Callback>> listeners = mListeners;
    for (const auto& entry : listeners)
    {
        if (entry.second)
        {
            AnimationEventParameters params{animation, value, eventType};
            entry.second->invoke(&params);
        }
    }
}

void AnimationManager::_handleAnimationEventCallbackWithBitmask(unsigned bits)
{
    reportEvents(mCurrentAnimation, bits);
}

// Passes on to the listeners what Animation::update returned; the animation's own callback has
// already heard of it through fireEvent.
void AnimationManager::reportEvents(Animation* animation, unsigned bits)
{
    if (bits == 0 || mListeners.empty() || animation == nullptr)
    {
        return;
    }
    if (bits & AET_Looped)
    {
        _fireCallback(animation, -1, AET_Looped);
    }
    if (bits & AET_Finished)
    {
        _fireCallback(animation, -1, AET_Finished);
    }
    if (bits & AET_Marker)
    {
        // Copied, because a listener may start an animation again, and its update clears and
        // refills this list.
        const std::vector<int> reached = animation->getMarkersReachedThisUpdate();
        for (int number : reached)
        {
            _fireCallback(animation, number, AET_Marker);
        }
    }
}

void AnimationManager::playAnimation(const std::string& name, AnimationPlaybackMode mode, int loops)
{
    playAnimation(name, 0.0f, mode, loops);
}

// Cuts to the animation at once and drops a running fade. An unknown name leaves the current
// playback untouched.
void AnimationManager::playAnimation(const std::string& name, float offset, AnimationPlaybackMode mode, int loops)
{
    Animation* animation = getAnimation(name);
    if (animation == nullptr)
    {
        return;
    }
    KESTOVAR_ANIMATION_SCOPE;
    retirePrivateCopy();
    mPreviousAnimation = nullptr;
    mFadePose.clear();
    mCurrentAnimation = animation;
    animation->setFadingOut(false);
    animation->play(mode, offset, loops, ABM_Replace);
    // A zero step poses the nodes now instead of in the next frame, and can already reach a marker
    // lying exactly at the offset.
    const unsigned bits = animation->update(0.0f, 1.0f, mScreenSpace);
    _fireCallback(animation, -1, AET_Played);
    reportEvents(animation, bits);
}

// Fades from the current animation to the named one. Both sides need a clock of their own, so
// fading an animation into itself takes a second object.
void AnimationManager::crossFade(const std::string& name, float offset, float fadeSeconds, AnimationPlaybackMode mode,
                                 int loops)
{
    Animation* named = getAnimation(name);
    if (named == nullptr)
    {
        return;
    }
    KESTOVAR_ANIMATION_SCOPE;
    if (mCurrentAnimation == nullptr)
    {
        playAnimation(name, 0.0f, mode, loops);
        _fireCallback(mCurrentAnimation, -1, AET_Played);
        return;
    }
    if (mCurrentIsPrivateCopy)
    {
        // A self fade is still going on: the source takes over the copy's state and becomes the
        // outgoing side, so the motion continues from there.
        mCopySource->copyProperties(*mCurrentAnimation);
        mPreviousAnimation = mCopySource;
    }
    else
    {
        mPreviousAnimation = mCurrentAnimation;
    }
    // The outgoing side has to overwrite, and copyProperties may just have brought over the copy's
    // ABM_Add.
    mPreviousAnimation->setBlendMode(ABM_Replace);

    if (mCurrentAnimation->getName() != name)
    {
        retirePrivateCopy();
        mCurrentAnimation = named;
    }
    else if (!mCurrentIsPrivateCopy)
    {
        // The copy plays the incoming side while the original fades out. A current animation that
        // is already such a copy is used again, since its state has just moved to the source.
        mCopySource = mPreviousAnimation;
        mCurrentAnimation = new Animation(*mPreviousAnimation);
        mCurrentIsPrivateCopy = true;
    }

    Animation* current = mCurrentAnimation;
    // Taken before the current animation is started, while the nodes still hold the pose the fade
    // sets out from.
    captureFadePose();
    mPreviousAnimation->setFadingOut(true);
    current->setFadingOut(false);
    current->play(mode, offset, loops, ABM_Add);
    // Weight 0 in add mode leaves nodes and numbers as they are, while markers at the offset are
    // already reached.
    const unsigned bits = current->update(0.0f, 0.0f, false);
    _fireCallback(current, -1, AET_Played);
    reportEvents(current, bits);
    mFadeElapsed = 0.0f;
    mFadeDuration = fadeSeconds;
}

void AnimationManager::playCurrentAnimation()
{
    if (mCurrentAnimation == nullptr)
    {
        return;
    }
    KESTOVAR_ANIMATION_SCOPE;
    mCurrentAnimation->play();
    _fireCallback(mCurrentAnimation, -1, AET_Played);
}

void AnimationManager::pauseCurrentAnimation()
{
    if (mCurrentAnimation == nullptr)
    {
        return;
    }
    KESTOVAR_ANIMATION_SCOPE;
    mCurrentAnimation->pause();
    _fireCallback(mCurrentAnimation, -1, AET_Paused);
}

bool AnimationManager::isCurrentAnimationPlaying() const
{
    return mCurrentAnimation != nullptr && mCurrentAnimation->isPlaying();
}

void AnimationManager::update(float dt)
{
    KESTOVAR_ANIMATION_SCOPE;
    if (mPreviousAnimation != nullptr)
    {
        mFadeElapsed += dt;
        // The negated test catches zero, negative and NaN durations, which must not reach the
        // division below. This call just ends the fade; the current animation runs at full weight
        // from the next one.
        if (mFadeElapsed > mFadeDuration || !(mFadeDuration > 0.0f))
        {
            if (mCurrentIsPrivateCopy)
            {
                Animation* source = mCopySource;
                // Puts the source, which the map owns, back in place of the copy at the same time
                // position. It also clears the source's fading-out flag, as the copy's is false.
                source->copyProperties(*mCurrentAnimation);
                retirePrivateCopy();
                mCurrentAnimation = source;
            }
            if (mCurrentAnimation != nullptr)
            {
                // Left in add mode, the animation would pile its values up frame after frame.
                mCurrentAnimation->setBlendMode(ABM_Replace);
            }
            mPreviousAnimation = nullptr;
            mFadePose.clear();
            return;
        }
        // With a fade of 0.5 seconds, 0.2 elapsed gives 0.4: the previous animation sets 0.6 of
        // its values and the current one adds 0.4.
        const float w = mFadeElapsed / mFadeDuration;
        // The returned bits are dropped, so the manager's listeners hear nothing of the outgoing
        // animation, though its own callback still does.
        mPreviousAnimation->update(dt, 1.0f - w, mScreenSpace);
        blendOneSidedTracks(w);
        // Read again here, as a cue of the previous animation may have changed it. The local keeps
        // the report on the animation that ran, and the scope keeps that one alive.
        if (Animation* current = mCurrentAnimation)
        {
            reportEvents(current, current->update(dt, w, mScreenSpace));
        }
        return;
    }
    if (Animation* current = mCurrentAnimation)
    {
        reportEvents(current, current->update(dt, 1.0f, mScreenSpace));
    }
}

namespace
{

// Which of position, scale and angle an animation drives, per node.
std::map<Node*, int> drivenCurves(const Animation* animation)
{
    std::map<Node*, int> driven;
    if (animation != nullptr)
    {
        for (const NodeAnimationTrack* track : animation->getNodeTracks())
        {
            if (track->getNode() != nullptr)
            {
                // Several tracks may drive one node, so their bits are combined.
                driven[track->getNode()] |= track->getCurveSet();
            }
        }
    }
    return driven;
}

} // namespace

void AnimationManager::captureFadePose()
{
    mFadePose.clear();
    std::map<Node*, int> nodes = drivenCurves(mPreviousAnimation);
    // merge adds just the nodes missing so far. The bits play no part here; what counts is the
    // union of the nodes.
    nodes.merge(drivenCurves(mCurrentAnimation));
    for (const auto& entry : nodes)
    {
        Node* node = entry.first;
        mFadePose.push_back({node, node->getLocalPosition(), node->getLocalScale(), node->getLocalAngle()});
    }
}

void AnimationManager::blendOneSidedTracks(float w)
{
    if (mFadePose.empty())
    {
        return;
    }
    // Curves may still arrive during the fade, so this is asked each frame.
    const std::map<Node*, int> previous = drivenCurves(mPreviousAnimation);
    const std::map<Node*, int> current = drivenCurves(mCurrentAnimation);
    for (const FadePose& pose : mFadePose)
    {
        const auto p = previous.find(pose.node);
        const auto c = current.find(pose.node);
        const int byPrevious = p == previous.end() ? 0 : p->second;
        const int byCurrent = c == current.end() ? 0 : c->second;
        // Driven by the previous animation alone: it has set (1 - w) of its
        // value, the pose adds the current animation's share.
        const int previousOnly = byPrevious & ~byCurrent;
        // With a pose x of 10 and w of 0.25 this adds 2.5 to the 0.75 share the previous animation
        // has just set.
        if (previousOnly & NodeAnimationTrack::CURVES_POSITION)
        {
            pose.node->applyPositionOffset(pose.position * w);
        }
        if (previousOnly & NodeAnimationTrack::CURVES_SCALE)
        {
            pose.node->applyScaleOffset(pose.scale * w);
        }
        if (previousOnly & NodeAnimationTrack::CURVES_ANGLE)
        {
            pose.node->applyAngleOffset(pose.angle * w);
        }
        // Driven by the current animation alone: the pose stands in for the
        // previous animation's share, and the current one adds w of its own.
        const int currentOnly = byCurrent & ~byPrevious;
        const float rest = 1.0f - w;
        // With the same numbers this sets 7.5, and the current animation then adds 0.25 of its
        // value. Set and not added, because the node still holds last frame's blend.
        if (currentOnly & NodeAnimationTrack::CURVES_POSITION)
        {
            pose.node->setLocalPosition(pose.position * rest);
        }
        if (currentOnly & NodeAnimationTrack::CURVES_SCALE)
        {
            pose.node->setLocalScale(pose.scale * rest);
        }
        if (currentOnly & NodeAnimationTrack::CURVES_ANGLE)
        {
            pose.node->setLocalAngle(pose.angle * rest);
        }
    }
}

} // namespace Kestovar

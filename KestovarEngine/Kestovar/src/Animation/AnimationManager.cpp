#include "Animation/AnimationManager.h"

#include "Animation/Animation.h"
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

#define KESTOVAR_ANIMATION_SCOPE                                                                                       \
    UpdateScope scope(                                                                                                 \
        mUpdateDepth, [](void* self) { static_cast<AnimationManager*>(self)->deleteRetired(); }, this)

AnimationManager::~AnimationManager()
{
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
    retired.swap(mRetired);
    for (Animation* a : retired)
    {
        delete a;
    }
}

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
    mCurrentAnimation = animation;
    animation->setFadingOut(false);
    animation->play(mode, offset, loops, ABM_Replace);
    const unsigned bits = animation->update(0.0f, 1.0f, mScreenSpace);
    _fireCallback(animation, -1, AET_Played);
    reportEvents(animation, bits);
}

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
        mCopySource->copyProperties(*mCurrentAnimation);
        mPreviousAnimation = mCopySource;
    }
    else
    {
        mPreviousAnimation = mCurrentAnimation;
    }
    mPreviousAnimation->setBlendMode(ABM_Replace);

    if (mCurrentAnimation->getName() != name)
    {
        retirePrivateCopy();
        mCurrentAnimation = named;
    }
    else if (!mCurrentIsPrivateCopy)
    {
        mCopySource = mPreviousAnimation;
        mCurrentAnimation = new Animation(*mPreviousAnimation);
        mCurrentIsPrivateCopy = true;
    }

    Animation* current = mCurrentAnimation;
    mPreviousAnimation->setFadingOut(true);
    current->setFadingOut(false);
    current->play(mode, offset, loops, ABM_Add);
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
        if (mFadeElapsed > mFadeDuration || !(mFadeDuration > 0.0f))
        {
            if (mCurrentIsPrivateCopy)
            {
                Animation* source = mCopySource;
                source->copyProperties(*mCurrentAnimation);
                retirePrivateCopy();
                mCurrentAnimation = source;
            }
            if (mCurrentAnimation != nullptr)
            {
                mCurrentAnimation->setBlendMode(ABM_Replace);
            }
            mPreviousAnimation = nullptr;
            return;
        }
        const float w = mFadeElapsed / mFadeDuration;
        mPreviousAnimation->update(dt, 1.0f - w, mScreenSpace);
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

} // namespace Kestovar

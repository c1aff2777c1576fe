#pragma once

// Owns a set of named animations, plays one as the current animation,
// cross-fades from the previous one, and tells listeners of playback events.

#include "Animation/AnimationTypes.h"
#include "Containers/Callback.h"
#include "Containers/SharedPtr.h"
#include "Utilities/Vector2.h"

#include <map>
#include <string>
#include <vector>

namespace Kestovar
{

class Node;

class AnimationManager
{
public:
    AnimationManager() = default;
    AnimationManager(const AnimationManager&) = delete;
    AnimationManager& operator=(const AnimationManager&) = delete;
    ~AnimationManager();

    // Takes ownership and stores it under its name; an animation stored
    // under that name before is deleted.
    void addAnimation(Animation* animation);
    Animation*& createAnimation(const std::string& name);
    // Null (logged) for a name that is not registered.
    Animation* getAnimation(const std::string& name) const;
    const std::map<std::string, Animation*>& getAnimations() const { return mAnimations; }

    // Names that are not registered are logged and change nothing.
    void playAnimation(const std::string& name, AnimationPlaybackMode mode, int loops);
    void playAnimation(const std::string& name, float offset, AnimationPlaybackMode mode, int loops);
    void crossFade(const std::string& name, float offset, float fadeSeconds, AnimationPlaybackMode mode, int loops);

    void playCurrentAnimation();
    void pauseCurrentAnimation();
    bool isCurrentAnimationPlaying() const;

    void update(float dt);

    Animation* getCurrentAnimation() const { return mCurrentAnimation; }
    Animation* getPreviousAnimation() const { return mPreviousAnimation; }
    bool isCurrentAPrivateCopy() const { return mCurrentIsPrivateCopy; }
    bool getScreenSpace() const { return mScreenSpace; }
    void setScreenSpace(bool screenSpace) { mScreenSpace = screenSpace; }

    // Listeners, one per owner, told in key order with AnimationEventParameters.
    std::map<void*, SharedPtr<Callback>> mListeners;

    void _fireCallback(Animation* animation, int value, int eventType);
    void _handleAnimationEventCallbackWithBitmask(unsigned bits);

private:
    // A private copy is deleted only between updates: it may be the very
    // animation whose tracks asked for the change.
    void retirePrivateCopy();
    // Tells the listeners the bits one animation's update returned.
    void reportEvents(Animation* animation, unsigned bits);
    void deleteRetired();
    // Takes the pose of every node either fading animation drives.
    void captureFadePose();
    // A value only one of the two fading animations drives blends with the
    // pose the fade began from, so the weights still add up to one: called
    // after the previous animation has replaced its values and before the
    // current one adds its own.
    void blendOneSidedTracks(float w);

    struct FadePose
    {
        Node* node;
        Vector2 position;
        Vector2 scale;
        float angle;
    };

    std::map<std::string, Animation*> mAnimations;
    Animation* mCurrentAnimation = nullptr;
    Animation* mPreviousAnimation = nullptr;
    // The animation a private copy was made from.
    Animation* mCopySource = nullptr;
    std::vector<Animation*> mRetired;
    std::vector<FadePose> mFadePose;
    float mFadeElapsed = 0.0f;
    float mFadeDuration = 0.0f;
    bool mCurrentIsPrivateCopy = false;
    bool mScreenSpace = false;
    int mUpdateDepth = 0;
};

} // namespace Kestovar

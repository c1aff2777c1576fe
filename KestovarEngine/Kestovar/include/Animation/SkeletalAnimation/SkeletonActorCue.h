#pragma once

// What a skeleton-actor cue track asks of the actor it drives. The skeleton
// actor implements it; the track holds the actor through it.

#include "Animation/AnimationTypes.h"

#include <string>

namespace Kestovar
{

class AnimationManager;

class SkeletonActorCueTarget
{
public:
    // When an actor's sound actions play.
    enum AnimationSoundState
    {
        ASS_Always = 0,        // on every event
        ASS_Never = 1,         // never
        ASS_UntilRepeated = 2, // while the last non-marker event was "played"
    };

    virtual ~SkeletonActorCueTarget() = default;

    // Plays an actor animation by name; the result is whether it started.
    virtual bool playAnimation(const std::string& name, AnimationSoundState soundState, float playOffset,
                               AnimationPlaybackMode mode, int loops, bool crossFade) = 0;
    // The animation manager of the actor's skeleton; null while it has none.
    virtual AnimationManager* getSkeletonAnimationManager() = 0;
};

} // namespace Kestovar

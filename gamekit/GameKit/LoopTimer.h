#pragma once

// Looping sounds kept alive by timers, as both games' worlds run them: a
// part of the world that wants a loop heard sets its timer, and each step
// keeps the loop playing while the timer runs and pauses it once it is out.

#include "Containers/SharedPtr.h"
#include "Sound/SoundEffectInstance.h"

namespace GameKit
{

inline bool isLoopPlaying(const Kestovar::SharedPtr<Kestovar::SoundEffectInstance>& sound)
{
    return sound && sound->getState() == Kestovar::SoundEffectInstance::Playing;
}

inline void pauseLoopIfPlaying(const Kestovar::SharedPtr<Kestovar::SoundEffectInstance>& sound)
{
    if (isLoopPlaying(sound))
    {
        sound->pause();
    }
}

// Plays a stopped loop at full volume, resumes a paused one.
inline void startOrResumeLoop(const Kestovar::SharedPtr<Kestovar::SoundEffectInstance>& sound)
{
    if (!sound)
    {
        return;
    }
    const int state = sound->getState();
    if (state == Kestovar::SoundEffectInstance::Stopped)
    {
        sound->play(1.0f);
    }
    else if (state == Kestovar::SoundEffectInstance::Paused)
    {
        sound->resume();
    }
}

// Runs a timer down by the step; the loop plays while it stays above 0.
// Returns true while the loop keeps playing.
inline bool runLoopTimer(const Kestovar::SharedPtr<Kestovar::SoundEffectInstance>& sound, float& timer, float step)
{
    if (timer > 0.0f)
    {
        timer -= step;
        if (timer > 0.0f)
        {
            startOrResumeLoop(sound);
            return sound.get() != nullptr;
        }
    }
    pauseLoopIfPlaying(sound);
    return false;
}

} // namespace GameKit

#pragma once

// Mixed into a fixture beside its own test base: the sound manager's audio
// goes to the silent output while the test lives, and the test hears what it
// mixes and asks after the state of the sounds it plays.

#include "Containers/SharedPtr.h"
#include "Sound/SoundEffectInstance.h"
#include "support/host/ScopedEnv.h"

namespace Kestovar::Testing
{

class SilentSoundOutput
{
protected:
    // The level heard now (left channel, a few frames).
    static float heard();
    // The sound's state; -1 without a sound.
    static int state(const SharedPtr<SoundEffectInstance>& sound);

    ScopedEnv mSilent{"KESTOVAR_AUDIO_OUTPUT", "silent"};
};

} // namespace Kestovar::Testing

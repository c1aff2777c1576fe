/*
 * Pulls mixed audio by hand and reads sound states for tests.
 */
#include "support/engine/SoundFixtures.h"

#include "Sound/SoundManager.h"
#include "audio/AudioSystem.h"

namespace Kestovar::Testing
{

float SilentSoundOutput::heard()
{
    float stereo[16] = {};
    SoundManager::getInstancePtr()->getAudioSystem()->pull(stereo, 8);
    // Samples are interleaved, so index 14 is the left one of the eighth frame.
    return stereo[14];
}

int SilentSoundOutput::state(const SharedPtr<SoundEffectInstance>& sound)
{
    return sound ? sound->getState() : -1;
}

} // namespace Kestovar::Testing

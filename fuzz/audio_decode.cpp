// Reads arbitrary bytes as a sound held in memory (WAV or Ogg Vorbis). What
// is accepted must play, loop and pitch-shift through the mixer without fault.
#include "audio/AudioChannel.h"
#include "audio/AudioSound.h"
#include "audio/AudioSystem.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace Kestovar::Host;
    static AudioSystem* system = [] {
        auto* made = new AudioSystem();
        made->init(4, AudioOutputChoice::Silent);
        return made;
    }();
    std::unique_ptr<AudioSound> sound;
    if (system->createSound(data, size, AudioLoopMode::Normal, sound) != AudioResult::Ok)
    {
        if (sound)
        {
            __builtin_trap();
        }
        return 0;
    }
    unsigned milliseconds = 0;
    if (sound->getLength(milliseconds) != AudioResult::Ok)
    {
        __builtin_trap();
    }
    AudioChannel channel;
    if (sound->play(false, channel) != AudioResult::Ok)
    {
        __builtin_trap();
    }
    std::vector<float> out(2 * 512);
    system->pull(out.data(), 512);
    channel.setFrequency(static_cast<float>(sound->sampleRate()) * 3.7f);
    system->pull(out.data(), 512);
    channel.setLoopMode(AudioLoopMode::Off);
    system->pull(out.data(), 512);
    return 0;
}

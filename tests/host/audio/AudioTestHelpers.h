#pragma once

#include "host/audio/AudioChannel.h"
#include "host/audio/AudioChannelGroup.h"
#include "host/audio/AudioSound.h"
#include "host/audio/AudioSystem.h"
#include "support/AudioFixtures.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace audiotest
{

inline constexpr int kRate = 16000;

// A system on the silent output mixing at kRate, so tests read exactly what
// was mixed and time moves only when they say.
inline std::unique_ptr<host::AudioSystem> makeSilentSystem(int channels = 64)
{
    auto system = std::make_unique<host::AudioSystem>();
    host::AudioSoftwareFormat format;
    system->getSoftwareFormat(format);
    format.sampleRate = kRate;
    EXPECT_EQ(system->setSoftwareFormat(format), host::AudioResult::Ok);
    EXPECT_EQ(system->init(channels, host::AudioOutputChoice::Silent), host::AudioResult::Ok);
    return system;
}

// Mixes `frames` frames and returns them, interleaved stereo.
inline std::vector<float> pull(host::AudioSystem& system, int frames)
{
    std::vector<float> out(2 * static_cast<std::size_t>(frames), -9.0f);
    EXPECT_EQ(system.pull(out.data(), frames), host::AudioResult::Ok);
    return out;
}

inline std::unique_ptr<host::AudioSound> makeSound(host::AudioSystem& system, const testsupport::Pcm& pcm,
                                                   host::AudioLoopMode loop = host::AudioLoopMode::Off)
{
    const auto bytes = testsupport::wavBytes(pcm);
    std::unique_ptr<host::AudioSound> sound;
    EXPECT_EQ(system.createSound(bytes.data(), bytes.size(), loop, sound), host::AudioResult::Ok);
    return sound;
}

// A constant level: easy to add up in mixes.
inline testsupport::Pcm level(float value, int frames, int channels = 1)
{
    return testsupport::makeTone(kRate, channels, frames, 0.0f, value);
}

inline host::AudioChannel start(host::AudioSound& sound, bool paused = false)
{
    host::AudioChannel channel;
    EXPECT_EQ(sound.play(paused, channel), host::AudioResult::Ok);
    return channel;
}

inline bool playing(const host::AudioChannel& channel)
{
    bool result = false;
    channel.isPlaying(result);
    return result;
}

} // namespace audiotest

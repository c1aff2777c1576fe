#pragma once

#include "audio/AudioChannel.h"
#include "audio/AudioChannelGroup.h"
#include "audio/AudioSound.h"
#include "audio/AudioSystem.h"
#include "support/host/AudioFixtures.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace Host = Kestovar::Host;

namespace audiotest
{

inline constexpr int kRate = 16000;

// A system on the silent output mixing at kRate, so tests read exactly what
// was mixed and time moves only when they say.
inline std::unique_ptr<Host::AudioSystem> makeSilentSystem(int channels = 64)
{
    auto system = std::make_unique<Host::AudioSystem>();
    Host::AudioSoftwareFormat format;
    system->getSoftwareFormat(format);
    format.sampleRate = kRate;
    EXPECT_EQ(system->setSoftwareFormat(format), Host::AudioResult::Ok);
    EXPECT_EQ(system->init(channels, Host::AudioOutputChoice::Silent), Host::AudioResult::Ok);
    return system;
}

// Mixes `frames` frames and returns them, interleaved stereo.
inline std::vector<float> pull(Host::AudioSystem& system, int frames)
{
    std::vector<float> out(2 * static_cast<std::size_t>(frames), -9.0f);
    EXPECT_EQ(system.pull(out.data(), frames), Host::AudioResult::Ok);
    return out;
}

inline std::unique_ptr<Host::AudioSound> makeSound(Host::AudioSystem& system, const Kestovar::Testing::Pcm& pcm,
                                                   Host::AudioLoopMode loop = Host::AudioLoopMode::Off)
{
    const auto bytes = Kestovar::Testing::wavBytes(pcm);
    std::unique_ptr<Host::AudioSound> sound;
    EXPECT_EQ(system.createSound(bytes.data(), bytes.size(), loop, sound), Host::AudioResult::Ok);
    return sound;
}

// A constant level: easy to add up in mixes.
inline Kestovar::Testing::Pcm level(float value, int frames, int channels = 1)
{
    return Kestovar::Testing::makeTone(kRate, channels, frames, 0.0f, value);
}

inline Host::AudioChannel start(Host::AudioSound& sound, bool paused = false)
{
    Host::AudioChannel channel;
    EXPECT_EQ(sound.play(paused, channel), Host::AudioResult::Ok);
    return channel;
}

inline bool playing(const Host::AudioChannel& channel)
{
    bool result = false;
    channel.isPlaying(result);
    return result;
}

} // namespace audiotest

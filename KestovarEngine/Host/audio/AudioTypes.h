#pragma once

#include <cstddef>

// Plain values shared by the audio kit's classes.

namespace Kestovar::Host
{

// Version of this audio kit, 0xMMMMmmpp (major, minor, patch).
inline constexpr unsigned kAudioKitVersion = 0x00050000;

// Upper bound on the channels a system may be initialised with.
inline constexpr int kAudioMaxChannels = 1024;

enum class AudioLoopMode
{
    Off = 1,
    Normal = 2,
};

// Where a system sends its mix.
enum class AudioOutputChoice
{
    Automatic,  // the default SDL audio device, or the silent output when none opens
    DeviceOnly, // the default SDL audio device; init fails when none opens
    Silent,     // no device: time advances through update() or pull()
};

enum class AudioOutputKind
{
    None, // not initialised
    Device,
    Silent,
};

enum class AudioSampleFormat
{
    Pcm16 = 2,
    Float32 = 5,
};

enum class AudioResampler
{
    None = 0,
    Linear = 1,
};

// The mixer's format. Only the sample rate can be changed; the kit always
// mixes stereo 32-bit float with linear resampling.
struct AudioSoftwareFormat
{
    int sampleRate = 48000;
    AudioSampleFormat format = AudioSampleFormat::Float32;
    int outputChannels = 2;
    int maxInputChannels = 2;
    AudioResampler resampler = AudioResampler::Linear;
    int bits = 32;
};

// Bytes held by the whole kit (all systems), now and at most.
struct AudioMemoryStats
{
    std::size_t allocated = 0;
    std::size_t maxAllocated = 0;
};

// Bytes held by one system, by what they are for.
struct AudioMemoryUsage
{
    std::size_t system = 0;
    std::size_t other = 0;
    std::size_t plugins = 0;
    std::size_t codec = 0;
    std::size_t channel = 0;
    std::size_t channelGroup = 0;
    std::size_t file = 0;
    std::size_t sound = 0;
    std::size_t streamBuffer = 0;
    std::size_t total = 0;
};

} // namespace Kestovar::Host

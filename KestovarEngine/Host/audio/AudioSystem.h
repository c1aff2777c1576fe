#pragma once

#include "audio/AudioResult.h"
#include "audio/AudioTypes.h"

#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// The audio kit: a software mixer of a fixed number of channels that plays
// samples decoded into memory and streams read from files, through channel
// groups, into the default SDL audio device or, when there is none, into a
// silent output that tests can read.
//
// Only the main thread calls the kit; the device mixes on SDL's audio thread
// and the kit locks around it. Sounds, groups and channel handles stay safe
// to call after their system is gone: they then fail with InvalidHandle or
// NotInitialized.

namespace Kestovar::Host
{

class AudioSound;
class AudioChannelGroup;

namespace detail
{
struct AudioCore;
class SdlAudioOutput;
} // namespace detail

class AudioSystem
{
public:
    AudioSystem();
    ~AudioSystem();
    AudioSystem(const AudioSystem&) = delete;
    AudioSystem& operator=(const AudioSystem&) = delete;

    static unsigned version() { return kAudioKitVersion; }

    // Opens the output and makes `maxChannels` channels (1 to kAudioMaxChannels).
    // With Automatic, the environment variable KESTOVAR_AUDIO_OUTPUT may pick
    // for the whole process: "silent" (headless runs and tests that read the
    // mix) or "device" (fail rather than fall back to silence).
    AudioResult init(int maxChannels, AudioOutputChoice output = AudioOutputChoice::Automatic);
    // Stops every channel and the output; init may be called again.
    void close();
    bool isInitialized() const;

    AudioResult getSoftwareFormat(AudioSoftwareFormat& format) const;
    // Only the sample rate (kMinMixRate to kMaxMixRate) can differ from
    // what getSoftwareFormat reports; after init the output is reopened.
    AudioResult setSoftwareFormat(const AudioSoftwareFormat& format);

    // Once a frame. With the silent output, mixes `elapsedSeconds` of audio
    // (at most one second per call), so sounds end on time without a device.
    AudioResult update(float elapsedSeconds);

    AudioResult createChannelGroup(const std::string& name, std::shared_ptr<AudioChannelGroup>& out);
    // A WAV or Ogg Vorbis file held in memory, decoded now; the bytes are
    // not kept.
    AudioResult createSound(const void* data, std::size_t length, AudioLoopMode loop, std::unique_ptr<AudioSound>& out);
    // A WAV or Ogg Vorbis file decoded while it plays.
    AudioResult createStream(const std::string& path, AudioLoopMode loop, std::unique_ptr<AudioSound>& out);

    // Whether audio of another program is playing (the device's music
    // player). The desktop has no such player: false unless the host's
    // stand-in switch below is on.
    AudioResult otherAudioIsPlaying(bool& playing) const;
    static void setOtherAudioPlaying(bool playing);

    AudioResult getMemoryUsage(AudioMemoryUsage& usage) const;
    static AudioMemoryStats memoryStats();

    AudioOutputKind outputKind() const;
    // The SDL driver's name ("pulseaudio", "dummy", ...), or "silent".
    std::string outputDriverName() const;

    // Silent output only: mixes `frames` stereo frames into `out` now
    // (2 × frames floats) and advances time by as much.
    AudioResult pull(float* out, int frames);
    // Silent output only: keep what update() mixes (up to two minutes),
    // and hand it over (interleaved stereo) emptying the store.
    void setCapture(bool on);
    std::vector<float> takeCaptured();

    static constexpr int kMinMixRate = 8000;
    static constexpr int kMaxMixRate = 192000;

private:
    // Neither is called with the core's lock held: closing the device waits
    // for its mixing thread, which takes that lock.
    AudioResult openOutput();
    void closeDevice();

    std::shared_ptr<detail::AudioCore> mCore;
    std::unique_ptr<detail::SdlAudioOutput> mDevice;
};

} // namespace Kestovar::Host

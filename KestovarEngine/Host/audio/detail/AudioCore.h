#pragma once

#include "audio/AudioTypes.h"
#include "audio/detail/AudioDecoder.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// The state one audio system shares with its sounds, groups and channel
// handles, and the mixer that turns it into output. Everything here is
// guarded by AudioCore::mutex: the output device mixes on its own thread.

namespace Kestovar::Host::detail
{

class SdlAudioOutput;

struct GroupState
{
    std::string name;
    float volume = 1.0f;
    bool paused = false;
    bool muted = false;
};

struct SoundData
{
    SoundData() = default;
    ~SoundData();
    SoundData(const SoundData&) = delete;
    SoundData& operator=(const SoundData&) = delete;

    int sampleRate = 0;
    int channels = 0;
    AudioLoopMode loop = AudioLoopMode::Off;

    // A sample in memory.
    std::vector<std::int16_t> pcm;
    std::int64_t frames = 0; // -1 for a stream of unknown length

    // A stream: decoded a window at a time while it plays.
    std::unique_ptr<AudioDecoder> stream;
    std::vector<std::int16_t> window;
    std::int64_t windowStart = 0;
    std::int64_t windowFrames = 0;
    bool streamEnded = false;

    // Bytes counted in the kit-wide memory figures for this sound.
    std::size_t countedBytes = 0;

    bool isStream() const { return stream != nullptr; }
    std::size_t soundBytes() const { return pcm.capacity() * sizeof(std::int16_t); }
    std::size_t streamBytes() const { return window.capacity() * sizeof(std::int16_t); }
    void recount();
    void resetStream();
    // Frame `index` of a stream into left/right; false past its end.
    bool streamFrame(std::int64_t index, bool loop, float& left, float& right);
};

struct Voice
{
    bool active = false;
    std::uint32_t generation = 0;
    std::uint64_t startOrder = 0;
    std::shared_ptr<SoundData> sound;
    std::shared_ptr<GroupState> group;
    double position = 0.0;
    float frequency = 0.0f;
    float volume = 1.0f;
    bool paused = false;
    AudioLoopMode loop = AudioLoopMode::Off;
};

struct AudioCore
{
    AudioCore();
    ~AudioCore();

    std::mutex mutex;
    bool initialized = false;
    AudioSoftwareFormat format;
    AudioOutputKind outputKind = AudioOutputKind::None;
    AudioOutputChoice outputChoice = AudioOutputChoice::Automatic;
    std::string driverName;

    std::vector<Voice> voices;
    std::uint64_t nextStartOrder = 1;
    std::shared_ptr<GroupState> master = std::make_shared<GroupState>();
    std::vector<std::weak_ptr<GroupState>> groups;
    std::vector<std::weak_ptr<SoundData>> sounds;

    // Silent output: fraction of a frame carried between updates, and what
    // was mixed when capturing (interleaved stereo).
    double pendingFrames = 0.0;
    bool capturing = false;
    std::vector<float> captured;
    std::vector<float> scratch;

    // Mixes `frames` stereo frames into `out` (overwriting it). Lock held.
    void mixLocked(float* out, int frames);
    // Stops every voice playing `sound`. Lock held.
    void stopSoundLocked(const SoundData* sound);
    // Stops every voice in `group`, and moves them to the master group
    // instead when `moveToMaster`. Lock held.
    void stopGroupLocked(const GroupState* group, bool moveToMaster);
    // The voice a handle names, or null when it has finished. Lock held.
    Voice* voiceLocked(int slot, std::uint32_t generation);
    // Mixes `frames` frames for the silent output. Lock held.
    void advanceSilentLocked(std::int64_t frames);
    AudioMemoryUsage memoryUsageLocked();
};

// Kit-wide byte counters behind AudioSystem::memoryStats().
void memoryAdd(std::size_t bytes);
void memoryRemove(std::size_t bytes);
AudioMemoryStats memoryStatsNow();

// Longest stretch of audio captured from the silent output, in seconds.
inline constexpr int kMaxCapturedSeconds = 120;
// Frames a stream keeps decoded ahead.
inline constexpr std::int64_t kStreamWindowFrames = 4096;

} // namespace Kestovar::Host::detail

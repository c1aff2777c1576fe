#pragma once

#include "audio/AudioResult.h"
#include "audio/AudioTypes.h"

#include <cstdint>
#include <memory>

// A handle to one playing sound. It names a channel of its system only while
// that sound plays there (paused counts as playing): once the sound ends, is
// stopped or its channel is taken over, every call fails with InvalidHandle
// and isPlaying reports false. Copying a handle is cheap.

namespace Kestovar::Host
{

class AudioChannelGroup;

namespace detail
{
struct AudioCore;
} // namespace detail

class AudioChannel
{
public:
    AudioChannel() = default;

    // True for a default-made handle that never named a channel.
    bool isNull() const { return mSlot < 0; }
    void reset() { *this = AudioChannel(); }

    AudioResult setChannelGroup(const std::shared_ptr<AudioChannelGroup>& group);
    AudioResult setPaused(bool paused);
    AudioResult getPaused(bool& paused) const;
    // Volume 0 to 1; values outside are clamped, NaN is refused.
    AudioResult setVolume(float volume);
    AudioResult getVolume(float& volume) const;
    // Playback rate in frames per second (the sound's rate plays it as
    // recorded); 0 holds it still. Negative, NaN or absurd rates are refused.
    AudioResult setFrequency(float frequency);
    AudioResult getFrequency(float& frequency) const;
    AudioResult setLoopMode(AudioLoopMode loop);
    AudioResult getLoopMode(AudioLoopMode& loop) const;
    AudioResult isPlaying(bool& playing) const;
    AudioResult stop();

    static constexpr float kMaxFrequency = 1.0e6f;

private:
    friend class AudioSound;
    AudioChannel(std::weak_ptr<detail::AudioCore> core, int slot, std::uint32_t generation)
        : mCore(std::move(core)), mSlot(slot), mGeneration(generation)
    {
    }

    std::weak_ptr<detail::AudioCore> mCore;
    int mSlot = -1;
    std::uint32_t mGeneration = 0;
};

} // namespace Kestovar::Host

#pragma once

#include "audio/AudioResult.h"
#include "audio/AudioTypes.h"

#include <memory>

// A sound made by AudioSystem: a sample decoded into memory, or a stream
// read from its file while it plays (one channel at a time: playing a stream
// again restarts it). Destroying a sound stops every channel playing it.

namespace Kestovar::Host
{

class AudioChannel;

namespace detail
{
struct AudioCore;
struct SoundData;
} // namespace detail

class AudioSound
{
public:
    ~AudioSound();
    AudioSound(const AudioSound&) = delete;
    AudioSound& operator=(const AudioSound&) = delete;

    // Starts the sound on a free channel (when all are busy, the oldest
    // channel that does not loop is taken over), in the master group, at
    // volume 1 and the sound's own frequency, with the sound's loop mode.
    AudioResult play(bool paused, AudioChannel& out);

    // Loop mode for channels started from now on.
    AudioResult setLoopMode(AudioLoopMode loop);
    AudioLoopMode loopMode() const;
    // Length in milliseconds; a stream whose length is unknown fails.
    AudioResult getLength(unsigned& milliseconds) const;
    int sampleRate() const;
    int channels() const;
    bool isStream() const;

private:
    friend class AudioSystem;
    AudioSound(std::weak_ptr<detail::AudioCore> core, std::shared_ptr<detail::SoundData> data);

    std::weak_ptr<detail::AudioCore> mCore;
    std::shared_ptr<detail::SoundData> mData;
};

} // namespace Kestovar::Host

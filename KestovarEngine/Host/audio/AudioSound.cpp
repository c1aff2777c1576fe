/*
 * Starts a sound on a voice of the core and ends its voices when the sound is destroyed. play()
 * picks a slot, fills it with the sound's settings and returns a channel made of slot number and
 * generation. Voices share ownership of the sound data, while the sound holds the core only
 * weakly.
 */
#include "audio/AudioSound.h"

#include "audio/AudioChannel.h"
#include "audio/detail/AudioCore.h"

#include <climits>

namespace Kestovar::Host
{

using Lock = std::lock_guard<std::mutex>;

AudioSound::AudioSound(std::weak_ptr<detail::AudioCore> core, std::shared_ptr<detail::SoundData> data)
    : mCore(std::move(core)), mData(std::move(data))
{
}

AudioSound::~AudioSound()
{
    // Voices own the data too, so without this stop they would play on after the sound object is
    // gone.
    if (auto core = mCore.lock())
    {
        Lock lock(core->mutex);
        core->stopSoundLocked(mData.get());
    }
}

AudioResult AudioSound::play(bool paused, AudioChannel& out)
{
    auto core = mCore.lock();
    if (!core)
    {
        return AudioResult::NotInitialized;
    }
    Lock lock(core->mutex);
    if (!core->initialized)
    {
        return AudioResult::NotInitialized;
    }
    detail::Voice* chosen = nullptr;
    for (detail::Voice& voice : core->voices)
    {
        if (!voice.active)
        {
            chosen = &voice;
            break;
        }
    }
    if (!chosen)
    {
        // Every channel is busy: take over the one playing longest, but
        // never one that loops (music and ambience would stop for good).
        for (detail::Voice& voice : core->voices)
        {
            // The lowest startOrder is the oldest: among a looping voice 5 and plain voices 7 and
            // 9, voice 7 is replaced.
            if (voice.loop == AudioLoopMode::Off && (!chosen || voice.startOrder < chosen->startOrder))
            {
                chosen = &voice;
            }
        }
    }
    if (!chosen)
    {
        return AudioResult::NoFreeChannel;
    }
    // A stream has one decoder and one window, so the old voice must end before they are rewound.
    if (mData->isStream())
    {
        core->stopSoundLocked(mData.get());
        mData->resetStream();
    }
    // Read before the slot is overwritten; the higher number makes handles to the previous voice
    // fail in voiceLocked.
    const std::uint32_t generation = chosen->generation + 1;
    *chosen = detail::Voice{};
    chosen->active = true;
    chosen->generation = generation;
    chosen->startOrder = core->nextStartOrder++;
    chosen->sound = mData;
    chosen->group = core->master;
    chosen->frequency = static_cast<float>(mData->sampleRate);
    chosen->paused = paused;
    chosen->loop = mData->loop;
    out = AudioChannel(mCore, static_cast<int>(chosen - core->voices.data()), generation);
    return AudioResult::Ok;
}

AudioResult AudioSound::setLoopMode(AudioLoopMode loop)
{
    if (loop != AudioLoopMode::Off && loop != AudioLoopMode::Normal)
    {
        return AudioResult::InvalidParameter;
    }
    mData->loop = loop;
    return AudioResult::Ok;
}

AudioLoopMode AudioSound::loopMode() const
{
    return mData->loop;
}

AudioResult AudioSound::getLength(unsigned& milliseconds) const
{
    milliseconds = 0;
    if (mData->frames < 0)
    {
        return AudioResult::UnsupportedFormat;
    }
    // Multiplying first keeps the fraction of a second: 66150 frames at 44100 Hz give 1500 ms.
    const std::int64_t ms = mData->frames * 1000 / mData->sampleRate;
    milliseconds = ms > UINT_MAX ? UINT_MAX : static_cast<unsigned>(ms);
    return AudioResult::Ok;
}

int AudioSound::sampleRate() const
{
    return mData->sampleRate;
}

int AudioSound::channels() const
{
    return mData->channels;
}

bool AudioSound::isStream() const
{
    return mData->isStream();
}

} // namespace Kestovar::Host

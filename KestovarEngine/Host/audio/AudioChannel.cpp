/*
 * Carries out calls on a playing sound through a handle that holds no sound state itself. Each
 * call goes through withVoice, which finds the voice in the shared core and runs a small action on
 * it under the core's mutex. Getters give their output a default first, so it is defined even when
 * the handle is stale.
 */
#include "audio/AudioChannel.h"

#include "audio/AudioChannelGroup.h"
#include "audio/detail/AudioCore.h"

#include <algorithm>
#include <cmath>

namespace Kestovar::Host
{

namespace
{

// Runs `action` on the voice a handle names, under the core's lock.
template <typename Action>
AudioResult withVoice(const std::weak_ptr<detail::AudioCore>& weak, int slot, std::uint32_t generation, Action&& action)
{
    // Holds the core alive for the whole call. It is declared before the lock guard, so the mutex
    // is released before this reference is dropped.
    const auto core = weak.lock();
    if (!core)
    {
        return AudioResult::InvalidHandle;
    }
    std::lock_guard<std::mutex> lock(core->mutex);
    // The slot alone is not enough, as it may since have been given to another sound; the
    // generation tells them apart.
    detail::Voice* voice = core->voiceLocked(slot, generation);
    if (!voice)
    {
        return AudioResult::InvalidHandle;
    }
    // The action runs with the mutex held, and std::mutex is not recursive: an action that called
    // another method of a handle on this core would deadlock.
    return action(*core, *voice);
}

} // namespace

AudioResult AudioChannel::setChannelGroup(const std::shared_ptr<AudioChannelGroup>& group)
{
    return withVoice(mCore, mSlot, mGeneration, [&](detail::AudioCore& core, detail::Voice& voice) {
        if (!group)
        {
            // No group means back to the master group, not outside all groups.
            voice.group = core.master;
            return AudioResult::Ok;
        }
        // A group whose core is gone yields null here and is refused as well.
        if (group->mCore.lock().get() != &core)
        {
            return AudioResult::InvalidParameter; // a group of another system
        }
        voice.group = group->mState;
        return AudioResult::Ok;
    });
}

AudioResult AudioChannel::setPaused(bool paused)
{
    return withVoice(mCore, mSlot, mGeneration, [&](detail::AudioCore&, detail::Voice& voice) {
        voice.paused = paused;
        return AudioResult::Ok;
    });
}

AudioResult AudioChannel::getPaused(bool& paused) const
{
    paused = false;
    return withVoice(mCore, mSlot, mGeneration, [&](detail::AudioCore&, detail::Voice& voice) {
        paused = voice.paused;
        return AudioResult::Ok;
    });
}

AudioResult AudioChannel::setVolume(float volume)
{
    // NaN must be caught before the clamp, whose comparisons are all false for it and would let it
    // through. Infinity is fine and becomes 1.
    if (std::isnan(volume))
    {
        return AudioResult::InvalidParameter;
    }
    return withVoice(mCore, mSlot, mGeneration, [&](detail::AudioCore&, detail::Voice& voice) {
        voice.volume = std::clamp(volume, 0.0f, 1.0f);
        return AudioResult::Ok;
    });
}

AudioResult AudioChannel::getVolume(float& volume) const
{
    volume = 0.0f;
    return withVoice(mCore, mSlot, mGeneration, [&](detail::AudioCore&, detail::Voice& voice) {
        volume = voice.volume;
        return AudioResult::Ok;
    });
}

AudioResult AudioChannel::setFrequency(float frequency)
{
    // Written as a negated range because NaN fails both comparisons and is thereby refused. Both
    // ends, 0 and kMaxFrequency, are accepted.
    if (!(frequency >= 0.0f && frequency <= kMaxFrequency))
    {
        return AudioResult::InvalidParameter;
    }
    return withVoice(mCore, mSlot, mGeneration, [&](detail::AudioCore&, detail::Voice& voice) {
        voice.frequency = frequency;
        return AudioResult::Ok;
    });
}

AudioResult AudioChannel::getFrequency(float& frequency) const
{
    frequency = 0.0f;
    return withVoice(mCore, mSlot, mGeneration, [&](detail::AudioCore&, detail::Voice& voice) {
        frequency = voice.frequency;
        return AudioResult::Ok;
    });
}

AudioResult AudioChannel::setLoopMode(AudioLoopMode loop)
{
    // Checked before the voice is looked up, so a bad mode gives InvalidParameter even on a stale
    // handle.
    if (loop != AudioLoopMode::Off && loop != AudioLoopMode::Normal)
    {
        return AudioResult::InvalidParameter;
    }
    return withVoice(mCore, mSlot, mGeneration, [&](detail::AudioCore&, detail::Voice& voice) {
        voice.loop = loop;
        return AudioResult::Ok;
    });
}

AudioResult AudioChannel::getLoopMode(AudioLoopMode& loop) const
{
    loop = AudioLoopMode::Off;
    return withVoice(mCore, mSlot, mGeneration, [&](detail::AudioCore&, detail::Voice& voice) {
        loop = voice.loop;
        return AudioResult::Ok;
    });
}

AudioResult AudioChannel::isPlaying(bool& playing) const
{
    playing = false;
    return withVoice(mCore, mSlot, mGeneration, [&](detail::AudioCore&, detail::Voice&) {
        // Finding the voice is the whole answer, so a paused sound counts as playing. A stale
        // handle leaves false and returns InvalidHandle, not Ok.
        playing = true;
        return AudioResult::Ok;
    });
}

AudioResult AudioChannel::stop()
{
    return withVoice(mCore, mSlot, mGeneration, [&](detail::AudioCore&, detail::Voice& voice) {
        // Besides ending the voice, this drops its hold on the sound and the group, so an idle
        // channel does not keep them.
        voice.active = false;
        voice.sound.reset();
        voice.group.reset();
        return AudioResult::Ok;
    });
}

} // namespace Kestovar::Host

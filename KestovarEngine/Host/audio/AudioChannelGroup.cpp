/*
 * Handles a channel group by changing its shared state while holding the audio core's mutex. Each
 * setter, getter and stop goes through withGroup, which turns the weak link to the core into a
 * temporary owner, locks the mutex and runs a small lambda. The mixer reads the same state under
 * that mutex, so a change is heard from the next mixed block.
 */
#include "audio/AudioChannelGroup.h"

#include "audio/detail/AudioCore.h"

#include <algorithm>
#include <cmath>

namespace Kestovar::Host
{

namespace
{

template <typename Action>
AudioResult withGroup(const std::weak_ptr<detail::AudioCore>& weak, detail::GroupState& state, Action&& action)
{
    // The core is declared before the lock guard, so the mutex is released before this reference
    // can free the core that owns it.
    const auto core = weak.lock();
    if (!core)
    {
        return AudioResult::InvalidHandle;
    }
    std::lock_guard<std::mutex> lock(core->mutex);
    action(*core, state);
    return AudioResult::Ok;
}

} // namespace

AudioChannelGroup::AudioChannelGroup(std::weak_ptr<detail::AudioCore> core, std::shared_ptr<detail::GroupState> state,
                                     std::string name)
    : mCore(std::move(core)), mState(std::move(state)), mName(std::move(name))
{
}

AudioChannelGroup::~AudioChannelGroup()
{
    withGroup(mCore, *mState,
              [](detail::AudioCore& core, detail::GroupState& state) { core.stopGroupLocked(&state, true); });
}

AudioResult AudioChannelGroup::setVolume(float volume)
{
    // std::clamp would pass NaN through, because its comparisons are all false, and the mixer
    // would multiply it into the output.
    if (std::isnan(volume))
    {
        return AudioResult::InvalidParameter;
    }
    return withGroup(mCore, *mState, [&](detail::AudioCore&, detail::GroupState& state) {
        state.volume = std::clamp(volume, 0.0f, 1.0f);
    });
}

AudioResult AudioChannelGroup::getVolume(float& volume) const
{
    return withGroup(mCore, *mState, [&](detail::AudioCore&, detail::GroupState& state) { volume = state.volume; });
}

AudioResult AudioChannelGroup::setPaused(bool paused)
{
    return withGroup(mCore, *mState, [&](detail::AudioCore&, detail::GroupState& state) { state.paused = paused; });
}

AudioResult AudioChannelGroup::getPaused(bool& paused) const
{
    return withGroup(mCore, *mState, [&](detail::AudioCore&, detail::GroupState& state) { paused = state.paused; });
}

AudioResult AudioChannelGroup::setMute(bool mute)
{
    return withGroup(mCore, *mState, [&](detail::AudioCore&, detail::GroupState& state) { state.muted = mute; });
}

AudioResult AudioChannelGroup::getMute(bool& mute) const
{
    return withGroup(mCore, *mState, [&](detail::AudioCore&, detail::GroupState& state) { mute = state.muted; });
}

AudioResult AudioChannelGroup::stop()
{
    // Ends the voices but leaves the group's volume, pause and mute as they were.
    return withGroup(mCore, *mState,
                     [](detail::AudioCore& core, detail::GroupState& state) { core.stopGroupLocked(&state, false); });
}

} // namespace Kestovar::Host

#pragma once

#include "audio/AudioResult.h"

#include <memory>
#include <string>

// A named set of channels sharing a volume, a pause switch and a mute
// switch. A channel's loudness is its own volume × its group's × the master
// group's; it is silent while its group is muted and holds still while its
// group is paused. Destroying a group moves its channels to the master group.

namespace Kestovar::Host
{

namespace detail
{
struct AudioCore;
struct GroupState;
} // namespace detail

class AudioChannelGroup
{
public:
    ~AudioChannelGroup();
    AudioChannelGroup(const AudioChannelGroup&) = delete;
    AudioChannelGroup& operator=(const AudioChannelGroup&) = delete;

    const std::string& name() const { return mName; }

    // Volume 0 to 1; values outside are clamped, NaN is refused.
    AudioResult setVolume(float volume);
    AudioResult getVolume(float& volume) const;
    AudioResult setPaused(bool paused);
    AudioResult getPaused(bool& paused) const;
    AudioResult setMute(bool mute);
    AudioResult getMute(bool& mute) const;
    // Stops every channel in the group.
    AudioResult stop();

private:
    friend class AudioSystem;
    friend class AudioChannel;
    AudioChannelGroup(std::weak_ptr<detail::AudioCore> core, std::shared_ptr<detail::GroupState> state,
                      std::string name);

    std::weak_ptr<detail::AudioCore> mCore;
    std::shared_ptr<detail::GroupState> mState;
    std::string mName;
};

} // namespace Kestovar::Host

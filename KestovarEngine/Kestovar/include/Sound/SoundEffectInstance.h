#pragma once

// A playable handle on one sample: it gets a channel the first time it plays,
// and keeps the sample alive while it exists. A looping sound stops when its
// instance is destroyed; a one-shot plays to its end.

#include "Containers/SharedPtr.h"
#include "Sound/SoundResource.h"
#include "audio/AudioChannel.h"
#include "audio/AudioChannelGroup.h"

#include <memory>
#include <string>

namespace Kestovar
{

class SoundEffectInstance
{
public:
    enum State
    {
        Playing = 0,
        Paused = 1,
        Stopped = 2
    };

    SoundEffectInstance(SharedPtr<SoundResource> resource, std::shared_ptr<Host::AudioChannelGroup> channelGroup,
                        float baseVolume, std::string subtitleKey);
    virtual ~SoundEffectInstance();

    SoundEffectInstance(const SoundEffectInstance&) = delete;
    SoundEffectInstance& operator=(const SoundEffectInstance&) = delete;

    // Volume 0 stops the sound; otherwise it starts or resumes at volume ×
    // the base volume, and a voiced line announces its subtitle.
    void play(float volume);
    void pause();
    void resume();
    void stop();
    void setVolume(float volume);
    void setPitch(float pitch);
    int getState();
    float getDuration();

    const SharedPtr<SoundResource>& getResource() const { return mResource; }
    float getBaseFrequency() const { return mBaseFrequency; }
    const std::string& getSubtitleKey() const { return mSubtitleKey; }

private:
    void _initChannel();

    SharedPtr<SoundResource> mResource;
    Host::AudioChannel mChannel;
    std::shared_ptr<Host::AudioChannelGroup> mChannelGroup;
    float mBaseFrequency = 0.0f;
    float mBaseVolume;
    std::string mSubtitleKey;
};

} // namespace Kestovar

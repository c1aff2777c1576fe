/*
 * Plays one sound resource on an audio channel that is requested on the first play, not on
 * construction. While a channel is held, pause, resume, volume and pitch act on it. Once the
 * channel no longer answers, getState lets it go, and the next play requests a new one. Volumes
 * are multiplied by the instance's base volume, and pitch is relative to the frequency read when
 * the channel was opened.
 */
#include "Sound/SoundEffectInstance.h"

#include "Sound/SoundManager.h"
#include "Utilities/Logger.h"

namespace Kestovar
{

using Host::AudioResult;

SoundEffectInstance::SoundEffectInstance(SharedPtr<SoundResource> resource,
                                         std::shared_ptr<Host::AudioChannelGroup> channelGroup, float baseVolume,
                                         std::string subtitleKey)
    : mResource(resource), mChannelGroup(std::move(channelGroup)), mBaseVolume(baseVolume),
      mSubtitleKey(std::move(subtitleKey))
{
}

// Stops a looping sound, which would otherwise go on with nobody left to stop it. A sound that
// does not loop is left to play to its end.
SoundEffectInstance::~SoundEffectInstance()
{
    if (mChannel.isNull())
    {
        return;
    }
    Host::AudioLoopMode loop = Host::AudioLoopMode::Off;
    if (mChannel.getLoopMode(loop) == AudioResult::Ok && loop == Host::AudioLoopMode::Normal)
    {
        mChannel.setLoopMode(Host::AudioLoopMode::Off);
        mChannel.stop();
    }
}

void SoundEffectInstance::_initChannel()
{
    if (!mChannel.isNull())
    {
        return;
    }
    Host::AudioSound* sound = mResource ? mResource->getSound() : nullptr;
    if (!sound)
    {
        Logger::printf("Kestovar", Logger::Error, "ERROR playing sound! [%s]\n",
                       Host::audioResultText(AudioResult::InvalidHandle));
        return;
    }
    Host::AudioChannel channel;
    // Starts paused, so the channel is in its group before anything is heard; play lifts the
    // pause.
    AudioResult result = sound->play(true, channel);
    if (result != AudioResult::Ok)
    {
        Logger::printf("Kestovar", Logger::Error, "ERROR playing sound! [%s]\n", Host::audioResultText(result));
        return;
    }
    mChannel = channel;
    mChannel.setChannelGroup(mChannelGroup);
    // Kept as the reference for setPitch, so repeated pitch changes do not add up.
    result = mChannel.getFrequency(mBaseFrequency);
    if (result != AudioResult::Ok)
    {
        Logger::printf("Kestovar", Logger::Error, "ERROR getting frequency for channel! [%s]\n",
                       Host::audioResultText(result));
    }
}

int SoundEffectInstance::getState()
{
    if (mChannel.isNull())
    {
        return Stopped;
    }
    bool paused = false;
    if (mChannel.getPaused(paused) != AudioResult::Ok)
    {
        // The sound has finished (or its channel was taken over): it is done
        // with this channel for good.
        mChannel.reset();
        return Stopped;
    }
    if (paused)
    {
        return Paused;
    }
    bool playing = false;
    mChannel.isPlaying(playing);
    return playing ? Playing : Stopped;
}

// Volume 0 stops the sound and reports no subtitle. If it is already playing, it is neither
// restarted nor changed in volume, but the subtitle is reported again.
void SoundEffectInstance::play(float volume)
{
    if (volume == 0.0f)
    {
        stop();
        return;
    }
    if (getState() != Playing)
    {
        _initChannel();
        mChannel.setPaused(false);
        // Volume 0.5 with a base volume of 0.8 sets the channel to 0.4.
        mChannel.setVolume(volume * mBaseVolume);
    }
    if (!mSubtitleKey.empty() && SoundManager::sInstance)
    {
        SoundManager::sInstance->subtitlePlayed(mSubtitleKey, getDuration());
    }
}

void SoundEffectInstance::pause()
{
    if (!mChannel.isNull())
    {
        mChannel.setPaused(true);
    }
}

void SoundEffectInstance::resume()
{
    if (getState() == Paused)
    {
        mChannel.setPaused(false);
        return;
    }
    // Not paused: a stopped sound starts from the beginning at its full base volume.
    play(1.0f);
}

void SoundEffectInstance::stop()
{
    if (!mChannel.isNull())
    {
        mChannel.stop();
        // Letting go of the channel makes the next play request a fresh one.
        mChannel.reset();
    }
}

void SoundEffectInstance::setVolume(float volume)
{
    if (!mChannel.isNull())
    {
        mChannel.setVolume(volume * mBaseVolume);
    }
}

void SoundEffectInstance::setPitch(float pitch)
{
    if (!mChannel.isNull())
    {
        // Pitch is a factor: 2 turns a base of 44100 into 88200.
        mChannel.setFrequency(pitch * mBaseFrequency);
    }
}

// Length in seconds, so 1500 milliseconds give 1.5. Without a sound, or on an error, it is 0,
// which is also what the subtitle report then receives.
float SoundEffectInstance::getDuration()
{
    unsigned milliseconds = 0;
    Host::AudioSound* sound = mResource ? mResource->getSound() : nullptr;
    const AudioResult result = sound ? sound->getLength(milliseconds) : AudioResult::InvalidHandle;
    if (result != AudioResult::Ok)
    {
        Logger::printf("Kestovar", Logger::Error, "ERROR getting sound length! [%s]\n", Host::audioResultText(result));
        return 0.0f;
    }
    return static_cast<float>(milliseconds) * 0.001f;
}

} // namespace Kestovar

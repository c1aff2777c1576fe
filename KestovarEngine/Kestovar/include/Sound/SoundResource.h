#pragma once

// One sample in memory, shared by the sound list's entry and every instance
// playing it. Destroying it releases the sample (and stops what still plays it).

#include "audio/AudioSound.h"

#include <memory>

namespace Kestovar
{

class SoundResource
{
public:
    explicit SoundResource(std::unique_ptr<Host::AudioSound> sound) : mSound(std::move(sound)) {}

    SoundResource(const SoundResource&) = delete;
    SoundResource& operator=(const SoundResource&) = delete;

    Host::AudioSound* getSound() const { return mSound.get(); }

private:
    std::unique_ptr<Host::AudioSound> mSound;
};

} // namespace Kestovar

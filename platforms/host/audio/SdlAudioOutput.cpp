/*
 * Connects the mixer to an SDL audio device: open starts the device, SDL then calls fillFromMixer
 * on its own thread, and the destructor stops it. The AudioCore is passed as a bare pointer, so it
 * must outlive the output.
 */
#include "audio/detail/SdlAudioOutput.h"

#include "audio/detail/AudioCore.h"

#include <SDL.h>

namespace Kestovar::Host::detail
{

namespace
{

void fillFromMixer(void* userData, Uint8* stream, int length)
{
    auto* core = static_cast<AudioCore*>(userData);
    // A frame is two floats, 8 bytes: 4096 bytes make 512 frames.
    const int frames = length / static_cast<int>(2 * sizeof(float));
    std::lock_guard<std::mutex> lock(core->mutex);
    core->mixLocked(reinterpret_cast<float*>(stream), frames);
}

// A buffer of about 20 ms, as a power of two.
Uint16 bufferFrames(int sampleRate)
{
    // At 44100 Hz the target is 882 frames, so 256 doubles to 512, then 1024.
    Uint16 frames = 256;
    while (frames < 4096 && frames < sampleRate / 50)
    {
        frames = static_cast<Uint16>(frames * 2);
    }
    return frames;
}

} // namespace

std::unique_ptr<SdlAudioOutput> SdlAudioOutput::open(AudioCore& core, int sampleRate, std::string& error)
{
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
    {
        error = SDL_GetError();
        return nullptr;
    }
    SDL_AudioSpec want{};
    want.freq = sampleRate;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = bufferFrames(sampleRate);
    want.callback = fillFromMixer;
    want.userdata = &core;
    SDL_AudioSpec have{};
    // Allowing no changes makes SDL convert where the device differs, so the callback can rely on
    // stereo floats.
    const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device == 0)
    {
        error = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    const char* driver = SDL_GetCurrentAudioDriver();
    SDL_PauseAudioDevice(device, 0);
    return std::unique_ptr<SdlAudioOutput>(new SdlAudioOutput(device, driver ? driver : "unknown"));
}

SdlAudioOutput::~SdlAudioOutput()
{
    // Waits for a running callback to return; the caller must not hold the
    // core's lock here.
    SDL_CloseAudioDevice(mDevice);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

} // namespace Kestovar::Host::detail

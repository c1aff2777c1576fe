#include "audio/detail/SdlAudioOutput.h"

#include "audio/detail/AudioCore.h"

#include "HostLog.h"

#include <SDL.h>

#include <dlfcn.h>

#include <cstdarg>
#include <cstdio>

namespace Kestovar::Host::detail
{

namespace
{

void fillFromMixer(void* userData, Uint8* stream, int length)
{
    auto* core = static_cast<AudioCore*>(userData);
    const int frames = length / static_cast<int>(2 * sizeof(float));
    std::lock_guard<std::mutex> lock(core->mutex);
    core->mixLocked(reinterpret_cast<float*>(stream), frames);
}

// A buffer of about 20 ms, as a power of two.
Uint16 bufferFrames(int sampleRate)
{
    Uint16 frames = 256;
    while (frames < 4096 && frames < sampleRate / 50)
    {
        frames = static_cast<Uint16>(frames * 2);
    }
    return frames;
}

// ALSA reports every device it fails to find on standard error ("ALSA lib
// confmisc.c: cannot find card '0'", ...) while SDL looks for a device. On a
// machine without a sound card that is a screenful of noise before the game
// says, in one line, that it plays silently. Its lines go to the debug log
// instead. SDL loads the same shared library, so the handler set here is the
// one ALSA uses; the library stays loaded for the process.
extern "C" void alsaErrorToDebugLog(const char* file, int line, const char* function, int err, const char* format, ...)
{
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    (void)err;
    hostLog(LogLevel::Debug, std::string("ALSA: ") + (file ? file : "") + ":" + std::to_string(line) + " (" +
                                 (function ? function : "") + ") " + text);
}

void quietAlsa()
{
    static const bool done = [] {
        void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_GLOBAL);
        if (!alsa)
            return true; // no ALSA here: nothing to quieten
        using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
        using SetHandler = int (*)(Handler);
        if (auto set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler")))
            set(&alsaErrorToDebugLog);
        return true;
    }();
    (void)done;
}

} // namespace

std::unique_ptr<SdlAudioOutput> SdlAudioOutput::open(AudioCore& core, int sampleRate, std::string& error)
{
    quietAlsa();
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

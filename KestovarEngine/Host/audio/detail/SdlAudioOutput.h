#pragma once

#include <memory>
#include <string>

// The default SDL audio device, fed by an AudioCore's mixer from SDL's
// audio thread.

namespace Kestovar::Host::detail
{

struct AudioCore;

class SdlAudioOutput
{
public:
    // Opens the default device at `sampleRate` (stereo float; SDL converts
    // when the device wants something else) and starts it. Empty pointer and
    // `error` filled when there is no device.
    static std::unique_ptr<SdlAudioOutput> open(AudioCore& core, int sampleRate, std::string& error);
    // Stops the device; after this the mixer is no longer called.
    ~SdlAudioOutput();

    SdlAudioOutput(const SdlAudioOutput&) = delete;
    SdlAudioOutput& operator=(const SdlAudioOutput&) = delete;

    const std::string& driverName() const { return mDriver; }

private:
    SdlAudioOutput(unsigned device, std::string driver) : mDevice(device), mDriver(std::move(driver)) {}
    unsigned mDevice;
    std::string mDriver;
};

} // namespace Kestovar::Host::detail

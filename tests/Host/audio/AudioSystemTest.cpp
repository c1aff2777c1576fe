// The system's life cycle, formats, outputs, memory figures and error texts.

#include "AudioTestHelpers.h"
#include "support/host/ScopedEnv.h"
#include "support/host/TempFolder.h"

#include <SDL.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

using namespace audiotest;
using Host::AudioLoopMode;
using Host::AudioOutputChoice;
using Host::AudioOutputKind;
using Host::AudioResult;

using Kestovar::Testing::ScopedEnv;

namespace
{

// Samples of the disk driver's float output that carry the test level 0.5.
// Reads at most the first 64 MiB, so a runaway driver cannot stall the test.
int countLoudSamples(const std::string& file)
{
    // A file that is not there yet fails every read, so the count is then 0 and the caller can
    // simply ask again.
    std::ifstream in(file, std::ios::binary);
    int loud = 0;
    float s = 0.0f;
    // 16 << 20 samples of 4 bytes make the 64 MiB. A read that gets fewer than 4 bytes fails and
    // ends the loop, so half a sample at the end of a growing file is not counted.
    for (int n = 0; n < (16 << 20) && in.read(reinterpret_cast<char*>(&s), sizeof(s)); ++n)
    {
        // The comparison adds 1 or 0. It counts samples, not frames, so one stereo frame at the
        // test level adds 2.
        loud += std::abs(s - 0.5f) < 1e-3f;
    }
    return loud;
}

} // namespace

TEST(AudioSystemLifeCycle, InitOnceWithASaneChannelCount)
{
    EXPECT_GE(Host::AudioSystem::version(), 0x43600u);
    Host::AudioSystem system;
    EXPECT_FALSE(system.isInitialized());
    EXPECT_EQ(system.outputKind(), AudioOutputKind::None);
    // Before init each call that needs a running system answers NotInitialized, and the output
    // kind is None.
    EXPECT_EQ(system.update(0.1f), AudioResult::NotInitialized);
    std::shared_ptr<Host::AudioChannelGroup> group;
    EXPECT_EQ(system.createChannelGroup("SFX", group), AudioResult::NotInitialized);
    const auto wav = Kestovar::Testing::wavBytes(level(0.5f, 100));
    std::unique_ptr<Host::AudioSound> sound;
    EXPECT_EQ(system.createSound(wav.data(), wav.size(), AudioLoopMode::Off, sound), AudioResult::NotInitialized);

    // The channel count must lie between 1 and kAudioMaxChannels. A refused init leaves the system
    // as it was, so the good call that follows still works.
    for (int bad : {0, -1, Host::kAudioMaxChannels + 1})
    {
        EXPECT_EQ(system.init(bad, AudioOutputChoice::Silent), AudioResult::InvalidParameter);
    }
    ASSERT_EQ(system.init(64, AudioOutputChoice::Silent), AudioResult::Ok);
    // A second init is refused even with the same arguments; close has to come first.
    EXPECT_EQ(system.init(64, AudioOutputChoice::Silent), AudioResult::AlreadyInitialized);
    EXPECT_EQ(system.outputKind(), AudioOutputKind::Silent);
    EXPECT_EQ(system.outputDriverName(), "silent");

    ASSERT_EQ(system.createSound(wav.data(), wav.size(), AudioLoopMode::Off, sound), AudioResult::Ok);
    Host::AudioChannel channel;
    ASSERT_EQ(sound->play(false, channel), AudioResult::Ok);
    // close ends the channels for good but leaves the sound usable: it answers NotInitialized
    // while the system is closed and plays again after the next init, without being made anew.
    system.close();
    EXPECT_FALSE(system.isInitialized());
    bool isPlaying = true;
    EXPECT_EQ(channel.isPlaying(isPlaying), AudioResult::InvalidHandle);
    EXPECT_EQ(sound->play(false, channel), AudioResult::NotInitialized);
    EXPECT_EQ(system.init(8, AudioOutputChoice::Silent), AudioResult::Ok);
    EXPECT_EQ(sound->play(false, channel), AudioResult::Ok);
}

TEST(AudioSystemLifeCycle, EverythingStaysSafeAfterTheSystemIsGone)
{
    auto system = makeSilentSystem();
    auto sound = makeSound(*system, level(0.5f, 100), AudioLoopMode::Normal);
    std::shared_ptr<Host::AudioChannelGroup> group;
    system->createChannelGroup("MUSIC", group);
    auto channel = start(*sound);
    channel.setChannelGroup(group);
    // The system goes first on purpose, while a sound, a looping channel and a group made by it
    // live on. Their later calls must report an error instead of reaching into it.
    system.reset();

    bool isPlaying = true;
    EXPECT_EQ(channel.isPlaying(isPlaying), AudioResult::InvalidHandle);
    EXPECT_FALSE(isPlaying);
    EXPECT_EQ(channel.setChannelGroup(group), AudioResult::InvalidHandle);
    EXPECT_EQ(group->setVolume(0.5f), AudioResult::InvalidHandle);
    EXPECT_EQ(group->stop(), AudioResult::InvalidHandle);
    Host::AudioChannel again;
    EXPECT_EQ(sound->play(false, again), AudioResult::NotInitialized);
    unsigned ms = 0;
    // The length belongs to the sound itself, so it can still be read without a system.
    EXPECT_EQ(sound->getLength(ms), AudioResult::Ok);
    // These destructors run when the system is already gone, so neither may count on it to take
    // anything back.
    sound.reset();
    group.reset();
}

TEST(AudioSystemFormat, OnlyTheSampleRateCanChange)
{
    Host::AudioSystem system;
    Host::AudioSoftwareFormat format;
    // The format can be read before init, and it is always stereo with linear resampling at the
    // start.
    ASSERT_EQ(system.getSoftwareFormat(format), AudioResult::Ok);
    EXPECT_EQ(format.outputChannels, 2);
    EXPECT_EQ(format.resampler, Host::AudioResampler::Linear);

    ASSERT_EQ(system.init(64, AudioOutputChoice::Silent), AudioResult::Ok);
    format.sampleRate = 16000;
    // The rate may change after init too, here on the silent output.
    ASSERT_EQ(system.setSoftwareFormat(format), AudioResult::Ok);
    Host::AudioSoftwareFormat read;
    system.getSoftwareFormat(read);
    EXPECT_EQ(read.sampleRate, 16000);

    // Time now runs at the new rate.
    system.setCapture(true);
    system.update(0.5f);
    // Half a second at 16000 frames a second is 8000 frames of two samples each.
    EXPECT_EQ(system.takeCaptured().size(), 2u * 8000u);

    for (int rate : {0, 100, 1000000})
    {
        // Each bad format starts as a copy of the accepted one, so the changed field alone is the
        // reason for the refusal.
        auto bad = read;
        bad.sampleRate = rate;
        EXPECT_EQ(system.setSoftwareFormat(bad), AudioResult::InvalidParameter);
    }
    auto mono = read;
    mono.outputChannels = 1;
    EXPECT_EQ(system.setSoftwareFormat(mono), AudioResult::InvalidParameter);
    // Read back to show that a refused format changes nothing, not even in part.
    system.getSoftwareFormat(read);
    EXPECT_EQ(read.sampleRate, 16000);
    EXPECT_EQ(read.outputChannels, 2);
}

TEST(AudioSystemOutput, SdlDeviceIsUsedWhenOneOpens)
{
    // SDL's dummy driver opens without sound hardware, so the device path can be tested on any
    // machine. The variable must be set before init, which is when the driver is chosen.
    ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
    Host::AudioSystem system;
    ASSERT_EQ(system.init(64), AudioResult::Ok);
    EXPECT_EQ(system.outputKind(), AudioOutputKind::Device);
    EXPECT_EQ(system.outputDriverName(), "dummy");
    float out[4];
    // pull belongs to the silent output, where the caller moves time. With a device open it is
    // refused.
    EXPECT_EQ(system.pull(out, 2), AudioResult::WrongOutput);
    // The sound loops because the test does not control how much time passes on a device; 100
    // frames could be over before the check.
    auto sound = makeSound(system, level(0.5f, 100), AudioLoopMode::Normal);
    auto channel = start(*sound);
    EXPECT_EQ(system.update(1.0f / 60.0f), AudioResult::Ok);
    EXPECT_TRUE(playing(channel));

    // Changing the rate reopens the device.
    Host::AudioSoftwareFormat format;
    system.getSoftwareFormat(format);
    format.sampleRate = 16000;
    ASSERT_EQ(system.setSoftwareFormat(format), AudioResult::Ok);
    EXPECT_EQ(system.outputKind(), AudioOutputKind::Device);
    // The channel lives through the reopening, so a change of rate does not stop what is playing.
    EXPECT_TRUE(playing(channel));
}

TEST(AudioSystemOutput, NoDeviceMeansSilentOutputUnlessADeviceIsRequired)
{
    // SDL knows no driver of this name, so opening a device fails on every machine.
    ScopedEnv driver("SDL_AUDIODRIVER", "no-such-driver");
    {
        Host::AudioSystem required;
        EXPECT_EQ(required.init(64, AudioOutputChoice::DeviceOnly), AudioResult::OutputUnavailable);
        EXPECT_FALSE(required.isInitialized());
    }
    Host::AudioSystem automatic;
    // Without an explicit choice init falls back to the silent output and still reports Ok, so
    // callers must ask outputKind to know whether anything can be heard.
    ASSERT_EQ(automatic.init(64), AudioResult::Ok);
    EXPECT_EQ(automatic.outputKind(), AudioOutputKind::Silent);

    // With the variable set to device the same default call turns strict: it fails instead of
    // falling back.
    ScopedEnv choice("KESTOVAR_AUDIO_OUTPUT", "device");
    Host::AudioSystem insisting;
    EXPECT_EQ(insisting.init(64), AudioResult::OutputUnavailable);
}

TEST(AudioSystemOutput, EnvironmentCanChooseTheSilentOutput)
{
    ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
    ScopedEnv choice("KESTOVAR_AUDIO_OUTPUT", "silent");
    Host::AudioSystem system;
    ASSERT_EQ(system.init(64), AudioResult::Ok);
    EXPECT_EQ(system.outputKind(), AudioOutputKind::Silent);
    // An explicit choice still wins.
    Host::AudioSystem device;
    ASSERT_EQ(device.init(64, AudioOutputChoice::DeviceOnly), AudioResult::Ok);
    EXPECT_EQ(device.outputKind(), AudioOutputKind::Device);
}

TEST(AudioSystemOutput, DiskDriverWritesTheMix)
{
    const Kestovar::Testing::TempFolder folder;
    const std::string file = folder.file("mix.raw");
    {
        ScopedEnv driver("SDL_AUDIODRIVER", "disk");
        ScopedEnv output("SDL_DISKAUDIOFILE", file.c_str());
        // Without a delay of its own the driver paces itself in real time; a
        // delay from the caller's environment (0 writes as fast as the disk
        // takes it) could fill the temporary folder every other test uses.
        ScopedEnv pacing("SDL_DISKAUDIODELAY", nullptr);
        Host::AudioSystem system;
        ASSERT_EQ(system.init(64, AudioOutputChoice::DeviceOnly), AudioResult::Ok);
        // Looped, so the level keeps coming for as long as the wait below takes.
        auto sound = makeSound(system, level(0.5f, 1000), AudioLoopMode::Normal);
        auto channel = start(*sound);
        // The driver keeps real time, so the file grows by a few kilobytes a
        // frame; wait until the sound's level shows up, whatever silence a
        // busy machine let through before the sound started; stop waiting
        // once the file passes 32 MiB, whatever the driver does.
        auto withinBound = [&file]() {
            // The driver may not have made the file yet. file_size then sets the error code and
            // returns the largest possible value, so without the test of missing the wait would
            // end at once.
            std::error_code missing;
            const std::uintmax_t size = std::filesystem::file_size(file, missing);
            return missing || size < (32u << 20);
        };
        // At most 500 waits of 20 ms, about ten seconds of sleep. The count reads the file from
        // its start each time, so it needs no position kept between rounds.
        for (int i = 0; i < 500 && countLoudSamples(file) <= 8000 && withinBound(); ++i)
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        // Closed before the last count, so the file is no longer growing when it is read.
        system.close();
    }
    EXPECT_GT(countLoudSamples(file), 8000);
}

TEST(AudioSystemMemory, FiguresFollowSoundsInAndOut)
{
    auto system = makeSilentSystem();
    // Taken after the system is made, so its own memory is in both figures and only the sound
    // makes a difference.
    const auto before = Host::AudioSystem::memoryStats();
    Host::AudioMemoryUsage usageBefore;
    system->getMemoryUsage(usageBefore);

    auto sound = makeSound(*system, level(0.5f, 16000)); // 32000 bytes of samples
    const auto during = Host::AudioSystem::memoryStats();
    Host::AudioMemoryUsage usage;
    ASSERT_EQ(system->getMemoryUsage(usage), AudioResult::Ok);
    // At least, not exactly, 32000: 16000 mono frames of 2 bytes, plus whatever the sound needs
    // for itself.
    EXPECT_GE(during.allocated, before.allocated + 32000);
    EXPECT_GE(during.maxAllocated, during.allocated);
    EXPECT_GE(usage.sound, usageBefore.sound + 32000);
    EXPECT_GT(usage.channel, 0u);
    EXPECT_GT(usage.system, 0u);
    // The total must be the sum of the parts, so a new kind of memory has to be added here as
    // well.
    EXPECT_EQ(usage.total, usage.system + usage.other + usage.plugins + usage.codec + usage.channel +
                               usage.channelGroup + usage.file + usage.sound + usage.streamBuffer);

    sound.reset();
    const auto after = Host::AudioSystem::memoryStats();
    // Exactly equal, so a single byte not given back by the sound fails the test. The maximum, in
    // contrast, does not come down again.
    EXPECT_EQ(after.allocated, before.allocated);
    EXPECT_GE(after.maxAllocated, during.allocated);
    system->getMemoryUsage(usage);
    EXPECT_EQ(usage.sound, usageBefore.sound);
}

TEST(AudioSystemMisc, ErrorTextsAndOtherAudio)
{
    EXPECT_STREQ(Host::audioResultText(AudioResult::Ok), "No errors.");
    // 96 must lie above kAudioResultLastCode, because the loop below demands a text of its own for
    // every code up to that one.
    EXPECT_STREQ(Host::audioResultText(96), "Unknown error.");
    EXPECT_STREQ(Host::audioResultText(-1), "Unknown error.");
    for (int code = 0; code <= Host::kAudioResultLastCode; ++code)
    {
        EXPECT_STRNE(Host::audioResultText(code), "Unknown error.") << code;
    }

    auto system = makeSilentSystem();
    bool other = true;
    ASSERT_EQ(system->otherAudioIsPlaying(other), AudioResult::Ok);
    EXPECT_FALSE(other);
    // The flag is static, shared by all systems in the process, so it is set back at the end;
    // otherwise later tests would start with other audio playing.
    Host::AudioSystem::setOtherAudioPlaying(true);
    system->otherAudioIsPlaying(other);
    EXPECT_TRUE(other);
    Host::AudioSystem::setOtherAudioPlaying(false);
}

// Cost of mixing a second of audio at the games' 16 kHz with every channel
// busy, for in-memory samples and for a streamed track.

#include "host/audio/AudioChannel.h"
#include "host/audio/AudioSound.h"
#include "host/audio/AudioSystem.h"
#include "support/AudioFixtures.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <vector>

namespace
{

constexpr int kRate = 16000;

std::unique_ptr<host::AudioSystem> silentSystem()
{
    auto system = std::make_unique<host::AudioSystem>();
    host::AudioSoftwareFormat format;
    system->getSoftwareFormat(format);
    format.sampleRate = kRate;
    system->setSoftwareFormat(format);
    system->init(64, host::AudioOutputChoice::Silent);
    return system;
}

void MixBusyChannels(benchmark::State& state)
{
    auto system = silentSystem();
    // A 22.05 kHz sample so every channel resamples.
    const auto wav = testsupport::wavBytes(testsupport::makeTone(22050, 1, 22050, 440.0f, 0.2f));
    std::unique_ptr<host::AudioSound> sound;
    system->createSound(wav.data(), wav.size(), host::AudioLoopMode::Normal, sound);
    const int channels = static_cast<int>(state.range(0));
    std::vector<host::AudioChannel> playing(static_cast<std::size_t>(channels));
    for (auto& channel : playing)
    {
        sound->play(false, channel);
    }
    std::vector<float> out(2 * kRate);
    for (auto _ : state)
    {
        system->pull(out.data(), kRate);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * kRate);
}
BENCHMARK(MixBusyChannels)->Arg(1)->Arg(16)->Arg(64);

void MixOggStream(benchmark::State& state)
{
    const std::string folder = testsupport::makeTempFolder("kestovar-bench-audio");
    const std::string path = folder + "/music.ogg";
    testsupport::writeBytes(path, testsupport::oggBytes(testsupport::makeTone(44100, 2, 44100 * 2, 220.0f, 0.3f)));
    auto system = silentSystem();
    std::unique_ptr<host::AudioSound> stream;
    system->createStream(path, host::AudioLoopMode::Normal, stream);
    host::AudioChannel channel;
    stream->play(false, channel);
    std::vector<float> out(2 * kRate);
    for (auto _ : state)
    {
        system->pull(out.data(), kRate);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * kRate);
    stream.reset();
    std::filesystem::remove_all(folder);
}
BENCHMARK(MixOggStream);

} // namespace

// Cost of mixing a second of audio at the games' 16 kHz with every channel
// busy, for in-memory samples and for a streamed track.

#include "audio/AudioChannel.h"
#include "audio/AudioSound.h"
#include "audio/AudioSystem.h"
#include "support/host/AudioFixtures.h"
#include "support/host/TempFolder.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace Host = Kestovar::Host;

namespace
{

constexpr int kRate = 16000;

// Reads the current format first and changes the rate alone, so the other fields go back as they
// came. The format is set before init.
std::unique_ptr<Host::AudioSystem> silentSystem()
{
    auto system = std::make_unique<Host::AudioSystem>();
    Host::AudioSoftwareFormat format;
    system->getSoftwareFormat(format);
    format.sampleRate = kRate;
    system->setSoftwareFormat(format);
    system->init(64, Host::AudioOutputChoice::Silent);
    return system;
}

void MixBusyChannels(benchmark::State& state)
{
    auto system = silentSystem();
    // A 22.05 kHz sample so every channel resamples.
    const auto wav = Kestovar::Testing::wavBytes(Kestovar::Testing::makeTone(22050, 1, 22050, 440.0f, 0.2f));
    // Declared after the system and the wav bytes, so it is destroyed before both.
    std::unique_ptr<Host::AudioSound> sound;
    // Looping keeps every channel busy however many iterations run, as each one pulls another
    // second.
    system->createSound(wav.data(), wav.size(), Host::AudioLoopMode::Normal, sound);
    const int channels = static_cast<int>(state.range(0));
    std::vector<Host::AudioChannel> playing(static_cast<std::size_t>(channels));
    for (auto& channel : playing)
    {
        sound->play(false, channel);
    }
    // Two floats for each of the kRate frames pulled: 32,000 in all.
    std::vector<float> out(2 * kRate);
    for (auto _ : state)
    {
        system->pull(out.data(), kRate);
        benchmark::DoNotOptimize(out.data());
    }
    // Items are output frames, not frames times channels: 10 iterations count 160,000 with 1
    // channel or 64, so the rate falls as channels are added.
    state.SetItemsProcessed(state.iterations() * kRate);
}
BENCHMARK(MixBusyChannels)->Arg(1)->Arg(16)->Arg(64);

void MixOggStream(benchmark::State& state)
{
    // Declared first so that the folder outlives the stream reading from it.
    const Kestovar::Testing::TempFolder folder;
    const std::string path = folder.file("music.ogg");
    Kestovar::Testing::writeBytes(
        path, Kestovar::Testing::oggBytes(Kestovar::Testing::makeTone(44100, 2, 44100 * 2, 220.0f, 0.3f)));
    auto system = silentSystem();
    std::unique_ptr<Host::AudioSound> stream;
    system->createStream(path, Host::AudioLoopMode::Normal, stream);
    Host::AudioChannel channel;
    stream->play(false, channel);
    std::vector<float> out(2 * kRate);
    // Encoding, writing and opening the file stay outside the timed loop.
    for (auto _ : state)
    {
        system->pull(out.data(), kRate);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * kRate);
    // Ends the stream while its channel, the system and the folder still exist.
    stream.reset();
}
BENCHMARK(MixOggStream);

} // namespace

// Decoding WAV and Ogg Vorbis into samples and streams, and refusing broken data.

#include "AudioTestHelpers.h"
#include "support/host/TempFolder.h"

#include <ogg/ogg.h>

#include <cmath>
#include <cstring>
#include <random>

using namespace audiotest;
using Host::AudioLoopMode;
using Host::AudioResult;
using Kestovar::Testing::Pcm;
using Kestovar::Testing::WavSampleType;

namespace
{

// Channel 0 ramps up, channel 1 ramps down: every frame and channel differs.
Pcm ramp(int channels, int frames, int rate = kRate)
{
    Pcm pcm;
    pcm.sampleRate = rate;
    pcm.channels = channels;
    for (int i = 0; i < frames; ++i)
    {
        // At 800 frames neighbours differ by 0.9 / 800, about 0.0011, well above a tolerance of
        // 1e-4, so output shifted by one frame fails there. The peak stays below 0.9, clear of
        // clipping.
        const float v = 0.9f * static_cast<float>(i) / static_cast<float>(frames);
        pcm.samples.push_back(v);
        if (channels == 2)
        {
            pcm.samples.push_back(-v);
        }
    }
    return pcm;
}

// Normalised sum of products over the shorter length: 1 means the same shape at any loudness, near
// 0 means unrelated. It says nothing about level, and an all-zero input gives 0/0, a NaN that
// fails a greater-than check.
double correlation(const std::vector<float>& a, const std::vector<float>& b)
{
    double ab = 0, aa = 0, bb = 0;
    for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i)
    {
        ab += a[i] * b[i];
        aa += a[i] * a[i];
        bb += b[i] * b[i];
    }
    return ab / std::sqrt(aa * bb);
}

// Takes interleaved stereo, as pull returns it, and keeps the even entries: 8000 frames arrive as
// 16000 floats and leave as 8000.
std::vector<float> leftOf(const std::vector<float>& stereo)
{
    std::vector<float> left;
    for (std::size_t i = 0; i < stereo.size(); i += 2)
    {
        left.push_back(stereo[i]);
    }
    return left;
}

// Counts neighbours of different sign. Zero counts as positive, so a step through exact zero is
// counted once, not twice.
int zeroCrossings(const std::vector<float>& v)
{
    int n = 0;
    for (std::size_t i = 1; i < v.size(); ++i)
    {
        n += (v[i - 1] < 0.0f) != (v[i] < 0.0f);
    }
    return n;
}

// Writes the low byte first, the order WAV fields use: 0x1234 is stored as 34 12. Both bytes must
// already exist, since nothing is resized.
void set16(std::vector<std::uint8_t>& b, std::size_t at, unsigned v)
{
    b[at] = v & 0xFF;
    b[at + 1] = (v >> 8) & 0xFF;
}

void set32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v)
{
    set16(b, at, v & 0xFFFF);
    set16(b, at + 2, v >> 16);
}

} // namespace

struct WavCase
{
    const char* name;
    WavSampleType type;
    int channels;
    bool extensible;
    // Largest accepted error per sample. One 8-bit step is 1/128, about 0.008, hence 0.01 for that
    // row; a 16-bit step is about 0.00003 and fits within 1e-4.
    float tolerance;
};

class WavDecoding : public ::testing::TestWithParam<WavCase>
{
};

TEST_P(WavDecoding, SamplesComeOutAsWritten)
{
    const WavCase c = GetParam();
    auto system = makeSilentSystem();
    const Pcm pcm = ramp(c.channels, 800);
    const auto bytes = Kestovar::Testing::wavBytes(pcm, c.type, c.extensible);
    std::unique_ptr<Host::AudioSound> sound;
    ASSERT_EQ(system->createSound(bytes.data(), bytes.size(), AudioLoopMode::Off, sound), AudioResult::Ok);
    unsigned ms = 0;
    ASSERT_EQ(sound->getLength(ms), AudioResult::Ok);
    EXPECT_EQ(ms, 50u);
    EXPECT_EQ(sound->channels(), c.channels);
    EXPECT_EQ(sound->sampleRate(), kRate);
    EXPECT_FALSE(sound->isStream());

    auto channel = start(*sound);
    const auto out = pull(*system, 800);
    for (int i = 0; i < 800; ++i)
    {
        const float left = pcm.samples[static_cast<std::size_t>(i * c.channels)];
        // For mono, channels - 1 is 0 and this is the same sample as left, so a mono sound must
        // reach both outputs at full level. For stereo, frame 5 reads indexes 10 and 11.
        const float right = pcm.samples[static_cast<std::size_t>(i * c.channels + c.channels - 1)];
        ASSERT_NEAR(out[2 * i], left, c.tolerance) << "frame " << i;
        ASSERT_NEAR(out[2 * i + 1], right, c.tolerance) << "frame " << i;
    }
    // The pull above used up the last frame exactly. One more frame lets the mix run past the end
    // before the channel is expected to have stopped.
    pull(*system, 1);
    EXPECT_FALSE(playing(channel));
}

// The lambda's result becomes part of the test name, as in
// Layouts/WavDecoding.SamplesComeOutAsWritten/U8Mono, so the names must be unique and made of
// plain letters and digits.
INSTANTIATE_TEST_SUITE_P(Layouts, WavDecoding,
                         ::testing::Values(WavCase{"U8Mono", WavSampleType::Unsigned8, 1, false, 0.01f},
                                           WavCase{"S16Mono", WavSampleType::Signed16, 1, false, 1e-4f},
                                           WavCase{"S16Stereo", WavSampleType::Signed16, 2, false, 1e-4f},
                                           WavCase{"S24Stereo", WavSampleType::Signed24, 2, false, 1e-4f},
                                           WavCase{"S32Mono", WavSampleType::Signed32, 1, false, 1e-4f},
                                           WavCase{"F32Stereo", WavSampleType::Float32, 2, false, 1e-4f},
                                           WavCase{"S16StereoExtensible", WavSampleType::Signed16, 2, true, 1e-4f},
                                           WavCase{"F32MonoExtensible", WavSampleType::Float32, 1, true, 1e-4f}),
                         [](const ::testing::TestParamInfo<WavCase>& info) { return std::string(info.param.name); });

TEST(OggDecoding, OtherRatesAreResampledToTheMix)
{
    auto system = makeSilentSystem();
    const Pcm tone = Kestovar::Testing::makeTone(44100, 1, 22050, 440.0f, 0.5f); // half a second
    const auto bytes = Kestovar::Testing::oggBytes(tone);
    std::unique_ptr<Host::AudioSound> sound;
    ASSERT_EQ(system->createSound(bytes.data(), bytes.size(), AudioLoopMode::Off, sound), AudioResult::Ok);
    auto channel = start(*sound);
    float frequency = 0;
    ASSERT_EQ(channel.getFrequency(frequency), AudioResult::Ok);
    EXPECT_EQ(frequency, 44100.0f);
    // Half a second is 8000 mix frames. Playing the source frames one for one would cover only
    // 8000 of 22050 and give about 160 sign changes instead of 440.
    const auto out = leftOf(pull(*system, 8000));
    // 440 Hz for half a second: 440 sign changes, whatever the sample rate.
    EXPECT_NEAR(zeroCrossings(out), 440, 4);
    pull(*system, 2);
    EXPECT_FALSE(playing(channel));
}

TEST(WavDecoding, DataCutShortPlaysWhatIsThere)
{
    auto system = makeSilentSystem();
    auto bytes = Kestovar::Testing::wavBytes(level(0.5f, 1600));
    // The header still promises 1600 frames, or 3200 bytes. Half are left, so the length must come
    // from the 800 frames present: 50 ms rather than 100.
    bytes.resize(bytes.size() - 1600); // half the 16-bit frames are gone
    std::unique_ptr<Host::AudioSound> sound;
    ASSERT_EQ(system->createSound(bytes.data(), bytes.size(), AudioLoopMode::Off, sound), AudioResult::Ok);
    unsigned ms = 0;
    sound->getLength(ms);
    EXPECT_EQ(ms, 50u);
}

struct BrokenCase
{
    const char* name;
    std::vector<std::uint8_t> bytes;
    AudioResult expected;
};

// Builds one damaged input per row, with the code it must be refused with. BadFormat is for data
// that is cut short or contradicts itself, UnsupportedFormat for a readable header that asks for a
// layout the decoder does not take.
std::vector<BrokenCase> brokenCases()
{
    const auto good = Kestovar::Testing::wavBytes(level(0.5f, 100));
    auto patched = [&](auto patch) {
        auto copy = good;
        patch(copy);
        return copy;
    };
    const auto ogg = Kestovar::Testing::oggBytes(Kestovar::Testing::makeTone(kRate, 1, 4000, 300.0f, 0.5f));
    std::vector<std::uint8_t> junk(300);
    for (std::size_t i = 0; i < junk.size(); ++i)
    {
        // Fixed arithmetic gives the same bytes on each run. They begin 11, 48, 85, 122, which is
        // neither RIFF nor OggS.
        junk[i] = static_cast<std::uint8_t>(i * 37 + 11);
    }
    std::vector<std::uint8_t> oggJunk = junk;
    std::memcpy(oggJunk.data(), "OggS", 4);
    // "data" placed where "fmt " should be, so no format comes first.
    auto dataFirst = good;
    std::memcpy(dataFirst.data() + 12, "data", 4);

    // The cuts follow the WAV layout: 12 bytes end after the RIFF header, 30 fall inside the fmt
    // body at 20 to 35, and 36 end just before the data chunk. The patches hit the format code at
    // 20, channels at 22, rate at 24, block size at 32, bits at 34 and data size at 40.
    return {
        {"empty", {}, AudioResult::InvalidParameter},
        {"junk", junk, AudioResult::BadFormat},
        {"riff header only", std::vector<std::uint8_t>(good.begin(), good.begin() + 12), AudioResult::BadFormat},
        {"header cut inside fmt", std::vector<std::uint8_t>(good.begin(), good.begin() + 30), AudioResult::BadFormat},
        {"no data chunk", std::vector<std::uint8_t>(good.begin(), good.begin() + 36), AudioResult::BadFormat},
        {"data before fmt", dataFirst, AudioResult::BadFormat},
        {"no channels", patched([](auto& b) { set16(b, 22, 0); }), AudioResult::BadFormat},
        {"six channels", patched([](auto& b) {
             // Six 16-bit channels need a block of 12 bytes, so both fields change together. With
             // the old block size the header would contradict itself, and the row would no longer
             // be about the channel count alone.
             set16(b, 22, 6);
             set16(b, 32, 12);
         }),
         AudioResult::UnsupportedFormat},
        {"12-bit samples", patched([](auto& b) { set16(b, 34, 12); }), AudioResult::UnsupportedFormat},
        {"compressed format code", patched([](auto& b) { set16(b, 20, 2); }), AudioResult::UnsupportedFormat},
        {"block size disagrees", patched([](auto& b) { set16(b, 32, 7); }), AudioResult::BadFormat},
        {"sample rate 0", patched([](auto& b) { set32(b, 24, 0); }), AudioResult::BadFormat},
        {"sample rate absurd", patched([](auto& b) { set32(b, 24, 0x7FFFFFFF); }), AudioResult::BadFormat},
        {"fmt larger than the file", patched([](auto& b) { set32(b, 16, 0xFFFFFF00u); }), AudioResult::BadFormat},
        {"empty data chunk", patched([](auto& b) { set32(b, 40, 0); }), AudioResult::BadFormat},
        {"ogg cut in its headers", std::vector<std::uint8_t>(ogg.begin(), ogg.begin() + 60), AudioResult::BadFormat},
        {"ogg magic then junk", oggJunk, AudioResult::BadFormat},
    };
}

TEST(BrokenAudioData, IsRefusedWithAReason)
{
    auto system = makeSilentSystem();
    for (const auto& c : brokenCases())
    {
        SCOPED_TRACE(c.name);
        std::unique_ptr<Host::AudioSound> sound;
        EXPECT_EQ(
            system->createSound(c.bytes.empty() ? nullptr : c.bytes.data(), c.bytes.size(), AudioLoopMode::Off, sound),
            c.expected);
        EXPECT_EQ(sound, nullptr);
    }
}

TEST(BrokenAudioData, DamagedBytesNeverCrashAndWhatLoadsPlays)
{
    auto system = makeSilentSystem();
    const std::vector<std::vector<std::uint8_t>> originals = {
        Kestovar::Testing::wavBytes(Kestovar::Testing::makeTone(kRate, 2, 400, 300.0f, 0.5f)),
        Kestovar::Testing::oggBytes(Kestovar::Testing::makeTone(kRate, 1, 4000, 300.0f, 0.5f)),
    };
    // A fixed seed damages the same bytes on each run, so a failure can be repeated.
    std::mt19937 random(7);
    for (const auto& original : originals)
    {
        for (int round = 0; round < 150; ++round)
        {
            auto bytes = original;
            // One to eight writes. Two may land on the same byte, or write the value already
            // there, so a round can leave the data unchanged.
            const int flips = 1 + static_cast<int>(random() % 8);
            for (int f = 0; f < flips; ++f)
            {
                bytes[random() % bytes.size()] = static_cast<std::uint8_t>(random());
            }
            if (round % 5 == 0)
            {
                // Every fifth round also cuts the data, to anything from 0 bytes to one less than
                // the full size.
                bytes.resize(random() % bytes.size());
            }
            std::unique_ptr<Host::AudioSound> sound;
            const AudioResult result = system->createSound(bytes.data(), bytes.size(), AudioLoopMode::Off, sound);
            if (result == AudioResult::Ok)
            {
                auto channel = start(*sound);
                pull(*system, 4000);
            }
            else
            {
                EXPECT_EQ(sound, nullptr);
            }
        }
    }
}

class StreamFiles : public ::testing::Test
{
protected:
    // Streams open a path, so the bytes go to the temporary folder first. The check is an EXPECT
    // because fatal gtest assertions can only be used in functions that return void.
    std::string write(const std::string& name, const std::vector<std::uint8_t>& bytes)
    {
        const std::string path = mTemp.file(name);
        EXPECT_TRUE(Kestovar::Testing::writeBytes(path, bytes));
        return path;
    }

    Kestovar::Testing::TempFolder mTemp;
    // Initialised from mTemp, so it must stay declared after it.
    const std::string mFolder = mTemp.path();
};

namespace
{

// Sets the stream serial number of every page of an Ogg file (and the page's
// checksum), so that two encodings can be chained one after the other.
std::vector<std::uint8_t> withSerial(std::vector<std::uint8_t> bytes, std::uint32_t serial)
{
    std::size_t at = 0;
    while (at + 27 <= bytes.size())
    {
        // Byte 26 of a page header holds the number of segments, and the table after the 27 fixed
        // bytes gives their sizes. Segments of 255 and 10 make a body of 265 and a header of 29,
        // so the next page starts 294 bytes on.
        const std::size_t segments = bytes[at + 26];
        std::size_t body = 0;
        for (std::size_t i = 0; i < segments; ++i)
        {
            body += bytes[at + 27 + i];
        }
        const std::size_t header = 27 + segments;
        for (int i = 0; i < 4; ++i)
        {
            bytes[at + 14 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(serial >> (8 * i));
        }
        ogg_page page{bytes.data() + at, static_cast<long>(header), bytes.data() + at + header,
                      static_cast<long>(body)};
        // The checksum covers the serial number, so it is recomputed after that is written. The
        // page points into bytes, so the new value lands there directly. A decoder drops pages
        // whose checksum is wrong.
        ogg_page_checksum_set(&page);
        at += header + body;
    }
    return bytes;
}

} // namespace

// A chained Ogg file, loaded as a sample and streamed: links of one format
// play one after the other; a second link that changes the format does not
// play, and the length is the first link's.
TEST_F(StreamFiles, ChainedOggPlaysItsLinksWhileTheFormatHolds)
{
    struct Case
    {
        const char* what;
        Pcm second;
        unsigned lengthMs;
        bool secondPlays;
    };
    // The first link is 8000 frames, 500 ms. The link of the same format adds 4000 frames, 250 ms.
    // Each of the other two lasts 500 ms itself, so counting it by mistake would show as 1000.
    const Case cases[] = {
        {"channels change", Kestovar::Testing::makeTone(kRate, 2, 8000, 300.0f, 0.5f), 500, false},
        {"rate changes", Kestovar::Testing::makeTone(kRate / 2, 1, 4000, 300.0f, 0.5f), 500, false},
        {"one format", Kestovar::Testing::makeTone(kRate, 1, 4000, 0.0f, 0.25f), 750, true},
    };
    const Pcm first = Kestovar::Testing::makeTone(kRate, 1, 8000, 440.0f, 0.5f);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        auto bytes = Kestovar::Testing::oggBytes(first);
        // Links of a chain need distinct serial numbers, so the second encoding gets its own.
        const auto tail = withSerial(Kestovar::Testing::oggBytes(c.second), 4321);
        bytes.insert(bytes.end(), tail.begin(), tail.end());
        const std::string path = write("chained.ogg", bytes);

        auto system = makeSilentSystem();
        std::unique_ptr<Host::AudioSound> sample, stream;
        ASSERT_EQ(system->createSound(bytes.data(), bytes.size(), AudioLoopMode::Off, sample), AudioResult::Ok);
        ASSERT_EQ(system->createStream(path, AudioLoopMode::Off, stream), AudioResult::Ok);
        // Both sounds play through one system, so the first has to end before the second starts,
        // or the two would be mixed together.
        for (Host::AudioSound* sound : {sample.get(), stream.get()})
        {
            SCOPED_TRACE(sound->isStream() ? "stream" : "sample");
            unsigned ms = 0;
            ASSERT_EQ(sound->getLength(ms), AudioResult::Ok);
            EXPECT_EQ(ms, c.lengthMs);
            EXPECT_EQ(sound->channels(), 1);
            auto channel = start(*sound);
            EXPECT_GT(correlation(leftOf(pull(*system, 8000)), first.samples), 0.98) << "the first link first";
            if (c.secondPlays)
            {
                const std::vector<float> rest = leftOf(pull(*system, 4000));
                // Halfway into the link, away from the join, where lossy coding can disturb the
                // level.
                EXPECT_NEAR(rest[2000], 0.25f, 0.02f) << "then the second";
            }
            pull(*system, 2);
            EXPECT_FALSE(playing(channel)) << "nothing plays after the links that play";
        }
    }
}

// A looping WAV stream plays its frames as written and wraps: one longer
// than the stream's decode window refills it, a short one wraps many times
// within a mix.
TEST_F(StreamFiles, LoopingWavStreamPlaysAsWrittenAndWraps)
{
    struct Case
    {
        const char* what;
        int channels;
        int frames;
        int pulled;
        unsigned lengthMs;
    };
    // 18010 frames are three full passes and ten frames more; 1000 are ten passes of the short
    // file. Its 100 frames last 6.25 ms, and the length is reported as 6.
    const Case cases[] = {
        {"longer than the decode window", 2, 6000, 6000 * 3 + 10, 375},
        {"short", 1, 100, 1000, 6},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        auto system = makeSilentSystem();
        const Pcm pcm = ramp(c.channels, c.frames);
        const std::string path = write("ramp.wav", Kestovar::Testing::wavBytes(pcm));
        std::unique_ptr<Host::AudioSound> stream;
        ASSERT_EQ(system->createStream(path, AudioLoopMode::Normal, stream), AudioResult::Ok);
        EXPECT_TRUE(stream->isStream());
        unsigned ms = 0;
        ASSERT_EQ(stream->getLength(ms), AudioResult::Ok);
        EXPECT_EQ(ms, c.lengthMs);

        auto channel = start(*stream);
        const auto out = pull(*system, c.pulled);
        for (int i = 0; i < c.pulled; ++i)
        {
            // The expected output wraps without a gap: with 6000 stereo frames, output frame 6003
            // is source frame 3, at index 6.
            const std::size_t source = static_cast<std::size_t>((i % c.frames) * c.channels);
            ASSERT_NEAR(out[2 * i], pcm.samples[source], 1e-4f) << i;
            ASSERT_NEAR(out[2 * i + 1], pcm.samples[source + static_cast<std::size_t>(c.channels - 1)], 1e-4f) << i;
        }
        EXPECT_TRUE(playing(channel));
    }
}

// An Ogg tone survives encoding, keeps its length and ends, loaded as a
// sample and streamed.
TEST_F(StreamFiles, OggToneKeepsItsSoundAndLengthAndEnds)
{
    struct Case
    {
        int channels;
        bool streamed;
    };
    const Case cases[] = {{1, false}, {2, false}, {2, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << c.channels << (c.streamed ? " channels, streamed" : " channels, sample"));
        auto system = makeSilentSystem();
        const Pcm tone = Kestovar::Testing::makeTone(kRate, c.channels, 8000, 440.0f, 0.5f);
        const auto bytes = Kestovar::Testing::oggBytes(tone);
        ASSERT_GT(bytes.size(), 100u);
        std::unique_ptr<Host::AudioSound> sound;
        if (c.streamed)
        {
            ASSERT_EQ(system->createStream(write("tone.ogg", bytes), AudioLoopMode::Off, sound), AudioResult::Ok);
        }
        else
        {
            ASSERT_EQ(system->createSound(bytes.data(), bytes.size(), AudioLoopMode::Off, sound), AudioResult::Ok);
        }
        EXPECT_EQ(sound->isStream(), c.streamed);
        unsigned ms = 0;
        ASSERT_EQ(sound->getLength(ms), AudioResult::Ok);
        EXPECT_EQ(ms, 500u);
        EXPECT_EQ(sound->channels(), c.channels);

        auto channel = start(*sound);
        std::vector<float> original;
        for (int i = 0; i < 8000; ++i)
        {
            original.push_back(tone.samples[static_cast<std::size_t>(i * c.channels)]);
        }
        // Vorbis is lossy, so the shape is compared, not the single samples. Alignment still
        // matters: at 440 Hz a shift of one frame gives about 0.985, two frames about 0.94.
        EXPECT_GT(correlation(leftOf(pull(*system, 8000)), original), 0.98);
        pull(*system, 1);
        EXPECT_FALSE(playing(channel));
    }
}

TEST_F(StreamFiles, PlayingAStreamAgainRestartsIt)
{
    auto system = makeSilentSystem();
    const Pcm pcm = ramp(1, 1000);
    const std::string path = write("ramp.wav", Kestovar::Testing::wavBytes(pcm));
    std::unique_ptr<Host::AudioSound> stream;
    ASSERT_EQ(system->createStream(path, AudioLoopMode::Off, stream), AudioResult::Ok);
    auto first = start(*stream);
    pull(*system, 500);
    // Starting the stream again must end the earlier channel and go back to the first frame.
    auto second = start(*stream);
    EXPECT_FALSE(playing(first));
    EXPECT_TRUE(playing(second));
    const auto out = pull(*system, 10);
    // Index 6 is the left side of frame 3, about 0.0027 on the ramp. Carrying on from frame 500
    // would give about 0.4527.
    EXPECT_NEAR(out[2 * 3], pcm.samples[3], 1e-4f);
}

TEST_F(StreamFiles, FilesThatCannotStreamAreRefused)
{
    auto system = makeSilentSystem();
    const std::string text = write("notes.ogg", {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '!', '!'});
    const std::string empty = write("empty.wav", {});
    struct Case
    {
        std::string path;
        AudioResult expected;
    };
    // Refusal goes by content, since the text file has an .ogg name. An empty file is BadFormat,
    // unlike empty memory given to createSound, which is InvalidParameter, as is an empty path
    // here.
    const Case cases[] = {
        {mFolder + "/missing.ogg", AudioResult::FileNotFound},
        {text, AudioResult::BadFormat},
        {empty, AudioResult::BadFormat},
        {"", AudioResult::InvalidParameter},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.path);
        std::unique_ptr<Host::AudioSound> stream;
        EXPECT_EQ(system->createStream(c.path, AudioLoopMode::Normal, stream), c.expected);
        EXPECT_EQ(stream, nullptr);
    }
    std::unique_ptr<Host::AudioSound> stream;
    // Only failure is required for a folder, because whether opening or reading it fails depends
    // on the platform.
    EXPECT_NE(system->createStream(mFolder, AudioLoopMode::Normal, stream), AudioResult::Ok);
}

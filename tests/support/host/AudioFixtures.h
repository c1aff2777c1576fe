#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Small sounds made in code for audio tests: tones, WAV files of every
// sample layout the kit reads, and Ogg Vorbis files encoded with libvorbisenc.

namespace Kestovar::Testing
{

// Interleaved samples in -1..1.
struct Pcm
{
    int sampleRate = 16000;
    int channels = 1;
    std::vector<float> samples;

    int frames() const { return channels > 0 ? static_cast<int>(samples.size()) / channels : 0; }
};

// A sine of `hertz` (every channel the same), or a constant when hertz is 0.
Pcm makeTone(int sampleRate, int channels, int frames, float hertz, float amplitude);

enum class WavSampleType
{
    Unsigned8,
    Signed16,
    Signed24,
    Signed32,
    Float32,
};

// A RIFF/WAVE file of the samples. `extensible` writes the extensible header.
std::vector<std::uint8_t> wavBytes(const Pcm& pcm, WavSampleType type = WavSampleType::Signed16,
                                   bool extensible = false);

// An Ogg Vorbis file of the samples (variable bit rate at `quality`, 0..1).
std::vector<std::uint8_t> oggBytes(const Pcm& pcm, float quality = 0.5f);

// Writes bytes to a file; false when it cannot.
bool writeBytes(const std::string& path, const std::vector<std::uint8_t>& bytes);

} // namespace Kestovar::Testing

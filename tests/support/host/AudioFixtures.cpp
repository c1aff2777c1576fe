/*
 * Synthesises test sounds in memory and encodes them as WAV or Ogg Vorbis bytes, which writeBytes
 * can put on disk. Samples start as interleaved floats in a Pcm; wavBytes converts them to the
 * chosen integer or float layout and wraps them in RIFF chunks, while oggBytes feeds them through
 * the Vorbis encoder and collects the finished Ogg pages. The put helpers write each field byte by
 * byte, so the output does not depend on the byte order of the machine.
 */
#include "support/host/AudioFixtures.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>

namespace Kestovar::Testing
{

namespace
{

void put16(std::vector<std::uint8_t>& out, unsigned v)
{
    // Low byte first, as RIFF requires: 0x1234 becomes 34 12. Bits above the lowest 16 are
    // dropped.
    out.push_back(static_cast<std::uint8_t>(v & 0xFF));
    out.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
}

void put32(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

void putTag(std::vector<std::uint8_t>& out, const char* tag)
{
    for (int i = 0; i < 4; ++i)
    {
        out.push_back(static_cast<std::uint8_t>(tag[i]));
    }
}

} // namespace

Pcm makeTone(int sampleRate, int channels, int frames, float hertz, float amplitude)
{
    Pcm pcm;
    pcm.sampleRate = sampleRate;
    pcm.channels = channels;
    pcm.samples.reserve(static_cast<std::size_t>(frames * channels));
    for (int i = 0; i < frames; ++i)
    {
        // The phase comes from the frame index rather than a running sum, so rounding errors do
        // not build up over a long tone. At 16000 samples a second, 4000 hertz gives about 0,
        // +amplitude, 0, -amplitude.
        const double phase = 2.0 * M_PI * hertz * i / sampleRate;
        const float v = hertz == 0.0f ? amplitude : static_cast<float>(amplitude * std::sin(phase));
        for (int c = 0; c < channels; ++c)
        {
            pcm.samples.push_back(v);
        }
    }
    return pcm;
}

std::vector<std::uint8_t> wavBytes(const Pcm& pcm, WavSampleType type, bool extensible)
{
    int bits = 16;
    switch (type)
    {
        case WavSampleType::Unsigned8: bits = 8; break;
        case WavSampleType::Signed16: bits = 16; break;
        case WavSampleType::Signed24: bits = 24; break;
        case WavSampleType::Signed32: bits = 32; break;
        case WavSampleType::Float32: bits = 32; break;
    }
    const bool isFloat = type == WavSampleType::Float32;
    // The WAVE format codes: 3 is IEEE float, 1 is integer PCM.
    const unsigned code = isFloat ? 3 : 1;
    std::vector<std::uint8_t> data;
    for (float s : pcm.samples)
    {
        // Samples outside the range saturate here; without this the integer conversions below
        // could wrap a loud peak to the opposite sign.
        const double v = std::clamp(static_cast<double>(s), -1.0, 1.0);
        switch (type)
        {
            case WavSampleType::Unsigned8:
                // 8-bit WAV samples are unsigned with silence at 128. An input of -1 gives 0, and
                // +1 scales to 128, is held at 127 and gives 255.
                data.push_back(static_cast<std::uint8_t>(std::clamp(std::lround(v * 128.0), -128L, 127L) + 128));
                break;
            case WavSampleType::Signed16:
                // Scaling by 32767 keeps both ends symmetric, so -1 becomes -32767 and -32768 is
                // not used.
                put16(data, static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(v * 32767.0))));
                break;
            case WavSampleType::Signed24: {
                // The low three bytes of the two's complement value are the 24-bit sample: -1
                // gives -8388607, written as 01 00 80.
                const std::int32_t i = static_cast<std::int32_t>(std::lround(v * 8388607.0));
                data.push_back(static_cast<std::uint8_t>(i & 0xFF));
                data.push_back(static_cast<std::uint8_t>((i >> 8) & 0xFF));
                data.push_back(static_cast<std::uint8_t>((i >> 16) & 0xFF));
                break;
            }
            case WavSampleType::Signed32:
                // The product has to be computed in double, as a float cannot hold 2147483647
                // exactly and would round it up past the 32-bit range.
                put32(data, static_cast<std::uint32_t>(static_cast<std::int32_t>(std::lround(v * 2147483647.0))));
                break;
            case WavSampleType::Float32: {
                const float f = static_cast<float>(v);
                std::uint32_t raw;
                std::memcpy(&raw, &f, sizeof(raw));
                put32(data, raw);
                break;
            }
        }
    }
    std::vector<std::uint8_t> fmt;
    // 0xFFFE marks the extensible header; the real format code then moves into the sub-format GUID
    // further down.
    put16(fmt, extensible ? 0xFFFE : code);
    put16(fmt, static_cast<unsigned>(pcm.channels));
    put32(fmt, static_cast<std::uint32_t>(pcm.sampleRate));
    // Bytes per second, then bytes per frame over all channels: 16000 hertz mono at 16 bits gives
    // 32000 and 2.
    put32(fmt, static_cast<std::uint32_t>(pcm.sampleRate * pcm.channels * bits / 8));
    put16(fmt, static_cast<unsigned>(pcm.channels * bits / 8));
    put16(fmt, static_cast<unsigned>(bits));
    if (extensible)
    {
        // The size of the extension that follows: 2 bytes of valid bits, 4 of speaker mask and 16
        // of GUID.
        put16(fmt, 22);
        put16(fmt, static_cast<unsigned>(bits));
        // The speaker mask is front centre for mono, and front left plus front right for any other
        // channel count.
        put32(fmt, pcm.channels == 1 ? 0x4 : 0x3);
        // Sub-format GUID: the plain format code, then the fixed tail.
        static const std::uint8_t tail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                              0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
        put16(fmt, code);
        fmt.insert(fmt.end(), tail, tail + 14);
    }
    std::vector<std::uint8_t> out;
    putTag(out, "RIFF");
    // The RIFF size leaves out its own 8-byte chunk header. With the plain 16-byte format chunk
    // and 2000 bytes of samples it is 4 + 8 + 16 + 8 + 2000 = 2036.
    put32(out, static_cast<std::uint32_t>(4 + 8 + fmt.size() + 8 + data.size()));
    putTag(out, "WAVE");
    putTag(out, "fmt ");
    put32(out, static_cast<std::uint32_t>(fmt.size()));
    out.insert(out.end(), fmt.begin(), fmt.end());
    putTag(out, "data");
    put32(out, static_cast<std::uint32_t>(data.size()));
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

std::vector<std::uint8_t> oggBytes(const Pcm& pcm, float quality)
{
    std::vector<std::uint8_t> out;
    vorbis_info info;
    vorbis_info_init(&info);
    // Settings the encoder refuses give an empty result.
    if (vorbis_encode_init_vbr(&info, pcm.channels, pcm.sampleRate, quality) != 0)
    {
        vorbis_info_clear(&info);
        return out;
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block block;
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, 1234);

    auto appendPage = [&out](const ogg_page& page) {
        out.insert(out.end(), page.header, page.header + page.header_len);
        out.insert(out.end(), page.body, page.body + page.body_len);
    };

    ogg_packet header, headerComment, headerCode;
    vorbis_analysis_headerout(&dsp, &comment, &header, &headerComment, &headerCode);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &headerComment);
    ogg_stream_packetin(&stream, &headerCode);
    ogg_page page;
    // Flushing forces the three header packets out even when a page is not full, since Vorbis
    // audio has to begin on a fresh page.
    while (ogg_stream_flush(&stream, &page) != 0)
    {
        appendPage(page);
    }

    const int frames = pcm.frames();
    int done = 0;
    bool ended = false;
    bool flushed = false;
    while (!ended)
    {
        // 2500 frames go in as 1024, 1024 and 452; the next round gets 0 and ends the input.
        const int chunk = std::min(1024, frames - done);
        if (chunk > 0)
        {
            float** buffer = vorbis_analysis_buffer(&dsp, chunk);
            for (int i = 0; i < chunk; ++i)
            {
                for (int c = 0; c < pcm.channels; ++c)
                {
                    buffer[c][i] = pcm.samples[static_cast<std::size_t>((done + i) * pcm.channels + c)];
                }
            }
            vorbis_analysis_wrote(&dsp, chunk);
            done += chunk;
        }
        else if (!flushed)
        {
            // Writing zero frames tells the encoder that the input is over. Without it no page
            // would carry the end-of-stream flag that this loop waits for.
            vorbis_analysis_wrote(&dsp, 0);
            flushed = true;
        }
        while (vorbis_analysis_blockout(&dsp, &block) == 1)
        {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet))
            {
                ogg_stream_packetin(&stream, &packet);
                while (!ended && ogg_stream_pageout(&stream, &page) != 0)
                {
                    appendPage(page);
                    ended = ogg_page_eos(&page) != 0;
                }
            }
        }
    }
    // The block and the encoder state refer to info, so info is cleared last.
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return out;
}

bool writeBytes(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    // After a failed open the stream is already in its fail state, so this writes nothing and the
    // result is false.
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(file);
}

} // namespace Kestovar::Testing

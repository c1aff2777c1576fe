// RIFF/WAVE reader: integer PCM of 8, 16, 24 or 32 bits and 32-bit float,
// plain or in the extensible header, mono or stereo.

#include "audio/detail/AudioDecoder.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Kestovar::Host::detail
{

namespace
{

// Walks the chunks of a WAVE file until it reaches the audio data, then serves that data as
// interleaved 16-bit frames. openWavDecoder finds the format chunk, has parseFormat check it, and
// builds a WavDecoder when a data chunk follows. From then on read pulls raw bytes from the
// source, which stays positioned inside the data between calls, and toPcm16 converts them sample
// by sample. rewind moves the source and the frame count back together, since read relies on the
// two agreeing.
constexpr std::uint16_t kFormatPcm = 1;
constexpr std::uint16_t kFormatFloat = 3;
constexpr std::uint16_t kFormatExtensible = 0xFFFE;

std::uint16_t le16(const unsigned char* p)
{
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

std::uint32_t le32(const unsigned char* p)
{
    // Each byte is widened to unsigned before its shift, because a top byte of 128 or more shifted
    // by 24 would not fit in a signed int.
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// Reduces one little-endian sample to 16 bits by keeping its most significant part; the caller
// guarantees that bits / 8 bytes are readable at p.
std::int16_t toPcm16(const unsigned char* p, int bits, bool isFloat)
{
    if (isFloat)
    {
        float v;
        const std::uint32_t raw = le32(p);
        std::memcpy(&v, &raw, sizeof(v));
        // NaN and infinity become silence here, before the clamp, which would let NaN through to
        // lround.
        if (!std::isfinite(v))
        {
            return 0;
        }
        v = std::clamp(v, -1.0f, 1.0f);
        // Scaling by 32767 keeps +1.0 within range; -1.0 gives -32767, and 0.5 gives 16384 after
        // rounding.
        return static_cast<std::int16_t>(std::lround(v * 32767.0f));
    }
    switch (bits)
    {
        // 8-bit WAV samples are unsigned with silence at 128: 0 becomes -32768, 128 becomes 0 and
        // 255 becomes 32512.
        case 8: return static_cast<std::int16_t>((static_cast<int>(p[0]) - 128) * 256);
        case 16: return static_cast<std::int16_t>(le16(p));
        // Skips the lowest byte of three; the 32-bit case below skips two, so the extra precision
        // is truncated, not rounded.
        case 24: return static_cast<std::int16_t>(le16(p + 1));
        default: return static_cast<std::int16_t>(le16(p + 2));
    }
}

class WavDecoder final : public AudioDecoder
{
public:
    WavDecoder(std::unique_ptr<ByteSource> source, int rate, int channels, int bits, bool isFloat,
               std::int64_t dataStart, std::int64_t dataFrames)
        : mSource(std::move(source)), mBits(bits), mFloat(isFloat), mDataStart(dataStart),
          mBlockAlign(channels * bits / 8)
    {
        mSampleRate = rate;
        mChannels = channels;
        mTotalFrames = dataFrames;
    }

    // Clips the request to the frames left, so chunks stored after the audio are not decoded as
    // sound.
    std::int64_t read(std::int16_t* out, std::int64_t frames) override
    {
        frames = std::min(frames, mTotalFrames - mFramesRead);
        if (frames <= 0)
        {
            return 0;
        }
        mBuffer.resize(static_cast<std::size_t>(frames * mBlockAlign));
        const std::size_t got = mSource->read(mBuffer.data(), mBuffer.size());
        // A trailing partial frame is dropped: 10 bytes of 16-bit stereo, 4 bytes a frame, give 2
        // frames.
        const std::int64_t whole = static_cast<std::int64_t>(got) / mBlockAlign;
        const int bytesPerSample = mBits / 8;
        for (std::int64_t i = 0; i < whole * mChannels; ++i)
        {
            out[i] = toPcm16(mBuffer.data() + i * bytesPerSample, mBits, mFloat);
        }
        mFramesRead += whole;
        if (whole < frames)
        {
            // The file ended early: what was there is all there is.
            mTotalFrames = mFramesRead;
        }
        return whole;
    }

    // A length that read shortened stays shortened, so a replay ends at the same frame.
    bool rewind() override
    {
        mFramesRead = 0;
        return mSource->seek(mDataStart, SEEK_SET);
    }

    std::size_t codecBytes() const override { return mBuffer.capacity(); }
    std::size_t fileBytes() const override { return mSource->overheadBytes(); }

private:
    std::unique_ptr<ByteSource> mSource;
    int mBits;
    bool mFloat;
    std::int64_t mDataStart;
    // Bytes in one frame across all channels, such as 6 for 24-bit stereo.
    int mBlockAlign;
    std::int64_t mFramesRead = 0;
    // Raw bytes of the latest read, kept between calls so that its storage is reused.
    std::vector<unsigned char> mBuffer;
};

struct WavFormat
{
    int channels = 0;
    int rate = 0;
    int bits = 0;
    bool isFloat = false;
};

// On failure format may be partly filled in, so the caller must not use it then.
AudioResult parseFormat(const unsigned char* p, std::uint32_t size, WavFormat& format)
{
    if (size < 16)
    {
        return AudioResult::BadFormat;
    }
    std::uint16_t code = le16(p);
    format.channels = le16(p + 2);
    // Stays unsigned until the range check, so a huge value cannot turn negative and slip under
    // the upper limit.
    const std::uint32_t rate = le32(p + 4);
    const int blockAlign = le16(p + 12);
    format.bits = le16(p + 14);
    if (code == kFormatExtensible)
    {
        if (size < 40)
        {
            return AudioResult::BadFormat;
        }
        // The sub-format GUID starts with the plain format code.
        code = le16(p + 24);
    }
    if (code != kFormatPcm && code != kFormatFloat)
    {
        return AudioResult::UnsupportedFormat;
    }
    format.isFloat = code == kFormatFloat;
    if (format.channels < 1 || rate < static_cast<std::uint32_t>(kMinSampleRate) ||
        rate > static_cast<std::uint32_t>(kMaxSampleRate))
    {
        return AudioResult::BadFormat;
    }
    if (format.channels > kMaxSourceChannels)
    {
        return AudioResult::UnsupportedFormat;
    }
    const bool bitsOk = format.isFloat
                            ? format.bits == 32
                            : (format.bits == 8 || format.bits == 16 || format.bits == 24 || format.bits == 32);
    if (!bitsOk)
    {
        return AudioResult::UnsupportedFormat;
    }
    // read steps through the data by this computed size, so a header that declares another one,
    // such as padded samples, is refused.
    if (blockAlign != format.channels * format.bits / 8)
    {
        return AudioResult::BadFormat;
    }
    format.rate = static_cast<int>(rate);
    return AudioResult::Ok;
}

} // namespace

// Takes over the source: on failure it is destroyed on return and out is left untouched.
AudioResult openWavDecoder(std::unique_ptr<ByteSource> source, std::unique_ptr<AudioDecoder>& out)
{
    const std::int64_t total = source->size();
    // The first chunk follows the 12 bytes of "RIFF", the file size and "WAVE".
    if (!source->seek(12, SEEK_SET))
    {
        return AudioResult::BadFormat;
    }
    WavFormat format;
    bool haveFormat = false;
    for (;;)
    {
        unsigned char header[8];
        if (source->read(header, sizeof(header)) != sizeof(header))
        {
            return AudioResult::BadFormat; // no data chunk
        }
        const std::uint32_t size = le32(header + 4);
        const std::int64_t start = source->tell();
        const std::int64_t left = total - start;
        if (std::memcmp(header, "fmt ", 4) == 0)
        {
            // The 1024 limit matches the body buffer below and must change with it.
            if (size > left || size > 1024)
            {
                return AudioResult::BadFormat;
            }
            unsigned char body[1024];
            if (source->read(body, size) != size)
            {
                return AudioResult::BadFormat;
            }
            const AudioResult parsed = parseFormat(body, size, format);
            if (parsed != AudioResult::Ok)
            {
                return parsed;
            }
            haveFormat = true;
            // An odd-sized chunk is followed by one pad byte, which must be passed to land on the
            // next header.
            if ((size & 1) && !source->seek(1, SEEK_CUR))
            {
                return AudioResult::BadFormat;
            }
        }
        else if (std::memcmp(header, "data", 4) == 0)
        {
            // The frame size comes from the format chunk; without this check the division below
            // would be by zero.
            if (!haveFormat)
            {
                return AudioResult::BadFormat;
            }
            // A data size past the end of the bytes (a file cut short, or a
            // writer that never filled it in) means: up to the end.
            const std::int64_t bytes = std::min<std::int64_t>(size, left);
            const std::int64_t frames = bytes / (format.channels * format.bits / 8);
            if (frames <= 0)
            {
                return AudioResult::BadFormat;
            }
            out = std::make_unique<WavDecoder>(std::move(source), format.rate, format.channels, format.bits,
                                               format.isFloat, start, frames);
            return AudioResult::Ok;
        }
        // Other chunks are skipped; chunks are padded to an even size.
        const std::int64_t skip = static_cast<std::int64_t>(size) + (size & 1);
        if (skip > left || !source->seek(start + skip, SEEK_SET))
        {
            return AudioResult::BadFormat;
        }
    }
}

} // namespace Kestovar::Host::detail

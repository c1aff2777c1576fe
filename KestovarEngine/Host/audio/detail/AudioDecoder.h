#pragma once

#include "audio/AudioResult.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

// Decoders turn WAV or Ogg Vorbis bytes into interleaved 16-bit frames, either
// all at once (samples kept in memory) or a piece at a time (streams).

namespace Kestovar::Host::detail
{

// Bytes a decoder reads from: a buffer in memory or an open file.
class ByteSource
{
public:
    virtual ~ByteSource() = default;
    virtual std::size_t read(void* out, std::size_t bytes) = 0;
    // whence as for fseek; false when the position is outside the source.
    virtual bool seek(std::int64_t offset, int whence) = 0;
    virtual std::int64_t tell() const = 0;
    virtual std::int64_t size() const = 0;
    // Bytes the source itself holds beyond the audio data (file buffers).
    virtual std::size_t overheadBytes() const { return 0; }
};

class MemorySource final : public ByteSource
{
public:
    MemorySource(const void* data, std::size_t length);
    std::size_t read(void* out, std::size_t bytes) override;
    bool seek(std::int64_t offset, int whence) override;
    std::int64_t tell() const override { return mPosition; }
    std::int64_t size() const override { return static_cast<std::int64_t>(mLength); }

private:
    const unsigned char* mData;
    std::size_t mLength;
    std::int64_t mPosition = 0;
};

class FileSource final : public ByteSource
{
public:
    // Empty pointer when the file cannot be opened; result says why.
    static std::unique_ptr<FileSource> open(const std::string& path, AudioResult& result);
    ~FileSource() override;
    std::size_t read(void* out, std::size_t bytes) override;
    bool seek(std::int64_t offset, int whence) override;
    std::int64_t tell() const override;
    std::int64_t size() const override { return mSize; }
    std::size_t overheadBytes() const override { return BUFSIZ; }

private:
    FileSource(std::FILE* file, std::int64_t size) : mFile(file), mSize(size) {}
    std::FILE* mFile;
    std::int64_t mSize;
};

class AudioDecoder
{
public:
    virtual ~AudioDecoder() = default;

    int sampleRate() const { return mSampleRate; }
    int channels() const { return mChannels; }
    // Frames in the whole sound, -1 when the decoder cannot tell.
    std::int64_t totalFrames() const { return mTotalFrames; }

    // Decodes up to `frames` frames into `out` (frames × channels values).
    // Returns the frames decoded, 0 at the end, -1 on corrupt data.
    virtual std::int64_t read(std::int16_t* out, std::int64_t frames) = 0;
    // Goes back to the first frame; false when the source cannot.
    virtual bool rewind() = 0;
    // Bytes the decoder holds for its own work, and for reading its file.
    virtual std::size_t codecBytes() const = 0;
    virtual std::size_t fileBytes() const = 0;

protected:
    int mSampleRate = 0;
    int mChannels = 0;
    std::int64_t mTotalFrames = -1;
};

// Limits every decoder enforces on what it accepts.
inline constexpr int kMinSampleRate = 1000;
inline constexpr int kMaxSampleRate = 192000;
inline constexpr int kMaxSourceChannels = 2;
// Longest sound decoded into memory, in seconds of audio.
inline constexpr std::int64_t kMaxDecodedSeconds = 600;

// Recognises the format from the first bytes ("RIFF"/"WAVE" or "OggS").
AudioResult openDecoder(std::unique_ptr<ByteSource> source, std::unique_ptr<AudioDecoder>& out);

AudioResult openWavDecoder(std::unique_ptr<ByteSource> source, std::unique_ptr<AudioDecoder>& out);
AudioResult openVorbisDecoder(std::unique_ptr<ByteSource> source, std::unique_ptr<AudioDecoder>& out);

// Whole sound into memory: interleaved frames, at most kMaxDecodedSeconds.
struct DecodedPcm
{
    int sampleRate = 0;
    int channels = 0;
    std::vector<std::int16_t> samples;
};

AudioResult decodeAll(const void* data, std::size_t length, DecodedPcm& out);

} // namespace Kestovar::Host::detail

/*
 * Supplies bytes from memory or a file and turns them into 16-bit PCM. openDecoder recognises the
 * container by its first bytes and hands the source to the WAV or Vorbis decoder. decodeAll pulls
 * a whole sound through that decoder in chunks, while streams keep the decoder and read from it
 * during playback. Both sources keep to the same seek rules, so decoders needn't know which one
 * they have.
 */
#include "audio/detail/AudioDecoder.h"

#include "AtomicFile.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>

namespace Kestovar::Host::detail
{

// Keeps a pointer, not a copy, so the data must outlive the source. Null data counts as empty
// whatever the length.
MemorySource::MemorySource(const void* data, std::size_t length)
    : mData(static_cast<const unsigned char*>(data)), mLength(data ? length : 0)
{
}

std::size_t MemorySource::read(void* out, std::size_t bytes)
{
    // seek() and read() keep the position between 0 and mLength, so this subtraction can't wrap.
    const std::size_t left = mLength - static_cast<std::size_t>(mPosition);
    const std::size_t n = std::min(bytes, left);
    if (n > 0)
    {
        std::memcpy(out, mData + mPosition, n);
        mPosition += static_cast<std::int64_t>(n);
    }
    return n;
}

// Any whence other than SEEK_CUR or SEEK_END counts from the start. With 100 bytes, -10 from the
// end gives 90; 100 itself is allowed and 101 is refused. A refused seek leaves the position
// alone.
bool MemorySource::seek(std::int64_t offset, int whence)
{
    std::int64_t base = 0;
    if (whence == SEEK_CUR)
    {
        base = mPosition;
    }
    else if (whence == SEEK_END)
    {
        base = static_cast<std::int64_t>(mLength);
    }
    const std::int64_t target = base + offset;
    if (target < 0 || target > static_cast<std::int64_t>(mLength))
    {
        return false;
    }
    mPosition = target;
    return true;
}

std::unique_ptr<FileSource> FileSource::open(const std::string& path, AudioResult& result)
{
    // Opened without waiting, a regular file only: a named pipe at the
    // name cannot stall the sound.
    std::string error;
    bool missing = false;
    const int fd = openFileForReading(path, error, {}, &missing);
    std::FILE* file = fd >= 0 ? ::fdopen(fd, "rb") : nullptr;
    if (!file)
    {
        // fdopen takes over the descriptor only when it succeeds, so after a failure it must be
        // closed here.
        if (fd >= 0)
            ::close(fd);
        result = missing ? AudioResult::FileNotFound : AudioResult::FileUnreadable;
        return nullptr;
    }
    // Stays -1 if seeking to the end fails, so the check below catches that case together with a
    // failing ftell.
    std::int64_t size = -1;
    if (std::fseek(file, 0, SEEK_END) == 0)
    {
        size = std::ftell(file);
    }
    if (size < 0 || std::fseek(file, 0, SEEK_SET) != 0)
    {
        std::fclose(file);
        result = AudioResult::FileUnreadable;
        return nullptr;
    }
    result = AudioResult::Ok;
    return std::unique_ptr<FileSource>(new FileSource(file, size));
}

FileSource::~FileSource()
{
    std::fclose(mFile);
}

std::size_t FileSource::read(void* out, std::size_t bytes)
{
    return std::fread(out, 1, bytes, mFile);
}

bool FileSource::seek(std::int64_t offset, int whence)
{
    std::int64_t base = 0;
    if (whence == SEEK_CUR)
    {
        base = tell();
    }
    else if (whence == SEEK_END)
    {
        base = mSize;
    }
    const std::int64_t target = base + offset;
    if (target < 0 || target > mSize)
    {
        return false;
    }
    return std::fseek(mFile, static_cast<long>(target), SEEK_SET) == 0;
}

std::int64_t FileSource::tell() const
{
    return std::ftell(mFile);
}

AudioResult openDecoder(std::unique_ptr<ByteSource> source, std::unique_ptr<AudioDecoder>& out)
{
    char magic[12] = {};
    const std::size_t got = source->read(magic, sizeof(magic));
    // The decoder expects to read from byte 0, so the probe must be undone first.
    if (!source->seek(0, SEEK_SET))
    {
        return AudioResult::FileUnreadable;
    }
    if (got >= 12 && std::memcmp(magic, "RIFF", 4) == 0 && std::memcmp(magic + 8, "WAVE", 4) == 0)
    {
        return openWavDecoder(std::move(source), out);
    }
    if (got >= 4 && std::memcmp(magic, "OggS", 4) == 0)
    {
        return openVorbisDecoder(std::move(source), out);
    }
    return AudioResult::BadFormat;
}

AudioResult decodeAll(const void* data, std::size_t length, DecodedPcm& out)
{
    if (!data || length == 0)
    {
        return AudioResult::InvalidParameter;
    }
    std::unique_ptr<AudioDecoder> decoder;
    const AudioResult opened = openDecoder(std::make_unique<MemorySource>(data, length), decoder);
    if (opened != AudioResult::Ok)
    {
        return opened;
    }
    // The length is checked twice: here against what the decoder announces, and in the loop
    // against what it delivers, because a total can be unknown.
    const std::int64_t limit = kMaxDecodedSeconds * decoder->sampleRate();
    if (decoder->totalFrames() > limit)
    {
        return AudioResult::TooLarge;
    }
    const int channels = decoder->channels();
    std::vector<std::int16_t> samples;
    if (decoder->totalFrames() > 0)
    {
        samples.reserve(static_cast<std::size_t>(decoder->totalFrames() * channels));
    }
    std::int64_t frames = 0;
    std::vector<std::int16_t> chunk(4096 * static_cast<std::size_t>(channels));
    for (;;)
    {
        const std::int64_t n = decoder->read(chunk.data(), 4096);
        if (n < 0)
        {
            return AudioResult::BadFormat;
        }
        if (n == 0)
        {
            break;
        }
        frames += n;
        if (frames > limit)
        {
            return AudioResult::TooLarge;
        }
        // Only the n frames just read are copied; the rest of the chunk may hold older samples.
        samples.insert(samples.end(), chunk.begin(), chunk.begin() + n * channels);
    }
    // Refusing an empty sound guarantees at least one frame, which the mixer needs when it wraps a
    // looping position by the length.
    if (frames == 0)
    {
        return AudioResult::BadFormat;
    }
    samples.shrink_to_fit();
    // Written only after everything has decoded, so a failed call leaves out untouched.
    out.sampleRate = decoder->sampleRate();
    out.channels = channels;
    out.samples = std::move(samples);
    return AudioResult::Ok;
}

} // namespace Kestovar::Host::detail

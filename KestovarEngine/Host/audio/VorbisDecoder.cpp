// Ogg Vorbis through libvorbisfile, reading from any ByteSource.

#include "audio/detail/AudioDecoder.h"

#include <vorbis/vorbisfile.h>

#include <bit>

namespace Kestovar::Host::detail
{

namespace
{

std::size_t readCallback(void* out, std::size_t size, std::size_t count, void* source)
{
    if (size == 0)
    {
        return 0;
    }
    return static_cast<ByteSource*>(source)->read(out, size * count) / size;
}

int seekCallback(void* source, ogg_int64_t offset, int whence)
{
    return static_cast<ByteSource*>(source)->seek(offset, whence) ? 0 : -1;
}

long tellCallback(void* source)
{
    return static_cast<long>(static_cast<ByteSource*>(source)->tell());
}

// The source belongs to the decoder, which frees it itself.
int closeCallback(void*)
{
    return 0;
}

// Rough size of libvorbis's decoder state, for the memory report.
constexpr std::size_t kCodecStateBytes = 64 * 1024;

class VorbisDecoder final : public AudioDecoder
{
public:
    explicit VorbisDecoder(std::unique_ptr<ByteSource> source) : mSource(std::move(source)) {}

    ~VorbisDecoder() override
    {
        if (mOpen)
        {
            ov_clear(&mFile);
        }
    }

    AudioResult open()
    {
        const ov_callbacks callbacks = {readCallback, seekCallback, closeCallback, tellCallback};
        if (ov_open_callbacks(mSource.get(), &mFile, nullptr, 0, callbacks) != 0)
        {
            return AudioResult::BadFormat;
        }
        mOpen = true;
        // The first link's format (the current link may not be known yet).
        const vorbis_info* info = ov_info(&mFile, 0);
        if (!info || info->channels < 1 || info->rate < kMinSampleRate || info->rate > kMaxSampleRate)
        {
            return AudioResult::BadFormat;
        }
        if (info->channels > kMaxSourceChannels)
        {
            return AudioResult::UnsupportedFormat;
        }
        mSampleRate = static_cast<int>(info->rate);
        mChannels = info->channels;
        // A chained file plays the links that keep the first link's format; the
        // first link that changes it ends the sound, for samples and streams
        // alike, and the length is the length of what plays.
        const long links = ov_streams(&mFile);
        mPlayableLinks = 1;
        while (mPlayableLinks < links)
        {
            const vorbis_info* next = ov_info(&mFile, mPlayableLinks);
            if (!next || next->channels != mChannels || next->rate != info->rate)
            {
                break;
            }
            ++mPlayableLinks;
        }
        mTotalFrames = 0;
        for (int link = 0; link < mPlayableLinks; ++link)
        {
            const ogg_int64_t frames = ov_pcm_total(&mFile, link);
            if (frames < 0)
            {
                mTotalFrames = -1;
                break;
            }
            mTotalFrames += frames;
        }
        if (mPlayableLinks < links)
        {
            // The sound ends after the frames of the playable links (the link
            // number ov_read reports can lag behind at the start, so the frame
            // count is what tells). Without known lengths it cannot be told.
            if (mTotalFrames < 0)
            {
                return AudioResult::UnsupportedFormat;
            }
            mEndFrame = mTotalFrames;
        }
        // Learning a chained file's links can leave the decoder in a later
        // link: start from the first frame.
        if (links > 1 && ov_pcm_seek(&mFile, 0) != 0)
        {
            return AudioResult::BadFormat;
        }
        return AudioResult::Ok;
    }

    std::int64_t read(std::int16_t* out, std::int64_t frames) override
    {
        std::int64_t done = 0;
        int holes = 0;
        while (done < frames && !mFailed)
        {
            std::int64_t want = std::min<std::int64_t>(frames - done, 4096);
            if (mEndFrame >= 0)
            {
                want = std::min(want, mEndFrame - mPosition);
            }
            if (want <= 0)
            {
                break;
            }
            const long wanted = static_cast<long>(want * mChannels * 2);
            const long got = ov_read(&mFile, reinterpret_cast<char*>(out + done * mChannels), wanted,
                                     std::endian::native == std::endian::big ? 1 : 0, 2, 1, nullptr);
            if (got == OV_HOLE && ++holes < 16)
            {
                continue; // a gap in the data: skip it and go on
            }
            if (got < 0)
            {
                mFailed = true;
                break;
            }
            if (got == 0)
            {
                break;
            }
            done += got / (2 * mChannels);
            mPosition += got / (2 * mChannels);
        }
        if (done == 0 && mFailed)
        {
            return -1;
        }
        return done;
    }

    bool rewind() override
    {
        mFailed = false;
        mPosition = 0;
        return ov_pcm_seek(&mFile, 0) == 0;
    }

    std::size_t codecBytes() const override { return kCodecStateBytes; }
    std::size_t fileBytes() const override { return mSource->overheadBytes(); }

private:
    std::unique_ptr<ByteSource> mSource;
    OggVorbis_File mFile{};
    bool mOpen = false;
    bool mFailed = false;
    int mPlayableLinks = 1;
    // Frames handed out since the start, and the frame a format change ends
    // the sound at (-1: the data's own end).
    std::int64_t mPosition = 0;
    std::int64_t mEndFrame = -1;
};

} // namespace

AudioResult openVorbisDecoder(std::unique_ptr<ByteSource> source, std::unique_ptr<AudioDecoder>& out)
{
    auto decoder = std::make_unique<VorbisDecoder>(std::move(source));
    const AudioResult result = decoder->open();
    if (result != AudioResult::Ok)
    {
        return result;
    }
    out = std::move(decoder);
    return AudioResult::Ok;
}

} // namespace Kestovar::Host::detail

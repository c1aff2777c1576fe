/*
 * Mixes the playing voices into interleaved stereo floats and keeps the audio kit's memory counts.
 * mixLocked walks the voices, works out each gain and lets mixVoice resample from decoded PCM or
 * from a stream's sliding window. Methods ending in Locked expect the caller to hold the core's
 * mutex, since voices, groups and stream windows are shared without further protection. The memory
 * counters are atomic and cover the whole process.
 */
#include "audio/detail/AudioCore.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

namespace Kestovar::Host::detail
{

namespace
{

std::atomic<std::size_t> gAllocated{0};
std::atomic<std::size_t> gMaxAllocated{0};

// Maps 16-bit samples to -1 up to just below 1: -32768 gives -1, 16384 gives 0.5.
constexpr float kSampleScale = 1.0f / 32768.0f;

// Drops the voice's references to its sound and group but keeps its generation, which play()
// raises by one when it reuses the slot. Callers must not touch the sound afterwards, as this may
// have been its last owner.
void endVoice(Voice& voice)
{
    voice.active = false;
    voice.sound.reset();
    voice.group.reset();
}

void sampleFrame(const SoundData& sound, std::int64_t index, float& left, float& right)
{
    if (sound.channels == 1)
    {
        left = right = sound.pcm[static_cast<std::size_t>(index)] * kSampleScale;
    }
    else
    {
        left = sound.pcm[static_cast<std::size_t>(index) * 2] * kSampleScale;
        right = sound.pcm[static_cast<std::size_t>(index) * 2 + 1] * kSampleScale;
    }
}

// Adds one voice into `out`, resampling linearly; ends the voice when a
// sound that does not loop runs out.
void mixVoice(Voice& voice, float* out, int frames, int outputRate, float gain)
{
    SoundData& sound = *voice.sound;
    // Source frames to move per output frame: a 22050 Hz voice on a 44100 Hz output steps by 0.5,
    // so each source frame spans two output frames.
    const double step = static_cast<double>(voice.frequency) / outputRate;
    const bool loop = voice.loop == AudioLoopMode::Normal;
    for (int i = 0; i < frames; ++i)
    {
        float l0, r0, l1 = 0.0f, r1 = 0.0f;
        std::int64_t index;
        if (!sound.isStream())
        {
            if (voice.position >= static_cast<double>(sound.frames))
            {
                if (!loop)
                {
                    endVoice(voice);
                    return;
                }
                // fmod keeps the fraction and copes with a step longer than the sound: position
                // 1000.5 in a 1000-frame sound becomes 0.5.
                voice.position = std::fmod(voice.position, static_cast<double>(sound.frames));
            }
            index = static_cast<std::int64_t>(voice.position);
            sampleFrame(sound, index, l0, r0);
            // Past the last frame a looping sound blends towards its first frame, while any other
            // blends towards the zeros set above.
            if (index + 1 < sound.frames)
            {
                sampleFrame(sound, index + 1, l1, r1);
            }
            else if (loop)
            {
                sampleFrame(sound, 0, l1, r1);
            }
        }
        else
        {
            // A stream's position isn't wrapped when it loops; it keeps growing, and streamFrame
            // rewinds the decoder underneath it.
            index = static_cast<std::int64_t>(voice.position);
            if (!sound.streamFrame(index, loop, l0, r0))
            {
                endVoice(voice);
                return;
            }
            if (!sound.streamFrame(index + 1, loop, l1, r1))
            {
                l1 = r1 = 0.0f;
            }
        }
        // Weight of the next frame: at position 10.25 it is 0.25, so samples 0.2 and 0.6 give 0.3.
        const float frac = static_cast<float>(voice.position - static_cast<double>(index));
        out[2 * i] += gain * (l0 + (l1 - l0) * frac);
        out[2 * i + 1] += gain * (r0 + (r1 - r0) * frac);
        voice.position += step;
    }
}

} // namespace

void memoryAdd(std::size_t bytes)
{
    const std::size_t now = gAllocated.fetch_add(bytes) + bytes;
    std::size_t peak = gMaxAllocated.load();
    // A failed exchange reloads peak, so the loop ends once this value is stored or another thread
    // has recorded one at least as high.
    while (now > peak && !gMaxAllocated.compare_exchange_weak(peak, now))
    {
    }
}

void memoryRemove(std::size_t bytes)
{
    gAllocated.fetch_sub(bytes);
}

AudioMemoryStats memoryStatsNow()
{
    return {gAllocated.load(), gMaxAllocated.load()};
}

SoundData::~SoundData()
{
    memoryRemove(countedBytes);
}

// Passes only the difference since the last count to the global total. The destructor later
// removes exactly countedBytes, so call this again whenever the buffers change size.
void SoundData::recount()
{
    const std::size_t now = soundBytes() + streamBytes() + sizeof(SoundData);
    if (now > countedBytes)
    {
        memoryAdd(now - countedBytes);
    }
    else
    {
        memoryRemove(countedBytes - now);
    }
    countedBytes = now;
}

// Empties the window so that frame 0 is the next one read. The voice using the stream must start
// from position 0 as well, because the window can't move backwards.
void SoundData::resetStream()
{
    streamEnded = !stream->rewind();
    windowStart = 0;
    windowFrames = 0;
}

// Slides the window forward until it covers index. With frames 100 to 199 held and 200 requested,
// frame 199 moves to the front, windowStart becomes 199 and the decoder fills the space behind it.
// Returns false once the stream has ended before index.
bool SoundData::streamFrame(std::int64_t index, bool loopStream, float& left, float& right)
{
    while (index >= windowStart + windowFrames)
    {
        if (streamEnded)
        {
            return false;
        }
        // Keep the frame before the one asked for: the resampler may still need it.
        const std::int64_t end = windowStart + windowFrames;
        const std::int64_t keepFrom = std::clamp(index - 1, windowStart, end);
        const std::int64_t keep = end - keepFrom;
        std::memmove(window.data(), window.data() + (keepFrom - windowStart) * channels,
                     static_cast<std::size_t>(keep * channels) * sizeof(std::int16_t));
        windowStart = keepFrom;
        windowFrames = keep;
        std::int16_t* room = window.data() + keep * channels;
        std::int64_t got = stream->read(room, kStreamWindowFrames - keep);
        // Rewinding at the end of data joins the start of the stream directly to its last frame.
        // If the second read also yields nothing, the stream is marked ended, which stops the loop
        // from spinning.
        if (got == 0 && loopStream && stream->rewind())
        {
            got = stream->read(room, kStreamWindowFrames - keep);
        }
        if (got <= 0)
        {
            streamEnded = true;
        }
        else
        {
            windowFrames += got;
        }
    }
    // Frames already dropped from the window can't be fetched again, so they play as silence and
    // the voice stays alive.
    if (index < windowStart)
    {
        left = right = 0.0f;
        return true;
    }
    const std::int16_t* frame = window.data() + (index - windowStart) * channels;
    left = frame[0] * kSampleScale;
    // For mono this is the same sample as the left one; for stereo it is the second.
    right = frame[channels - 1] * kSampleScale;
    return true;
}

AudioCore::AudioCore()
{
    memoryAdd(sizeof(AudioCore));
}

AudioCore::~AudioCore()
{
    memoryRemove(sizeof(AudioCore));
}

void AudioCore::mixLocked(float* out, int frames)
{
    std::fill(out, out + 2 * static_cast<std::size_t>(frames), 0.0f);
    const float masterGain = master->muted ? 0.0f : master->volume;
    for (Voice& voice : voices)
    {
        // A paused voice is skipped, so its position stands still. A muted one is still mixed at
        // gain 0, so it keeps advancing and may end.
        if (!voice.active || voice.paused || voice.group->paused || master->paused)
        {
            continue;
        }
        const float groupGain = voice.group->muted ? 0.0f : voice.group->volume;
        mixVoice(voice, out, frames, format.sampleRate, voice.volume * groupGain * masterGain);
    }
    // Limits the sum, not the single voices: two voices at 0.8 add up to 1.6 and come out as 1.
    for (std::size_t i = 0; i < 2 * static_cast<std::size_t>(frames); ++i)
    {
        out[i] = std::clamp(out[i], -1.0f, 1.0f);
    }
}

void AudioCore::stopSoundLocked(const SoundData* sound)
{
    for (Voice& voice : voices)
    {
        if (voice.active && voice.sound.get() == sound)
        {
            endVoice(voice);
        }
    }
}

// With moveToMaster the voices play on under the master group; otherwise they end.
void AudioCore::stopGroupLocked(const GroupState* group, bool moveToMaster)
{
    for (Voice& voice : voices)
    {
        if (voice.active && voice.group.get() == group)
        {
            if (moveToMaster)
            {
                voice.group = master;
            }
            else
            {
                endVoice(voice);
            }
        }
    }
}

// Finds the voice behind a channel handle. A handle with generation 3 gets null once its slot has
// been reused as generation 4. The pointer is good only while the mutex is held, since close()
// empties the vector.
Voice* AudioCore::voiceLocked(int slot, std::uint32_t generation)
{
    if (slot < 0 || slot >= static_cast<int>(voices.size()))
    {
        return nullptr;
    }
    Voice& voice = voices[static_cast<std::size_t>(slot)];
    return voice.active && voice.generation == generation ? &voice : nullptr;
}

// Plays without a device by mixing into scratch, in blocks of at most 1024 frames: 2500 frames run
// as 1024, 1024 and 452. When the capture buffer is full, mixing goes on so that voices still
// advance and end.
void AudioCore::advanceSilentLocked(std::int64_t frames)
{
    constexpr int kChunk = 1024;
    scratch.resize(2 * kChunk);
    const std::size_t captureLimit = static_cast<std::size_t>(kMaxCapturedSeconds) * format.sampleRate * 2;
    while (frames > 0)
    {
        const int n = static_cast<int>(std::min<std::int64_t>(frames, kChunk));
        mixLocked(scratch.data(), n);
        if (capturing && captured.size() < captureLimit)
        {
            const std::size_t take = std::min<std::size_t>(2 * n, captureLimit - captured.size());
            captured.insert(captured.end(), scratch.begin(), scratch.begin() + static_cast<std::ptrdiff_t>(take));
        }
        frames -= n;
    }
}

AudioMemoryUsage AudioCore::memoryUsageLocked()
{
    AudioMemoryUsage usage;
    std::erase_if(sounds, [](const std::weak_ptr<SoundData>& s) { return s.expired(); });
    std::erase_if(groups, [](const std::weak_ptr<GroupState>& g) { return g.expired(); });
    for (const auto& weak : sounds)
    {
        const auto sound = weak.lock();
        usage.sound += sizeof(SoundData) + sound->soundBytes();
        usage.streamBuffer += sound->streamBytes();
        if (sound->stream)
        {
            usage.codec += sound->stream->codecBytes();
            usage.file += sound->stream->fileBytes();
        }
    }
    usage.system = sizeof(AudioCore);
    // Capacity rather than size, because reserved but unused slots occupy memory too.
    usage.channel = voices.capacity() * sizeof(Voice);
    // The extra one stands for the master group, which createChannelGroup doesn't put in the list.
    usage.channelGroup = (groups.size() + 1) * sizeof(GroupState);
    usage.other = (captured.capacity() + scratch.capacity()) * sizeof(float) +
                  sounds.capacity() * sizeof(std::weak_ptr<SoundData>) +
                  groups.capacity() * sizeof(std::weak_ptr<GroupState>);
    usage.total = usage.system + usage.other + usage.plugins + usage.codec + usage.channel + usage.channelGroup +
                  usage.file + usage.sound + usage.streamBuffer;
    return usage;
}

} // namespace Kestovar::Host::detail

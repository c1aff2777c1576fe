/*
 * Owns the audio core and its output, and creates sounds, streams and groups. init() sizes the
 * voice table and opens a device or falls back to silence; only then do the create calls, update()
 * and pull() work. With a silent output, update() turns elapsed time into mixed frames. State
 * shared with voices and handles sits in the core behind its mutex, which isn't recursive, so
 * methods that call one another release it first.
 */
#include "audio/AudioSystem.h"

#include "audio/AudioChannelGroup.h"
#include "audio/AudioSound.h"
#include "audio/detail/AudioCore.h"
#include "audio/detail/SdlAudioOutput.h"

#include "HostLog.h"

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace Kestovar::Host
{

using detail::AudioCore;
using Lock = std::lock_guard<std::mutex>;

namespace
{

// One flag for the whole process, shared by all systems; it reports whatever setOtherAudioPlaying
// last stored.
std::atomic<bool> gOtherAudioPlaying{false};

// Leaves out sampleRate, the one field setSoftwareFormat lets a caller change.
bool sameFixedFields(const AudioSoftwareFormat& a, const AudioSoftwareFormat& b)
{
    return a.format == b.format && a.outputChannels == b.outputChannels && a.maxInputChannels == b.maxInputChannels &&
           a.resampler == b.resampler && a.bits == b.bits;
}

// The environment is consulted only for Automatic, so an explicit request from the caller wins. An
// unset or unrecognised value leaves the choice Automatic.
AudioOutputChoice chosenOutput(AudioOutputChoice requested)
{
    if (requested != AudioOutputChoice::Automatic)
    {
        return requested;
    }
    const char* setting = std::getenv("KESTOVAR_AUDIO_OUTPUT");
    if (setting && std::strcmp(setting, "silent") == 0)
    {
        return AudioOutputChoice::Silent;
    }
    if (setting && std::strcmp(setting, "device") == 0)
    {
        return AudioOutputChoice::DeviceOnly;
    }
    return AudioOutputChoice::Automatic;
}

bool validLoopMode(AudioLoopMode loop)
{
    return loop == AudioLoopMode::Off || loop == AudioLoopMode::Normal;
}

} // namespace

AudioSystem::AudioSystem() : mCore(std::make_shared<AudioCore>()) {}

AudioSystem::~AudioSystem()
{
    close();
}

AudioResult AudioSystem::init(int maxChannels, AudioOutputChoice output)
{
    {
        Lock lock(mCore->mutex);
        if (mCore->initialized)
        {
            return AudioResult::AlreadyInitialized;
        }
        if (maxChannels < 1 || maxChannels > kAudioMaxChannels)
        {
            return AudioResult::InvalidParameter;
        }
        // Must be done before openOutput(), which reads the output choice. The table keeps this
        // size until close(), and channels refer to voices by their index in it.
        mCore->voices.assign(static_cast<std::size_t>(maxChannels), detail::Voice{});
        mCore->outputChoice = chosenOutput(output);
    }
    // Called between two locked sections because openOutput() takes the same mutex itself.
    const AudioResult opened = openOutput();
    Lock lock(mCore->mutex);
    if (opened != AudioResult::Ok)
    {
        // Leaves the system uninitialised with no voices, so init() can be tried again.
        mCore->voices.clear();
        return opened;
    }
    mCore->initialized = true;
    return AudioResult::Ok;
}

void AudioSystem::close()
{
    // The device was opened with a reference to the core, so it goes before the voices are torn
    // down.
    closeDevice();
    Lock lock(mCore->mutex);
    for (detail::Voice& voice : mCore->voices)
    {
        voice = detail::Voice{};
    }
    // Old channel handles now fail, since their slot lies outside the empty table. The software
    // format is kept, so a later init() uses the same mix rate.
    mCore->voices.clear();
    mCore->outputKind = AudioOutputKind::None;
    mCore->driverName.clear();
    mCore->pendingFrames = 0.0;
    mCore->initialized = false;
}

bool AudioSystem::isInitialized() const
{
    Lock lock(mCore->mutex);
    return mCore->initialized;
}

// Opens the device without holding the mutex and locks again only to record the outcome. A failed
// device is an error for DeviceOnly; Automatic continues with the silent output and returns Ok.
AudioResult AudioSystem::openOutput()
{
    AudioOutputChoice choice;
    int rate;
    {
        Lock lock(mCore->mutex);
        choice = mCore->outputChoice;
        rate = mCore->format.sampleRate;
    }
    std::unique_ptr<detail::SdlAudioOutput> device;
    if (choice != AudioOutputChoice::Silent)
    {
        std::string error;
        device = detail::SdlAudioOutput::open(*mCore, rate, error);
        if (!device && choice == AudioOutputChoice::DeviceOnly)
        {
            return AudioResult::OutputUnavailable;
        }
        // Said once per run: the sound system may be opened again later
        // (a hand-over to the sibling game, a language change).
        static std::atomic<bool> told{false};
        // exchange returns the old value, so even two systems failing at the same moment print one
        // notice.
        if (!device && !told.exchange(true))
        {
            hostNotice("sound:      no sound device (" + (error.empty() ? std::string("none found") : error) +
                       "); playing silently");
        }
    }
    Lock lock(mCore->mutex);
    // A leftover fraction of a frame belongs to the previous output and its rate.
    mCore->pendingFrames = 0.0;
    if (device)
    {
        mCore->outputKind = AudioOutputKind::Device;
        mCore->driverName = device->driverName();
        mDevice = std::move(device);
    }
    else
    {
        mCore->outputKind = AudioOutputKind::Silent;
        mCore->driverName = "silent";
    }
    return AudioResult::Ok;
}

void AudioSystem::closeDevice()
{
    mDevice.reset();
}

AudioResult AudioSystem::getSoftwareFormat(AudioSoftwareFormat& format) const
{
    Lock lock(mCore->mutex);
    format = mCore->format;
    return AudioResult::Ok;
}

AudioResult AudioSystem::setSoftwareFormat(const AudioSoftwareFormat& format)
{
    bool reopen;
    {
        Lock lock(mCore->mutex);
        if (format.sampleRate < kMinMixRate || format.sampleRate > kMaxMixRate ||
            !sameFixedFields(format, mCore->format))
        {
            return AudioResult::InvalidParameter;
        }
        // Asking for the current rate returns early, so a running device isn't interrupted for
        // nothing.
        if (format.sampleRate == mCore->format.sampleRate)
        {
            return AudioResult::Ok;
        }
        // Stored before reopening because openOutput() reads the rate from here.
        mCore->format.sampleRate = format.sampleRate;
        // Only a device is tied to the rate it was opened with. Silent mixing reads the rate
        // afresh each time, and an uninitialised system picks it up in init().
        reopen = mCore->initialized && mCore->outputKind == AudioOutputKind::Device;
    }
    if (!reopen)
    {
        return AudioResult::Ok;
    }
    closeDevice();
    const AudioResult opened = openOutput();
    if (opened != AudioResult::Ok)
    {
        // Only a device-only system gets here: it has no output until init again.
        Lock lock(mCore->mutex);
        mCore->outputKind = AudioOutputKind::None;
        mCore->initialized = false;
    }
    return opened;
}

AudioResult AudioSystem::update(float elapsedSeconds)
{
    Lock lock(mCore->mutex);
    if (!mCore->initialized)
    {
        return AudioResult::NotInitialized;
    }
    if (!std::isfinite(elapsedSeconds) || elapsedSeconds < 0.0f)
    {
        return AudioResult::InvalidParameter;
    }
    // With a device the elapsed time is only checked, not used to move the voices.
    if (mCore->outputKind == AudioOutputKind::Silent)
    {
        // The fraction is carried over so that no time is lost to rounding. At 44100 Hz, calls of
        // 0.0625 s are worth 2756.25 frames: three calls mix 2756 and the fourth 2757. One call
        // counts for at most a second, so a long stall isn't played back in full.
        mCore->pendingFrames += std::min(elapsedSeconds, 1.0f) * static_cast<double>(mCore->format.sampleRate);
        const double whole = std::floor(mCore->pendingFrames);
        mCore->pendingFrames -= whole;
        mCore->advanceSilentLocked(static_cast<std::int64_t>(whole));
    }
    return AudioResult::Ok;
}

AudioResult AudioSystem::createChannelGroup(const std::string& name, std::shared_ptr<AudioChannelGroup>& out)
{
    Lock lock(mCore->mutex);
    if (!mCore->initialized)
    {
        return AudioResult::NotInitialized;
    }
    auto state = std::make_shared<detail::GroupState>();
    state->name = name;
    // The core's list holds the state weakly; the group object and the voices in it keep it alive.
    mCore->groups.push_back(state);
    out.reset(new AudioChannelGroup(mCore, std::move(state), name));
    return AudioResult::Ok;
}

AudioResult AudioSystem::createSound(const void* data, std::size_t length, AudioLoopMode loop,
                                     std::unique_ptr<AudioSound>& out)
{
    if (!isInitialized())
    {
        return AudioResult::NotInitialized;
    }
    if (!validLoopMode(loop))
    {
        return AudioResult::InvalidParameter;
    }
    detail::DecodedPcm pcm;
    // Decoding runs without the mutex, so a long sound doesn't hold up the mixing of others.
    const AudioResult decoded = detail::decodeAll(data, length, pcm);
    if (decoded != AudioResult::Ok)
    {
        return decoded;
    }
    auto sound = std::make_shared<detail::SoundData>();
    sound->sampleRate = pcm.sampleRate;
    sound->channels = pcm.channels;
    sound->loop = loop;
    // Samples are interleaved, so 88200 stereo samples make 44100 frames.
    sound->frames = static_cast<std::int64_t>(pcm.samples.size()) / pcm.channels;
    sound->pcm = std::move(pcm.samples);
    // Must follow the move of the samples, or their bytes would be missing from the memory count.
    sound->recount();
    Lock lock(mCore->mutex);
    mCore->sounds.push_back(sound);
    out.reset(new AudioSound(mCore, std::move(sound)));
    return AudioResult::Ok;
}

AudioResult AudioSystem::createStream(const std::string& path, AudioLoopMode loop, std::unique_ptr<AudioSound>& out)
{
    if (!isInitialized())
    {
        return AudioResult::NotInitialized;
    }
    if (!validLoopMode(loop) || path.empty())
    {
        return AudioResult::InvalidParameter;
    }
    AudioResult result = AudioResult::Ok;
    auto file = detail::FileSource::open(path, result);
    if (!file)
    {
        return result;
    }
    std::unique_ptr<detail::AudioDecoder> decoder;
    result = detail::openDecoder(std::move(file), decoder);
    if (result != AudioResult::Ok)
    {
        return result;
    }
    auto sound = std::make_shared<detail::SoundData>();
    sound->sampleRate = decoder->sampleRate();
    sound->channels = decoder->channels();
    sound->loop = loop;
    // Negative when the decoder doesn't know its length; getLength() then fails, but the stream
    // still plays.
    sound->frames = decoder->totalFrames();
    sound->stream = std::move(decoder);
    // streamFrame fills up to kStreamWindowFrames frames in place and doesn't grow the buffer, so
    // it must have its full size before the first play.
    sound->window.assign(static_cast<std::size_t>(detail::kStreamWindowFrames * sound->channels), 0);
    sound->recount();
    Lock lock(mCore->mutex);
    mCore->sounds.push_back(sound);
    out.reset(new AudioSound(mCore, std::move(sound)));
    return AudioResult::Ok;
}

AudioResult AudioSystem::otherAudioIsPlaying(bool& playing) const
{
    playing = gOtherAudioPlaying.load();
    return AudioResult::Ok;
}

void AudioSystem::setOtherAudioPlaying(bool playing)
{
    gOtherAudioPlaying.store(playing);
}

AudioResult AudioSystem::getMemoryUsage(AudioMemoryUsage& usage) const
{
    Lock lock(mCore->mutex);
    usage = mCore->memoryUsageLocked();
    return AudioResult::Ok;
}

// Counts for the whole process, not for one system, which is why no core or lock is needed.
AudioMemoryStats AudioSystem::memoryStats()
{
    return detail::memoryStatsNow();
}

AudioOutputKind AudioSystem::outputKind() const
{
    Lock lock(mCore->mutex);
    return mCore->outputKind;
}

std::string AudioSystem::outputDriverName() const
{
    Lock lock(mCore->mutex);
    return mCore->driverName;
}

// Mixes directly into the caller's buffer, which needs room for 2 * frames floats. This moves the
// voices on just as update() does, so using both advances them twice. The result isn't added to
// the capture buffer.
AudioResult AudioSystem::pull(float* out, int frames)
{
    Lock lock(mCore->mutex);
    if (!mCore->initialized)
    {
        return AudioResult::NotInitialized;
    }
    if (mCore->outputKind != AudioOutputKind::Silent)
    {
        return AudioResult::WrongOutput;
    }
    if (!out || frames < 0)
    {
        return AudioResult::InvalidParameter;
    }
    mCore->mixLocked(out, frames);
    return AudioResult::Ok;
}

void AudioSystem::setCapture(bool on)
{
    Lock lock(mCore->mutex);
    // Switching off only stops collecting; what was captured stays until takeCaptured().
    mCore->capturing = on;
}

std::vector<float> AudioSystem::takeCaptured()
{
    Lock lock(mCore->mutex);
    std::vector<float> taken;
    // Hands the buffer over without copying and leaves an empty one, so the capture limit starts
    // afresh.
    taken.swap(mCore->captured);
    return taken;
}

} // namespace Kestovar::Host

// Life cycle, the audio system and its channel groups, volumes and memory.

#include "Sound/SoundManager.h"

#include "Containers/MemberCallback.h"
#include "IO/FileManager.h"
#include "Utilities/Logger.h"

#include <cmath>

namespace Kestovar
{

using Host::AudioResult;

// Null until the first getInstancePtr and again after teardown, so code that reads it directly has
// to test it.
SoundManager* SoundManager::sInstance = nullptr;

namespace
{

constexpr unsigned kRequiredAudioKitVersion = 0x43600;
// Handed to the audio system's init as its number of channels.
constexpr int kChannelCount = 64;

// 0 to 1; anything at or below 0 (and NaN) is 0.
float clampVolume(float volume)
{
    // NaN fails every comparison, so the negated test catches it where volume <= 0 would let it
    // through.
    if (!(volume > 0.0f))
    {
        return 0.0f;
    }
    return volume > 1.0f ? 1.0f : volume;
}

// The format needs exactly one %s, which receives the result's text.
void logError(const char* format, AudioResult result)
{
    Logger::printf("Kestovar", Logger::Error, format, Host::audioResultText(result));
}

} // namespace

// Creates the manager on first use but does not start audio; init must follow, also when this is
// called again after teardown.
SoundManager* SoundManager::getInstancePtr()
{
    if (!sInstance)
    {
        sInstance = new SoundManager();
    }
    return sInstance;
}

void SoundManager::teardown()
{
    delete sInstance;
    sInstance = nullptr;
}

SoundManager::SoundManager() = default;

// Takes things down in order of dependence: first the playing channels stop, then the sounds are
// released, then the groups, and the system closes last. Closing the system earlier would pull it
// away from sounds and groups that still belong to it.
SoundManager::~SoundManager()
{
    for (const auto* group : {&mVoiceGroup, &mSfxGroup, &mMusicGroup})
    {
        if (*group)
        {
            (*group)->stop();
        }
    }
    unloadAllSounds();
    // Null if init was not called or failed early; there is then nothing to close.
    if (mSystem)
    {
        stopMusic();
        mSfxGroup.reset();
        mVoiceGroup.reset();
        mMusicGroup.reset();
        mSystem->close();
        mSystem.reset();
    }
}

// Brings up the audio system, creates the three channel groups and requests the sound list. A
// version or start failure leaves mSystem null, and the volume setters then merely store their
// values. A failed sample rate is logged and start-up goes on.
void SoundManager::init(const std::string& soundListPath, unsigned int sampleRate)
{
    mSystem = std::make_unique<Host::AudioSystem>();
    const unsigned version = Host::AudioSystem::version();
    if (version < kRequiredAudioKitVersion)
    {
        Logger::printf("Kestovar", Logger::Error,
                       "ERROR You are using an old version of FMOD %08x.  This program requires %08x\n", version,
                       kRequiredAudioKitVersion);
        // Dropping the system makes update and the other users see that there is no audio.
        mSystem.reset();
        return;
    }
    AudioResult result = mSystem->init(kChannelCount);
    if (result != AudioResult::Ok)
    {
        logError("ERROR initializing FMOD sound system! [%s]\n", result);
        mSystem.reset();
        return;
    }

    Host::AudioSoftwareFormat format;
    mSystem->getSoftwareFormat(format);
    Logger::printf("Kestovar", Logger::Debug,
                   "sampleRate[%d]  format[%d]  outChannels[%d] inputChannels[%d] resampleMethod[%d] bits[%d]\n",
                   format.sampleRate, static_cast<int>(format.format), format.outputChannels, format.maxInputChannels,
                   static_cast<int>(format.resampler), format.bits);
    // Changes the sample rate alone and passes the other values back as they were read.
    format.sampleRate = static_cast<int>(sampleRate);
    result = mSystem->setSoftwareFormat(format);
    if (result != AudioResult::Ok)
    {
        logError("ERROR setting the mixer's sample rate! [%s]\n", result);
    }

    struct GroupToMake
    {
        const char* name;
        std::shared_ptr<Host::AudioChannelGroup>* group;
        const char* error;
    };
    const GroupToMake groups[] = {
        {"SFX", &mSfxGroup, "ERROR creating channel group for SFX! [%s]\n"},
        {"VOICE", &mVoiceGroup, "ERROR creating channel group for VOICES! [%s]\n"},
        {"MUSIC", &mMusicGroup, "ERROR creating channel group for MUSIC! [%s]\n"},
    };
    // Stops at the first group that fails: the groups made before it remain, but no volumes are
    // applied and the sound list is not read.
    for (const GroupToMake& make : groups)
    {
        result = mSystem->createChannelGroup(make.name, *make.group);
        if (result != AudioResult::Ok)
        {
            logError(make.error, result);
            return;
        }
    }
    // Volumes set before init (the player's settings) apply from the start.
    mSfxGroup->setVolume(mSoundVolume);
    mVoiceGroup->setVolume(mVoiceVolume);
    mMusicGroup->setVolume(mMusicVolume);

    // The groups are filled through _soundListRead, so callers should not count on them when init
    // returns. The callback is given this object, which must still exist when it runs.
    FileManager::getInstancePtr()->readFile(
        soundListPath, SharedPtr<Callback>(new MemberCallback<SoundManager>(this, &SoundManager::_soundListRead)),
        PropertyList(), FileManager::PLATFORM_TAGGED);
}

void SoundManager::update(float dt)
{
    if (mSystem)
    {
        // A negative, infinite or NaN step is passed on as 0, so the system is still updated but
        // no time goes by.
        mSystem->update(std::isfinite(dt) && dt > 0.0f ? dt : 0.0f);
    }
}

// Sets the voices to the same volume too. A separate voice volume must therefore be set
// afterwards: 0.3 for voices followed by 0.8 here leaves both at 0.8.
void SoundManager::setSoundVolume(float volume)
{
    mSoundVolume = clampVolume(volume);
    if (mSfxGroup)
    {
        mSfxGroup->setVolume(mSoundVolume);
    }
    setVoiceVolume(volume);
}

void SoundManager::setVoiceVolume(float volume)
{
    // Stored even when the group does not exist yet, so that init can apply it.
    mVoiceVolume = clampVolume(volume);
    if (mVoiceGroup)
    {
        mVoiceGroup->setVolume(mVoiceVolume);
    }
}

void SoundManager::setMusicVolume(float volume)
{
    mMusicVolume = clampVolume(volume);
    if (mMusicGroup)
    {
        mMusicGroup->setVolume(mMusicVolume);
    }
}

void SoundManager::setAllPaused(bool paused)
{
    for (const auto* group : {&mSfxGroup, &mVoiceGroup, &mMusicGroup})
    {
        // Groups are null before init and are skipped; the pause is then not remembered.
        if (*group)
        {
            (*group)->setPaused(paused);
        }
    }
}

// Values other than voice and music give the effects group. The pointer behind the reference is
// null until init has made the group.
const std::shared_ptr<Host::AudioChannelGroup>& SoundManager::getChannelGroup(int which) const
{
    switch (which)
    {
        case GroupVoice: return mVoiceGroup;
        case GroupMusic: return mMusicGroup;
        default: return mSfxGroup;
    }
}

// Releases the sounds of one group but keeps its entries. Without force the choice is all or
// nothing: a group marked to stay in memory, or one with a single sound still in use, is left
// whole. With force both checks are skipped.
void SoundManager::freeGroup(int group, bool force)
{
    const auto found = mSoundGroups.find(static_cast<unsigned>(group));
    // The sign is tested as well because -1 becomes a huge unsigned key, which could match an
    // entry.
    if (group < 0 || found == mSoundGroups.end())
    {
        Logger::printf("Kestovar", Logger::Debug, "SoundManager::freeGroup( %d ) ERROR -> group does not exist.\n",
                       group);
        return;
    }
    if (!force)
    {
        if (mAlwaysInMemoryGroups.count(static_cast<unsigned>(group)))
        {
            Logger::printf(
                "Kestovar", Logger::Debug,
                "SoundManager::freeGroup() -- sound group %d is set to always stay in memory, skipping it!\n", group);
            return;
        }
        for (const SoundInfo& info : found->second.mSounds)
        {
            // The entry itself accounts for one reference, so 2 or more means someone else holds
            // the resource.
            if (info.mResource.getReferenceCount() > 1)
            {
                return; // an instance still plays it
            }
        }
    }
    Logger::printf("Kestovar", Logger::Debug, "SoundManager::freeGroup() ==> removing group [%d] from memory...\n",
                   group);
    int index = 0;
    for (SoundInfo& info : found->second.mSounds)
    {
        Logger::printf("Kestovar", Logger::Debug, "  -> sound index [%d] removed\n", index++);
        // Gives up just this reference. After a forced call, a resource that is still held
        // elsewhere lives on until its last holder lets go.
        info.mResource = SharedPtr<SoundResource>();
    }
}

void SoundManager::optimize(bool force)
{
    // The ids are copied first, so the loop does not depend on what freeGroup does to the map.
    std::vector<unsigned> ids;
    for (const auto& entry : mSoundGroups)
    {
        ids.push_back(entry.first);
    }
    for (unsigned id : ids)
    {
        freeGroup(static_cast<int>(id), force);
    }
    // Sounds from single files are judged one at a time, and force does not apply to them: one
    // with another holder stays, an empty entry is passed over.
    for (SoundInfo& info : mFileSounds)
    {
        if (info.mResource.getReferenceCount() == 1)
        {
            info.mResource = SharedPtr<SoundResource>();
        }
    }
}

// Removes the entries as well, unlike freeGroup, so the groups are unknown afterwards. The music
// groups are kept.
void SoundManager::unloadAllSounds()
{
    mSoundGroups.clear();
    mAlwaysInMemoryGroups.clear();
    mFileSounds.clear();
}

void SoundManager::debugLogMemory()
{
    // These totals are read without an instance, so they are logged even when there is no audio
    // system.
    const Host::AudioMemoryStats stats = Host::AudioSystem::memoryStats();
    Logger::printf("Kestovar", Logger::Debug,
                   "SoundManager::debugLogMemory--- allocated[%d]bytes, max allocated[%d]bytes\n",
                   static_cast<int>(stats.allocated), static_cast<int>(stats.maxAllocated));
    if (!mSystem)
    {
        return;
    }
    Host::AudioMemoryUsage usage;
    const AudioResult result = mSystem->getMemoryUsage(usage);
    if (result != AudioResult::Ok)
    {
        logError("ERROR reading the audio memory figures! [%s]\n", result);
        return;
    }
    // Pairs each label with its figure; every format has one %d, which is why the byte counts are
    // cast to int below.
    const struct
    {
        const char* format;
        std::size_t bytes;
    } lines[] = {
        {"SYSTEM\t%d\n", usage.system}, {"OTHER\t%d\n", usage.other},     {"PLUGINS\t%d\n", usage.plugins},
        {"CODEC\t%d\n", usage.codec},   {"CHANNEL\t%d\n", usage.channel}, {"CHANNEL GROUP\t%d\n", usage.channelGroup},
        {"FILE\t%d\n", usage.file},     {"SOUND\t%d\n", usage.sound},     {"STREAM BUFFER\t%d\n", usage.streamBuffer},
        {"TOTAL\t%d\n", usage.total},
    };
    Logger::printf("Kestovar", Logger::Debug, "---------------------------\n");
    Logger::printf("Kestovar", Logger::Debug, "NAME\tBYTES:\n");
    Logger::printf("Kestovar", Logger::Debug, "---------------------------\n");
    for (const auto& line : lines)
    {
        Logger::printf("Kestovar", Logger::Debug, line.format, static_cast<int>(line.bytes));
    }
    Logger::printf("Kestovar", Logger::Debug, "---------------------------\n");
}

void SoundManager::subtitlePlayed(const std::string& key, float seconds)
{
    if (mSubtitleCallback)
    {
        // Lives on the stack for the length of the call, so a callback must copy what it wants to
        // keep.
        SubtitlePlayedParameters params{key, seconds};
        mSubtitleCallback->invoke(&params);
    }
}

// Null for a negative or unknown group. The pointer leads into the map and is no longer valid
// after unloadAllSounds.
const SoundManager::SoundGroup* SoundManager::getSoundGroup(int group) const
{
    const auto found = mSoundGroups.find(static_cast<unsigned>(group));
    return group < 0 || found == mSoundGroups.end() ? nullptr : &found->second;
}

const SoundManager::MusicGroup* SoundManager::getMusicGroup(int group) const
{
    const auto found = mMusicGroups.find(static_cast<unsigned>(group));
    return group < 0 || found == mMusicGroups.end() ? nullptr : &found->second;
}

// Counts entries, including those whose resource was freed; an unknown group gives 0.
int SoundManager::soundCountForGroup(int group) const
{
    const SoundGroup* found = getSoundGroup(group);
    return found ? static_cast<int>(found->mSounds.size()) : 0;
}

// Returns the same number as soundCountForGroup, whether or not the sounds are playing or loaded.
int SoundManager::getLiveTracksInSoundGroup(int group) const
{
    return soundCountForGroup(group);
}

} // namespace Kestovar

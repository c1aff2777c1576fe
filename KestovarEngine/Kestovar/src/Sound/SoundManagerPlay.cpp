// Loading samples on demand and handing out instances of them.

#include "Sound/SoundManager.h"

#include "Containers/MemberCallback.h"
#include "IO/FileManager.h"
#include "Text/TextManager.h"
#include "Utilities/Logger.h"
#include "Utilities/Random.h"
#include "Utilities/StringHelper.h"

#include <cstdlib>

namespace Kestovar
{

using Host::AudioResult;

namespace
{

// Plays a fire-and-forget instance at the "vol" and "pitch" of its request
// (each 1 when absent).
void playWithUserData(SoundEffectInstance& instance, const PropertyList& userData)
{
    const float volume = userData.keyExists("vol") ? userData["vol"].asFloat() : 1.0f;
    const float pitch = userData.keyExists("pitch") ? userData["pitch"].asFloat() : 1.0f;
    instance.play(volume);
    // The pitch is set after play has been called, and a pitch of exactly 1 needs no call.
    if (pitch != 1.0f)
    {
        instance.setPitch(pitch);
    }
}

// Removes the requests waiting under a key and returns copies of them. They are taken out before
// any callback runs, so a callback that asks for the same sound again starts a new entry and
// cannot disturb the loop over the old ones.
template <class Map, class Key>
std::vector<SoundManager::GotSoundCallbackData> takePending(Map& pending, const Key& key)
{
    std::vector<SoundManager::GotSoundCallbackData> taken;
    const auto range = pending.equal_range(key);
    for (auto it = range.first; it != range.second; ++it)
    {
        taken.push_back(it->second);
    }
    pending.erase(range.first, range.second);
    return taken;
}

} // namespace

// Repeats a failed localized read with the plain file name and returns true if it did. The caller
// must then return without failing the waiting requests, since the second read will answer them.
bool SoundManager::_retryUnlocalized(const PropertyList& request, void (SoundManager::*handler)(void*))
{
    if (!request.keyExists("is_loc_test"))
    {
        return false;
    }
    PropertyList retry = request;
    // Without the mark a second failure returns false, so there is one retry at most.
    retry.removeValueForKey("is_loc_test");
    FileManager::getInstancePtr()->readFile(request["filename"].asString(),
                                            SharedPtr<Callback>(new MemberCallback<SoundManager>(this, handler)), retry,
                                            FileManager::PLATFORM_TAGGED);
    return true;
}

// Takes ownership of the buffer and frees it whether or not the sound was created, so callers must
// not touch it afterwards. With no audio system the result is NotInitialized, and the caller gets
// null as for any other failure.
std::unique_ptr<Host::AudioSound> SoundManager::_createSample(const std::string& path, char* buffer,
                                                              unsigned long length, bool loop)
{
    std::unique_ptr<Host::AudioSound> sound;
    const AudioResult result =
        mSystem
            ? mSystem->createSound(buffer, length, loop ? Host::AudioLoopMode::Normal : Host::AudioLoopMode::Off, sound)
            : AudioResult::NotInitialized;
    delete[] buffer;
    if (result != AudioResult::Ok)
    {
        Logger::printf("Kestovar", Logger::Error, "ERROR loading sound {%s} -- [%s]\n", path.c_str(),
                       Host::audioResultText(result));
        return nullptr;
    }
    return sound;
}

SharedPtr<SoundEffectInstance> SoundManager::_newInstance(const SoundInfo& info) const
{
    // Music wins over voice if a sound is marked as both; a sound marked as neither goes to the
    // effects group.
    const std::shared_ptr<Host::AudioChannelGroup>& group =
        info.mIsMusic ? mMusicGroup : (info.mIsVoice ? mVoiceGroup : mSfxGroup);
    return SharedPtr<SoundEffectInstance>(
        new SoundEffectInstance(info.mResource, group, info.mBaseVolume, info.mSubtitleKey));
}

// Queues the request and reads the file unless a read for the same sound is already under way. The
// answer comes through _soundFileRead. A bad group or index is logged and dropped, and the
// callback is not invoked.
void SoundManager::_loadSound(int group, int index, SharedPtr<Callback> callback, const PropertyList& userData)
{
    const auto found = mSoundGroups.find(static_cast<unsigned>(group));
    if (group < 0 || found == mSoundGroups.end())
    {
        Logger::printf("Kestovar", Logger::Error, "_loadSound ERROR - no such group: %d\n", group);
        return;
    }
    const int count = static_cast<int>(found->second.mSounds.size());
    if (index < 0 || index >= count)
    {
        Logger::printf("Kestovar", Logger::Error, "_loadSound ERROR - assetID %d not within range [0,%d]\n", index,
                       count);
        return;
    }
    const std::pair<int, int> key(group, index);
    // Has to be looked up before the insert, which would make the count at least 1. With three
    // requests in a row, the first starts the read and the other two just wait.
    const bool alreadyPending = mPendingGroupLoads.count(key) > 0;
    // Stored before readFile is called, so the entry is in place however soon the read answers.
    mPendingGroupLoads.insert({key, GotSoundCallbackData{userData, callback}});
    if (alreadyPending)
    {
        return; // the read on its way answers this request too
    }
    const SoundInfo& info = found->second.mSounds[static_cast<std::size_t>(index)];
    PropertyList request;
    request.setValueForKey("group", Property(group));
    request.setValueForKey("id", Property(index));
    request.setValueForKey("loop", Property(info.mLoop ? 1 : 0));
    // The unlocalized name goes into the request, because it is what _retryUnlocalized reads if
    // the language version is not there.
    request.setValueForKey("filename", Property(info.mFileName));
    const std::string path = _localizedPath(info.mFileName, request);
    FileManager::getInstancePtr()->readFile(
        path, SharedPtr<Callback>(new MemberCallback<SoundManager>(this, &SoundManager::_soundFileRead)), request,
        FileManager::PLATFORM_TAGGED);
}

void SoundManager::_failPendingGroupLoad(int group, int index)
{
    // A loader always answers: the waiting requests get an instance with no
    // sound. Nothing is stored, so a later request reads the file again.
    SoundInfo none;
    // The group may be gone by now. The placeholder then stays a default SoundInfo, and the
    // callbacks are still answered.
    const auto found = mSoundGroups.find(static_cast<unsigned>(group));
    if (group >= 0 && found != mSoundGroups.end() && index >= 0 &&
        index < static_cast<int>(found->second.mSounds.size()))
    {
        none = found->second.mSounds[static_cast<std::size_t>(index)];
        none.mResource = SharedPtr<SoundResource>();
        none.mSubtitleKey.clear(); // no line is heard, so none is shown
    }
    for (const GotSoundCallbackData& waiting : takePending(mPendingGroupLoads, std::pair<int, int>(group, index)))
    {
        if (!waiting.mCallback)
        {
            continue;
        }
        // The final false is the loaded mark, which _playInstance checks before it plays.
        SoundInstanceLoadedParameters failed{group, index, _newInstance(none), waiting.mUserData, false};
        waiting.mCallback->invoke(&failed);
    }
}

// Finishes a load begun by _loadSound. Group and index are checked again because the groups may
// have changed during the read. Each way out either retries or answers the waiting requests;
// leaving them queued would make later requests wait for a read that is already over.
void SoundManager::_soundFileRead(void* data)
{
    auto* params = static_cast<FileManager::ReadFileCallbackParameters*>(data);
    const PropertyList& request = params->userData;
    const int group = request["group"].asInt();
    const int index = request["id"].asInt();
    const bool loop = request["loop"].asInt() == 1;
    if (!params->buffer)
    {
        if (_retryUnlocalized(request, &SoundManager::_soundFileRead))
        {
            return;
        }
        Logger::printf("Kestovar", Logger::Error, "ERROR loading sound {%s} -- file not found\n",
                       request["filename"].asString().c_str());
        _failPendingGroupLoad(group, index);
        return;
    }
    const auto found = mSoundGroups.find(static_cast<unsigned>(group));
    if (group < 0 || found == mSoundGroups.end())
    {
        Logger::printf("Kestovar", Logger::Error, "_addSoundFileRead ERROR - no such group: %d\n", group);
        // _createSample has not taken the buffer over yet, so this early exit has to free it.
        delete[] params->buffer;
        _failPendingGroupLoad(group, index);
        return;
    }
    const int count = static_cast<int>(found->second.mSounds.size());
    if (index < 0 || index >= count)
    {
        Logger::printf("Kestovar", Logger::Error, "_addSoundFileRead ERROR - assetID %d not within range [0,%d]\n",
                       index, count);
        delete[] params->buffer;
        _failPendingGroupLoad(group, index);
        return;
    }
    std::unique_ptr<Host::AudioSound> sample = _createSample(params->actualPath, params->buffer, params->length, loop);
    if (!sample)
    {
        // Nothing is stored: a later request reads the file again, which
        // also picks up a repaired or downloaded replacement.
        _failPendingGroupLoad(group, index);
        return;
    }
    SoundInfo& info = found->second.mSounds[static_cast<std::size_t>(index)];
    // Replaces the resource of an earlier load too, which is how refreshSound brings in a changed
    // file.
    info.mResource = SharedPtr<SoundResource>(new SoundResource(std::move(sample)));
    // Callbacks may change the groups: work from copies.
    const SoundInfo loaded = info;
    for (const GotSoundCallbackData& waiting : takePending(mPendingGroupLoads, std::pair<int, int>(group, index)))
    {
        if (!waiting.mCallback)
        {
            continue;
        }
        SoundInstanceLoadedParameters ready{group, index, _newInstance(loaded), waiting.mUserData};
        waiting.mCallback->invoke(&ready);
    }
}

void SoundManager::newSoundFromGroup(int group, SharedPtr<Callback> ready, const PropertyList& userData)
{
    const int count = soundCountForGroup(group);
    // Guards the remainder below against division by zero. For a count of 5, a random 17 picks
    // index 2.
    if (count == 0)
    {
        return;
    }
    newSoundSpecific(group, Random::global().next() % count, ready, userData);
}

// Hands out an instance of one sound. If the sample is in memory, ready is invoked before this
// returns; otherwise it is invoked when the read ends. For an unknown sound or a switched-off kind
// it is not invoked at all, so callers must not wait for it unconditionally.
void SoundManager::newSoundSpecific(int group, int index, SharedPtr<Callback> ready, const PropertyList& userData)
{
    const SoundGroup* found = getSoundGroup(group);
    if (!found || index < 0 || index >= static_cast<int>(found->mSounds.size()))
    {
        return;
    }
    const SoundInfo& info = found->mSounds[static_cast<std::size_t>(index)];
    // Voices and other sounds have separate switches; music samples count among the others.
    if (!(info.mIsVoice ? mVoiceEnabled : mSoundEnabled))
    {
        return;
    }
    if (!info.mResource)
    {
        _loadSound(group, index, ready, userData);
        return;
    }
    if (ready)
    {
        SoundInstanceLoadedParameters params{group, index, _newInstance(info), userData};
        ready->invoke(&params);
    }
}

// The callback behind the play methods for grouped sounds. A failed load also arrives here, with
// an instance that has no sound, and is left unplayed.
void SoundManager::_playInstance(void* data)
{
    auto* ready = static_cast<SoundInstanceLoadedParameters*>(data);
    if (ready->mLoaded)
    {
        playWithUserData(*ready->mInstance, ready->mUserData);
    }
}

namespace
{

// The fire-and-forget callback of playSoundFile.
void playFileInstance(void* data)
{
    auto* ready = static_cast<SoundManager::SoundFileInstanceLoadedParameters*>(data);
    if (ready->mLoaded)
    {
        playWithUserData(*ready->mInstance, ready->mUserData);
    }
}

PropertyList volumeAndPitch(float volume, const float* pitch)
{
    PropertyList userData;
    userData.setValueForKey("vol", Property(volume));
    // A null pitch leaves the key out, which playWithUserData reads as 1.
    if (pitch)
    {
        userData.setValueForKey("pitch", Property(*pitch));
    }
    return userData;
}

} // namespace

void SoundManager::playSoundFromGroup(int group, float volume, float pitch)
{
    newSoundFromGroup(group, SharedPtr<Callback>(new Callback(&SoundManager::_playInstance)),
                      volumeAndPitch(volume, &pitch));
}

void SoundManager::playSoundSpecific(int group, int index, float volume)
{
    newSoundSpecific(group, index, SharedPtr<Callback>(new Callback(&SoundManager::_playInstance)),
                     volumeAndPitch(volume, nullptr));
}

void SoundManager::playSoundSpecific(int group, int index, float volume, float pitch)
{
    newSoundSpecific(group, index, SharedPtr<Callback>(new Callback(&SoundManager::_playInstance)),
                     volumeAndPitch(volume, &pitch));
}

// Loads a sound by path, outside the groups. Requests for one path share a read while it is under
// way; after that, a new call reads the file again, as mFileSounds is not consulted here.
void SoundManager::getSoundFile(const std::string& path, SharedPtr<Callback> ready, const PropertyList& userData,
                                bool isVoice)
{
    PropertyList request;
    request.setValueForKey("is_vo", Property(isVoice ? 1 : 0));
    request.setValueForKey("filename", Property(path));
    const std::string readPath = _localizedPath(path, request);
    const bool alreadyPending = mPendingFileLoads.count(path) > 0;
    // Keyed by the path as asked for, not the localized one, so the key still fits if the read
    // falls back to the plain file.
    mPendingFileLoads.insert({path, GotSoundCallbackData{userData, ready}});
    if (alreadyPending)
    {
        return;
    }
    FileManager::getInstancePtr()->readFile(
        readPath, SharedPtr<Callback>(new MemberCallback<SoundManager>(this, &SoundManager::_soundFileForPathRead)),
        request, FileManager::PLATFORM_TAGGED);
}

void SoundManager::playSoundFile(const std::string& path, float volume, float pitch, bool isVoice)
{
    getSoundFile(path, SharedPtr<Callback>(new Callback(&playFileInstance)), volumeAndPitch(volume, &pitch), isVoice);
}

// The counterpart of _failPendingGroupLoad for sounds asked for by path. There is no stored entry
// to copy from, so the placeholder gets just the name and the voice mark, which decides its
// channel group.
void SoundManager::_failPendingFileLoad(const std::string& path, bool isVoice)
{
    SoundInfo none;
    none.mFileName = path;
    none.mIsVoice = isVoice;
    for (const GotSoundCallbackData& waiting : takePending(mPendingFileLoads, path))
    {
        if (!waiting.mCallback)
        {
            continue;
        }
        SoundFileInstanceLoadedParameters failed{path, _newInstance(none), waiting.mUserData, false};
        waiting.mCallback->invoke(&failed);
    }
}

void SoundManager::_soundFileForPathRead(void* data)
{
    auto* params = static_cast<FileManager::ReadFileCallbackParameters*>(data);
    const PropertyList& request = params->userData;
    const std::string requested = request["filename"].asString();
    const bool isVoice = request["is_vo"].asInt() == 1;
    if (!params->buffer)
    {
        if (_retryUnlocalized(request, &SoundManager::_soundFileForPathRead))
        {
            return;
        }
        Logger::printf("Kestovar", Logger::Error, "ERROR loading sound {%s} -- file not found\n", requested.c_str());
        _failPendingFileLoad(requested, isVoice);
        return;
    }
    // Sounds played by path do not loop, as the request carries no such setting.
    std::unique_ptr<Host::AudioSound> sample = _createSample(params->actualPath, params->buffer, params->length, false);
    if (!sample)
    {
        _failPendingFileLoad(requested, isVoice);
        return;
    }
    SoundInfo info;
    info.mFileName = params->path;
    info.mResource = SharedPtr<SoundResource>(new SoundResource(std::move(sample)));
    info.mIsVoice = isVoice;
    // Taken from the requested path, so a localized and a plain file share one subtitle key.
    const std::string name = StringHelper::removeExtension(StringHelper::removePath(requested));
    if (isVoice && TextManager::subtitleExists(name))
    {
        info.mSubtitleKey = name;
    }
    // One entry per file: a new read replaces the sample it keeps (instances
    // of the old one still hold theirs), so the list does not grow with plays.
    bool replaced = false;
    for (SoundInfo& existing : mFileSounds)
    {
        if (existing.mFileName == info.mFileName)
        {
            existing = info;
            replaced = true;
            break;
        }
    }
    if (!replaced)
    {
        mFileSounds.push_back(info);
    }
    // The waiting requests are found by the requested path, while the kept entries above are
    // compared by the path of the read itself. info is a local copy, so callbacks that change
    // mFileSounds do not affect this loop.
    for (const GotSoundCallbackData& waiting : takePending(mPendingFileLoads, requested))
    {
        if (!waiting.mCallback)
        {
            continue;
        }
        SoundFileInstanceLoadedParameters ready{requested, _newInstance(info), waiting.mUserData};
        waiting.mCallback->invoke(&ready);
    }
}

} // namespace Kestovar

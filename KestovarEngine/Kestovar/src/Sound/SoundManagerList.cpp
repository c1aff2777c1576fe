// The sound list file, the sounds it names, language folders and subtitles.

#include "Sound/SoundManager.h"

#include "Containers/MemberCallback.h"
#include "IO/ContentReader.h"
#include "IO/FileManager.h"
#include "IO/XML.h"
#include "Text/TextManager.h"
#include "Utilities/Logger.h"
#include "Utilities/StringHelper.h"

namespace Kestovar
{

// Turns the sound list, once read from disk, into registered sounds, music tracks and language
// folders. Nothing is playable when it returns: each named file is first asked for through
// FileManager::fileExists, and _fileExistsAnswered files it under present or missing when the
// answer comes. The groups, the folder mappings and the request's property list are what tie these
// steps together. The handler owns the buffer it is given and frees it before looking at the parse
// result, so both outcomes release it.
void SoundManager::_soundListRead(void* data)
{
    auto* params = static_cast<FileManager::ReadFileCallbackParameters*>(data);
    if (!params->buffer)
    {
        Logger::printf("Kestovar", Logger::Error, "SoundManager::init - sound list %s not found\n",
                       params->path.c_str());
        return;
    }
    XMLDocument document(params->buffer, params->length, "SoundList");
    delete[] params->buffer;
    if (!document.isLoaded())
    {
        Logger::printf("Kestovar", Logger::Error, "SoundManager::init - %s is not a sound list\n",
                       params->actualPath.c_str());
        return;
    }
    Logger::printf("Kestovar", Logger::Debug, "SoundManager::init - filename:%s\n", params->path.c_str());
    const ContentReader list(params->actualPath, document.getRootNode());
    // No element name is passed, so the lambda sees the sections in file order and picks by name
    // itself. An element of another name is passed over without a message.
    list.forEachChild(nullptr, [this](ContentReader& section) {
        const std::string name = section.elementName();
        if (name == "Group")
        {
            _readSoundGroup(section);
        }
        else if (name == "Music")
        {
            _readMusicSection(section);
        }
        else if (name == "FolderMappings")
        {
            _readFolderMappings(section);
        }
    });
    // Reached after a list that parsed; a missing or malformed one returns earlier and leaves the
    // flag as it was. newSoundSpecific checks this flag for sounds that are not voices.
    mSoundEnabled = true;
}

// Reads one sound group. The attributes of the group element apply to each of its Sound children,
// while file name and volume are the child's own.
void SoundManager::_readSoundGroup(ContentReader& group)
{
    int id = 0;
    // The lower bound of 0 is what makes the casts of id to unsigned keep its value.
    if (!group.require("id", id, IntRange::atLeast(0)))
    {
        return; // logged; the group is skipped
    }
    // The other three count by being there, whatever their text.
    const bool loop = group.flag("loop", false);
    const bool alwaysInMemory = group.has("alwaysInMemory");
    const bool isMusic = group.has("isMusic");
    const bool isVoice = group.has("isVO");
    if (alwaysInMemory)
    {
        mAlwaysInMemoryGroups.insert(static_cast<unsigned>(id));
    }
    group.forEachChild("Sound", [&](ContentReader& sound) {
        std::string fileName;
        if (!sound.require("filename", fileName) || fileName.empty())
        {
            // A failed require has already marked the reader as not ok. An empty name passes
            // require, so it is refused here, and each bad entry is reported once.
            if (sound.ok())
            {
                sound.refuse("filename", "is empty");
            }
            return;
        }
        const float volume = sound.number("volume", 1.0f, FloatRange::atLeast(0.0f));
        addSound(id, fileName, loop, volume, alwaysInMemory, isMusic, isVoice);
    });
}

// Registers the tracks of each music group. Music ids live in mMusicGroups, apart from
// mSoundGroups, so a music group and a sound group may share a number.
void SoundManager::_readMusicSection(ContentReader& music)
{
    music.forEachChild("Group", [this](ContentReader& group) {
        int id = 0;
        if (!group.require("id", id, IntRange::atLeast(0)))
        {
            return;
        }
        group.forEachChild("Track", [&](ContentReader& track) {
            std::string fileName;
            if (!track.require("filename", fileName) || fileName.empty())
            {
                if (track.ok())
                {
                    track.refuse("filename", "is empty");
                }
                return;
            }
            PropertyList request;
            request.setValueForKey("group", Property(id));
            // _fileExistsAnswered serves both kinds of request and tells them apart by the
            // presence of this key, so addSound must not set it.
            request.setValueForKey("is_stream", Property(1));
            FileManager::getInstancePtr()->fileExists(
                fileName,
                SharedPtr<Callback>(new MemberCallback<SoundManager>(this, &SoundManager::_fileExistsAnswered)),
                request, FileManager::PLATFORM_TAGGED);
        });
    });
}

void SoundManager::_readFolderMappings(ContentReader& mappings)
{
    mappings.forEachChild("Mapping", [this](ContentReader& mapping) {
        std::string languageName;
        Language language = UNKNOWN_LANGUAGE;
        // A mapping with no language, or one TextManager does not know, is skipped, so nothing is
        // stored under UNKNOWN_LANGUAGE by this failure.
        if (!mapping.read("language", languageName) || !TextManager::stringToLanguage(languageName, language))
        {
            return;
        }
        const std::string folder = mapping.text("folder");
        setLocalizedFolderMapping(language, folder);
        Logger::printf("Kestovar", Logger::Debug,
                       "SoundManager::init - found mapping for language '%s' is folder '%s'\n",
                       TextManager::languageToString(language).c_str(), folder.c_str());
    });
}

void SoundManager::addSound(int group, std::string fileName, bool loop, float volume, bool loadNow, bool isMusic,
                            bool isVoice)
{
    Logger::printf("Kestovar", Logger::Debug, "SoundManager::addSound( %d, %s )\n", group, fileName.c_str());
    if (group < 0)
    {
        return;
    }
    // Creates the group if it is new and leaves an existing one alone. It has to happen before the
    // question is asked, because _fileExistsAnswered drops answers for a group it cannot find.
    mSoundGroups[static_cast<unsigned>(group)];
    // The SoundInfo is built when the answer arrives, so everything it needs travels in this
    // request. A key added here must be read there under the same name.
    PropertyList request;
    request.setValueForKey("group", Property(group));
    request.setValueForKey("loop", Property(loop ? 1 : 0));
    request.setValueForKey("base_vol", Property(volume));
    request.setValueForKey("load_now", Property(loadNow ? 1 : 0));
    request.setValueForKey("is_music", Property(isMusic ? 1 : 0));
    request.setValueForKey("is_vo", Property(isVoice ? 1 : 0));
    request.setValueForKey("filename", Property(fileName));
    FileManager::getInstancePtr()->fileExists(
        fileName, SharedPtr<Callback>(new MemberCallback<SoundManager>(this, &SoundManager::_fileExistsAnswered)),
        request, FileManager::PLATFORM_TAGGED);
}

void SoundManager::_fileExistsAnswered(void* data)
{
    auto* params = static_cast<FileManager::FileExistsCallbackParameters*>(data);
    const PropertyList& request = params->userData;
    const int group = request["group"].asInt();
    if (request.keyExists("is_stream"))
    {
        // The index operator creates the music group on its first answer, even if that track is
        // missing. A group can therefore exist with no tracks, which playMusicFromGroup checks
        // for.
        MusicGroup& music = mMusicGroups[static_cast<unsigned>(group)];
        if (params->exists)
        {
            // The resolved path is kept because _streamMusicAtPath hands it straight to the audio
            // system, with no FileManager lookup in between.
            music.mTracks.push_back(params->actualPath);
        }
        else
        {
            music.mMissingTracks.push_back(params->path);
        }
        return;
    }
    const auto found = mSoundGroups.find(static_cast<unsigned>(group));
    if (found == mSoundGroups.end())
    {
        return; // the sounds were unloaded while the answer was on its way
    }
    SoundInfo info;
    info.mFileName = request["filename"].asString();
    info.mBaseVolume = request["base_vol"].asFloat();
    info.mLoop = request["loop"].asInt() == 1;
    info.mIsMusic = request["is_music"].asInt() == 1;
    info.mIsVoice = request["is_vo"].asInt() == 1;
    if (!params->exists)
    {
        // Kept with all its settings, so that refreshSound can move it to the playable list once
        // the file turns up.
        found->second.mMissingSounds.push_back(info);
        return;
    }
    // A sound's index is its place in mSounds, so it follows the order of the answers and skips
    // missing files. If the second of three files is missing and answers come in list order, the
    // third gets index 1.
    found->second.mSounds.push_back(info);
    if (request["load_now"].asInt() == 1)
    {
        // An empty callback means the sample is only loaded and stored; nobody is handed an
        // instance.
        _loadSound(group, static_cast<int>(found->second.mSounds.size()) - 1, SharedPtr<Callback>(), PropertyList());
    }
}

void SoundManager::setLocalizedFolderMapping(Language language, const std::string& folder)
{
    mFolderMappings[language] = folder;
}

// Gives the path to try first in the current language. No separator is added before the folder, so
// getPath has to keep its trailing slash: with folder "fr", "audio/hello.ogg" becomes
// "audio/fr/hello.ogg". Without a mapping, or with an empty one, the path comes back unchanged.
std::string SoundManager::_localizedPath(const std::string& path, PropertyList& request) const
{
    const auto mapping = mFolderMappings.find(TextManager::mCurrentLanguage);
    if (mapping == mFolderMappings.end() || mapping->second.empty())
    {
        return path;
    }
    // Marks the request as a localized attempt, which lets _retryUnlocalized fall back to the
    // plain file name once.
    request.setValueForKey("is_loc_test", Property(1));
    return StringHelper::getPath(path) + mapping->second + "/" + StringHelper::removePath(path);
}

// Reloads a known sound, or makes a missing one playable, in the given group or, for -1, in all of
// them. It stops at the first match. The load argument matters just for a sound coming from the
// missing list; one already present is read again either way.
void SoundManager::refreshSound(const std::string& fileName, bool load, int group)
{
    std::vector<unsigned> ids;
    if (group == -1)
    {
        for (const auto& entry : mSoundGroups)
        {
            ids.push_back(entry.first);
        }
    }
    else if (group >= 0 && mSoundGroups.count(static_cast<unsigned>(group)))
    {
        ids.push_back(static_cast<unsigned>(group));
    }
    for (unsigned id : ids)
    {
        SoundGroup& soundGroup = mSoundGroups[id];
        for (std::size_t i = 0; i < soundGroup.mSounds.size(); ++i)
        {
            if (soundGroup.mSounds[i].mFileName == fileName)
            {
                _loadSound(static_cast<int>(id), static_cast<int>(i), SharedPtr<Callback>(), PropertyList());
                return;
            }
        }
        for (auto it = soundGroup.mMissingSounds.begin(); it != soundGroup.mMissingSounds.end(); ++it)
        {
            if (it->mFileName == fileName)
            {
                // Copied before the erase, which invalidates the iterator. Appending keeps the
                // indices of the other sounds, and so the keys of pending loads, valid.
                soundGroup.mSounds.push_back(*it);
                soundGroup.mMissingSounds.erase(it);
                if (load)
                {
                    _loadSound(static_cast<int>(id), static_cast<int>(soundGroup.mSounds.size()) - 1,
                               SharedPtr<Callback>(), PropertyList());
                }
                return;
            }
        }
    }
}

// Covers the voice sounds in mSounds at the time of the call, so it belongs after the file answers
// have arrived and the texts are loaded. An instance takes its key from the SoundInfo when it is
// made, so existing instances are unaffected.
void SoundManager::initDefaultSubtitleText()
{
    for (auto& entry : mSoundGroups)
    {
        for (SoundInfo& info : entry.second.mSounds)
        {
            if (!info.mIsVoice)
            {
                continue;
            }
            // The key is the bare file name: "vo/intro_01.ogg" gives "intro_01".
            const std::string name = StringHelper::removeExtension(StringHelper::removePath(info.mFileName));
            if (TextManager::subtitleExists(name))
            {
                info.mSubtitleKey = name;
            }
            Logger::printf("Kestovar", Logger::Debug, "Subtitle found for [%s] --> '%s'\n", name.c_str(),
                           TextManager::getString(name).c_str());
        }
    }
}

} // namespace Kestovar

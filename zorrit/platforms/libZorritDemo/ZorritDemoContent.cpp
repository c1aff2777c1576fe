// The launcher's texts and music: the engine language and the sibling text
// tables at every start, and, once the sibling main menu has set up its
// sounds, copies of the music tracks in the Library folder for the sound
// manager to stream.

#include "ZorritDemoManager.h"

#include "Progress/GameSettings.h"
#include "Screens/ZorritPlatformMessages.h"

#include "Containers/MemberCallback.h"
#include "IO/XML.h"
#include "Messages/BroadcastManager.h"
#include "Messages/Message.h"
#include "Sound/SoundManager.h"
#include "Text/TextManager.h"
#include "Utilities/Logger.h"

#include "AtomicFile.h"

#include <cstdio>
#include <filesystem>
#include <string_view>
#include <system_error>

#include <libxml/parser.h>

namespace Ondrel
{

using namespace Kestovar;
namespace fs = std::filesystem;

namespace
{

// The sound folder every music track lies in.
constexpr std::string_view kSoundFolder = "/Zorrit/Audio";

// The Library path of a track's copy: the track's path below the sound
// folder, under the Library folder; empty when the track does not lie in the
// sound folder or its path would leave the Library folder.
std::string copyDestination(const std::string& libraryFolder, const std::string& track)
{
    // The folder name has 13 characters, so a track needs at least 15: folder, slash and one more.
    // The length test comes first and keeps the index below in range. The slash test turns away a
    // neighbour such as "/Zorrit/AudioX/a.ogg", which shares the prefix.
    if (track.size() <= kSoundFolder.size() + 1 || track.compare(0, kSoundFolder.size(), kSoundFolder) != 0 ||
        track[kSoundFolder.size()] != '/')
        return std::string();
    // Normalising pulls any surplus ".." to the front, where one look at the first element finds
    // it: "music/../../x" becomes "../x" and is refused, while "music/../a.ogg" becomes "a.ogg"
    // and passes. A path ending in a slash has no file name and is refused too.
    const fs::path relative = fs::path(track.substr(kSoundFolder.size() + 1)).lexically_normal();
    if (relative.empty() || relative.is_absolute() || relative.has_root_name() || *relative.begin() == ".." ||
        relative.filename().empty())
        return std::string();
    // The slash after the folder name is kept, so with "/u/Library" the track
    // "/Zorrit/Audio/music/a.ogg" goes to "/u/Library/music/a.ogg". The normalised form serves
    // only for the checks above.
    return libraryFolder + track.substr(kSoundFolder.size());
}

} // namespace

void ZorritDemoManager::initLocalization()
{
    // A negative start language means that none was chosen: the first preferred locale decides, or
    // "en" when the list is empty. A chosen language the sibling game does not support falls back
    // to ENGLISH_NTSC.
    Language language = mStartLanguage;
    if (static_cast<int>(language) < 0)
    {
        const std::string locale = mSetup.preferredLanguages.empty() ? "en" : mSetup.preferredLanguages.front();
        language = TextManager::CountryInfoToLanguage(locale);
    }
    else if (!Zorrit::GameSettings::languageIsSupported(language))
    {
        language = ENGLISH_NTSC;
    }
    // Must be set before the tables are loaded, because loadLocalizationScript takes the language
    // from here.
    TextManager::mCurrentLanguage = language;
    loadLocalizationScript();
}

// Also runs alone on MID_ReloadLocalisation, so it rebuilds the dictionary from nothing: the
// shipped table first, then each additional table found on disk. Clearing first keeps texts of an
// earlier language or table from surviving.
void ZorritDemoManager::loadLocalizationScript()
{
    std::vector<Language> languages{TextManager::mCurrentLanguage};
    TextManager::mDictionary.clear();
    TextManager::loadScriptFromTSV("/Script/Ondrel.txt", languages);
    // mDocumentsPath holds the setup's Library folder, so the additional tables are looked for
    // below that folder. If it is missing, the shipped table is all there is.
    const fs::path folder = fs::path(mDocumentsPath) / "Orvex" / "Content" / "Script";
    std::error_code ec;
    if (mDocumentsPath.empty() || !fs::is_directory(folder, ec))
        return;
    // The error-code forms keep a file system error from throwing; such an error ends the walk,
    // and the tables loaded so far stay. The order of the entries is not specified, so tables
    // should not rely on one being loaded before another.
    for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
    {
        // A separate error code, so that trouble with a single entry skips that entry without
        // ending the walk.
        std::error_code entryError;
        if (it->path().extension() != ".txt" || !it->is_regular_file(entryError))
            continue;
        // The walk only finds the names; loading goes through the engine path. A file "sub/a.txt"
        // below the folder is loaded as "/Zorrit/Script/sub/a.txt".
        const std::string path = "/Zorrit/Script/" + fs::relative(it->path(), folder, entryError).generic_string();
        Kestovar::Logger::printf("ZorritDemo", Kestovar::Logger::Debug, "loading additional script: %s\n",
                                 path.c_str());
        TextManager::loadScriptFromTSV(path, languages);
    }
}

void ZorritDemoManager::initMusic(const std::string& soundListPath)
{
    Kestovar::Logger::printf("ZorritDemo", Kestovar::Logger::Debug, "[ZorritDemoManager] initMusic: %s\n",
                             soundListPath.c_str());
    // The parser is held in a member because the callback below is given only a plain pointer to
    // it, and the read may be answered after this method has returned.
    mSoundXMLParser = std::make_unique<SoundsXMLParserCallbackClass>(this, mDocumentsPath);
    FileManager::getInstancePtr()->readFile(
        soundListPath,
        SharedPtr<Callback>(new MemberCallback<SoundsXMLParserCallbackClass>(
            mSoundXMLParser.get(), &SoundsXMLParserCallbackClass::completedParsingCallback)),
        PropertyList());
    SoundManager* sound = SoundManager::getInstancePtr();
    // Only "off" is applied: with music on, the volume and the setting stay as they are.
    if (!mGameMusicOn)
    {
        Kestovar::Logger::printf("ZorritDemo", Kestovar::Logger::Debug, "[ZorritDemoManager] gameMusicOn = NO..\n");
        sound->setMusicVolume(0.0f);
        Zorrit::GameSettings::musicOn = false;
    }
    // Voices have no preference of their own here and follow the sound setting.
    if (!mGameSoundOn)
    {
        Kestovar::Logger::printf("ZorritDemo", Kestovar::Logger::Debug, "[ZorritDemoManager] gameSoundOn = NO..\n");
        sound->setSoundVolume(0.0f);
        Zorrit::GameSettings::soundOn = false;
        Kestovar::Logger::printf("ZorritDemo", Kestovar::Logger::Debug, "[ZorritDemoManager] gamevoiceOn = NO..\n");
        sound->setVoiceVolume(0.0f);
        Zorrit::GameSettings::voiceOn = false;
    }
}

SoundsXMLParserCallbackClass::SoundsXMLParserCallbackClass(ZorritDemoManager* owner, std::string documentsPath)
    : mOwner(owner), mDocumentsPath(std::move(documentsPath))
{
}

// Receives the sound list, collects the track names, then requests one read for each track that
// may be copied. Each track, copied or refused, ends in completedExtractionCallback, which counts
// it down.
void SoundsXMLParserCallbackClass::completedParsingCallback(void* data)
{
    auto* read = static_cast<FileManager::ReadFileCallbackParameters*>(data);
    if (!read)
        return;
    xmlDocPtr document = nullptr;
    xmlNodePtr root = nullptr;
    if (read->buffer)
        root = XML::loadDocMemory(read->buffer, read->length, "SoundList", document, read->path);
    // The buffer belongs to this callback: it is freed after parsing, whether or not parsing
    // worked, and set to null so that nobody uses or frees it again.
    delete[] read->buffer;
    read->buffer = nullptr;
    // An unreadable list leaves the counter untouched and requests no copies.
    if (!root)
        return;

    // Every track is counted before the first copy is read.
    mOwner->setNumFilesToBeExtractedFromZipArchive(0);
    std::vector<std::string> tracks;
    // Collects the direct child elements of one name in document order; text and comment nodes
    // between them are skipped.
    auto children = [](xmlNodePtr parent, const char* name) {
        std::vector<xmlNodePtr> found;
        for (xmlNodePtr child = parent->children; child; child = child->next)
            if (child->type == XML_ELEMENT_NODE && xmlStrcmp(child->name, BAD_CAST name) == 0)
                found.push_back(child);
        return found;
    };
    for (xmlNodePtr music : children(root, "Music"))
        for (xmlNodePtr group : children(music, "Group"))
            for (xmlNodePtr track : children(group, "Track"))
            {
                std::string name;
                XML::getAttributeText(track, "filename", name);
                // Counting and reading are kept in separate loops for the sake of the countdown.
                // Were a read answered before the next track was counted, the counter would go
                // from 1 to 0 and look finished with tracks still to come. A track with an empty
                // name is counted too; copyDestination refuses it later.
                mOwner->setNumFilesToBeExtractedFromZipArchive(mOwner->numFilesToBeExtractedFromZipArchive() + 1);
                tracks.push_back(name);
            }
    // The names are copies by now, so the tree can go before the reads begin.
    xmlFreeDoc(document);

    for (const std::string& track : tracks)
    {
        const std::string destination = copyDestination(mDocumentsPath, track);
        PropertyList request;
        // This list travels with the read and comes back as userData, the only way the extraction
        // callback learns where to write. "oldPath" drops the leading slash: "/Zorrit/Audio/a.ogg"
        // becomes "Zorrit/Audio/a.ogg".
        request.setValueForKey("destPath", Property(destination));
        request.setValueForKey("oldPath", Property(track.empty() ? std::string() : track.substr(1)));
        if (destination.empty())
        {
            // Not a track of the sound folder, or a path that would leave the
            // Library folder: nothing is written, and it counts as done.
            Kestovar::Logger::printf("ZorritDemo", Kestovar::Logger::Warn,
                                     "[ZorritDemoManager] track not copied (outside the sound folder): %s\n",
                                     track.c_str());
            // A made-up read result with a null buffer: the callback writes nothing but still
            // counts the track. Skipping the call would leave the counter above 0 for good.
            FileManager::ReadFileCallbackParameters none{track, nullptr, 0, std::string(), std::string(), request};
            ZipExtractionCallbackClass* extraction = mOwner->zipExtractionCallbackObj();
            if (extraction)
                extraction->completedExtractionCallback(&none);
            continue;
        }
        FileManager::getInstancePtr()->readFile(
            track,
            SharedPtr<Callback>(new MemberCallback<ZipExtractionCallbackClass>(
                mOwner->zipExtractionCallbackObj(), &ZipExtractionCallbackClass::completedExtractionCallback)),
            request);
    }
}

// Runs once for each counted track, in whatever order the reads finish. Success, a failed read and
// a failed write all reach the countdown at the end, so one bad track cannot hold up the others.
void ZipExtractionCallbackClass::completedExtractionCallback(void* data)
{
    auto* read = static_cast<FileManager::ReadFileCallbackParameters*>(data);
    if (!read)
        return;
    Kestovar::Logger::printf("ZorritDemo", Kestovar::Logger::Debug,
                             "[ZorritDemoManager] ZipExtractionCompletedCallback..\n");
    const std::string destination = read->userData["destPath"].asString();
    Kestovar::Logger::printf("ZorritDemo", Kestovar::Logger::Debug,
                             "[ZorritDemoManager] %s has been extracted from the zip archive (%d files remaining)\n",
                             destination.c_str(), mOwner->numFilesToBeExtractedFromZipArchive() - 1);
    if (read->buffer && !destination.empty())
    {
        // The result of creating the folder is not looked at, because a missing folder shows up as
        // a failed write just below.
        std::error_code ec;
        fs::create_directories(fs::path(destination).parent_path(), ec);
        std::string error;
        const bool written = Kestovar::Host::writeFileAtomically(
            destination, std::string_view(read->buffer, static_cast<size_t>(read->length)), error);
        // The sound manager streams the copy only once it is complete.
        if (written)
            SoundManager::getInstancePtr()->modifyMusicFilePath(read->userData["oldPath"].asString(), destination);
        else
            Kestovar::Logger::printf("ZorritDemo", Kestovar::Logger::Error,
                                     "[ZorritDemoManager] could not write %s: %s\n", destination.c_str(),
                                     error.c_str());
    }
    delete[] read->buffer;
    read->buffer = nullptr;
    mOwner->setNumFilesToBeExtractedFromZipArchive(mOwner->numFilesToBeExtractedFromZipArchive() - 1);
    // The message leads to finishStartingGame, which pops all screens and shows the main menu
    // again, so it must not go out twice. startGame sets the flag itself; after such a start the
    // last copy (3, 2, 1, 0) ends silently. It is sent only if the flag was cleared before, and
    // the flag is set first so that a later countdown stays quiet.
    if (mOwner->numFilesToBeExtractedFromZipArchive() == 0 && !mOwner->demoDatabaseWasLoaded())
    {
        mOwner->setDemoDatabaseWasLoaded(true);
        BroadcastManager::getInstancePtr()->messageTx(
            Message(Zorrit::PLATFORM_MESSAGE_CATEGORY, Zorrit::MID_MusicReady));
    }
}

} // namespace Ondrel

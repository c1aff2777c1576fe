#pragma once

// The demo launcher: runs the sibling game inside the main game's program, on
// the one engine. A start mounts the sibling game's content and texture
// archive, installs the launcher's message forwarder, the sibling screen
// factory and the sibling achievement toast, loads the sibling texts and
// pushes the sibling main menu; a stop removes all of that again and hands
// control back to the host. While the sibling game runs, its platform
// requests (category 16, the sibling numbering) reach the host's services
// through the launcher's bridge (messageRx).

#include "InputDriver.h"
#include "ZorritLauncher.h"

#include "Containers/Callback.h"
#include "Containers/SharedPtr.h"
#include "IO/FileManager.h"
#include "Messages/MessageReceiver.h"
#include "Text/Language.h"

#include <memory>
#include <string>
#include <vector>

namespace Kestovar
{
class Message;
}

namespace Zorrit
{
class ScreenLoader;
}

namespace Ondrel
{

class ZorritDemoManager;

// Whether the sibling game runs, plays the level whose file name (without
// folder and extension) is `stem` on its top screen, and takes a finger
// there: what an input script's "wait level" asks of a sibling level.
bool siblingLevelTakesFinger(const std::string& stem);

// What the sibling game's top screen draws besides its widgets (its play
// screen's terrain fills, "fill 0" to "2", and backdrops, "backdrop 0" and
// "1"), for an input script's pictures line; nothing while no sibling level
// is on top.
std::vector<Kestovar::Desktop::InputDriver::ScreenPicture> siblingScreenPictures();

// The launcher's broadcast receiver (every category of the mask 63): it hands
// each message that no earlier receiver handled to the launcher's bridge.
class ZorritDemoMessageForwarder : public Kestovar::MessageReceiver
{
public:
    static constexpr Kestovar::MessageCategory CATEGORY_MASK = 63;

    explicit ZorritDemoMessageForwarder(ZorritDemoManager* owner);
    ~ZorritDemoMessageForwarder() override;

    bool messageRx(const Kestovar::Message& message) override;
    // Hears nothing more; the launcher deletes it once its delivery returns.
    void retire() { mCategoryMask = 0; }

private:
    ZorritDemoManager* mOwner;
};

// Reads the sibling sound list and copies its music tracks out of the packed
// content into the Library folder.
class SoundsXMLParserCallbackClass
{
public:
    SoundsXMLParserCallbackClass(ZorritDemoManager* owner, std::string documentsPath);
    // The file manager's read result (ReadFileCallbackParameters) of the list.
    void completedParsingCallback(void* data);

private:
    ZorritDemoManager* mOwner;
    std::string mDocumentsPath;
};

// Writes one track's copy and counts it down.
class ZipExtractionCallbackClass
{
public:
    explicit ZipExtractionCallbackClass(ZorritDemoManager* owner) : mOwner(owner) {}
    // The file manager's read result (ReadFileCallbackParameters) of a track.
    void completedExtractionCallback(void* data);

private:
    ZorritDemoManager* mOwner;
};

// Where the launcher finds the sibling game's content and the player's
// folders.
struct ZorritDemoSetup
{
    std::string contentFolder;      // the bundle's "Content" folder
    std::string builtContentFolder; // content made at build time (may be empty)
    std::string libraryFolder;      // the user's Library folder
    // The device's preferred languages (locale codes), most wanted first.
    std::vector<std::string> preferredLanguages;
};

class ZorritDemoManager : public ZorritLauncher
{
public:
    // The screen the start pushes, the one the stop pushes, and the pause
    // overlay a suspension pushes over the play screen.
    static constexpr unsigned int MAIN_MENU = 518;
    static constexpr unsigned int HAND_OVER_SCREEN = 533;
    static constexpr unsigned int PLAY_SCREEN = 513;
    static constexpr unsigned int PAUSE_OVERLAY = 520;
    static constexpr unsigned int SCREEN_LOADER_KEY = 50;

    // A disabled launcher: it starts and stops nothing.
    ZorritDemoManager();
    // The enabled launcher for the host's player database.
    ZorritDemoManager(const std::string& userDatabasePath, ZorritDemoSetup setup);
    ~ZorritDemoManager() override;

    ZorritDemoManager(const ZorritDemoManager&) = delete;
    ZorritDemoManager& operator=(const ZorritDemoManager&) = delete;

    bool enabled() const { return mEnabled; }

    // ZorritLauncher.
    void setDelegate(ZorritDemoAppDelegate* delegate) override { mDelegate = delegate; }
    void setKestovarLanguage(Kestovar::Language language) override { mDesiredLanguage = language; }
    void updateAudioPreferences(bool soundOn, bool musicOn) override;
    void loadZorritGame() override;
    void stopGame() override;
    void suspended() override;
    void backFromSuspension() override;

    void startGame(const std::string& databasePath, Kestovar::Language language);
    void finishStartingGame();
    // Shows the hand-over screen that unloads the sibling game.
    void pushEmptyScreen();

    // The bridge: true when the message was handled.
    bool messageRx(const Kestovar::Message& message);

    // Texts.
    void initLocalization();
    void loadLocalizationScript();
    // Music: copies the sound list's tracks and applies the audio settings.
    void initMusic(const std::string& soundListPath);

    ZorritDemoAppDelegate* delegate() const { return mDelegate; }
    const std::string& gameDatabase() const { return mGameDatabase; }
    const std::string& documentsPath() const { return mDocumentsPath; }
    bool gameSoundOn() const { return mGameSoundOn; }
    bool gameMusicOn() const { return mGameMusicOn; }
    void setGameSoundOn(bool on) { mGameSoundOn = on; }
    void setGameMusicOn(bool on) { mGameMusicOn = on; }
    bool demoDatabaseWasLoaded() const { return mDemoDatabaseWasLoaded; }
    void setDemoDatabaseWasLoaded(bool loaded) { mDemoDatabaseWasLoaded = loaded; }
    int numFilesToBeExtractedFromZipArchive() const { return mNumFilesToBeExtracted; }
    void setNumFilesToBeExtractedFromZipArchive(int count) { mNumFilesToBeExtracted = count; }
    ZipExtractionCallbackClass* zipExtractionCallbackObj() const { return mZipExtractionCallback.get(); }

    // What a start installed and a stop removes (null when none).
    ZorritDemoMessageForwarder* messageForwarder() const { return mForwarder.get(); }
    bool hasZipHandler() const { return mZipHandler != nullptr; }
    bool hasScreenLoader() const { return mScreenLoader != nullptr; }
    bool hasSoundListParser() const { return mSoundXMLParser != nullptr; }
    // A forwarder that stopped the game during its own delivery waits here
    // until that delivery has returned.
    bool hasRetiredForwarder() const { return mRetiredForwarder != nullptr; }

    // The forwarder's delivery, counted so that a stop inside it defers the
    // forwarder's deletion to the end of that delivery (releaseRetired).
    bool deliver(const Kestovar::Message& message);
    // Deletes a retired forwarder once no delivery runs in it.
    void releaseRetired();

private:
    void achievementUnlocked(void* params);
    std::string archivePath() const;

    bool mEnabled = false;
    ZorritDemoAppDelegate* mDelegate = nullptr;
    std::string mGameDatabase;
    std::string mDocumentsPath;
    ZorritDemoSetup mSetup;
    Kestovar::Language mDesiredLanguage = Kestovar::ENGLISH_NTSC;
    // The language of the current start.
    Kestovar::Language mStartLanguage = Kestovar::ENGLISH_NTSC;
    bool mGameSoundOn = true;
    bool mGameMusicOn = true;
    bool mDemoDatabaseWasLoaded = false;
    int mNumFilesToBeExtracted = 0;

    std::unique_ptr<Kestovar::FileManager::FH_ZipFileSystem> mZipHandler;
    std::unique_ptr<ZorritDemoMessageForwarder> mForwarder;
    std::unique_ptr<ZorritDemoMessageForwarder> mRetiredForwarder;
    int mDeliveries = 0;
    Zorrit::ScreenLoader* mScreenLoader = nullptr;
    Kestovar::SharedPtr<Kestovar::Callback> mScreenLoaderCallback;
    std::unique_ptr<SoundsXMLParserCallbackClass> mSoundXMLParser;
    std::unique_ptr<ZipExtractionCallbackClass> mZipExtractionCallback;
    // The achievement toast the start replaced, handed back by the stop.
    Kestovar::SharedPtr<Kestovar::Callback> mHostAchievementCallback;
    bool mAchievementCallbackInstalled = false;
};

} // namespace Ondrel

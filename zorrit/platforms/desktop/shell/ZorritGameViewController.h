#pragma once

// The sibling game's own program around the game: the device and language
// it starts with, the pace and step of its frames, its player database and
// its downloaded-content folder, and what it does when the program is sent
// to the background and comes back.
//
// It follows the main game's shell (the same frame step, device table and
// database safety) with the sibling's paths, database key 1000 and screen
// ids 500 and above.

#include "DeviceHelpers.h"
#include "FrameDriver.h"
#include "PlayerDatabases.h"

#include "IO/FileManager.h"
#include "Text/Language.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace Kestovar::Desktop
{
class EAGLView;
}

namespace Zorrit
{

class ScreenLoader;

class ZorritGameViewController
{
public:
    static constexpr int kDatabaseKey = 1000;
    // The main game's database, kept beside the sibling's for the rows the
    // sibling code keeps there.
    static constexpr int kSharedDatabaseKey = 0;
    // The longest step a frame advances the game by (1/15 s).
    static constexpr float kMaxFrameSeconds = Kestovar::Desktop::FrameDriver::kMaxFrameSeconds;
    static constexpr unsigned int kPlayScreen = 513;
    static constexpr unsigned int kPauseOverlay = 520;

    // `contentFolder`: the shipped content; `libraryFolder`: the player's
    // Library folder; `builtContentFolder`: content made at build time,
    // looked in after the content folder.
    ZorritGameViewController(std::string contentFolder, std::string libraryFolder, std::string builtContentFolder = {});
    ~ZorritGameViewController();
    ZorritGameViewController(const ZorritGameViewController&) = delete;
    ZorritGameViewController& operator=(const ZorritGameViewController&) = delete;

    // -------------------------------------------------------------- start-up
    // Starts the engine and the game in their order, once; a second call
    // does nothing. Each step's name is kept, in order (startUpSteps), and
    // the first screen is built, updated with a zero step and drawn before
    // the first frame.
    void initializeGame(Kestovar::Desktop::EAGLView& view, const std::string& preferredLanguage,
                        const std::string& localeIdentifier);
    const std::vector<std::string>& startUpSteps() const { return mStartUpSteps; }
    // Verbose: the log keeps every line and each start-up step is printed.
    void setVerbose(bool verbose) { mVerbose = verbose; }
    bool bootingUp() const { return mBootingUp; }

    // One frame at the clock's reading `now` (nanoseconds): the step since
    // the last frame, capped; update, clear, draw, sound, present.
    void drawFrame(uint64_t now);
    float lastFrameSeconds() const { return mFrame.lastFrameSeconds(); }
    // The frame both programs draw; the program hangs its screenshots,
    // scripted input and partial fills on its hooks.
    Kestovar::Desktop::FrameDriver& frame() { return mFrame; }
    // A screen to push, with its properties (as text), once the main menu
    // has settled (--screen, --screen-prop); 0: none.
    void setStartScreen(unsigned int screen, std::vector<std::pair<std::string, std::string>> properties);
    // `--level FILE`: plays that level image (which must lie in a folder
    // named "Levels") on the play screen once start-up is done, outside any
    // pack. False, with the reason logged, when there is no such image.
    bool setLevelFile(const std::string& file);

    // ------------------------------------------------------------ database
    std::string userDatabasePath() const;    // Library + "/zorrit-Lite.db"
    std::string shippedDatabasePath() const; // the content's "/Zorrit/Data/zorrit-Lite.db"
    // Brings the player's file up to the shipped version; nothing stays open.
    void updateDatabaseAt(const std::string& userPath, const std::string& shippedPath);
    // Starts again from the shipped file, left open under key 1000.
    void resetDatabaseAt(const std::string& userPath, const std::string& shippedPath);
    Kestovar::Desktop::PlayerDatabases& databases() { return mDatabases; }
    // A copy of the main game's shipped database in this program's Library
    // folder (Library + "/ondrel-Lite.db"), copied and upgraded by the main
    // game's rules at start-up and open under key 0 until the controller goes.
    std::string sharedDatabasePath() const;
    std::string shippedSharedDatabasePath() const; // the content's "/Data/ondrel-Lite.db"

    // --------------------------------------------------------------- frames
    // The step of a frame from two readings of a nanosecond clock; the first
    // frame (no earlier reading, 0) and any longer gap step 1/15 s.
    static float frameSeconds(uint64_t now, uint64_t previous);
    int animationFrameInterval() const { return mAnimationFrameInterval; }
    // Values below 1 are ignored.
    void setAnimationFrameInterval(int interval);

    // --------------------------------------------------------------- device
    // Hands the device's classes to the platform manager; a device with 128
    // MB or less draws every second refresh and aims at the lower frame rate.
    void setPlatformConstants();

    // --------------------------------------------------------------- language
    // The locale code for the first preferred language: Spanish follows the
    // locale ("es_ES" gives "es-sp", anything else "es").
    static std::string localeCodeFor(const std::string& preferredLanguage, const std::string& localeIdentifier);
    // The language the game shows: the code's, or language 0 when the game
    // does not offer it.
    static Kestovar::Language languageFor(const std::string& preferredLanguage, const std::string& localeIdentifier);
    // The extra text tables a download brought ("Orvex/Content/Script"), as
    // the content paths they load from ("/Zorrit/Script/<sub-path>"), in name
    // order.
    std::vector<std::string> downloadedScriptTables() const;
    // Empties the text tables and loads the game's ("/Script/Ondrel.txt"),
    // the subtitles ("/Zorrit/Script/VO.txt") and the downloaded ones, in
    // the current language.
    void loadLocalizationScript();

    // ------------------------------------------------------ downloads folder
    // Makes "<Library>/Orvex" a folder. A file in its place is removed and the
    // catalog check made due ("DateOfNextOrvexCheck" = 0 in database 1000).
    // False when the folder cannot be made.
    bool prepareDownloadFolder();

    // ------------------------------------------------------ foreground, tilt
    // Over a running level the pause overlay is pushed with the level's
    // bonus and secret flags.
    void suspended();
    // Back in the foreground: the music's mute state is read again, and the
    // sound plays again unless a level is running (it stays paused under its
    // pause overlay).
    void regainedForeground();
    // Whether a screen shows an ad when the program comes back: not the
    // credits, the play screen or a cut-scene.
    static bool screenShowsAd(unsigned int screenId);
    // The tilt the screens get: x turned round while the device is upside down.
    static void accelerometer(float x, float y, float z, bool upsideDown);

private:
    void step(const char* name);
    void pushStartScreenWhenReady();

    Kestovar::Desktop::EAGLView* mView = nullptr;
    Kestovar::FileManager::FH_ZipFileSystem* mTextureArchive = nullptr;
    ScreenLoader* mScreenLoader = nullptr;
    bool mOpenedDatabase = false;       // the player database, under kDatabaseKey, until this controller goes
    bool mOpenedSharedDatabase = false; // the same for the main game's, under kSharedDatabaseKey
    std::vector<std::string> mStartUpSteps;
    bool mBootingUp = true;
    bool mVerbose = false;
    Kestovar::Desktop::FrameDriver mFrame;
    unsigned int mStartScreen = 0;
    std::vector<std::pair<std::string, std::string>> mStartScreenProperties;
    bool mStartScreenPushed = false;
    std::string mContentFolder;
    std::string mLibraryFolder;
    std::string mBuiltContentFolder;
    Kestovar::Desktop::PlayerDatabases mDatabases;       // the sibling's rules
    Kestovar::Desktop::PlayerDatabases mSharedDatabases; // the main game's rules
    int mAnimationFrameInterval = 1;
};

} // namespace Zorrit

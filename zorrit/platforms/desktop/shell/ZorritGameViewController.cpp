#include "ZorritGameViewController.h"
#include "ZorritDevContentHandler.h"
#include "ZorritGameMessageForwarder.h"

#include "analytics/KVQConnectionQueueManager.h"
#include "assets/EasyURLCopy.h"
#include "assets/ZorritContentClient.h"
#include "promotion/XJWReferralStore.h"

#include "EAGLView.h"
#include "FrameDriver.h"
#include "PackageLevelHandler.h"
#include "SocialClient.h"

#include "Progress/CloudProgressSync.h"
#include "Progress/GameSettings.h"
#include "Screens/ScreenIds.h"
#include "Screens/ScreenLoader.h"
#include "Screens/ScreenSettings.h"
#include "Screens/Screen_MainMenu.h"
#include "Screens/Screen_PuppetShow.h"

#include "CloudKeyValueStore.h"

#include "Achievements/AchievementManager.h"
#include "Containers/MemberCallback.h"
#include "Graphics/GUI/ScreenCoord.h"
#include "Graphics/Textures/TextureManager.h"
#include "IO/FH_ZipFileSystem.h"
#include "IO/FileManager.h"
#include "Utilities/ValueTweaker.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>

#include "Database/DatabaseManager.h"
#include "Screens/GameScreen.h"
#include "Screens/ScreenManager.h"
#include "Sound/SoundManager.h"
#include "Text/TextManager.h"
#include "Utilities/Logger.h"
#include "Utilities/PlatformManager.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace Zorrit
{

using namespace Kestovar;
using Kestovar::Desktop::DeviceHelpers;
namespace fs = std::filesystem;

namespace
{

// The intro show's soundtrack, a group of "/Zorrit/Audio/sounds.xml".
constexpr int kIntroSoundtrack = 400;

// The absolute path of a level image named on the command line, which must
// lie in a folder named "Levels"; empty (logged) when there is no such image.
fs::path commandLineLevel(const std::string& file)
{
    std::error_code error;
    const fs::path path = fs::absolute(file, error);
    if (error || !fs::is_regular_file(path, error) || path.parent_path().filename() != "Levels")
    {
        Logger::printf(ZorritGameViewController::kChannel, Logger::Error,
                       "No level image at %s (it must lie in a folder named Levels)\n", file.c_str());
        return fs::path();
    }
    return path;
}

} // namespace

ZorritGameViewController::ZorritGameViewController(std::string contentFolder, std::string libraryFolder,
                                                   std::string builtContentFolder)
    : mContentFolder(std::move(contentFolder)), mLibraryFolder(std::move(libraryFolder)),
      mBuiltContentFolder(std::move(builtContentFolder)),
      mDatabases(mContentFolder, mLibraryFolder, mBuiltContentFolder),
      mSharedDatabases(mContentFolder, mLibraryFolder, mBuiltContentFolder), mSocial(makeSocialService())
{
    mDatabases.useSiblingRules();
    mFrame.beforeUpdate = [this](float) {
        // The cloud store's change notifications arrive here, on this thread.
        if (mCloudSync)
            mCloudSync->poll();
        returnToMainMenuIfDue();
        pushStartScreenWhenReady();
    };
}

ZorritGameViewController::~ZorritGameViewController()
{
    // The downloads end first: their managers wait for their transfers.
    mAlive.reset();
    mContentClient.reset();
    mOrvexCopier.reset();
    // The store before its transport, whose threads end with it.
    mReferralStore.reset();
    mReferralTransport.reset();
    mForwarder.reset();
    mCloudSync.reset();
    mCloudStore.reset();
    mImageSaver.reset();
    if (mSocial->connected())
    {
        mSocial.reset();
        Ondrel::PackageLevelHandler::releaseInstance();
    }
    unlinkDevContent();
    if (mPlayTestFiles)
    {
        FileManager::getInstancePtr()->removeFileHandler(mPlayTestFiles.get());
    }
    if (mSavedLevelFiles)
    {
        FileManager::getInstancePtr()->removeFileHandler(mSavedLevelFiles.get());
    }
    if (mTextureArchive)
    {
        FileManager::getInstancePtr()->removeFileHandler(mTextureArchive);
        delete mTextureArchive;
    }
    if (mScreenLoader)
        ScreenManager::reset();
    delete mScreenLoader;
    // The screens are gone: nothing reads the player's progress any more.
    if (mOpenedDatabase)
        DatabaseManager::closeDatabase(kDatabaseKey);
    if (mOpenedSharedDatabase)
        DatabaseManager::closeDatabase(kSharedDatabaseKey);
}

void ZorritGameViewController::step(const char* name)
{
    mStartUpSteps.emplace_back(name);
    if (mVerbose)
    {
        Kestovar::Logger::printf("Zorrit", Kestovar::Logger::Debug, "start-up: %s\n", name);
        std::fflush(stdout);
    }
}

void ZorritGameViewController::initializeGame(Desktop::EAGLView& view, const std::string& preferredLanguage,
                                              const std::string& localeIdentifier)
{
    if (!mBootingUp)
        return;
    mBootingUp = false;
    mView = &view;
    mFrame.setView(mView);

    step("screen size");
    const float width = static_cast<float>(static_cast<int>(view.boundsWidth()));
    const float height = static_cast<float>(static_cast<int>(view.boundsHeight()));
    step("random seed");
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    step("log level");
    if (!mVerbose)
        Logger::mMinimalSeverityToLog = Logger::Error;
    step("screen coordinates");
    ScreenCoord::sScreenSize = Vector2(width, height);
    ScreenCoord::sDesignRes = Vector2(320.0f, 480.0f);
    ScreenCoord::sResConvert = Vector2(width * 0.003125f, height * 0.0020833334f);
    const Desktop::Size2 millimetres = DeviceHelpers::screenDimensionsInMMPortrait();
    ScreenCoord::sRealScreenSize = Vector2(millimetres.width, millimetres.height);
    ScreenCoord::sRealScreenConvert = Vector2(width / millimetres.width, height / millimetres.height);
    step("platform constants");
    setPlatformConstants();
    FileManager::getInstancePtr()->updatePlatformTags();
    step("orientation");
    GameSettings::CurrentDeviceOrientation = 0;
    step("content folder");
    GameSettings::ContentBasePath = mContentFolder;
    FileManager::getInstancePtr()->mDefaultHandler->addBasePath(mContentFolder, 1);
    // What the build made (the player databases, the texture settings, the
    // update scripts) is looked for after the shipped content.
    if (!mBuiltContentFolder.empty())
        FileManager::getInstancePtr()->mDefaultHandler->addBasePath(mBuiltContentFolder, 2);
    step("texture archive");
    const std::string archive = mDatabases.shippedFile("/Zorrit/kestex.bin");
    std::error_code ec;
    if (fs::is_regular_file(archive, ec))
    {
        mTextureArchive = new FileManager::FH_ZipFileSystem(archive, "/Zorrit/Textures/");
        FileManager::getInstancePtr()->addFileHandler(FileManager::DEFAULT_HANDLER_PRIORITY + 1, mTextureArchive);
    }
    else
    {
        Logger::printf(kChannel, Logger::Error, "texture archive not found: %s\n", archive.c_str());
    }
    step("social clients");
    setUpSocialNetwork();
    step("user folders");
    step("localization");
    TextManager::mCurrentLanguage = languageFor(preferredLanguage, localeIdentifier);
    loadLocalizationScript();
    step("user store");
    GameSettings::UserStoreBasePath = mLibraryFolder;
    mPlayTestFiles = std::make_unique<GameKit::PlayTestFiles>(mLibraryFolder);
    FileManager::getInstancePtr()->addFileHandler(GameKit::PlayTestFiles::PRIORITY, mPlayTestFiles.get());
    mSavedLevelFiles = std::make_unique<GameKit::SavedLevelFiles>(
        std::vector<std::string>{"/Zorrit/Levels/", "/Levels/"}, mLibraryFolder + "/Zorrit/Levels");
    // Without a development folder the editor's saves stay in the user folder,
    // and are read back from there.
    if (mDevContentFolder.empty())
        FileManager::getInstancePtr()->addFileHandler(GameKit::SavedLevelFiles::PRIORITY, mSavedLevelFiles.get());
    step("message forwarder");
    // Before the first screen, so the dispatcher hears every request first.
    mForwarder = std::make_unique<ZorritGameMessageForwarder>(this);
    step("player database");
    // The main game's database, for the rows the sibling code keeps there
    // (sound and cloud switches, graphics quality, frame rate), first.
    mSharedDatabases.updateDatabaseAt(sharedDatabasePath(), shippedSharedDatabasePath(), kSharedDatabaseKey);
    mOpenedSharedDatabase = DatabaseManager::openDatabase(sharedDatabasePath(), kSharedDatabaseKey);
    updateDatabaseAt(userDatabasePath(), shippedDatabasePath());
    mOpenedDatabase = DatabaseManager::openDatabase(userDatabasePath(), kDatabaseKey);
    // Cloud sync can start only once the store is known to exist.
    initiCloudAvailability();
    step("achievements");
    AchievementManager* achievements = AchievementManager::getInstancePtr();
    achievements->mImagePath = "/Zorrit/Textures/Achievements/";
    achievements->loadAchievements(kDatabaseKey, "Achievements");
    step("texture settings");
    TextureManager::getManager()->loadTextureSettings("/Zorrit/Data/textureSettings.xml");
    step("transitions");
    step("cloud folder handler");
    linkDevContent();
    step("download folder");
    const bool downloads = prepareDownloadFolder();
    step("download flags");
    step("downloaded content");
    if (downloads)
    {
        FileManager::getInstancePtr()->mDefaultHandler->addBasePath(mLibraryFolder + "/Orvex/Content", 0);
        setUpDownloads();
    }
    step("demo content");
    step("tweakables");
    ValueTweaker::loadFromFile(mDatabases.shippedFile("/Zorrit/Data/tweakables.csv"));
    step("layers");
    ScreenManager::mLayerCount = 2;
    step("screen loader");
    mScreenLoader = new ScreenLoader();
    ScreenManager::addScreenLoader(
        SharedPtr<Callback>(new MemberCallback<ScreenLoader>(mScreenLoader, &ScreenLoader::screenFromName)), 50);
    // A way out that would leave no screen (the back key of a screen alone on
    // the stack) leads to the main menu instead, shown at once as the way
    // back from the game's pages shows it (returnToMainMenuIfDue).
    ScreenManager::setHomeScreen(SID_MainMenu);
    step("main menu");
    ScreenSettings::goMainMenu(true);
    ScreenManager::commitScreenChanges();
    ScreenManager::update(0.0f);
    ScreenManager::draw(15);
    step("reachability");
    observeReachability();
}

void ZorritGameViewController::drawFrame(uint64_t now)
{
    mFrame.drawFrame(now);
}

void ZorritGameViewController::setStartScreen(unsigned int screen,
                                              std::vector<std::pair<std::string, std::string>> properties)
{
    mStartScreen = screen;
    mStartScreenProperties = std::move(properties);
}

// Level images are read from "/Levels/", so the level must lie in a folder
// named "Levels"; the folder above it is read after the game's content.
bool ZorritGameViewController::setLevelFile(const std::string& file)
{
    const fs::path path = commandLineLevel(file);
    if (path.empty())
        return false;
    FileManager::getInstancePtr()->mDefaultHandler->addBasePath(path.parent_path().parent_path().string(), 1000);
    mStartLevelName = path.stem().string();
    setStartScreen(SID_Game, {{"Level", "/Levels/" + path.filename().string()}});
    return true;
}

bool ZorritGameViewController::setEditFile(const std::string& file)
{
    const fs::path path = commandLineLevel(file);
    if (path.empty())
        return false;
    const fs::path levels = path.parent_path();
    const bool own = levels.parent_path().filename() == "Zorrit";
    const fs::path root = own ? levels.parent_path().parent_path() : levels.parent_path();
    FileManager::getInstancePtr()->mDefaultHandler->addBasePath(root.string(), 1000);
    const std::string level = (own ? "/Zorrit/Levels/" : "/Levels/") + path.filename().string();
    setStartScreen(SID_Editor, {{"Level", level}, {"CameraSize", "64 96"}, {"CameraPos", "0 0"}});
    return true;
}

void ZorritGameViewController::pushStartScreenWhenReady()
{
    if (mStartScreen == 0 || mStartScreenPushed)
        return;
    // The menu's boot (atlases, characters, the overlay, fonts, sounds) runs
    // only while the menu is on top, and leads into play or the level
    // select when it ends: the start screen waits for that and for the
    // screen changes it makes.
    auto* menu = dynamic_cast<Screen_MainMenu*>(ScreenManager::getScreenWithName(SID_MainMenu));
    if (menu && menu->isLoaded())
        mMenuBooted = true;
    if ((menu && !mMenuBooted) || ScreenManager::isTransitioning() || !ScreenManager::mPrepList.empty())
        return;
    mStartScreenPushed = true;
    PropertyList properties;
    for (const auto& [key, value] : mStartScreenProperties)
        properties.setValueForKey(key, Property(value));
    // A level of the command line, and the editor's screens, take the place
    // of every screen: the level the boot led into is no longer theirs.
    if (mStartScreen == SID_Game || (mStartScreen >= SID_Editor && mStartScreen <= SID_EditorObjectSelect))
    {
        GameSettings::currentLevelPackName.clear();
        GameSettings::currentLevelPackIndex = -1;
        GameSettings::currentLevelName = mStartScreen == SID_Game ? mStartLevelName : std::string();
        GameSettings::currentLevelIndex = -1;
        GameSettings::currentLevelIsBonus = false;
        GameSettings::currentLevelIsSecret = false;
        if (mStartScreen == SID_Editor && properties.keyExists("Level"))
        {
            // As the level browser opens a level (the editor's back key
            // returns there).
            GameSettings::mLevelList = {properties["Level"].asString()};
            GameSettings::currentLevelIndex = 0;
            GameSettings::currentLevelName = "NULL";
        }
    }
    // The cut-scene screen alone plays the intro show with its soundtrack.
    if (mStartScreen == SID_PuppetShow && !properties.keyExists("PuppetShowFile"))
    {
        properties.setValueForKey("PuppetShowFile", Property(Screen_PuppetShow::RESTART_SHOW));
        if (!properties.keyExists("SoundtrackID"))
            properties.setValueForKey("SoundtrackID", Property(kIntroSoundtrack));
    }
    Logger::printf(kChannel, Logger::Info, "Pushing screen %u from the command line\n", mStartScreen);
    openStartScreen(mStartScreen, properties);
}

void ZorritGameViewController::openStartScreen(unsigned int screen, const PropertyList& properties)
{
    // The menus and pages open as the game opens them, over their backdrops.
    switch (screen)
    {
        case SID_WorldSelect: ScreenSettings::goChapterSelect(true, properties); return;
        case SID_LevelSelect: ScreenSettings::goLevelSelect(true); return;
        case SID_Settings: ScreenSettings::goSettings(true, properties); return;
        case SID_SettingsProfile: ScreenSettings::goSettingsProfile(true); return;
        case SID_SettingsReset: ScreenSettings::goSettingsReset(true); return;
        case SID_Credits: ScreenSettings::goCredits(true); return;
        case SID_Hub:
            // Nothing pushes the hub; it stands over the menu backdrop as
            // the other tube screens do.
            ScreenManager::popAllScreens();
            ScreenManager::pushScreen(SID_MenuBackground);
            ScreenManager::pushScreen(SID_Hub, properties);
            ScreenManager::commitScreenChanges();
            return;
        default: break;
    }
    // Overlays go over the screen the boot led to; every other screen
    // fills the screen alone, with nothing left drawing under it.
    const bool overlay = screen == SID_DebugMenu || screen == SID_Dialogue || screen == SID_FullScreenAlert ||
                         screen == SID_MenuOverlay || screen == SID_Popup || screen == SID_ScrollGroup;
    if (!overlay)
        ScreenManager::popAllScreens();
    ScreenManager::pushScreen(screen, properties);
    ScreenManager::commitScreenChanges();
}

std::string ZorritGameViewController::userDatabasePath() const
{
    return mLibraryFolder + "/" + Kestovar::Desktop::PlayerDatabases::kSiblingFile;
}

std::string ZorritGameViewController::shippedDatabasePath() const
{
    return mDatabases.shippedFile("/Zorrit/Data/zorrit-Lite.db");
}

std::string ZorritGameViewController::sharedDatabasePath() const
{
    return mLibraryFolder + "/" + Kestovar::Desktop::PlayerDatabases::kMainFile;
}

std::string ZorritGameViewController::shippedSharedDatabasePath() const
{
    return mSharedDatabases.shippedFile("/Data/ondrel-Lite.db");
}

void ZorritGameViewController::updateDatabaseAt(const std::string& userPath, const std::string& shippedPath)
{
    mDatabases.updateDatabaseAt(userPath, shippedPath, kDatabaseKey);
}

void ZorritGameViewController::resetDatabaseAt(const std::string& userPath, const std::string& shippedPath)
{
    mDatabases.resetDatabaseAt(userPath, shippedPath, kDatabaseKey);
}

float ZorritGameViewController::frameSeconds(uint64_t now, uint64_t previous)
{
    return Desktop::FrameDriver::frameSeconds(now, previous);
}

void ZorritGameViewController::setAnimationFrameInterval(int interval)
{
    if (interval < 1)
        return;
    mAnimationFrameInterval = interval;
}

void ZorritGameViewController::setPlatformConstants()
{
    if (DeviceHelpers::applyToPlatform().lowMemory())
    {
        setAnimationFrameInterval(2);
        GameSettings::TargetFramerate = 0;
    }
}

std::string ZorritGameViewController::localeCodeFor(const std::string& preferredLanguage,
                                                    const std::string& localeIdentifier)
{
    if (preferredLanguage == "es" && localeIdentifier == "es_ES")
        return "es-sp";
    return preferredLanguage;
}

Language ZorritGameViewController::languageFor(const std::string& preferredLanguage,
                                               const std::string& localeIdentifier)
{
    const Language language = TextManager::CountryInfoToLanguage(localeCodeFor(preferredLanguage, localeIdentifier));
    return GameSettings::languageIsSupported(language) ? language : static_cast<Language>(0);
}

std::vector<std::string> ZorritGameViewController::downloadedScriptTables() const
{
    std::vector<std::string> tables;
    const fs::path folder = fs::path(mLibraryFolder) / "Orvex" / "Content" / "Script";
    std::error_code ec;
    if (mLibraryFolder.empty() || !fs::is_directory(folder, ec))
        return tables;
    for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
    {
        std::error_code fileError;
        if (it->is_regular_file(fileError) && it->path().extension() == ".txt")
            tables.push_back("/Zorrit/Script/" + fs::relative(it->path(), folder, fileError).generic_string());
    }
    // Name order, so every machine loads them alike.
    std::sort(tables.begin(), tables.end());
    return tables;
}

void ZorritGameViewController::loadLocalizationScript()
{
    loadTextTables();
    // A language the tables carry no column for would show every text as its
    // key: English stands in.
    if (!GameSettings::languageIsOffered(TextManager::mCurrentLanguage))
    {
        Logger::printf(kChannel, Logger::Warn, "No texts for %s; English is used.\n",
                       TextManager::languageToString(TextManager::mCurrentLanguage).c_str());
        TextManager::mCurrentLanguage = ENGLISH_NTSC;
        loadTextTables();
    }
}

void ZorritGameViewController::loadTextTables()
{
    std::vector<Language> languages{TextManager::mCurrentLanguage};
    TextManager::mDictionary.clear();
    TextManager::loadScriptFromTSV("/Script/Ondrel.txt", languages);
    TextManager::mSubtitles.clear();
    TextManager::loadSubtitlesFromTSV("/Zorrit/Script/VO.txt", languages);
    for (const std::string& table : downloadedScriptTables())
    {
        Logger::printf(kChannel, Logger::Info, "loading additional script: %s\n", table.c_str());
        TextManager::loadScriptFromTSV(table, languages);
    }
}

bool ZorritGameViewController::prepareDownloadFolder()
{
    const std::string folder = mLibraryFolder + "/Orvex";
    std::error_code statusError;
    const fs::file_status status = fs::status(folder, statusError);
    if (fs::is_directory(status))
        return true;
    const bool wasFile = fs::exists(status);
    std::error_code ec;
    if (wasFile)
        fs::remove(folder, ec);
    if (ec || !fs::create_directory(folder, ec) || ec)
    {
        Logger::printf(kChannel, Logger::Error, "Error Creating Orvex directory: %s\n", ec.message().c_str());
        return false;
    }
    if (wasFile)
        DatabaseManager::updateEntry(kDatabaseKey, "PlayerData", "EventValue=0", "EventName='DateOfNextOrvexCheck'");
    return true;
}

void ZorritGameViewController::suspended()
{
    SoundManager::getInstancePtr()->setAllPaused(true);
    GameScreen* top = ScreenManager::peekTop();
    if (!top || top->mName != kPlayScreen)
        return;
    PropertyList flags;
    flags.setValueForKey("IsBonus", Property(GameSettings::currentLevelIsBonus ? 1 : 0));
    flags.setValueForKey("IsSecret", Property(GameSettings::currentLevelIsSecret ? 1 : 0));
    ScreenManager::pushScreen(kPauseOverlay, flags);
    ScreenManager::commitScreenChanges();
}

void ZorritGameViewController::regainedForeground()
{
    SoundManager* sound = SoundManager::getInstancePtr();
    sound->updateMusicMuteStatus();
    GameScreen* top = ScreenManager::peekTop();
    if (!top)
        return;
    // A running level stays paused under its pause overlay.
    sound->setAllPaused(top->mName == kPlayScreen);
}

void ZorritGameViewController::backFromSuspension()
{
    if (Ondrel::FacebookManager* facebook = mSocial->manager())
        facebook->authenticateSession();
    SoundManager::getInstancePtr()->updateMusicMuteStatus();
}

bool ZorritGameViewController::screenShowsAd(unsigned int screenId)
{
    return screenId != 504 && screenId != kPlayScreen && screenId != 523;
}

void ZorritGameViewController::accelerometer(float x, float y, float z, bool upsideDown)
{
    ScreenManager::accelerometerChanged(upsideDown ? -x : x, y, z);
}

} // namespace Zorrit

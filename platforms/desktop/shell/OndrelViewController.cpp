/*
 * Brings the game up on the desktop shell, connects it to the platform services and takes it down
 * again. The constructor makes the graphics context current and sets up hooks and clients; the
 * first viewWillAppear runs initializeGame, and viewDidAppear starts the frame loop.
 * initializeGame sets up screen sizes, search paths, texts, settings, databases and the screen
 * loader, then opens the title, a level or the editor and draws one frame. Much of this state
 * lives in engine singletons and statics such as FileManager, ScreenManager and GameSettings, so
 * the destructor has to withdraw what was registered there.
 */
#include "OndrelViewController.h"

#include "AdZoneSettings.h"
#include "ConsoleLog.h"
#include "EAGLView.h"
#include "GLContext.h"
#include "GameCenterManager.h"
#include "OndrelAppDelegate.h"
#include "OndrelMessageForwarder.h"
#include "Progress/CloudProgressSync.h"
#include "Progress/GameSettings.h"
#include "Screens/NotificationSingleton.h"
#include "Screens/ScreenLoader.h"
#include "Screens/ScreenTypes.h"
#include "Transitions/CustomTransitionLoader.h"

#include "Containers/MemberCallback.h"
#include "Graphics/GUI/ScreenCoord.h"
#include "Graphics/Textures/TextureManager.h"
#include "IO/FileManager.h"
#include "Screens/ScreenManager.h"
#include "Sound/SoundManager.h"
#include "Text/TextManager.h"
#include "Utilities/Logger.h"
#include "Utilities/PlatformManager.h"
#include "Utilities/StringHelper.h"
#include "Utilities/ValueTweaker.h"

#include "analytics/KVQConnectionQueueManager.h"
#include "promotion/XJWReferralStore.h"

#include "CloudKeyValueStore.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <system_error>

namespace Ondrel
{

using namespace Kestovar;
namespace fs = std::filesystem;

namespace
{

// Without services the zones come from default settings, so the ad container can be built either
// way.
Promotion::AdZones adZones(const ShellContext& context)
{
    return adZonesFromSettings(context.services ? context.services->settings : Host::ServiceSettings());
}

} // namespace

// The ad container reads mContext, not the parameter, which has been moved from by then. Members
// are initialised in the order of their declaration, so mContext must stay declared before
// mAdContainer. A missing view or context is logged and construction goes on.
OndrelViewController::OndrelViewController(ShellContext context, EAGLView* view)
    : mContext(std::move(context)), mView(view), mAdContainer(adZones(mContext))
{
    if (!mView || !mView->context())
        Logger::printf(kShellChannel, Logger::Error, "Failed to create ES context\n");
    else if (!mView->context()->makeCurrent())
        Logger::printf(kShellChannel, Logger::Error, "Failed to set ES context current\n");
    if (mView)
        mView->setFramebuffer();
    soundUpdate = [](float seconds) { SoundManager::getInstancePtr()->update(seconds); };
    connectFrameHooks();
    if (mContext.services)
        mContext.services->links.setAllowedHosts(allowedLinkHosts());
    notificationOverlayIdle = [] { return !NotificationSingleton::getInstancePtr()->hasActiveNotification(); };
    setUpSocialNetwork();
    setUpAds();
    // The micro-blog's compose sheet writes to the outbox folder.
    mTwitterAvailable = mContext.services && mContext.services->microBlog.available();
}

// The animation stops first, so no frame meets half-released members. The engine singletons hold
// plain pointers to the file handlers, so each handler is withdrawn before its owner is destroyed.
OndrelViewController::~OndrelViewController()
{
    stopAnimation();
    // The services belong to the program and outlive this object, so a listener left behind would
    // call into a dead controller.
    if (mContext.services)
        mContext.services->ads.listener = {};
    mReferralStore.reset();
    mReferralTransport.reset();
    // Set only by initializeGame, so a controller that never appeared leaves the loader and the
    // home screen alone. The home screen is withdrawn together with the loader.
    if (mScreenLoaderCallback)
    {
        ScreenManager::removeScreenLoader(mScreenLoaderCallback);
        ScreenManager::setHomeScreen(0);
    }
    mMessageForwarder.reset();
    mImageSaver.reset();
    mSocial.reset();
    mZorritGameManager.reset();
    mCloudSync.reset();
    mCloudStore.reset();
    if (mPlayTestFiles)
        FileManager::getInstancePtr()->removeFileHandler(mPlayTestFiles.get());
    if (mSavedLevelFiles)
        FileManager::getInstancePtr()->removeFileHandler(mSavedLevelFiles.get());
    if (mDropboxResource)
    {
        FileManager::getInstancePtr()->removeFileHandler(Ondrel::DevContent::DropboxFileHandler::getInstancePtr());
        mDropboxResource.reset();
    }
    mGameCenterManager.reset();
    mScreenShot.reset();
}

// ---------------------------------------------------------------- life cycle

void OndrelViewController::viewDidLoad(OndrelAppDelegate* delegate)
{
    if (mView)
        mView->setFramebuffer();
    mAppDelegate = delegate;
}

// Runs at the start and again after a viewWillDisappear; the game itself is initialised only the
// first time.
void OndrelViewController::viewWillAppear()
{
    if (mMusicWasPlaying)
    {
        mMusicWasPlaying = false;
        SoundManager::getInstancePtr()->resumeMusic();
    }
    if (mFrame.initialized() && mAdContainer.hasAd())
        showAds();
    if (mBootingUp)
    {
        // Cleared before the work, so another call cannot start the game twice.
        mBootingUp = false;
        initializeGame();
        // Shows the frame that initializeGame drew last, before the frame loop has begun.
        if (mView)
            mView->presentFramebuffer();
    }
}

void OndrelViewController::viewDidAppear()
{
    mDropboxInitComplete = true;
    // While the application is on its way to the background the loop stays stopped;
    // applicationDidBecomeActive starts it later.
    if (!mHeadingToBG)
        startAnimation();
}

void OndrelViewController::viewWillDisappear()
{
    stopAnimation();
    SoundManager* sound = SoundManager::getInstancePtr();
    // Remembered so that viewWillAppear resumes only music that this method paused.
    mMusicWasPlaying = sound->isMusicPlaying();
    if (mMusicWasPlaying)
        sound->pauseMusic();
}

bool OndrelViewController::isRootViewController() const
{
    // Compares bare addresses. The answer is false until viewDidLoad has supplied the delegate.
    return mAppDelegate && mAppDelegate->rootViewController() == this;
}

// ---------------------------------------------------------------- start-up

void OndrelViewController::initializeGame()
{
    // Without a view both sizes are 0, and so are the conversion factors made from them.
    const int width = mView ? static_cast<int>(mView->boundsWidth()) : 0;
    const int height = mView ? static_cast<int>(mView->boundsHeight()) : 0;
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    Logger::mMinimalSeverityToLog = Desktop::consoleLogSeverity(mContext.verboseLogging);

    const Size2 millimetres = DeviceHelpers::screenDimensionsInMMPortrait();
    ScreenCoord::sScreenSize = Vector2(static_cast<float>(width), static_cast<float>(height));
    ScreenCoord::sDesignRes = Vector2(320.0f, 480.0f);
    // Screen units per design unit, for each axis on its own: a 640 by 960 view gives 2 and 2, a
    // 768 by 1024 view 2.4 and about 2.13.
    ScreenCoord::sResConvert = Vector2(width * (1.0f / 320.0f), height * (1.0f / 480.0f));
    ScreenCoord::sRealScreenSize = Vector2(millimetres.width, millimetres.height);
    // Screen units per millimetre, for sizes that should be physically equal on each device: 320
    // units across 50 mm give 6.4.
    ScreenCoord::sRealScreenConvert = Vector2(width / millimetres.width, height / millimetres.height);

    setPlatformConstants();
    FileManager::getInstancePtr()->updatePlatformTags();

    GameSettings::CurrentDeviceOrientation = mInterfaceOrientation == UIInterfaceOrientationPortrait ? 0 : 1;
    mContentBasePath = mContext.contentFolder;
    GameSettings::ContentBasePath = mContentBasePath;
    // The number orders the search: the game's content is 1, the built content 2, and a level
    // file's folder, added by serveLevelFile with 1000, comes after both.
    if (!mContentBasePath.empty())
        FileManager::getInstancePtr()->mDefaultHandler->addBasePath(mContentBasePath, 1);
    if (!mContext.builtContentFolder.empty())
        FileManager::getInstancePtr()->mDefaultHandler->addBasePath(mContext.builtContentFolder, 2);
    initDevContent();

    mGameCenterManager =
        std::make_unique<GameCenterManager>(mContext.services ? &mContext.services->gameCentre : nullptr);

    // Makes the Levels folder that mSavedLevelFiles is pointed at below; libraryFolder and
    // mUserStoreBasePath are the same path.
    createUserFolders();
    initLocalization();

    mUserStoreBasePath = mContext.libraryFolder;
    GameSettings::UserStoreBasePath = mUserStoreBasePath;
    mPlayTestFiles = std::make_unique<GameKit::PlayTestFiles>(mUserStoreBasePath);
    FileManager::getInstancePtr()->addFileHandler(GameKit::PlayTestFiles::PRIORITY, mPlayTestFiles.get());
    mSavedLevelFiles = std::make_unique<GameKit::SavedLevelFiles>(std::vector<std::string>{"/Levels/"},
                                                                  mUserStoreBasePath + "/Levels");
    // Without a development folder the editor's saves stay in the user folder,
    // and are read back from there.
    if (!mShouldAddDropboxHandler)
        FileManager::getInstancePtr()->addFileHandler(GameKit::SavedLevelFiles::PRIORITY, mSavedLevelFiles.get());
    GameSettings::loadSettings();
    // Must exist before openUserDatabases is called, which does nothing without it.
    mDatabases = std::make_unique<PlayerDatabases>(mContentBasePath, mUserStoreBasePath, mContext.builtContentFolder);

    // Created before any screen, so it is registered ahead of them and the controller can stop a
    // message before a screen sees it.
    mMessageForwarder = std::make_unique<OndrelMessageForwarder>(this);

    openUserDatabases();
    initiCloudAvailability();
    seedSocialPage();
    TextureManager::getManager()->loadTextureSettings("/Data/textureSettings.xml");
    CustomTransitionLoader::init();
    if (!mContentBasePath.empty())
        ValueTweaker::loadFromFile(mContentBasePath + "/Data/tweakables.csv");
    ScreenManager::mLayerCount = 2;

    mScreenLoader = std::make_unique<ScreenLoader>();
    // The callback keeps a plain pointer to the loader, so mScreenLoader must live until the
    // destructor has removed the registration.
    mScreenLoaderCallback =
        SharedPtr<Callback>(new MemberCallback<ScreenLoader>(mScreenLoader.get(), &ScreenLoader::screenFromName));
    ScreenManager::addScreenLoader(mScreenLoaderCallback, ScreenLoader::ORDER_KEY);
    // A way out that would leave no screen (the back key of a screen alone on
    // the stack) leads to the title instead.
    ScreenManager::setHomeScreen(ST_TitleMenu);

    GameSettings::developerButtons = mContext.developerButtons;
    // The editor wins when both an edit file and a level file are given; with neither the title
    // opens.
    if (!mContext.editFile.empty())
        editLevelFile(mContext.editFile);
    else if (mContext.levelFile.empty())
        GameSettings::goTitleMenu(true, nullptr);
    else
        playLevelFile(mContext.levelFile);
    // The screen chosen above is committed, updated by zero seconds and drawn, so that
    // viewWillAppear has a finished picture to present.
    ScreenManager::commitScreenChanges();
    ScreenManager::update(0.0f);
    ScreenManager::draw(DM_All);

    mInitialReachabilityChecked = false;
    if (mContext.services)
    {
        Host::Reachability& reachability = mContext.services->reachability;
        // The observer is added before the request, so even an immediate answer reaches it.
        reachability.addObserver([this](int status) { reachabilityStatusChanged(status); });
        reachability.requestRemoteHostStatus();
    }
}

// Level images are read from "/Levels/", so the level must lie in a folder
// named "Levels"; the folder above it is read after the game's content. The
// level's content path, or empty (logged) when the file is no level image.
std::string OndrelViewController::serveLevelFile(const std::string& file)
{
    std::error_code error;
    // Made absolute because a bare file name, given from inside the Levels folder, has no parent
    // folders to check or to add.
    const std::filesystem::path path = std::filesystem::absolute(file, error);
    if (error || !std::filesystem::is_regular_file(path, error) || path.parent_path().filename() != "Levels")
    {
        Logger::printf("QJX", Logger::Error, "No level image at %s (it must lie in a folder named Levels)\n",
                       file.c_str());
        return std::string();
    }
    // For pack/Levels/a1.bin the folder pack is added to the search and /Levels/a1.bin is
    // returned.
    FileManager::getInstancePtr()->mDefaultHandler->addBasePath(path.parent_path().parent_path().string(), 1000);
    return "/Levels/" + path.filename().string();
}

// The level is played outside any pack: nothing is written to the progress.
void OndrelViewController::playLevelFile(const std::string& file)
{
    const std::string level = serveLevelFile(file);
    // A refused file still has to leave a screen on the stack, so the title opens instead.
    if (level.empty())
    {
        GameSettings::goTitleMenu(true, nullptr);
        return;
    }
    // Reduces the content path to the bare level name: /Levels/a1.bin becomes a1.
    GameSettings::playOutsidePacks(StringHelper::removeExtension(StringHelper::removePath(level)));
    PropertyList play;
    play.setValueForKey("Level", Property(level));
    play.setValueForKey("CameraSize", Property(Vector2(64.0f, 96.0f)));
    play.setValueForKey("CameraPos", Property(Vector2(0.0f, 0.0f)));
    ScreenManager::pushScreen(ST_WaterTest, play);
}

// The editor opens at once, without the title or the first start's
// questions in front of it; its back key leads to the level-file browser.
void OndrelViewController::editLevelFile(const std::string& file)
{
    const std::string level = serveLevelFile(file);
    if (level.empty())
    {
        GameSettings::goTitleMenu(true, nullptr);
        return;
    }
    // The menus' boot loads the fonts; the editor's labels need them now.
    GameSettings::reloadGameFonts();
    ScreenManager::pushScreen(ST_Editor, GameSettings::editorLaunch(level));
}

void OndrelViewController::setPlatformConstants()
{
    // applyToPlatform is called for its effect on each device; only the slower frame interval
    // depends on low memory.
    if (DeviceHelpers::applyToPlatform().lowMemory())
    {
        setAnimationFrameInterval(2);
        GameSettings::TargetFramerate = 0;
    }
}

void OndrelViewController::initLocalization()
{
    // Only the first preferred language counts: when it is unsupported the game starts in English,
    // even if the second one is supported.
    const std::string preferred = mContext.preferredLanguages.empty() ? "en" : mContext.preferredLanguages.front();
    Language language = TextManager::CountryInfoToLanguage(preferred);
    if (!GameSettings::languageIsSupported(language))
        language = ENGLISH_NTSC;
    // Set before the script is loaded, because loadLocalizationScript picks its columns by it.
    TextManager::mCurrentLanguage = language;
    // A text the chosen language lacks shows in English.
    TextManager::mFallbackLanguage = ENGLISH_NTSC;
    loadLocalizationScript();
    // A language the table has no column for would show English under
    // another language's fonts.
    if (!GameSettings::languageIsOffered(TextManager::mCurrentLanguage))
        TextManager::mCurrentLanguage = ENGLISH_NTSC;
}

void OndrelViewController::loadLocalizationScript()
{
    // The current language's column and the English one it falls back on.
    std::vector<Language> languages{TextManager::mCurrentLanguage};
    // Keeps English from being listed twice when it is itself the current language.
    if (TextManager::mCurrentLanguage != ENGLISH_NTSC)
        languages.push_back(ENGLISH_NTSC);
    // Emptied first, so loading again for another language leaves no texts of the earlier one
    // behind.
    TextManager::mDictionary.clear();
    TextManager::loadScriptFromTSV("/Script/Ondrel.txt", languages);

    // With an empty library folder the path below would be relative and depend on the working
    // directory.
    if (mContext.libraryFolder.empty())
        return;
    const fs::path folder = fs::path(mContext.libraryFolder) / "Orvex" / "Content" / "Script";
    std::error_code ec;
    if (!fs::is_directory(folder, ec))
        return;
    // Listed in name order, so every machine loads them alike.
    std::vector<std::string> entries;
    // increment with an error code ends the walk on a failed step instead of throwing; the entries
    // found until then are still loaded.
    for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
    {
        // Kept relative to the folder with forward slashes, so sorting and content paths agree
        // between systems: a file more.txt in the subfolder extra is loaded as
        // /Script/extra/more.txt.
        if (it->is_regular_file(ec) && it->path().extension() == ".txt")
            entries.push_back(fs::relative(it->path(), folder, ec).generic_string());
    }
    std::sort(entries.begin(), entries.end());
    for (const std::string& entry : entries)
    {
        const std::string path = "/Script/" + entry;
        Logger::printf(kShellChannel, Logger::Info, "loading additional script: %s\n", path.c_str());
        TextManager::loadScriptFromTSV(path, languages);
    }
}

void OndrelViewController::createUserFolders()
{
    for (const char* name : {"Levels", "Objects", "Music"})
        createDirectoryHere(mContext.libraryFolder, name);
}

// Creates a single level, so the parent folder must already exist. A folder that is already there
// counts as success; a failure is printed and start-up continues.
void OndrelViewController::createDirectoryHere(const std::string& folder, const std::string& name)
{
    const fs::path full = fs::path(folder) / name;
    std::error_code ec;
    if (fs::is_directory(full, ec))
        return;
    if (!fs::create_directory(full, ec) || ec)
    {
        std::printf("ERROR!  could not create directory [%s] -- full path is [%s]\n", name.c_str(),
                    full.string().c_str());
    }
}

// ---------------------------------------------------------------- orientation

bool OndrelViewController::shouldAutorotate() const
{
    return GameSettings::AllowDeviceRotation != 0;
}

// More than a question: an accepted orientation is also written to
// GameSettings::CurrentDeviceOrientation, 0 for portrait and 1 for upside down. Landscape is
// refused on each device, and upside down is accepted only on an iPad.
bool OndrelViewController::shouldAutorotateToInterfaceOrientation(int orientation)
{
    if (!GameSettings::AllowDeviceRotation)
        return false;
    const bool accepted = orientation == UIInterfaceOrientationPortrait ||
                          (orientation == UIInterfaceOrientationPortraitUpsideDown && DeviceHelpers::isIpad());
    if (accepted)
        GameSettings::CurrentDeviceOrientation = orientation == UIInterfaceOrientationPortrait ? 0 : 1;
    return accepted;
}

int OndrelViewController::supportedInterfaceOrientations()
{
    // Asking which orientations would be accepted turns nothing.
    const int current = GameSettings::CurrentDeviceOrientation;
    // One bit per accepted orientation. With UIKit's values, portrait 1 and upside down 2, an iPad
    // gets 2 | 4 = 6 and other devices 2; with rotation switched off the mask is 0.
    int mask = 0;
    for (int orientation : {UIInterfaceOrientationLandscapeRight, UIInterfaceOrientationLandscapeLeft,
                            UIInterfaceOrientationPortrait, UIInterfaceOrientationPortraitUpsideDown})
    {
        if (shouldAutorotateToInterfaceOrientation(orientation))
            mask |= 1 << orientation;
    }
    // On an iPad the loop has accepted upside down last and left 1 here, so the saved value is put
    // back.
    GameSettings::CurrentDeviceOrientation = current;
    return mask;
}

void OndrelViewController::setInterfaceOrientation(int orientation)
{
    // The second test also stores the new orientation in GameSettings, so both records change
    // together; a refusal changes neither.
    if (orientation == mInterfaceOrientation || !shouldAutorotateToInterfaceOrientation(orientation))
        return;
    mInterfaceOrientation = orientation;
}

// ---------------------------------------------------------------- databases

std::string OndrelViewController::mainUserDatabasePath() const
{
    // Meaningful only once initializeGame has set mUserStoreBasePath.
    return mUserStoreBasePath + "/" + PlayerDatabases::kMainFile;
}

std::string OndrelViewController::mainShippedDatabasePath() const
{
    // PlayerDatabases also knows the built-content folder; the plain content path is used only
    // before it exists.
    return mDatabases ? mDatabases->shippedFile("/Data/ondrel-Lite.db") : mContentBasePath + "/Data/ondrel-Lite.db";
}

std::string OndrelViewController::siblingUserDatabasePath() const
{
    return mUserStoreBasePath + "/" + PlayerDatabases::kSiblingFile;
}

std::string OndrelViewController::siblingShippedDatabasePath() const
{
    return mDatabases ? mDatabases->shippedFile("/Zorrit/Data/zorrit-Lite.db")
                      : mContentBasePath + "/Zorrit/Data/zorrit-Lite.db";
}

// The main and the sibling game's player databases are opened together; both paths rest on
// mUserStoreBasePath.
void OndrelViewController::openUserDatabases()
{
    if (mDatabases)
        mDatabases->openUserDatabases(mainUserDatabasePath(), siblingUserDatabasePath());
}

int OndrelViewController::getDatabaseUpdateSteps(const std::string& userPath, const std::string& shippedPath, int key)
{
    // Before initializeGame has made mDatabases the answer is 0, the same as for no steps.
    return mDatabases ? mDatabases->getDatabaseUpdateSteps(userPath, shippedPath, key) : 0;
}

void OndrelViewController::updateDatabaseAt(const std::string& userPath, const std::string& shippedPath, int key)
{
    if (mDatabases)
        mDatabases->updateDatabaseAt(userPath, shippedPath, key);
}

// Like updateDatabaseAt, returns without a word when mDatabases does not exist yet, so a caller
// cannot tell that nothing was done.
void OndrelViewController::resetDatabaseAt(const std::string& userPath, const std::string& shippedPath, int key)
{
    if (mDatabases)
        mDatabases->resetDatabaseAt(userPath, shippedPath, key);
}

} // namespace Ondrel

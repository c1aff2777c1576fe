// The launcher's start and stop: what it installs on the shared engine, in
// order, and takes away again.

#include "ZorritDemoManager.h"

#include "Progress/GameSettings.h"
#include "Screens/NotificationSingleton.h"
#include "Screens/ScreenLoader.h"
#include "Screens/Screen_Game.h"
#include "World/ZC.h"

#include "Achievements/AchievementManager.h"
#include "Containers/MemberCallback.h"
#include "Graphics/Textures/TextureManager.h"
#include "IO/FH_ZipFileSystem.h"
#include "Messages/Message.h"
#include "Screens/GameScreen.h"
#include "Screens/ScreenManager.h"
#include "Screens/Transition.h"
#include "Sound/SoundManager.h"
#include "Utilities/Logger.h"

#include <cstdio>
#include <filesystem>
#include <map>
#include <system_error>

namespace Ondrel
{

bool siblingLevelTakesFinger(const std::string& stem)
{
    return Zorrit::Screen_Game::levelOnTopTakesFinger(stem);
}

std::vector<Kestovar::Desktop::InputDriver::ScreenPicture> siblingScreenPictures()
{
    std::vector<Kestovar::Desktop::InputDriver::ScreenPicture> pictures;
    // Numbers each kind separately in drawing order, as a new map entry starts at 0: fill, fill,
    // backdrop gives fill 0, fill 1, backdrop 0.
    std::map<std::string, int> numbers;
    for (const Zorrit::Screen_Game::DrawnGround& ground : Zorrit::Screen_Game::groundOnTop())
    {
        pictures.push_back({ground.kind, numbers[ground.kind]++, ground.texture, ground.points});
    }
    return pictures;
}

using namespace Kestovar;
namespace fs = std::filesystem;

ZorritDemoMessageForwarder::ZorritDemoMessageForwarder(ZorritDemoManager* owner)
    : MessageReceiver(CATEGORY_MASK), mOwner(owner)
{
}

ZorritDemoMessageForwarder::~ZorritDemoMessageForwarder() = default;

bool ZorritDemoMessageForwarder::messageRx(const Message& message)
{
    // Owner and result are held in locals because releaseRetired may delete this very object;
    // after that call no member may be read.
    ZorritDemoManager* owner = mOwner;
    const bool handled = owner->deliver(message);
    // A stop during this delivery retired this forwarder: it goes now that
    // the delivery is over. Nothing of it is touched after this call.
    owner->releaseRetired();
    return handled;
}

ZorritDemoManager::ZorritDemoManager()
{
    Kestovar::Logger::printf("ZorritDemo", Kestovar::Logger::Debug, "[ZorritDemoManager] init: Demo is Disabled\n");
}

// Members are initialised in the order the class declares them, so mDocumentsPath copies the
// Library folder before `setup` is moved into mSetup. Declaring mSetup ahead of it would leave the
// path to be read from a moved-from object.
ZorritDemoManager::ZorritDemoManager(const std::string& userDatabasePath, ZorritDemoSetup setup)
    : mEnabled(true), mGameDatabase(userDatabasePath), mDocumentsPath(setup.libraryFolder), mSetup(std::move(setup)),
      mZipExtractionCallback(std::make_unique<ZipExtractionCallbackClass>(this))
{
    Kestovar::Logger::printf("ZorritDemo", Kestovar::Logger::Debug, "[ZorritDemoManager] initWithUserDatabase\n");
}

ZorritDemoManager::~ZorritDemoManager()
{
    // The host ends the run: whatever a start left installed goes with it,
    // without asking the host to take over.
    ZorritDemoAppDelegate* delegate = mDelegate;
    // With no delegate, stopGame skips its last step, the call that hands control back to the
    // host.
    mDelegate = nullptr;
    if (mZipHandler || mForwarder || mScreenLoader)
        stopGame();
    mDelegate = delegate;
    mRetiredForwarder.reset();
}

void ZorritDemoManager::updateAudioPreferences(bool soundOn, bool musicOn)
{
    mGameSoundOn = soundOn;
    mGameMusicOn = musicOn;
}

// The entry from the host. The forwarder and the achievement callback are installed before
// startGame pushes the first screen, so messages sent from then on already find them.
void ZorritDemoManager::loadZorritGame()
{
    if (!mForwarder)
        mForwarder = std::make_unique<ZorritDemoMessageForwarder>(this);
    Zorrit::NotificationSingleton::getInstancePtr();
    AchievementManager* achievements = AchievementManager::getInstancePtr();
    // Saved only once between two stops. A second load would otherwise save the launcher's own
    // callback as the host's, and the stop would then put back the wrong one.
    if (!mAchievementCallbackInstalled)
    {
        mHostAchievementCallback = achievements->mNotificationCallback;
        mAchievementCallbackInstalled = true;
    }
    achievements->mNotificationCallback =
        SharedPtr<Callback>(new MemberCallback<ZorritDemoManager>(this, &ZorritDemoManager::achievementUnlocked));
    startGame(mGameDatabase, mDesiredLanguage);
}

void ZorritDemoManager::achievementUnlocked(void* params)
{
    Zorrit::NotificationSingleton::getInstancePtr()->notifyAchievement(params);
}

std::string ZorritDemoManager::archivePath() const
{
    // The archive is made at build time: the bundle's content folder first,
    // then the built content.
    const std::string shipped = mSetup.contentFolder + "/Zorrit/kestex.bin";
    // The error-code form makes a missing file or folder a plain "no" without throwing. The built
    // path is returned unchecked, so a caller can still get a path where no file lies.
    std::error_code ec;
    if (mSetup.builtContentFolder.empty() || fs::is_regular_file(shipped, ec))
        return shipped;
    return mSetup.builtContentFolder + "/Zorrit/kestex.bin";
}

void ZorritDemoManager::startGame(const std::string& databasePath, Language language)
{
    (void)databasePath;
    if (!mEnabled)
    {
        Kestovar::Logger::printf("ZorritDemo", Kestovar::Logger::Debug, "[ZorritDemoManager] Demo is Disabled\n");
        return;
    }
    Kestovar::Logger::printf("ZorritDemo", Kestovar::Logger::Debug, "[ZorritDemoManager] startDemo\n");
    // This start shows the menu itself at the end, so the flag is already set: otherwise the end
    // of the music copying would send MID_MusicReady and start the menu a second time.
    mDemoDatabaseWasLoaded = true;
    mStartLanguage = language;
    Zorrit::GameSettings::ContentBasePath = mSetup.contentFolder;
    FileManager* files = FileManager::getInstancePtr();
    files->mDefaultHandler->addBasePath(mSetup.contentFolder, 1);
    mZipHandler = std::make_unique<FileManager::FH_ZipFileSystem>(archivePath(), "/Zorrit/Textures/");
    // One step above the default handler's priority. The file manager gets a plain pointer while
    // the launcher keeps ownership, so the handler must be removed there before it is destroyed,
    // as stopGame does.
    files->addFileHandler(FileManager::DEFAULT_HANDLER_PRIORITY + 1, mZipHandler.get());
    Zorrit::GameSettings::currentLevelIndex = 0;
    finishStartingGame();
}

// Called by startGame and again for MID_MusicReady, so it must bear being repeated: the texts are
// rebuilt, the screen loader is installed only if absent, and the screen stack is emptied before
// the menu is pushed.
void ZorritDemoManager::finishStartingGame()
{
    Kestovar::Logger::printf("ZorritDemo", Kestovar::Logger::Debug, "[ZorritDemoManager] finishStartingGameDemo\n");
    TextureManager::getManager()->loadTextureSettings("/Zorrit/Data/textureSettings.xml");
    initLocalization();
    if (!mScreenLoader)
    {
        mScreenLoader = new Zorrit::ScreenLoader();
        // The callback is kept in a member because stopGame needs the same one to take the loader
        // off the screen manager.
        mScreenLoaderCallback = SharedPtr<Callback>(
            new MemberCallback<Zorrit::ScreenLoader>(mScreenLoader, &Zorrit::ScreenLoader::screenFromName));
        ScreenManager::addScreenLoader(mScreenLoaderCallback, SCREEN_LOADER_KEY);
    }
    PropertyList first;
    first.setValueForKey("FirstLoad", Property(1));
    ScreenManager::popAllScreens();
    ScreenManager::pushScreen(MAIN_MENU, first);
    ScreenManager::commitScreenChanges();
}

// First half of a stop from inside the sibling game. MID_StopZorritDemo only brings up this screen
// with a fade; stopGame runs later, on MID_HandOverDone, so the sibling screens are replaced
// before their loader and archive go.
void ZorritDemoManager::pushEmptyScreen()
{
    PropertyList unload;
    unload.setValueForKey("UnloadCharacters", Property(1));
    ScreenManager::popAllScreens();
    ScreenManager::pushScreen(HAND_OVER_SCREEN, unload);
    PropertyList fade;
    fade.setValueForKey(Transition::tk_pauseLength, Property(Zorrit::ZC::DEFAULT_TRANSITION_FADE_PAUSE_LENGTH));
    ScreenManager::commitScreenChanges(1, Zorrit::ZC::DEFAULT_TRANSITION_FADE_LENGTH, fade);
}

// Undoes a start step by step. Each part is guarded by its own member, so parts never installed or
// already gone are passed over; the call to the delegate has no such guard and is made on each
// enabled stop.
void ZorritDemoManager::stopGame()
{
    if (!mEnabled)
    {
        Kestovar::Logger::printf("ZorritDemo", Kestovar::Logger::Debug, "[ZorritDemoManager] Demo is Disabled\n");
        return;
    }
    Kestovar::Logger::printf("ZorritDemo", Kestovar::Logger::Debug, "[ZorritDemoManager] Terminate the Demo\n");
    if (mZipHandler)
    {
        // Unregistered first, so the file manager never holds a pointer to a destroyed handler.
        FileManager::getInstancePtr()->removeFileHandler(mZipHandler.get());
        mZipHandler.reset();
    }
    if (mForwarder)
    {
        // The stop usually runs inside the forwarder's own delivery (605):
        // the forwarder stops listening now and is deleted once that
        // delivery has returned.
        if (mDeliveries > 0)
        {
            // A broadcast is still running through this object, so deleting it here would pull it
            // away from under its own messageRx. After the move mForwarder is empty and the reset
            // below does nothing; outside a delivery that reset deletes the forwarder at once.
            mForwarder->retire();
            mRetiredForwarder = std::move(mForwarder);
        }
        mForwarder.reset();
    }
    mSoundXMLParser.reset();
    if (mScreenLoader)
    {
        // The callback points at the loader, so it leaves the screen manager before the loader is
        // deleted.
        ScreenManager::removeScreenLoader(mScreenLoaderCallback);
        mScreenLoaderCallback = SharedPtr<Callback>();
        delete mScreenLoader;
        mScreenLoader = nullptr;
    }
    // The main game's overlay shows achievements again.
    if (mAchievementCallbackInstalled)
    {
        AchievementManager::getInstancePtr()->mNotificationCallback = mHostAchievementCallback;
        mHostAchievementCallback = SharedPtr<Callback>();
        mAchievementCallbackInstalled = false;
    }
    // Comes last, when the engine no longer holds the archive handler, the screen loader or the
    // achievement callback of this launcher.
    if (mDelegate)
        mDelegate->unloadZorritGame();
}

bool ZorritDemoManager::deliver(const Message& message)
{
    // A count and not a flag, because handling one message may broadcast another that comes back
    // through here. With an inner delivery the count goes 1, 2, 1, 0: releaseRetired after the
    // inner one sees 1 and waits, and after the outer one sees 0 and deletes.
    ++mDeliveries;
    const bool handled = messageRx(message);
    --mDeliveries;
    return handled;
}

void ZorritDemoManager::releaseRetired()
{
    if (mDeliveries == 0)
        mRetiredForwarder.reset();
}

// Pauses a running level when the program is suspended. On any other top screen, including the
// pause overlay itself once it is up, nothing happens.
void ZorritDemoManager::suspended()
{
    GameScreen* top = ScreenManager::peekTop();
    if (!top || top->mName != PLAY_SCREEN)
        return;
    // Once: a second suspension before the overlay is up pushes nothing more.
    for (const ScreenManager::ScreenOperationDetails& pending : ScreenManager::mPrepList)
        if (pending.operation == SO_Push && pending.name == PAUSE_OVERLAY)
            return;
    // Reached only when no push of the overlay is waiting in the screen manager's list. Until a
    // waiting push is carried out the play screen still counts as the top, so the check on the top
    // screen alone would not prevent a second overlay.
    ScreenManager::pushScreen(PAUSE_OVERLAY);
    ScreenManager::commitScreenChanges();
}

// Only the music's mute state is refreshed; the pause overlay is left where it is.
void ZorritDemoManager::backFromSuspension()
{
    SoundManager::getInstancePtr()->updateMusicMuteStatus();
}

} // namespace Ondrel

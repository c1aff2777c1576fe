// The main game's half of the hand-over to the sibling game: the main game's
// dispatcher steps aside while the sibling game runs on the shared engine,
// and the return restores what the sibling game may have changed (language,
// texts, curves, the notification overlay, texture settings, atlases, fonts)
// and starts again at the title.

#include "OndrelViewController.h"

#include "GameCenterManager.h"
#include "OndrelAppDelegate.h"
#include "OndrelMessageForwarder.h"
#include "Progress/CloudProgressSync.h"
#include "Progress/GameSettings.h"
#include "Screens/NotificationSingleton.h"
#include "Screens/ScreenTypes.h"

#include "Containers/Callback.h"
#include "Graphics/Textures/TextureManager.h"
#include "Math/CurveManager.h"
#include "Screens/ScreenManager.h"
#include "Text/TextManager.h"
#include "Utilities/Logger.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace Ondrel
{

using namespace Kestovar;

void OndrelViewController::loadZorritGame()
{
    if (!mZorritGameManager)
    {
        if (mContext.launcherFactory)
            mZorritGameManager = mContext.launcherFactory(mainUserDatabasePath());
        if (!mZorritGameManager)
        {
            Kestovar::Logger::printf(
                "Shell", Kestovar::Logger::Debug,
                "[OndrelViewController] didn't load Zorrit demo because zorritGameManager = nil\n");
            // The hand-over screen goes on to unload the main game's
            // characters and sound: the title takes the player back on the
            // next frame instead of leaving them on an emptied screen, in
            // the language they had.
            mZorritGameLanguage = TextManager::mCurrentLanguage;
            mReturnWithoutLauncher = true;
            return;
        }
        mZorritGameManager->setDelegate(this);
    }
    mZorritGameLanguage = TextManager::mCurrentLanguage;
    mZorritGameActive = true;
    if (mCloudSync)
        mCloudSync->mSiblingGameActive = true;
    // This runs inside the forwarder's own delivery of 125: the delivery
    // answers true right after, without touching the forwarder again.
    mMessageForwarder.reset();
    mZorritGameManager->updateAudioPreferences(GameSettings::soundOn, GameSettings::musicOn);
    mZorritGameManager->setKestovarLanguage(TextManager::mCurrentLanguage);
    mZorritGameManager->loadZorritGame();
}

void OndrelViewController::unloadZorritGame()
{
    Kestovar::Logger::printf("Shell", Kestovar::Logger::Debug, "[OndrelViewController] unloadZorritGame\n");
    mZorritGameActive = false;
    if (mCloudSync)
        mCloudSync->mSiblingGameActive = false;
    mMessageForwarder = std::make_unique<OndrelMessageForwarder>(this);
    TextManager::mCurrentLanguage = mZorritGameLanguage;
    loadLocalizationScript();
    CurveManager::getManager()->loadCurveCollection("/Curves/TobbelCurves.bin", SharedPtr<Callback>());
    NotificationSingleton* overlay = NotificationSingleton::getInstancePtr();
    overlay->installCallbacks();
    overlay->registerStandardNotifications();
    TextureManager* textures = TextureManager::getManager();
    textures->loadTextureSettings("/Data/textureSettings.xml");
    textures->loadTextureAtlas("/Textures/objects.imagelist", SharedPtr<Callback>());
    textures->loadTextureAtlas("/Textures/particles.imagelist", SharedPtr<Callback>());
    GameSettings::reloadGameFonts();
    PropertyList back;
    back.setValueForKey("ReturningFromZorritGame", Property(1));
    ScreenManager::popAllScreens();
    ScreenManager::pushScreen(ST_TitleMenu, back);
    ScreenManager::commitScreenChanges();
    // One launcher serves every visit of the run: it is kept for the next.
}

void OndrelViewController::finishHandOver()
{
    if (mReturnWithoutLauncher)
    {
        mReturnWithoutLauncher = false;
        unloadZorritGame();
    }
}

// The services the sibling game's requests reach while it runs.

namespace
{
// The banner's height in points (a phone banner).
constexpr float kBannerHeight = 50.0f;
} // namespace

void OndrelViewController::reportAchievement(const std::string& identifier, float percent)
{
    if (mGameCenterManager)
        mGameCenterManager->reportAchievement(mGameCenterManager->getAchievementForIdentifier(identifier), percent);
}

bool OndrelViewController::isPlayerAuthenticated() const
{
    return mGameCenterManager && mGameCenterManager->IsPlayerAuthenticated();
}

void OndrelViewController::showAchievements()
{
    Logger::printf("Shell", Logger::Info, "the achievement sheet cannot be shown on this machine\n");
}

void OndrelViewController::authenticateLocalPlayer()
{
    if (mGameCenterManager)
        mGameCenterManager->authenticateLocalPlayer();
}

void OndrelViewController::logAnalyticsEvent(const std::string& event,
                                             const std::map<std::string, std::string>& context)
{
    if (mContext.analytics)
        mContext.analytics->logAnalyticsEvent(event, context);
}

void OndrelViewController::registerForRemoteNotifications(int types)
{
    if (!mContext.services)
        return;
    OndrelAppDelegate* delegate = mAppDelegate;
    mContext.services->push.registerForRemoteNotifications(
        types,
        [delegate](const std::string& token) {
            if (delegate)
                delegate->didRegisterForRemoteNotificationsWithDeviceToken(token);
        },
        [this, delegate](const std::string& error) {
            if (delegate)
                delegate->didFailToRegisterForRemoteNotificationsWithError(error);
            else
                setHasRegisteredForPush(false);
        });
}

void OndrelViewController::unregisterForRemoteNotifications()
{
    if (mContext.services)
        mContext.services->push.unregisterForRemoteNotifications();
}

int OndrelViewController::internetConnectionStatus() const
{
    // 0 none, 1 a carrier's data network, 2 Wi-Fi (the local network).
    switch (mReachabilityStatus)
    {
        case Host::Reachability::ReachableViaLocalNetwork: return 2;
        case Host::Reachability::ReachableViaMobileData: return 1;
        default: return 0;
    }
}

ZorritHostBanner OndrelViewController::getADContainerView() const
{
    ZorritHostBanner banner;
    banner.exists = mContext.services != nullptr;
    banner.hidden = !(mContext.services && mContext.services->ads.bannerShowing());
    banner.height = kBannerHeight;
    return banner;
}

bool OndrelViewController::socialLoggedIn() const
{
    return mSocial->loggedIn();
}

void OndrelViewController::socialLogin()
{
    mSocial->login();
}

void OndrelViewController::socialLogout()
{
    mSocial->logout();
}

void OndrelViewController::postSocialFeed(const std::string& caption)
{
    mSocial->postFeed(caption);
}

std::string OndrelViewController::likesPackageId(const std::string& packIdOrName) const
{
    return mSocial->likesPackageId(packIdOrName);
}

bool OndrelViewController::likesPackageHasLevels(const std::string& packageId) const
{
    return mSocial->likesPackageHasLevels(packageId);
}

ZorritHostLikesLevel OndrelViewController::likesLevel(const std::string& levelName, const std::string& packageId) const
{
    return mSocial->likesLevel(levelName, packageId);
}

void OndrelViewController::fetchAlbums()
{
    mSocial->fetchAlbums();
}

void OndrelViewController::fetchPhotos(const std::string& packageId)
{
    mSocial->fetchPhotos(packageId);
}

void OndrelViewController::getLikesForItem(const std::string& levelId)
{
    mSocial->getLikesForItem(levelId);
}

void OndrelViewController::likeItem(const std::string& levelId)
{
    mSocial->likeItem(levelId);
}

void OndrelViewController::setPendingLike(const std::string& levelId, const std::string& levelPackId)
{
    mSocial->setPendingLike(levelId, levelPackId);
}

void OndrelViewController::publishSocialAction(const ZorritHostSocialAction& action)
{
    mSocial->publishAction(action);
}

bool OndrelViewController::resetSiblingDatabase()
{
    if (!mDatabases)
        return false;
    resetDatabaseAt(siblingUserDatabasePath(), siblingShippedDatabasePath(), PlayerDatabases::kSiblingKey);
    std::error_code ec;
    return std::filesystem::is_regular_file(siblingUserDatabasePath(), ec);
}

} // namespace Ondrel

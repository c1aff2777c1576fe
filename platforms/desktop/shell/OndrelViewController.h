#pragma once

// The main game's only view controller: it starts the game, owns the frame
// loop and the input path, opens and upgrades the player databases, and is
// the one receiver that turns the game's platform messages (category 16)
// into platform services.
//
// Its work is split over several files by subject:
//   OndrelViewController.cpp          construction, view life cycle, start-up
//   OndrelViewControllerFrame.cpp     frame loop, tilt, suspend and resume, links in, capture
//   OndrelViewControllerMessages.cpp  the platform message dispatcher
//   OndrelViewControllerServices.cpp  the ids served by the online services
//   OndrelViewControllerCloud.cpp     cloud progress sync
//   OndrelViewControllerHandOver.cpp  the hand-over to the sibling game and back
//   OndrelViewControllerSocial.cpp    the social network, level likes and stories
//   OndrelViewControllerPromotion.cpp ads, the referral store, other applications' store pages

#include "AppInfo.h"
#include "DeviceHelpers.h"
#include "FacebookManager.h"
#include "FrameDriver.h"
#include "GameKit/PlayTestFiles.h"
#include "ImageSaver.h"
#include "OnlineClients.h"
#include "PlayerDatabases.h"
#include "SocialService.h"
#include "ZorritLauncher.h"
#include "assets/OrvexContentClient.h"
#include "devcontent/DropboxResources.h"
#include "promotion/AdContainer.h"

#include "DeviceTable.h"
#include "DisplayLink.h"
#include "Services.h"

#include "Containers/Callback.h"
#include "Containers/SharedPtr.h"
#include "Utilities/PropertyList.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Kestovar
{
class Message;
namespace Host
{
class CloudKeyValueStore;
}
} // namespace Kestovar

namespace Kestovar::Desktop
{
class EAGLView;
}

namespace Ondrel
{

namespace Analytics
{
class KVQConnectionQueueManager;
}
namespace Promotion
{
class XJWReferralStoreViewController;
}

class CloudProgressSync;
class GameCenterManager;
class ScreenLoader;
class OndrelAppDelegate;
class OndrelMessageForwarder;

// The log channel of the shell's own messages.
inline constexpr const char* kShellChannel = "Shell";

enum InterfaceOrientation
{
    UIInterfaceOrientationPortrait = 1,
    UIInterfaceOrientationPortraitUpsideDown = 2,
    UIInterfaceOrientationLandscapeRight = 3,
    UIInterfaceOrientationLandscapeLeft = 4,
};

// Everything the controller is given instead of finding it on the phone.
struct ShellContext
{
    const Kestovar::Host::DeviceProfile* device = nullptr;
    std::string contentFolder;      // the bundle's "Content" folder
    std::string builtContentFolder; // content made at build time, looked in after it (may be empty)
    std::string libraryFolder;      // the user's Library folder
    std::string documentsFolder;    // the user's Documents folder
    Kestovar::Host::Services* services = nullptr;
    AnalyticsClient* analytics = nullptr;
    BackendClient* backend = nullptr;
    Kestovar::Host::RunLoop* runLoop = nullptr;
    Kestovar::Host::FrameClock* clock = nullptr;
    AppInfo appInfo;
    std::vector<std::string> preferredLanguages; // most wanted first
    bool verboseLogging = false;                 // keep every log line (--verbose)
    std::string levelFile;                       // a level image to play at once (--level), or empty
    std::string editFile;                        // a level image the title opens in the editor (--edit)
    bool developerButtons = false;               // the menus show their developer buttons (--dev-buttons)
    // The development content folder (--dev-content, or the services'
    // setting "dev_content_dir"); empty: none, nothing changes for a player.
    std::string devContentFolder;
    // A screen to push once the title menu is up (--screen), 0 for none, and
    // the property list it is pushed with (--screen-prop), as text values.
    unsigned int startScreen = 0;
    std::vector<std::pair<std::string, std::string>> startScreenProperties;
    // The cloud key-value store's folder (--cloud-dir, or the services'
    // setting "cloud_dir"); empty: this device has no cloud store.
    std::string cloudFolder;
    // Makes the sibling game's launcher; unset in a build without the
    // sibling game, where every hand-over comes straight back.
    ZorritLauncherFactory launcherFactory;
};

class OndrelViewController : public ZorritDemoAppDelegate, public Ondrel::DevContent::DropboxResourcesDelegate
{
public:
    static constexpr float kMaxFrameSeconds = FrameDriver::kMaxFrameSeconds; // 1/15 s

    // Construction: the state a freshly loaded controller has, with the view
    // (not owned) already bound to its GL context.
    OndrelViewController(ShellContext context, EAGLView* view);
    ~OndrelViewController() override;

    OndrelViewController(const OndrelViewController&) = delete;
    OndrelViewController& operator=(const OndrelViewController&) = delete;

    // View life cycle.
    void viewDidLoad(OndrelAppDelegate* delegate);
    void viewWillAppear();
    void viewDidAppear();
    void viewWillDisappear();

    // Start-up.
    void initializeGame();
    // Opens the level image named on the command line in the play screen.
    void playLevelFile(const std::string& file);
    // Opens the level image named on the command line (--edit) in the level
    // editor.
    void editLevelFile(const std::string& file);
    // Serves the folder above a level image's "Levels" folder; the level's
    // content path, or empty when the file is no level image.
    std::string serveLevelFile(const std::string& file);
    // Pushes the --screen screen over the title menu once the menu is up and
    // no screen change is under way; once in a run.
    void pushStartScreenWhenReady();
    void setPlatformConstants();
    void initLocalization();
    void loadLocalizationScript();
    void createUserFolders();
    void createDirectoryHere(const std::string& folder, const std::string& name);

    // Orientation.
    bool shouldAutorotate() const;
    bool shouldAutorotateToInterfaceOrientation(int orientation);
    int supportedInterfaceOrientations();
    int interfaceOrientation() const { return mInterfaceOrientation; }
    // The device turned and the interface followed (only when accepted).
    void setInterfaceOrientation(int orientation);

    // Frame loop.
    void startAnimation();
    void stopAnimation();
    void startAnimationIfOnTop();
    int animationFrameInterval() const { return mAnimationFrameInterval; }
    void setAnimationFrameInterval(int interval);
    bool isAnimating() const { return mAnimating; }
    void drawFrame();
    void firstFrame();
    // The capped seconds between two frames; `previous` 0 means no frame yet.
    static float frameSeconds(uint64_t now, uint64_t previous);

    // Input and system events.
    void accelerometerDidAccelerate(double x, double y, double z);
    void didReceiveMemoryWarning();
    void suspended();
    void backFromSuspension();
    void regainedForeground();
    bool handleURL(const std::string& url);
    void didReceiveRemoteNotificationInGame() {}

    // Screen capture.
    void captureScreenShot();
    ScreenImage getUIImageFromScreen();
    const ScreenImage* getCurScreenShot() const { return mScreenShot.get(); }

    // Ad wishes.
    void handleShowAdMsg(int screenName) override;
    void handleHideAdMsg() override;
    // Requests and shows the ad for a screen id or interstitial request
    // (3601-3603); `showAds()` for the screen of the last show-ad message.
    void showAds(int screenOrPlacement);
    void showAds() { showAds(mCurrentScreenName); }
    // Pauses the banner and slides the container out.
    void hideAds();
    // The ad client's answers.
    void adBannerShown();
    void adBannerFailed(const std::string& error);
    void adInterstitialShown(const std::string& network);
    void adInterstitialFailed(int code, const std::string& description, const std::string& reason);
    void adInterstitialWillClose();
    // The container at the bottom of the game view, kept as state.
    const Promotion::AdContainer& adContainer() const { return mAdContainer; }
    int currentScreenName() const { return mCurrentScreenName; }

    // Promotion: the referral store of more games, or on a given address, as
    // the window's root with the frame loop stopped until it finishes; the
    // store sheet of another application (none here: its address opens).
    void goMoreGames();
    void goInAppUrl(const std::string& url, const std::string& append);
    void referralStoreViewControllerDidFinish();
    void presentAppStoreForID(int applicationNumber, const std::string& fallbackUrl);
    Promotion::XJWReferralStoreViewController* referralStore() const { return mReferralStore.get(); }

    // A change of the network's reachability (0: none).
    void reachabilityStatusChanged(int status);

    // Player databases.
    void openUserDatabases();
    int getDatabaseUpdateSteps(const std::string& userPath, const std::string& shippedPath, int key);
    void updateDatabaseAt(const std::string& userPath, const std::string& shippedPath, int key);
    void resetDatabaseAt(const std::string& userPath, const std::string& shippedPath, int key);
    std::string mainUserDatabasePath() const;
    std::string mainShippedDatabasePath() const;
    std::string siblingUserDatabasePath() const;
    std::string siblingShippedDatabasePath() const;

    // The platform message dispatcher: true when the message was handled.
    bool messageRx(const Kestovar::Message& message);

    // Cloud progress sync: the store is used only when it is available.
    void registeriCloudNotifications();
    void unregisteriCloudNotifications();
    void initLocalPlayerData();
    void getRemotePlayerData();
    void sendPlayerDataToCloud();
    void clearCloudData();
    void updateLocalPlayerDataAndSendToCloud();
    bool iCloudAvailable() const { return mICloudAvailable; }
    CloudProgressSync* cloudSync() const { return mCloudSync.get(); }

    // The hand-over to the sibling game (message 125) and the return, which
    // the launcher starts from inside its stop.
    void loadZorritGame();
    void unloadZorritGame() override;
    bool zorritGameActive() const { return mZorritGameActive; }
    ZorritLauncher* zorritGameManager() const { return mZorritGameManager.get(); }

    // The services the sibling game's requests reach while it runs
    // (OndrelViewControllerHandOver.cpp).
    void reportAchievement(const std::string& identifier, float percent) override;
    bool isPlayerAuthenticated() const override;
    void showAchievements() override;
    bool hasGameCenter() const override { return mGameCenterManager != nullptr; }
    void authenticateLocalPlayer() override;
    void logAnalyticsEvent(const std::string& event, const std::map<std::string, std::string>& context) override;
    AppInfo appInfo() const override { return mContext.appInfo; }
    void registerForRemoteNotifications(int types) override;
    void unregisterForRemoteNotifications() override;
    int internetConnectionStatus() const override;
    void enableInterstitial() override { mAdContainer.enableInterstitial(); }
    ZorritHostBanner getADContainerView() const override;
    bool twitterAvailable() const override { return mTwitterAvailable; }
    bool socialLoggedIn() const override;
    void socialLogin() override;
    void socialLogout() override;
    void postSocialFeed(const std::string& caption) override;
    std::string likesPackageId(const std::string& packIdOrName) const override;
    bool likesPackageHasLevels(const std::string& packageId) const override;
    ZorritHostLikesLevel likesLevel(const std::string& levelName, const std::string& packageId) const override;
    void fetchAlbums() override;
    void fetchPhotos(const std::string& packageId) override;
    void getLikesForItem(const std::string& levelId) override;
    void likeItem(const std::string& levelId) override;
    void setPendingLike(const std::string& levelId, const std::string& levelPackId) override;
    void publishSocialAction(const ZorritHostSocialAction& action) override;
    bool resetSiblingDatabase() override;
    OndrelMessageForwarder* messageForwarder() const { return mMessageForwarder.get(); }

    // The social network: its client, its manager and the answers, which
    // reach the game with this game's reply ids.
    SocialService& social() const { return *mSocial; }
    FacebookManager* facebookManager() const { return mSocial->manager(); }
    LocalSocialClient* socialClient() const { return mSocial->client(); }
    // Saves the picture at the address into the photo folder; the player
    // hears of it once it is saved.
    bool downloadImageToPhotoRoll(const std::string& url);
    bool hasPendingLike() const { return mSocial->hasPendingLike(); }
    bool hasPendingActionToPublish() const { return mSocial->hasPendingActionToPublish(); }

    // The downloadable content of both games (made by message 45).
    Assets::OrvexContentClient* orvexClient() const { return mOrvexClient.get(); }
    // The application's life cycle, passed to the downloads.
    void downloadsToBackground();
    void downloadsToForeground();
    void downloadsTerminate();

    GameCenterManager* getGameCenterManager() const { return mGameCenterManager.get(); }
    EAGLView* view() const { return mView; }
    const ShellContext& context() const { return mContext; }
    bool hasRegisteredForPush() const override { return mHasRegisteredForPush; }
    void setHasRegisteredForPush(bool registered) { mHasRegisteredForPush = registered; }
    bool headingToBG() const { return mHeadingToBG; }
    void setHeadingToBG(bool heading) { mHeadingToBG = heading; }
    const std::string& deviceToken() const { return mDeviceToken; }
    void setDeviceToken(const std::string& token) { mDeviceToken = token; }
    bool isBootingUp() const { return mBootingUp; }
    uint64_t framesDrawn() const { return mFrame.framesDrawn(); }
    float lastFrameSeconds() const { return mFrame.lastFrameSeconds(); }
    // The title screen's boot has finished (message 41): the menu takes input.
    bool gameHasLoaded() const { return mGameHasLoaded; }
    bool wantsToShowAd() const { return mWantsToShowAd; }
    bool showInterstitialArmed() const { return mAdContainer.showInterstitial(); }
    // The player answered yes to the quit question: the program ends after
    // this frame.
    bool quitRequested() const { return mQuitRequested; }
    const std::string& contentBasePath() const { return mContentBasePath; }
    const std::string& userStoreBasePath() const { return mUserStoreBasePath; }

    // Hooks of the shell around each frame: `beforeFrame` runs at the start of
    // a frame, before its update (scripted input enters here), `beforePresent`
    // after the frame is drawn, while its pixels can still be read.
    std::function<void(uint64_t frame)> beforeFrame;
    std::function<void(uint64_t frame)> beforePresent;
    // Whether a frame's pixels are filled (unset: every frame). A frame that
    // is not still updates and makes every draw call, with an empty scissor
    // box, so only the rasteriser's work is saved: its pixels keep the last
    // filled frame.
    std::function<bool(uint64_t frame)> fillsFrame;
    // The sound manager's per-frame update (replaceable by tests).
    std::function<void(float seconds)> soundUpdate;
    // Whether the notification overlay shows nothing and has nothing waiting.
    std::function<bool()> notificationOverlayIdle;

    // The development content folder's answers.
    void DropboxResourcesInitSuccess(Ondrel::DevContent::DropboxResources* client) override;
    void DropboxResourcesInitFailOrCancel(Ondrel::DevContent::DropboxResources* client) override;
    void DropboxResourcesGotFiles(const std::vector<std::string>& files, const std::string& directory,
                                  const std::string& extension) override;
    void tweakerFileUpdated(const std::string& localPath) override;

private:
    void connectFrameHooks();
    bool isRootViewController() const;
    // Answers the ad client's questions and hears its answers; the container
    // spans the game view's bottom.
    void setUpAds();
    void postAd();
    void cleanUpInterstitial();
    // Makes the referral store the window's root with the frame loop stopped.
    void showReferralStore(const std::string& gcsUrl);
    void broadcastReply(int id, const Kestovar::PropertyList& properties) const;
    bool dispatchLocal(const Kestovar::Message& message, bool& handled);
    bool dispatchOnline(const Kestovar::Message& message, bool& handled);
    void logAnalytics(const Kestovar::Message& message);
    // The answer carries the request's token (0: none).
    void listBundleFiles(const std::string& folder, const std::string& extension, int token);
    // The host folder of the bundle's "/Content/..." folder, or empty when it
    // would leave the content folder.
    std::string bundleFolder(const std::string& folder) const;
    // Links the development content folder when one is given.
    void initDevContent();
    bool dispatchDevContent(const Kestovar::Message& message, bool& handled);
    void openLink(int urlName);
    void setUpDownloads();
    void makeOrvexClient(const std::string& folder);
    void sizeCheck(const std::string& path);
    void checkForDownloads();
    bool dispatchZorritContent(const Kestovar::Message& message, bool& handled);
    // Whether the player may use the social network and micro-blog: a stored
    // age of 13 or over.
    static bool socialAllowed();
    // Once the game has loaded: a toast when a damaged or unreadable player
    // database was set aside for the shipped copy at this start.
    void tellOfDatabasesSetAside();
    void setUpSocialNetwork();
    // The local network's page: the shipped packs, unless it has one.
    void seedSocialPage();
    // What this game's social network differs in: its reply ids, page and
    // addresses, and how it answers an empty or failed answer.
    static SocialServiceSetup socialSetup();
    bool dispatchSocial(const Kestovar::Message& message, bool& handled);
    void postToMicroBlog(const Kestovar::PropertyList& properties);
    // Makes the cloud store and its sync when a cloud folder is given.
    void initiCloudAvailability();
    // Work left for the start of the next frame: a return from a hand-over
    // that found no launcher.
    void finishHandOver();
    std::string webLink(const std::string& path) const;
    // The hosts whose pages the game may open: the setting "link_hosts"
    // (names separated by commas), else the hosts of the web pages the shell
    // links to (web_host, store_review_link, support_link).
    std::vector<std::string> allowedLinkHosts() const;

    ShellContext mContext;
    EAGLView* mView;
    OndrelAppDelegate* mAppDelegate = nullptr;

    bool mAnimating = false;
    int mAnimationFrameInterval = 1;
    int mDisplayLink = 0;
    bool mBootingUp = true;
    bool mDropboxInitComplete = false;
    bool mShouldAddDropboxHandler = false;
    // The development content folder's client, and the answer its listings
    // owe: the request tokens by folder and extension, oldest first.
    std::unique_ptr<Ondrel::DevContent::DropboxResources> mDropboxResource;
    // The editor's play-test file in the user folder.
    std::unique_ptr<GameKit::PlayTestFiles> mPlayTestFiles;
    std::unique_ptr<GameKit::SavedLevelFiles> mSavedLevelFiles;
    std::map<std::string, std::vector<int>> mDevListings;
    double mDevClock = 0.0;
    bool mHasRegisteredForPush = false;
    bool mMusicWasPlaying = true;
    bool mInitialReachabilityChecked = false;
    bool mShouldRequestOrvexCatalog = false;
    bool mHeadingToBG = false;
    std::unique_ptr<ScreenImage> mScreenShot;
    std::unique_ptr<GameCenterManager> mGameCenterManager;
    std::unique_ptr<OndrelMessageForwarder> mMessageForwarder;
    bool mTwitterAvailable = false;
    bool mStoreProductViewAvailable = false;
    bool mOrvexQueryActive = false;
    bool mBuildAssetCatalog = false;
    bool mHasAssetsToDownload = false;
    std::string mLocalCatalogSavePath;
    int mReachabilityStatus = 0;
    Promotion::AdContainer mAdContainer;
    bool mWantsToShowAd = false;
    int mCurrentScreenName = 0;
    std::shared_ptr<Promotion::XJWReferralStoreViewController> mReferralStore;
    std::unique_ptr<Analytics::KVQConnectionQueueManager> mReferralTransport;
    bool mICloudAvailable = false;
    bool mGameHasLoaded = false;
    bool mStartScreenPushed = false;
    std::string mDeviceToken;
    bool mZorritGameActive = false;
    Kestovar::Language mZorritGameLanguage = Kestovar::ENGLISH_NTSC;
    // Made by the first hand-over and kept for the whole run.
    std::unique_ptr<ZorritLauncher> mZorritGameManager;
    bool mReturnWithoutLauncher = false;
    std::unique_ptr<Kestovar::Host::CloudKeyValueStore> mCloudStore;
    std::unique_ptr<CloudProgressSync> mCloudSync;
    bool mCloudNotificationsOn = false;
    // Made at construction; connected to the network when there are services.
    std::unique_ptr<SocialService> mSocial;
    std::unique_ptr<ImageSaver> mImageSaver;
    bool mQuitRequested = false;
    bool mDownloadsSetUp = false;
    std::unique_ptr<Assets::EasyURLCopy> mOrvexCopier;
    std::unique_ptr<Assets::OrvexContentClient> mOrvexClient;
    // The token of the hub's pending content question, for its answer.
    int mZorritQueryToken = 0;

    int mInterfaceOrientation = UIInterfaceOrientationPortrait;
    std::string mContentBasePath;
    std::string mUserStoreBasePath;
    std::unique_ptr<PlayerDatabases> mDatabases;
    std::unique_ptr<ScreenLoader> mScreenLoader;
    Kestovar::SharedPtr<Kestovar::Callback> mScreenLoaderCallback;
    // The shared frame, with this controller's work on its hooks.
    FrameDriver mFrame;
};

} // namespace Ondrel

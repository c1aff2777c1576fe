#pragma once

// The sibling game's own program around the game: the device and language
// it starts with, the pace and step of its frames, its player database and
// its downloaded-content folder, and what it does when the program is sent
// to the background and comes back.
//
// It follows the main game's shell (the same frame step, device table and
// database safety) with the sibling's paths, database key 1000 and screen
// ids 500 and above.

#include "AppInfo.h"
#include "DeviceHelpers.h"
#include "FacebookManager.h"
#include "FrameDriver.h"
#include "GameKit/PlayTestFiles.h"
#include "ImageSaver.h"
#include "PlayerDatabases.h"
#include "SocialService.h"
#include "ZorritLauncher.h"

#include "IO/FileManager.h"
#include "Text/Language.h"
#include "Utilities/PropertyList.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Kestovar
{
class Message;
namespace Host
{
class CloudKeyValueStore;
struct Services;
} // namespace Host
} // namespace Kestovar

namespace Kestovar::Desktop
{
class EAGLView;
}

namespace Ondrel::Assets
{
class EasyURLCopy;
class ZorritContentClient;
} // namespace Ondrel::Assets

namespace Ondrel::Analytics
{
class KVQConnectionQueueManager;
}

namespace Ondrel::Promotion
{
class XJWReferralStoreViewController;
}

namespace Zorrit
{

class CloudProgressSync;
class ScreenLoader;
class ZorritGameMessageForwarder;
class ZorritDevContentHandler;

// The ad zones, by their role; each is a setting of the services
// ("zorrit_ad_zone_<role>"), never part of the program.
enum class AdZoneRole
{
    LevelSelect,
    Pause,
    ResultInterstitial,
    ResultBanner,
    Default,
};

// The services the game's platform requests reach are those of the host
// interface the launcher's bridge uses too (ZorritDemoAppDelegate), so both
// shells serve the requests they share alike.
class ZorritGameViewController : public Ondrel::ZorritDemoAppDelegate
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
    // The channel the shell logs on.
    static constexpr const char* kChannel = "Shell";

    // `contentFolder`: the shipped content; `libraryFolder`: the player's
    // Library folder; `builtContentFolder`: content made at build time,
    // looked in after the content folder.
    ZorritGameViewController(std::string contentFolder, std::string libraryFolder, std::string builtContentFolder = {});
    ~ZorritGameViewController() override;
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
    // `--edit FILE`: opens that level image in the level editor once
    // start-up is done, in place of every screen. An image in a folder
    // "Zorrit/Levels" opens as the sibling's own level path
    // ("/Zorrit/Levels/..."), so its saves and uploads go beside it; one in
    // any other folder named "Levels" as "/Levels/...". False, with the
    // reason logged, when there is no such image.
    bool setEditFile(const std::string& file);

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

    // ------------------------------------------------------------- services
    // The platform's services (not owned; null: none, every status reply
    // reports 0) and the application's information texts. Links open only
    // to the hosts of the setting "link_hosts" (else the "web_host" setting's).
    void setServices(Kestovar::Host::Services* services);
    void setAppInfo(Kestovar::Desktop::AppInfo info) { mAppInfo = std::move(info); }

    // ----------------------------------------------------------- dispatcher
    // Every platform request of the game (category 16, the sibling
    // numbering): true when it is handled and goes no further.
    bool messageRx(const Kestovar::Message& message);
    // The player has asked to leave from the main menu: the program ends.
    bool quitRequested() const { return mQuitRequested; }
    // The development content folder (--dev-content); empty: none.
    void setDevContentFolder(std::string folder) { mDevContentFolder = std::move(folder); }
    const std::string& devContentFolder() const { return mDevContentFolder; }
    // The files answering a listing (message 504): the cloud names sorted
    // without regard to case, then the local files with the extension whose
    // last path component no cloud name has, numbered on, and "count".
    static Kestovar::PropertyList mergeFileListing(std::vector<std::string> cloudFiles,
                                                   const std::vector<std::string>& localFiles,
                                                   const std::string& extension);
    // The shipped content's folder of a listing request ("/Content/..."
    // or a path below the content folder), or empty when it would leave it.
    std::string bundleFolder(const std::string& folder) const;
    // The folder below `root` that a listing names, or empty when it would
    // leave the root.
    static std::string confinedFolder(const std::string& root, const std::string& folder);
    // The development folder serves ".png", ".xml", ".editordata" and ".ps".
    static bool devExtensionAllowed(const std::string& extension);
    // The development folder's files of a listing, extension matched exactly,
    // and its sub-folders (names without an extension).
    std::vector<std::string> devFolderFiles(const std::string& dir, const std::string& extension) const;
    // Copies a file of the player's Library folder into the development
    // folder, through a temporary file renamed into place: refused (false)
    // for a source outside that folder, a destination that is absolute or has
    // "." or ".." among its names, or one that a link leads out of the folder.
    bool uploadDevFile(const std::string& source, const std::string& destination);
    // Answers a listing with message 504: the cloud names merged with the
    // shipped folder's own files.
    void dropboxResourcesGotFiles(const std::vector<std::string>& files, const std::string& directory,
                                  const std::string& extension);

    // ------------------------------------------------------------------ ads
    static AdZoneRole adZoneRole(int screen, bool interstitial);
    // The zone of the current screen; any screen but the result popup (522)
    // clears the interstitial wish first.
    std::string getZone();
    void showAds(int screen);
    void hideAds();
    // The ad client's answers.
    void adDidLoad();
    void adDidFailToLoad();
    void fullScreenAdDismissed();
    bool hasAd() const { return mHasAd; }
    bool wantsAd() const { return mWantsAd; }
    bool showInterstitialArmed() const { return mShowInterstitial; }
    bool adContainerHidden() const { return mAdContainerHidden; }
    int currentAdZone() const { return mCurrentAdZone; }
    const std::string& currentAdZoneStr() const { return mCurrentAdZoneStr; }
    // The container's height in points.
    static constexpr float kAdContainerHeight = 53.0f;
    // Where the ad client anchors the banner in the container: on a tablet a
    // banner at most 320 points wide 160 points left of the right edge,
    // every other at the screen's centre; the container's height as y.
    static std::pair<float, float> adAnchorPoint(float screenWidth, float bannerWidth, bool tablet);
    bool gameHasLoaded() const { return mGameHasLoaded; }
    void setHasRegisteredForPush(bool registered) { mHasRegisteredForPush = registered; }
    // The push token's bytes, when the platform has registered the device;
    // and the failure. Set by the application delegate.
    std::function<void(const std::string& tokenBytes)> pushRegistered;
    std::function<void(const std::string& error)> pushRegistrationFailed;

    // The host services the shared requests reach (ZorritDemoAppDelegate).
    void unloadZorritGame() override {}
    void reportAchievement(const std::string& identifier, float percent) override;
    bool isPlayerAuthenticated() const override;
    void showAchievements() override;
    bool hasGameCenter() const override;
    void authenticateLocalPlayer() override;
    void logAnalyticsEvent(const std::string& event, const std::map<std::string, std::string>& context) override;
    Kestovar::Desktop::AppInfo appInfo() const override { return mAppInfo; }
    bool hasRegisteredForPush() const override { return mHasRegisteredForPush; }
    void registerForRemoteNotifications(int types) override;
    int internetConnectionStatus() const override;
    void handleShowAdMsg(int screenName) override;
    void handleHideAdMsg() override;
    void enableInterstitial() override { mShowInterstitial = true; }
    Ondrel::ZorritHostBanner getADContainerView() const override;

    // ----------------------------------------------------------- cloud sync
    // The cloud key-value store's folder (--cloud-dir, or the services'
    // setting "cloud_dir"); empty: this device has no cloud store. Set
    // before initializeGame.
    void setCloudFolder(std::string folder) { mCloudFolder = std::move(folder); }
    // Makes the store and its sync (at start-up, once the databases are
    // open); the store is used only when its folder can be.
    void initiCloudAvailability();
    bool iCloudAvailable() const { return mICloudAvailable; }
    // Change notifications are heard only while the program is active.
    void registeriCloudNotifications();
    void unregisteriCloudNotifications();
    void initLocalPlayerData();
    // Takes what other devices wrote, then merges it (sync on) or asks the
    // player once (sync off).
    void getRemotePlayerData();
    void sendPlayerDataToCloud();
    void clearCloudData();
    void updateLocalPlayerDataAndSendToCloud();
    // At the program's end (the window closed, the run over): with sync on,
    // the progress goes up once more.
    void sendPlayerDataBeforeExit();
    CloudProgressSync* cloudSync() const { return mCloudSync.get(); }

    // --------------------------------------------------------- reachability
    // Listens to the reachability service and asks it once (start-up).
    void observeReachability();
    // The service's change: going offline hides the ads, and the downloads
    // hear every status (the first answer on Wi-Fi issues a catalog request
    // put off for it, one on carrier data only marks the first check done;
    // the demo content's downloads go by the status). A notification
    // without a status changes nothing.
    void reachabilityStatusChanged(bool hasStatus);

    // -------------------------------------------------------- photo saving
    // The player's Documents folder (the photo folder and the likes store
    // live there unless the settings say otherwise).
    void setDocumentsFolder(std::string folder) { mDocumentsFolder = std::move(folder); }
    // A URL opened into the program: "saveimage" offers the picture its
    // query names (after the first "=", two characters at least) for
    // saving; the social client's own callbacks go to it. True when the
    // social client took the URL.
    bool handleURL(const std::string& url);
    // Only an https address on the allowed hosts (the setting "image_hosts",
    // else the web host's) is offered, one at a time: the player is asked
    // first, and yes downloads it (at most 10 MB) into the photo folder (the
    // setting "photo_folder", else Documents/Photos). False when refused.
    bool downloadImageToPhotoRoll(const std::string& url);
    // The question's and the result's dialogue ids.
    static constexpr int kSaveImageDialogue = 30;
    static constexpr int kImageSavedDialogue = 31;
    // The address the player is being asked about; empty: none.
    const std::string& pendingImageUrl() const { return mPendingImageUrl; }
    // A picture is being downloaded and saved.
    bool savingImage() const { return mImageSaver && mImageSaver->busy(); }

    // ------------------------------------------------------- social network
    // The social client and its manager on the host's local network (the
    // settings "social_app_id", "social_app_secret", "social_page_id"), and
    // the likes store in the Documents folder. At start-up.
    void setUpSocialNetwork();
    Ondrel::FacebookManager* facebookManager() const { return mSocial->manager(); }
    // The service hears the manager's answers: each login, failed login and
    // logout sends 563; albums, photos, like information, likes and the
    // photo of an action complete what 593 and 595 started.
    Ondrel::SocialService& social() const { return *mSocial; }
    // What 593 and 595 left waiting for an answer.
    bool hasPendingLike() const { return mSocial->hasPendingLike(); }
    const std::string& pendingLevelPackID() const { return mSocial->pendingLevelPackID(); }
    const std::string& pendingLevelID() const { return mSocial->pendingLevelID(); }
    bool hasPendingActionToPublish() const { return mSocial->hasPendingActionToPublish(); }
    // The likes store's level name of a level number (" 07 ").
    static std::string likesLevelName(int level);

    // The social services the shared requests reach.
    bool socialLoggedIn() const override;
    void socialLogin() override;
    void socialLogout() override;
    void postSocialFeed(const std::string& caption) override;
    std::string likesPackageId(const std::string& packIdOrName) const override;
    bool likesPackageHasLevels(const std::string& packageId) const override;
    Ondrel::ZorritHostLikesLevel likesLevel(const std::string& levelName, const std::string& packageId) const override;
    void fetchAlbums() override;
    void fetchPhotos(const std::string& packageId) override;
    void getLikesForItem(const std::string& levelId) override;
    void likeItem(const std::string& levelId) override;
    void setPendingLike(const std::string& levelId, const std::string& levelPackId) override;
    void publishSocialAction(const Ondrel::ZorritHostSocialAction& action) override;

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
    // the current language; a language the tables carry no column for
    // becomes English first.
    void loadLocalizationScript();
    void loadTextTables();

    // ------------------------------------------------------ downloads folder
    // Makes "<Library>/Orvex" a folder. A file in its place is removed and the
    // catalog check made due ("DateOfNextOrvexCheck" = 0 in database 1000).
    // False when the folder cannot be made.
    bool prepareDownloadFolder();

    // ------------------------------------------------------------ downloads
    // The content client: made at start-up once the download folder is
    // there and the services are set (the service's address is the setting
    // "orvex_url", its certificates "ca_file"); null otherwise.
    Ondrel::Assets::ZorritContentClient* contentClient() { return mContentClient.get(); }
    // Makes the client on the download folder (start-up does, after
    // prepareDownloadFolder) and restores its saved catalog; the network's
    // answers reach it through reachabilityStatusChanged. Nothing without
    // services or folder.
    void setUpDownloads();
    // 539: the daily catalog check.
    void checkForOrvexCatalog();
    // 546: whether the main game's demo content is complete.
    bool ondrelDemoContentComplete() const;
    // The application delegate's life cycle, for the downloads: the queue
    // suspended and the catalog saved, the queue resumed, the demo's
    // downloads stopped.
    void downloadsToBackground();
    void downloadsToForeground();
    void downloadsTerminate();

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
    // Back from the background, before the program is active again.
    void backFromSuspension();
    void setDeviceWasLocked(bool locked) { mDeviceWasLocked = locked; }
    bool deviceWasLocked() const { return mDeviceWasLocked; }

    // Whether frames are drawn: the program stops them while a full-screen
    // promotion covers the game after start-up.
    void startAnimation() { mAnimating = true; }
    void stopAnimation() { mAnimating = false; }
    // The game's view is the one shown (no page pushed over it).
    void startAnimationIfOnTop() { mAnimating = true; }
    bool isAnimating() const { return mAnimating; }

    // The tilt the screens get: x turned round while the device is upside down.
    static void accelerometer(float x, float y, float z, bool upsideDown);

private:
    void step(const char* name);
    void pushStartScreenWhenReady();
    // Opens a screen of the command line once the game has booted: a menu
    // or settings page through the game's own move (with its backdrop), an
    // overlay over the screen below, any other screen alone.
    void openStartScreen(unsigned int screen, const Kestovar::PropertyList& properties);
    bool dispatchOwn(const Kestovar::Message& message, bool& handled);
    void openLink(int urlName);
    std::string webLink(const std::string& path) const;
    std::string setting(const std::string& key, const std::string& fallback = {}) const;
    // 598: back to the main menu at the start of the next frame, or, when
    // the main menu itself asks, the end of the program.
    void stopGameRequested();
    void returnToMainMenuIfDue();
    // Once the game has loaded: a player file that could not be read and was
    // set aside (either database) is told of once, as the main game does.
    void tellOfDatabasesSetAside();
    // 510: the referral store ("more games") over the stopped game, the
    // shipped offline page when no configuration service is set; the game
    // goes on when it closes.
    void goMoreGames();
    void referralStoreDidFinish();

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
    std::string mStartLevelName; // --level: the level's name
    bool mMenuBooted = false;    // the main menu's boot has ended
    std::string mContentFolder;
    std::string mLibraryFolder;
    std::string mBuiltContentFolder;
    Kestovar::Desktop::PlayerDatabases mDatabases;       // the sibling's rules
    Kestovar::Desktop::PlayerDatabases mSharedDatabases; // the main game's rules
    int mAnimationFrameInterval = 1;

    Kestovar::Host::Services* mServices = nullptr;
    Kestovar::Desktop::AppInfo mAppInfo;
    std::unique_ptr<ZorritGameMessageForwarder> mForwarder;
    // The development folder as a file source, while one is linked.
    std::unique_ptr<ZorritDevContentHandler> mDevContentHandler;
    // The editors' files in the user folder: the play-test file, and the
    // saved levels while there is no development folder.
    std::unique_ptr<GameKit::PlayTestFiles> mPlayTestFiles;
    std::unique_ptr<GameKit::SavedLevelFiles> mSavedLevelFiles;
    void linkDevContent();
    void unlinkDevContent();
    std::string mDevContentFolder;
    bool mQuitRequested = false;
    bool mAnimating = true;
    bool mDeviceWasLocked = false;
    bool mMainMenuDue = false;
    bool mHasRegisteredForPush = false;
    bool mGameHasLoaded = false;
    bool mHasAd = false;
    bool mWantsAd = false;
    bool mShowInterstitial = false;
    bool mAdContainerHidden = true;
    int mCurrentAdZone = 0;
    std::string mCurrentAdZoneStr;

    std::string mCloudFolder;
    std::unique_ptr<Kestovar::Host::CloudKeyValueStore> mCloudStore;
    std::unique_ptr<CloudProgressSync> mCloudSync;
    bool mICloudAvailable = false;

    std::string mDocumentsFolder;
    std::string mPendingImageUrl;
    std::unique_ptr<Ondrel::ImageSaver> mImageSaver;
    Ondrel::ImageSaver* imageSaver();
    void imageSaveFinished(bool ok, bool downloaded, const std::string& result);
    // The answer of one of the shell's own dialogues; false: not one of them.
    bool shellDialogueAnswered(int dialogueId, bool yes);

    // What this game's social network differs in: its reply ids, page and
    // addresses, and how it answers an empty answer.
    static Ondrel::SocialServiceSetup socialSetup();
    static std::unique_ptr<Ondrel::SocialService> makeSocialService();
    // Made at construction; connected to the network at start-up when there
    // are services.
    std::unique_ptr<Ondrel::SocialService> mSocial;

    // Downloads: the copier before the client, which uses it.
    std::shared_ptr<bool> mAlive = std::make_shared<bool>(true);
    std::unique_ptr<Ondrel::Assets::EasyURLCopy> mOrvexCopier;
    std::unique_ptr<Ondrel::Assets::ZorritContentClient> mContentClient;
    std::shared_ptr<Ondrel::Promotion::XJWReferralStoreViewController> mReferralStore;
    std::unique_ptr<Ondrel::Analytics::KVQConnectionQueueManager> mReferralTransport;
};

} // namespace Zorrit

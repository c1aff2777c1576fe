#pragma once

// The main game's downloadable content: the high-resolution pictures it
// offers through the asset service. The client asks for the catalog, fetches
// a small set at once and offers a large one (over 1 MiB) to the player
// first, follows the downloads through their notifications, installs what
// arrives ahead of the shipped content, and keeps the next due check and an
// interruption in the player database. It also owns the sibling game's
// content manager and finishes that manager's downloads, whose notifications
// reach it too. Main thread only: every notification arrives there.

#include "KVQAssetManager.h"
#include "ZorritAssetManager.h"

#include "Utilities/PropertyList.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace Ondrel::Assets
{

// What the client needs from the game around it.
struct OrvexClientHooks
{
    // Broadcasts a platform message (category 16) at once.
    std::function<void(int id, const Kestovar::PropertyList& properties)> broadcast;
    // Writes a "PlayerData" row of the main database (by bound values).
    std::function<void(const std::string& eventName, int64_t value)> setPlayerData;
    // The notification overlay's busy indicator.
    std::function<void(bool visible)> setBusy;
    // Shows the download question; the answer comes back to alertAnswered.
    std::function<void(const std::string& title, const std::string& message, const std::string& cancel,
                       const std::string& other)>
        presentAlert;
    // Applies an archive description read from `path`, with `contentBase`
    // as the downloaded content's folder; the description file is deleted.
    std::function<void(const std::string& path, const std::string& contentBase)> loadArchiveDescription;
    // Seconds since 1970.
    std::function<int64_t()> now;
    // A localised text by key.
    std::function<std::string(const std::string& key)> text;
};

// The first number placeholder of `text` ("%f", "%.1f", "%d", "%@" ...)
// replaced by `value`, written by our own fixed format with the
// placeholder's precision; "%%" becomes "%". The text is never used as a
// format, since text tables can be downloaded.
std::string putNumberIntoText(const std::string& text, double value);

class OrvexContentClient : public KVQAssetListDelegate
{
public:
    static constexpr const char* kAppName = "zqj-lite-v2";
    static constexpr const char* kCatalogFile = "localOrvexCatalog.plist";
    static constexpr const char* kArchiveDescription = "archive_desc.xml";
    static constexpr int64_t kSecondsPerDay = 86400;
    static constexpr uint32_t kPromptBytes = 1048576;

    // Message ids the client sends.
    enum Messages
    {
        DownloadAvailable = 48,
        DownloadPromptAnswer = 50,
        DownloadProgress = 51,
        DownloadsFinished = 52,
        ZorritVersionResult = 56,
        ZorritDownloadProgress = 58,
        ZorritDownloadFailed = 60,
    };

    // `folder` is the download folder ("Orvex" in the user store); the
    // environment's notification centre is shared with the sibling manager.
    OrvexContentClient(const std::filesystem::path& folder, std::string device, std::string sizeString,
                       AssetManagerEnvironment environment, OrvexClientHooks hooks);
    ~OrvexContentClient() override;
    OrvexContentClient(const OrvexContentClient&) = delete;
    OrvexContentClient& operator=(const OrvexContentClient&) = delete;

    // Restores the saved catalog; a catalog restored clears buildAssetCatalog.
    void restoreSavedCatalog();

    // Network status as the asset service counts it: 0 none, 1 carrier, 2 WiFi.
    // The first report runs a catalog request that waited for it.
    void reachabilityChanged(int status);
    int reachabilityStatus() const { return mReachabilityStatus; }

    void requestOrvexAssetCatalog();
    // The daily check: asks now when the network has reported, else when it does.
    void requestWhenReachable();
    void downloadOrvexAssets();
    void presentDownloadAlert();
    // The player's answer to the download question.
    void alertAnswered(bool download);
    void setOrvexDownloadInterrupted();
    bool checkFileSizeWithOrvex(const std::string& fileName) const;
    void deletePartiallyDownloadedFileAtPath(const std::filesystem::path& path) const;
    static void resursiveSetFilesDoNotBackupPermissions(const std::filesystem::path& folder);

    // Life cycle.
    void applicationDidEnterBackground();
    void applicationWillEnterForeground();
    void applicationWillTerminate();

    void assetManagerServerListDidFinishLoading() override;
    void assetManagerServerListDidFailWithError(const ServiceError& error) override;

    KVQAssetManager& assetManager() { return *mAssetManager; }
    ZorritAssetManager& zorritAssetManager() { return *mZorrit; }
    const std::filesystem::path& folder() const { return mFolder; }
    bool orvexQueryActive() const { return mOrvexQueryActive; }
    bool hasAssetsToDownload() const { return mHasAssetsToDownload; }
    bool buildAssetCatalog() const { return mBuildAssetCatalog; }
    bool shouldRequestOrvexCatalog() const { return mShouldRequestOrvexCatalog; }
    bool initialReachabilityChecked() const { return mInitialReachabilityChecked; }
    int32_t numBytesForDownload() const { return mNumBytesForDownload; }
    int32_t totalBytesDownloaded() const { return mTotalBytesDownloaded; }
    int32_t numDownloads() const { return mNumDownloads; }
    int32_t currentDownloadCount() const { return mCurrentDownloadCount; }
    int32_t totalNumDownloads() const { return mTotalNumDownloads; }
    int32_t returnedDownloads() const { return mReturnedDownloads; }

private:
    void onNotification(const DownloadNotification& notification);
    void downloadStarted(const DownloadNotification& notification);
    void downloadProgress(const DownloadNotification& notification);
    void downloadSucceeded(const DownloadNotification& notification);
    void downloadFailed(const DownloadNotification& notification, bool cancelled);
    void installArchiveDescription(const std::string& assetName);
    void send(int id, const Kestovar::PropertyList& properties = Kestovar::PropertyList()) const;
    void setRow(const char* name, int64_t value) const;
    int64_t now() const;
    std::string text(const char* key) const;
    void saveCatalog() const;

    std::filesystem::path mFolder;
    OrvexClientHooks mHooks;
    std::shared_ptr<DownloadNotificationCenter> mNotifications;
    int mObserver = 0;
    std::unique_ptr<KVQAssetManager> mAssetManager;
    std::unique_ptr<ZorritAssetManager> mZorrit;
    bool mBuildAssetCatalog = true;
    bool mOrvexQueryActive = false;
    bool mShouldRequestOrvexCatalog = false;
    bool mInitialReachabilityChecked = false;
    bool mHasAssetsToDownload = false;
    int mReachabilityStatus = 0;
    int32_t mNumBytesForDownload = 0;
    int32_t mTotalBytesDownloaded = 0;
    int32_t mNumDownloads = 0;
    int32_t mCurrentDownloadCount = 0;
    int32_t mTotalNumDownloads = 0;
    int32_t mReturnedDownloads = 0;
};

} // namespace Ondrel::Assets

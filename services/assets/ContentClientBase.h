#pragma once

// What the games' content clients share: the download folder and its asset
// manager, the notification centre they observe, the saved catalog, the
// catalog request and its network state, the counts of running service
// downloads, and the installing of a download that has arrived. Each client
// adds its own policy through the notification handlers.
//
// A long list never holds a frame up: a client looks through the catalogs a
// slice of entries a frame, and the downloads it wants are queued a few a
// frame. What an install killed in an earlier run left is finished or undone
// off the main thread when the client is made. A version whose download failed is not fetched again in the same
// run; the interruption recorded for it brings the next try at the next
// start.

#include "ContentInstall.h"
#include "KVQAssetManager.h"
#include "SlicedPass.h"

#include "Utilities/PropertyList.h"

#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace Ondrel::Assets
{

// What every content client needs from the program around it.
struct ContentClientHooks
{
    // Broadcasts a platform message of the game.
    std::function<void(int id, const Kestovar::PropertyList& properties)> broadcast;
    // Writes a "PlayerData" row of the game's database (by bound values).
    std::function<void(const std::string& eventName, int64_t value)> setPlayerData;
    // The notification overlay's busy indicator.
    std::function<void(bool visible)> setBusy;
    // Applies an archive description read from `path`, with `contentBase`
    // as the downloaded content's folder.
    std::function<void(const std::string& path, const std::string& contentBase)> loadArchiveDescription;
    // Seconds since 1970.
    std::function<int64_t()> now;
};

class ContentClientBase : public KVQAssetListDelegate
{
public:
    static constexpr const char* kCatalogFile = "localOrvexCatalog.plist";
    static constexpr const char* kDateRow = "DateOfNextOrvexCheck";
    static constexpr const char* kInterruptedRow = "OrvexDownloadWasInterrupted";
    static constexpr int64_t kSecondsPerDay = 86400;

    ~ContentClientBase() override;
    ContentClientBase(const ContentClientBase&) = delete;
    ContentClientBase& operator=(const ContentClientBase&) = delete;

    // Restores the saved catalog when it is there; success clears
    // buildAssetCatalog.
    void restoreSavedCatalog();

    void assetManagerServerListDidFailWithError(const ServiceError& error) override;

    KVQAssetManager& assetManager() { return *mAssetManager; }
    const std::filesystem::path& folder() const { return mFolder; }
    bool buildAssetCatalog() const { return mBuildAssetCatalog; }
    bool shouldRequestOrvexCatalog() const { return mShouldRequestOrvexCatalog; }
    bool initialReachabilityChecked() const { return mInitialReachabilityChecked; }
    int reachabilityStatus() const { return mReachabilityStatus; }
    int32_t numDownloads() const { return mNumDownloads; }
    int32_t currentDownloadCount() const { return mCurrentDownloadCount; }
    // Downloads wanted and not yet queued, queued, or running.
    bool hasDownloadsWaiting() const;

    // How many downloads are queued in one frame.
    static constexpr size_t kDownloadsPerFrame = 8;

protected:
    // Makes sure `environment` carries a notification centre, which the
    // client then shares with the managers it creates.
    ContentClientBase(const std::filesystem::path& folder, AssetManagerEnvironment& environment,
                      ContentClientHooks hooks);

    // Creates the service's manager (one download at a time) and starts
    // following the notifications.
    void createAssetManager(const char* appName, const char* locale, const char* quality, const char* version,
                            const std::string& device, const std::string& sizeString,
                            const AssetManagerEnvironment& environment);
    // Stops following the notifications; the owner calls it before its
    // managers go, so that nothing they post on the way reaches it.
    void stopObserving();

    // Asks the service for its list; nothing answers a refused request.
    void askForCatalog();

    // Records a finished download's entry as installed in the local catalog
    // and applies its archive description, and has the download folder's
    // files marked as kept out of backups; false (logged) when the catalog
    // has no such entry.
    bool installDownloaded(const KVQAsset& entry);

    // A download the client wants: an asset at a version, as an archive or
    // not; its item carries the catalog entry it will install
    // ("kvqasset_name").
    struct WantedDownload
    {
        std::string name;
        std::string version;
        bool isArchive = false;
        bool isDirectory = false;
        KVQAsset entry;
    };
    // Queues the downloads on the service's manager, `kDownloadsPerFrame` now
    // and as many on each later frame, recording an interruption first (the
    // next start asks again unless they all arrive and are installed).
    void queueDownloads(std::vector<WantedDownload> downloads);
    // A service download queued by queueDownloads has ended (succeeded,
    // failed or cancelled); the client says so on its end notification.
    void serviceDownloadReturned();
    // Service downloads wanted or queued by the client and not yet ended.
    bool serviceDownloadsOutstanding() const { return !mWaiting.empty() || mServiceDownloadsOut > 0; }
    // Forgets the downloads not yet queued, and a look through the catalogs
    // under way (the manager's downloads are stopped by it).
    void forgetWaitingDownloads()
    {
        mWaiting.clear();
        mCatalogPass->stop();
    }
    // The local catalog's names, in order, for a pass over its entries.
    std::shared_ptr<const std::vector<std::string>> localNames() const;

    // A download of this entry's version failed or was cancelled in this run.
    void rememberFailure(const KVQAsset& entry);
    bool failedInThisRun(const std::string& name, const std::string& version) const;
    bool anyFailureInThisRun() const { return !mFailedVersions.empty(); }

    virtual void downloadStarted(const DownloadNotification& notification) = 0;
    virtual void downloadProgress(const DownloadNotification& notification) = 0;
    virtual void downloadSucceeded(const DownloadNotification& notification) = 0;
    virtual void downloadEnded(const DownloadNotification& notification, bool cancelled) = 0;

    void send(int id, const Kestovar::PropertyList& properties = Kestovar::PropertyList()) const;
    void setRow(const char* name, int64_t value) const;
    void setBusy(bool visible) const;
    int64_t now() const;
    // Keeps the local catalog in its file: written on a thread of its own
    // (a long catalog takes longer than a frame), the latest state once the
    // one before is written; the client's end waits for it.
    void saveCatalog();
    // The same, written before it returns (leaving for the background, quitting).
    void saveCatalogNow();

    std::filesystem::path mFolder;
    std::unique_ptr<KVQAssetManager> mAssetManager;
    // The client's passes over the catalogs, a slice a frame.
    std::unique_ptr<SlicedPass> mCatalogPass;
    bool mBuildAssetCatalog = true;
    bool mShouldRequestOrvexCatalog = false;
    bool mInitialReachabilityChecked = false;
    bool mCatalogRequestActive = false;
    int mReachabilityStatus = 0;
    int32_t mNumDownloads = 0;
    int32_t mCurrentDownloadCount = 0;

private:
    class FileWork;

    void onNotification(const DownloadNotification& notification);
    void queueSomeDownloads();
    FileWork& fileWork();

    std::unique_ptr<FileWork> mFileWork;
    Kestovar::Host::MainThreadQueue* mMainQueue = nullptr;
    std::shared_ptr<bool> mAlive = std::make_shared<bool>(true);
    std::deque<WantedDownload> mWaiting;
    bool mQueueingPosted = false;
    std::set<std::string> mFailedVersions;
    int32_t mServiceDownloadsOut = 0;
    ContentClientHooks mCommonHooks;
    std::shared_ptr<DownloadNotificationCenter> mNotifications;
    int mObserver = 0;
    bool mObserving = false;
};

} // namespace Ondrel::Assets

/*
 * Carries asset downloads from the catalog request to the recorded install, leaving the choice of
 * what to fetch to the derived client. The constructor hands leftover install work to a worker
 * thread; createAssetManager must run before the catalog is read or anything is queued. Wanted
 * downloads wait in mWaiting, go to the manager in batches and come back as notifications, which
 * onNotification passes to the derived handlers. installDownloaded updates the local catalog in
 * memory, and saveCatalog or saveCatalogNow writes it. FileWork guards its job slots with a mutex;
 * the client's other state has no lock.
 */
#include "ContentClientBase.h"

#include "ArchiveInstall.h"

#include "MainThreadQueue.h"

#include <condition_variable>
#include <ctime>
#include <map>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>

namespace fs = std::filesystem;

namespace Ondrel::Assets
{

// The file work that can take longer than a frame (finishing what an
// install killed earlier left, writing a long catalog, marking a folder of
// many files), done on a thread of its own, one job after the other; a
// catalog handed over while one is written replaces any still waiting, and
// a folder marking asked for twice is done once.
class ContentClientBase::FileWork
{
public:
    // Jobs already handed over are finished before the thread is told to stop, so a catalog saved
    // just before the client goes is not dropped.
    ~FileWork()
    {
        waitUntilDone();
        {
            std::lock_guard lock(mMutex);
            mStopping = true;
        }
        mWake.notify_all();
        if (mWorker.joinable())
            mWorker.join();
    }

    void writeCatalog(std::map<std::string, KVQAsset> catalog, fs::path path)
    {
        std::lock_guard lock(mMutex);
        // One slot is enough because each catalog is a whole state: of three saves made during a
        // write, only the last is written next.
        mCatalog = std::make_pair(std::move(catalog), std::move(path));
        start();
    }

    void finishUnfinishedInstall(fs::path folder)
    {
        std::lock_guard lock(mMutex);
        mInstallFolder = std::move(folder);
        start();
    }

    void markDoNotBackup(fs::path folder)
    {
        std::lock_guard lock(mMutex);
        // The slot is emptied when a walk begins, so a request made during it brings another walk,
        // which covers files that arrived meanwhile.
        mFolderToMark = std::move(folder);
        start();
    }

    void waitUntilDone()
    {
        std::unique_lock lock(mMutex);
        // mWorking stands for jobs already taken out of their slots; without it a waiter could
        // return while a file is still being written.
        mIdle.wait(lock, [this] { return !mInstallFolder && !mCatalog && !mFolderToMark && !mWorking; });
    }

private:
    // With mMutex held.
    void start()
    {
        if (!mWorker.joinable())
            mWorker = std::thread([this] { run(); });
        mWake.notify_all();
    }

    void run()
    {
        std::unique_lock lock(mMutex);
        for (;;)
        {
            mWake.wait(lock, [this] { return mStopping || mInstallFolder || mCatalog || mFolderToMark; });
            // Empty slots here mean that mStopping woke the thread; a job still waiting would be
            // done before leaving.
            if (!mInstallFolder && !mCatalog && !mFolderToMark)
                return;
            auto install = std::move(mInstallFolder);
            auto catalog = std::move(mCatalog);
            auto folder = std::move(mFolderToMark);
            // A moved-from optional still holds a value: without the resets the jobs would run
            // again and waitUntilDone would never return.
            mInstallFolder.reset();
            mCatalog.reset();
            mFolderToMark.reset();
            mWorking = true;
            // Unlocked during the file work, so that handing over another job does not hold its
            // caller up.
            lock.unlock();
            if (install)
            {
                std::string reason;
                const Kestovar::Host::ConfinedFolder downloads = Kestovar::Host::ConfinedFolder::open(*install, reason);
                if (downloads.isOpen())
                    ArchiveInstall::finishUnfinished(downloads);
            }
            ServiceError error;
            if (catalog && !KVQAssetManager::writeLocalAssetCatalog(catalog->first, catalog->second, &error))
                logContent("Error saving local catalog: %s\n", error.description.c_str());
            if (folder)
                markFolderDoNotBackup(*folder);
            lock.lock();
            mWorking = false;
            mIdle.notify_all();
        }
    }

    std::mutex mMutex;
    std::condition_variable mWake;
    std::condition_variable mIdle;
    std::optional<fs::path> mInstallFolder;
    std::optional<std::pair<std::map<std::string, KVQAsset>, fs::path>> mCatalog;
    std::optional<fs::path> mFolderToMark;
    bool mWorking = false;
    bool mStopping = false;
    std::thread mWorker;
};

ContentClientBase::ContentClientBase(const fs::path& folder, AssetManagerEnvironment& environment,
                                     ContentClientHooks hooks)
    : mFolder(folder), mMainQueue(environment.transfer.mainQueue), mCommonHooks(std::move(hooks)),
      mNotifications(environment.notifications)
{
    if (!mNotifications)
    {
        mNotifications = std::make_shared<DownloadNotificationCenter>();
        // Written back so that managers made from this environment post to the centre the client
        // observes.
        environment.notifications = mNotifications;
    }
    mCatalogPass = std::make_unique<SlicedPass>(mMainQueue);
    // An install killed in the last run is finished or undone before
    // anything is fetched again (an install waits for it).
    fileWork().finishUnfinishedInstall(mFolder);
}

// The derived part is already destroyed here, so a notification would reach a pure virtual
// handler: observing ends before the manager is torn down, and mAlive turns off a batch still
// posted. Resetting mFileWork blocks until its waiting jobs are done.
ContentClientBase::~ContentClientBase()
{
    *mAlive = false;
    mCatalogPass.reset();
    stopObserving();
    mFileWork.reset();
    mAssetManager.reset();
}

void ContentClientBase::createAssetManager(const char* appName, const char* locale, const char* quality,
                                           const char* version, const std::string& device,
                                           const std::string& sizeString, const AssetManagerEnvironment& environment)
{
    mAssetManager =
        std::make_unique<KVQAssetManager>(mFolder, appName, locale, quality, version, device, sizeString, environment);
    mAssetManager->setMaxConcurrentDownloads(1);
    mObserver = mNotifications->addObserver([this](const DownloadNotification& n) { onNotification(n); });
    mObserving = true;
}

void ContentClientBase::stopObserving()
{
    // Makes a second call harmless: the owner may stop early and the destructor still calls this.
    if (!mObserving)
        return;
    mNotifications->removeObserver(mObserver);
    mObserving = false;
}

void ContentClientBase::send(int id, const Kestovar::PropertyList& properties) const
{
    // Each hook is optional; calling an empty std::function would throw std::bad_function_call.
    if (mCommonHooks.broadcast)
        mCommonHooks.broadcast(id, properties);
}

void ContentClientBase::setRow(const char* name, int64_t value) const
{
    if (mCommonHooks.setPlayerData)
        mCommonHooks.setPlayerData(name, value);
}

void ContentClientBase::setBusy(bool visible) const
{
    if (mCommonHooks.setBusy)
        mCommonHooks.setBusy(visible);
}

int64_t ContentClientBase::now() const
{
    return mCommonHooks.now ? mCommonHooks.now() : static_cast<int64_t>(std::time(nullptr));
}

ContentClientBase::FileWork& ContentClientBase::fileWork()
{
    if (!mFileWork)
        mFileWork = std::make_unique<FileWork>();
    return *mFileWork;
}

void ContentClientBase::saveCatalog()
{
    // The worker gets a catalog of its own, so the manager's may change as soon as this returns.
    fileWork().writeCatalog(mAssetManager->currentLocalAssetCatalog(), mFolder / kCatalogFile);
}

void ContentClientBase::saveCatalogNow()
{
    // An older catalog still in the worker's hands could otherwise be written after this one and
    // take its place.
    if (mFileWork)
        mFileWork->waitUntilDone();
    ServiceError error;
    if (!mAssetManager->saveLocalAssetCatalogStateToFileAtPath(mFolder / kCatalogFile, &error))
        logContent("Error saving local catalog: %s\n", error.description.c_str());
}

void ContentClientBase::restoreSavedCatalog()
{
    const fs::path path = mFolder / kCatalogFile;
    std::error_code exists;
    // A file that is missing or cannot be looked up counts as no saved catalog: nothing is logged
    // and mBuildAssetCatalog keeps its value.
    if (!fs::exists(path, exists))
        return;
    ServiceError error;
    if (mAssetManager->restoreLocalAssetCatalogStateFromFileAtPath(path, &error))
        mBuildAssetCatalog = false;
    else if (error.description.empty())
        logContent("Failed loading saved catalog with no error\n");
    else
        logContent("Failed loading saved catalog with error %s\n", error.description.c_str());
}

void ContentClientBase::askForCatalog()
{
    mShouldRequestOrvexCatalog = false;
    // Set before the call, so that a failure reported to the delegate during it is not overwritten
    // afterwards.
    mCatalogRequestActive = true;
    ServiceError error;
    if (!mAssetManager->downloadAssetCatalogFromServerBuildAssetCatalog(mBuildAssetCatalog, this, &error))
    {
        logContent("Error getting asset catalog: %s\n", error.description.c_str());
        mCatalogRequestActive = false;
    }
}

void ContentClientBase::assetManagerServerListDidFailWithError(const ServiceError& error)
{
    logContent("Error getting asset catalog: %s\n", error.description.c_str());
    mCatalogRequestActive = false;
}

bool ContentClientBase::installDownloaded(const KVQAsset& entry)
{
    // Only an entry already in the catalog is updated, none is added. Saving the changed catalog
    // is left to the caller.
    KVQAsset* local = mAssetManager->localAsset(entry.assetName);
    if (!local)
    {
        logContent("ERROR: THIS ASSET SHOULD BE IN THE LOCAL CATALOG!!!!\n");
        return false;
    }
    local->assetFileName = entry.assetFileName;
    local->assetVersion = entry.assetVersion;
    local->fileSizeCompressed = entry.fileSizeCompressed;
    local->fileSizeUncompressed = entry.fileSizeUncompressed;
    local->isInstalled = true;
    const std::optional<fs::path> description = takeArchiveDescription(mFolder, entry.assetName);
    if (description && mCommonHooks.loadArchiveDescription)
        mCommonHooks.loadArchiveDescription(description->string(), (mFolder / "Content").string());
    // Every file of the folder, off the main thread: it may hold many.
    fileWork().markDoNotBackup(mFolder);
    return true;
}

std::shared_ptr<const std::vector<std::string>> ContentClientBase::localNames() const
{
    // A copy of the names, so that a pass spread over several frames does not depend on the
    // catalog staying unchanged; a name may be gone from it by the time the pass gets there.
    auto names = std::make_shared<std::vector<std::string>>();
    names->reserve(mAssetManager->currentLocalAssetCatalog().size());
    for (const auto& [name, entry] : mAssetManager->currentLocalAssetCatalog())
        names->push_back(name);
    return names;
}

bool ContentClientBase::hasDownloadsWaiting() const
{
    return !mWaiting.empty() || (mAssetManager && mAssetManager->pendingDownloads() > 0);
}

void ContentClientBase::queueDownloads(std::vector<WantedDownload> downloads)
{
    // Recorded before any of them starts: whatever ends this run before they
    // have all arrived and been installed (a kill too), the next start asks
    // again.
    if (!downloads.empty())
        setRow(kInterruptedRow, 1);
    for (WantedDownload& download : downloads)
        mWaiting.push_back(std::move(download));
    // With a batch already posted, the new downloads just wait for it; starting another here could
    // put more than eight out in one frame.
    if (!mQueueingPosted)
        queueSomeDownloads();
}

// Queues one batch and posts itself for the rest: 20 wanted downloads go out as 8, 8 and 4.
// Without a main queue there is nowhere to post, so the loop empties the list in one go, and the
// post below is reached only when mMainQueue is set. A refused download still uses up one of the
// eight places.
void ContentClientBase::queueSomeDownloads()
{
    mQueueingPosted = false;
    for (size_t queued = 0; !mWaiting.empty() && (queued < kDownloadsPerFrame || !mMainQueue); ++queued)
    {
        // Taken off the list before the manager is asked, so a refused download is logged but not
        // tried again here, nor counted in mServiceDownloadsOut.
        const WantedDownload download = std::move(mWaiting.front());
        mWaiting.pop_front();
        logContent("Kicking off download for asset: %s\n", download.name.c_str());
        ServiceError error;
        const nlohmann::json userInfo = {{kDownloadEntryKey, download.entry.toCatalogDict()}};
        if (mAssetManager->downloadAssetNamed(download.name, download.version, download.isArchive, download.isDirectory,
                                              userInfo, &error))
            ++mServiceDownloadsOut;
        else
            logContent("Error starting the download of %s: %s\n", download.name.c_str(), error.description.c_str());
    }
    if (mWaiting.empty())
        return;
    // If the list is cleared before the posted call runs, that call finds it empty and only resets
    // this flag. The lambda shares ownership of mAlive, so it can test the flag even after the
    // client is gone.
    mQueueingPosted = true;
    mMainQueue->post([this, alive = mAlive] {
        if (*alive)
            queueSomeDownloads();
    });
}

void ContentClientBase::serviceDownloadReturned()
{
    // Stays at zero if more ends are reported than downloads were counted.
    if (mServiceDownloadsOut > 0)
        --mServiceDownloadsOut;
}

void ContentClientBase::rememberFailure(const KVQAsset& entry)
{
    // The line break keeps name and version apart: "a1" with "1" and "a" with "11" would otherwise
    // both become "a11".
    mFailedVersions.insert(entry.assetName + '\n' + entry.assetVersion);
}

bool ContentClientBase::failedInThisRun(const std::string& name, const std::string& version) const
{
    return mFailedVersions.count(name + '\n' + version) > 0;
}

void ContentClientBase::onNotification(const DownloadNotification& notification)
{
    // Names are compared as text. Failure and cancellation share one handler, told apart by the
    // flag, and an unknown name is ignored.
    if (notification.name == DownloadStartedNotification)
        downloadStarted(notification);
    else if (notification.name == DownloadProgressUpdateNotification)
        downloadProgress(notification);
    else if (notification.name == DownloadSucceededNotification)
        downloadSucceeded(notification);
    else if (notification.name == DownloadFailedNotification)
        downloadEnded(notification, false);
    else if (notification.name == DownloadCancelledNotification)
        downloadEnded(notification, true);
}

} // namespace Ondrel::Assets

/*
 * Keeps the service's content up to date and sorts download notifications by whom they belong to.
 * A due check leads to a catalog request on Wi-Fi; the answer is looked through in two passes, and
 * the second queues what is missing or outdated. The notifications that follow move two counters
 * and install each archive. Two database rows carry the state between runs: the date of the next
 * check, and whether downloads were left unfinished. Demo and voice-over downloads pass through
 * the same handlers but touch neither the counters nor the rows.
 */
#include "ZorritContentClient.h"

#include "ContentInstall.h"
#include "KVQAssetDownloader.h"

#include <cstdlib>
#include <map>
#include <memory>
#include <set>
#include <vector>

namespace fs = std::filesystem;

namespace Ondrel::Assets
{

ZorritContentClient::ZorritContentClient(const fs::path& folder, std::string device, std::string sizeString,
                                         AssetManagerEnvironment environment, ZorritClientHooks hooks)
    : ContentClientBase(folder, environment, hooks), mHooks(std::move(hooks))
{
    // The library's default network mode is kept: service content comes
    // over Wi-Fi only.
    createAssetManager(kAppName, kLocale, kQuality, kVersion, device, sizeString, environment);
    // Built second because it takes the strings and the environment by move; the asset manager
    // above must have read them by then.
    mDemo = std::make_unique<OndrelDemoAssetManager>(folder, std::move(device), std::move(sizeString),
                                                     std::move(environment));
}

ZorritContentClient::~ZorritContentClient()
{
    stopObserving();
    // The managers stop their downloads before the observer's owner goes.
    mDemo.reset();
    mAssetManager.reset();
}

void ZorritContentClient::checkForCatalog()
{
    // Without the hook, or with either row missing, no check is made at all: a missing row does
    // not count as due.
    const std::optional<int64_t> date = mHooks.playerData ? mHooks.playerData(kDateRow) : std::nullopt;
    const std::optional<int64_t> interrupted = mHooks.playerData ? mHooks.playerData(kInterruptedRow) : std::nullopt;
    if (!date || !interrupted)
        return;
    // Compared in 64 bits, so dates after 2038 still come round.
    const bool due = *date < now() || *interrupted != 0;
    // A list that has arrived ends the checks for this run, and a request under way is not
    // doubled.
    if (!due || mSuccessfullyQueriedOrvex || mCatalogRequestActive)
        return;
    if (mInitialReachabilityChecked)
    {
        mShouldRequestOrvexCatalog = false;
        mSuccessfullyQueriedOrvex = false;
        requestOrvexAssetCatalog();
    }
    else
    {
        // No network status is known yet, so the request is left for reachabilityChanged to send.
        mShouldRequestOrvexCatalog = true;
    }
}

void ZorritContentClient::requestOrvexAssetCatalog()
{
    // On another status the request is dropped, not postponed; a later call has to ask again.
    if (mReachabilityStatus != NetworkReachableViaWiFi)
        return;
    askForCatalog();
}

void ZorritContentClient::reachabilityChanged(int status)
{
    // Stored before anything else, because the request at the end reads it. Later statuses stop at
    // the early return, so they send no catalog request from here.
    mReachabilityStatus = status;
    mDemo->setReachabilityStatus(status);
    if (mInitialReachabilityChecked)
        return;
    mInitialReachabilityChecked = true;
    if (status == NetworkReachableViaWiFi && mShouldRequestOrvexCatalog)
        requestOrvexAssetCatalog();
}

// The catalog request counts as under way until its answer has been looked
// through, a slice of entries a frame: first the newest version listed under
// each name (the first of equals), then each listed name not installed at
// that version is fetched at it.
void ZorritContentClient::assetManagerServerListDidFinishLoading()
{
    logContent("Got Asset Catalog!\n");
    const size_t count = mAssetManager->serverAssetCatalog().size();
    // Shared, because the pass goes on over later frames, after this method has returned. It maps
    // each name to an index in the server's list.
    auto newest = std::make_shared<std::map<std::string, size_t>>();
    mCatalogPass->start(
        count,
        [this, newest](size_t i) {
            const std::vector<KVQAsset>& listed = mAssetManager->serverAssetCatalog();
            // emplace leaves an existing name alone and returns its place. With versions 2, 5 and
            // 5 at indexes 0, 1 and 2, index 0 goes in, 1 replaces it, and 2 changes nothing
            // because it is not greater.
            const auto [best, first] = newest->emplace(listed[i].assetName, i);
            if (!first && versionNumber(listed[i].assetVersion) > versionNumber(listed[best->second].assetVersion))
                best->second = i;
        },
        [this, count, newest] { fetchNewest(count, newest); });
}

void ZorritContentClient::fetchNewest(size_t count, std::shared_ptr<const std::map<std::string, size_t>> newest)
{
    // Holds the names found to need a fetch, including those held back after a failure in this
    // run. It can therefore have members while `wanted` is empty, and the interruption row is then
    // left alone.
    auto kicked = std::make_shared<std::set<std::string>>();
    auto wanted = std::make_shared<std::vector<WantedDownload>>();
    mCatalogPass->start(
        count,
        [this, newest, kicked, wanted](size_t i) {
            KVQAssetManager& manager = *mAssetManager;
            const KVQAsset& asset = manager.serverAssetCatalog()[i];
            if (asset.assetName.empty() || kicked->count(asset.assetName))
                return;
            const KVQAsset* entry = manager.assetNamed(asset.assetName);
            if (entry)
            {
                if (!manager.serverHasNewerVersionForAssetNamed(asset.assetName) && entry->isInstalled)
                    return;
            }
            else
            {
                // A name new to the local catalog is entered before its download is queued.
                manager.setLocalAsset(asset);
            }
            // The newest entry is fetched, whichever entry of the name comes up first: listed at 4
            // and then 6, the name is fetched at 6 and its second entry is skipped. The lookup
            // relies on the first pass having entered every name of the same list.
            const KVQAsset& server = manager.serverAssetCatalog()[newest->at(asset.assetName)];
            kicked->insert(server.assetName);
            if (failedInThisRun(server.assetName, server.assetVersion))
            {
                logContent("Not fetching %s %s again in this run: its download failed\n", server.assetName.c_str(),
                           server.assetVersion.c_str());
                return;
            }
            wanted->push_back({server.assetName, server.assetVersion, true, false, server});
        },
        [this, kicked, wanted] {
            mCatalogRequestActive = false;
            mSuccessfullyQueriedOrvex = true;
            // Written once the list has been looked through, before the downloads end; a failed
            // one sets the row back to 0.
            setRow(kDateRow, now() + kSecondsPerDay);
            queueDownloads(std::move(*wanted));
            // Nothing left to fetch: an interruption recorded earlier is over.
            if (kicked->empty() && everyListedAssetInstalled())
                setRow(kInterruptedRow, 0);
        });
}

// Downloads running or waiting give false before the list is looked at. An empty list gives true.
bool ZorritContentClient::everyListedAssetInstalled() const
{
    if (mCurrentDownloadCount > 0 || hasDownloadsWaiting())
        return false;
    const KVQAssetManager& manager = *mAssetManager;
    for (const KVQAsset& asset : manager.serverAssetCatalog())
    {
        const KVQAsset* entry = manager.assetNamed(asset.assetName);
        if (!entry || !entry->isInstalled || manager.serverHasNewerVersionForAssetNamed(asset.assetName))
            return false;
    }
    return true;
}

void ZorritContentClient::applicationDidEnterBackground()
{
    mAssetManager->suspendDownloadQueue();
    // A service download queued or under way is finished by the next start.
    if (mCurrentDownloadCount > 0 || hasDownloadsWaiting())
        setRow(kInterruptedRow, 1);
    saveCatalogNow();
}

void ZorritContentClient::applicationWillEnterForeground()
{
    mAssetManager->resumeDownloadQueue();
}

void ZorritContentClient::applicationWillTerminate()
{
    // Decided before the waiting downloads are forgotten, while they can still be seen.
    if (mCurrentDownloadCount > 0 || hasDownloadsWaiting())
        setRow(kInterruptedRow, 1);
    saveCatalogNow();
    forgetWaitingDownloads();
    mDemo->stopAllDownloads();
}

// The demo mark is tested first, so it wins when both marks are set; a notification with neither
// belongs to the service.
ZorritContentClient::Kind ZorritContentClient::kindOf(const DownloadNotification& notification)
{
    if (downloadFlag(notification, OndrelDemoAssetManager::kDemoKey))
        return Kind::Demo;
    if (downloadFlag(notification, kVoiceOverKey))
        return Kind::VoiceOver;
    return Kind::Service;
}

void ZorritContentClient::downloadStarted(const DownloadNotification& notification)
{
    switch (kindOf(notification))
    {
        case Kind::Demo: return;
        case Kind::VoiceOver:
            logContent("Voice-over download started\n");
            if (mHooks.voiceOverStarted)
                mHooks.voiceOverStarted();
            return;
        case Kind::Service:
            // The two counters part when a download fails: mCurrentDownloadCount drops at every
            // end, mNumDownloads only on success. If two start, one fails and one succeeds, they
            // end at 0 and 1: the busy state is over, but the success does not clear the
            // interruption by its count.
            ++mNumDownloads;
            ++mCurrentDownloadCount;
            setBusy(true);
            return;
    }
}

void ZorritContentClient::downloadProgress(const DownloadNotification& notification)
{
    if (kindOf(notification) != Kind::Demo)
        return;
    const std::optional<KVQAsset> entry = downloadEntry(notification);
    const auto percent = notification.userInfo.find(kPercentKey);
    if (!entry || percent == notification.userInfo.end())
        return;
    // The value is a fraction of the whole, not a number up to 100: "0.25" of 4000 compressed
    // bytes gives 1000. Text that is no number reads as 0.
    const float fraction = std::strtof(percent->second.c_str(), nullptr);
    const int32_t bytes = static_cast<int32_t>(fraction * static_cast<float>(entry->fileSizeCompressed));
    const int32_t of = mDemo->numBytesForDownload();
    // A late report after the download ended has nothing to measure against.
    if (of <= 0)
    {
        logContent("%i bytes of a finished download\n", bytes);
        return;
    }
    const double progress = static_cast<double>(bytes) / static_cast<double>(of);
    logContent("%i/%i %.4f\n", bytes, of, progress);
    Kestovar::PropertyList message;
    message.setValueForKey("downloadProgress", Kestovar::Property(static_cast<float>(progress)));
    send(DemoDownloadProgress, message);
}

void ZorritContentClient::serviceDownloadEnded()
{
    // An end whose start was never counted must not take the counter below zero.
    if (mCurrentDownloadCount > 0)
        --mCurrentDownloadCount;
    if (mCurrentDownloadCount == 0)
        setBusy(false);
}

void ZorritContentClient::downloadSucceeded(const DownloadNotification& notification)
{
    const std::optional<KVQAsset> entry = downloadEntry(notification);
    switch (kindOf(notification))
    {
        case Kind::Demo:
            mDemo->finishDownload();
            mDemo->renameDownloadedFile();
            return;
        case Kind::VoiceOver:
            logContent("Voice-over download succeeded\n");
            if (mHooks.voiceOverFinished)
                mHooks.voiceOverFinished(true);
            return;
        case Kind::Service: break;
    }
    serviceDownloadReturned();
    if (mNumDownloads > 0)
        --mNumDownloads;
    // Not while another queued download has yet to arrive: its start has not
    // counted it yet.
    if (mNumDownloads == 0 && !serviceDownloadsOutstanding())
        setRow(kInterruptedRow, 0);
    serviceDownloadEnded();
    // The counters above are settled even when the notification carries no usable entry; only the
    // installation needs one.
    if (!entry)
        return;
    logContent("Download Succeeded for : %s\n", entry->assetName.c_str());
    if (!installDownloaded(*entry))
        return;
    // Kept at once, so content installed is not fetched again after a crash.
    saveCatalog();
    // A retry that has installed everything ends a recorded interruption.
    if (everyListedAssetInstalled())
        setRow(kInterruptedRow, 0);
}

void ZorritContentClient::downloadEnded(const DownloadNotification& notification, bool cancelled)
{
    const std::optional<KVQAsset> entry = downloadEntry(notification);
    if (cancelled)
        logContent("Download cancelled for: %s\n", entry ? entry->assetName.c_str() : "");
    else
        logContent("Error downloading asset catalog: %s\n",
                   notification.error ? notification.error->description.c_str() : "");
    const Kind kind = kindOf(notification);
    if (kind == Kind::VoiceOver)
    {
        logContent("Voice-over download %s\n", cancelled ? "cancelled" : "failed");
        if (mHooks.voiceOverFinished)
            mHooks.voiceOverFinished(false);
        return;
    }
    // The download has removed the file its body went to; the file in place
    // is an earlier complete download and stays.
    if (kind == Kind::Demo)
    {
        mDemo->finishDownload();
        if (!cancelled)
            send(DemoDownloadFailed);
        return;
    }
    serviceDownloadReturned();
    // Done for a cancelled download too, so that fetchNewest can hold this version back for the
    // rest of the run.
    if (entry)
        rememberFailure(*entry);
    // Zero lies before the present time, so the check is due again. Once a list has arrived in
    // this run, checkForCatalog asks no more, and the retry waits for the next start.
    if (!cancelled)
        setRow(kDateRow, 0);
    setRow(kInterruptedRow, 1);
    serviceDownloadEnded();
}

} // namespace Ondrel::Assets

/*
 * Fetches catalog content that is not installed or has a newer version, and reports to the game
 * through events. Once reachability is known, the service's list is merged into the local catalog
 * and its missing bytes are counted; a large total is offered to the player, a small one fetched
 * at once. Download notifications then drive the counters, the installation and the recorded
 * interruption. A sibling manager's single archive runs beside this, told apart by its user
 * information and kept out of the main counters. Catalog passes run in slices, so each next step
 * starts from the completion callback of the one before.
 */
#include "OrvexContentClient.h"

#include "ContentInstall.h"
#include "KVQAssetDownloader.h"

#include "ConfinedFolder.h"
#include "Utilities/Logger.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <system_error>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace Ondrel::Assets
{

namespace
{

// A notification without an item counts as one of the main set's.
bool isZorrit(const DownloadNotification& notification)
{
    return notification.object && ZorritAssetManager::isZorritAsset(notification.object->userInfo);
}

// The most progress can show before the content is in place.
constexpr float kBeforeDone = 0.9999f;

} // namespace

// Reads the conversion by hand, so a translated text never reaches printf as a format and cannot
// ask for arguments that are not there. "%.1f MB" with 12.34 gives "12.3 MB", and "%%" gives one
// percent sign.
std::string putNumberIntoText(const std::string& text, double value)
{
    std::string result;
    bool placed = false;
    for (size_t i = 0; i < text.size(); ++i)
    {
        if (text[i] != '%')
        {
            result += text[i];
            continue;
        }
        if (i + 1 < text.size() && text[i + 1] == '%')
        {
            result += '%';
            ++i;
            continue;
        }
        // Flags, width and precision, then the conversion.
        size_t j = i + 1;
        // -1 stands for no precision given: then 6 decimals are written, or 2 for "@".
        int precision = -1;
        // strchr also matches the closing zero of its list, so a zero byte inside the text needs
        // the extra test.
        while (j < text.size() && std::strchr("-+ #0123456789", text[j]) && text[j] != '\0')
            ++j;
        if (j < text.size() && text[j] == '.')
        {
            // A dot without digits means no decimals, as in printf. Larger values stop at 9:
            // "%.12f" is read as 9, which also keeps the sum from overflowing.
            precision = 0;
            ++j;
            while (j < text.size() && text[j] >= '0' && text[j] <= '9')
                precision = std::min(precision * 10 + (text[j++] - '0'), 9);
        }
        while (j < text.size() && std::strchr("hlLqjzt", text[j]) && text[j] != '\0')
            ++j;
        // Not a conversion known here: the percent sign is kept as plain text and reading goes on
        // right behind it, so "50% of" comes out unchanged.
        if (j >= text.size() || !std::strchr("fFeEgGdiu@", text[j]) || text[j] == '\0')
        {
            result += text[i];
            continue;
        }
        if (!placed)
        {
            char number[64];
            const char conversion = text[j];
            // Whole-number conversions drop the fraction, so 12.9 gives 12. Flags and width were
            // skipped above and have no effect on the output.
            if (conversion == 'd' || conversion == 'i' || conversion == 'u')
                std::snprintf(number, sizeof number, "%lld", static_cast<long long>(value));
            else
                std::snprintf(number, sizeof number, "%.*f", precision < 0 ? (conversion == '@' ? 2 : 6) : precision,
                              value);
            result += number;
            // Later conversions are still consumed but write nothing, so the number appears once.
            placed = true;
        }
        i = j;
    }
    return result;
}

// The base is constructed before the members, so it receives the hooks before they are moved into
// mHooks.
OrvexContentClient::OrvexContentClient(const fs::path& folder, std::string device, std::string sizeString,
                                       AssetManagerEnvironment environment, OrvexClientHooks hooks)
    : ContentClientBase(folder, environment, hooks), mHooks(std::move(hooks))
{
    createAssetManager(kAppName, ZorritAssetManager::kLocale, ZorritAssetManager::kQuality,
                       ZorritAssetManager::kVersion, device, sizeString, environment);
    mAssetManager->setNetworkReachabilityMode(0);
    // Both callbacks hold this client, which is why the destructor drops the sibling manager
    // explicitly. The second sends full progress only for an archive in place, and a failure
    // otherwise.
    mZorrit = std::make_unique<ZorritAssetManager>(
        folder, std::move(device), std::move(sizeString), environment,
        [this](bool latest) {
            Kestovar::PropertyList answer;
            answer.setValueForKey("isLatestVersion", Kestovar::Property(latest ? 1 : 0));
            send(ZorritVersionResult, answer);
        },
        [this](bool inPlace) {
            if (!inPlace)
            {
                send(ZorritDownloadFailed);
                return;
            }
            Kestovar::PropertyList done;
            done.setValueForKey("downloadProgress", Kestovar::Property(1.0f));
            send(ZorritDownloadProgress, done);
        });
}

OrvexContentClient::~OrvexContentClient()
{
    // Observing ends first, so that notifications from downloads stopped below do not reach a
    // client that is being taken down.
    stopObserving();
    // The managers stop their downloads before the observer's owner goes.
    mZorrit.reset();
    mAssetManager.reset();
}

std::string OrvexContentClient::text(const char* key) const
{
    // Without a text hook the key itself is shown.
    return mHooks.text ? mHooks.text(key) : key;
}

void OrvexContentClient::reachabilityChanged(int status)
{
    mReachabilityStatus = status;
    mZorrit->setReachabilityStatus(status);
    // Only the first report can release a postponed request; later ones just update the status
    // here and in the sibling manager.
    if (mInitialReachabilityChecked)
        return;
    mInitialReachabilityChecked = true;
    if (mShouldRequestOrvexCatalog)
        requestOrvexAssetCatalog();
}

void OrvexContentClient::requestWhenReachable()
{
    // One attempt a run: after a failed download the recorded interruption
    // brings the next check at the next start, not at once.
    if (anyFailureInThisRun())
    {
        logContent("A download failed in this run; the next check comes at the next start\n");
        return;
    }
    // Before the first reachability report the wish is only noted; reachabilityChanged carries it
    // out when the report comes.
    if (mInitialReachabilityChecked)
        requestOrvexAssetCatalog();
    else
        mShouldRequestOrvexCatalog = true;
}

void OrvexContentClient::requestOrvexAssetCatalog()
{
    // The failure test is repeated because reachabilityChanged gets here without passing through
    // requestWhenReachable.
    if (mReachabilityStatus == 0 || anyFailureInThisRun())
        return;
    askForCatalog();
}

// The catalog request counts as under way until its answer has been looked
// through, a slice of entries a frame: every listed asset missing from the
// local catalog joins it (the first listed of a name), then the local entries
// to fetch take their listed sizes and are counted.
void OrvexContentClient::assetManagerServerListDidFinishLoading()
{
    logContent("Got Asset Catalog!\n");
    // Counting starts from the completion callback, since it walks the local names and would miss
    // entries not merged yet.
    mCatalogPass->start(
        mAssetManager->serverAssetCatalog().size(),
        [this](size_t i) {
            KVQAssetManager& manager = *mAssetManager;
            const KVQAsset& entry = manager.serverAssetCatalog()[i];
            // A name already held keeps its own entry, including its version and installed state.
            if (!manager.isAssetListedInCatalogNamed(entry.assetName))
                manager.setLocalAsset(entry);
        },
        [this] { countDownloads(); });
}

// Adds up the listed sizes of what has to be fetched. The names and the total are shared pointers
// because the pass goes on after this method has returned.
void OrvexContentClient::countDownloads()
{
    auto names = localNames();
    auto total = std::make_shared<uint64_t>(0);
    mCatalogPass->start(
        names->size(),
        [this, names, total](size_t i) {
            KVQAssetManager& manager = *mAssetManager;
            const std::string& name = (*names)[i];
            KVQAsset* entry = manager.localAsset(name);
            if (!entry || (entry->isInstalled && !manager.serverHasNewerVersionForAssetNamed(name)))
                return;
            const std::optional<std::string> latest = manager.latestVersionForAssetNamed(name);
            const KVQAsset* server = latest ? manager.versionOfAssetNamed(*latest, name) : nullptr;
            // A version that failed in this run is left out of both the total and the count, just
            // as downloadOrvexAssets leaves it out of the queue.
            if (!server || failedInThisRun(name, server->assetVersion))
                return;
            // Only the sizes are taken over; the entry's version and installed flag stay as they
            // were.
            entry->fileSizeCompressed = server->fileSizeCompressed;
            entry->fileSizeUncompressed = server->fileSizeUncompressed;
            *total += server->fileSizeCompressed;
            // Compared later with mReturnedDownloads to tell when the last download has come back.
            ++mTotalNumDownloads;
        },
        [this, total] { offerOrFetch(*total); });
}

void OrvexContentClient::offerOrFetch(uint64_t total)
{
    mCatalogRequestActive = false;
    // The limit is one mebibyte and must be exceeded: 1,048,576 bytes are fetched without asking,
    // 1,048,577 are offered.
    if (static_cast<float>(total) / 1048576.0f > 1.0f)
    {
        mHasAssetsToDownload = true;
        // Capped to fit the signed counter, so a very large total cannot turn negative.
        mNumBytesForDownload = static_cast<int32_t>(std::min<uint64_t>(total, INT32_MAX));
        mTotalBytesDownloaded = 0;
        Kestovar::PropertyList offer;
        offer.setValueForKey("isDownloadAvailable", Kestovar::Property(1));
        send(DownloadAvailable, offer);
        return;
    }
    // The next check is put a day ahead even when there is nothing to fetch. The offer above
    // returns before this and leaves the date alone.
    setRow(kDateRow, now() + kSecondsPerDay);
    if (total != 0)
    {
        // The small set is counted too, so that its completion clears a
        // recorded interruption.
        mNumBytesForDownload = static_cast<int32_t>(total);
        mTotalBytesDownloaded = 0;
        downloadOrvexAssets();
    }
}

// Every local entry not installed, or with a newer version listed, at the
// listed version, a slice of entries a frame; the downloads are then queued.
void OrvexContentClient::downloadOrvexAssets()
{
    auto names = localNames();
    auto wanted = std::make_shared<std::vector<WantedDownload>>();
    mCatalogPass->start(
        names->size(),
        [this, names, wanted](size_t i) {
            const KVQAssetManager& manager = *mAssetManager;
            const std::string& name = (*names)[i];
            const KVQAsset* entry = manager.assetNamed(name);
            if (!entry || (entry->isInstalled && !manager.serverHasNewerVersionForAssetNamed(name)))
                return;
            // An asset the service does not list is asked for at the version held locally.
            const std::string version = manager.latestVersionForAssetNamed(name).value_or(entry->assetVersion);
            if (failedInThisRun(name, version))
            {
                logContent("Not fetching %s %s again in this run: its download failed\n", name.c_str(),
                           version.c_str());
                return;
            }
            // The item carries the entry as it will be once downloaded.
            const KVQAsset* server = manager.versionOfAssetNamed(version, name);
            // Without a listing at that version the local entry travels with the download instead.
            wanted->push_back({name, version, true, false, server ? *server : *entry});
        },
        [this, wanted] { queueDownloads(std::move(*wanted)); });
}

void OrvexContentClient::presentDownloadAlert()
{
    if (mReachabilityStatus == 0)
        return;
    // Bytes become mebibytes for the text: 52,428,800 is shown as 50.
    std::string message =
        putNumberIntoText(text("DOWNLOAD_DISCLAIMER_MB"), static_cast<double>(mNumBytesForDownload) / 1048576.0);
    if (mReachabilityStatus == NetworkReachableViaCarrier)
        message += " " + text("DOWNLOAD_DISCLAIMER_WIFI");
    if (mHooks.presentAlert)
        mHooks.presentAlert(text("DOWNLOAD_HD_ASSETS"), message, text("RATE_LATER"), text("DOWNLOAD"));
}

void OrvexContentClient::alertAnswered(bool download)
{
    // Declining leaves the offer's byte count and flag untouched; nothing is queued and no event
    // is sent.
    if (!download)
    {
        logContent("DOWNLOAD CANCELLED!\n");
        return;
    }
    logContent("DOWNLOADING ASSETS!\n");
    downloadOrvexAssets();
    send(DownloadPromptAnswer);
}

void OrvexContentClient::setOrvexDownloadInterrupted()
{
    // The mark lasts until downloadSucceeded sees the whole counted total arrive and sets it back
    // to 0.
    setRow(kInterruptedRow, 1);
}

// True when some local entry, matched by asset name or by file name, lists exactly the size found
// on disk. A name that leads outside the folder is refused before the disk is looked at.
bool OrvexContentClient::checkFileSizeWithOrvex(const std::string& fileName) const
{
    const std::optional<std::string> relative = nameInsideFolder(mFolder, fileName);
    if (!relative)
    {
        Kestovar::Logger::printf("Orvex", Kestovar::Logger::Warn,
                                 "size check of a file outside the download folder refused: %s\n", fileName.c_str());
        return false;
    }
    // Others write into the folder too: the file is looked at through the
    // folder's descriptor, through no link.
    std::string error;
    const std::optional<struct stat> there = Kestovar::Host::ConfinedFolder::open(mFolder, error).status(*relative);
    // A missing file, a folder or anything else that is not a regular file counts as 0 bytes.
    const uint64_t bytes = there && S_ISREG(there->st_mode) ? static_cast<uint64_t>(there->st_size) : 0;
    for (const auto& [name, entry] : mAssetManager->currentLocalAssetCatalog())
        if ((name == fileName || entry.assetFileName == *relative) && entry.fileSizeCompressed == bytes)
            return true;
    return false;
}

void OrvexContentClient::deletePartiallyDownloadedFileAtPath(const fs::path& path) const
{
    logContent("[OndrelViewController] deletePartiallyDownloadedFileAtPath:%s\n", path.string().c_str());
    deletePartialFileInside(mFolder, path);
}

void OrvexContentClient::resursiveSetFilesDoNotBackupPermissions(const fs::path& folder)
{
    markFolderDoNotBackup(folder);
}

void OrvexContentClient::applicationDidEnterBackground()
{
    mAssetManager->suspendDownloadQueue();
    mZorrit->suspendDownloadQueue();
    // A download queued or waiting for its answer counts as much as one
    // under way: the next start finishes it.
    if (mNumDownloads != 0 || hasDownloadsWaiting())
        setOrvexDownloadInterrupted();
    saveCatalogNow();
}

void OrvexContentClient::applicationWillEnterForeground()
{
    mAssetManager->resumeDownloadQueue();
    mZorrit->resumeDownloadQueue();
}

void OrvexContentClient::applicationWillTerminate()
{
    // Tested before the waiting downloads are forgotten and the queues stopped, because those
    // waiting count as interrupted too.
    if (mNumDownloads != 0 || hasDownloadsWaiting())
        setOrvexDownloadInterrupted();
    saveCatalogNow();
    forgetWaitingDownloads();
    mAssetManager->stopAllDownloads();
    mZorrit->stopAllDownloads();
}

void OrvexContentClient::downloadStarted(const DownloadNotification& notification)
{
    if (isZorrit(notification))
        return;
    ++mNumDownloads;
    ++mCurrentDownloadCount;
    // The busy state is for the small set fetched without asking; an offered set reports through
    // progress events.
    if (!mHasAssetsToDownload)
        setBusy(true);
}

void OrvexContentClient::downloadProgress(const DownloadNotification& notification)
{
    const std::optional<KVQAsset> entry = downloadEntry(notification);
    const auto percent = notification.userInfo.find(kPercentKey);
    if (!entry || percent == notification.userInfo.end())
        return;
    // Despite the key's name the value is used as a fraction: 0.5 of a 2,000,000-byte file gives
    // 1,000,000 bytes. Text that is not a number reads as 0.
    const double fraction = std::strtod(percent->second.c_str(), nullptr);
    const int32_t bytes = static_cast<int32_t>(fraction * entry->fileSizeCompressed);
    Kestovar::PropertyList progress;
    if (isZorrit(notification))
    {
        // The sibling's bytes alone: the main set's count is not its own.
        const int32_t of = mZorrit->numBytesForDownload();
        logContent("Zorrit Demo Content: %i/%i %.2f\n", bytes, of, fraction);
        if (of <= 0)
            return;
        // Exactly 1 is kept for the content in place (after the move).
        const float share = std::min(static_cast<float>(bytes) / static_cast<float>(of), kBeforeDone);
        progress.setValueForKey("downloadProgress", Kestovar::Property(share));
        send(ZorritDownloadProgress, progress);
        return;
    }
    // Completed downloads plus the part of this one: 3,000,000 finished and 1,000,000 under way
    // out of 8,000,000 give a progress of 0.5.
    const int32_t sum = mTotalBytesDownloaded + bytes;
    logContent("%i/%i %.2f\n", sum, mNumBytesForDownload, fraction);
    if (mHasAssetsToDownload && mNumBytesForDownload > 0)
    {
        progress.setValueForKey("downloadProgress",
                                Kestovar::Property(static_cast<float>(sum) / static_cast<float>(mNumBytesForDownload)));
        send(DownloadProgress, progress);
    }
}

void OrvexContentClient::downloadSucceeded(const DownloadNotification& notification)
{
    const std::optional<KVQAsset> entry = downloadEntry(notification);
    if (isZorrit(notification))
    {
        // The sibling's download is closed before its file is moved, and this branch returns
        // before the main counters change.
        mZorrit->finishDownload();
        Kestovar::PropertyList progress;
        if (mZorrit->renameDownloadedFile())
        {
            progress.setValueForKey("downloadProgress", Kestovar::Property(1.0f));
            send(ZorritDownloadProgress, progress);
        }
        else
        {
            // Without the archive in place the screen hears of a failure
            // rather than waiting for ever.
            send(ZorritDownloadFailed);
        }
        return;
    }
    serviceDownloadReturned();
    --mNumDownloads;
    --mCurrentDownloadCount;
    // Counts successes and failures alike, so that a failed download does not hold back
    // DownloadsFinished.
    ++mReturnedDownloads;
    if (mCurrentDownloadCount <= 0 && !mHasAssetsToDownload)
        setBusy(false);
    // Without an entry the counters above are still settled, but there is no size to add and
    // nothing to install.
    if (!entry)
        return;
    logContent("Download Succeeded for : %s\n", entry->assetName.c_str());
    // Adds the listed size, the same figure countDownloads summed, so the two totals can meet
    // exactly.
    mTotalBytesDownloaded += static_cast<int32_t>(entry->fileSizeCompressed);

    installDownloaded(*entry);
    if (mHasAssetsToDownload && mNumBytesForDownload > 0)
    {
        Kestovar::PropertyList progress;
        progress.setValueForKey("downloadProgress", Kestovar::Property(static_cast<float>(mTotalBytesDownloaded) /
                                                                       static_cast<float>(mNumBytesForDownload)));
        send(DownloadProgress, progress);
        if (mReturnedDownloads == mTotalNumDownloads)
            send(DownloadsFinished);
    }
    // Two files of 600,000 and 400,000 bytes meet a total of 1,000,000 only when both succeed. A
    // failed one leaves the sum short, and the recorded interruption stays.
    if (mTotalBytesDownloaded == mNumBytesForDownload)
    {
        setRow(kInterruptedRow, 0);
        mTotalBytesDownloaded = 0;
        mNumBytesForDownload = 0;
        mHasAssetsToDownload = false;
        setRow(kDateRow, now() + kSecondsPerDay);
        saveCatalog();
    }
}

void OrvexContentClient::downloadEnded(const DownloadNotification& notification, bool cancelled)
{
    const std::optional<KVQAsset> entry = downloadEntry(notification);
    if (cancelled)
        logContent("Download cancelled for: %s\n", entry ? entry->assetName.c_str() : "");
    else
        logContent("Error downloading asset catalog: %s\n",
                   notification.error ? notification.error->description.c_str() : "");
    // For the sibling only a real failure is reported; a cancelled download ends without an event.
    if (isZorrit(notification))
    {
        mZorrit->finishDownload();
        if (!cancelled)
            send(ZorritDownloadFailed);
        return;
    }
    serviceDownloadReturned();
    ++mReturnedDownloads;
    if (mReturnedDownloads == mTotalNumDownloads)
        send(DownloadsFinished);
    // The download has removed the file its body went to; the file in place
    // is an earlier complete download and stays.
    if (entry)
        rememberFailure(*entry);
    // A failure withdraws the date set for the next check, while a cancellation leaves it. Both
    // record the interruption below.
    if (!cancelled)
        setRow(kDateRow, 0);
    setOrvexDownloadInterrupted();
    --mCurrentDownloadCount;
    // The small set's busy state ends with its last running download, whether that one succeeded
    // or not.
    if (mCurrentDownloadCount <= 0 && !mHasAssetsToDownload)
        setBusy(false);
}

} // namespace Ondrel::Assets

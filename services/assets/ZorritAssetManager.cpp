/*
 * Fetches one piece of content through an asset manager that calls back with the service's
 * catalog. A version check, a catalog request and a download that waits for the listing share that
 * one callback pair, and three flags tell the callback who is waiting. A good answer is merged
 * into the local catalog first, then the check is answered, then a waiting download starts. Once
 * the body has arrived, renameDownloadedFile moves it, marks the entry installed and saves the
 * catalog, which the constructor restores at the next start.
 */
#include "ZorritAssetManager.h"

#include "ContentInstall.h"

#include "ConfinedFolder.h"

#include <system_error>

namespace fs = std::filesystem;

namespace Ondrel::Assets
{

ZorritAssetManager::ZorritAssetManager(const fs::path& orvexPath, std::string device, std::string sizeString,
                                       AssetManagerEnvironment environment, VersionAnswer versionAnswer,
                                       DownloadOutcome downloadOutcome)
    : SingleAssetManager(orvexPath, kNames, std::move(device), std::move(sizeString), std::move(environment),
                         kAssetName),
      mVersionAnswer(std::move(versionAnswer)), mDownloadOutcome(std::move(downloadOutcome))
{
    logContent("orvex path %s\n", orvexPath.string().c_str());
    const fs::path catalog = orvexPath / kCatalogFile;
    // The error code form of exists does not throw, so an unreadable folder counts as having no
    // saved catalog. A failed restore is only logged and construction goes on.
    std::error_code error;
    if (fs::exists(catalog, error))
    {
        ServiceError failure;
        if (!mAssetManager->restoreLocalAssetCatalogStateFromFileAtPath(catalog, &failure))
        {
            if (failure.description.empty())
                logContent("Failed loading saved catalog with no error\n");
            else
                logContent("Failed loading saved catalog with error %s\n", failure.description.c_str());
        }
    }
}

ZorritAssetManager::~ZorritAssetManager() = default;

// The mark is the string "YES", as downloadAsset writes it; a JSON true or a missing key gives
// false.
bool ZorritAssetManager::isZorritAsset(const nlohmann::json& userInfo)
{
    if (!userInfo.is_object())
        return false;
    const auto found = userInfo.find(kZorritKey);
    return found != userInfo.end() && found->is_string() && found->get<std::string>() == "YES";
}

// True means only that the request was started. The catalog or its failure comes later through the
// two assetManagerServerList methods, since this object is passed as the receiver.
bool ZorritAssetManager::askForCatalog()
{
    ServiceError error;
    if (mAssetManager->downloadAssetCatalogFromServerBuildAssetCatalog(false, this, &error))
        return true;
    logContent("Error getting asset catalog: %s\n", error.description.c_str());
    return false;
}

void ZorritAssetManager::requestOrvexCatalog()
{
    if (mReachabilityStatus == 0)
        return;
    // Set before asking, because the answer reads it: with it set, a catalog that no check or
    // download waits for does not start a download.
    mBuildingLocalAssetCatalog = true;
    askForCatalog();
}

void ZorritAssetManager::doVersionCheck()
{
    if (mReachabilityStatus == 0)
    {
        logContent("Not Reachable, But asset exists so load demo\n");
        if (mVersionAnswer)
            mVersionAnswer(true);
        return;
    }
    // Must be set before the request, since the failure handler called below gives no version
    // answer without it.
    mDoingVersionCheck = true;
    // A check that cannot ask is answered as one without a connection, so
    // the game never waits for an answer that cannot come.
    if (!askForCatalog())
        assetManagerServerListDidFailWithError(ServiceError{});
}

void ZorritAssetManager::assetManagerServerListDidFinishLoading()
{
    KVQAssetManager& manager = *mAssetManager;
    // Server entries fill in only names the local catalog lacks. A local entry at version 3 stays
    // at 3, with its installed state, when the server lists 4, so the newer version can still be
    // noticed. Of server entries with the same name, the first is taken.
    std::map<std::string, KVQAsset> local = manager.currentLocalAssetCatalog();
    for (const KVQAsset& entry : manager.serverAssetCatalog())
        if (!local.count(entry.assetName))
            local.emplace(entry.assetName, entry);
    manager.setCurrentLocalAssetCatalog(std::move(local));

    // A download asked for before the catalog listed the content follows now.
    const bool pendingDownload = mDownloadWhenListed;
    // Cleared before anything starts, so one waiting request is served by one answer.
    mDownloadWhenListed = false;
    // The name is looked up first because downloadAsset asks for the catalog again when the
    // content is not listed; a catalog that still lacks it would otherwise be requested round
    // after round.
    const auto startPending = [&] {
        if (manager.assetNamed(kAssetName))
            downloadAsset();
        else
            endWithout(false);
    };
    if (mDoingVersionCheck)
    {
        mDoingVersionCheck = false;
        const auto& catalog = manager.currentLocalAssetCatalog();
        if (!catalog.empty())
        {
            // The first entry in name order stands for the content. Having nothing newer is not
            // enough: an entry at the server's version that is not installed is answered with
            // false.
            const KVQAsset& first = catalog.begin()->second;
            const bool latest = !manager.serverHasNewerVersionForAssetNamed(first.assetName) && first.isInstalled;
            if (mVersionAnswer)
                mVersionAnswer(latest);
            if (pendingDownload)
                startPending();
            return;
        }
    }
    if (pendingDownload)
    {
        startPending();
        return;
    }
    // Reached with nobody waiting for the answer: the download then starts by itself, unless
    // requestOrvexCatalog has been used.
    if (!mBuildingLocalAssetCatalog)
        downloadAsset();
}

void ZorritAssetManager::endWithout(bool inPlace)
{
    if (mDownloadOutcome)
        mDownloadOutcome(inPlace);
}

// A waiting download and a version check can both hang on the same request, so the first does not
// return early. The download ends with false, while the check is answered with true, as it is
// without a connection. An empty description, as doVersionCheck passes, is not logged.
void ZorritAssetManager::assetManagerServerListDidFailWithError(const ServiceError& error)
{
    if (!error.description.empty())
        logContent("Error getting asset catalog: %s\n", error.description.c_str());
    if (mDownloadWhenListed)
    {
        mDownloadWhenListed = false;
        endWithout(false);
    }
    if (!mDoingVersionCheck)
        return;
    mDoingVersionCheck = false;
    if (mVersionAnswer)
        mVersionAnswer(true);
}

void ZorritAssetManager::downloadAsset()
{
    if (mReachabilityStatus == 0)
    {
        logContent("Not reachable\n");
        return;
    }
    logContent("REACHABLE\n");
    KVQAssetManager& manager = *mAssetManager;
    const auto& catalog = manager.currentLocalAssetCatalog();
    const auto found = catalog.find(kAssetName);
    if (found == catalog.end())
    {
        // Not listed yet: the download follows the catalog's answer.
        if (!mDownloadWhenListed)
        {
            mDownloadWhenListed = true;
            if (!askForCatalog())
            {
                mDownloadWhenListed = false;
                endWithout(false);
            }
        }
        return;
    }
    // Copied, so the entry stays valid whatever the calls below do to the catalog.
    const KVQAsset entry = found->second;
    if (!manager.serverHasNewerVersionForAssetNamed(entry.assetName) && entry.isInstalled)
    {
        // Nothing newer: the content in place is the download's end.
        endWithout(checkIfDownloadedFileIsComplete());
        return;
    }
    mNumBytesForDownload = static_cast<int32_t>(entry.fileSizeCompressed);
    logContent("Kicking off download for zorrit asset: %s %d\n", entry.assetName.c_str(), mNumBytesForDownload);
    // The latest known version is asked for, else the entry's own: an entry at "3" with "4" known
    // fetches "4".
    const std::string version = manager.latestVersionForAssetNamed(entry.assetName).value_or(entry.assetVersion);
    const nlohmann::json userInfo = {{kAssetKey, entry.toCatalogDict()}, {kZorritKey, "YES"}};
    ServiceError error;
    if (!manager.downloadAssetNamed(entry.assetName, version, false, false, userInfo, &error))
    {
        logContent("Error starting the download: %s\n", error.description.c_str());
        // The size was set before the start, so it is taken back when no download runs.
        mNumBytesForDownload = 0;
        endWithout(false);
    }
}

// A missing file is told apart from a failed removal by asking for its status first; neither is
// reported to the caller, only logged.
void ZorritAssetManager::deleteFileNamed(const std::string& fileName)
{
    logContent("[ZorritAssetManager] deleteCorruptFile\n");
    const fs::path path = folder() / fileName;
    // Relative to the folder's descriptor, through no link: others write
    // into the folder too.
    std::string error;
    const Kestovar::Host::ConfinedFolder downloads = Kestovar::Host::ConfinedFolder::open(folder(), error);
    if (!downloads.status(fileName))
    {
        logContent("[ZorritAssetManager] Asset Content does not exist at:%s\n", path.string().c_str());
        return;
    }
    if (downloads.remove(fileName, error))
        logContent("[ZorritAssetManager] Deleted corrupted file %s: %s\n", fileName.c_str(), path.string().c_str());
    else
        logContent("[ZorritAssetManager] Error deleting corrupted file %s: %s\n", fileName.c_str(), error.c_str());
}

void ZorritAssetManager::deleteCorruptFile()
{
    deleteFileNamed(kCorruptArchive);
}

void ZorritAssetManager::deleteLocalAssetFile()
{
    deleteFileNamed(kCompleteArchive);
}

bool ZorritAssetManager::renameDownloadedFile()
{
    logContent("[ZorritAssetManager] renameDownloadedFile.\n");
    // When the move fails, the entry stays as it was so the next check
    // downloads again.
    if (!moveDownloadToArchive())
        return false;
    // The entry is marked only after the move, so a saved catalog does not claim content that
    // never reached its place. A failed save still returns true, because the archive itself is
    // there.
    KVQAssetManager& manager = *mAssetManager;
    manager.markAssetNamedIsDownloaded(kAssetName, true);
    ServiceError failure;
    if (!manager.saveLocalAssetCatalogStateToFileAtPath(folder() / kCatalogFile, &failure))
        logContent("Error saving zorrit local catalog path: %s\n", failure.description.c_str());
    return true;
}

} // namespace Ondrel::Assets

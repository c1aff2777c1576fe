/*
 * Keeps two catalogs of downloadable assets: a local one keyed by name and a server one filled
 * from listings. A listing request starts one worker thread that transfers the answer, parses it
 * and looks up each entry's file in the asset folder. The result is posted to the main thread,
 * where a sliced pass puts each entry into the server catalog, its index and the newest-version
 * table, and into the local catalog if the caller asked for that. The catalogs have no lock, so
 * the worker works on copies and leaves the manager's members alone. Queries about files go
 * through a confined folder opened on the asset directory.
 */
#include "KVQAssetManager.h"

#include "AssetListing.h"
#include "AssetsCommon.h"
#include "PropertyList.h"
#include "UrlTransfer.h"

#include "AtomicFile.h"
#include "ConfinedFolder.h"
#include "ConfinedPath.h"
#include "MainThreadQueue.h"
#include "Utilities/Logger.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <sstream>
#include <system_error>

namespace fs = std::filesystem;

namespace Ondrel::Assets
{

namespace
{

// Passed to the transfer beside kListingTotalSeconds, which is twice as long.
constexpr long kListingTimeoutSeconds = 60;

// Callers that don't want the details pass null. The codes used here are 400 for a listing that
// can't start, 701 for a failed save and 702 for a failed restore.
void setError(ServiceError* error, int code, const std::string& text)
{
    if (error)
        *error = {kCocoaErrorDomain, code, text, {}};
}

// Used for ordering names only; catalog keys keep their case, so "Map" and "map" are two assets.
std::string lower(std::string text)
{
    // The lambda takes an unsigned char because std::tolower is undefined for negative values,
    // which a plain char can hold for bytes above 127.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

} // namespace

// The device texts and screen size are filled in the body, after the members' default initialisers
// have run, so the zeros given to the screen size in the class don't overwrite them.
KVQAssetManager::KVQAssetManager(fs::path homePath, std::string appName, std::string locale, std::string quality,
                                 std::string version, const DeviceDescription& device,
                                 AssetManagerEnvironment environment)
    : mDocsDirectory(std::move(homePath)), mAppName(std::move(appName)), mLocale(std::move(locale)),
      mQuality(std::move(quality)), mAppVersion(std::move(version)), mEnvironment(std::move(environment))
{
    describeDevice(device, mDeviceString, mSizeString, mScreenWidth, mScreenHeight);
    init();
}

// Takes the device and size texts as they are; the screen width and height stay 0 until their
// setters are called.
KVQAssetManager::KVQAssetManager(fs::path homePath, std::string appName, std::string locale, std::string quality,
                                 std::string version, std::string device, std::string sizeString,
                                 AssetManagerEnvironment environment)
    : mDocsDirectory(std::move(homePath)), mAppName(std::move(appName)), mLocale(std::move(locale)),
      mQuality(std::move(quality)), mAppVersion(std::move(version)), mDeviceString(std::move(device)),
      mSizeString(std::move(sizeString)), mEnvironment(std::move(environment))
{
    init();
}

// Shared end of both constructors. It reads mEnvironment, so it must run after the environment has
// been moved in. The production address is taken unchecked here; the check comes when a listing is
// requested.
void KVQAssetManager::init()
{
    mServerURLPreamble = mEnvironment.productionBase;
    mDownloadQueue = std::make_unique<OperationQueue>(mMaxParallelDownloads);
    mListingPass = std::make_unique<SlicedPass>(mEnvironment.transfer.mainQueue);
}

// The order matters, because the pass, the worker and the queued downloads may still refer to this
// object. The flag is cleared first, so a listing result already posted to the main queue finds it
// false and does nothing.
KVQAssetManager::~KVQAssetManager()
{
    *mAlive = false;
    // Drops a half-merged listing: its callbacks hold a bare this, so the pass has to go before
    // the catalogs do.
    mListingPass.reset();
    joinListing();
    // Queued downloads end at once; running ones see the cancel and stop.
    mDownloadQueue->cancelAll();
    mDownloadQueue->waitUntilAllFinished();
    mDownloadQueue.reset();
}

// Example: version "4.3.1" on a Phone with bounds 320 by 480 and scale 2 gives "iphone", 640, 960
// and "0640x0960". The same device at "3.1" gives an empty device text and "0320x0480".
void KVQAssetManager::describeDevice(const DeviceDescription& device, std::string& deviceString,
                                     std::string& sizeString, float& width, float& height)
{
    int major = 0, minor = 0, patch = 0;
    // Parts that are absent or unreadable stay 0, so "4.3" reads as 4.3.0 and an empty text as
    // 0.0.0, which counts as older than both thresholds below.
    std::sscanf(device.systemVersion.c_str(), "%d.%d.%d", &major, &minor, &patch);
    deviceString.clear();
    if (major > 3 || (major == 3 && minor >= 2))
    {
        if (device.idiom == DeviceDescription::Phone)
            deviceString = "iphone";
        else if (device.idiom == DeviceDescription::Pad)
            deviceString = "ipad";
    }
    // The reported scale counts from major version 4 on; below that, points are taken as pixels.
    const float scale = major >= 4 ? device.scale : 1.0f;
    width = device.boundsWidth * scale;
    height = device.boundsHeight * scale;
    char text[32];
    std::snprintf(text, sizeof text, "%04ix%04i", static_cast<int>(width), static_cast<int>(height));
    sizeString = text;
}

std::optional<std::string> KVQAssetManager::assetName(const std::string& fileName) const
{
    return Kestovar::Host::confinedName(fileName);
}

// Opens the folder anew on each call, so no descriptor is kept between queries and a folder
// replaced meanwhile is seen.
std::optional<struct stat> KVQAssetManager::assetStatus(const std::string& fileName) const
{
    const std::optional<std::string> name = assetName(fileName);
    if (!name)
        return std::nullopt;
    std::string error;
    return Kestovar::Host::ConfinedFolder::open(mDocsDirectory, error).status(*name);
}

// Builds a fresh entry, so replacing an existing name also resets its sizes, version and installed
// and verified marks to their defaults. Locale and quality are copied as they are now; later
// setLocale or setQuality calls don't change the entry.
void KVQAssetManager::addAssetNamed(const std::string& name, const std::string& fileName, int type, bool isArchive,
                                    bool isDirectory)
{
    KVQAsset asset;
    asset.assetName = name;
    asset.assetFileName = fileName;
    asset.deploymentType = type;
    asset.isArchive = isArchive;
    asset.isCompoundAsset = isDirectory;
    asset.assetLocale = mLocale;
    asset.assetQuality = mQuality;
    mLocalCatalog[name] = asset;
}

// An unknown name is ignored, and its file with it.
void KVQAssetManager::removeCatalogAssetNamed(const std::string& name, bool removeFile)
{
    const auto found = mLocalCatalog.find(name);
    if (found == mLocalCatalog.end())
        return;
    // The file goes first because its name is stored in the entry. A failed removal is only
    // logged, so the entry is erased either way.
    if (removeFile)
        removeDownloadedAssetFileNamed(found->second.assetFileName);
    mLocalCatalog.erase(found);
}

void KVQAssetManager::removeDownloadedAssetFileNamed(const std::string& fileName)
{
    // Relative to the folder's descriptor, through no link: others write
    // into the folder too.
    const std::optional<std::string> name = assetName(fileName);
    if (!name)
        return;
    std::string error;
    const Kestovar::Host::ConfinedFolder folder = Kestovar::Host::ConfinedFolder::open(mDocsDirectory, error);
    if (!folder.removeAll(*name, error))
        Kestovar::Logger::printf(kKvqChannel, Kestovar::Logger::Warn, "Cannot remove the downloaded %s: %s\n",
                                 fileName.c_str(), error.c_str());
}

// The pointer leads into the map: it survives the adding of other names but not the removal of
// this entry or the replacement of the catalog. Null means the name is unknown.
const KVQAsset* KVQAssetManager::assetNamed(const std::string& name) const
{
    const auto found = mLocalCatalog.find(name);
    return found == mLocalCatalog.end() ? nullptr : &found->second;
}

// The version comes first in the arguments, but the index key is name, then version. The pointer
// leads into a vector, so it must not be kept across anything that adds to or replaces the server
// catalog.
const KVQAsset* KVQAssetManager::versionOfAssetNamed(const std::string& version, const std::string& name) const
{
    const auto found = mServerVersionIndex.find({name, version});
    return found == mServerVersionIndex.end() ? nullptr : &mServerCatalog[found->second];
}

// The index holds positions in the vector, so it must be rebuilt whenever the vector is replaced.
// emplace leaves an existing key alone, which makes the first of two entries with equal name and
// version the one that is found.
void KVQAssetManager::setServerAssetCatalog(std::vector<KVQAsset> catalog)
{
    mServerCatalog = std::move(catalog);
    mServerVersionIndex.clear();
    for (size_t i = 0; i < mServerCatalog.size(); ++i)
        mServerVersionIndex.emplace(std::make_pair(mServerCatalog[i].assetName, mServerCatalog[i].assetVersion), i);
}

// Changes the installed mark in the entry, not the file; an unknown name is ignored.
void KVQAssetManager::markAssetNamedIsDownloaded(const std::string& name, bool downloaded)
{
    const auto found = mLocalCatalog.find(name);
    if (found != mLocalCatalog.end())
        found->second.isInstalled = downloaded;
}

bool KVQAssetManager::isAssetListedInCatalogNamed(const std::string& name) const
{
    return mLocalCatalog.count(name) > 0;
}

// A directory counts even when it is empty, while a regular file needs at least one byte. A link
// counts as neither, since the status describes the link itself.
bool KVQAssetManager::assetFileIsNonZero(const std::string& fileName) const
{
    const std::optional<struct stat> there = assetStatus(fileName);
    return there && (S_ISDIR(there->st_mode) || (S_ISREG(there->st_mode) && there->st_size > 0));
}

bool KVQAssetManager::isAssetFileDownloadedNamed(const std::string& fileName) const
{
    return assetFileIsNonZero(fileName);
}

// Besides answering, a match sets the entry's verified mark; a mismatch doesn't clear an earlier
// one. With a listed size of 2048, only a regular file of exactly 2048 bytes passes.
bool KVQAssetManager::isAssetFileNamedCorrectSizeForAssetNamed(const std::string& fileName, const std::string& name)
{
    const auto found = mLocalCatalog.find(name);
    // A compressed size of 0 means there is nothing to compare with, so the answer is false
    // whatever is in the folder.
    if (found == mLocalCatalog.end() || found->second.fileSizeCompressed == 0)
        return false;
    const std::optional<struct stat> there = assetStatus(fileName);
    if (!there || !S_ISREG(there->st_mode) || there->st_size == 0 ||
        static_cast<uint64_t>(there->st_size) != found->second.fileSizeCompressed)
        return false;
    found->second.isVerified = true;
    return true;
}

// Goes through the size check, so a true answer also marks the entry as verified. A directory, or
// an asset without a listed size, is never valid here.
bool KVQAssetManager::isAssetValidNamed(const std::string& name)
{
    const KVQAsset* asset = assetNamed(name);
    if (!asset)
        return false;
    const std::string fileName = asset->assetFileName;
    return isAssetFileNamedCorrectSizeForAssetNamed(fileName, name) && assetFileIsNonZero(fileName);
}

// Asks for the unpacked size plus the reserve mMinFileSpace, and strictly more than that. With the
// default reserve of 10485760, an asset of 5000000 bytes needs over 15485760 free. An unknown name
// is judged by the reserve alone.
bool KVQAssetManager::isSufficientFileSpaceForAssetNamed(const std::string& name) const
{
    const KVQAsset* asset = assetNamed(name);
    const uint64_t needed = (asset ? asset->fileSizeUncompressed : 0) + mMinFileSpace;
    uint64_t available = 0;
    if (mFreeSpace)
    {
        available = mFreeSpace(mDocsDirectory);
    }
    else
    {
        std::error_code error;
        const fs::space_info space = fs::space(mDocsDirectory, error);
        // When the free space can't be read, the answer is no, so a caller doesn't start a
        // download on a guess.
        if (error)
            return false;
        available = space.available;
    }
    return available > needed;
}

KVQAsset* KVQAssetManager::localAsset(const std::string& name)
{
    const auto found = mLocalCatalog.find(name);
    return found == mLocalCatalog.end() ? nullptr : &found->second;
}

bool KVQAssetManager::saveLocalAssetCatalogStateToFileAtPath(const fs::path& path, ServiceError* error) const
{
    return writeLocalAssetCatalog(mLocalCatalog, path, error);
}

// Static and fed only by its arguments, so it can run on another thread with a copy of the catalog
// while the main thread goes on changing the original.
bool KVQAssetManager::writeLocalAssetCatalog(const std::map<std::string, KVQAsset>& catalog, const fs::path& path,
                                             ServiceError* error)
{
    // Pointers into the caller's map, so the assets are sorted without being copied; the map must
    // not change until the array below is built.
    std::vector<const KVQAsset*> entries;
    for (const auto& [name, asset] : catalog)
        entries.push_back(&asset);
    // The map orders names by byte, which puts "Zoo" before "apple"; the file is ordered without
    // regard to case. Being stable, the sort keeps names that differ only in case in map order, so
    // the same catalog gives the same order each time.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const KVQAsset* a, const KVQAsset* b) { return lower(a->assetName) < lower(b->assetName); });
    nlohmann::json array = nlohmann::json::array();
    for (const KVQAsset* asset : entries)
        array.push_back(asset->toCatalogDict());
    std::string failure;
    const std::string text = writeXmlPropertyList(array);
    // An empty text counts as a failure and is not written, so the file already at the path is
    // left alone.
    if (text.empty() || !Kestovar::Host::writeFileAtomically(path, text, failure))
    {
        Kestovar::Logger::printf(kKvqChannel, Kestovar::Logger::Warn, "Unable to write save file %s: %s\n",
                                 path.c_str(), failure.c_str());
        setError(error, 701, "Unable to write save file");
        return false;
    }
    return true;
}

// Merges rather than replaces: a name in the file overwrites the local entry, names missing from
// it stay, and of two equal names in the file the later wins. Both failures return before the
// catalog is touched.
bool KVQAssetManager::restoreLocalAssetCatalogStateFromFileAtPath(const fs::path& path, ServiceError* error)
{
    std::string bytes;
    std::optional<std::vector<KVQAsset>> assets;
    if (Kestovar::Host::readWholeFileOrSay(path, bytes, "asset catalog"))
        assets = readAssetCatalog(bytes);
    if (!assets)
    {
        setError(error, 702, "Asset restore from file failed: nil array");
        return false;
    }
    if (assets->empty())
    {
        setError(error, 702, "No assets found in restore file.");
        return false;
    }
    // std::move is only a cast here, so the key is read from the asset before the assignment takes
    // its contents.
    for (KVQAsset& asset : *assets)
        mLocalCatalog[asset.assetName] = std::move(asset);
    return true;
}

// Merges like the restore above, but a catalog that can be read and is empty counts as success,
// and a failure is told by the return value alone.
bool KVQAssetManager::loadAssetCatalogDefaultPlist(const fs::path& file)
{
    std::string bytes;
    std::optional<std::vector<KVQAsset>> assets;
    if (Kestovar::Host::readWholeFileOrSay(file, bytes, "asset catalog"))
        assets = readAssetCatalog(bytes);
    if (!assets)
        return false;
    for (KVQAsset& asset : *assets)
        mLocalCatalog[asset.assetName] = std::move(asset);
    return true;
}

void KVQAssetManager::importAssetsFromArray(const nlohmann::json& array)
{
    if (!array.is_array())
        return;
    for (const nlohmann::json& dict : array)
    {
        KVQAsset asset = KVQAsset::fromCatalogDict(dict);
        // The name is the key, so nameless entries would all land on one empty key and overwrite
        // each other.
        if (asset.assetName.empty())
            continue;
        mLocalCatalog[asset.assetName] = std::move(asset);
    }
}

// Built from the current fields at each call, so a changed locale, quality or server base takes
// effect with the next request, not with one already running.
std::string KVQAssetManager::listAssetsURL() const
{
    return mServerURLPreamble + "/listassets/" + mAppName + "?deviceModel=" + mDeviceString + "&language=" + mLocale +
           "&pageSize=1000&screenSize=" + mSizeString + "&assetQuality=" + mQuality;
}

// Blocks until the worker has ended, and does nothing if none was started. It has to run before
// mListingThread is assigned or destroyed, since a std::thread that is still joinable then
// terminates the process.
void KVQAssetManager::joinListing()
{
    if (mListingStop)
        *mListingStop = true;
    if (mListingThread.joinable())
        mListingThread.join();
}

// True means only that the worker was started; the outcome reaches the delegate later on the main
// thread. On false the delegate is not called. An earlier listing is stopped even when the new
// request is then refused, and the delegate must outlive the listing.
bool KVQAssetManager::downloadAssetCatalogFromServerBuildAssetCatalog(bool build, KVQAssetListDelegate* delegate,
                                                                      ServiceError* error)
{
    joinListing();
    mBuildAssetCatalogAfterParsing = build;
    mListDelegate = delegate;
    const std::string url = listAssetsURL();
    if (!isAllowedTransferAddress(url) || !mEnvironment.transfer.mainQueue)
    {
        setError(error, 400, "The asset service's address is not set or not allowed");
        return false;
    }
    // Each listing gets its own flag, shared with its worker, so a new request can't undo the stop
    // given to an earlier one.
    mListingStop = std::make_shared<std::atomic<bool>>(false);
    Kestovar::Host::MainThreadQueue* queue = mEnvironment.transfer.mainQueue;
    // The answer is received, read and checked against the asset folder on
    // this thread; the main thread only merges what it found.
    mListingThread = std::thread([this, url, stop = mListingStop, alive = mAlive, queue, folder = mDocsDirectory,
                                  caFile = mEnvironment.transfer.caFile] {
        UrlRequest request;
        request.url = url;
        TransferOptions options;
        options.timeoutSeconds = kListingTimeoutSeconds;
        options.limits.maxBodyBytes = kListingBodyCap;
        options.limits.totalSeconds = kListingTotalSeconds;
        options.caFile = caFile;
        std::string body;
        TransferCallbacks callbacks;
        // A new response starts the body over.
        callbacks.response = [&body](const UrlResponse&) { body.clear(); };
        callbacks.data = [&body](const char* bytes, size_t length) {
            body.append(bytes, length);
            return true;
        };
        callbacks.stop = [stop] { return stop->load(); };
        const TransferOutcome outcome = performTransfer(request, options, callbacks);
        // A stopped listing posts nothing, so its delegate hears neither success nor failure.
        if (outcome.stopped)
            return;
        std::optional<ServiceError> failure;
        // Shared, so that posting it and merging it over several frames hand on one vector instead
        // of copying the entries.
        auto listed = std::make_shared<std::vector<ListedAsset>>();
        if (!outcome.ok)
        {
            failure = outcome.error;
            Kestovar::Logger::printf(kKvqChannel, Kestovar::Logger::Warn, "The asset listing failed: %s\n",
                                     outcome.error.description.c_str());
        }
        else
        {
            std::vector<nlohmann::json> dicts = parseAssetListing(body);
            // Swapping with a temporary gives the memory back, which clear() need not do; the text
            // isn't needed once it is parsed.
            std::string().swap(body);
            listed->reserve(dicts.size());
            std::string openError;
            const Kestovar::Host::ConfinedFolder assets = Kestovar::Host::ConfinedFolder::open(folder, openError);
            for (nlohmann::json& dict : dicts)
            {
                // Each entry costs a file lookup, so the flag is checked every time to keep
                // joinListing from waiting for a whole page.
                if (stop->load())
                    return;
                listed->push_back(probeListedAsset(assets, dict));
                // Frees each dictionary once it is read, so the parsed page shrinks as the list of
                // assets grows.
                nlohmann::json().swap(dict);
            }
        }
        queue->post([this, alive, listed, failure] {
            // The flag is shared and so outlives the manager. It is written and read on the main
            // thread, hence a plain bool.
            if (*alive)
                finishListing(listed, failure);
        });
    });
    return true;
}

// Static, so the worker can call it without touching the manager. A missing, non-text or refused
// file name leaves the entry as not downloaded and without a size. A directory counts as
// downloaded but has no size; an empty regular file has size 0 and doesn't count as downloaded.
KVQAssetManager::ListedAsset KVQAssetManager::probeListedAsset(const Kestovar::Host::ConfinedFolder& folder,
                                                               const nlohmann::json& dict)
{
    ListedAsset listed;
    const auto fileName = dict.find("fileName");
    const std::optional<std::string> name = fileName != dict.end() && fileName->is_string()
                                                ? Kestovar::Host::confinedName(fileName->get_ref<const std::string&>())
                                                : std::nullopt;
    // Relative to the folder's descriptor, through no link.
    if (const std::optional<struct stat> there = name ? folder.status(*name) : std::nullopt)
    {
        if (S_ISDIR(there->st_mode))
            listed.fileDownloaded = true;
        else if (S_ISREG(there->st_mode))
        {
            listed.fileSize = static_cast<uint64_t>(there->st_size);
            listed.fileDownloaded = there->st_size > 0;
        }
    }
    listed.asset = KVQAsset::fromAssetDict(dict);
    return listed;
}

void KVQAssetManager::finishListing(std::shared_ptr<std::vector<ListedAsset>> listed,
                                    std::optional<ServiceError> failure)
{
    // The catalogs keep what earlier listings put there; only the flag and the delegate tell of
    // the failure.
    if (failure)
    {
        mAssetCatalogDownloaded = false;
        if (mListDelegate)
            mListDelegate->assetManagerServerListDidFailWithError(*failure);
        return;
    }
    // A page of a thousand entries would hold one frame up: it is merged a
    // slice a frame, and the delegate hears of it once all of it is in.
    mServerCatalog.reserve(mServerCatalog.size() + listed->size());
    // Copied for the pass, which runs over several frames, so a new request that changes the
    // members doesn't alter a merge under way.
    const bool build = mBuildAssetCatalogAfterParsing;
    KVQAssetListDelegate* delegate = mListDelegate;
    mListingPass->start(
        listed->size(), [this, listed, build](size_t i) { applyListedAsset((*listed)[i], build); },
        [this, delegate] { listingApplied(delegate); });
}

void KVQAssetManager::parseServerData(const std::string& body)
{
    // Merges what is left of an earlier listing first, so the entries keep their order of arrival
    // and the two merges don't mix.
    mListingPass->finishNow();
    std::vector<ListedAsset> listed;
    std::string error;
    const Kestovar::Host::ConfinedFolder assets = Kestovar::Host::ConfinedFolder::open(mDocsDirectory, error);
    for (const nlohmann::json& dict : parseAssetListing(body))
        listed.push_back(probeListedAsset(assets, dict));
    mServerCatalog.reserve(mServerCatalog.size() + listed.size());
    // Merged in one go, so the delegate has been called by the time this method returns.
    for (const ListedAsset& entry : listed)
        applyListedAsset(entry, mBuildAssetCatalogAfterParsing);
    listingApplied(mListDelegate);
}

void KVQAssetManager::applyListedAsset(const ListedAsset& entry, bool build)
{
    const std::string& name = entry.asset.assetName;
    const std::string& version = entry.asset.assetVersion;
    // The size before push_back is the position the entry is about to take. A name and version
    // already indexed keep their first position.
    mServerVersionIndex.emplace(std::make_pair(name, version), mServerCatalog.size());
    mServerCatalog.push_back(entry.asset);
    bool newOrNewer = false;
    const auto known = mServerAssetVersionCatalog.find(name);
    if (known == mServerAssetVersionCatalog.end())
    {
        mServerAssetVersionCatalog[name] = version;
        newOrNewer = true;
    }
    else if (versionNumber(version) > versionNumber(known->second))
    {
        char text[64];
        std::snprintf(text, sizeof text, "%0.1f", versionNumber(version));
        known->second = text;
        newOrNewer = true;
    }
    // If 1.0, 2.0 and 1.5 of one name arrive in that order, the first goes into the local catalog,
    // the second replaces it and the third only joins the server catalog.
    if (build && newOrNewer)
        addServerAsset(entry);
}

void KVQAssetManager::listingApplied(KVQAssetListDelegate* delegate)
{
    // The delegate is called before the flag is set, so inside the callback
    // assetCatalogDownloaded() still gives its earlier value.
    if (delegate)
        delegate->assetManagerServerListDidFinishLoading();
    mAssetCatalogDownloaded = true;
}

void KVQAssetManager::addServerAssetToAssetList(const nlohmann::json& dict)
{
    std::string error;
    addServerAsset(probeListedAsset(Kestovar::Host::ConfinedFolder::open(mDocsDirectory, error), dict));
}

void KVQAssetManager::addServerAsset(const ListedAsset& listed)
{
    KVQAsset asset = listed.asset;
    if (asset.assetName.empty())
        return;
    // Sizes decide whether the asset is an archive. 1000 packed with no unpacked size becomes 1000
    // and 1000, not an archive, which also gives the free-space check a figure. 1000 and 4000 make
    // an archive. Equal sizes, or no packed size, leave the listed mark as it is.
    if (asset.fileSizeCompressed != 0 && asset.fileSizeUncompressed == 0)
    {
        asset.fileSizeUncompressed = asset.fileSizeCompressed;
        asset.isArchive = false;
    }
    else if (asset.fileSizeCompressed != 0 && asset.fileSizeUncompressed != 0 &&
             asset.fileSizeCompressed != asset.fileSizeUncompressed)
    {
        asset.isArchive = true;
    }
    // Must follow the size rules above, which may have just changed isArchive.
    if (listed.fileDownloaded && asset.isArchive)
        asset.isInstalled = false;
    // The file in the folder has the listed size.
    if (asset.fileSizeCompressed != 0 && listed.fileSize && *listed.fileSize == asset.fileSizeCompressed)
        asset.isVerified = true;
    // Replaces the whole local entry, so marks set on the old one don't carry over.
    mLocalCatalog[asset.assetName] = std::move(asset);
}

void KVQAssetManager::appendNewServerAssetsToLocalAssetCatalog()
{
    for (const KVQAsset& entry : mServerCatalog)
    {
        // Leaves existing local entries alone, and also skips later versions of a name that this
        // loop has just added.
        if (mLocalCatalog.count(entry.assetName))
            continue;
        const KVQAsset* chosen = &entry;
        const auto newest = mServerAssetVersionCatalog.find(entry.assetName);
        // With Map 1.0 and then Map 2.0 listed, the first entry finds "2.0" as the newest and adds
        // that one; the second is then skipped. If the newest isn't in the index, the entry at
        // hand is used.
        if (newest != mServerAssetVersionCatalog.end() && newest->second != entry.assetVersion)
        {
            if (const KVQAsset* latest = versionOfAssetNamed(newest->second, entry.assetName))
                chosen = latest;
        }
        mLocalCatalog[entry.assetName] = *chosen;
    }
}

std::optional<std::string> KVQAssetManager::latestVersionForAssetNamed(const std::string& name) const
{
    const auto found = mServerAssetVersionCatalog.find(name);
    if (found == mServerAssetVersionCatalog.end())
        return std::nullopt;
    return found->second;
}

bool KVQAssetManager::serverHasNewerVersionForAssetNamed(const std::string& name) const
{
    const std::optional<std::string> latest = latestVersionForAssetNamed(name);
    const KVQAsset* local = assetNamed(name);
    // A side without a version counts as 0, so an asset the server lists as 1.0 and the local
    // catalog lacks is newer, while one the server doesn't list is not newer than a local 1.0.
    const float server = latest ? static_cast<float>(versionNumber(*latest)) : 0.0f;
    const float mine = local ? static_cast<float>(versionNumber(local->assetVersion)) : 0.0f;
    return server > mine;
}

// Going back to production passes the same check. The new base serves requests made from now on; a
// listing already running keeps the address it was started with.
bool KVQAssetManager::useStagingServer(bool staging)
{
    const std::string& base = staging ? mEnvironment.stagingBase : mEnvironment.productionBase;
    if (!isAllowedTransferAddress(base))
    {
        Kestovar::Logger::printf(kKvqChannel, Kestovar::Logger::Warn,
                                 "The asset service's %s address is not https; it is not used\n",
                                 staging ? "staging" : "production");
        return false;
    }
    mServerURLPreamble = base;
    return true;
}

} // namespace Ondrel::Assets

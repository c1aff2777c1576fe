#pragma once

// The asset library's manager: the local catalog (one entry a name, kept in
// a property-list file), the server catalog read from the asset service's
// listing, the newest version of each asset, the queries the games use to
// decide what to download, and the download queue. Call it on the main
// thread; listing results and download reports arrive there through the
// main-thread queue. A listing is read off the main thread and merged into
// the catalogs a slice of entries a frame.

#include "DownloadNotifications.h"
#include "EasyURLCopy.h"
#include "KVQAsset.h"
#include "KVQAssetDownloader.h"
#include "OperationQueue.h"
#include "SlicedPass.h"
#include "TransferEnvironment.h"
#include "UrlTypes.h"

#include "ConfinedFolder.h"

#include <nlohmann/json.hpp>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace Ondrel::Assets
{

inline constexpr const char* kOrvexVersionString = "Orvex iOS Client Library v1.0.14 (20120618)";

class KVQAssetListDelegate
{
public:
    virtual ~KVQAssetListDelegate() = default;
    virtual void assetManagerServerListDidFinishLoading() {}
    virtual void assetManagerServerListDidFailWithError(const ServiceError&) {}
};

// What the device reports, for the first initialiser.
struct DeviceDescription
{
    std::string systemVersion; // "4.3.1"
    enum Idiom
    {
        Unknown = -1,
        Phone = 0,
        Pad = 1,
    } idiom = Unknown;
    float boundsWidth = 0, boundsHeight = 0; // points
    float scale = 1;
};

// The library's surroundings: the transfers, the notifications and the two
// service base addresses (settings; each must be https, or http on this
// computer, and end in "/orvex/api/").
struct AssetManagerEnvironment
{
    TransferEnvironment transfer;
    EasyURLCopy* copier = nullptr;
    std::shared_ptr<DownloadNotificationCenter> notifications;
    std::string productionBase;
    std::string stagingBase;
    // The floor of seconds every download is given before its slowest
    // average counts, and what an archive whose unpacked size the catalog
    // does not list may unpack to (tests make both small).
    long minimumDownloadSeconds = kMinimumDownloadSeconds;
    uint64_t unlistedUnpackCap = kUnlistedUnpackCap;
};

class KVQAssetManager
{
public:
    KVQAssetManager(std::filesystem::path homePath, std::string appName, std::string locale, std::string quality,
                    std::string version, const DeviceDescription& device, AssetManagerEnvironment environment);
    KVQAssetManager(std::filesystem::path homePath, std::string appName, std::string locale, std::string quality,
                    std::string version, std::string device, std::string sizeString,
                    AssetManagerEnvironment environment);
    // Cancels the queued downloads and waits for the running ones.
    ~KVQAssetManager();
    KVQAssetManager(const KVQAssetManager&) = delete;
    KVQAssetManager& operator=(const KVQAssetManager&) = delete;

    // "iphone", "ipad" or empty, and "%04ix%04i" of the pixel size.
    static void describeDevice(const DeviceDescription& device, std::string& deviceString, std::string& sizeString,
                               float& width, float& height);

    const std::string& orvexVersionString() const { return mOrvexVersionString; }
    const std::filesystem::path& docsDirectory() const { return mDocsDirectory; }
    const std::string& appName() const { return mAppName; }
    const std::string& locale() const { return mLocale; }
    void setLocale(std::string locale) { mLocale = std::move(locale); }
    const std::string& quality() const { return mQuality; }
    void setQuality(std::string quality) { mQuality = std::move(quality); }
    const std::string& appVersion() const { return mAppVersion; }
    const std::string& deviceString() const { return mDeviceString; }
    const std::string& sizeString() const { return mSizeString; }
    float screenWidth() const { return mScreenWidth; }
    void setScreenWidth(float width) { mScreenWidth = width; }
    float screenHeight() const { return mScreenHeight; }
    void setScreenHeight(float height) { mScreenHeight = height; }
    const std::map<std::string, KVQAsset>& currentLocalAssetCatalog() const { return mLocalCatalog; }
    void setCurrentLocalAssetCatalog(std::map<std::string, KVQAsset> catalog) { mLocalCatalog = std::move(catalog); }
    // Puts one entry into the local catalog under its name, replacing one.
    void setLocalAsset(const KVQAsset& asset) { mLocalCatalog[asset.assetName] = asset; }
    // The local entry of that name, to change in place; none without one.
    KVQAsset* localAsset(const std::string& name);
    const std::vector<KVQAsset>& serverAssetCatalog() const { return mServerCatalog; }
    void setServerAssetCatalog(std::vector<KVQAsset> catalog);
    int maxParallelDownloads() const { return mMaxParallelDownloads; }
    void setMaxParallelDownloads(int count) { setMaxConcurrentDownloads(count); }
    int networkReachabilityMode() const { return mNetworkReachabilityMode; }
    void setNetworkReachabilityMode(int mode) { mNetworkReachabilityMode = mode; }
    uint64_t minFileSpace() const { return mMinFileSpace; }
    void setMinFileSpace(uint64_t bytes) { mMinFileSpace = bytes; }
    bool assetCatalogDownloaded() const { return mAssetCatalogDownloaded; }
    const std::string& serverURLPreamble() const { return mServerURLPreamble; }
    // Tests give the free space of the asset folder's file system.
    void setFreeSpaceProbe(std::function<uint64_t(const std::filesystem::path&)> probe)
    {
        mFreeSpace = std::move(probe);
    }

    // Local catalog.
    void addAssetNamed(const std::string& name, const std::string& fileName, int type, bool isArchive,
                       bool isDirectory);
    void removeCatalogAssetNamed(const std::string& name, bool removeFile);
    void removeDownloadedAssetFileNamed(const std::string& fileName);
    const KVQAsset* assetNamed(const std::string& name) const;
    const KVQAsset* versionOfAssetNamed(const std::string& version, const std::string& name) const;
    void markAssetNamedIsDownloaded(const std::string& name, bool downloaded);
    bool isAssetListedInCatalogNamed(const std::string& name) const;
    bool isAssetFileDownloadedNamed(const std::string& fileName) const;
    bool assetFileIsNonZero(const std::string& fileName) const;
    bool isAssetFileNamedCorrectSizeForAssetNamed(const std::string& fileName, const std::string& name);
    bool isAssetValidNamed(const std::string& name);
    bool isSufficientFileSpaceForAssetNamed(const std::string& name) const;
    bool saveLocalAssetCatalogStateToFileAtPath(const std::filesystem::path& path, ServiceError* error) const;
    // Writes a local catalog file from a copy of a catalog (on any thread).
    static bool writeLocalAssetCatalog(const std::map<std::string, KVQAsset>& catalog,
                                       const std::filesystem::path& path, ServiceError* error);
    bool restoreLocalAssetCatalogStateFromFileAtPath(const std::filesystem::path& path, ServiceError* error);
    // Imports the application's default catalog ("asset_defaults.plist").
    bool loadAssetCatalogDefaultPlist(const std::filesystem::path& file);
    void importAssetsFromArray(const nlohmann::json& array);

    // Server catalog.
    bool downloadAssetCatalogFromServerBuildAssetCatalog(bool build, KVQAssetListDelegate* delegate,
                                                         ServiceError* error = nullptr);
    // The asset-listing address for the current settings.
    std::string listAssetsURL() const;
    // Parses a listing answer as if it had just arrived.
    void parseServerData(const std::string& body);
    static KVQAsset initKVQAssetFromAssetDict(const nlohmann::json& dict) { return KVQAsset::fromAssetDict(dict); }
    void addServerAssetToAssetList(const nlohmann::json& dict);
    void appendNewServerAssetsToLocalAssetCatalog();
    std::optional<std::string> latestVersionForAssetNamed(const std::string& name) const;
    bool serverHasNewerVersionForAssetNamed(const std::string& name) const;
    // False (and the base unchanged) when the staging base is not an allowed address.
    bool useStagingServer(bool staging);

    // Downloads. False, with the error, when the download cannot be queued.
    bool downloadAssetNamed(const std::string& name, const nlohmann::json& userInfo, ServiceError* error = nullptr);
    bool downloadAssetNamed(const std::string& name, const std::string& version, bool isArchive, bool isDirectory,
                            const nlohmann::json& userInfo, ServiceError* error = nullptr);
    std::string downloadAssetURL(const std::string& name, const std::string& version) const;
    void suspendDownloadQueue();
    void resumeDownloadQueue();
    int pendingDownloads() const;
    void stopAllDownloads();
    void setMaxConcurrentDownloads(int count);

    const std::shared_ptr<DownloadNotificationCenter>& notifications() const { return mEnvironment.notifications; }

    // A file name below the asset folder in its normal form, to be taken
    // relative to the folder's descriptor (through no link at any part of
    // it); nothing for a name that would leave it or names the folder itself.
    std::optional<std::string> assetName(const std::string& fileName) const;
    // What is at a file name below the asset folder, reached that way (a
    // link is itself); nothing for a name refused above or nothing there.
    std::optional<struct stat> assetStatus(const std::string& fileName) const;

    // The most bytes a listing answer may have, and the most seconds its
    // transfer may take; a longer answer fails the listing.
    static constexpr uint64_t kListingBodyCap = uint64_t(4) << 20;
    static constexpr long kListingTotalSeconds = 120;

private:
    // A listing entry as read off the main thread: the asset its dictionary
    // describes and what the asset folder holds under its file name.
    struct ListedAsset
    {
        KVQAsset asset;
        bool fileDownloaded = false;
        std::optional<uint64_t> fileSize; // of a regular file
    };
    static ListedAsset probeListedAsset(const Kestovar::Host::ConfinedFolder& folder, const nlohmann::json& dict);
    void init();
    void finishListing(std::shared_ptr<std::vector<ListedAsset>> listed, std::optional<ServiceError> failure);
    // One entry into the server catalog (and, when `build`, the local one).
    void applyListedAsset(const ListedAsset& listed, bool build);
    void listingApplied(KVQAssetListDelegate* delegate);
    void addServerAsset(const ListedAsset& listed);
    void joinListing();

    std::string mOrvexVersionString = kOrvexVersionString;
    std::filesystem::path mDocsDirectory;
    std::string mAppName, mLocale, mQuality, mAppVersion, mDeviceString, mSizeString;
    float mScreenWidth = 0, mScreenHeight = 0;
    AssetManagerEnvironment mEnvironment;
    std::map<std::string, KVQAsset> mLocalCatalog;
    std::vector<KVQAsset> mServerCatalog;
    // The first server catalog entry of each name and version.
    std::map<std::pair<std::string, std::string>, size_t> mServerVersionIndex;
    std::map<std::string, std::string> mServerAssetVersionCatalog;
    KVQAssetListDelegate* mListDelegate = nullptr;
    bool mBuildAssetCatalogAfterParsing = false;
    bool mAssetCatalogDownloaded = false;
    std::string mServerURLPreamble;
    int mMaxParallelDownloads = 2;
    int mNetworkReachabilityMode = 1;
    uint64_t mMinFileSpace = 10485760;
    std::function<uint64_t(const std::filesystem::path&)> mFreeSpace;

    std::shared_ptr<bool> mAlive = std::make_shared<bool>(true);
    std::shared_ptr<std::atomic<bool>> mListingStop;
    std::thread mListingThread;
    std::unique_ptr<OperationQueue> mDownloadQueue;
    std::unique_ptr<SlicedPass> mListingPass;
};

} // namespace Ondrel::Assets

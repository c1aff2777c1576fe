#pragma once

// The sibling game's downloadable content: one asset, "Zorrit-Demo-Content",
// fetched through an asset manager of its own (its own application name and
// saved catalog) into the download folder, and moved after a successful
// download to a fixed archive name whose presence means the content is
// complete. The shell drives it through platform messages; it answers a
// version check through `versionAnswer` (message 56). Main thread only.

#include "SingleAssetManager.h"

#include <filesystem>
#include <functional>
#include <string>

namespace Ondrel::Assets
{

class ZorritAssetManager : public SingleAssetManager
{
public:
    static constexpr const char* kAppName = "zqj-zorrit-demo-V2";
    static constexpr const char* kLocale = "ge";
    static constexpr const char* kQuality = "HQ";
    static constexpr const char* kVersion = "1.0";
    static constexpr const char* kAssetName = "Zorrit-Demo-Content";
    static constexpr const char* kCatalogFile = "zorritLocalOrvexCatalog.plist";
    static constexpr const char* kCompleteArchive = "ZorritDemoContent-AppVersion-v181.zip";
    static constexpr const char* kCorruptArchive = "ZorritDemoContent-Final.zip";
    // The user information that marks this manager's downloads.
    static constexpr const char* kAssetKey = "kvqasset_name";
    static constexpr const char* kZorritKey = "isZorritAsset";
    static constexpr SingleAssetNames kNames{kAppName, kLocale, kQuality, kVersion, kCompleteArchive};

    // Tells the game whether the content present is the latest (message 56).
    using VersionAnswer = std::function<void(bool isLatestVersion)>;
    // Tells the game how a download that cannot run ends: true when the
    // complete content is already in place, false when it cannot be had.
    using DownloadOutcome = std::function<void(bool inPlace)>;

    // `orvexPath` is the download folder; `device` and `sizeString` describe
    // the device as the main game's manager does.
    ZorritAssetManager(const std::filesystem::path& orvexPath, std::string device, std::string sizeString,
                       AssetManagerEnvironment environment, VersionAnswer versionAnswer,
                       DownloadOutcome downloadOutcome = {});
    ~ZorritAssetManager() override;

    void requestOrvexCatalog();
    void doVersionCheck();
    // Downloads the content when the catalog has a newer or missing one. A
    // catalog that does not list it yet is asked for first; the download
    // follows its answer.
    void downloadAsset();
    void deleteCorruptFile();
    void deleteLocalAssetFile();
    // Moves the downloaded file to the complete archive's name; true when it
    // is in place (the entry is then marked installed and the catalog saved).
    bool renameDownloadedFile();

    bool doingVersionCheck() const { return mDoingVersionCheck; }
    bool buildingLocalAssetCatalog() const { return mBuildingLocalAssetCatalog; }

    // Whether a download's user information marks it as this manager's.
    static bool isZorritAsset(const nlohmann::json& userInfo);

    void assetManagerServerListDidFinishLoading() override;
    void assetManagerServerListDidFailWithError(const ServiceError& error) override;

private:
    bool askForCatalog();
    void deleteFileNamed(const std::string& fileName);

    void endWithout(bool inPlace);

    VersionAnswer mVersionAnswer;
    DownloadOutcome mDownloadOutcome;
    bool mDownloadWhenListed = false;
    bool mDoingVersionCheck = false;
    bool mBuildingLocalAssetCatalog = false;
};

} // namespace Ondrel::Assets

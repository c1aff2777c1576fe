#pragma once

// The main game's demo content as the sibling program fetches it: one zip
// file, asked for by name, downloaded through an asset manager of its own
// into the download folder and moved to "OndrelDemoContent-Final.zip", whose
// presence means the content is complete. The sibling's content client
// follows its downloads through the shared notifications. Main thread only.

#include "SingleAssetManager.h"

#include <filesystem>
#include <string>

namespace Ondrel::Assets
{

class OndrelDemoAssetManager : public SingleAssetManager
{
public:
    static constexpr const char* kAppName = "qjx-ondrel-demo";
    static constexpr const char* kLocale = "ge";
    static constexpr const char* kQuality = "HQ";
    static constexpr const char* kVersion = "1.0";
    // The name the game asks for.
    static constexpr const char* kAssetName = "Ondrel-Demo-Content";
    static constexpr const char* kFinalArchive = "OndrelDemoContent-Final.zip";
    // The user information that marks this manager's downloads.
    static constexpr const char* kDemoKey = "isOndrelDemoAsset";

    static constexpr SingleAssetNames kNames{kAppName, kLocale, kQuality, kVersion, kFinalArchive};

    // `orvexPath` is the download folder.
    OndrelDemoAssetManager(const std::filesystem::path& orvexPath, std::string device, std::string sizeString,
                           AssetManagerEnvironment environment);
    ~OndrelDemoAssetManager() override;

    // Asks the service for its list; the asset of that name follows.
    void downloadAsset(const std::string& name);
    // Moves the downloaded file of the asset asked for to the final name,
    // replacing an older one; true when the final file is in place.
    bool renameDownloadedFile() { return moveDownloadToArchive(); }

    const std::string& currentAssetName() const { return mCurrentAssetName; }
    // The asset whose download was started last (kept after the list search).
    const std::string& downloadingAssetName() const { return mDownloadingAssetName; }

    void assetManagerServerListDidFinishLoading() override;
    void assetManagerServerListDidFailWithError(const ServiceError& error) override;

private:
    std::string mCurrentAssetName;
};

} // namespace Ondrel::Assets

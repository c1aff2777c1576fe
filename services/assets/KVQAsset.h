#pragma once

// One entry of the asset catalog, and the two dictionary forms it is read
// from: the asset dictionary built from a listing answer and the local
// catalog file's dictionary.

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Ondrel::Assets
{

enum KVQAssetDeploymentType
{
    AssetTypeEmbedded = 0,
    AssetTypeRequired = 1,
    AssetTypeOptional = 2,
    AssetTypePremium = 3,
};

// "AssetTypeRequired" and so on; "Invalid KVQAssetDeploymentType: %i" otherwise.
std::string deploymentTypeName(int type);

inline constexpr const char* kUndefinedAssetType = "KVQ_undefined";

// The leading decimal number of a version text ("2.10b" is 2.1); 0 without one.
double versionNumber(const std::string& version);

struct KVQAsset
{
    std::string assetName;
    std::string assetFileName;
    int32_t deploymentType = AssetTypeEmbedded;
    std::string userAssetType = kUndefinedAssetType;
    std::string assetVersion;
    std::string assetLocale;
    std::string assetQuality;
    bool isArchive = false;
    bool isCompoundAsset = false; // "isDirectory" in the catalog file
    bool isInstalled = false;
    bool isVerified = false;
    uint32_t fileSizeCompressed = 0;
    uint32_t fileSizeUncompressed = 0;

    // Every field in order, the deployment type by name, flags as YES/NO.
    std::string description() const;

    // From an asset dictionary (a listing entry): deployment type 1, not
    // installed, not compound, not verified.
    static KVQAsset fromAssetDict(const nlohmann::json& dict);

    // The local catalog file's dictionary, and back.
    nlohmann::json toCatalogDict() const;
    static KVQAsset fromCatalogDict(const nlohmann::json& dict);

    bool operator==(const KVQAsset&) const = default;
};

// Reads a local catalog file (a property list whose root is an array of
// catalog dictionaries); entries without a name are skipped. Nothing when
// the bytes are not such a list.
std::optional<std::vector<KVQAsset>> readAssetCatalog(std::string_view bytes);

} // namespace Ondrel::Assets

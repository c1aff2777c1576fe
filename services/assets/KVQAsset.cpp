/*
 * Turns loosely typed dictionaries into KVQAsset values and back. The two from... builders read
 * through shared helpers that never reject an entry: a missing, mistyped or out-of-range value
 * becomes an empty string, zero or false. A bad field therefore costs that field alone, and it is
 * readAssetCatalog that drops entries, judging them by the name left after this filtering.
 * toCatalogDict writes the keys fromCatalogDict reads, so the two must change together.
 */
#include "KVQAsset.h"

#include "PropertyList.h"

#include <cctype>
#include <cmath>
#include <cstdio>

namespace Ondrel::Assets
{

namespace
{

// A catalog's data values arrive as strings of raw bytes: only those that
// are text count, since a name that is not could never be written back.
std::string text(const nlohmann::json& dict, const char* key)
{
    const auto found = dict.find(key);
    // Missing, not a string and not writable text all give the same empty result, so callers can
    // test for empty alone. The text is checked by reference and copied once it has passed.
    if (found == dict.end() || !found->is_string() || !isPropertyListText(found->get_ref<const std::string&>()))
        return {};
    return found->get<std::string>();
}

uint32_t size32(const nlohmann::json& dict, const char* key)
{
    const auto found = dict.find(key);
    if (found == dict.end() || !found->is_number_integer())
        return 0;
    // is_number_integer is true for signed and unsigned values alike, so each kind is
    // range-checked in its own type before narrowing. A size of 4294967297 gives 0, where a bare
    // cast would give 1.
    if (found->is_number_unsigned())
    {
        const uint64_t value = found->get<uint64_t>();
        return value > UINT32_MAX ? 0 : static_cast<uint32_t>(value);
    }
    const int64_t value = found->get<int64_t>();
    return value < 0 || value > UINT32_MAX ? 0 : static_cast<uint32_t>(value);
}

bool flag(const nlohmann::json& dict, const char* key)
{
    const auto found = dict.find(key);
    if (found == dict.end())
        return false;
    if (found->is_boolean())
        return found->get<bool>();
    if (found->is_number_integer())
        return found->get<int64_t>() != 0;
    // Text and floating-point values count as false, even "YES" or 1.0.
    return false;
}

const char* yesNo(bool value)
{
    return value ? "YES" : "NO";
}

} // namespace

std::string deploymentTypeName(int type)
{
    switch (type)
    {
        case AssetTypeEmbedded: return "AssetTypeEmbedded";
        case AssetTypeRequired: return "AssetTypeRequired";
        case AssetTypeOptional: return "AssetTypeOptional";
        case AssetTypePremium: return "AssetTypePremium";
        default: return "Invalid KVQAssetDeploymentType: " + std::to_string(type);
    }
}

// Reads a fraction, not dotted components: "2.10" equals "2.1" and ranks below "2.9", and "1.2.3"
// stops at the second dot as 1.2.
double versionNumber(const std::string& version)
{
    size_t i = 0;
    // The cast matters: passing a negative char to the cctype functions is undefined behaviour.
    while (i < version.size() && std::isspace(static_cast<unsigned char>(version[i])))
        ++i;
    double sign = 1.0;
    if (i < version.size() && (version[i] == '-' || version[i] == '+'))
    {
        sign = version[i] == '-' ? -1.0 : 1.0;
        ++i;
    }
    double value = 0.0;
    bool digits = false;
    while (i < version.size() && std::isdigit(static_cast<unsigned char>(version[i])))
    {
        value = value * 10.0 + (version[i] - '0');
        digits = true;
        ++i;
    }
    if (i < version.size() && version[i] == '.')
    {
        ++i;
        double scale = 0.1;
        while (i < version.size() && std::isdigit(static_cast<unsigned char>(version[i])))
        {
            // For "2.10b", value goes from 2 to 2.1, then adds 0 at scale 0.01, and the "b" ends
            // the loop.
            value += (version[i] - '0') * scale;
            scale /= 10.0;
            digits = true;
            ++i;
        }
    }
    // Without a digit ("", "-", ".") the result is 0, and so it is when a very long run of digits
    // overflows to infinity.
    return digits && std::isfinite(value) ? sign * value : 0.0;
}

std::string KVQAsset::description() const
{
    // Two 32-bit numbers take at most 10 digits each, so with the separator and terminator 23
    // bytes are enough.
    char sizes[64];
    std::snprintf(sizes, sizeof sizes, "%u, %u", fileSizeCompressed, fileSizeUncompressed);
    return "KVQAsset(assetName: " + assetName + ", assetFileName: " + assetFileName +
           ", deploymentType: " + deploymentTypeName(deploymentType) + ", userAssetType: " + userAssetType +
           ", assetVersion: " + assetVersion + ", assetLocale: " + assetLocale + ", assetQuality: " + assetQuality +
           ", isArchive: " + yesNo(isArchive) + ", isCompoundAsset: " + yesNo(isCompoundAsset) +
           ", isInstalled: " + yesNo(isInstalled) + ", isVerified: " + yesNo(isVerified) +
           ", fileSizeCompressed, fileSizeUncompressed: " + sizes + ")";
}

KVQAsset KVQAsset::fromAssetDict(const nlohmann::json& dict)
{
    KVQAsset asset;
    if (!dict.is_object())
        return asset;
    asset.assetName = text(dict, "assetName");
    asset.assetFileName = text(dict, "fileName");
    asset.assetVersion = text(dict, "assetVersion");
    asset.assetLocale = text(dict, "assetLocale");
    asset.assetQuality = text(dict, "assetQuality");
    if (dict.contains("isArchive"))
        asset.isArchive = flag(dict, "isArchive");
    // Not read from the dictionary: its "assetType" text goes to userAssetType instead. A
    // non-object has already returned above, with the default AssetTypeEmbedded.
    asset.deploymentType = AssetTypeRequired;
    const std::string type = text(dict, "assetType");
    asset.userAssetType = type.empty() ? kUndefinedAssetType : type;
    asset.fileSizeCompressed = size32(dict, "fileSizeCompressed");
    asset.fileSizeUncompressed = size32(dict, "fileSizeUncompressed");
    return asset;
}

nlohmann::json KVQAsset::toCatalogDict() const
{
    // An empty userAssetType is written as kUndefinedAssetType, so such an asset does not compare
    // equal after a round trip.
    return {
        {"assetName", assetName},
        {"fileName", assetFileName},
        {"deploymentType", deploymentType},
        {"userAssetType", userAssetType.empty() ? std::string(kUndefinedAssetType) : userAssetType},
        {"assetVersion", assetVersion},
        {"assetLocale", assetLocale},
        {"assetQuality", assetQuality},
        {"isArchive", isArchive},
        {"isDirectory", isCompoundAsset},
        {"isInstalled", isInstalled},
        {"isVerified", isVerified},
        {"fileSizeCompressed", fileSizeCompressed},
        {"fileSizeUncompressed", fileSizeUncompressed},
    };
}

KVQAsset KVQAsset::fromCatalogDict(const nlohmann::json& dict)
{
    KVQAsset asset;
    if (!dict.is_object())
        return asset;
    asset.assetName = text(dict, "assetName");
    asset.assetFileName = text(dict, "fileName");
    const auto type = dict.find("deploymentType");
    if (type != dict.end() && type->is_number_integer())
    {
        const int64_t value = type->get<int64_t>();
        // 3000000000 does not fit and becomes -1, which deploymentTypeName reports as invalid. A
        // missing or non-integer value keeps AssetTypeEmbedded.
        asset.deploymentType = value < INT32_MIN || value > INT32_MAX ? -1 : static_cast<int32_t>(value);
    }
    const std::string userType = text(dict, "userAssetType");
    asset.userAssetType = userType.empty() ? kUndefinedAssetType : userType;
    asset.assetVersion = text(dict, "assetVersion");
    asset.assetLocale = text(dict, "assetLocale");
    asset.assetQuality = text(dict, "assetQuality");
    asset.isArchive = flag(dict, "isArchive");
    asset.isCompoundAsset = flag(dict, "isDirectory");
    asset.isInstalled = flag(dict, "isInstalled");
    asset.isVerified = flag(dict, "isVerified");
    asset.fileSizeCompressed = size32(dict, "fileSizeCompressed");
    asset.fileSizeUncompressed = size32(dict, "fileSizeUncompressed");
    return asset;
}

std::optional<std::vector<KVQAsset>> readAssetCatalog(std::string_view bytes)
{
    std::optional<nlohmann::json> list = readPropertyList(bytes);
    if (!list || !list->is_array())
        return std::nullopt;
    std::vector<KVQAsset> assets;
    for (const nlohmann::json& dict : *list)
    {
        KVQAsset asset = KVQAsset::fromCatalogDict(dict);
        // Elements that are not dictionaries arrive here as default assets and are dropped too.
        // Entries sharing a name are all kept, in file order, and an empty array gives an empty
        // list, not nullopt.
        if (!asset.assetName.empty())
            assets.push_back(std::move(asset));
    }
    return assets;
}

} // namespace Ondrel::Assets

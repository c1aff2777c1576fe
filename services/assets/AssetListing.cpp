/*
 * Turns the JSON text of an asset listing into one flat dictionary per asset, its members renamed
 * through a fixed table. Each level is checked before it is entered, so a malformed body gives an
 * empty list. A member of the wrong kind is dropped without its entry, except the name, which an
 * entry must have.
 */
#include "AssetListing.h"

#include "Utilities/Logger.h"

#include <cstdint>

namespace Ondrel::Assets
{

namespace
{

struct Member
{
    const char* answer;
    const char* key;
    // True takes a whole number from 0 to UINT32_MAX, false a string.
    bool size;
};

const Member kMembers[] = {
    {"asset", "assetName", false},
    {"assetVersion", "assetVersion", false},
    {"assetQuality", "assetQuality", false},
    {"assetType", "assetType", false},
    {"deviceModel", "deviceModel", false},
    {"fileName", "fileName", false},
    {"fileSize", "fileSizeCompressed", true},
    {"fileSizeUncompressed", "fileSizeUncompressed", true},
    {"language", "assetLocale", false},
    {"screenSize", "screenSize", false},
};

} // namespace

std::vector<nlohmann::json> parseAssetListing(std::string_view body, size_t maxEntries)
{
    std::vector<nlohmann::json> assets;
    // With exceptions off, a body that does not parse gives a discarded value, which fails the
    // object check below.
    const nlohmann::json answer = nlohmann::json::parse(body.begin(), body.end(), nullptr, false);
    if (!answer.is_object())
        return assets;
    const auto result = answer.find("result");
    if (result == answer.end() || !result->is_object())
        return assets;
    const auto data = result->find("data");
    if (data == result->end() || !data->is_array())
        return assets;
    if (data->size() > maxEntries)
        Kestovar::Logger::printf("KVQ", Kestovar::Logger::Warn,
                                 "The asset listing holds %zu entries; only the first %zu (one page) are read\n",
                                 data->size(), maxEntries);
    // Counts skipped entries too: with maxEntries 2, a nameless first entry leaves at most one
    // asset.
    size_t read = 0;
    for (const nlohmann::json& entry : *data)
    {
        if (read++ == maxEntries)
            break;
        if (!entry.is_object())
            continue;
        nlohmann::json dict = nlohmann::json::object();
        for (const Member& member : kMembers)
        {
            const auto value = entry.find(member.answer);
            if (value == entry.end())
                continue;
            if (member.size)
            {
                // 4294967296 fails here and again in the signed branch, since is_number_integer()
                // also holds for unsigned values.
                if (value->is_number_unsigned() && value->get<uint64_t>() <= UINT32_MAX)
                    dict[member.key] = value->get<uint64_t>();
                else if (value->is_number_integer() && value->get<int64_t>() >= 0 &&
                         value->get<int64_t>() <= UINT32_MAX)
                    dict[member.key] = static_cast<uint64_t>(value->get<int64_t>());
            }
            else if (value->is_string())
            {
                dict[member.key] = value->get<std::string>();
            }
        }
        // A name that was not a string was never copied, so it counts as missing.
        if (!dict.contains("assetName") || dict["assetName"].get_ref<const std::string&>().empty())
        {
            Kestovar::Logger::printf("KVQ", Kestovar::Logger::Warn, "A listed asset without a name is skipped\n");
            continue;
        }
        assets.push_back(std::move(dict));
    }
    return assets;
}

} // namespace Ondrel::Assets

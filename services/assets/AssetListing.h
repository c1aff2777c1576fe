#pragma once

// Reading the asset service's listing answer: a JSON object whose "result"
// holds "data", an array of asset entries. Each entry becomes an asset
// dictionary under the catalog's keys ("asset" is stored as "assetName",
// "fileSize" as "fileSizeCompressed", "language" as "assetLocale"; the
// others keep their names). Members of the wrong type are left out; an entry
// that is not an object or has no asset name is skipped. An answer that is
// not valid JSON or lacks the members gives an empty list.

#include <nlohmann/json.hpp>

#include <string_view>
#include <vector>

namespace Ondrel::Assets
{

std::vector<nlohmann::json> parseAssetListing(std::string_view body);

} // namespace Ondrel::Assets

#pragma once

// Reading the asset service's listing answer: a JSON object whose "result"
// holds "data", an array of asset entries. Each entry becomes an asset
// dictionary under the catalog's keys ("asset" is stored as "assetName",
// "fileSize" as "fileSizeCompressed", "language" as "assetLocale"; the
// others keep their names). Members of the wrong type are left out; an entry
// that is not an object or has no asset name is skipped. An answer that is
// not valid JSON or lacks the members gives an empty list. Only the first
// `maxEntries` entries are read (the page the request asked for); more are
// left out with a log line.

#include <nlohmann/json.hpp>

#include <cstddef>
#include <string_view>
#include <vector>

namespace Ondrel::Assets
{

// The page size every listing request asks for.
inline constexpr size_t kListingPageSize = 1000;

std::vector<nlohmann::json> parseAssetListing(std::string_view body, size_t maxEntries = kListingPageSize);

} // namespace Ondrel::Assets

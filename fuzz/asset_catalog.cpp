// Feeds arbitrary bytes to the local asset catalog's reader (a property
// list, XML or binary) and checks that what it reads survives a write and a
// second read unchanged.
#include <cstddef>
#include <cstdint>
#include <string>

#include "assets/KVQAsset.h"
#include "assets/PropertyList.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace Ondrel::Assets;
    const auto assets = readAssetCatalog(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!assets)
        return 0;
    nlohmann::json array = nlohmann::json::array();
    for (const KVQAsset& asset : *assets)
        array.push_back(asset.toCatalogDict());
    const auto again = readAssetCatalog(writeXmlPropertyList(array));
    if (!again || *again != *assets)
        __builtin_trap();
    return 0;
}

// Feeds arbitrary bytes to the reader of the asset service's listing answer
// and through the catalog's bookkeeping (newest versions, the local catalog
// built from the answer), as a downloaded answer would go.
#include <cstddef>
#include <cstdint>
#include <string>

#include "Utilities/Logger.h"
#include "assets/AssetListing.h"
#include "assets/KVQAssetManager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Kestovar::Logger::mMinimalSeverityToLog = Kestovar::Logger::Fatal;
    const std::string body(reinterpret_cast<const char*>(data), size);
    for (const auto& dict : Ondrel::Assets::parseAssetListing(body))
        if (!dict.is_object() || !dict.contains("assetName"))
            __builtin_trap();

    static Ondrel::Assets::KVQAssetManager manager("/nonexistent-asset-folder", "fuzz", "en", "HQ", "1.0", "iphone",
                                                   "0640x0960", {});
    manager.setServerAssetCatalog({});
    manager.setCurrentLocalAssetCatalog({});
    manager.parseServerData(body);
    manager.appendNewServerAssetsToLocalAssetCatalog();
    for (const auto& [name, asset] : manager.currentLocalAssetCatalog())
        if (name.empty() || asset.assetName != name)
            __builtin_trap();
    return 0;
}

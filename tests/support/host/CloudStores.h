#pragma once

// Two cloud stores on one cloud folder, for tests of a game's cloud sync:
// `mStore` is the device under test, `mOther` another device that writes
// keys ours sees on its next poll, reads back what ours stored and counts
// ours's writes. A fixture mixes it in beside its own test base and calls
// openStores() in its SetUp.

#include "CloudKeyValueStore.h"
#include "support/host/TempFolder.h"

#include <memory>
#include <string>

namespace Kestovar::Testing
{

class CloudStores
{
protected:
    void openStores();

    // Another device writes a key; ours sees it on its next poll.
    void remoteWrites(const std::string& key, const std::string& value);
    // How many times the file was written since the last call.
    int writes();
    // The value the file holds for the key, "<none>" without one.
    std::string stored(const char* key);

    TempFolder mFolder;
    std::unique_ptr<Kestovar::Host::CloudKeyValueStore> mStore;
    std::unique_ptr<Kestovar::Host::CloudKeyValueStore> mOther;
    int mWrites = 0;
};

} // namespace Kestovar::Testing

#pragma once

// The sibling game's progress mirrored into the cloud key-value store: its
// four record texts (PlayerDataSerializer) on the shared read-merge-write of
// GameKit::CloudSync. The standalone shell drives it; the switches are the
// cloud-sync choice and the prompted flag of GameSettings, and the question
// is the sibling dialogue (506) answering with "ID" 16.

#include "GameKit/CloudSync.h"

namespace Zorrit
{

class CloudProgressSync : public GameKit::CloudSync
{
public:
    // The four keys in the order they are read and written.
    static const char* const KEYS[4];
    static constexpr int PROMPT_DIALOGUE_ID = 16;

    explicit CloudProgressSync(Kestovar::Host::CloudKeyValueStore* store);
};

} // namespace Zorrit

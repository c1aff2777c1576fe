#pragma once

// The main game's progress mirrored into the cloud key-value store: its six
// record texts (PlayerDataSerializer) on the shared read-merge-write of
// GameKit::CloudSync; the switches are the "CloudSync" setting and the
// "CloudSyncPrompted" flag of the player database.

#include "GameKit/CloudSync.h"

namespace Ondrel
{

class CloudProgressSync : public GameKit::CloudSync
{
public:
    // The six keys in the order they are read and written.
    static const char* const KEYS[6];
    // The id that the sync question's dialogue answers with.
    static constexpr int PROMPT_DIALOGUE_ID = 16;

    explicit CloudProgressSync(Kestovar::Host::CloudKeyValueStore* store);

    // Nothing is read or written while the sibling game runs.
    bool mSiblingGameActive = false;

protected:
    bool held() const override { return mSiblingGameActive; }
};

} // namespace Ondrel

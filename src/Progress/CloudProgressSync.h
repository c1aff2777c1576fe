#pragma once

// Mirrors the player's progress into the cloud key-value store so that it
// follows the player between devices: when the store is read, merged and
// written, the one-time question whether to sync at all, and the reaction to
// changes made on another device. The records and their merge are
// PlayerDataSerializer's; the switches are the "CloudSync" setting and the
// "CloudSyncPrompted" flag of the player database.
//
// The shell owns one and calls it from the main thread: at the game's
// lifecycle moments and once per frame (poll), which delivers the store's
// change notifications.

#include <string>

namespace Kestovar::Host
{
class CloudKeyValueStore;
}

namespace Ondrel
{

class CloudProgressSync
{
public:
    // The six keys in the order they are read and written.
    static const char* const KEYS[6];
    // The id that the sync question's dialogue answers with.
    static constexpr int PROMPT_DIALOGUE_ID = 16;

    // Without a store (null, or one that is not available) nothing is read
    // or written; the local steps still run.
    explicit CloudProgressSync(Kestovar::Host::CloudKeyValueStore* store);
    ~CloudProgressSync();
    CloudProgressSync(const CloudProgressSync&) = delete;
    CloudProgressSync& operator=(const CloudProgressSync&) = delete;

    // Loads the database's progress into the serializer.
    void initLocalPlayerData();
    // Reads the six records; with sync on merges them and, when they improved
    // something or lack something of ours, writes the merged progress back;
    // with sync off asks the player once.
    void getRemotePlayerData();
    // Merges first, then writes the six records and synchronizes.
    void sendPlayerDataToCloud();
    // Empties the serializer and writes six empty records.
    void clearCloudData();
    // With sync on: reloads the local progress and sends it.
    void updateLocalPlayerDataAndSendToCloud();
    // The store's notification of a change made elsewhere.
    void remotePlayerDataChanged();
    // Once per frame: lets the store deliver its change notifications.
    void poll();

    bool isAvailable() const;

    // Notifications are ignored until the game has loaded.
    bool mGameHasLoaded = false;
    // Whether the store's change notifications are listened to (the shell
    // listens only while the application is active); poll still takes the
    // store's values while they are not.
    bool mObservingChanges = true;
    // Nothing is read or written while the sibling game runs.
    bool mSiblingGameActive = false;

private:
    // Writes the records set in the store; a failure other than a write put
    // off for a later frame is an error line.
    void synchronize();

    Kestovar::Host::CloudKeyValueStore* mStore;
    // Set while sendPlayerDataToCloud merges before writing, so that merge
    // does not start a write of its own.
    bool mSending = false;
};

} // namespace Ondrel

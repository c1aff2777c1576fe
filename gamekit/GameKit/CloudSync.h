#pragma once

// Mirrors a game's progress into the cloud key-value store so that it
// follows the player between devices: when the store is read, merged and
// written, the one-time question whether to sync at all, and the reaction to
// changes made on another device. Each game gives its record texts, their
// merge and its two switches (the cloud-sync choice and the prompted flag);
// the read-merge-write is the same for both.
//
// The shell owns one and calls it from the main thread: at the game's
// lifecycle moments and once per frame (poll), which delivers the store's
// change notifications.

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace Kestovar::Host
{
class CloudKeyValueStore;
}

namespace GameKit
{

// What a game's progress serializer offers the sync.
struct CloudProgress
{
    // The store keys, in the order they are read and written, each with the
    // serializer's function giving its current text.
    struct Record
    {
        std::string key;
        std::function<std::string()> serialize;
    };
    std::vector<Record> records;
    // Merges the texts read (by key; a missing key gives "") into the maps
    // and the database; true when anything changed.
    std::function<bool(const std::map<std::string, std::string>& texts)> mergeRemote;
    // Loads the database's progress into the maps; true when they changed.
    std::function<bool()> loadLocal;
    // Empties the maps.
    std::function<void()> resetAll;
    // Two texts of one key merged into one, for the store's own merge of
    // concurrent writes; may be empty.
    std::function<std::string(const std::string& key, const std::string& first, const std::string& second)> mergeTexts;

    // The cloud-sync choice and the once-only question's flag.
    std::function<bool()> syncEnabled;
    std::function<bool()> prompted;
    std::function<void()> markPrompted;
    // The dialogue screen that asks, and the id its answer carries.
    unsigned int dialogueScreen = 0;
    int promptId = 16;
};

class CloudSync
{
public:
    // Without a store (null, or one that is not available) nothing is read
    // or written; the local steps still run.
    CloudSync(Kestovar::Host::CloudKeyValueStore* store, CloudProgress progress);
    virtual ~CloudSync();
    CloudSync(const CloudSync&) = delete;
    CloudSync& operator=(const CloudSync&) = delete;

    // Loads the database's progress into the serializer.
    void initLocalPlayerData();
    // Reads the records; with sync on merges them and, when they improved
    // something or lack something of ours, writes the merged progress back;
    // with sync off asks the player once (never during a transition). With
    // no record stored at all nothing happens.
    void getRemotePlayerData();
    // What other devices wrote while nobody listened (in the background, or
    // since the last poll) is taken first, without a notification, so it is
    // read once; then getRemotePlayerData.
    void catchUpAndGetRemotePlayerData();
    // Merges first, then writes the records and synchronizes.
    void sendPlayerDataToCloud();
    // Empties the serializer and writes empty records.
    void clearCloudData();
    // With sync on: reloads the local progress and sends it.
    void updateLocalPlayerDataAndSendToCloud();
    // At the program's end, with sync on: the local progress goes up once
    // more. No later frame will try again a write that another program's
    // lock puts off, so it is tried again here for a moment (some half a
    // second at most).
    void sendBeforeExit();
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

protected:
    // True while nothing may be read or written.
    virtual bool held() const { return false; }

private:
    // Writes the records set in the store; a failure other than a write put
    // off for a later frame is an error line.
    void synchronize();

    Kestovar::Host::CloudKeyValueStore* mStore;
    CloudProgress mProgress;
    // Set while sendPlayerDataToCloud merges before writing, so that merge
    // does not start a write of its own.
    bool mSending = false;
};

} // namespace GameKit

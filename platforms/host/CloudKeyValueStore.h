#pragma once

// The phone's cloud key-value store, on this machine: text values under text
// keys, kept in one JSON file ("cloud-store.json") in a folder. Every program
// that opens the same folder stands for another device of the same player:
// what one synchronizes, the others see through their change notification.
//
// - setString changes the local copy; synchronize writes the keys set since
//   the last synchronize into the file, each replacing that key as a whole,
//   and keeps every other key as the file holds it. The file is rewritten
//   through a temporary file and a rename, under a lock file, so a reader
//   never sees half a file and two writers never lose each other's keys.
// - poll, called once per frame on the main thread, notices when another
//   program rewrote the file, takes its values and calls the change
//   callback with the keys whose values changed. Nothing runs on another
//   thread. Each write stamps the file with a new random version, so a
//   rewrite is recognised even when the file system's clock is too coarse to
//   tell two writes apart; the version is read whenever the file's identity
//   changed and, to be sure, every VERSION_CHECK_INTERVAL polls.
// - Two programs that write the same key at about the same time: the later
//   write wins, and the earlier writer hears of it through its notification.
// - An unreadable or malformed file reads as an empty store; it is replaced
//   at the next synchronize.

#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace Kestovar::Host
{

class CloudKeyValueStore
{
public:
    static constexpr const char* FILE_NAME = "cloud-store.json";
    static constexpr const char* LOCK_NAME = "cloud-store.lock";
    static constexpr int VERSION_CHECK_INTERVAL = 30;

    // Opens the store in the folder, made when missing, and reads it.
    explicit CloudKeyValueStore(std::filesystem::path folder);

    // False when the folder cannot be made or used: every access then fails.
    bool isAvailable() const { return mAvailable; }
    const std::filesystem::path& folder() const { return mFolder; }

    // The value under the key in the local copy; false when there is none.
    bool getString(const std::string& key, std::string& value) const;
    void setString(const std::string& key, const std::string& value);

    // Writes the keys set since the last synchronize, then holds what the
    // file holds. False (with the reason in lastError) when it could not
    // write; the keys stay pending for the next try.
    bool synchronize();

    // Takes the values another program wrote since the last look and calls
    // mChangeCallback with the keys that changed (not for the program's own
    // writes, nor when nothing changed).
    void poll();

    std::function<void(const std::vector<std::string>& changedKeys)> mChangeCallback;

    const std::string& lastError() const { return mLastError; }

private:
    // What identifies one version of the file.
    struct Stamp
    {
        bool exists = false;
        unsigned long long device = 0, inode = 0, size = 0;
        long long modifiedNs = 0;
        bool operator==(const Stamp&) const = default;
    };

    // One version of the file's contents.
    struct Contents
    {
        std::string version;
        std::map<std::string, std::string> values;
    };

    std::filesystem::path filePath() const { return mFolder / FILE_NAME; }
    Stamp stampOfFile() const;
    // A missing or malformed file reads as empty, without a version.
    Contents readFile() const;
    bool writeFile(const Contents& contents);
    // Takes the file's values for every key not set locally since the last
    // synchronize; keys whose value changed join mUnreported.
    void takeValues(const Contents& contents);

    std::filesystem::path mFolder;
    bool mAvailable = false;
    std::map<std::string, std::string> mValues;
    std::set<std::string> mPending;
    // Changes made elsewhere that the change callback has not heard of yet.
    std::set<std::string> mUnreported;
    // The file as last read or written.
    Stamp mSeen;
    std::string mSeenVersion;
    int mPollsSinceVersionCheck = 0;
    std::string mLastError;
};

} // namespace Kestovar::Host

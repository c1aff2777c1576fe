#pragma once

// The phone's cloud key-value store, on this machine: text values under text
// keys, kept in one JSON file ("cloud-store.json") in a folder. Every program
// that opens the same folder stands for another device of the same player:
// what one synchronizes, the others see through their change notification.
//
// - setString changes the local copy; synchronize writes the keys set since
//   the last synchronize into the file and keeps every other key as the file
//   holds it. The file is read again and rewritten under a lock file, through
//   a temporary file and a rename, so a reader never sees half a file and two
//   writers never lose each other's keys; the lock, the read and the write
//   go through one descriptor of the folder, so a folder swapped meanwhile
//   never has another folder's file merged into it. A key that the file holds with
//   another value is first merged with it by mMergeFunction, under the lock;
//   without one the value set here replaces the file's. Nothing is written
//   when the file already holds every value.
// - The lock is only tried: while another program holds it, synchronize puts
//   the write off (one log line), and poll tries again on later frames, so
//   the main thread never waits for another process.
// - poll, called once per frame on the main thread, notices when another
//   program rewrote the file, takes its values and calls the change
//   callback with the keys whose values changed. Nothing runs on another
//   thread. Each write stamps the file with a new random version, so a
//   rewrite is recognised even when the file system's clock is too coarse to
//   tell two writes apart; the version is read whenever the file's identity
//   changed and, to be sure, every VERSION_CHECK_INTERVAL polls.
// - Two programs that write the same key at about the same time, without a
//   merge function: the later write wins, and the earlier writer hears of it
//   through its notification.
// - An unreadable or malformed file (not a JSON object of text values, or a
//   folder) reads as an empty store, with an error line naming it; before
//   the next synchronize replaces it, it is kept aside as
//   "cloud-store.json.malformed-<time>".

#include "ConfinedFolder.h"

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
    // Like setString, but the next synchronize writes the value as it is,
    // without merging it with the file's.
    void replaceString(const std::string& key, const std::string& value);

    // Writes the keys set since the last synchronize, then holds what the
    // file holds. False (with the reason in lastError) when it could not
    // write; the keys stay pending for the next try. While another program
    // holds the lock it is false at once and isPutOff() is true: poll tries
    // again.
    bool synchronize();
    bool isPutOff() const { return mPutOff; }

    // Takes the values another program wrote since the last look and calls
    // mChangeCallback with the keys that changed (not for the program's own
    // writes, nor when nothing changed). Tries a put-off synchronize again.
    void poll();

    std::function<void(const std::vector<std::string>& changedKeys)> mChangeCallback;
    // The value to write for a key set here that the file holds with another
    // value. A result that differs from the local value becomes the local
    // value, and the change callback hears of the key.
    std::function<std::string(const std::string& key, const std::string& local, const std::string& stored)>
        mMergeFunction;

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
        // There is a file (or something else) under the name that is not a
        // store: it is kept aside before it is replaced.
        bool malformed = false;
    };

    std::filesystem::path filePath() const { return mFolder / FILE_NAME; }
    // The file in the folder open at `folder` (a link there is itself); not
    // there when the folder is not open.
    Stamp stampOfFile(const ConfinedFolder& folder) const;
    // A missing or malformed file reads as empty, without a version; a
    // malformed one (a link, anything but a regular file, one larger than
    // any store) is reported once per version of it.
    Contents readFile(const ConfinedFolder& folder);
    bool writeFile(const Contents& contents);
    // Renames a malformed file out of the way; false when it cannot.
    bool keepAside();
    // Takes the file's values for every key not set locally since the last
    // synchronize; keys whose value changed join mUnreported.
    void takeValues(const Contents& contents);

    std::filesystem::path mFolder;
    // The folder, opened by each synchronize: its lock, its read and its
    // write go relative to it.
    ConfinedFolder mConfined;
    bool mAvailable = false;
    std::map<std::string, std::string> mValues;
    std::set<std::string> mPending;
    // Pending keys set by replaceString.
    std::set<std::string> mReplacing;
    // Changes made elsewhere that the change callback has not heard of yet.
    std::set<std::string> mUnreported;
    // The file as last read or written.
    Stamp mSeen;
    std::string mSeenVersion;
    int mPollsSinceVersionCheck = 0;
    std::string mLastError;
    bool mPutOff = false;
    // The malformed file last reported, so it is reported once.
    Stamp mReportedMalformed;
};

} // namespace Kestovar::Host

#pragma once

// The analytics backlog: queued requests written, when the game leaves, to
// binary property lists (an array of parameter dictionaries) under the
// Library folder's "analytics/YYYY/MM/DD/<epoch>.backlog", at most 625 a
// file ("_1", "_2", … when split), and read back one file at a time in the
// order they were written. A file read stays until its requests have been
// answered (then it is deleted with its emptied day, month and year folders,
// never "analytics" itself) or is written again with the ones still waiting,
// so a failure during the replay loses nothing. A file is handed out once a
// process, and never one this process wrote.
//
// The backlog is bounded so that it can never fill the disk: after each save
// the oldest files go (with a log line) while there are more than
// `maxFiles` files or `maxBytes` bytes.

#include "KVQBackendConnection.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace Ondrel::Analytics
{

class KVQBacklogManager
{
public:
    static constexpr size_t kRequestsPerFile = 625;
    static constexpr size_t kDefaultMaxFiles = 200;
    static constexpr uintmax_t kDefaultMaxBytes = 32u * 1024u * 1024u;

    // `clock`: seconds since 1970 (empty: the system clock).
    explicit KVQBacklogManager(std::filesystem::path libraryFolder, std::function<double()> clock = {});

    void setLimits(size_t maxFiles, uintmax_t maxBytes)
    {
        mMaxFiles = maxFiles;
        mMaxBytes = maxBytes;
    }

    // Writes the requests' parameters; true for an empty list. False (with a
    // log line) when the folders or any file could not be written. The files
    // written are added to `written` when it is given.
    bool saveQueueToBacklog(const std::vector<Parameters>& requests,
                            std::vector<std::filesystem::path>* written = nullptr);
    bool saveQueue(const std::vector<Parameters>& requests, const std::filesystem::path& file);

    struct BacklogFile
    {
        std::filesystem::path path;
        std::vector<Parameters> requests;
    };
    // The next file not yet handed out and its requests; nothing when no file
    // is left. A file that cannot be read is deleted, and comes with no
    // requests.
    std::optional<BacklogFile> restoreQueueFromBacklog();
    // A file handed out whose requests have all been answered: deleted.
    void finishBacklogFile(const std::filesystem::path& file);
    // A file handed out, written again with the requests still waiting
    // (deleted when none is).
    bool rewriteBacklogFile(const std::filesystem::path& file, const std::vector<Parameters>& requests);
    // Deletes a file with its emptied date folders.
    void removeBacklogFile(const std::filesystem::path& file);

    // The requests of a backlog file's bytes; nothing when they are not an
    // array of dictionaries. Values that are neither text nor number (data,
    // texts that are not UTF-8 or hold a NUL) are left out of a request.
    static std::optional<std::vector<Parameters>> readBacklog(std::string_view bytes);

    std::filesystem::path folder() const { return mLibrary / "analytics"; }
    // Every backlog file now on disk, in the order they were written (by the
    // seconds, then the chunk number, of their names).
    std::vector<std::filesystem::path> backlogFiles() const;

private:
    void prune();
    void removeEmptiedFolders(const std::filesystem::path& file);

    std::filesystem::path mLibrary;
    std::function<double()> mClock;
    size_t mMaxFiles = kDefaultMaxFiles;
    uintmax_t mMaxBytes = kDefaultMaxBytes;
    std::vector<std::filesystem::path> mBacklogFilePaths;
    int mBacklogFilePathsIdx = 0;
    // Files read by this process and not finished, and files it wrote.
    std::set<std::filesystem::path> mHandedOut;
    std::set<std::filesystem::path> mWrittenHere;
};

} // namespace Ondrel::Analytics

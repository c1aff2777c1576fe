#pragma once

// The analytics backlog on disk: queued requests kept in binary property
// lists (an array of parameter dictionaries) under the Library folder's
// "analytics/YYYY/MM/DD/<epoch>.backlog", at most 625 a file ("_1", "_2", …
// when a queue takes several), replayed one file at a time in the order they
// were written.
//
// Several processes may share one Library (the game started twice), so a
// file belongs to the process that holds it: a lock on the file (flock) that
// lasts while the process has it open, taken when the process makes the file
// or picks it for a replay, and given up when the process ends, killed or
// not. A name is only ever claimed where nothing is (a new file never
// replaces another), and a file is rewritten, renamed or removed only by the
// process that holds it, after checking that its name still leads to the file
// it holds. A file another process holds is neither replayed nor pruned.
//
// Everything here but the reader of a backlog's bytes and the listing of the
// files waits for the disk: the persistent connection runs it on a worker
// thread of its own (KVQBacklogWorker), never in a frame.
//
// The backlog is bounded so that it can never fill the disk: after a file is
// made or grows, the oldest files go (with a log line) while there are more
// than `maxFiles` files or `maxBytes` bytes.

#include "KVQBackendConnection.h"

#include "ConfinedFolder.h"

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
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

    // A backlog file this process holds, named relative to the "analytics"
    // folder ("YYYY/MM/DD/<name>.backlog").
    struct HeldFile
    {
        std::string relative;
        Kestovar::Host::FileDescriptor lock;
        dev_t device = 0;
        ino_t inode = 0;
    };

    // Writes the requests' parameters as new files for a later replay: one
    // file, or chunks of 625 ("_1", "_2", …), under the clock's seconds (the
    // next second whose names are all free, so nothing is ever written over),
    // then prunes the backlog. True for an empty list; false (with a log
    // line) when the folders or any file could not be written. The files
    // written are added to `written` when it is given.
    bool saveQueueToBacklog(const std::vector<Parameters>& requests,
                            std::vector<std::filesystem::path>* written = nullptr);
    // Writes one file at `file`, replacing what is there.
    bool saveQueue(const std::vector<Parameters>& requests, const std::filesystem::path& file);

    // The files below hold `requests`, an array of parameter dictionaries.
    //
    // A new file in today's folder under the clock's seconds
    // ("<seconds>.backlog"), counted up past names that are taken. `folder`
    // and `base` receive where it went, for the files that follow.
    std::optional<HeldFile> claimFile(const nlohmann::json& requests, std::string& folder, std::string& base);
    // A new file beside the first ("<base>_<chunk>.backlog"), counted up
    // from `chunk` past names that are taken; `chunk` is left at the number
    // after the one taken.
    std::optional<HeldFile> claimChunk(const nlohmann::json& requests, const std::string& folder,
                                       const std::string& base, unsigned& chunk);
    // Writes a held file again; false (with a log line) when it cannot be
    // written or is no longer the file held.
    bool rewriteFile(HeldFile& file, const nlohmann::json& requests);
    // Gives a held file another name in its folder, where nothing is.
    bool renameFile(HeldFile& file, const std::string& name);
    // Removes a held file, then its date folders as they become empty (never
    // "analytics" itself).
    void removeFile(HeldFile& file);

    struct BacklogFile
    {
        HeldFile file;
        std::vector<Parameters> requests;
    };
    // The next file to replay, held from now on, with its requests; nothing
    // when none is left. Files that `isHeld` names (this process's own) and
    // files another process holds are passed over; a file that cannot be read
    // or holds no request is removed (with a log line) and the next one read.
    std::optional<BacklogFile> restoreQueueFromBacklog(const std::function<bool(const std::string& relative)>& isHeld);

    // Removes the oldest files while the backlog is over its limits. A file
    // this process holds is `dropHeld`'s to remove (it says whether it did);
    // a file another process holds stays.
    void prune(const std::function<bool(const std::string& relative)>& dropHeld = {});

    // The requests of a backlog file's bytes; nothing when they are not an
    // array of dictionaries. Values that are neither text nor number (data,
    // texts that are not UTF-8 or hold a NUL) are left out of a request.
    static std::optional<std::vector<Parameters>> readBacklog(std::string_view bytes);

    // "<base>.backlog" (chunk 0) or "<base>_<chunk>.backlog".
    static std::string fileName(const std::string& base, unsigned chunk);

    std::filesystem::path folder() const { return mLibrary / "analytics"; }
    // Every backlog file now on disk (regular files, no links), in the order
    // they were written (by the seconds, then the chunk number, of their
    // names).
    std::vector<std::filesystem::path> backlogFiles() const;

private:
    // The "analytics" folder, made when missing; not open (with a log line)
    // when it cannot be.
    Kestovar::Host::ConfinedFolder openFolder(bool create) const;
    // A new file in today's folder, "<seconds>.backlog" (chunk 0) or
    // "<seconds>_<chunk>.backlog", the seconds counted up past taken names.
    std::optional<HeldFile> claimFirst(const nlohmann::json& requests, unsigned chunk, std::string& folder,
                                       std::string& base);
    // Writes a new file at `relative` where nothing is, and holds it;
    // `taken` tells whether the name was taken.
    std::optional<HeldFile> writeNew(const Kestovar::Host::ConfinedFolder& folder, const std::string& relative,
                                     const std::string& bytes, bool* taken);
    // The file at `relative`, held, unless it is gone, no regular file or
    // held by another process.
    std::optional<HeldFile> holdExisting(const Kestovar::Host::ConfinedFolder& folder,
                                         const std::string& relative) const;
    static bool stillHeld(const Kestovar::Host::ConfinedFolder& folder, const HeldFile& file);
    void removeEmptiedFolders(const Kestovar::Host::ConfinedFolder& folder, const std::string& relative) const;
    std::string relativeOf(const std::filesystem::path& file) const;
    double now() const;

    std::filesystem::path mLibrary;
    std::function<double()> mClock;
    size_t mMaxFiles = kDefaultMaxFiles;
    uintmax_t mMaxBytes = kDefaultMaxBytes;
    std::vector<std::string> mBacklogFilePaths;
    int mBacklogFilePathsIdx = 0;
};

} // namespace Ondrel::Analytics

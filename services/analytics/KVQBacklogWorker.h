#pragma once

// The analytics backlog's disk work, off the game loop's thread. The
// persistent connection keeps its queues in memory and tells the worker what
// changed in them: a request added to one of the session's files, a request
// of a file answered, the next file wanted for a replay. Those changes are
// handed over together (at the end of a frame, or when an answer came), and
// a thread of its own brings the files on disk to match, each changed file
// written once, then tells the main thread, through the main-thread queue,
// which hand-over is on disk, what a file read for a replay holds, and which
// of the connection's files the backlog's cap dropped.
//
// The session's requests go to files of at most 625, each request staying in
// the file it was first written to until it is answered, so that a request
// is in one file at any moment, never two: the first file is
// "<seconds>.backlog"; once a second one is needed it becomes "_1" and the
// next ones "_2", "_3", …. A file left without requests is removed.
//
// Destroying the worker writes what was handed over, then stops and joins
// its thread; changes not handed over are dropped, as a kill would drop them.

#include "KVQBacklogManager.h"

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace Kestovar::Host
{
class MainThreadQueue;
}

namespace Ondrel::Analytics
{

class KVQBacklogWorker
{
public:
    using FileId = uint64_t;
    struct Request
    {
        uint64_t key = 0;
        std::shared_ptr<const Parameters> parameters;
    };
    // Each runs on the main thread, when the queue is drained.
    struct Listener
    {
        // The hand-overs up to `batch` are on disk (or failed, with a log line).
        std::function<void(uint64_t batch)> written;
        // The file read for a replay and its requests; no requests (file 0)
        // when no file is left to replay.
        std::function<void(FileId file, std::vector<Request> requests)> replayed;
        // The backlog's cap removed this file with its requests.
        std::function<void(FileId file)> dropped;
    };

    KVQBacklogWorker(KVQBacklogManager& backlog, Kestovar::Host::MainThreadQueue& queue, Listener listener);
    ~KVQBacklogWorker();
    KVQBacklogWorker(const KVQBacklogWorker&) = delete;
    KVQBacklogWorker& operator=(const KVQBacklogWorker&) = delete;

    // Main thread: the changes, kept until the next hand-over.
    FileId newSessionFile() { return mNextSessionFile++; }
    // The worker only reads `parameters` (which must not change), on its
    // thread; it lets them go once it has its own copy.
    void add(FileId file, uint64_t key, std::shared_ptr<const Parameters> parameters);
    void remove(FileId file, uint64_t key);
    void replayNext();
    bool changed() const { return !mChanges.empty(); }
    // The number the next hand-over will have.
    uint64_t nextBatch() const { return mHandedOver + 1; }
    uint64_t handedOver() const { return mHandedOver; }
    // Hands the changes over to the thread; the hand-over's number.
    uint64_t handOver();
    // Waits (when the game is leaving, never in a frame) until the
    // hand-overs up to `batch` are on disk, at most `seconds`.
    bool waitUntilWritten(uint64_t batch, double seconds);

private:
    struct Change
    {
        enum Kind
        {
            Add,
            Remove,
            ReplayNext
        } kind;
        FileId file = 0;
        uint64_t key = 0;
        std::shared_ptr<const Parameters> parameters;
    };
    struct File
    {
        bool session = false;
        // Session files: named without a chunk number ("<seconds>.backlog").
        bool single = false;
        // The requests' keys, and their parameters as the file holds them.
        std::vector<uint64_t> keys;
        nlohmann::json requests = nlohmann::json::array();
        std::optional<KVQBacklogManager::HeldFile> held;
        bool changed = false;
        bool grew = false;
    };

    void run();
    // The worker thread's part.
    void apply(std::vector<Change>& changes, bool& replay);
    void writeChanged();
    void writeSessionFile(File& file);
    bool dropHeld(const std::string& relative);
    void replay();
    bool isHeld(const std::string& relative) const;

    KVQBacklogManager& mBacklog;
    Kestovar::Host::MainThreadQueue& mQueue;
    Listener mListener;

    // Main thread only.
    std::vector<Change> mChanges;
    uint64_t mHandedOver = 0;
    FileId mNextSessionFile = 1;

    // Shared, under the mutex.
    std::mutex mMutex;
    std::condition_variable mWake;
    std::condition_variable mWrote;
    std::vector<std::pair<uint64_t, std::vector<Change>>> mInbox;
    uint64_t mWritten = 0;
    bool mStop = false;

    // Worker thread only.
    std::map<FileId, File> mFiles;
    std::set<FileId> mDropped;
    FileId mNextReplayFile = FileId(1) << 48;
    std::string mSessionFolder;
    std::string mSessionBase;
    unsigned mNextChunk = 1;

    std::thread mThread;
};

} // namespace Ondrel::Analytics

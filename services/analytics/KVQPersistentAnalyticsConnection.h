#pragma once

// Analytics that survive failures, times without permission to send and the
// end of the process, at any moment: every request stays in the outbound
// queue until the service answers it with success, and the queue is on disk
// from the frame a request is made in on: this session's backlog file is
// written at the end of the frame (or at the next turn of the main thread,
// at once when the game is leaving), and a request goes out only once it has
// been written; a request answered leaves the file before the next one goes
// out. A later session replays the files of earlier ones one file at a
// time, unchanged, in the order they were written; a replayed file likewise
// loses each request as its answer comes, and is deleted with the last.
//
// Each queue reaches the service in the order its requests were made: only
// its first request is ever on its way, and the next follows once it is
// done. A request that fails stays first and goes again, before any later
// one, when the next request is made, at the next flush or restore. Going
// to the background or quitting also stores the session's identifier, so
// that this process's own restore only flushes. A request is delivered twice
// only when the process is killed after the service took it and before its
// answer was taken in: the one request of its queue on its way.
//
// Same-second duplicates (same "method", same "data" or none, same
// "timestamp") are neither queued nor sent. A request the service refuses
// (it answers, without success and without failing itself: no server error)
// is kept and sent again, but after `kMaxRefusals` refusals it is dropped
// with a log line, so one bad request never blocks the backlog. Everything
// runs on the main thread.

#include "KVQBackendConnection.h"

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace Ondrel::Analytics
{

class KVQBacklogManager;
class KVQBackendResponse;
class KVQUserDefaults;

inline constexpr const char* kKVQLibVersion = "3.1.0";

class KVQPersistentAnalyticsConnection : public std::enable_shared_from_this<KVQPersistentAnalyticsConnection>
{
public:
    static constexpr int kMaxRefusals = 5;
    using Response = std::shared_ptr<KVQBackendResponse>;

    static std::shared_ptr<KVQPersistentAnalyticsConnection>
    create(std::shared_ptr<KVQBackendConnection> backend, KVQUserDefaults& defaults, KVQBacklogManager& backlog);

    Response analyticsStart(const std::string& event);
    Response analyticsEvent(const std::string& event);
    Response analyticsEvent(const std::string& event, const nlohmann::json& context);
    Response analyticsEvent(const std::string& event, const nlohmann::json& context, const Parameters& fields);
    // Once per process: sent whatever `canPost` says; later calls give nothing.
    Response analyticsEnd(const std::string& event);

    // Both do nothing once the end has been sent: the process is ending.
    void flushQueue();
    void restoreBacklogQueue();
    // Writes the queue (and what replayed files still hold) now, and ends
    // the background task.
    void saveQueue();
    void checkForBackgroundTask();
    // Writes the requests made since the last write and sends what may go
    // now. Runs by itself at the next turn of the main thread after a
    // request is made; the game calls it at the end of every frame too, so
    // that a request made while answers are taken in is also on disk before
    // the next frame.
    void saveQueuedRequests();

    bool canPost() const { return mCanPost; }
    // Allowing the sending replays the backlog a restore had to leave.
    void setCanPost(bool canPost);
    // A background task runs until the queue is next saved; `end` is called then.
    void setBackgroundTask(std::function<void()> end) { mEndBackgroundTask = std::move(end); }
    bool backgroundTaskRunning() const { return static_cast<bool>(mEndBackgroundTask); }
    // Marks the task ended without calling its end (its expiry).
    void invalidateBackgroundTask() { mEndBackgroundTask = nullptr; }
    // Seconds until a restore by this same process flushes (3.0).
    void setFlushDelay(double seconds) { mFlushDelay = seconds; }

    const std::string& sessionID() const { return mSessionID; }
    const std::shared_ptr<KVQBackendConnection>& backendConnection() const { return mBackend; }
    std::vector<Response> outboundQueue() const;
    std::vector<Response> backlogQueue() const;
    // A request of either queue is waiting for its answer.
    bool sending() const;

private:
    struct Entry
    {
        Response response;
        int refusals = 0;
        std::filesystem::path file; // backlog entries: the file it was read from
        bool saved = true;          // outbound entries: written since they were queued
    };

    KVQPersistentAnalyticsConnection(std::shared_ptr<KVQBackendConnection> backend, KVQUserDefaults& defaults,
                                     KVQBacklogManager& backlog);
    void send(const Response& response);
    // Sends the first request of the outbound queue and (or) of the backlog
    // queue, unless it is on its way; the rest wait for it to be done.
    void sendOldest(bool outbound, bool backlog);
    // False for a duplicate, which is not queued.
    bool addResponseToOutboundQueue(const Response& response);
    void handleReturnResponse(KVQBackendResponse& response);
    Response queueEvent(Response response);
    static std::string duplicateKey(const Parameters& parameters);
    static std::optional<std::string> dataKey(const Parameters& parameters, const std::string& key);
    // Takes a request out of the outbound queue; false when it was not there.
    bool forget(const Response& response);
    // A backlog entry of `file` has been answered (or dropped).
    void backlogEntryDone(const std::filesystem::path& file);
    // `saveQueue` without ending the background task.
    void persist();
    // `saveQueuedRequests` at the next turn of the main thread.
    void scheduleSave();
    // Writes the session's file (when the queue changed; then true) and the
    // replayed files that lost requests.
    bool writeBacklog();
    // Writes the outbound queue as this session's backlog, in place of the
    // files of its last save.
    void writeSessionBacklog();

    std::shared_ptr<KVQBackendConnection> mBackend;
    KVQUserDefaults& mDefaults;
    KVQBacklogManager& mBacklog;
    std::string mSessionID;
    mutable std::mutex mOutboundLock;
    std::vector<Entry> mOutboundQueue;
    // How many outbound requests have a "method" and "timestamp", and how
    // many also a "data", so the duplicate check does not walk the queue.
    std::unordered_map<std::string, int> mDuplicates;
    mutable std::mutex mBacklogLock;
    std::vector<Entry> mBacklogQueue;
    // This session's saved files, and the replayed files with the count of
    // their requests not yet answered.
    std::vector<std::filesystem::path> mSavedFiles;
    std::map<std::filesystem::path, size_t> mReplayFiles;
    std::set<std::filesystem::path> mDirtyReplayFiles;
    // The session's file no longer matches the outbound queue.
    bool mSessionFileDirty = false;
    bool mSavePosted = false;
    bool mReplayWanted = false;
    bool mCanPost = false;
    bool mEnded = false;
    Response mEndResponse;
    double mFlushDelay = 3.0;
    std::function<void()> mEndBackgroundTask;
};

} // namespace Ondrel::Analytics

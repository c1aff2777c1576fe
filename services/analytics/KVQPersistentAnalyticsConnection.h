#pragma once

// Analytics that survive failures, times without permission to send and the
// end of the process, at any moment: every request stays in the outbound
// queue until the service answers it with success, and the queue is on disk
// from the frame a request is made in on. The disk work runs on a worker
// thread (KVQBacklogWorker), never in a frame: the requests made in a frame
// are handed to it at the frame's end (or at the next turn of the main
// thread), and a request goes out only once the worker has written it; a
// request answered leaves its file before the next one of its queue goes
// out. A later session replays the files of earlier ones one file at a time,
// unchanged, in the order they were written; a replayed file likewise loses
// each request as its answer comes, and is deleted with the last. Files are
// held by the process that has them (see KVQBacklogManager), so two
// processes on one Library never write over, replay or prune each other's.
//
// Each queue reaches the service in the order its requests were made: only
// its first request is ever on its way, and the next follows once it is
// done. A request that fails stays first and goes again, before any later
// one, when the next request is made, at the next flush or restore. Going
// to the background or quitting also stores the session's identifier, so
// that this process's own restore only flushes; then (the game is leaving,
// no frame is drawn) the main thread waits for the disk before it goes on. A
// request is delivered twice only when the process is killed after the
// service took it and before its answer was taken in: the one request of its
// queue on its way.
//
// Same-second duplicates (same "method", same "data" or none, same
// "timestamp") are neither queued nor sent. A request the service refuses
// (it answers, without success and without failing itself: no server error)
// is kept and sent again, but after `kMaxRefusals` refusals it is dropped
// with a log line, so one bad request never blocks the backlog. Everything
// but the disk work runs on the main thread.

#include "KVQBackendConnection.h"
#include "KVQBacklogWorker.h"

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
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
    // Stores the session's identifier and has the queues (the outbound
    // queue and what replayed files still hold) on disk before it returns,
    // then ends the background task. For the background and the quit, not
    // for a frame.
    void saveQueue();
    void checkForBackgroundTask();
    // Hands the requests made (and answered) since the last hand-over to
    // the worker, which writes them; each goes out once it is written. Runs
    // by itself at the next turn of the main thread after a request is made;
    // the game calls it at the end of every frame too, so that a request
    // made while answers are taken in is also handed over before the next
    // frame. Takes no disk wait.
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
    // A request of either queue is on its way: waiting for its answer, for
    // the disk before it goes out, or being read for a replay.
    bool sending() const;

    ~KVQPersistentAnalyticsConnection();

private:
    struct Entry
    {
        Response response;
        int refusals = 0;
        // The file it is in, and its key there.
        uint64_t file = 0;
        uint64_t key = 0;
        // Outbound entries: the hand-over that writes it.
        uint64_t batch = 0;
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
    // Takes a request out of the outbound queue; nothing when it was not there.
    std::optional<Entry> forget(const Response& response);
    // `saveQueue` without ending the background task.
    void persist();
    // `saveQueuedRequests` at the next turn of the main thread.
    void scheduleSave();
    // Hands the changes over; when the game is leaving, waits for the disk.
    void handOver();
    void waitForDisk(uint64_t batch);
    bool leaving() const { return mEnded || backgroundTaskRunning(); }
    // The worker's news.
    void written(uint64_t batch);
    void replayed(uint64_t file, std::vector<KVQBacklogWorker::Request> requests);
    void dropped(uint64_t file);
    // The session's file that takes the next request, and one request fewer in one.
    uint64_t sessionFileForNext();
    void sessionRequestGone(uint64_t file);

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
    std::unique_ptr<KVQBacklogWorker> mWorker;
    // The session's files, oldest first, with their requests still queued.
    std::vector<std::pair<uint64_t, size_t>> mSessionFiles;
    uint64_t mNextKey = 1;
    // The last hand-over on disk; the hand-overs that take the last answered
    // request of each queue out of its file (the next request of the queue
    // waits for it).
    uint64_t mWritten = 0;
    uint64_t mOutboundAnswered = 0;
    uint64_t mBacklogAnswered = 0;
    // A queue whose first request waits for the disk, to be sent once written.
    bool mSendOutboundWhenWritten = false;
    bool mSendBacklogWhenWritten = false;
    bool mSavePosted = false;
    bool mReplayPending = false;
    bool mReplayWanted = false;
    bool mCanPost = false;
    bool mEnded = false;
    Response mEndResponse;
    double mFlushDelay = 3.0;
    std::function<void()> mEndBackgroundTask;
};

} // namespace Ondrel::Analytics

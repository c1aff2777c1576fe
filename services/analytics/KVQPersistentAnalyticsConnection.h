#pragma once

// Analytics that survive failures, times without permission to send and the
// end of the process: every request stays in the outbound queue until the
// service answers it with success; leaving writes the queue to backlog
// files, and a later session replays them one file at a time, unchanged.
//
// Same-second duplicates (same "method", same "data" or none, same
// "timestamp") are not queued. A request the service refuses (an answer
// that is not a success) is kept and sent again at the next flush, but after
// `kMaxRefusals` refusals it is dropped with a log line, so one bad request
// never blocks the backlog. Everything runs on the main thread.

#include "KVQBackendConnection.h"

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

    void flushQueue();
    void saveQueue();
    void restoreBacklogQueue();
    void checkForBackgroundTask();

    bool canPost() const { return mCanPost; }
    void setCanPost(bool canPost) { mCanPost = canPost; }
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

private:
    struct Entry
    {
        Response response;
        int refusals = 0;
    };

    KVQPersistentAnalyticsConnection(std::shared_ptr<KVQBackendConnection> backend, KVQUserDefaults& defaults,
                                     KVQBacklogManager& backlog);
    void send(const Response& response);
    void addResponseToOutboundQueue(const Response& response);
    void handleReturnResponse(KVQBackendResponse& response);
    Response queueEvent(Response response);
    static std::string duplicateKey(const Parameters& parameters);
    static std::optional<std::string> dataKey(const Parameters& parameters, const std::string& key);
    void forget(const Response& response);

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
    bool mCanPost = false;
    bool mEnded = false;
    double mFlushDelay = 3.0;
    std::function<void()> mEndBackgroundTask;
};

} // namespace Ondrel::Analytics

#pragma once

// Where the analytics library's HTTP exchanges run: each on a worker thread
// of its own, its end handed to the main thread through the main-thread
// queue. Exchanges to one address run at the same time but go out in the
// order they were started: each puts its request on the wire only once the
// one before it has put its own there (or has ended), so a service that is
// slow to answer holds no later request back. An exchange started as one at
// a time lets the next one to its address go only once it has ended, so the
// service also takes them in that order. The manager also delivers delayed main-thread work
// (the queue's flush timer, the traffic check's start timer), counts the
// fetches in progress for the network-activity indicator, and posts
// "BackendConnectionFailureNotification" to its observers.
//
// Destroying the manager stops every exchange and timer and waits for their
// threads; work that had not reached the main thread yet is dropped. The
// main-thread queue must outlive the manager.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace Kestovar::Host
{
class MainThreadQueue;
}

namespace Ondrel::Analytics
{

inline constexpr const char* BackendConnectionFailureNotification = "BackendConnectionFailureNotification";

struct TransportSettings
{
    // Required: every answer and timer runs when its owner drains it.
    Kestovar::Host::MainThreadQueue* mainQueue = nullptr;
    // Certificates to trust instead of the system's (tests); empty: the system's.
    std::string caFile;
    // Seconds without progress before an exchange fails.
    long timeoutSeconds = 60;
    // The internet status: 0 none, 1 carrier data, 2 WiFi; empty means none.
    std::function<int()> networkStatus;
};

class KVQDownloadHelper;

class KVQConnectionQueueManager
{
public:
    explicit KVQConnectionQueueManager(TransportSettings settings);
    ~KVQConnectionQueueManager();
    KVQConnectionQueueManager(const KVQConnectionQueueManager&) = delete;
    KVQConnectionQueueManager& operator=(const KVQConnectionQueueManager&) = delete;

    const TransportSettings& settings() const { return mSettings; }
    int networkStatus() const { return mSettings.networkStatus ? mSettings.networkStatus() : 0; }

    // Runs `work` on a new worker thread (it should return soon once `stop`
    // is set), then `done` on the main thread.
    void run(std::function<void(const std::atomic<bool>& stop)> work, std::function<void()> done);
    // The same for an exchange with `lane` (its address): `work` starts once
    // every exchange started before on the lane has called its `sent` or
    // ended, and calls `sent` when its own request has gone out. With
    // `oneAtATime`, the lane waits for it to end instead.
    using OrderedWork = std::function<void(const std::atomic<bool>& stop, const std::function<void()>& sent)>;
    void runInOrder(const std::string& lane, OrderedWork work, std::function<void()> done, bool oneAtATime = false);
    // On the main thread, while the game loop no longer runs (the quit):
    // hands the exchanges that end to their `done` at once, until
    // `finished` holds or `seconds` have passed; returns `finished()`. No
    // other main-thread work runs meanwhile.
    bool settle(const std::function<bool()>& finished, double seconds);
    // Runs `task` on the main thread once `seconds` have passed.
    void postAfter(double seconds, std::function<void()> task);
    // Worker threads and timers still running.
    size_t runningThreads() const;

    // The fetches in progress and the network-activity indicator, which is
    // on while there is one.
    void fetchStarted();
    void fetchEnded();
    int fetchesInProgress() const;
    bool networkActivityIndicatorVisible() const { return fetchesInProgress() > 0; }

    // "BackendConnectionFailureNotification": observers are told on the
    // thread that posts (the main thread, or a synchronous fetch's thread).
    int addFailureObserver(std::function<void()> observer);
    void removeFailureObserver(int token);
    void postFailureNotification();

    KVQDownloadHelper& downloadHelper() { return *mDownloadHelper; }

private:
    struct Shared
    {
        std::mutex mutex;
        std::condition_variable wake;
        std::atomic<bool> stop{false};
        bool alive = true; // main thread only
        // Under `mutex`: the exchanges of each lane whose request has not
        // gone out yet, by their start number; ended exchanges waiting for
        // the main thread, with their thread's id.
        std::map<std::string, std::set<uint64_t>> unsent;
        uint64_t nextTicket = 1;
        std::vector<std::pair<uint64_t, std::function<void()>>> ended;
    };

    uint64_t startThread(std::function<void(uint64_t id)> body);
    void finishThread(uint64_t id);
    // Runs the ended exchanges' `done` (main thread).
    void deliverEnded();

    TransportSettings mSettings;
    std::shared_ptr<Shared> mShared = std::make_shared<Shared>();
    mutable std::mutex mThreadsMutex;
    std::map<uint64_t, std::thread> mThreads;
    uint64_t mNextThread = 1;
    mutable std::mutex mFetchMutex; // the library's "mutex"
    int mFetches = 0;
    std::mutex mObserversMutex;
    std::map<int, std::function<void()>> mFailureObservers;
    int mNextObserver = 1;
    std::unique_ptr<KVQDownloadHelper> mDownloadHelper;
};

} // namespace Ondrel::Analytics

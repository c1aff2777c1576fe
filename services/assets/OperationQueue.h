#pragma once

// A queue of operations run on worker threads of its own, at most
// `maxConcurrent` at once; higher priorities are taken first, equal ones in
// the order they came. Adding takes the same short time however many wait. Operations cancelled before they start still
// run, so that each can end as it must (most end at once). The queue can be suspended; going away cancels everything
// and waits for running work.

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace Ondrel::Assets
{

class QueuedOperation
{
public:
    virtual ~QueuedOperation() = default;
    // Runs on a worker thread.
    virtual void main() = 0;
    // Thread-safe; the operation looks at it while it runs.
    virtual void cancel() { mCancelled = true; }
    bool isCancelled() const { return mCancelled; }

    // Higher runs first (0 normal, 8 very high).
    int priority = 0;

private:
    std::atomic<bool> mCancelled{false};
};

class OperationQueue
{
public:
    explicit OperationQueue(int maxConcurrent);
    ~OperationQueue();
    OperationQueue(const OperationQueue&) = delete;
    OperationQueue& operator=(const OperationQueue&) = delete;

    void add(std::shared_ptr<QueuedOperation> operation);
    int maxConcurrent() const;
    void setMaxConcurrent(int count);
    void setSuspended(bool suspended);
    bool isSuspended() const;
    // Queued plus running.
    int operationCount() const;
    // Every operation, queued or running (for cancelling some of them).
    std::vector<std::shared_ptr<QueuedOperation>> operations() const;
    void cancelAll();
    // Blocks until nothing is queued or running.
    void waitUntilAllFinished();
    // Told (on the thread that changed it) the count after each change; the
    // last call always carries the current count.
    void setCountObserver(std::function<void(int count)> observer);

private:
    void work();
    void growWorkers();  // with mMutex held
    void countChanged(); // without mMutex held
    // With mMutex held: the operation to take next, or none.
    const std::shared_ptr<QueuedOperation>* nextPending() const;

    mutable std::mutex mMutex;
    std::condition_variable mWake;
    std::condition_variable mIdle;
    // Waiting operations by priority, highest first; each in arrival order.
    std::map<int, std::deque<std::shared_ptr<QueuedOperation>>, std::greater<int>> mPending;
    size_t mPendingCount = 0;
    std::vector<std::shared_ptr<QueuedOperation>> mRunning;
    std::vector<std::thread> mWorkers;
    int mMaxConcurrent;
    bool mSuspended = false;
    bool mStopping = false;
    std::mutex mObserverMutex;
    std::function<void(int)> mCountObserver;
};

} // namespace Ondrel::Assets

#include "OperationQueue.h"

#include <algorithm>

namespace Ondrel::Assets
{

OperationQueue::OperationQueue(int maxConcurrent) : mMaxConcurrent(std::max(1, maxConcurrent)) {}

OperationQueue::~OperationQueue()
{
    cancelAll();
    {
        std::lock_guard lock(mMutex);
        mStopping = true;
        mSuspended = false;
    }
    mWake.notify_all();
    for (std::thread& worker : mWorkers)
        worker.join();
}

void OperationQueue::add(std::shared_ptr<QueuedOperation> operation)
{
    {
        std::lock_guard lock(mMutex);
        // Behind every operation of the same or a higher priority.
        const int priority = operation->priority;
        mPending[priority].push_back(std::move(operation));
        ++mPendingCount;
        growWorkers();
    }
    mWake.notify_all();
    countChanged();
}

void OperationQueue::growWorkers()
{
    while (static_cast<int>(mWorkers.size()) < mMaxConcurrent)
        mWorkers.emplace_back([this] { work(); });
}

int OperationQueue::maxConcurrent() const
{
    std::lock_guard lock(mMutex);
    return mMaxConcurrent;
}

void OperationQueue::setMaxConcurrent(int count)
{
    {
        std::lock_guard lock(mMutex);
        mMaxConcurrent = std::max(1, count);
        growWorkers();
    }
    mWake.notify_all();
}

void OperationQueue::setSuspended(bool suspended)
{
    {
        std::lock_guard lock(mMutex);
        mSuspended = suspended;
    }
    mWake.notify_all();
}

bool OperationQueue::isSuspended() const
{
    std::lock_guard lock(mMutex);
    return mSuspended;
}

int OperationQueue::operationCount() const
{
    std::lock_guard lock(mMutex);
    return static_cast<int>(mPendingCount + mRunning.size());
}

std::vector<std::shared_ptr<QueuedOperation>> OperationQueue::operations() const
{
    std::lock_guard lock(mMutex);
    std::vector<std::shared_ptr<QueuedOperation>> all(mRunning.begin(), mRunning.end());
    all.reserve(mRunning.size() + mPendingCount);
    for (const auto& [priority, waiting] : mPending)
        all.insert(all.end(), waiting.begin(), waiting.end());
    return all;
}

void OperationQueue::cancelAll()
{
    for (const auto& operation : operations())
        operation->cancel();
    // A suspended queue still lets cancelled operations end.
    mWake.notify_all();
}

void OperationQueue::waitUntilAllFinished()
{
    std::unique_lock lock(mMutex);
    mIdle.wait(lock, [this] { return mPendingCount == 0 && mRunning.empty(); });
}

void OperationQueue::setCountObserver(std::function<void(int)> observer)
{
    std::lock_guard lock(mObserverMutex);
    mCountObserver = std::move(observer);
}

void OperationQueue::countChanged()
{
    // The count is read here, under the observer's lock, rather than where it
    // changed: two threads' changes can reach this point in either order, and
    // a count taken earlier could then overwrite a later one (a queue that has
    // just emptied would go on reporting one operation, or a new one none).
    std::lock_guard lock(mObserverMutex);
    if (mCountObserver)
        mCountObserver(operationCount());
}

const std::shared_ptr<QueuedOperation>* OperationQueue::nextPending() const
{
    for (const auto& [priority, waiting] : mPending)
        if (!waiting.empty())
            return &waiting.front();
    return nullptr;
}

void OperationQueue::work()
{
    std::unique_lock lock(mMutex);
    for (;;)
    {
        mWake.wait(lock, [this] {
            if (mStopping && mPendingCount == 0)
                return true;
            if (mPendingCount == 0 || static_cast<int>(mRunning.size()) >= mMaxConcurrent)
                return false;
            // Suspended: only cancelled operations leave, to end at once.
            return !mSuspended || mStopping || (*nextPending())->isCancelled();
        });
        if (mPendingCount == 0)
            return; // stopping
        auto first = mPending.begin();
        while (first->second.empty())
            first = mPending.erase(first);
        std::shared_ptr<QueuedOperation> operation = std::move(first->second.front());
        first->second.pop_front();
        --mPendingCount;
        mRunning.push_back(operation);
        lock.unlock();
        operation->main();
        lock.lock();
        mRunning.erase(std::find(mRunning.begin(), mRunning.end(), operation));
        lock.unlock();
        operation.reset();
        countChanged();
        mIdle.notify_all();
        mWake.notify_all();
        lock.lock();
    }
}

} // namespace Ondrel::Assets

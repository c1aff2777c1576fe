/*
 * Runs each job on a thread of its own and brings its completion back through the main-thread
 * queue. A worker that finishes appends its id and completion to a shared ended list, wakes
 * waiters and posts a delivery; that post or a settling caller, whichever comes first, empties the
 * list, joins the threads and runs the completions. Stop flag, lane tickets and ended list sit in
 * a separately owned block, so closures still queued after the manager is gone can check it before
 * touching the manager. Thread handles, fetch count and observers each have their own mutex.
 */
#include "KVQConnectionQueueManager.h"

#include "KVQDownloadHelper.h"
#include "MainThreadQueue.h"

#include <chrono>
#include <vector>

namespace Ondrel::Analytics
{

KVQConnectionQueueManager::KVQConnectionQueueManager(TransportSettings settings)
    : mSettings(std::move(settings)), mDownloadHelper(std::make_unique<KVQDownloadHelper>(*this))
{
}

KVQConnectionQueueManager::~KVQConnectionQueueManager()
{
    {
        // Set under the mutex, since a waiter that had just tested the flag but not yet gone to
        // sleep would otherwise miss the wake-up below and hold up the join.
        std::lock_guard lock(mShared->mutex);
        mShared->stop = true;
    }
    mShared->wake.notify_all();
    std::map<uint64_t, std::thread> threads;
    {
        std::lock_guard lock(mThreadsMutex);
        // The handles are taken out so that the joins run without the mutex held.
        threads.swap(mThreads);
    }
    for (auto& [id, thread] : threads)
        if (thread.joinable())
            thread.join();
    // Cleared after the joins. Posts still in the queue own the shared block, see this and return
    // without using the manager.
    mShared->alive = false;
}

uint64_t KVQConnectionQueueManager::startThread(std::function<void(uint64_t id)> body)
{
    std::lock_guard lock(mThreadsMutex);
    const uint64_t id = mNextThread++;
    // Stored while the lock is held, so a finishThread for this id, however early, finds the
    // handle.
    mThreads.emplace(id, std::thread([body = std::move(body), id] { body(id); }));
    return id;
}

// Joins one worker and drops its handle; an id already finished is ignored. The join happens
// outside the lock, so other threads can be started meanwhile, and it is short because the worker
// has only its last steps left.
void KVQConnectionQueueManager::finishThread(uint64_t id)
{
    std::thread thread;
    {
        std::lock_guard lock(mThreadsMutex);
        const auto found = mThreads.find(id);
        if (found == mThreads.end())
            return;
        thread = std::move(found->second);
        mThreads.erase(found);
    }
    if (thread.joinable())
        thread.join();
}

void KVQConnectionQueueManager::run(std::function<void(const std::atomic<bool>& stop)> work, std::function<void()> done)
{
    std::shared_ptr<Shared> shared = mShared;
    Kestovar::Host::MainThreadQueue* queue = mSettings.mainQueue;
    startThread([this, shared, queue, work = std::move(work), done = std::move(done)](uint64_t id) mutable {
        work(shared->stop);
        {
            std::lock_guard lock(shared->mutex);
            // Added before the wake-up and the post, so whoever reacts to either finds the entry.
            shared->ended.emplace_back(id, std::move(done));
        }
        shared->wake.notify_all();
        // One post is made per job, but a delivery takes the whole list, so a later post may find
        // it empty and do nothing.
        queue->post([this, shared] {
            if (shared->alive)
                deliverEnded();
        });
    });
}

void KVQConnectionQueueManager::deliverEnded()
{
    std::vector<std::pair<uint64_t, std::function<void()>>> ended;
    {
        std::lock_guard lock(mShared->mutex);
        // Swapped out so that the completions run without the mutex and may themselves start new
        // work, which takes it again.
        ended.swap(mShared->ended);
    }
    for (auto& [id, done] : ended)
    {
        finishThread(id);
        if (done)
            done();
    }
}

void KVQConnectionQueueManager::runInOrder(const std::string& lane, OrderedWork work, std::function<void()> done,
                                           bool oneAtATime)
{
    std::shared_ptr<Shared> shared = mShared;
    uint64_t ticket = 0;
    {
        std::lock_guard lock(shared->mutex);
        // The number is drawn in the caller, not in the worker, so the order of calls decides and
        // not the order in which threads get to run.
        ticket = shared->nextTicket++;
        shared->unsent[lane].insert(ticket);
    }
    const std::function<void()> sent = [shared, lane, ticket] {
        {
            std::lock_guard lock(shared->mutex);
            const auto found = shared->unsent.find(lane);
            // A second call finds its ticket gone and returns, so the work may report its request
            // and the wrapper can repeat that at the end.
            if (found == shared->unsent.end() || !found->second.erase(ticket))
                return;
            if (found->second.empty())
                shared->unsent.erase(found);
        }
        shared->wake.notify_all();
    };
    run(
        [shared, lane, ticket, sent, oneAtATime, work = std::move(work)](const std::atomic<bool>& stop) {
            {
                std::unique_lock lock(shared->mutex);
                // The smallest ticket goes first: with 4, 5 and 7 waiting, 5 starts once 4 is
                // erased, and 7 after 5. The set cannot be empty here, because this exchange's own
                // ticket stays in it until its own sent call.
                shared->wake.wait(lock, [&] { return stop.load() || *shared->unsent[lane].begin() == ticket; });
            }
            if (!stop)
                work(stop, oneAtATime ? std::function<void()>([] {}) : sent);
            // Frees the lane if the work never reported, was skipped by a stop, or was given the
            // callback that does nothing for one at a time.
            sent();
        },
        std::move(done));
}

bool KVQConnectionQueueManager::settle(const std::function<bool()>& finished, double seconds)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (;;)
    {
        deliverEnded();
        if (finished())
            return true;
        std::unique_lock lock(mShared->mutex);
        // False means the time ran out with nothing ended. Wake-ups for a sent request do not end
        // the wait, as the list is tested again each time.
        if (!mShared->wake.wait_until(lock, until, [&] { return !mShared->ended.empty(); }))
            break;
    }
    deliverEnded();
    return finished();
}

void KVQConnectionQueueManager::postAfter(double seconds, std::function<void()> task)
{
    std::shared_ptr<Shared> shared = mShared;
    Kestovar::Host::MainThreadQueue* queue = mSettings.mainQueue;
    if (seconds <= 0)
    {
        queue->post([shared, task = std::move(task)] {
            if (shared->alive)
                task();
        });
        return;
    }
    startThread([this, shared, queue, seconds, task = std::move(task)](uint64_t id) mutable {
        {
            std::unique_lock lock(shared->mutex);
            const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
            // True means the manager is stopping, so the task is dropped; false means the full
            // delay has passed.
            if (shared->wake.wait_until(lock, until, [&] { return shared->stop.load(); }))
                return;
        }
        queue->post([this, shared, id, task = std::move(task)] {
            if (!shared->alive)
                return;
            // Joined before the task runs, so runningThreads no longer counts this timer by then.
            finishThread(id);
            task();
        });
    });
}

size_t KVQConnectionQueueManager::runningThreads() const
{
    std::lock_guard lock(mThreadsMutex);
    return mThreads.size();
}

void KVQConnectionQueueManager::fetchStarted()
{
    std::lock_guard lock(mFetchMutex);
    ++mFetches;
}

void KVQConnectionQueueManager::fetchEnded()
{
    std::lock_guard lock(mFetchMutex);
    if (mFetches > 0)
        --mFetches;
}

int KVQConnectionQueueManager::fetchesInProgress() const
{
    std::lock_guard lock(mFetchMutex);
    return mFetches;
}

int KVQConnectionQueueManager::addFailureObserver(std::function<void()> observer)
{
    std::lock_guard lock(mObserversMutex);
    const int token = mNextObserver++;
    mFailureObservers.emplace(token, std::move(observer));
    return token;
}

void KVQConnectionQueueManager::removeFailureObserver(int token)
{
    std::lock_guard lock(mObserversMutex);
    mFailureObservers.erase(token);
}

// Calls a copy of the observers without the lock, so an observer may add or remove observers
// itself. One removed during the round is still called in that round.
void KVQConnectionQueueManager::postFailureNotification()
{
    std::vector<std::function<void()>> observers;
    {
        std::lock_guard lock(mObserversMutex);
        for (const auto& [token, observer] : mFailureObservers)
            observers.push_back(observer);
    }
    for (const auto& observer : observers)
        observer();
}

} // namespace Ondrel::Analytics

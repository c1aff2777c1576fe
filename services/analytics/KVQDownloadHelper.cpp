/*
 * Tracks how many exchanges are running and keeps two loops of HEAD requests going while they
 * last. Count changes and arriving data may come from worker threads, so they only update or read
 * fields under the data lock and post the state change to the main thread. There a reset arms a
 * timer, the timer starts the loops, and the end of the last exchange stops both. A generation
 * number retires old timers, and a cancel flag shared with each loop ends it.
 */
#include "KVQDownloadHelper.h"

#include "KVQConnectionQueueManager.h"
#include "assets/UrlTransfer.h"

#include <chrono>
#include <cstdlib>
#include <thread>

namespace Ondrel::Analytics
{

void KVQDownloadHelper::askForReset()
{
    mManager.postAfter(0, [this] { resetTrafficCheck(); });
}

void KVQDownloadHelper::incrementDownloadCount()
{
    bool reset = false;
    {
        std::lock_guard lock(mDataLock);
        // The conditions are read only when the count goes from 0 to 1 and hold for the whole run
        // of overlapping exchanges. If WiFi is lost before a second one joins, the check stays
        // enabled until the count has been back to 0.
        if (++mDownloadCount == 1)
            mEnabled = mSwitch && mSwitch() && !mProbeHost.empty() && mManager.networkStatus() == 2 &&
                       mSuspendCount.load() == 0;
        reset = mEnabled;
    }
    if (reset)
        askForReset();
}

void KVQDownloadHelper::decrementDownloadCount()
{
    bool stop = false;
    {
        std::lock_guard lock(mDataLock);
        if (mDownloadCount > 0)
            --mDownloadCount;
        stop = mDownloadCount == 0 && mEnabled;
    }
    if (stop)
        mManager.postAfter(0, [this] { stopTrafficCheck(); });
}

void KVQDownloadHelper::downloadReceivedData()
{
    bool reset = false;
    {
        std::lock_guard lock(mDataLock);
        reset = mEnabled;
    }
    if (reset)
        askForReset();
}

void KVQDownloadHelper::suspend()
{
    ++mSuspendCount;
}

void KVQDownloadHelper::resume()
{
    int count = mSuspendCount.load();
    // A failed exchange reloads the count, so resumes on several threads each take off one, and a
    // resume without a suspend leaves it at 0.
    while (count > 0 && !mSuspendCount.compare_exchange_weak(count, count - 1))
    {
    }
}

void KVQDownloadHelper::resetTrafficCheck()
{
    std::lock_guard lock(mDataLock);
    if (mState == Running)
        return;
    mState = Armed;
    // Each reset outdates the timers before it. Three resets within the delay give generations 1,
    // 2 and 3; the first two timers find 3 and return, and only the last starts the traffic.
    const unsigned generation = ++mTimerGeneration;
    mManager.postAfter(mStartDelay, [this, generation] {
        {
            std::lock_guard timerLock(mDataLock);
            if (generation != mTimerGeneration)
                return; // postponed or stopped
        }
        // Called after the inner scope has released the lock, because startTraffic takes the same
        // non-recursive mutex.
        startTraffic();
    });
}

void KVQDownloadHelper::stopTrafficCheck()
{
    std::lock_guard lock(mDataLock);
    if (mState == Idle)
        return;
    // Also retires a timer that is armed but has not fired. The loops hold their own reference to
    // their flag, so the list can be cleared before they have noticed it.
    ++mTimerGeneration;
    for (const auto& probe : mProbes)
        probe->store(true);
    mProbes.clear();
    mState = Idle;
}

void KVQDownloadHelper::startTraffic()
{
    std::lock_guard lock(mDataLock);
    if (mState == Running || mProbeHost.empty())
        return;
    mState = Running;
    for (int i = 0; i < 2; ++i)
    {
        auto cancelled = std::make_shared<std::atomic<bool>>(false);
        mProbes.push_back(cancelled);
        // The image number is from 1 to 10 (a random 37 gives 8) and is drawn once per loop, so a
        // loop asks for the same one on every pass.
        const std::string url = "https://" + mProbeHost + "/network/" + std::to_string(std::rand() % 10 + 1) + ".gif";
        const std::string caFile = mManager.settings().caFile;
        std::shared_ptr<std::atomic<int>> requests = mProbeRequests;
        // A plain pointer into this helper: the manager that owns it joins its threads before its
        // members are destroyed.
        std::atomic<int>* suspended = &mSuspendCount;
        mManager.run(
            [url, caFile, cancelled, requests, suspended](const std::atomic<bool>& stop) {
                using Clock = std::chrono::steady_clock;
                while (!stop.load() && !cancelled->load())
                {
                    const Clock::time_point start = Clock::now();
                    // While suspended the loop sends nothing but keeps napping, so it picks up
                    // again after a resume without a new start.
                    if (suspended->load() == 0)
                    {
                        Assets::UrlRequest request;
                        request.url = url;
                        request.method = "HEAD";
                        Assets::TransferOptions options;
                        options.caFile = caFile;
                        options.timeoutSeconds = 10;
                        Assets::TransferCallbacks callbacks;
                        callbacks.stop = [&] { return stop.load() || cancelled->load(); };
                        ++*requests;
                        Assets::performTransfer(request, options, callbacks);
                    }
                    // At most two passes a second, in short naps so a stop ends it soon.
                    while (Clock::now() - start < std::chrono::milliseconds(500) && !stop.load() && !cancelled->load())
                        std::this_thread::sleep_for(std::chrono::milliseconds(20));
                }
            },
            [] {});
    }
}

int KVQDownloadHelper::downloadCount() const
{
    std::lock_guard lock(mDataLock);
    return mDownloadCount;
}

int KVQDownloadHelper::helperState() const
{
    std::lock_guard lock(mDataLock);
    return mState;
}

bool KVQDownloadHelper::enabled() const
{
    std::lock_guard lock(mDataLock);
    return mEnabled;
}

} // namespace Ondrel::Analytics

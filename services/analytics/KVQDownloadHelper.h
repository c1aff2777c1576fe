#pragma once

// The traffic check: counts the analytics exchanges in progress and, while
// its switch is on (the stored default "kKVQDownloadHelperKey", which nothing
// in this system sets), the network is WiFi and it is not suspended, keeps
// two probe threads asking the probe host for small images while exchanges
// last. Without a probe host in the settings it never probes.
//
// States: 0 idle, 1 armed (the start timer runs; each further exchange
// postpones it), 2 running (probes out).

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace Ondrel::Analytics
{

class KVQConnectionQueueManager;

class KVQDownloadHelper
{
public:
    enum State
    {
        Idle = 0,
        Armed = 1,
        Running = 2,
    };

    explicit KVQDownloadHelper(KVQConnectionQueueManager& manager) : mManager(manager) {}

    // The stored switch, read when the count becomes 1; empty: off.
    void setSwitch(std::function<bool()> storedSwitch)
    {
        std::lock_guard lock(mDataLock);
        mSwitch = std::move(storedSwitch);
    }
    // The probe host ("host" or "host:port", asked over https); empty: no probes.
    void setProbeHost(std::string host) { mProbeHost = std::move(host); }
    // Seconds from the last reset until the probes start (5).
    void setStartDelay(double seconds) { mStartDelay = seconds; }

    // Any thread.
    void incrementDownloadCount();
    void decrementDownloadCount();
    void downloadReceivedData();
    void suspend();
    void resume();

    // Main thread.
    void resetTrafficCheck();
    void stopTrafficCheck();
    void startTraffic();

    int downloadCount() const;
    int helperState() const;
    bool enabled() const;
    int suspendCount() const { return mSuspendCount.load(); }
    // Probe requests made so far.
    int probeRequests() const { return mProbeRequests->load(); }

private:
    void askForReset();

    KVQConnectionQueueManager& mManager;
    std::function<bool()> mSwitch;
    std::string mProbeHost;
    double mStartDelay = 5.0;

    mutable std::mutex mDataLock;
    int mDownloadCount = 0;
    int mState = Idle;
    bool mEnabled = false;
    unsigned mTimerGeneration = 0;
    std::vector<std::shared_ptr<std::atomic<bool>>> mProbes;
    std::atomic<int> mSuspendCount{0};
    std::shared_ptr<std::atomic<int>> mProbeRequests = std::make_shared<std::atomic<int>>(0);
};

} // namespace Ondrel::Analytics

#pragma once

// What the transfer services need from their surroundings: the main-thread
// queue through which every delegate callback and notification is delivered,
// the network status, the response cache they may consult, and the
// certificates to trust.

#include <functional>
#include <mutex>
#include <string>

namespace Kestovar::Host
{
class MainThreadQueue;
}

namespace Ondrel::Assets
{

class EasyCache;

// Network status: 0 not reachable, 1 carrier data network, 2 WiFi.
enum NetworkStatus
{
    NetworkNotReachable = 0,
    NetworkReachableViaCarrier = 1,
    NetworkReachableViaWiFi = 2,
};

struct TransferEnvironment
{
    // Required: callbacks run when the owner drains it.
    Kestovar::Host::MainThreadQueue* mainQueue = nullptr;
    // The network status, asked on the thread that starts a transfer (the
    // main thread); empty means WiFi.
    std::function<int()> networkStatus;
    // The response cache the transfers consult; none in the games.
    EasyCache* sharedCache = nullptr;
    // Certificates to trust instead of the system's (tests); empty: the system's.
    std::string caFile;

    int status() const { return networkStatus ? networkStatus() : NetworkReachableViaWiFi; }
};

// A text the main thread may change while transfer threads read it (the
// copiers' user agent and application name).
class SharedText
{
public:
    explicit SharedText(std::string text) : mText(std::move(text)) {}
    std::string get() const
    {
        std::lock_guard lock(mMutex);
        return mText;
    }
    void set(std::string text)
    {
        std::lock_guard lock(mMutex);
        mText = std::move(text);
    }

private:
    mutable std::mutex mMutex;
    std::string mText;
};

} // namespace Ondrel::Assets

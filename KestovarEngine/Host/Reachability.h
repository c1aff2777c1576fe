#pragma once

// The network reachability monitor: one shared status (0 no connection, 1
// local network, 2 mobile data) and observers told when it changes. The local
// stand-in does not probe anything; the status is what the settings say
// (reachable through the local network by default, as a desktop is online;
// the setting "network_reachable" = 0 stands for a machine without a
// connection) and can be changed by the shell or a test. What needs a
// service still needs it configured: without one, a screen that finds the
// network reachable meets the service's own offline answer.

#include <functional>
#include <string>
#include <vector>

namespace Kestovar::Host
{

class Reachability
{
public:
    enum Status
    {
        NotReachable = 0,
        ReachableViaLocalNetwork = 1,
        ReachableViaMobileData = 2,
    };
    using Post = std::function<void(std::function<void()>)>;
    using Observer = std::function<void(int status)>;

    explicit Reachability(int status = NotReachable, Post post = {}) : mStatus(status), mPost(std::move(post)) {}

    int internetConnectionStatus() const { return mStatus; }
    void addObserver(Observer observer) { mObservers.push_back(std::move(observer)); }
    void setHostName(const std::string& host) { mHost = host; }
    const std::string& hostName() const { return mHost; }
    // Asks for the status once; the answer reaches the observers later.
    void requestRemoteHostStatus();
    // Changes the status; observers hear of it at once.
    void setStatus(int status);

private:
    void notify();

    int mStatus;
    Post mPost;
    std::string mHost;
    std::vector<Observer> mObservers;
};

} // namespace Kestovar::Host

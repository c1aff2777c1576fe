#pragma once

// Remote (push) notifications. This machine has no push service, so a
// registration always ends in the failure answer, delivered later on the main
// thread (through `post`), the way the platform reports a refused
// registration; no device token is ever produced.

#include <functional>
#include <string>

namespace Kestovar::Host
{

class PushNotifications
{
public:
    using Post = std::function<void(std::function<void()>)>;
    using TokenAnswer = std::function<void(const std::string& tokenBytes)>;
    using FailureAnswer = std::function<void(const std::string& error)>;

    explicit PushNotifications(Post post = {}) : mPost(std::move(post)) {}

    // `types`: the notification kinds asked for (a bit set). One of the two
    // answers follows; here it is always `failed`.
    void registerForRemoteNotifications(int types, TokenAnswer registered, FailureAnswer failed);
    void unregisterForRemoteNotifications();
    // The kinds the user allows in the system settings: none here.
    int enabledTypes() const { return 0; }

    int registrationRequests() const { return mRequests; }

private:
    Post mPost;
    int mRequests = 0;
};

} // namespace Kestovar::Host

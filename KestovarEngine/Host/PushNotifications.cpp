/*
 * Counts each registration request and answers it with a failure, posted when a poster was given
 * and otherwise before the call returns.
 */
#include "PushNotifications.h"

namespace Kestovar::Host
{

void PushNotifications::registerForRemoteNotifications(int types, TokenAnswer registered, FailureAnswer failed)
{
    (void)types;
    (void)registered;
    ++mRequests;
    // The callback moves into the task, which may outlive this call.
    auto answer = [failed = std::move(failed)] {
        if (failed)
            failed("remote notifications are not available on this machine");
    };
    if (mPost)
        mPost(std::move(answer));
    else
        answer();
}

void PushNotifications::unregisterForRemoteNotifications() {}

} // namespace Kestovar::Host

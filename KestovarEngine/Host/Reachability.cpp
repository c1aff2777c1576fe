/*
 * Hands the current status to the observers, at once or through the poster.
 */
#include "Reachability.h"

namespace Kestovar::Host
{

void Reachability::notify()
{
    const int status = mStatus;
    for (Observer& observer : mObservers)
    {
        if (observer)
            observer(status);
    }
}

void Reachability::requestRemoteHostStatus()
{
    // The status is read when the task runs, not when it was asked for.
    if (mPost)
        mPost([this] { notify(); });
    else
        notify();
}

void Reachability::setStatus(int status)
{
    mStatus = status;
    notify();
}

} // namespace Kestovar::Host

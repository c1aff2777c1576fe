/*
 * Keeps observers under increasing tokens and passes each posted notification to them in the order
 * they were added.
 */
#include "DownloadNotifications.h"

#include <vector>

namespace Ondrel::Assets
{

int DownloadNotificationCenter::addObserver(Observer observer)
{
    std::lock_guard lock(mMutex);
    mObservers[mNext] = std::move(observer);
    return mNext++;
}

void DownloadNotificationCenter::removeObserver(int token)
{
    std::lock_guard lock(mMutex);
    mObservers.erase(token);
}

void DownloadNotificationCenter::post(const DownloadNotification& notification)
{
    // Copied so that an observer may add or remove observers while being told, without locking
    // mMutex twice.
    std::vector<Observer> observers;
    {
        std::lock_guard lock(mMutex);
        for (const auto& [token, observer] : mObservers)
            observers.push_back(observer);
    }
    for (const Observer& observer : observers)
        observer(notification);
}

} // namespace Ondrel::Assets

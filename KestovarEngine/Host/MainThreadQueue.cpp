/*
 * Takes the whole batch under the lock but runs it unlocked, so a task can itself post without
 * deadlock.
 */
#include "MainThreadQueue.h"

namespace Kestovar::Host
{

void MainThreadQueue::post(Task task)
{
    // Calling an empty function in drain() would throw.
    if (!task)
        return;
    std::lock_guard<std::mutex> lock(mMutex);
    mTasks.push_back(std::move(task));
}

int MainThreadQueue::drain()
{
    std::vector<Task> tasks;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        tasks.swap(mTasks);
    }
    for (Task& task : tasks)
    {
        task();
    }
    return static_cast<int>(tasks.size());
}

bool MainThreadQueue::empty() const
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mTasks.empty();
}

} // namespace Kestovar::Host

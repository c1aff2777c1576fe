#pragma once

// Answers that arrive "later": platform callbacks, completions of the local
// service stand-ins and results of worker threads are posted here and run on
// the game loop's thread when the shell drains the queue, once per frame
// before the frame's update. Posting is safe from any thread.

#include <functional>
#include <mutex>
#include <vector>

namespace Kestovar::Host
{

class MainThreadQueue
{
public:
    using Task = std::function<void()>;

    void post(Task task);

    // Runs every task posted before the call, in posting order. Tasks posted
    // while draining run at the next drain. Returns how many ran.
    int drain();

    bool empty() const;

private:
    mutable std::mutex mMutex;
    std::vector<Task> mTasks;
};

} // namespace Kestovar::Host

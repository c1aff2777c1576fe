#pragma once

// What the asset library's tests share: running the main-thread queue until
// something has happened.

#include "MainThreadQueue.h"

#include <chrono>
#include <functional>
#include <thread>

namespace Ondrel::Assets::Testing
{

// Drains the queue (as the game loop does each frame) until `done` holds or
// the time runs out; returns `done()`.
inline bool pumpUntil(Kestovar::Host::MainThreadQueue& queue, const std::function<bool()>& done,
                      std::chrono::milliseconds limit = std::chrono::seconds(20))
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end)
    {
        queue.drain();
        if (done())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    queue.drain();
    return done();
}

} // namespace Ondrel::Assets::Testing

/*
 * Keeps repeating callbacks in step with a shared tick count, and supplies two clocks that are
 * read independently of those ticks.
 */
#include "DisplayLink.h"

#include <time.h>
#include <vector>

namespace Kestovar::Host
{

int RunLoop::addDisplayLink(Target target, int frameInterval)
{
    const int id = mNextId++;
    Link link;
    link.target = std::move(target);
    link.interval = frameInterval < 1 ? 1 : frameInterval;
    link.added = mTicks;
    mLinks.emplace(id, std::move(link));
    return id;
}

void RunLoop::invalidate(int link)
{
    mLinks.erase(link);
}

int RunLoop::frameInterval(int link) const
{
    auto found = mLinks.find(link);
    return found == mLinks.end() ? 0 : found->second.interval;
}

void RunLoop::tick()
{
    ++mTicks;
    // Due ids are gathered first because a target may add or invalidate links, which would disturb
    // a walk over the map.
    std::vector<int> due;
    for (const auto& [id, link] : mLinks)
    {
        // Counted from when the link was added: with interval 2, one added at tick 5 fires at 7, 9
        // and 11.
        if ((mTicks - link.added) % static_cast<uint64_t>(link.interval) == 0)
            due.push_back(id);
    }
    for (int id : due)
    {
        auto found = mLinks.find(id);
        if (found == mLinks.end())
            continue; // invalidated by an earlier target of this tick
        // A copy, so a target that invalidates its own link does not destroy the function being
        // run.
        Target target = found->second.target;
        if (target)
            target();
    }
}

uint64_t SystemFrameClock::now()
{
    timespec time{};
    clock_gettime(CLOCK_MONOTONIC, &time);
    return static_cast<uint64_t>(time.tv_sec) * 1000000000ull + static_cast<uint64_t>(time.tv_nsec);
}

uint64_t FixedStepFrameClock::now()
{
    mTime += mStep;
    return mTime;
}

} // namespace Kestovar::Host

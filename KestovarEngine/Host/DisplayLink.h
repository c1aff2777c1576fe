#pragma once

// The display refresh and the frame timers that ride on it. A run loop ticks
// once per display refresh (60 a second); a display link added to it calls
// its target on every `frameInterval`-th tick. The shell's main loop decides
// when a tick happens: paced by the real clock (a window, or a headless run
// that keeps real time) or as fast as possible (fixed-step runs).
//
// The clock the game measures frames by is separate (FrameClock): the real
// monotonic clock, or one that advances by a fixed step at every frame so a
// scripted run gives the same frames every time.

#include <cstdint>
#include <functional>
#include <map>

namespace Kestovar::Host
{

constexpr int kDisplayRefreshesPerSecond = 60;

class RunLoop
{
public:
    using Target = std::function<void()>;

    // Adds a display link; answers its id (never 0). An interval below 1
    // counts as 1.
    int addDisplayLink(Target target, int frameInterval);
    // Removes the link; it is not called again, even during the current tick.
    void invalidate(int link);
    bool isValid(int link) const { return mLinks.count(link) != 0; }
    int frameInterval(int link) const;
    size_t linkCount() const { return mLinks.size(); }

    // One display refresh: calls every link whose interval is due.
    void tick();
    uint64_t ticks() const { return mTicks; }

private:
    struct Link
    {
        Target target;
        int interval = 1;
        uint64_t added = 0; // the tick count when it was added
    };

    std::map<int, Link> mLinks;
    int mNextId = 1;
    uint64_t mTicks = 0;
};

// Where frame times come from, in nanoseconds.
class FrameClock
{
public:
    virtual ~FrameClock() = default;
    virtual uint64_t now() = 0;
};

// CLOCK_MONOTONIC.
class SystemFrameClock : public FrameClock
{
public:
    uint64_t now() override;
};

// Starts at an hour (so a frame measured from "no previous frame" is long)
// and moves on by `step` nanoseconds at each reading.
class FixedStepFrameClock : public FrameClock
{
public:
    explicit FixedStepFrameClock(uint64_t step) : mStep(step) {}
    uint64_t now() override;

private:
    uint64_t mStep;
    uint64_t mTime = 3600ull * 1000000000ull;
};

} // namespace Kestovar::Host

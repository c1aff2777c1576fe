#pragma once

// A pass over a long list spread over frames: a slice of entries now and a
// slice on each later frame, through the main-thread queue, so that no frame
// waits on the whole list. A list no longer than a slice is done at once,
// within the call that starts it. Main thread only.

#include <cstddef>
#include <functional>
#include <memory>

namespace Kestovar::Host
{
class MainThreadQueue;
}

namespace Ondrel::Assets
{

class SlicedPass
{
public:
    // Entries one frame works through.
    static constexpr size_t kEntriesPerFrame = 100;

    // `queue` runs the later slices; without one a pass is done at once.
    explicit SlicedPass(Kestovar::Host::MainThreadQueue* queue) : mQueue(queue) {}
    // Nothing more of a pass under way runs.
    ~SlicedPass() = default;
    SlicedPass(const SlicedPass&) = delete;
    SlicedPass& operator=(const SlicedPass&) = delete;

    // Calls `step` for 0 .. count - 1 in order, then `done`. A pass under
    // way is finished first, at once (with any pass its end starts), so that
    // passes keep their order. `done` may start the next pass; `step` may not.
    void start(size_t count, std::function<void(size_t)> step, std::function<void()> done);
    // Does the rest of the pass under way now, and of any pass its end starts.
    void finishNow();
    // Drops the pass under way: neither its steps nor its end run.
    void stop() { mState.reset(); }
    bool running() const { return mState != nullptr; }

private:
    struct State
    {
        size_t next = 0;
        size_t count = 0;
        std::function<void(size_t)> step;
        std::function<void()> done;
    };
    // One slice of `state`, or all of it; the next slice is posted.
    void run(const std::shared_ptr<State>& state, bool all);

    Kestovar::Host::MainThreadQueue* mQueue;
    std::shared_ptr<State> mState;
};

} // namespace Ondrel::Assets

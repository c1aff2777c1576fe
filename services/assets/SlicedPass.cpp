/*
 * Runs a step for each index below a count, then a completion call. With a queue, each slice posts
 * the next one; without one, the whole pass runs inside start. Starting a pass first completes the
 * one under way.
 */
#include "SlicedPass.h"

#include "MainThreadQueue.h"

#include <algorithm>
#include <utility>

namespace Ondrel::Assets
{

void SlicedPass::start(size_t count, std::function<void(size_t)> step, std::function<void()> done)
{
    finishNow();
    auto state = std::make_shared<State>();
    state->count = count;
    state->step = std::move(step);
    state->done = std::move(done);
    mState = state;
    run(state, !mQueue);
}

void SlicedPass::finishNow()
{
    // Loops because a completion call may itself start another pass.
    while (mState)
    {
        const std::shared_ptr<State> state = mState;
        run(state, true);
    }
}

void SlicedPass::run(const std::shared_ptr<State>& state, bool all)
{
    const size_t end = all ? state->count : std::min(state->count, state->next + kEntriesPerFrame);
    while (state->next < end)
        state->step(state->next++);
    if (state->next < state->count)
    {
        mQueue->post([this, weak = std::weak_ptr<State>(state)] {
            // A pass finished at once, or its owner gone, has nothing left.
            const std::shared_ptr<State> pending = weak.lock();
            if (pending && pending == mState)
                run(pending, false);
        });
        return;
    }
    // Cleared before done runs, so that done can start a new pass without finishNow meeting this
    // one again.
    if (mState == state)
        mState.reset();
    const std::function<void()> done = std::move(state->done);
    if (done)
        done();
}

} // namespace Ondrel::Assets

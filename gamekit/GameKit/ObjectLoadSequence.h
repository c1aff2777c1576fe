#pragma once

namespace GameKit
{

// The count that ends an object's load exactly once. The load holds one
// count for its definition file from the start; the sprites the file names
// add theirs before any of them is asked for, so a sprite that answers at
// once cannot end the load early, and the end comes after the file and
// every sprite. A load that fails ends at once, also exactly once, and later
// answers change nothing.
struct ObjectLoadSequence
{
    enum LoadState
    {
        LOAD_NOT_STARTED = 0,
        LOAD_PENDING = 1,
        LOAD_FINISHED = 2,
        LOAD_FAILED = 3
    };

    int mPendingLoads = 0;
    LoadState mLoadState = LOAD_NOT_STARTED;

    bool isLoadPending() const { return mLoadState == LOAD_PENDING; }

    // The load starts, holding the count of the definition file.
    void beginLoad()
    {
        mLoadState = LOAD_PENDING;
        mPendingLoads = 1;
    }

    // Loads started on the way (sprites), counted before they are asked for.
    void addLoads(int count) { mPendingLoads += count; }

    // One load answered; true when it was the last one, and the caller ends
    // the load.
    bool loadAnswered()
    {
        if (mLoadState != LOAD_PENDING || mPendingLoads <= 0)
        {
            return false;
        }
        return --mPendingLoads == 0;
    }

    // Ends the load; true only the first time.
    bool endLoad(bool success)
    {
        if (mLoadState != LOAD_PENDING)
        {
            return false;
        }
        mLoadState = success ? LOAD_FINISHED : LOAD_FAILED;
        mPendingLoads = 0;
        return true;
    }
};

} // namespace GameKit

#pragma once

#include "Utilities/Assert.h"
#include "Utilities/Logger.h"

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

namespace Kestovar
{

// The slot bookkeeping every particle pool shares: a fixed vector of records,
// the free slots (handed out most-recently-freed first), the highest slot
// handed out and the number of live particles. A particle keeps its slot while
// it lives; loops run over slots 0 through mHighestIndex and skip dead slots.
// The pool fills a taken record itself and decides what else a slot carries.
//
// `Index` is the type of mHighestIndex. A signed one starts at -1 (no slot
// handed out yet), an unsigned one at 0. Once a slot has been handed out the
// highest index never drops below 0.
template <class P, class Index>
class ParticleSlots
{
public:
    static constexpr Index NoHighestIndex = std::is_signed_v<Index> ? Index(-1) : Index(0);

    std::vector<P> mParticles;
    // Free slots; the back is handed out next.
    std::vector<int> mFreeIndices;
    Index mHighestIndex = NoHighestIndex;
    int32_t mLiveCount = 0;
    uint32_t mCapacity = 0;

protected:
    ParticleSlots() = default;
    explicit ParticleSlots(unsigned count) { resetSlots(count); }
    ~ParticleSlots() = default;
    ParticleSlots(const ParticleSlots&) = delete;
    ParticleSlots& operator=(const ParticleSlots&) = delete;

    // `count` default records, all free, handed out in ascending order.
    void resetSlots(unsigned count)
    {
        mParticles.assign(count, P());
        mFreeIndices = freshFreeList(count);
        mHighestIndex = NoHighestIndex;
        mLiveCount = 0;
        mCapacity = count;
    }

    // Takes the next free slot and counts it as live; the caller fills the
    // record (marking it alive). With no free slot, logs "No more free
    // particles!!!", sets index to -1 and returns null.
    P* takeSlot(int& index)
    {
        if (mFreeIndices.empty())
        {
            Logger::printf("Kestovar", Logger::Info, "No more free particles!!!\n");
            index = -1;
            return nullptr;
        }
        const int slot = mFreeIndices.back();
        mFreeIndices.pop_back();
        ++mLiveCount;
        if (static_cast<Index>(slot) > mHighestIndex)
        {
            mHighestIndex = static_cast<Index>(slot);
        }
        index = slot;
        return &mParticles[static_cast<std::size_t>(slot)];
    }

    // Frees a live slot and lowers the highest index past dead slots when
    // it was the highest. False, with no effect, for a dead slot.
    bool releaseSlot(int index)
    {
        KESTOVAR_ASSERT(index >= 0 && static_cast<std::size_t>(index) < mParticles.size(), "slot outside the pool");
        P& p = mParticles[static_cast<std::size_t>(index)];
        if (!p.alive)
        {
            return false;
        }
        p.alive = false;
        --mLiveCount;
        mFreeIndices.push_back(index);
        if (static_cast<Index>(index) == mHighestIndex && index != 0)
        {
            Index h = mHighestIndex - 1;
            while (h > 0 && !mParticles[static_cast<std::size_t>(h)].alive)
            {
                --h;
            }
            mHighestIndex = h;
        }
        return true;
    }

private:
    // Free list of a fresh pool of `count` slots: slot 0 is handed out first.
    static std::vector<int> freshFreeList(unsigned count)
    {
        std::vector<int> free;
        free.reserve(count);
        for (unsigned i = count; i > 0; --i)
        {
            free.push_back(static_cast<int>(i - 1));
        }
        return free;
    }
};

} // namespace Kestovar

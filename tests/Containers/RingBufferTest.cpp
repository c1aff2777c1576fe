/*
 * Tests a fixed-capacity ring that overwrites its oldest element when full. The checks read mHead,
 * mCount and mData directly, and newestFirst turns them into a plain list so that contents can be
 * compared wherever the head happens to be.
 */
#include "Containers/RingBuffer.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Kestovar;

namespace
{

// Elements from the newest back to the oldest.
template <typename T>
std::vector<T> newestFirst(const RingBuffer<T>& ring)
{
    std::vector<T> out;
    // mHead is the slot of the newest element, so the walk starts there and steps backwards, going
    // from slot 0 to the last slot.
    int index = ring.mHead;
    for (int i = 0; i < ring.mCount; ++i)
    {
        out.push_back(ring.mData[index]);
        index = index == 0 ? ring.mCapacity - 1 : index - 1;
    }
    return out;
}

TEST(RingBuffer, PushWrapsAndOverwritesTheOldest)
{
    RingBuffer<int> ring(3);
    EXPECT_EQ(ring.mCount, 0);
    EXPECT_EQ(ring.mHead, 0);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(ring.mData[i], 0);
    }

    // The head advances before the write, so the first element lands in slot 1, not slot 0.
    ring.push(1);
    EXPECT_EQ(ring.mHead, 1);
    EXPECT_EQ(ring.mData[1], 1);

    for (int v : {2, 3, 4})
    {
        ring.push(v);
    }
    // With three slots, 2 goes to slot 2, 3 wraps to slot 0, and 4 returns to slot 1, replacing
    // the 1.
    EXPECT_EQ(ring.mHead, 1);
    EXPECT_EQ(ring.mCount, 3);
    EXPECT_EQ(newestFirst(ring), (std::vector<int>{4, 3, 2}));

    RingBuffer<int> single(1);
    single.push(7);
    single.push(8);
    EXPECT_EQ(single.mHead, 0);
    EXPECT_EQ(single.mCount, 1);
    EXPECT_EQ(single.mData[0], 8);
}

TEST(RingBuffer, SetCapacityEmptiesAndEmptyRingsIgnorePushes)
{
    RingBuffer<int> ring(2);
    ring.push(5);
    ring.setCapacity(4);
    EXPECT_EQ(ring.mCapacity, 4);
    EXPECT_EQ(ring.mHead, 0);
    EXPECT_EQ(ring.mCount, 0);
    ring.push(6);
    EXPECT_EQ(newestFirst(ring), std::vector<int>{6});

    RingBuffer<int> none;
    none.push(1);
    EXPECT_EQ(none.mCount, 0);
    // A negative capacity is stored as 0.
    none.setCapacity(-3);
    none.push(1);
    EXPECT_EQ(none.mCapacity, 0);
    EXPECT_EQ(none.mCount, 0);
}

TEST(RingBuffer, CopiesOwnTheirStorage)
{
    RingBuffer<int> ring(3);
    ring.push(1);
    ring.push(2);
    RingBuffer<int> copy(ring);
    copy.push(3);
    EXPECT_EQ(newestFirst(ring), (std::vector<int>{2, 1}));
    EXPECT_EQ(newestFirst(copy), (std::vector<int>{3, 2, 1}));

    RingBuffer<int> assigned(1);
    assigned = copy;
    EXPECT_EQ(newestFirst(assigned), (std::vector<int>{3, 2, 1}));

    RingBuffer<int> moved(std::move(assigned));
    EXPECT_EQ(newestFirst(moved), (std::vector<int>{3, 2, 1}));
    EXPECT_EQ(assigned.mData, nullptr);
    assigned.push(9); // a moved-from ring stays usable
    EXPECT_EQ(assigned.mCount, 0);
}

} // namespace

#pragma once

#include <algorithm>

namespace Kestovar
{

// Fixed-capacity ring. The newest element sits at mHead, the one before it at
// mHead - 1 (wrapping from 0 to mCapacity - 1), and so on for mCount
// elements. Once full, each push overwrites the oldest element.
template <typename T>
class RingBuffer
{
public:
    T* mData = nullptr;
    int mCapacity = 0;
    int mHead = 0;
    int mCount = 0;

    RingBuffer() = default;
    // Zero-initialised elements; the first push lands at index 1 (index 0
    // when the capacity is 1).
    explicit RingBuffer(int capacity) { allocate(capacity); }
    ~RingBuffer() { delete[] mData; }

    RingBuffer(const RingBuffer& other) { copyFrom(other); }
    RingBuffer& operator=(const RingBuffer& other)
    {
        if (this != &other)
        {
            delete[] mData;
            mData = nullptr;
            copyFrom(other);
        }
        return *this;
    }
    RingBuffer(RingBuffer&& other) noexcept { takeFrom(other); }
    RingBuffer& operator=(RingBuffer&& other) noexcept
    {
        if (this != &other)
        {
            delete[] mData;
            takeFrom(other);
        }
        return *this;
    }

    // Replaces the storage and empties the ring.
    void setCapacity(int capacity)
    {
        delete[] mData;
        mData = nullptr;
        allocate(capacity);
    }

    void push(const T& element)
    {
        if (mCapacity <= 0)
        {
            return;
        }
        mHead = mHead + 1 >= mCapacity ? 0 : mHead + 1;
        mData[mHead] = element;
        if (mCount < mCapacity)
        {
            ++mCount;
        }
    }

private:
    void allocate(int capacity)
    {
        mCapacity = std::max(capacity, 0);
        mData = mCapacity > 0 ? new T[mCapacity]() : nullptr;
        mHead = 0;
        mCount = 0;
    }
    void copyFrom(const RingBuffer& other)
    {
        allocate(other.mCapacity);
        std::copy(other.mData, other.mData + mCapacity, mData);
        mHead = other.mHead;
        mCount = other.mCount;
    }
    void takeFrom(RingBuffer& other)
    {
        mData = other.mData;
        mCapacity = other.mCapacity;
        mHead = other.mHead;
        mCount = other.mCount;
        other.mData = nullptr;
        other.mCapacity = other.mHead = other.mCount = 0;
    }
};

} // namespace Kestovar

#pragma once

#include "Utilities/Assert.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <utility>
#include <vector>

namespace Kestovar
{

// Small growable array of plain data, copied bytewise. Its byte form is a
// 32-bit element count followed by the elements as they lie in memory.
template <typename T>
class DynamicArray
{
    static_assert(std::is_trivially_copyable_v<T>, "DynamicArray holds plain data only");

public:
    uint32_t mSize = 0;
    uint32_t mCapacity = 0;
    T* mData = nullptr;

    DynamicArray() { allocate(4); }
    ~DynamicArray() { delete[] mData; }

    DynamicArray(const DynamicArray& other)
    {
        allocate(other.mCapacity);
        copyElements(mData, other.mData, other.mSize);
        mSize = other.mSize;
    }
    DynamicArray& operator=(const DynamicArray& other)
    {
        if (this != &other)
        {
            T* block = new T[blockSize(other.mCapacity)]();
            copyElements(block, other.mData, other.mSize);
            delete[] mData;
            mData = block;
            mCapacity = other.mCapacity;
            mSize = other.mSize;
        }
        return *this;
    }
    DynamicArray(DynamicArray&& other) noexcept { swap(other); }
    DynamicArray& operator=(DynamicArray&& other) noexcept
    {
        swap(other);
        return *this;
    }

    uint32_t size() const { return mSize; }

    // Appending to a full array doubles its capacity.
    void append(const T& element)
    {
        if (mSize + 1 > mCapacity)
        {
            KESTOVAR_ASSERT(mCapacity < 0x80000000u, "DynamicArray capacity overflow");
            // An array read with no elements has no slots; it starts again at 4.
            reallocate(mCapacity == 0 ? 4 : mCapacity * 2);
        }
        mData[mSize++] = element;
    }

    T& operator[](uint32_t index)
    {
        KESTOVAR_ASSERT(mData != nullptr && index < mSize, "DynamicArray index out of range");
        return mData[index];
    }
    const T& operator[](uint32_t index) const
    {
        KESTOVAR_ASSERT(mData != nullptr && index < mSize, "DynamicArray index out of range");
        return mData[index];
    }

    // Shrinking lowers the size; growing allocates exactly `size` slots and
    // zero-fills the new elements.
    void resize(uint32_t size)
    {
        if (size > mSize)
        {
            reallocate(size);
            std::memset(static_cast<void*>(mData + mSize), 0, sizeof(T) * (size - mSize));
        }
        mSize = size;
    }

    T* begin() { return mData; }
    T* end() { return mData + mSize; }
    const T* begin() const { return mData; }
    const T* end() const { return mData + mSize; }

    // Replaces the contents with the array stored at `offset` in the buffer
    // and moves `offset` past it. When the count or the elements run past
    // `length`, nothing changes and the result is false; the caller, which
    // knows the file, reports it.
    bool readFromBytes(const uint8_t* buffer, size_t length, size_t& offset)
    {
        if (buffer == nullptr || offset > length || length - offset < sizeof(uint32_t))
        {
            return false;
        }
        uint32_t count = 0;
        std::memcpy(&count, buffer + offset, sizeof(count));
        const size_t remaining = length - offset - sizeof(uint32_t);
        if (count > remaining / sizeof(T))
        {
            return false;
        }
        T* block = new T[blockSize(count)]();
        if (count > 0)
        {
            std::memcpy(static_cast<void*>(block), buffer + offset + sizeof(uint32_t), sizeof(T) * count);
        }
        delete[] mData;
        mData = block;
        mCapacity = count;
        mSize = count;
        offset += sizeof(uint32_t) + sizeof(T) * static_cast<size_t>(count);
        return true;
    }

    // Appends the byte form (count, then the elements) to `out`.
    void writeToBytes(std::vector<uint8_t>& out) const
    {
        const size_t start = out.size();
        out.resize(start + sizeof(uint32_t) + sizeof(T) * static_cast<size_t>(mSize));
        std::memcpy(out.data() + start, &mSize, sizeof(uint32_t));
        if (mSize > 0)
        {
            std::memcpy(out.data() + start + sizeof(uint32_t), static_cast<const void*>(mData), sizeof(T) * mSize);
        }
    }

private:
    // An array with no slots still owns a block, so mData is never null.
    static size_t blockSize(uint32_t capacity) { return capacity == 0 ? 1 : capacity; }

    static void copyElements(T* to, const T* from, uint32_t count)
    {
        if (count > 0)
        {
            std::memcpy(static_cast<void*>(to), static_cast<const void*>(from), sizeof(T) * count);
        }
    }

    void allocate(uint32_t capacity)
    {
        mData = new T[blockSize(capacity)]();
        mCapacity = capacity;
        mSize = 0;
    }

    void reallocate(uint32_t capacity)
    {
        T* block = new T[blockSize(capacity)]();
        copyElements(block, mData, mSize < capacity ? mSize : capacity);
        delete[] mData;
        mData = block;
        mCapacity = capacity;
    }

    void swap(DynamicArray& other) noexcept
    {
        std::swap(mSize, other.mSize);
        std::swap(mCapacity, other.mCapacity);
        std::swap(mData, other.mData);
    }
};

} // namespace Kestovar

/*
 * Exercises a growable array through its growth rules, its copies and moves, and its byte form, a
 * 32-bit element count followed by the raw elements. The read tests feed hand-built buffers to
 * readFromBytes, which takes an offset by reference and moves it past what it consumed. The round
 * trip then checks that writeToBytes produces the same layout for a struct element.
 */
#include "Containers/DynamicArray.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace Kestovar;

namespace
{

// Six 32-bit words, the shape of a curve key.
struct Key
{
    float position;
    float value;
    float tangentIn;
    float tangentOut;
    int32_t continuity;
    int32_t spare;
};

// The count is written as given and is not derived from words, so a test can build a buffer whose
// count disagrees with its contents.
std::vector<uint8_t> bytesOf(uint32_t count, const std::vector<uint32_t>& words)
{
    std::vector<uint8_t> out(4 + words.size() * 4);
    std::memcpy(out.data(), &count, 4);
    if (!words.empty())
    {
        std::memcpy(out.data() + 4, words.data(), words.size() * 4);
    }
    return out;
}

TEST(DynamicArray, AppendDoublesAndResizeZeroFills)
{
    DynamicArray<int> array;
    EXPECT_EQ(array.size(), 0u);
    EXPECT_EQ(array.mCapacity, 4u);
    // The first four values fill the initial capacity of 4, and the fifth append doubles it to 8.
    for (int i = 0; i < 5; ++i)
    {
        array.append(i * 10);
    }
    EXPECT_EQ(array.mCapacity, 8u);
    EXPECT_EQ(array.size(), 5u);
    EXPECT_EQ(array[4], 40);

    array.resize(2);
    EXPECT_EQ(array.size(), 2u);
    EXPECT_EQ(array.mCapacity, 8u);
    // Growing from 2 to 6 sets the capacity to exactly 6, though 8 slots were there before. The
    // dropped values 20, 30 and 40 must not reappear in the new elements.
    array.resize(6);
    EXPECT_EQ(array.mCapacity, 6u);
    EXPECT_EQ(std::vector<int>(array.begin(), array.end()), (std::vector<int>{0, 10, 0, 0, 0, 0}));

    DynamicArray<int> copy(array);
    copy[0] = 99;
    EXPECT_EQ(array[0], 0);
    DynamicArray<int> moved(std::move(copy));
    EXPECT_EQ(moved[0], 99);
    copy.append(1); // a moved-from array stays usable
    EXPECT_EQ(copy[0], 1);
}

TEST(DynamicArray, ReadsFromBytesWithinTheBuffer)
{
    struct Case
    {
        const char* name;
        std::vector<uint8_t> bytes;
        size_t offset;
        bool ok;
        std::vector<uint32_t> elements;
    };
    std::vector<uint8_t> prefixed = {0xAA, 0xBB};
    const auto body = bytesOf(2, {7, 8});
    prefixed.insert(prefixed.end(), body.begin(), body.end());
    prefixed.push_back(0xCC); // trailing byte left for the caller

    // The failing rows each break one bound. Count 3 needs 12 bytes where only 8 follow, and
    // 0xFFFFFFFF times 4 would wrap in 32-bit arithmetic. Offset 9 lies beyond an 8-byte buffer,
    // where an unsigned size minus offset would wrap too.
    const Case cases[] = {
        {"three elements", bytesOf(3, {1, 2, 3}), 0, true, {1, 2, 3}},
        {"at an offset", prefixed, 2, true, {7, 8}},
        {"empty", bytesOf(0, {}), 0, true, {}},
        {"one element short", bytesOf(3, {1, 2}), 0, false, {}},
        {"count past the end", bytesOf(0xFFFFFFFFu, {1}), 0, false, {}},
        {"count cut off", {1, 0, 0}, 0, false, {}},
        {"offset past the end", bytesOf(1, {5}), 9, false, {}},
        {"no room after the offset", bytesOf(1, {5}), 8, false, {}},
    };
    for (const auto& c : cases)
    {
        DynamicArray<uint32_t> array;
        // The 42 shows whether a read replaced the old contents or left them alone.
        array.append(42);
        size_t offset = c.offset;
        EXPECT_EQ(array.readFromBytes(c.bytes.data(), c.bytes.size(), offset), c.ok) << c.name;
        if (c.ok)
        {
            // For the prefixed buffer this is 2 + 4 + 8 = 14, which stops just before the trailing
            // 0xCC.
            EXPECT_EQ(offset, c.offset + 4 + 4 * c.elements.size()) << c.name;
            EXPECT_EQ(std::vector<uint32_t>(array.begin(), array.end()), c.elements) << c.name;
            EXPECT_EQ(array.mCapacity, c.elements.size()) << c.name;
        }
        else
        {
            // A failed read leaves both the array and the offset alone.
            EXPECT_EQ(offset, c.offset) << c.name;
            EXPECT_EQ(std::vector<uint32_t>(array.begin(), array.end()), std::vector<uint32_t>{42}) << c.name;
        }
    }

    // An array read with no elements can still grow.
    const auto empty = bytesOf(0, {});
    // The capacity is 0 after this read, and doubling alone would never get it off zero.
    DynamicArray<uint32_t> array;
    size_t offset = 0;
    ASSERT_TRUE(array.readFromBytes(empty.data(), empty.size(), offset));
    for (uint32_t i = 0; i < 9; ++i)
    {
        array.append(i);
    }
    EXPECT_EQ(array.size(), 9u);
    EXPECT_EQ(array[8], 8u);
}

TEST(DynamicArray, ByteFormRoundTrips)
{
    DynamicArray<Key> keys;
    keys.append({0.0f, 1.5f, -2.0f, 3.0f, 1, 0});
    keys.append({2.5f, -1.0f, 0.25f, 0.0f, 0, 7});

    // The byte already present must survive, because writing appends to the vector; reading
    // therefore starts at offset 1.
    std::vector<uint8_t> bytes = {0xEE};
    keys.writeToBytes(bytes);
    ASSERT_EQ(bytes.size(), 1u + 4u + 2u * 24u);

    DynamicArray<Key> read;
    size_t offset = 1;
    ASSERT_TRUE(read.readFromBytes(bytes.data(), bytes.size(), offset));
    EXPECT_EQ(offset, bytes.size());
    ASSERT_EQ(read.size(), 2u);
    // Comparing raw memory works because Key is six 4-byte fields with no padding, 24 bytes in
    // all.
    EXPECT_EQ(std::memcmp(&read[0], &keys[0], sizeof(Key) * 2), 0);
}

TEST(DynamicArrayDeathTest, IndexPastTheSizeIsAnInvariantBreak)
{
    DynamicArray<int> array;
    array.append(1);
    // Index 1 lies within the allocated capacity of 4, so the check has to be against the size.
    EXPECT_DEATH(array[1], "index out of range");
}

} // namespace

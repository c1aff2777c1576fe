/*
 * Checks that a seed fixes the whole number sequence, that the global source is one shared object,
 * and that the derived draws stay in their bounds. A helper collects runs of raw next() values so
 * that two sequences compare as vectors. Each generator starts from a fixed seed, so the
 * statistical limits give the same outcome on every run.
 */
#include "Utilities/Random.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <vector>

using Kestovar::Random;

namespace
{

std::vector<int> draws(Random& random, int count)
{
    std::vector<int> out;
    for (int i = 0; i < count; ++i)
    {
        out.push_back(random.next());
    }
    return out;
}

} // namespace

TEST(RandomTest, ASeedGivesTheSameSequenceEveryTime)
{
    Random a(42);
    Random b(42);
    Random c(43);
    const std::vector<int> first = draws(a, 64);
    EXPECT_EQ(first, draws(b, 64));
    EXPECT_NE(first, draws(c, 64));

    // Seeding again starts the sequence over, whatever was drawn since.
    a.setSeed(42);
    EXPECT_EQ(first, draws(a, 64));
}

TEST(RandomTest, TheGlobalSourceIsOneSharedSequence)
{
    Random::global().setSeed(7);
    const std::vector<int> first = draws(Random::global(), 16);
    Random::global().setSeed(7);
    Random local(7);
    EXPECT_EQ(first, draws(local, 16));
    EXPECT_EQ(&Random::global(), &Random::global());
}

TEST(RandomTest, DrawsStayInTheirRanges)
{
    Random random(2024);
    std::set<int> belowSeven;
    int highBit = 0;
    for (int i = 0; i < 20000; ++i)
    {
        const int n = random.next();
        ASSERT_GE(n, 0);
        ASSERT_LE(n, Random::MAX);
        // Gathers bit 30, the top bit of a 31-bit value, over the whole run. It stays 0 if no draw
        // ever reaches the upper half of the range.
        highBit |= n & 0x40000000;

        const int b = random.below(7);
        ASSERT_GE(b, 0);
        ASSERT_LT(b, 7);
        belowSeven.insert(b);

        const float u = random.unit();
        ASSERT_GE(u, 0.0f);
        ASSERT_LE(u, 1.0f);

        const float f = random.fraction();
        ASSERT_GE(f, 0.0f);
        ASSERT_LT(f, 1.0f);

        const float r = random.range(-2.0f, 3.0f);
        ASSERT_GE(r, -2.0f);
        ASSERT_LT(r, 3.0f);
    }
    // All of the 31 bits are used and every value below n comes up.
    EXPECT_NE(highBit, 0);
    EXPECT_EQ(belowSeven.size(), 7u);
}

TEST(RandomTest, BelowAndUnitFollowTheRandFormulas)
{
    Random a(5);
    Random b(5);
    for (int i = 0; i < 100; ++i)
    {
        // Equal seeds keep a and b in step as long as below() and unit() use exactly one next()
        // each. One extra draw would shift the later comparisons.
        EXPECT_EQ(a.below(17), b.next() % 17);
        // The remainder runs from 0 to 10000, so unit() can return 1.0 itself, unlike fraction().
        EXPECT_FLOAT_EQ(a.unit(), static_cast<float>(b.next() % 10001) * 0.0001f);
    }
    // A limit of zero or less gives 0 instead of a division by zero.
    EXPECT_EQ(a.below(0), 0);
    EXPECT_EQ(a.below(-3), 0);
}

TEST(RandomTest, DrawsAreSpreadEvenly)
{
    // 16 buckets of 64000 draws: each should hold about 4000.
    Random random(99);
    int buckets[16] = {};
    for (int i = 0; i < 64000; ++i)
    {
        // Dropping 27 of the 31 bits leaves the top four, an index from 0 to 15.
        ++buckets[random.next() >> 27];
    }
    for (int count : buckets)
    {
        // The standard deviation is about 61, so 300 either way is nearly five deviations.
        EXPECT_GT(count, 3700);
        EXPECT_LT(count, 4300);
    }
}

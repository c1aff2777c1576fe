/*
 * Checks the text shape of generated GUIDs and decodes their fields back into the UTC time and
 * random draws they were built from. The decoding relies on the generator using the C library's
 * rand, so reseeding with a known seed makes its draws predictable.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <ctime>
#include <string>

#include "Utilities/Utilities.h"

using Kestovar::Utilities;

namespace
{

// Reads the given span of digits as base 16; the span must not include a hyphen, since parsing
// would stop there.
unsigned long hexField(const std::string& text, size_t at, size_t length)
{
    return std::stoul(text.substr(at, length), nullptr, 16);
}

TEST(GuidTest, ShapeIsThirtySixUpperHexWithFourHyphens)
{
    for (int i = 0; i < 50; ++i)
    {
        std::string guid = Utilities::generateGUID();
        ASSERT_EQ(36u, guid.size()) << guid;
        for (size_t pos = 0; pos < guid.size(); ++pos)
        {
            if (pos == 8 || pos == 13 || pos == 18 || pos == 23)
            {
                EXPECT_EQ('-', guid[pos]) << guid;
            }
            else
            {
                char c = guid[pos];
                EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(c)) || (c >= 'A' && c <= 'F')) << guid;
            }
        }
    }
}

TEST(GuidTest, FieldsCarryUtcStampYearAndFiveRandomDraws)
{
    const unsigned int seed = 1234;
    // Records the first five draws for this seed; the generator must use them in this same order.
    std::srand(seed);
    unsigned int r[5];
    for (unsigned int& v : r)
    {
        v = static_cast<unsigned int>(std::rand());
    }

    std::string guid;
    std::tm before{};
    std::tm after{};
    // Retry if the second changed during the call, so the stamp is exact.
    for (int attempt = 0; attempt < 5; ++attempt)
    {
        std::time_t t0 = std::time(nullptr);
        // Each attempt reseeds, otherwise a retry would continue the sequence and no longer match
        // the recorded draws.
        std::srand(seed);
        guid = Utilities::generateGUID();
        std::time_t t1 = std::time(nullptr);
        gmtime_r(&t0, &before);
        gmtime_r(&t1, &after);
        if (t0 == t1)
        {
            break;
        }
    }
    ASSERT_EQ(before.tm_sec, after.tm_sec);

    // The first 32 bits pack, from the top, month (4), day (5), hour (5), minute (6), second (6)
    // and a random remainder (6). Month counts from 0, so January leaves the top digit 0.
    unsigned long stamp = hexField(guid, 0, 8);
    EXPECT_EQ(static_cast<unsigned long>(before.tm_mon), stamp >> 28);
    EXPECT_EQ(static_cast<unsigned long>(before.tm_mday), (stamp >> 23) & 0x1F);
    EXPECT_EQ(static_cast<unsigned long>(before.tm_hour), (stamp >> 18) & 0x1F);
    EXPECT_EQ(static_cast<unsigned long>(before.tm_min), (stamp >> 12) & 0x3F);
    EXPECT_EQ(static_cast<unsigned long>(before.tm_sec), (stamp >> 6) & 0x3F);
    EXPECT_EQ(r[0] % 64u, stamp & 0x3F);
    // The year is stored as years since 1900, so 2024 would read 007C.
    EXPECT_EQ(static_cast<unsigned long>(before.tm_year), hexField(guid, 9, 4));
    EXPECT_EQ(r[1] % 65536u, hexField(guid, 14, 4));
    EXPECT_EQ(r[2] % 65536u, hexField(guid, 19, 4));
    // The last twelve digits are two separate 24-bit draws written side by side.
    EXPECT_EQ(r[3] % 16777216u, hexField(guid, 24, 6));
    EXPECT_EQ(r[4] % 16777216u, hexField(guid, 30, 6));
}

} // namespace

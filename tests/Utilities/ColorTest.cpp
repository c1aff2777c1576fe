/*
 * Pins down how colours are built from floats, integers, HSV and text, and how the closest palette
 * entry is picked. Float channels are scaled by 255 and truncated, not rounded, while out-of-range
 * input is clamped to 0 to 255. Bad input gives a defined colour instead of an error: unread text
 * channels keep their defaults and an empty palette yields black. Comparisons go through one
 * helper, so a failure prints all four channels.
 */
#include "Utilities/Color.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace Kestovar;

namespace
{

::testing::AssertionResult sameColor(const Color& actual, const Color& expected)
{
    // The int casts below make the channels print as numbers; a byte-sized channel would otherwise
    // be streamed as a character.
    if (actual == expected)
    {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "got (" << int(actual.r) << ", " << int(actual.g) << ", " << int(actual.b)
                                         << ", " << int(actual.a) << "), expected (" << int(expected.r) << ", "
                                         << int(expected.g) << ", " << int(expected.b) << ", " << int(expected.a)
                                         << ")";
}

TEST(Color, ConstructorsTruncateAndClamp)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case
    {
        float in;
        int channel;
    };
    // Truncation shows in 0.5 * 255 = 127.5, which becomes 127, and in 0.999 * 255 = 254.7, which
    // becomes 254. NaN has no order to clamp by, so its result of 0 is fixed here explicitly.
    const Case cases[] = {
        {1.0f, 255},        {0.5f, 127}, {-0.2f, 0}, {1.5f, 255}, {0.999f, 254}, {0.0f, 0},
        {1.0f / 255.0f, 1}, {nan, 0},    {inf, 255}, {-inf, 0},   {1e30f, 255},
    };
    for (const auto& c : cases)
    {
        const Color col(c.in, c.in, c.in, c.in);
        // The channel is an int, so the expected colour comes from the integer constructor and
        // does not depend on the float scaling under test.
        EXPECT_TRUE(sameColor(col, Color(c.channel, c.channel, c.channel, c.channel))) << "input " << c.in;
    }

    EXPECT_TRUE(sameColor(Color(-5, 300, 128, 255), Color(0, 255, 128, 255)));
    EXPECT_TRUE(sameColor(Color(), Color::Black));
}

TEST(Color, FromHSV)
{
    struct Case
    {
        float hue, saturation, value;
        Color expected;
    };
    // Hue is in degrees and wraps: 420 acts as 60 (yellow), -120 as 240 (blue), and NaN ends up as
    // red. Halfway through a sector the moving channel is 0.5, so hue 30 has green 127. With
    // saturation 0 the hue has no effect and value alone sets the grey.
    const Case cases[] = {
        {0.0f, 1.0f, 1.0f, {255, 0, 0, 255}},
        {30.0f, 1.0f, 1.0f, {255, 127, 0, 255}},
        {60.0f, 1.0f, 1.0f, {255, 255, 0, 255}},
        {120.0f, 1.0f, 1.0f, {0, 255, 0, 255}},
        // One sixtieth is rounded up as a float, so some exact sectors truncate to 254.
        {180.0f, 1.0f, 1.0f, {0, 254, 255, 255}},
        {240.0f, 1.0f, 1.0f, {0, 0, 255, 255}},
        {300.0f, 1.0f, 1.0f, {255, 0, 254, 255}},
        {330.0f, 1.0f, 1.0f, {255, 0, 127, 255}},
        {0.0f, 0.0f, 0.5f, {127, 127, 127, 255}},
        {200.0f, 0.0f, 1.0f, {255, 255, 255, 255}},
        {120.0f, 0.5f, 1.0f, {127, 255, 127, 255}},
        {120.0f, 1.0f, 0.5f, {0, 127, 0, 255}},
        // A full turn is red again, whichever way round and however often.
        {360.0f, 1.0f, 1.0f, {255, 0, 0, 255}},
        {359.99997f, 1.0f, 1.0f, {255, 0, 0, 255}},
        {720.0f, 1.0f, 1.0f, {255, 0, 0, 255}},
        {-120.0f, 1.0f, 1.0f, {0, 0, 255, 255}},
        {420.0f, 1.0f, 1.0f, {255, 255, 0, 255}},
        {std::numeric_limits<float>::quiet_NaN(), 1.0f, 1.0f, {255, 0, 0, 255}},
    };
    for (const auto& c : cases)
    {
        EXPECT_TRUE(sameColor(Color::fromHSV(c.hue, c.saturation, c.value), c.expected))
            << "hue " << c.hue << " saturation " << c.saturation << " value " << c.value;
    }
}

TEST(Color, ClosestPaletteEntry)
{
    const Color palette[] = {
        {255, 255, 255, 255}, // 0: far from everything below
        {100, 0, 0, 255},     // 1
        {0, 100, 0, 255},     // 2: same distance from (50, 50, 0) as entry 1
        {10, 20, 30, 7},      // 3: exact match for (10, 20, 30, x)
        {10, 20, 30, 200},    // 4: an equal later entry is never reached
    };
    struct Case
    {
        const char* name;
        Color colour;
        int count;
        int index;
        Color result;
    };
    // In the tie, (50, 50, 0) differs from entries 1 and 2 by 50 in red and in green, so only a
    // strictly smaller distance may replace the current best. The exact match ignores alpha: the
    // query has 99, but the result carries the palette's own 7.
    const Case cases[] = {
        {"tie keeps the earlier", {50, 50, 0, 255}, 3, 1, palette[1]},
        {"exact match ends the walk with its alpha", {10, 20, 30, 99}, 5, 3, palette[3]},
        {"first entry is taken however far", {0, 0, 0, 0}, 1, 0, palette[0]},
        {"nearest wins", {90, 5, 0, 255}, 3, 1, palette[1]},
    };
    for (const auto& c : cases)
    {
        // Starting from -1, which is no valid index, shows that the call really writes the index.
        int index = -1;
        EXPECT_TRUE(sameColor(Color::getClosestColor(c.colour, index, palette, c.count), c.result)) << c.name;
        EXPECT_EQ(index, c.index) << c.name;
    }

    // With no entries or a null palette the result is black and the caller's index is left alone,
    // so callers cannot rely on it being set.
    int untouched = 42;
    EXPECT_TRUE(sameColor(Color::getClosestColor(Color::White, untouched, palette, 0), Color::Black));
    EXPECT_EQ(untouched, 42);
    EXPECT_TRUE(sameColor(Color::getClosestColor(Color::White, untouched, nullptr, 3), Color::Black));
    EXPECT_EQ(untouched, 42);
}

TEST(Color, ParseFromText)
{
    struct Case
    {
        const char* text;
        Color rgb;
        Color rgba;
    };
    // Parsing stops at the first unreadable token, so "5 x 7 8" sets red only and the 7 and 8 are
    // never reached. Colour channels not read stay 0 and alpha stays 255. Numbers too large for an
    // int still clamp by sign, to 255 or 0. The RGB parser ignores a fourth number.
    const Case cases[] = {
        {"255 128 0", {255, 128, 0, 255}, {255, 128, 0, 255}},
        {"1 2 3 4", {1, 2, 3, 255}, {1, 2, 3, 4}},
        {"-7 999 12 300", {0, 255, 12, 255}, {0, 255, 12, 255}},
        {"  10\t20\n30", {10, 20, 30, 255}, {10, 20, 30, 255}},
        {"10 20", {10, 20, 0, 255}, {10, 20, 0, 255}},
        {"", {0, 0, 0, 255}, {0, 0, 0, 255}},
        {"red", {0, 0, 0, 255}, {0, 0, 0, 255}},
        {"5 x 7 8", {5, 0, 0, 255}, {5, 0, 0, 255}},
        {"99999999999 1 2 -99999999999", {255, 1, 2, 255}, {255, 1, 2, 0}},
    };
    for (const auto& c : cases)
    {
        EXPECT_TRUE(sameColor(Color::parseColorFromString(c.text), c.rgb)) << '"' << c.text << '"';
        EXPECT_TRUE(sameColor(Color::parseColorFromStringRGBA(c.text), c.rgba)) << '"' << c.text << '"';
    }
}

} // namespace

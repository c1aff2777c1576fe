// The level text map reader behind levelgen and the tests' level builder.

#include "LevelTextMap.h"

#include "World/GameConstants.h"

#include <gtest/gtest.h>

using namespace Ondrel;

TEST(LevelTextMapTest, EachCharacterIsItsPaletteColour)
{
    LevelTextMap::Image image;
    std::string error;
    // The comment line and the blank last line add no rows, and the '\r' adds no cell, which
    // leaves two rows of eight.
    ASSERT_TRUE(LevelTextMap::parse("; every entry once\n.#RHSACG\r\npwlsm...\n\n", image, error)) << error;
    EXPECT_EQ(image.width, 8);
    EXPECT_EQ(image.height, 2);
    ASSERT_EQ(image.rgba.size(), 8u * 2u * 4u);
    // The map lists its characters in palette order, so entry i is cell i counted row by row.
    // Entry 9, 'w', is the second cell of the second row and starts at byte 36.
    for (int i = 0; i < OndrelConstants::NumColorsInLevelEditorPalette; ++i)
    {
        const Kestovar::Color& c = OndrelConstants::LevelEditorPalette[i];
        const size_t at = size_t(i) * 4;
        EXPECT_EQ(image.rgba[at], c.r) << i;
        EXPECT_EQ(image.rgba[at + 1], c.g) << i;
        EXPECT_EQ(image.rgba[at + 2], c.b) << i;
        EXPECT_EQ(image.rgba[at + 3], 255) << i;
        EXPECT_EQ(LevelTextMap::paletteIndexOf(LevelTextMap::LEGEND[i]), i);
    }
    EXPECT_EQ(LevelTextMap::paletteIndexOf('x'), -1);
}

TEST(LevelTextMapTest, BadMapsAreRefusedWithTheirPlace)
{
    struct Case
    {
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        {"", "the map has no rows"},
        {"; only a comment\n\n", "the map has no rows"},
        {"....\n...\n", "line 2: row of 3 cells; the rows above have 4"},
        {"....\n; note\n..x.\n", "line 3, column 3: 'x' is not in the legend"},
        {"... \n", "line 1, column 4: ' ' is not in the legend"},
    };
    for (const Case& c : cases)
    {
        // Fresh for each case, so a message left by an earlier one cannot satisfy the check.
        LevelTextMap::Image image;
        std::string error;
        EXPECT_FALSE(LevelTextMap::parse(c.text, image, error)) << c.text;
        EXPECT_EQ(error, c.message) << c.text;
    }
}

/*
 * Pins the constant tables and lookup functions of ZC to literal values: fluid parameters, the
 * colour palette, name conversions and the column name arrays. The tests share no state and need
 * no fixture, so they can run in any order. The expected values are a second copy of the data, so
 * a deliberate change to a checked entry has to be made here too.
 */
#include "World/ZC.h"

#include <gtest/gtest.h>

#include <string>

using namespace Zorrit;
using Kestovar::Color;

namespace
{

TEST(ZorritConstants, FluidTableRows)
{
    struct Row
    {
        int type;
        float mass, restDensity, gravityScale, stiffness, nearStiffness, viscosity;
        bool orphanRuleOn;
        bool collisionBubbles;
    };
    const Row rows[] = {
        {ZC::FT_STEAM, 0.25f, 1.0f, -0.65f, 1.0f, 100.0f, 0.4f, false, false},
        {ZC::FT_WATER, 1.0f, 16.0f, 1.0f, 3.0f, 1000.0f, 0.2f, false, true},
        {ZC::FT_BLACK_OOZE, 10.0f, 36.0f, 1.0f, 9.0f, 1000.0f, 0.6f, true, true},
    };
    for (const Row& row : rows)
    {
        // The type serves as the table index, and the entry must carry that same type, so
        // reordering the table without the matching constants fails here.
        const ZC::FluidDescription& d = ZC::FluidDescriptions[row.type];
        SCOPED_TRACE(row.type);
        EXPECT_EQ(d.type, row.type);
        EXPECT_EQ(d.mass, row.mass);
        EXPECT_EQ(d.restDensity, row.restDensity);
        EXPECT_EQ(d.gravityScale, row.gravityScale);
        EXPECT_EQ(d.pressureStiffness, row.stiffness);
        EXPECT_EQ(d.nearPressureStiffness, row.nearStiffness);
        EXPECT_EQ(d.viscosity, row.viscosity);
        // Anything above 999 switches the lonely-particle rule off.
        EXPECT_EQ(d.orphanDensity <= 999.0f, row.orphanRuleOn);
        EXPECT_EQ(d.collisionBubbles, row.collisionBubbles);
        EXPECT_EQ(d.hDistance, 2.5f);
        // The square of the 2.5 above (2.5 * 2.5 = 6.25); the two fields have to change together.
        EXPECT_EQ(d.neighbourDistanceSqr, 6.25f);
        EXPECT_FALSE(d.texture);
    }
    const ZC::FluidDescription& ooze = ZC::FluidDescriptions[ZC::FT_BLACK_OOZE];
    EXPECT_EQ(ooze.orphanDensity, 0.5f);
    EXPECT_EQ(ooze.orphanSpeedSqr, 0.8f);
    EXPECT_EQ(ooze.orphanLifetime, 3.0f);
    EXPECT_EQ(ZC::FluidDescriptions[ZC::FT_STEAM].orphanDensity, 9999999.0f);
}

TEST(ZorritConstants, PaletteMatchesTheNearestColour)
{
    struct Case
    {
        Color pixel;
        int index;
    };
    // Alpha plays no part in the match: (26, 138, 38) gives 4 both opaque and with alpha 0.
    const Case cases[] = {
        {Color(250, 250, 250, 255), 0}, {Color(26, 138, 38, 255), 4}, {Color(26, 138, 38, 0), 4},
        {Color(43, 33, 254, 255), 7},   {Color(1, 3, 140, 17), 8},    {Color(130, 40, 0, 255), 10},
        {Color(27, 72, 88, 255), 11},   {Color(20, 20, 20, 255), 9},  {Color(70, 72, 70, 255), 2},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(ZC::paletteIndexForColor(c.pixel), c.index)
            << int(c.pixel.r) << "," << int(c.pixel.g) << "," << int(c.pixel.b);
    }
    // As near to ice (3) as to cold ooze (11), squared distance 13982 to
    // both: the first of the two wins.
    EXPECT_EQ(ZC::paletteIndexForColor(Color(5, 159, 165, 255)), 3);
    // Each entry must find itself at distance 0. As the first of equal matches wins, a colour
    // listed twice would fail at its second index.
    for (int i = 0; i < ZC::NumColorsInLevelEditorPalette; ++i)
    {
        EXPECT_EQ(ZC::paletteIndexForColor(ZC::LevelEditorPalette[i]), i);
        EXPECT_EQ(ZC::LevelEditorPalette[i].a, 255);
    }
}

TEST(ZorritConstants, FluidAndStorylineNames)
{
    // Letter case is ignored, but the spelling must fit: "black ooze" with a space is no match.
    // Unknown and empty names fall back to 1, the same number as water.
    const std::pair<const char*, int> cases[] = {
        {"Water", 1}, {"WATER", 1}, {"water", 1}, {"BlackOoze", 2}, {"BLACKOOZE", 2},
        {"Steam", 0}, {"steam", 0}, {"lava", 1},  {"", 1},          {"black ooze", 1},
    };
    for (const auto& [name, type] : cases)
    {
        EXPECT_EQ(ZC::stringToFluidType(name), type) << '"' << name << '"';
    }
    EXPECT_EQ(ZC::storyLineToStr(1000), "zorrit");
    EXPECT_EQ(ZC::storyLineToStr(0), "zorrit");
}

// Samples single positions in each array. A column inserted or removed ahead of a sampled one
// shifts it and fails the test. EXPECT_STREQ compares the text, not the pointers.
TEST(ZorritConstants, NameTablesKeepTheirColumnOrder)
{
    EXPECT_STREQ(ZC::LEVEL_INFO_COLUMNS[0], "ID");
    EXPECT_STREQ(ZC::LEVEL_INFO_COLUMNS[4], "Stars");
    EXPECT_STREQ(ZC::LEVEL_INFO_COLUMNS[19], "ForceVO");
    EXPECT_STREQ(ZC::LEVEL_PACK_INFO_COLUMNS[15], "SimulateUnlock");
    EXPECT_STREQ(ZC::HUB_INFO_COLUMNS[16], "Unlocked");
    EXPECT_STREQ(ZC::COLLECTIBLE_INFO_COLUMNS[7], "LevelFile");
    EXPECT_STREQ(ZC::CHALLENGE_INFO_COLUMNS[7], "Desc");
    EXPECT_STREQ(ZC::PLAYER_DATA_COLUMNS[0], "PlayerData");
    EXPECT_STREQ(ZC::PLAYER_DATA_EVENTS[1], "RubberDuckiesKilled");
    EXPECT_STREQ(ZC::VIEWED_CONTENT_COLUMNS[0], "rowid");
    EXPECT_STREQ(ZC::DIALOGUE_LINE_COLUMNS[8], "NextLineDelay");
    EXPECT_STREQ(ZC::DIALOGUE_LINE_TYPES[8], "LevelEvent");
    EXPECT_STREQ(ZC::TALK_ANIMATIONS[0], "TalkHemmickLoop");
    EXPECT_STREQ(ZC::TALK_ANIMATIONS[8], "TalkMarboOut");
}

} // namespace

/*
 * Checks the constants and lookup functions for fluids, storylines and the level editor palette
 * against fixed expected values. Names go through two lookups that must agree on one table of
 * cases, storyline values are turned into names, and pixels are matched to palette indices. The
 * fluid table is walked row by row for the rules common to its rows, then single cells are
 * compared. The tests share no state, so their order does not matter.
 */
#include "World/GameConstants.h"

#include <gtest/gtest.h>

using namespace Ondrel::OndrelConstants;
using Kestovar::Color;

namespace
{

TEST(GameConstants, NamesToFluidTypesAndDryness)
{
    struct Case
    {
        const char* name;
        FluidType type;
        float dryness;
    };
    // Letter case is ignored but the whole name has to match: "DRYMUD" is mud with dryness 1,
    // while "dry mud" with its space is unknown and falls back to water with dryness 0. Dry and
    // wet mud are the same fluid type, so only the dryness tells them apart.
    const Case cases[] = {
        {"steam", FT_STEAM, 0.0f},
        {"Water", FT_WATER, 0.0f},
        {"mud", FT_MUD, 0.0f},
        {"WetMud", FT_MUD, 0.0f},
        {"DryMud", FT_MUD, 1.0f},
        {"DRYMUD", FT_MUD, 1.0f},
        {"contaminatedwater", FT_CONTAMINATED, 0.0f},
        {"lava", FT_LAVA, 0.0f},
        {"Lava", FT_LAVA, 0.0f},
        {"OOZE", FT_LAVA, 0.0f},
        {"", FT_WATER, 0.0f},
        {"contaminated", FT_WATER, 0.0f},
        {"dry mud", FT_WATER, 0.0f},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(stringToFluidType(c.name), c.type) << c.name;
        EXPECT_EQ(stringToDryness(c.name), c.dryness) << c.name;
    }
}

TEST(GameConstants, StorylineNames)
{
    EXPECT_EQ(storyLineToStr(ST_TOBBEL), "tobbel");
    EXPECT_EQ(storyLineToStr(ST_VEXLEY), "vexley");
    EXPECT_EQ(storyLineToStr(ST_LOSTLEVELS), "lostlevels");
    EXPECT_EQ(storyLineToStr(ST_MYSTERY), "mystery");
    // A value outside the named storylines gets the name of ST_TOBBEL instead of an error.
    EXPECT_EQ(storyLineToStr(StorylineType(9)), "tobbel");
}

TEST(GameConstants, PaletteNearestMatch)
{
    struct Case
    {
        Color pixel;
        int index;
    };
    const Case cases[] = {
        {Color(255, 234, 0, 255), MT_ROOM},    {Color(43, 33, 254, 255), 9},     // water seed
        {Color(250, 250, 250, 255), MT_EMPTY}, {Color(113, 90, 50, 0), MT_DIRT}, // alpha ignored
        {Color(0, 3, 143, 255), 11},                                             // steam seed
    };
    for (const Case& c : cases)
    {
        // -1 is no palette index, so a call that leaves it unwritten shows up as a mismatch.
        int index = -1;
        Color::getClosestColor(c.pixel, index, LevelEditorPalette, NumColorsInLevelEditorPalette);
        EXPECT_EQ(index, c.index);
    }
}

TEST(GameConstants, FluidDescriptionTable)
{
    for (int t = 0; t < NUM_FLUID_TYPES; ++t)
    {
        const FluidDescription& d = FluidDescriptions[t];
        // Rows are looked up by fluid type elsewhere in this test, so the position of a row must
        // equal the type it holds. A row inserted out of order fails here.
        EXPECT_EQ(d.mFluidType, t);
        EXPECT_FLOAT_EQ(d.mInteractionRadius, 2.5f);
        // The square is stored beside the radius, here 2.5 and 6.25, so the two have to be changed
        // together.
        EXPECT_FLOAT_EQ(d.mInteractionRadiusSqr, d.mInteractionRadius * d.mInteractionRadius);
        EXPECT_EQ(d.mBoilInto, -1);
        // Mud is the one exception in this column and the next two.
        EXPECT_EQ(d.mSelfReacts, t == FT_MUD);
        EXPECT_EQ(d.mReactsAtRange, t == FT_MUD);
        EXPECT_EQ(d.mCollisionLayers, t == FT_MUD ? 3 : 1);
        EXPECT_TRUE(d.mColorTexture.isNull() && d.mMurkTexture.isNull() && d.mAlphaTexture.isNull());
    }
    // Spot checks across the table, one or two per row kind.
    EXPECT_FLOAT_EQ(FluidDescriptions[FT_STEAM].mGravityScale, -0.8f);
    EXPECT_FLOAT_EQ(FluidDescriptions[FT_STEAM].mMass, 0.25f);
    EXPECT_FLOAT_EQ(FluidDescriptions[FT_LAVA].mRestDensity, 36.0f);
    // Lava starts at 4000, which is 500 above the 3500 at which it freezes.
    EXPECT_FLOAT_EQ(FluidDescriptions[FT_LAVA].mStartTemperature, 4000.0f);
    EXPECT_FLOAT_EQ(FluidDescriptions[FT_LAVA].mFreezeTemperature, 3500.0f);
    EXPECT_FLOAT_EQ(FluidDescriptions[FT_CONTAMINATED].mBoilTemperature, 9999.9f);
    EXPECT_FLOAT_EQ(FluidDescriptions[FT_CONTAMINATED].mOrphanDensity, 0.25f);
    EXPECT_FLOAT_EQ(FluidDescriptions[FT_WATER].mOrphanDensity, 9999999.0f);
    EXPECT_FLOAT_EQ(FluidDescriptions[FT_MUD].mDryingRate, 0.1f);
    EXPECT_FLOAT_EQ(FluidDescriptions[FT_MUD].mViscosityDry, 0.4f);
    EXPECT_EQ(FluidDescriptions[FT_MUD].mCementSettleMaterial, MT_ROCK);
    EXPECT_EQ(FluidDescriptions[FT_MUD].mCementMurkColorHigh, Color(38, 39, 124, 255));
    EXPECT_EQ(FluidDescriptions[FT_WATER].mColorLow, Color(40, 252, 255, 255));
    EXPECT_EQ(FluidDescriptions[FT_STEAM].mAuxCount, 9);
    EXPECT_EQ(FluidDescriptions[FT_CONTAMINATED].mAuxPercent, 80);
    EXPECT_EQ(FluidDescriptions[FT_LAVA].mCementColorLow, Color(0, 0, 0, 255));
    EXPECT_EQ(FluidDescriptions[FT_STEAM].mRenderMode, 1);
    EXPECT_EQ(FluidDescriptions[FT_MUD].mRenderMode, 2);
}

} // namespace

/*
 * Builds the fluid table during static initialisation and holds the palette, the greyscale table
 * and the name conversions. Each fluid starts as a copy of the defaults, and describe then
 * overlays the matching rows of five difference tables, one per field type. Those tables must stay
 * above FluidDescriptions, because objects in one source file are initialised in the order of
 * their definition. The name conversions report no error but fall back to a default.
 */
#include "World/GameConstants.h"

#include "Utilities/StringHelper.h"

namespace Ondrel::OndrelConstants
{

namespace
{

using D = FluidDescription;

// A value a fluid gives one field instead of the default.
template <class T>
struct Difference
{
    FluidType fluid;
    // A pointer to member, so a row can only name a field whose type is exactly T. That is why
    // bytes, ints and flags have tables of their own.
    T D::*field;
    T value;
};

// What steam, mud, contaminated water and lava change of the defaults
// (water's values need no row).
const Difference<Color> kColorDifferences[] = {
    {FT_STEAM, &D::mColorLow, Color(180, 180, 180, 255)},
    {FT_STEAM, &D::mColorHigh, Color(200, 200, 200, 255)},
    {FT_STEAM, &D::mMurkColorLow, Color(80, 80, 80, 80)},
    {FT_STEAM, &D::mMurkColorHigh, Color(100, 100, 100, 100)},
    {FT_MUD, &D::mColorLow, Color(184, 33, 12, 255)},
    {FT_MUD, &D::mColorHigh, Color(184, 33, 12, 255)},
    {FT_MUD, &D::mMurkColorLow, Color(13, 82, 70, 200)},
    {FT_MUD, &D::mMurkColorHigh, Color(13, 82, 70, 200)},
    {FT_MUD, &D::mDryColor, Color(240, 177, 121, 255)},
    {FT_MUD, &D::mCementColorLow, Color(99, 85, 148, 255)},
    {FT_MUD, &D::mCementColorHigh, Color(99, 85, 148, 255)},
    {FT_MUD, &D::mCementMurkColorLow, Color(165, 154, 198, 255)},
    {FT_MUD, &D::mCementMurkColorHigh, Color(38, 39, 124, 255)},
    {FT_MUD, &D::mCementDryColor, Color(165, 153, 198, 255)},
    {FT_CONTAMINATED, &D::mColorLow, Color(210, 150, 254, 255)},
    {FT_CONTAMINATED, &D::mColorHigh, Color(160, 67, 241, 255)},
    {FT_CONTAMINATED, &D::mMurkColorLow, Color(115, 54, 125, 200)},
    {FT_CONTAMINATED, &D::mMurkColorHigh, Color(115, 54, 125, 200)},
    {FT_CONTAMINATED, &D::mDryColor, Color(240, 177, 121, 255)},
    {FT_LAVA, &D::mColorLow, Color(199, 243, 49, 255)},
    {FT_LAVA, &D::mColorHigh, Color(156, 201, 0, 255)},
};

// Lava's start temperature of 4000 lies between its freezing point of 3500 and its boiling point
// of 10000; keep that order when tuning. The rows for mOrphanDensity switch orphan ageing on for
// contaminated water and lava, as the default lies far above the limit of 999. No row changes
// mInteractionRadius; one that did would need a matching row for mInteractionRadiusSqr, which
// holds its square (2.5 and 6.25).
const Difference<float> kFloatDifferences[] = {
    {FT_STEAM, &D::mSizeMin, 5.0f},
    {FT_STEAM, &D::mSizeMax, 6.5f},
    {FT_STEAM, &D::mMurkSizeMin, 2.0f},
    {FT_STEAM, &D::mMurkSizeMax, 3.0f},
    {FT_STEAM, &D::mGravityScale, -0.8f},
    {FT_STEAM, &D::mMass, 0.25f},
    {FT_STEAM, &D::mStiffness, 1.0f},
    {FT_STEAM, &D::mNearStiffness, 100.0f},
    {FT_STEAM, &D::mRestDensity, 1.0f},
    {FT_STEAM, &D::mViscosityWet, 0.4f},
    {FT_STEAM, &D::mViscosityDry, 0.4f},
    {FT_STEAM, &D::mHeatTransfer, 0.1f},
    {FT_MUD, &D::mColorDensityMin, 0.9f},
    {FT_MUD, &D::mColorDensityMax, 1.3f},
    {FT_MUD, &D::mMurkSizeMin, 0.5f},
    {FT_MUD, &D::mMurkSizeMax, 1.0f},
    {FT_MUD, &D::mViscosityWet, 0.6f},
    {FT_MUD, &D::mViscosityDry, 0.4f},
    {FT_MUD, &D::mHeatTransfer, 0.1f},
    {FT_MUD, &D::mDryingRate, 0.1f},
    {FT_MUD, &D::mDrynessShare, 0.05f},
    {FT_CONTAMINATED, &D::mColorDensityMin, 0.9f},
    {FT_CONTAMINATED, &D::mColorDensityMax, 1.3f},
    {FT_CONTAMINATED, &D::mMurkSizeMax, 2.5f},
    {FT_CONTAMINATED, &D::mHeatTransfer, 0.1f},
    {FT_CONTAMINATED, &D::mBoilTemperature, 9999.9f},
    {FT_CONTAMINATED, &D::mOrphanDensity, 0.25f},
    {FT_CONTAMINATED, &D::mOrphanSpeedSqr, 0.75f},
    {FT_CONTAMINATED, &D::mOrphanLifetime, 3.0f},
    {FT_LAVA, &D::mColorDensityMin, 0.9f},
    {FT_LAVA, &D::mColorDensityMax, 1.3f},
    {FT_LAVA, &D::mStiffness, 9.0f},
    {FT_LAVA, &D::mNearStiffness, 1500.0f},
    {FT_LAVA, &D::mRestDensity, 36.0f},
    {FT_LAVA, &D::mViscosityWet, 0.6f},
    {FT_LAVA, &D::mViscosityDry, 0.6f},
    {FT_LAVA, &D::mHeatTransfer, 0.003f},
    {FT_LAVA, &D::mFreezeTemperature, 3500.0f},
    {FT_LAVA, &D::mBoilTemperature, 10000.0f},
    {FT_LAVA, &D::mStartTemperature, 4000.0f},
    {FT_LAVA, &D::mOrphanDensity, 0.5f},
    {FT_LAVA, &D::mOrphanSpeedSqr, 0.8f},
    {FT_LAVA, &D::mOrphanLifetime, 3.0f},
};

// Material and render mode enumerators are stored as plain ints because the fields are ints. Mud
// settles as dirt, or as rock when cement is involved; the other fluids keep MT_EMPTY.
const Difference<int> kIntDifferences[] = {
    {FT_STEAM, &D::mAuxCount, 9},
    {FT_STEAM, &D::mRenderMode, RENDER_COLOR_AND_MURK},
    {FT_MUD, &D::mSettleMaterial, MT_DIRT},
    {FT_MUD, &D::mCementSettleMaterial, MT_ROCK},
    {FT_MUD, &D::mRenderMode, RENDER_MURK},
    {FT_CONTAMINATED, &D::mRenderMode, RENDER_COLOR_AND_MURK},
    {FT_LAVA, &D::mRenderMode, RENDER_MURK},
};

// The two layer bits combine to 3, so mud collides with algae as well as terrain, while the other
// fluids keep terrain alone. The values are constants that fit a byte, which the braces require.
const Difference<uint8_t> kByteDifferences[] = {
    {FT_MUD, &D::mAuxPercent, 0},
    {FT_MUD, &D::mCollisionLayers, CL_TERRAIN | CL_ALGAE},
    {FT_CONTAMINATED, &D::mAuxPercent, 80},
    {FT_LAVA, &D::mAuxPercent, 0},
};

const Difference<bool> kFlagDifferences[] = {
    {FT_MUD, &D::mSelfReacts, true},
    {FT_MUD, &D::mReactsAtRange, true},
};

// N is taken from the table itself, so a new row needs no count to be updated. If two rows name
// the same fluid and field, the later one wins.
template <class T, std::size_t N>
void applyDifferences(FluidDescription& d, const Difference<T> (&rows)[N])
{
    for (const Difference<T>& row : rows)
    {
        if (row.fluid == d.mFluidType)
        {
            d.*row.field = row.value;
        }
    }
}

FluidDescription describe(FluidType type)
{
    FluidDescription d = fluidDescriptionDefaults();
    // Must come before the tables are applied: the defaults carry FT_WATER, which has no rows, so
    // without this line every fluid would come out as water.
    d.mFluidType = type;
    applyDifferences(d, kColorDifferences);
    applyDifferences(d, kFloatDifferences);
    applyDifferences(d, kIntDifferences);
    applyDifferences(d, kByteDifferences);
    applyDifferences(d, kFlagDifferences);
    return d;
}

} // namespace

// The order must follow the values of FluidType, since the table is indexed by them. An entry left
// out at the end would not fail to compile; it would silently hold the water defaults. The table
// is not const because the textures are filled in later.
FluidDescription FluidDescriptions[NUM_FLUID_TYPES] = {
    describe(FT_STEAM), describe(FT_WATER), describe(FT_MUD), describe(FT_CONTAMINATED), describe(FT_LAVA),
};

// The position gives a colour its meaning, so entries must not be reordered: entry 5, (25, 139,
// 38), is algae and entry 9, (43, 33, 254), is water.
const Color LevelEditorPalette[NumColorsInLevelEditorPalette] = {
    Color(255, 255, 255, 255), Color(112, 91, 49, 255), Color(71, 71, 71, 255),   Color(166, 166, 166, 255),
    Color(40, 40, 40, 255),    Color(25, 139, 38, 255), Color(178, 8, 21, 255),   Color(255, 234, 0, 255),
    Color(139, 25, 135, 255),  Color(43, 33, 254, 255), Color(190, 101, 47, 255), Color(0, 3, 143, 255),
    Color(63, 50, 27, 255),
};

// The numbers are kept as text. The three weights add up to 1, so white stays at 1 before the
// brightness factor, which for rock.png brings it to 0.8. Only that last factor differs between
// rows. The row count must match NumGreyscaleTextures, as too few rows would leave null pointers
// at the end.
const char* const GreyscaleTextureTable[NumGreyscaleTextures][6] = {
    {"/Textures/objects.png", "0.3", "0.59", "0.11", "1.0", "1.25"},
    {"/Textures/rock.png", "0.3", "0.59", "0.11", "1.0", "0.8"},
    {"/Textures/rock_shadow.png", "0.3", "0.59", "0.11", "1.0", "0.8"},
    {"/Textures/rock_hilight.png", "0.3", "0.59", "0.11", "1.0", "0.8"},
    {"/Textures/dirt.png", "0.3", "0.59", "0.11", "1.0", "1.5"},
    {"/Textures/bg_tile.png", "0.3", "0.59", "0.11", "1.0", "0.75"},
    {"/Textures/bg_tile_bright.png", "0.3", "0.59", "0.11", "1.0", "1.0"},
    {"/Textures/new_particle_atlas.png", "0.3", "0.59", "0.11", "1.0", "1.0"},
    {"/Textures/duckies.png", "0.3", "0.59", "0.11", "1.0", "1.0"},
    {"/Textures/room.png", "0.3", "0.59", "0.11", "1.0", "1.5"},
    {"/Textures/room_overlay.png", "0.3", "0.59", "0.11", "1.0", "1.0"},
    {"/Textures/Endcap-01.jpg", "0.3", "0.59", "0.11", "1.0", "1.0"},
    {"/Textures/level_end_cap.jpg", "0.3", "0.59", "0.11", "1.0", "1.0"},
    {"/Textures/UI_Tub.png", "0.3", "0.59", "0.11", "1.0", "1.0"},
    {"/Textures/tile_magenta.jpg", "0.3", "0.59", "0.11", "1.0", "1.0"},
    {"/Textures/tobbel_level.png", "0.3", "0.59", "0.11", "1.0", "1.0"},
    {"/Textures/ZQJ_UI_water_light.png", "0.3", "0.59", "0.11", "1.0", "1.0"},
    {"/Textures/ZQJ_UI_water_dark.png", "0.3", "0.59", "0.11", "1.0", "1.0"},
    {"/Textures/tile_magenta_lighting.png", "0.3", "0.59", "0.11", "1.0", "1.0"},
};

// Compares whole names, so an empty name or one with a stray space ends up as water. The mud names
// all give the same fluid; what sets "drymud" apart comes from stringToDryness.
FluidType stringToFluidType(const std::string& name)
{
    const std::string lower = Kestovar::StringHelper::toLower(name);
    if (lower == "steam")
    {
        return FT_STEAM;
    }
    if (lower == "mud" || lower == "wetmud" || lower == "drymud")
    {
        return FT_MUD;
    }
    if (lower == "contaminatedwater")
    {
        return FT_CONTAMINATED;
    }
    if (lower == "lava" || lower == "ooze")
    {
        return FT_LAVA;
    }
    return FT_WATER;
}

// To be called with the same name as stringToFluidType: "DryMud" gives FT_MUD there and 1 here,
// while "wetmud" gives FT_MUD and 0.
float stringToDryness(const std::string& name)
{
    return Kestovar::StringHelper::toLower(name) == "drymud" ? 1.0f : 0.0f;
}

std::string storyLineToStr(StorylineType storyline)
{
    switch (storyline)
    {
        case ST_VEXLEY: return "vexley";
        case ST_LOSTLEVELS: return "lostlevels";
        case ST_MYSTERY: return "mystery";
        case ST_TOBBEL:
        // Shared with ST_TOBBEL, so a number outside the enum that was cast to it still gives a
        // usable name.
        default: return "tobbel";
    }
}

} // namespace Ondrel::OndrelConstants

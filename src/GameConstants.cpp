/*
 * Builds the table of fluid descriptions, holds the editor palette and the texture table, and
 * converts between text names and enum values. Each fluid starts as a copy of the water defaults
 * and then overrides the fields in which it differs, so a field left alone follows water. The
 * simulation's density and pair passes read such descriptions for gravity, pressure, viscosity,
 * heat and contacts. The conversions keep no state and report no errors: unknown input falls back
 * to a fixed answer.
 */
#include "GameConstants.h"

#include "Utilities/StringHelper.h"

namespace Ondrel::OndrelConstants
{

// Water has no overrides of its own, so a change here alters water and every other fluid that does
// not set the same field.
FluidDescription fluidDescriptionDefaults()
{
    FluidDescription d;
    d.mFluidType = FT_WATER;
    d.mColorLow = Color(40, 252, 255, 255);
    d.mColorHigh = Color(0, 175, 205, 255);
    d.mMurkColorLow = Color(255, 255, 255, 255);
    d.mMurkColorHigh = Color(255, 255, 255, 255);
    d.mDryColor = Color(100, 100, 100, 255);
    // The cement colours stay opaque black: only mud sets in cement.
    d.mAuxPercent = 100;
    d.mColorDensityMin = 0.2f;
    d.mColorDensityMax = 0.8f;
    d.mSizeMin = 1.6f;
    d.mSizeMax = 6.0f;
    d.mMurkSizeMin = 1.6f;
    d.mMurkSizeMax = 1.6f;
    d.mInteractionRadius = 2.5f;
    // Must stay the square of mInteractionRadius (2.5 * 2.5 = 6.25). The density pass compares
    // squared distances with this field alone, so changing only the radius would not change which
    // partners are found.
    d.mInteractionRadiusSqr = 6.25f;
    d.mGravityScale = 1.0f;
    d.mMass = 1.0f;
    d.mStiffness = 3.0f;
    d.mNearStiffness = 1000.0f;
    // The pressure pass works with the sum of two particles' densities minus twice this value. At
    // 16, a pair whose densities add up to more than 32 is pushed apart by that term, and one
    // below 32 is drawn together. A mixed pair takes stiffness and rest density from the fluid
    // with the lower type number.
    d.mRestDensity = 16.0f;
    d.mViscosityWet = 0.2f;
    d.mViscosityDry = 0.2f;
    // A contact moves the temperature difference times the mean of both fluids' rates. Keep that
    // mean at or below 0.5, or the two temperatures would cross over instead of approaching each
    // other.
    d.mHeatTransfer = 0.3f;
    d.mDryingRate = 0.0f;
    d.mDrynessShare = 1.0f;
    d.mSettleMaterial = MT_EMPTY;
    d.mCementSettleMaterial = MT_EMPTY;
    d.mFreezeTemperature = 30.0f;
    d.mAuxCount = 0;
    d.mBoilTemperature = 300.0f;
    d.mBoilInto = -1;
    d.mStartTemperature = 60.0f;
    d.mRenderMode = RENDER_COLOR;
    // Above 999: orphans never age.
    d.mOrphanDensity = 9999999.0f;
    d.mOrphanSpeedSqr = 9999999.0f;
    d.mOrphanLifetime = 9999999.0f;
    d.mSelfReacts = false;
    d.mReactsAtRange = false;
    d.mCollisionLayers = CL_TERRAIN;
    return d;
}

namespace
{

// Each fluid as its differences from the defaults (which are water's).
FluidDescription describe(FluidType type)
{
    FluidDescription d = fluidDescriptionDefaults();
    d.mFluidType = type;
    // There is no default case: a type without a case keeps water's values under its own
    // mFluidType.
    switch (type)
    {
        case FT_STEAM:
            d.mColorLow = Color(180, 180, 180, 255);
            d.mColorHigh = Color(200, 200, 200, 255);
            d.mMurkColorLow = Color(80, 80, 80, 80);
            d.mMurkColorHigh = Color(100, 100, 100, 100);
            d.mSizeMin = 5.0f;
            d.mSizeMax = 6.5f;
            d.mMurkSizeMin = 2.0f;
            d.mMurkSizeMax = 3.0f;
            // Gravity is multiplied by this scale and the particle's mass, so a steam particle of
            // mass 0.25 gets -0.2 times the pull on a water particle of mass 1, in the opposite
            // direction.
            d.mGravityScale = -0.8f;
            d.mMass = 0.25f;
            d.mStiffness = 1.0f;
            d.mNearStiffness = 100.0f;
            d.mRestDensity = 1.0f;
            d.mViscosityWet = 0.4f;
            d.mViscosityDry = 0.4f;
            d.mHeatTransfer = 0.1f;
            d.mAuxCount = 9;
            d.mRenderMode = RENDER_COLOR_AND_MURK;
            break;
        case FT_WATER: break;
        case FT_MUD:
            d.mColorLow = Color(184, 33, 12, 255);
            d.mColorHigh = Color(184, 33, 12, 255);
            d.mMurkColorLow = Color(13, 82, 70, 200);
            d.mMurkColorHigh = Color(13, 82, 70, 200);
            d.mDryColor = Color(240, 177, 121, 255);
            d.mCementColorLow = Color(99, 85, 148, 255);
            d.mCementColorHigh = Color(99, 85, 148, 255);
            d.mCementMurkColorLow = Color(165, 154, 198, 255);
            d.mCementMurkColorHigh = Color(38, 39, 124, 255);
            d.mCementDryColor = Color(165, 153, 198, 255);
            d.mAuxPercent = 0;
            d.mColorDensityMin = 0.9f;
            d.mColorDensityMax = 1.3f;
            d.mMurkSizeMin = 0.5f;
            d.mMurkSizeMax = 1.0f;
            // The pair passes blend from wet to dry by the particle's mixAmount: 0.5 gives 0.6 +
            // (0.4 - 0.6) * 0.5 = 0.5. Where both values are equal, as in the other fluids,
            // mixAmount has no effect on viscosity.
            d.mViscosityWet = 0.6f;
            d.mViscosityDry = 0.4f;
            d.mHeatTransfer = 0.1f;
            d.mDryingRate = 0.1f;
            d.mDrynessShare = 0.05f;
            d.mSettleMaterial = MT_DIRT;
            d.mCementSettleMaterial = MT_ROCK;
            d.mRenderMode = RENDER_MURK;
            // Lets two mud particles form a contact. Such contacts do not use up the single
            // contact a particle may otherwise record per step, so one mud particle can record
            // several.
            d.mSelfReacts = true;
            // One fluid of a pair having this flag is enough, so contacts with mud skip the
            // collision distance check and need only the interaction radius.
            d.mReactsAtRange = true;
            d.mCollisionLayers = CL_TERRAIN | CL_ALGAE;
            break;
        case FT_CONTAMINATED:
            d.mColorLow = Color(210, 150, 254, 255);
            d.mColorHigh = Color(160, 67, 241, 255);
            d.mMurkColorLow = Color(115, 54, 125, 200);
            d.mMurkColorHigh = Color(115, 54, 125, 200);
            d.mDryColor = Color(240, 177, 121, 255);
            d.mAuxPercent = 80;
            d.mColorDensityMin = 0.9f;
            d.mColorDensityMax = 1.3f;
            d.mMurkSizeMax = 2.5f;
            d.mHeatTransfer = 0.1f;
            d.mBoilTemperature = 9999.9f;
            d.mRenderMode = RENDER_COLOR_AND_MURK;
            d.mOrphanDensity = 0.25f;
            d.mOrphanSpeedSqr = 0.75f;
            d.mOrphanLifetime = 3.0f;
            break;
        case FT_LAVA:
            d.mColorLow = Color(199, 243, 49, 255);
            d.mColorHigh = Color(156, 201, 0, 255);
            d.mAuxPercent = 0;
            d.mColorDensityMin = 0.9f;
            d.mColorDensityMax = 1.3f;
            d.mStiffness = 9.0f;
            d.mNearStiffness = 1500.0f;
            d.mRestDensity = 36.0f;
            d.mViscosityWet = 0.6f;
            d.mViscosityDry = 0.6f;
            // Even at this low rate, water at 60 touching lava at 4000 gains 3940 * (0.3 + 0.003)
            // / 2 = 596.91 and reaches 656.91, past its boiling point of 300.
            d.mHeatTransfer = 0.003f;
            d.mFreezeTemperature = 3500.0f;
            d.mBoilTemperature = 10000.0f;
            d.mStartTemperature = 4000.0f;
            d.mRenderMode = RENDER_MURK;
            d.mOrphanDensity = 0.5f;
            d.mOrphanSpeedSqr = 0.8f;
            d.mOrphanLifetime = 3.0f;
            break;
    }
    return d;
}

} // namespace

// The order is written by hand and must follow the FluidType values wherever the table is indexed
// by type. The table is filled by function calls, so initialisers of globals in other source files
// must not count on it being ready.
FluidDescription FluidDescriptions[NUM_FLUID_TYPES] = {
    describe(FT_STEAM), describe(FT_WATER), describe(FT_MUD), describe(FT_CONTAMINATED), describe(FT_LAVA),
};

const Color LevelEditorPalette[NumColorsInLevelEditorPalette] = {
    Color(255, 255, 255, 255), Color(112, 91, 49, 255), Color(71, 71, 71, 255),   Color(166, 166, 166, 255),
    Color(40, 40, 40, 255),    Color(25, 139, 38, 255), Color(178, 8, 21, 255),   Color(255, 234, 0, 255),
    Color(139, 25, 135, 255),  Color(43, 33, 254, 255), Color(190, 101, 47, 255), Color(0, 3, 143, 255),
    Color(63, 50, 27, 255),
};

// The numbers are kept as text, so a reader has to parse them. Only the last column varies between
// rows. If NumGreyscaleTextures exceeds the rows given, the remaining rows hold null pointers.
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

// Case is ignored. An empty or misspelt name yields water, so a caller cannot tell a mistake from
// a real water entry. Wet and dry mud share one type; stringToDryness tells them apart from the
// same name.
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

// Only "drymud" gives 1; plain "mud", "wetmud" and unknown names give 0.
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
        // Shares its result with values outside the enum, so the returned text is never empty.
        case ST_TOBBEL:
        default: return "tobbel";
    }
}

} // namespace Ondrel::OndrelConstants

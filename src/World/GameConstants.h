#pragma once

#include "GameKit/SharedConstants.h"

#include "Containers/SharedPtr.h"
#include "Graphics/Textures/Texture.h"
#include "Utilities/Color.h"
#include "Utilities/Vector2.h"

#include <cstdint>
#include <string>

// The main game's fixed vocabulary and tuning: fluid and material kinds,
// storylines, physics and presentation constants, the level-image palette and
// the per-fluid parameter table. The values both games share come from
// GameKit::SharedConstants.
namespace Ondrel::OndrelConstants
{

using Kestovar::Color;
using Kestovar::Vector2;
using namespace GameKit::SharedConstants;

enum FluidType
{
    FT_STEAM = 0,
    FT_WATER = 1,
    FT_MUD = 2,
    FT_CONTAMINATED = 3,
    FT_LAVA = 4
};
constexpr int NUM_FLUID_TYPES = 5;

// One byte per cell of the world's material grid; also the palette index that
// produces it.
enum MaterialType : uint8_t
{
    MT_EMPTY = 0,
    MT_DIRT = 1,
    MT_ROCK = 2,
    MT_ROCK_HILIGHT = 3,
    MT_ROCK_SHADOW = 4,
    MT_ALGAE = 5,
    MT_COAL = 6,
    MT_ROOM = 7
};

enum StorylineType : int
{
    ST_TOBBEL = 0,
    ST_VEXLEY = 1,
    ST_LOSTLEVELS = 2,
    ST_MYSTERY = 3
};

// Terrain collision layers; a cell collides with a particle when its layer
// mask and the fluid's mCollisionLayers share a bit.
enum CollisionLayer
{
    CL_TERRAIN = 1,
    CL_ALGAE = 2
};

// The passes that draw a fluid.
enum FluidRenderMode
{
    RENDER_COLOR = 0,          // colour pass only
    RENDER_COLOR_AND_MURK = 1, // colour and murk pass
    RENDER_MURK = 2,           // murk pass only
};

// Parameters of one fluid type. The initial values are the defaults every
// fluid starts from (they are water's); FluidDescriptions lists each fluid
// as its differences from them. The three textures are empty until the
// progress module loads them at start-up (before the first level).
struct FluidDescription
{
    int mFluidType = FT_WATER;
    Kestovar::SharedPtr<Kestovar::Texture> mColorTexture;
    Kestovar::SharedPtr<Kestovar::Texture> mMurkTexture;
    Kestovar::SharedPtr<Kestovar::Texture> mAlphaTexture;
    Color mColorLow{40, 252, 255, 255}, mColorHigh{0, 175, 205, 255};
    Color mMurkColorLow{255, 255, 255, 255}, mMurkColorHigh{255, 255, 255, 255};
    Color mDryColor{100, 100, 100, 255};
    // Opaque black: only mud sets in cement.
    Color mCementColorLow, mCementColorHigh;
    Color mCementMurkColorLow, mCementMurkColorHigh;
    Color mCementDryColor;
    uint8_t mAuxPercent = 100;
    float mColorDensityMin = 0.2f, mColorDensityMax = 0.8f;
    float mSizeMin = 1.6f, mSizeMax = 6.0f;
    float mMurkSizeMin = 1.6f, mMurkSizeMax = 1.6f;
    float mInteractionRadius = 2.5f;
    float mInteractionRadiusSqr = 6.25f;
    float mGravityScale = 1.0f;
    float mMass = 1.0f;
    float mStiffness = 3.0f;
    float mNearStiffness = 1000.0f;
    float mRestDensity = 16.0f;
    float mViscosityWet = 0.2f, mViscosityDry = 0.2f;
    float mHeatTransfer = 0.3f;
    // Dryness gained per second; above 0 a particle converted into this fluid
    // also keeps its dryness.
    float mDryingRate = 0.0f;
    float mDrynessShare = 1.0f;
    int mSettleMaterial = MT_EMPTY, mCementSettleMaterial = MT_EMPTY;
    float mFreezeTemperature = 30.0f;
    int mAuxCount = 0;
    float mBoilTemperature = 300.0f;
    // Fluid type a too-hot particle becomes; -1 removes it.
    int mBoilInto = -1;
    float mStartTemperature = 60.0f;
    // A FluidRenderMode.
    int mRenderMode = RENDER_COLOR;
    // Orphan ageing is off when mOrphanDensity is above 999.
    float mOrphanDensity = 9999999.0f;
    float mOrphanSpeedSqr = 9999999.0f;
    float mOrphanLifetime = 9999999.0f;
    bool mSelfReacts = false;
    bool mReactsAtRange = false;
    uint8_t mCollisionLayers = CL_TERRAIN;
};

// The values every fluid starts from: a FluidDescription as initialised.
inline FluidDescription fluidDescriptionDefaults()
{
    return FluidDescription();
}

// Indexed by fluid type. Copied into each Fluids at its construction.
extern FluidDescription FluidDescriptions[NUM_FLUID_TYPES];

constexpr int NumColorsInLevelEditorPalette = 13;
// Entries 0-7 are the materials of the same number; 8-12 are fluid seeds
// (contaminated water, water, lava, steam, mud).
extern const Color LevelEditorPalette[NumColorsInLevelEditorPalette];

// Greyscale rendering of textures: path, luminance weights for red, green and
// blue, "1.0", brightness factor.
constexpr int NumGreyscaleTextures = 19;
extern const char* const GreyscaleTextureTable[NumGreyscaleTextures][6];

// Vectors.
inline constexpr Vector2 PORTAL_TOUCH_SIZE_IN_GRID_CELLS{26.0f, 26.0f};
inline constexpr Vector2 TOBBEL_OFFSET{0.0f, -5.0f};
inline constexpr Vector2 VEXLEY_OFFSET{-3.3f, -4.6f};
inline constexpr Vector2 VEXLEY_SPOUT_OFFSET{7.5f, 5.85f};
inline constexpr Vector2 VEXLEY_FOOD_OFFSET{5.0f, -4.85f};
inline constexpr Vector2 TILE_SPEED{0.005f, 0.0025f};
inline constexpr Vector2 SETTINGS_OFFSET{1.0f, 0.0f};

// Physics.
constexpr float CONSTRAINT_RESOLUTION_FACTOR = 0.6f;
constexpr float COLLISION_DISTANCE = 1.5f;

// Terrain and grid.
constexpr int DIRT_KILL_COUNT = 35;
constexpr int GRID_NEAREST_SEARCH_MAX_PATH_LENGTH = 10;
constexpr int MATERIAL_EDGE_MAX_VERTS = 1000;
constexpr int MATERIAL_FILL_MAX_VERTS = 1500;
constexpr int ROCK_CELLS_PER_LAVA_VS_ALGAE = 16;

// Layers.

// Objects.
constexpr float SEED_ABSORB_PERIOD = 0.35f;
constexpr float TILT_FACTOR_BONUS = 0.8f;

// Reactions.
constexpr float CONTAMINATED_VS_LAVA_BOMB_RADIUS = 6.0f;
constexpr float CONTAMINATED_VS_LAVA_BOMB_POWER = 400.0f;
constexpr float CONTAMINATED_VS_LAVA_BOMB_RADIUS_KILL_PERCENT = 0.3f;

// Camera and presentation.

// The seasonal pack the title menu's lead character opens.
constexpr const char* SEASONAL_PACK = "LP_ZQJ_AMORINE";
constexpr float SETTINGS_INTRO_DURATION = 0.25f;
constexpr int CompletionRatePromptIncrement = 6;

// Achievements.
constexpr int POISONWATERLOSSES_ACHIEVEMENT = 20;
constexpr int RUBBERDUCKYDEATH_ACHIEVEMENT = 50;
constexpr int SINGLECUT_ACHIEVEMENT_LEVEL_PACK_INDEX = 1;
constexpr int SINGLECUT_ACHIEVEMENT_LEVEL_INDEX = 6;
constexpr int QUICKFINISH_ACHIEVEMENT_STORYLINE = 0;
constexpr int QUICKFINISH_ACHIEVEMENT_LEVEL_PACK_INDEX = 2;
constexpr int QUICKFINISH_ACHIEVEMENT_LEVEL_INDEX = 16;
constexpr float QUICKFINISH_ACHIEVEMENT_TIME = 21.0f;
constexpr int QUICKFINISH_2_ACHIEVEMENT_STORYLINE = 1;
constexpr int QUICKFINISH_2_ACHIEVEMENT_LEVEL_PACK_INDEX = 0;
constexpr int QUICKFINISH_2_ACHIEVEMENT_LEVEL_INDEX = 4;
constexpr float QUICKFINISH_2_ACHIEVEMENT_TIME = 16.0f;
constexpr int RAZARUZ_DASH_ACHIEVEMENT_LEVEL_PACK_INDEX = 4;
constexpr int RAZARUZ_DASH_ACHIEVEMENT_LEVEL_INDEX = 16;
constexpr float RAZARUZ_DASH_ACHIEVEMENT_TIME = 8.0f;
constexpr int NO_CONVERTER_ACHIEVEMENT_LEVEL_PACK_INDEX = 4;
constexpr int NO_CONVERTER_ACHIEVEMENT_LEVEL_INDEX = 2;
constexpr int LASTDROP_ACHIEVEMENT_LEVEL_PACK_INDEX = 1;
constexpr int LASTDROP_ACHIEVEMENT_LEVEL_INDEX = 8;

// Duck cut-scenes.
constexpr float MEGADUCK_ZOOMIN_TIME = 1.5f;
constexpr float MEGADUCK_TRANSFORM_TIME = 0.4f;
constexpr float MEGADUCK_SHAKE_TIME = 2.0f;
constexpr float MEGADUCK_INTRO_TIME = 1.75f;
constexpr float MEGADUCK_ZOOMOUT_TIME = 0.5f;
constexpr float MEGADUCK_ABSORB_PERIOD = 0.35f;
constexpr float MEGADUCK_ZOOM_FACTOR = 0.4f;
constexpr float MEGADUCK_SHOCKWAVE_TIME = 4.0f;
constexpr float TELEPORTDUCK_ZOOMIN_TIME = 1.5f;
constexpr float TELEPORTDUCK_INTRO_TIME = 4.0f;
constexpr float TELEPORTDUCK_ZOOMOUT_TIME = 0.5f;
constexpr float TELEPORTDUCK_ZOOM_FACTOR = 0.7f;
constexpr float BABYDUCK_ZOOMIN_TIME = 1.5f;
constexpr float BABYDUCK_TRANSFORM_TIME = 0.4f;
constexpr float BABYDUCK_INTRO_TIME = 0.15f;
constexpr float BABYDUCK_HEAVYINTRO_TIME = 0.35f;
constexpr float BABYDUCK_ZOOMOUT_TIME = 0.3f;
constexpr float BABYDUCK_ZOOM_FACTOR = 0.7f;

// Mystery effects.
constexpr float MYSTERY_POOF_STARTRADIUS = 3.5f;
constexpr float MYSTERY_POOF_VELOCITY = 0.15f;
constexpr float MYSTERY_POOF_LIFETIME = 0.75f;
constexpr float MYSTERY_POOF_MINSIZE = 2.5f;
constexpr float MYSTERY_POOF_MAXSIZE = 3.5f;
constexpr float MYSTERY_POOF_APEX = 0.075f;
constexpr float MYSTERY_STARBLAST_STARTRADIUS = 3.0f;
constexpr float MYSTERY_STARBLAST_AMOUNT = 40.0f;
constexpr float MYSTERY_STARBLAST_MAXSIZE = 4.0f;
constexpr float MYSTERY_STARBLAST_MINSIZE = 1.0f;
constexpr float MYSTERY_STARBLAST_MINVELOCITY = 0.02f;
constexpr float MYSTERY_STARBLAST_MAXVELOCITY = 0.4f;
constexpr float MYSTERY_STARBLAST_LIFETIME = 0.6f;
constexpr float MYSTERY_STARBLAST_MAXROT = 5.0f;
constexpr float MYSTERY_STARBLAST_ANGLE = 90.0f;
constexpr float MYSTERY_STARBLAST_APEX = 0.075f;
constexpr float MYSTERY_STARBLAST_YELLOW_BOOST = 2.0f;
constexpr float MYSTERY_SINGLESTAR_SIZE = 1.2f;
constexpr float MYSTERY_SINGLESTAR_SPAWNRADIUS = 2.5f;
constexpr float MYSTERY_SINGLESTAR_LIFETIME = 2.5f;
constexpr float MYSTERY_SINGLESTAR_APEX = 0.5f;
constexpr float MYSTERY_SINGLESTAR_SPEEDRATIO = 0.175f;
constexpr float MYSTERY_WARNINGSTAR_SIZE = 2.0f;
constexpr float MYSTERY_WARNINGSTAR_SPAWNRADIUS = 2.5f;
constexpr float MYSTERY_WARNINGSTAR_LIFETIME = 0.5f;
constexpr float MYSTERY_WARNINGSTAR_APEX = 0.075f;

// Lower-cases the name: "steam" 0, "water" 1, "mud"/"wetmud"/"drymud" 2,
// "contaminatedwater" 3, "lava"/"ooze" 4; anything else is water.
FluidType stringToFluidType(const std::string& name);
// 1.0 for "drymud" (any case), otherwise 0.0.
float stringToDryness(const std::string& name);
// "tobbel", "vexley", "lostlevels", "mystery"; other values give "tobbel".
std::string storyLineToStr(StorylineType storyline);

} // namespace Ondrel::OndrelConstants

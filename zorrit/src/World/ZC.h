#pragma once

#include "GameKit/SharedConstants.h"

#include "Containers/SharedPtr.h"
#include "Graphics/Textures/Texture.h"
#include "Utilities/Color.h"
#include "Utilities/Vector2.h"

#include <array>
#include <string>

// The sibling game's constants: fluid and material kinds with their text
// forms, the tuning values, the level-editor palette, the table of fluid
// kinds and the names the progress store and the screens share. Everything
// here is fixed before the first frame, except the three texture slots of
// each fluid description, which the progress store fills when it loads the
// fluid textures. The values both games share come from
// GameKit::SharedConstants.
namespace Zorrit::ZC
{

using Kestovar::Color;
using Kestovar::Vector2;
using namespace GameKit::SharedConstants;

enum FluidType
{
    FT_STEAM = 0,
    FT_WATER = 1,
    FT_BLACK_OOZE = 2, // carries a temperature: hot, neutral or cold
};
constexpr int NUM_FLUID_TYPES = 3;

// One byte per grid cell.
enum MaterialType
{
    MT_EMPTY = 0,
    MT_DIRT = 1, // the only diggable material
    MT_ROCK = 2,
    MT_ICE = 3,   // melts to water when heated
    MT_ALGAE = 4, // eats fluid, grows when fed water
    MT_COAL = 5,  // heats fluid resting on it
    MT_SOLID = 6, // plain solid, also what solid object shapes stamp
};

// Storylines are numbers from the database (the hub's demo tile has -1):
// the fixed underlying type makes every int a valid value.
enum StorylineType : int
{
    STORYLINE_ZORRIT = 1000, // also the key of the sibling player database
};

constexpr float CONSTRAINT_RESOLUTION_FACTOR = 0.3f;
constexpr float COLLISION_DISTANCE = 2.25f;
constexpr float TOUCH_RADIUS_BONUS = 5.0f;
constexpr float SEED_ABSORB_PERIOD = 0.15f;
constexpr int MATERIAL_EDGE_MAX_VERTS = 1200;
constexpr int MATERIAL_FILL_MAX_VERTS = 2000;
constexpr int SINGLECUT_ACHIEVEMENT_LEVEL_PACK_INDEX = 0;
constexpr int SINGLECUT_ACHIEVEMENT_LEVEL_INDEX = 9;
constexpr int QUICKFINISH_ACHIEVEMENT_STORYLINE = 1000;
constexpr int QUICKFINISH_ACHIEVEMENT_LEVEL_PACK_INDEX = 3;
constexpr int QUICKFINISH_ACHIEVEMENT_LEVEL_INDEX = 18;
constexpr float QUICKFINISH_ACHIEVEMENT_TIME = 25.0f;
constexpr float DEFAULT_TRANSITION_WIDGET_SLIDE_LENGTH = 1.0f;
constexpr int CompletionRatePromptIncrement = 10;
constexpr float TEMP_INCREMENT = 0.2f;
constexpr float TEMP_THRESHOLD = 4.0f;
constexpr float MOMENTARY_DOOR_DURATION = 1.0f;
constexpr bool OOZE_TURN_INERT_AFTER_REACTION = false;
constexpr float POOL_H_SCALE_STANDARD = 1.5f;
constexpr float POOL_H_SCALE_GENEROUS = 2.0f;
constexpr float VEL_THRESHOLD_COOLING = 3.0f;
constexpr float VEL_THRESHOLD_HEATING = 3.0f;
constexpr int MIX_EXPLOSION_PARTICLES_MIN = 4;
constexpr int MIX_EXPLOSION_PARTICLES_MAX = 50;
constexpr float MIX_EXPLOSION_RADIUS_MIN = 4.0f;
constexpr float MIX_EXPLOSION_RADIUS_MAX = 15.0f;
constexpr float MIX_EXPLOSION_POWER_MIN = 50.0f;
constexpr float MIX_EXPLOSION_POWER_MAX = 500.0f;
constexpr float MEGADUCK_ABSORB_PERIOD = 0.175f;
constexpr int MIN_CHAPTERS_FOR_SCROLLBAR = 7;
constexpr float JIGGLE_DURATION = 0.5f;
constexpr float JIGGLE_CURVE_FACTOR = 0.25f;
constexpr int NUM_FLASHES_ON_FIRST_LEVEL = 5;
constexpr int NUM_FLASHES_ON_FAIL = 15;
constexpr float MUSIC_VOL = 0.5f;
constexpr float SFX_VOL = 1.0f;
constexpr float VOICE_VOL = 2.0f;
constexpr float IDLE_TIMEOUT = 90.0f;
constexpr float IDLE_TIMEOUT_NO_INPUT = 20.0f;
constexpr int NUM_LEVELS_FREE_CALLOUT = 100;
constexpr int NumColorsInLevelEditorPalette = 12;

extern const Vector2 PORTAL_TOUCH_SIZE_IN_GRID_CELLS;
// From the first portal to the character actor.
extern const Vector2 TOBBEL_OFFSET;
extern const Vector2 LINES_TILE_SPEED;
extern const Vector2 TUBE_EXIT_OFFSET;
extern const Vector2 TUBE_ENTER_OFFSET;

// Level-image colours: 0 empty, 1-6 the materials of the same number, 7 water
// seed, 8 steam seed, 9-11 black ooze seeds (neutral, hot, cold).
extern const Color LevelEditorPalette[NumColorsInLevelEditorPalette];
// The palette entry nearest to the colour by squared RGB distance (alpha
// ignored); the first of equally near entries wins.
int paletteIndexForColor(const Color& color);

// One fluid kind's physical and visual parameters.
struct FluidDescription
{
    int type = FT_WATER;
    Kestovar::SharedPtr<Kestovar::Texture> texture;
    Kestovar::SharedPtr<Kestovar::Texture> texture2;
    Kestovar::SharedPtr<Kestovar::Texture> texture3;
    Color neutralColor;
    Color neutralColor2;
    Color hotColor;
    Color hotColor2;
    Color coldColor;
    Color coldColor2;
    float colorDensityMin = 0.0f;
    float colorDensityMax = 0.0f;
    float sizeMin = 0.0f;
    float sizeMax = 0.0f;
    float hDistance = H_DISTANCE;
    float neighbourDistanceSqr = H_DISTANCE_SQR;
    float gravityScale = 1.0f;
    float mass = 1.0f;
    float pressureStiffness = 0.0f;
    float nearPressureStiffness = 0.0f;
    float restDensity = 0.0f;
    float viscosity = 0.0f;
    int colorMode = 0;
    // The lonely-particle rule; an orphan density above 999 switches it off.
    float orphanDensity = 9999999.0f;
    float orphanSpeedSqr = 9999999.0f;
    float orphanLifetime = 9999999.0f;
    bool collisionBubbles = false;
    float bubbleSpeedThreshold = 0.0f;
    float bubbleChance = 0.0f;
    int bubbleTextureFirst = 0;
    int bubbleTextureLast = 0;
    float ambientBubbleSizeMin = 0.0f;
    float ambientBubbleSizeMax = 0.0f;
    float ambientBubbleChance = 0.0f;
    bool ambientBubbleWobble = true;
    float bubbleRise = 0.0f;
    float bubbleWobble = 0.0f;
    int ambientBubbleTextureFirst = 0;
    int ambientBubbleTextureLast = 0;
};

// Indexed by FluidType.
extern FluidDescription FluidDescriptions[NUM_FLUID_TYPES];

// Column names of the progress store's tables, in column order.
extern const std::array<const char*, 20> LEVEL_INFO_COLUMNS;
extern const char* const LEVEL_PACK_INFO_COLUMNS[16];
extern const char* const SETTINGS_COLUMNS[2];
extern const char* const HUB_INFO_COLUMNS[17];
extern const char* const COLLECTIBLE_INFO_COLUMNS[8];
extern const char* const CHALLENGE_INFO_COLUMNS[8];
// The table name, then its columns.
extern const char* const PLAYER_DATA_COLUMNS[5];
// Values of "EventName".
extern const char* const PLAYER_DATA_EVENTS[7];
extern const char* const VIEWED_CONTENT_COLUMNS[5];
extern const char* const DIALOGUE_LINE_COLUMNS[9];
// Values of "LineType".
extern const char* const DIALOGUE_LINE_TYPES[9];
extern const char* const TALK_ANIMATIONS[9];

// Shared textures the screens assign.
extern Kestovar::SharedPtr<Kestovar::Texture> SharedTextures[6];

// "water" 1, "blackooze" 2, "steam" 0, in any case; anything else is water.
FluidType stringToFluidType(const std::string& name);
// "zorrit", for every storyline.
std::string storyLineToStr(int storyline);

} // namespace Zorrit::ZC

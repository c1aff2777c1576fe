/*
 * Defines the fixed tables behind the game: offsets, the palette of level images, the parameters
 * of each fluid kind and the column and event names used with the database. Three local builder
 * functions each fill one fluid description, and their results form an array indexed by fluid
 * type. Two lookups turn outside data into these indices: a colour into a palette position and a
 * name into a fluid type. Most tables carry meaning in their order, so entries cannot be moved
 * without changing what existing indices refer to.
 */
#include "World/ZC.h"

#include "GameKit/LevelInfoColumns.h"

#include "Utilities/StringHelper.h"

namespace Zorrit::ZC
{

const Vector2 PORTAL_TOUCH_SIZE_IN_GRID_CELLS(20.0f, 20.0f);
const Vector2 TOBBEL_OFFSET(-0.18f, -3.15f);
const Vector2 LINES_TILE_SPEED(0.001f, -0.0005f);
// The exit and enter offsets mirror each other about the tube's position on the y axis.
const Vector2 TUBE_EXIT_OFFSET(0.0f, 1.1f);
const Vector2 TUBE_ENTER_OFFSET(0.0f, -1.1f);

// The position of an entry is its meaning, as paletteIndexForColor returns it. Inserting or
// swapping colours changes how existing level images are read.
const Color LevelEditorPalette[NumColorsInLevelEditorPalette] = {
    Color(255, 255, 255, 255), // empty
    Color(112, 91, 49, 255),   // dirt
    Color(71, 71, 71, 255),    // rock
    Color(64, 208, 255, 255),  // ice
    Color(25, 139, 38, 255),   // algae
    Color(178, 8, 21, 255),    // coal
    Color(255, 234, 0, 255),   // plain solid
    Color(43, 33, 254, 255),   // water seed
    Color(0, 3, 143, 255),     // steam seed
    Color(20, 20, 20, 255),    // black ooze seed, neutral
    Color(126, 44, 0, 255),    // black ooze seed, hot
    Color(27, 72, 88, 255),    // black ooze seed, cold
};

// There is no distance limit, so any colour maps to some entry. (30, 140, 40) differs from algae
// by 5, 1 and 2, a squared distance of 30, and gives 4.
int paletteIndexForColor(const Color& color)
{
    int index = 0;
    Color::getClosestColor(color, index, LevelEditorPalette, NumColorsInLevelEditorPalette);
    return index;
}

namespace
{

// The only kind with a negative gravity scale, so gravity acts on it the opposite way from the
// other two. The orphan values keep their defaults, which leaves that rule off, and the collision
// bubble settings stay at zero because such bubbles are disabled.
FluidDescription steam()
{
    FluidDescription d;
    d.type = FT_STEAM;
    d.neutralColor = Color(200, 214, 221, 255);
    d.neutralColor2 = Color(170, 187, 197, 255);
    // Steam and water carry no temperature, so all four hot and cold colours are filled with the
    // same black.
    d.hotColor = d.hotColor2 = d.coldColor = d.coldColor2 = Color(0, 0, 0, 255);
    d.colorDensityMin = 0.2f;
    d.colorDensityMax = 0.8f;
    d.sizeMin = 3.0f;
    d.sizeMax = 4.5f;
    d.gravityScale = -0.65f;
    d.mass = 0.25f;
    d.pressureStiffness = 1.0f;
    d.nearPressureStiffness = 100.0f;
    d.restDensity = 1.0f;
    d.viscosity = 0.4f;
    d.colorMode = 0;
    d.collisionBubbles = false;
    d.ambientBubbleWobble = true;
    return d;
}

// Like steam, water leaves the orphan rule at its disabled default. Its rest density of 16 lies
// between steam's 1 and the ooze's 36.
FluidDescription water()
{
    FluidDescription d;
    d.type = FT_WATER;
    d.neutralColor = Color(49, 150, 168, 255);
    d.neutralColor2 = Color(131, 209, 221, 255);
    d.hotColor = d.hotColor2 = d.coldColor = d.coldColor2 = Color(0, 0, 0, 255);
    d.colorDensityMin = 0.5f;
    d.colorDensityMax = 3.0f;
    d.sizeMin = 0.2f;
    d.sizeMax = 6.0f;
    d.gravityScale = 1.0f;
    d.mass = 1.0f;
    d.pressureStiffness = 3.0f;
    d.nearPressureStiffness = 1000.0f;
    d.restDensity = 16.0f;
    d.viscosity = 0.2f;
    d.colorMode = 0;
    d.collisionBubbles = true;
    d.bubbleSpeedThreshold = 6.0f;
    d.bubbleChance = 0.1f;
    d.bubbleTextureFirst = 0;
    d.bubbleTextureLast = 2;
    d.ambientBubbleSizeMin = 0.6f;
    d.ambientBubbleSizeMax = 2.0f;
    d.ambientBubbleChance = 0.04f;
    d.ambientBubbleWobble = true;
    d.bubbleRise = 8.0f;
    d.bubbleWobble = 6.0f;
    d.ambientBubbleTextureFirst = 1;
    d.ambientBubbleTextureLast = 2;
    return d;
}

// The one kind with real hot and cold colours, paired with colour mode 1, and the heaviest: its
// mass of 10 is ten times that of water.
FluidDescription blackOoze()
{
    FluidDescription d;
    d.type = FT_BLACK_OOZE;
    d.neutralColor = Color(34, 21, 47, 255);
    d.neutralColor2 = Color(133, 85, 185, 255);
    d.hotColor = Color(253, 108, 1, 255);
    d.hotColor2 = Color(250, 201, 2, 255);
    d.coldColor = Color(75, 117, 253, 255);
    d.coldColor2 = Color(58, 170, 254, 255);
    d.colorDensityMin = 0.9f;
    d.colorDensityMax = 1.3f;
    d.sizeMin = 0.8f;
    d.sizeMax = 2.5f;
    d.gravityScale = 1.0f;
    d.mass = 10.0f;
    d.pressureStiffness = 9.0f;
    d.nearPressureStiffness = 1000.0f;
    d.restDensity = 36.0f;
    d.viscosity = 0.6f;
    d.colorMode = 1;
    // Being below 999, this density switches the orphan rule on, for this kind alone.
    d.orphanDensity = 0.5f;
    d.orphanSpeedSqr = 0.8f;
    d.orphanLifetime = 3.0f;
    d.collisionBubbles = true;
    d.bubbleSpeedThreshold = 6.0f;
    d.bubbleChance = 0.1f;
    d.bubbleTextureFirst = 0;
    d.bubbleTextureLast = 1;
    d.ambientBubbleSizeMin = 1.2f;
    d.ambientBubbleSizeMax = 2.5f;
    d.ambientBubbleChance = 0.06f;
    d.ambientBubbleWobble = true;
    d.bubbleRise = 0.0f;
    d.bubbleWobble = 2.0f;
    d.ambientBubbleTextureFirst = 2;
    d.ambientBubbleTextureLast = 4;
    return d;
}

} // namespace

// The order must follow FluidType: steam 0, water 1, ooze 2. The array is not const because its
// texture slots are filled later. It is built by function calls at program start, so static
// objects in other source files must not read it while they are being constructed.
FluidDescription FluidDescriptions[NUM_FLUID_TYPES] = {steam(), water(), blackOoze()};

const std::array<const char*, 20> LEVEL_INFO_COLUMNS = GameKit::levelInfoColumnsWith({"ForceVO"});
// Const arrays at namespace scope are private to their file by default; the extern declarations in
// the header make these visible elsewhere. The sizes are written out, so a surplus name fails to
// compile, but a missing one leaves a null pointer at the end.
const char* const LEVEL_PACK_INFO_COLUMNS[16] = {"ID",          "Storyline",     "PackName",     "Hidden",
                                                 "Unlocked",    "StarsRequired", "TitleText",    "SubtitleText",
                                                 "LockedText",  "MainTexture",   "FrameTexture", "LockedTexture",
                                                 "IsLevelPack", "FB_AlbumName",  "LS_Unlocked",  "SimulateUnlock"};
const char* const SETTINGS_COLUMNS[2] = {"Name", "Value"};
const char* const HUB_INFO_COLUMNS[17] = {"ID",        "Storyline", "TitleTexture", "MainTexture",   "FrameTexture",
                                          "TextColor", "TextLine1", "TextLine2",    "StarCharacter", "ItemCharacter",
                                          "StarSQL1",  "StarSQL2",  "ItemSQL1",     "ItemSQL2",      "TextButton",
                                          "AlertText", "Unlocked"};
const char* const COLLECTIBLE_INFO_COLUMNS[8] = {"ID",          "Unlocked",    "HasViewed", "Type",
                                                 "IconTexture", "FullTexture", "BaseName",  "LevelFile"};
const char* const CHALLENGE_INFO_COLUMNS[8] = {
    "ID", "Available", "Completed", "LevelName", "LevelRequirements", "TimesPlayed", "TimesCompleted", "Desc"};
const char* const PLAYER_DATA_COLUMNS[5] = {"PlayerData", "ID", "EventName", "EventValue", "EventStringValue"};
const char* const PLAYER_DATA_EVENTS[7] = {"PoisonWaterLosses", "RubberDuckiesKilled", "FirstCollectibleSighted",
                                           "LastHourCount",     "TobbelTouched",       "CloudSyncPrompted",
                                           "PreferredLanguage"};
const char* const VIEWED_CONTENT_COLUMNS[5] = {"rowid", "ID", "LevelFile", "HasViewed", "PercentComplete"};
const char* const DIALOGUE_LINE_COLUMNS[9] = {"ID",       "Filename", "Character",      "LineType",     "Location",
                                              "NextLine", "IsReply",  "AppearFromPack", "NextLineDelay"};
// The bonus form of each of the first four types sits four places later: LevelWin is 1 and
// LevelWin_Bonus is 5. LevelEvent has no bonus form.
const char* const DIALOGUE_LINE_TYPES[9] = {"LevelIntro",      "LevelWin",         "LevelFail",
                                            "IdleBark",        "LevelIntro_Bonus", "LevelWin_Bonus",
                                            "LevelFail_Bonus", "IdleBark_Bonus",   "LevelEvent"};
// The three groups differ in order: Hemmick's starts with the loop, the other two with the in
// animation. A fixed offset within a group therefore does not select the same phase for everyone.
const char* const TALK_ANIMATIONS[9] = {"TalkHemmickLoop", "TalkHemmickIn",  "TalkHemmickOut",
                                        "TalkTanselIn",    "TalkTanselLoop", "TalkTanselOut",
                                        "TalkMarboIn",     "TalkMarboLoop",  "TalkMarboOut"};

Kestovar::SharedPtr<Kestovar::Texture> SharedTextures[6];

// Only letter case is evened out. "BlackOoze" matches, while "black_ooze" or an empty name falls
// through to water.
FluidType stringToFluidType(const std::string& name)
{
    const std::string lower = Kestovar::StringHelper::toLower(name);
    if (lower == "steam")
    {
        return FT_STEAM;
    }
    if (lower == "blackooze")
    {
        return FT_BLACK_OOZE;
    }
    return FT_WATER;
}

// The number is ignored, so 1000 and -1 give the same text.
std::string storyLineToStr(int)
{
    return "zorrit";
}

} // namespace Zorrit::ZC

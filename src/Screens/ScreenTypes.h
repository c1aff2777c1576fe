#pragma once

// The main game's screen ids. They are the numbers the screen loader builds
// screens under and the numbers each screen reports as its own; the sibling
// game's ids start at 500. Ids are never reused.
namespace Ondrel
{

enum ScreenTypes : unsigned int
{
    ST_WaterTest = 1, // the play screen
    ST_LevelSelect = 2,
    ST_TitleMenu = 3,
    ST_MainMenu = 4,
    ST_WorldSelect = 5,
    ST_MenuOverlay = 6, // the pause overlay
    ST_Settings = 7,
    ST_Popup = 8, // the level-result popup
    ST_Editor = 9,
    ST_EditorObjectSelect = 10,
    ST_EditorObjectEditor = 11,
    ST_ComicStrip = 12,
    ST_Dialogue = 13,
    ST_Collectibles = 14,
    ST_PuppetShow = 15,
    ST_Credits = 16,
    ST_AnimationTest = 17,
    ST_Achievements = 18,
    ST_AchievementsTest = 19,
    ST_PerformanceTest = 22,
    ST_FullScreenAlert = 23,
    ST_Challenges = 24,
    ST_SettingsProfile = 26,
    ST_SettingsReset = 27,
    ST_FoodPyramid = 28,
    ST_Hub = 29,
    ST_MysteryShow = 30,
    ST_ZorritDemo = 31,     // downloads the sibling game's content
    ST_GameTransition = 32, // hands over to the sibling game
    ST_NumberSpinnerTest = 34,
    ST_AgeSelectPopup = 35,
};

} // namespace Ondrel

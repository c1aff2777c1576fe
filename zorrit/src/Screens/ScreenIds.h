#pragma once

// The sibling game's screen ids (500 to 533), the numbers its screen loader
// builds and the navigation pushes. 514 and 530 name no screen; 532 is pushed
// by the world select and the hub but has no screen.
namespace Zorrit
{

enum ScreenId : unsigned int
{
    SID_Achievements = 500, // the achievements gallery both games share
    SID_AchievementsTest = 501,
    SID_AnimationTest = 502,
    SID_Collectibles = 503,
    SID_Credits = 504,
    SID_DebugMenu = 505,
    SID_Dialogue = 506,
    SID_ComicStrip = 507,
    SID_Editor = 508,
    SID_EditorLevelSelect = 509,
    SID_EditorObjectEditor = 510,
    SID_EditorObjectSelect = 511,
    SID_FullScreenAlert = 512,
    SID_Game = 513,
    SID_Hub = 515,
    SID_LevelSelect = 517,
    SID_MainMenu = 518,
    SID_MenuBackground = 519,
    SID_MenuOverlay = 520,
    SID_PerformanceTest = 521,
    SID_Popup = 522,
    SID_PuppetShow = 523,
    SID_ScrollGroup = 524,
    SID_Settings = 525,
    SID_SettingsBackground = 526,
    SID_SettingsProfile = 527,
    SID_SettingsReset = 528,
    SID_WorldSelect = 531,
    SID_Download = 532,
    SID_GameTransition = 533,
};

constexpr unsigned int FIRST_SCREEN_ID = 500;
constexpr unsigned int LAST_SCREEN_ID = 533;

} // namespace Zorrit

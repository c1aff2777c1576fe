/*
 * Turns a numeric screen id into a screen object through one constant table of ids, class names
 * and makers. screenFromName answers a load request by way of the request itself, while entries
 * and find give read access to the same rows, so the three can't disagree about which screens
 * exist. The id range from ScreenIds.h is tested before the table is searched. A new screen with
 * an id above 533 therefore needs LAST_SCREEN_ID raised as well as a row.
 */
#include "Screens/ScreenLoader.h"

#include "Screens/ScreenIds.h"
#include "Screens/Screen_Achievements.h"
#include "Screens/Screen_AchievementsTest.h"
#include "Screens/Screen_AnimationTest.h"
#include "Screens/Screen_Collectibles.h"
#include "Screens/Screen_ComicStrip.h"
#include "Screens/Screen_Credits.h"
#include "Screens/Screen_DebugMenu.h"
#include "Screens/Screen_Dialogue.h"
#include "Screens/Screen_Editor.h"
#include "Screens/Screen_EditorLevelSelect.h"
#include "Screens/Screen_EditorObjectEditor.h"
#include "Screens/Screen_EditorObjectSelect.h"
#include "Screens/Screen_FullScreenAlert.h"
#include "Screens/Screen_Game.h"
#include "Screens/Screen_GameTransition.h"
#include "Screens/Screen_Hub.h"
#include "Screens/Screen_LevelSelect.h"
#include "Screens/Screen_MainMenu.h"
#include "Screens/Screen_MenuBackground.h"
#include "Screens/Screen_MenuOverlay.h"
#include "Screens/Screen_PerformanceTest.h"
#include "Screens/Screen_Popup.h"
#include "Screens/Screen_PuppetShow.h"
#include "Screens/Screen_ScrollGroup.h"
#include "Screens/Screen_Settings.h"
#include "Screens/Screen_SettingsPages.h"
#include "Screens/Screen_WorldSelect.h"

#include "Screens/ScreenManager.h"

namespace Zorrit
{

using GameKit::makeScreen;

namespace
{

// One line per screen id; a screen joins the table by naming its class's
// maker in place of the null. 514, 530 and 532 have no row.
const ScreenLoader::Entry kScreens[] = {
    {SID_Achievements, "Zorrit::Screen_Achievements", makeScreen<Screen_Achievements>},
    {SID_AchievementsTest, "Zorrit::Screen_AchievementsTest", makeScreen<Screen_AchievementsTest>},
    {SID_AnimationTest, "Zorrit::Screen_AnimationTest", makeScreen<Screen_AnimationTest>},
    {SID_Collectibles, "Zorrit::Screen_Collectibles", makeScreen<Screen_Collectibles>},
    {SID_Credits, "Zorrit::Screen_Credits", makeScreen<Screen_Credits>},
    {SID_DebugMenu, "Zorrit::Screen_DebugMenu", makeScreen<Screen_DebugMenu>},
    {SID_Dialogue, "Zorrit::Screen_Dialogue", makeScreen<Screen_Dialogue>},
    {SID_ComicStrip, "Zorrit::Screen_ComicStrip", makeScreen<Screen_ComicStrip>},
    {SID_Editor, "Zorrit::Screen_Editor", makeScreen<Screen_Editor>},
    {SID_EditorLevelSelect, "Zorrit::Screen_EditorLevelSelect", makeScreen<Screen_EditorLevelSelect>},
    {SID_EditorObjectEditor, "Zorrit::Screen_EditorObjectEditor", makeScreen<Screen_EditorObjectEditor>},
    {SID_EditorObjectSelect, "Zorrit::Screen_EditorObjectSelect", makeScreen<Screen_EditorObjectSelect>},
    {SID_FullScreenAlert, "Zorrit::Screen_FullScreenAlert", makeScreen<Screen_FullScreenAlert>},
    {SID_Game, "Zorrit::Screen_Game", makeScreen<Screen_Game>},
    {SID_Hub, "Zorrit::Screen_Hub", makeScreen<Screen_Hub>},
    {SID_LevelSelect, "Zorrit::Screen_LevelSelect", makeScreen<Screen_LevelSelect>},
    {SID_MainMenu, "Zorrit::Screen_MainMenu", makeScreen<Screen_MainMenu>},
    {SID_MenuBackground, "Zorrit::Screen_MenuBackground", makeScreen<Screen_MenuBackground>},
    {SID_MenuOverlay, "Zorrit::Screen_MenuOverlay", makeScreen<Screen_MenuOverlay>},
    {SID_PerformanceTest, "Zorrit::Screen_PerformanceTest", makeScreen<Screen_PerformanceTest>},
    {SID_Popup, "Zorrit::Screen_Popup", makeScreen<Screen_Popup>},
    {SID_PuppetShow, "Zorrit::Screen_PuppetShow", makeScreen<Screen_PuppetShow>},
    {SID_ScrollGroup, "Zorrit::Screen_ScrollGroup", makeScreen<Screen_ScrollGroup>},
    {SID_Settings, "Zorrit::Screen_Settings", makeScreen<Screen_Settings>},
    {SID_SettingsBackground, "Zorrit::Screen_SettingsBackground", makeScreen<Screen_SettingsBackground>},
    {SID_SettingsProfile, "Zorrit::Screen_SettingsProfile", makeScreen<Screen_SettingsProfile>},
    {SID_SettingsReset, "Zorrit::Screen_SettingsReset", makeScreen<Screen_SettingsReset>},
    {SID_WorldSelect, "Zorrit::Screen_WorldSelect", makeScreen<Screen_WorldSelect>},
    {SID_GameTransition, "Zorrit::Screen_GameTransition", makeScreen<Screen_GameTransition>},
};

// Taken from the array itself, so it follows when a row is added or removed. This works only where
// kScreens is visible as an array; through a pointer the size would be lost, which is why entries
// reports the count separately.
constexpr std::size_t kCount = sizeof(kScreens) / sizeof(kScreens[0]);

} // namespace

void ScreenLoader::screenFromName(void* data)
{
    // The cast checks nothing, so the caller must really pass a ScreenLoadRequest.
    auto* request = static_cast<Kestovar::ScreenLoadRequest*>(data);
    // The request's name is a number here, compared with the screen ids and not with the class
    // names in the table. 499 and 534 are turned away at this point, while 514 lies in range and
    // goes on to the table, where it has no row. A null request skips the test, so its fields
    // aren't read.
    if (request != nullptr && (request->name < FIRST_SCREEN_ID || request->name > LAST_SCREEN_ID))
    {
        // Writing the null replaces whatever the request held before, so an old pointer can't pass
        // for the answer.
        request->screen = nullptr;
        return;
    }
    GameKit::answerScreenRequest(kScreens, kCount, request, "Zorrit");
}

const ScreenLoader::Entry* ScreenLoader::entries(std::size_t& count)
{
    // No end marker closes the table, so a caller must stop after this many rows. The rows are
    // static: they stay valid while the program runs and must not be freed.
    count = kCount;
    return kScreens;
}

const ScreenLoader::Entry* ScreenLoader::find(unsigned int id)
{
    // There is no range test here, unlike in screenFromName; the id is only looked for among the
    // rows.
    return GameKit::findScreenEntry(kScreens, kCount, id);
}

} // namespace Zorrit

/*
 * Maps each screen id to a name and a maker in one constant table, which the three functions below
 * read and never change. A load request enters through screenFromName, which passes the table on
 * to the game kit to be answered; entries hands out the whole table and find looks up one id. The
 * rows hold makers and not screens, so the table itself keeps no screen alive. A new screen needs
 * its header, its id and one row, since every length is worked out from the array.
 */
#include "Screens/ScreenLoader.h"

#include "Screens/ScreenManager.h"
#include "Screens/ScreenTypes.h"
#include "Screens/Screen_Achievements.h"
#include "Screens/Screen_AchievementsTest.h"
#include "Screens/Screen_AgeSelectPopup.h"
#include "Screens/Screen_AnimationTest.h"
#include "Screens/Screen_Challenges.h"
#include "Screens/Screen_Collectibles.h"
#include "Screens/Screen_ComicStrip.h"
#include "Screens/Screen_Credits.h"
#include "Screens/Screen_Dialogue.h"
#include "Screens/Screen_Editor.h"
#include "Screens/Screen_EditorObjectEditor.h"
#include "Screens/Screen_EditorObjectSelect.h"
#include "Screens/Screen_FoodPyramid.h"
#include "Screens/Screen_FullScreenAlert.h"
#include "Screens/Screen_GameTransition.h"
#include "Screens/Screen_Hub.h"
#include "Screens/Screen_LevelSelect.h"
#include "Screens/Screen_MainMenu.h"
#include "Screens/Screen_MenuOverlay.h"
#include "Screens/Screen_MysteryShow.h"
#include "Screens/Screen_NumberSpinnerTest.h"
#include "Screens/Screen_PerformanceTest.h"
#include "Screens/Screen_Popup.h"
#include "Screens/Screen_PuppetShow.h"
#include "Screens/Screen_Settings.h"
#include "Screens/Screen_SettingsProfile.h"
#include "Screens/Screen_SettingsReset.h"
#include "Screens/Screen_TitleMenu.h"
#include "Screens/Screen_WaterTest.h"
#include "Screens/Screen_WorldSelect.h"
#include "Screens/Screen_ZorritDemo.h"

namespace Ondrel
{

namespace
{

using GameKit::makeScreen;

// One line per screen. A screen joins the table by naming its class's maker
// in place of the null.
const ScreenLoader::Entry kScreens[] = {
    {ST_WaterTest, "Screen_WaterTest", makeScreen<Screen_WaterTest>},
    {ST_LevelSelect, "Screen_LevelSelect", makeScreen<Screen_LevelSelect>},
    {ST_TitleMenu, "Screen_TitleMenu", makeScreen<Screen_TitleMenu>},
    {ST_MainMenu, "Screen_MainMenu", makeScreen<Screen_MainMenu>},
    {ST_WorldSelect, "Screen_WorldSelect", makeScreen<Screen_WorldSelect>},
    {ST_MenuOverlay, "Screen_MenuOverlay", makeScreen<Screen_MenuOverlay>},
    {ST_Settings, "Screen_Settings", makeScreen<Screen_Settings>},
    {ST_Popup, "Screen_Popup", makeScreen<Screen_Popup>},
    {ST_Editor, "Screen_Editor", makeScreen<Screen_Editor>},
    {ST_EditorObjectSelect, "Screen_EditorObjectSelect", makeScreen<Screen_EditorObjectSelect>},
    {ST_EditorObjectEditor, "Screen_EditorObjectEditor", makeScreen<Screen_EditorObjectEditor>},
    {ST_ComicStrip, "Screen_ComicStrip", makeScreen<Screen_ComicStrip>},
    {ST_Dialogue, "Screen_Dialogue", makeScreen<Screen_Dialogue>},
    {ST_Collectibles, "Screen_Collectibles", makeScreen<Screen_Collectibles>},
    {ST_PuppetShow, "Screen_PuppetShow", makeScreen<Screen_PuppetShow>},
    {ST_Credits, "Screen_Credits", makeScreen<Screen_Credits>},
    {ST_AnimationTest, "Screen_AnimationTest", makeScreen<Screen_AnimationTest>},
    {ST_Achievements, "Screen_Achievements", makeScreen<Screen_Achievements>},
    {ST_AchievementsTest, "Screen_AchievementsTest", makeScreen<Screen_AchievementsTest>},
    {ST_PerformanceTest, "Screen_PerformanceTest", makeScreen<Screen_PerformanceTest>},
    {ST_FullScreenAlert, "Screen_FullScreenAlert", makeScreen<Screen_FullScreenAlert>},
    {ST_Challenges, "Screen_Challenges", makeScreen<Screen_Challenges>},
    {ST_SettingsProfile, "Screen_SettingsProfile", makeScreen<Screen_SettingsProfile>},
    {ST_SettingsReset, "Screen_SettingsReset", makeScreen<Screen_SettingsReset>},
    {ST_FoodPyramid, "Screen_FoodPyramid", makeScreen<Screen_FoodPyramid>},
    {ST_Hub, "Screen_Hub", makeScreen<Screen_Hub>},
    {ST_MysteryShow, "Screen_MysteryShow", makeScreen<Screen_MysteryShow>},
    {ST_ZorritDemo, "Screen_ZorritDemo", makeScreen<Screen_ZorritDemo>},
    {ST_GameTransition, "Screen_GameTransition", makeScreen<Screen_GameTransition>},
    {ST_NumberSpinnerTest, "Screen_NumberSpinnerTest", makeScreen<Screen_NumberSpinnerTest>},
    {ST_AgeSelectPopup, "Screen_AgeSelectPopup", makeScreen<Screen_AgeSelectPopup>},
};

} // namespace

// Takes an untyped pointer so that it can serve as a callback. The cast is unchecked, so data must
// point to a ScreenLoadRequest. Nothing is returned, so the answer has to travel through that
// request.
void ScreenLoader::screenFromName(void* data)
{
    // Dividing the array's size by the size of one row gives the row count, 31 for the table
    // above, so adding a row needs no change here. This works only where kScreens is visible as an
    // array; on a pointer the same division would give a wrong count.
    GameKit::answerScreenRequest(kScreens, sizeof(kScreens) / sizeof(kScreens[0]),
                                 static_cast<Kestovar::ScreenLoadRequest*>(data), "QJX");
}

// Gives direct access to the table in its listed order. The rows have static lifetime, so the
// caller may keep the pointer and must not free it.
const ScreenLoader::Entry* ScreenLoader::entries(std::size_t& count)
{
    // Whatever count held before is overwritten; valid indexes run from 0 to count - 1.
    count = sizeof(kScreens) / sizeof(kScreens[0]);
    return kScreens;
}

// Searches by id because a row's position is not its id: the play screen is screen 1 but sits at
// index 0. Rows can therefore be reordered without affecting this lookup.
const ScreenLoader::Entry* ScreenLoader::find(unsigned int id)
{
    return GameKit::findScreenEntry(kScreens, sizeof(kScreens) / sizeof(kScreens[0]), id);
}

} // namespace Ondrel

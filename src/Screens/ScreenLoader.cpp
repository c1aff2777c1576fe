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
#include "Utilities/Logger.h"

namespace Ondrel
{

using Kestovar::GameScreen;

namespace
{

template <class S>
GameScreen* make()
{
    return new S();
}

// One line per screen. A screen joins the table by naming its class's maker
// in place of the null.
const ScreenLoader::Entry kScreens[] = {
    {ST_WaterTest, "Screen_WaterTest", make<Screen_WaterTest>},
    {ST_LevelSelect, "Screen_LevelSelect", make<Screen_LevelSelect>},
    {ST_TitleMenu, "Screen_TitleMenu", make<Screen_TitleMenu>},
    {ST_MainMenu, "Screen_MainMenu", make<Screen_MainMenu>},
    {ST_WorldSelect, "Screen_WorldSelect", make<Screen_WorldSelect>},
    {ST_MenuOverlay, "Screen_MenuOverlay", make<Screen_MenuOverlay>},
    {ST_Settings, "Screen_Settings", make<Screen_Settings>},
    {ST_Popup, "Screen_Popup", make<Screen_Popup>},
    {ST_Editor, "Screen_Editor", nullptr},
    {ST_EditorObjectSelect, "Screen_EditorObjectSelect", nullptr},
    {ST_EditorObjectEditor, "Screen_EditorObjectEditor", nullptr},
    {ST_ComicStrip, "Screen_ComicStrip", make<Screen_ComicStrip>},
    {ST_Dialogue, "Screen_Dialogue", make<Screen_Dialogue>},
    {ST_Collectibles, "Screen_Collectibles", make<Screen_Collectibles>},
    {ST_PuppetShow, "Screen_PuppetShow", make<Screen_PuppetShow>},
    {ST_Credits, "Screen_Credits", make<Screen_Credits>},
    {ST_AnimationTest, "Screen_AnimationTest", make<Screen_AnimationTest>},
    {ST_Achievements, "Screen_Achievements", make<Screen_Achievements>},
    {ST_AchievementsTest, "Screen_AchievementsTest", make<Screen_AchievementsTest>},
    {ST_PerformanceTest, "Screen_PerformanceTest", make<Screen_PerformanceTest>},
    {ST_FullScreenAlert, "Screen_FullScreenAlert", make<Screen_FullScreenAlert>},
    {ST_Challenges, "Screen_Challenges", make<Screen_Challenges>},
    {ST_SettingsProfile, "Screen_SettingsProfile", make<Screen_SettingsProfile>},
    {ST_SettingsReset, "Screen_SettingsReset", make<Screen_SettingsReset>},
    {ST_FoodPyramid, "Screen_FoodPyramid", make<Screen_FoodPyramid>},
    {ST_Hub, "Screen_Hub", make<Screen_Hub>},
    {ST_MysteryShow, "Screen_MysteryShow", make<Screen_MysteryShow>},
    {ST_ZorritDemo, "Screen_ZorritDemo", nullptr},
    {ST_GameTransition, "Screen_GameTransition", make<Screen_GameTransition>},
    {ST_NumberSpinnerTest, "Screen_NumberSpinnerTest", make<Screen_NumberSpinnerTest>},
    {ST_AgeSelectPopup, "Screen_AgeSelectPopup", make<Screen_AgeSelectPopup>},
};

} // namespace

void ScreenLoader::screenFromName(void* data)
{
    auto* request = static_cast<Kestovar::ScreenLoadRequest*>(data);
    if (request == nullptr)
    {
        return;
    }
    request->screen = nullptr;
    const Entry* entry = find(request->name);
    if (entry == nullptr)
    {
        return;
    }
    if (request->probe)
    {
        // Asked before a change that leaves no other screen: answer without
        // building anything.
        request->buildable = entry->create != nullptr;
    }
    if (entry->create == nullptr)
    {
        Kestovar::Logger::printf("QJX", Kestovar::Logger::Error, "Screen %u (%s) is not built yet.\n", entry->id,
                                 entry->className);
        return;
    }
    if (!request->probe)
    {
        request->screen = entry->create();
    }
}

const ScreenLoader::Entry* ScreenLoader::entries(std::size_t& count)
{
    count = sizeof(kScreens) / sizeof(kScreens[0]);
    return kScreens;
}

const ScreenLoader::Entry* ScreenLoader::find(unsigned int id)
{
    for (const Entry& entry : kScreens)
    {
        if (entry.id == id)
        {
            return &entry;
        }
    }
    return nullptr;
}

} // namespace Ondrel

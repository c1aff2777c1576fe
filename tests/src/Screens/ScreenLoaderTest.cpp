// The main game's screen loader: the id table, ids it leaves to others, and
// sharing the order key with the sibling game's loader.

#include "support/game/GameScreenFixtures.h"

#include "Containers/MemberCallback.h"
#include "Screens/OndrelScreen.h"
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
#include "support/engine/QuietLogs.h"
#include "support/engine/ScreenFixtures.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <typeindex>

using namespace Kestovar;
using namespace Ondrel;

namespace
{

// Asks the loader for screens by id and checks which class comes back, or that none does. The
// first two tests go through build(), which makes one request and takes ownership of the screen,
// so each screen is deleted when its pointer goes out of scope. Between them they cover the ids in
// the loader's table and a choice of ids outside it. The last test registers the loader with the
// static ScreenManager beside a recording loader and lets pushed ids find their way to the right
// one.
std::unique_ptr<GameScreen> build(ScreenLoader& loader, unsigned int id)
{
    ScreenLoadRequest request;
    request.name = id;
    // The loader's own address is only a non-null mark and is never used as a screen. If the
    // loader left it in place for an id it does not build, the checks for null would fail.
    request.screen = reinterpret_cast<GameScreen*>(&loader); // must be reset
    loader.screenFromName(&request);
    return std::unique_ptr<GameScreen>(request.screen);
}

using ScreenLoaderTest = Kestovar::Testing::QuietLogs;

TEST_F(ScreenLoaderTest, EveryBuiltIdMakesItsClassUnderThatId)
{
    // std::type_index wraps std::type_info so that it can be stored in a map and compared.
    const std::map<unsigned int, std::type_index> built = {
        {ST_MenuOverlay, typeid(Screen_MenuOverlay)},
        {ST_Settings, typeid(Screen_Settings)},
        {ST_Dialogue, typeid(Screen_Dialogue)},
        {ST_Credits, typeid(Screen_Credits)},
        {ST_FullScreenAlert, typeid(Screen_FullScreenAlert)},
        {ST_SettingsProfile, typeid(Screen_SettingsProfile)},
        {ST_SettingsReset, typeid(Screen_SettingsReset)},
        {ST_GameTransition, typeid(Screen_GameTransition)},
        {ST_WaterTest, typeid(Screen_WaterTest)},
        {ST_TitleMenu, typeid(Screen_TitleMenu)},
        {ST_MainMenu, typeid(Screen_MainMenu)},
        {ST_AgeSelectPopup, typeid(Screen_AgeSelectPopup)},
        {ST_Popup, typeid(Screen_Popup)},
        {ST_LevelSelect, typeid(Screen_LevelSelect)},
        {ST_WorldSelect, typeid(Screen_WorldSelect)},
        {ST_ComicStrip, typeid(Screen_ComicStrip)},
        {ST_PuppetShow, typeid(Screen_PuppetShow)},
        {ST_MysteryShow, typeid(Screen_MysteryShow)},
        {ST_AnimationTest, typeid(Screen_AnimationTest)},
        {ST_AchievementsTest, typeid(Screen_AchievementsTest)},
        {ST_PerformanceTest, typeid(Screen_PerformanceTest)},
        {ST_Hub, typeid(Screen_Hub)},
        {ST_NumberSpinnerTest, typeid(Screen_NumberSpinnerTest)},
        {ST_Collectibles, typeid(Screen_Collectibles)},
        {ST_Achievements, typeid(Screen_Achievements)},
        {ST_Challenges, typeid(Screen_Challenges)},
        {ST_FoodPyramid, typeid(Screen_FoodPyramid)},
        {ST_Editor, typeid(Screen_Editor)},
        {ST_EditorObjectSelect, typeid(Screen_EditorObjectSelect)},
        {ST_EditorObjectEditor, typeid(Screen_EditorObjectEditor)},
        {ST_ZorritDemo, typeid(Screen_ZorritDemo)},
    };
    ScreenLoader loader;
    std::size_t count = 0;
    const ScreenLoader::Entry* entries = ScreenLoader::entries(count);
    // Stops the test at once if the table grows or shrinks, so that a new screen has to be entered
    // in the map above as well.
    ASSERT_EQ(count, 31u);
    std::set<unsigned int> ids;
    for (std::size_t i = 0; i < count; ++i)
    {
        const ScreenLoader::Entry& entry = entries[i];
        ids.insert(entry.id);
        // The real request and the probe below are separate, so the probe's null screen cannot
        // come from the first call.
        std::unique_ptr<GameScreen> screen = build(loader, entry.id);
        auto expected = built.find(entry.id);
        // Asked only whether it could, the loader answers and builds nothing.
        ScreenLoadRequest probe;
        probe.name = entry.id;
        probe.probe = true;
        loader.screenFromName(&probe);
        EXPECT_EQ(probe.screen, nullptr) << entry.className;
        EXPECT_EQ(probe.buildable, expected != built.end()) << entry.className;
        // For an id missing from the map the loader must refuse in both ways: no screen from the
        // real request and buildable false from the probe.
        if (expected == built.end())
        {
            EXPECT_EQ(screen, nullptr) << entry.className << " is not built yet";
            continue;
        }
        ASSERT_NE(screen, nullptr) << entry.className;
        // typeid on a reference to a polymorphic object gives the class it was made as. The match
        // is exact, so a class derived from the expected one would fail.
        const GameScreen& made = *screen;
        EXPECT_EQ(std::type_index(typeid(made)), expected->second) << entry.className;
        EXPECT_EQ(screen->mName, entry.id);
        EXPECT_NE(dynamic_cast<OndrelScreen*>(screen.get()), nullptr);
    }
    // A set drops duplicates, so a repeated id would leave it smaller than the table.
    EXPECT_EQ(ids.size(), count) << "no id twice";
    // The set is sorted, so its ends are the lowest and highest id. With 31 different ids between
    // 1 and 35, four numbers are left free: 20, 21, 25 and 33, which the next test asks for.
    EXPECT_EQ(*ids.begin(), 1u);
    EXPECT_EQ(*ids.rbegin(), 35u);
}

TEST_F(ScreenLoaderTest, IdsOutsideTheTableAreLeftToOtherLoaders)
{
    ScreenLoader loader;
    // Below the first id, the four gaps inside the range, the number just past the last id, and
    // several far beyond it.
    for (unsigned int id : {0u, 20u, 21u, 25u, 33u, 36u, 499u, 500u, 533u})
    {
        // Null here means the loader cleared the mark build() had put in the request, so a caller
        // does not take an old pointer for a new screen.
        EXPECT_EQ(build(loader, id), nullptr) << id;
        EXPECT_EQ(ScreenLoader::find(id), nullptr) << id;
    }
}

TEST_F(ScreenLoaderTest, SharesItsOrderKeyWithTheSiblingGamesLoader)
{
    // The manager's state is static, so screens and loaders from earlier tests must not answer
    // here.
    Testing::resetScreenManager();
    Testing::Journal journal;
    // The callback registered below is given this local's address, so the loader has to live for
    // as long as the manager may call it.
    ScreenLoader loader;
    ScreenManager::addScreenLoader(SharedPtr<Callback>(new Testing::RecordingScreenLoader(journal, {500})),
                                   ScreenLoader::ORDER_KEY);
    // Added second under the same key. If it replaced the first, nothing would build 500; if it
    // were refused, nothing would build ST_GameTransition.
    ScreenManager::addScreenLoader(
        SharedPtr<Callback>(new MemberCallback<ScreenLoader>(&loader, &ScreenLoader::screenFromName)),
        ScreenLoader::ORDER_KEY);

    ScreenManager::pushScreen(500);
    ScreenManager::pushScreen(ST_GameTransition);
    // Pushing only queues the screens; they are looked for on the stack after the commit and an
    // update that lets no time pass.
    ScreenManager::commitScreenChanges();
    ScreenManager::update(0.0f);
    ASSERT_EQ(ScreenManager::mScreenStack.size(), 2u);
    // Index 0 is the screen pushed first, at the bottom of the stack.
    EXPECT_NE(dynamic_cast<Testing::RecordingScreen*>(ScreenManager::getScreenAt(0)), nullptr);
    EXPECT_NE(dynamic_cast<Screen_GameTransition*>(ScreenManager::getScreenAt(1)), nullptr);
    // Leaves the manager empty for the tests that follow, before the local loader and journal go
    // away.
    Testing::resetScreenManager();
}

} // namespace

// The sibling debug menu (505) on its shipped layout over the menu backdrop,
// with the fixture database: what each toggle's apply changes (read back
// with SELECTs), the rebuilt stack, the version label, the slide and the
// back key, and a read-back of the opened panel.

#include "Screens/ZorritPlatformMessages.h"
#include "ZorritMenuFixture.h"

#include "Progress/GameSettings.h"
#include "Screens/Screen_DebugMenu.h"

#include "Achievements/AchievementManager.h"
#include "Graphics/GUI/Widget_Label.h"
#include "Graphics/GUI/Widget_Toggle.h"
#include "Messages/BroadcastManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

using namespace Kestovar;
using Zorrit::GameSettings;
using Zorrit::Screen_DebugMenu;

namespace ZorritDebugMenuTest
{
namespace
{

// Each test runs on the fixture database with extra rows added. The helpers open the menu over its
// backdrop, find its toggles and look up which screens are queued to be pushed again.
class DebugMenu : public ZorritTest::ZorritMenus
{
protected:
    // A fatal assertion in the base SetUp leaves only that function, so it is checked for here
    // before the rows are written to a database that may not be open.
    void SetUp() override
    {
        ZorritMenus::SetUp();
        if (HasFatalFailure())
        {
            return;
        }
        prepareRows();
        // This is a static setting that outlives a test, and applying the menu changes it. Setting
        // it here gives each test the same start, with the finger dot on.
        GameSettings::showFingerTexture = true;
    }

    // Two bonus levels (one open), two locked packs (one of negative id),
    // and two achievements.
    void prepareRows()
    {
        // One bonus level is locked and one open, so a test can tell whether finishing the bonus
        // levels also unlocks them.
        ASSERT_TRUE(mDb.exec("INSERT INTO LevelInfo (ID, Name, Filename, PackName, Unlocked) VALUES "
                             "(700, 'X1', '/L/x1', 'LP_BONUS', 0), (701, 'X2', '/L/x2', 'LP_BONUS', 1)"));
        ASSERT_TRUE(mDb.exec("UPDATE LevelPackInfo SET Unlocked=0 WHERE PackName IN ('LP_SECRET', 'P_B')"));
        // With 0 and 40 percent stored, both an unlock to 100 and a reset to 0 have at least one
        // row to change.
        ASSERT_TRUE(
            mDb.exec("INSERT INTO Achievements (ID, PercentComplete) VALUES ('ACH_DM_A', 0), ('ACH_DM_B', 40)"));
        // Loading comes after the insert, so that the manager reads the two new rows.
        mAchievements = AchievementManager::getInstancePtr();
        mAchievements->loadAchievements(DatabaseManager::SIBLING_GAME_DATABASE_KEY, "Achievements");
    }
    // The fixture database again, with the rows above.
    void freshDatabase()
    {
        // Screens go first, then the connection is closed, and only then is the file replaced;
        // copying over an open database would leave the connection with stale state.
        restart();
        DatabaseManager::closeDatabase(DatabaseManager::SIBLING_GAME_DATABASE_KEY);
        // The target already exists from SetUp, and without the overwrite option the copy would
        // fail.
        std::filesystem::copy_file(ZORRIT_FIXTURE_DB, mDb.path(), std::filesystem::copy_options::overwrite_existing);
        ASSERT_TRUE(DatabaseManager::openDatabase(mDb.path(), DatabaseManager::SIBLING_GAME_DATABASE_KEY));
        prepareRows();
    }

    // The backdrop with the debug menu over it, opened.
    Screen_DebugMenu* openMenu()
    {
        restart();
        open<GameScreen>(Zorrit::SID_MenuBackground);
        // Drops what the backdrop sent, so later counts cover the debug menu's own messages, from
        // its opening on.
        mMessages->sent.clear();
        auto* menu = open<Screen_DebugMenu>(Zorrit::SID_DebugMenu);
        // The slide takes 0.25 s, so 0.3 s leaves the panel fully open and ready for taps.
        run(0.3f);
        return menu;
    }
    // Gives null both for a missing widget and for one that is not a toggle, so callers assert on
    // it first.
    Widget_Toggle* toggle(int id) const { return dynamic_cast<Widget_Toggle*>(widgetOf(id)); }
    // The properties the backdrop is pushed again with; null without a push.
    static const PropertyList* rebuiltWith(unsigned int id)
    {
        // Searches the screen operations still waiting to be carried out. The result points into
        // that list, so it must be read before further frames process the entry.
        for (const auto& op : ScreenManager::mPrepList)
        {
            if (op.operation == SO_Push && op.name == id)
            {
                return &op.properties;
            }
        }
        return nullptr;
    }
    std::string scalar(const std::string& sql) const { return mDb.scalar(sql); }

    AchievementManager* mAchievements = nullptr;
};

TEST_F(DebugMenu, ApplyMakesTheChangesOfTheTogglesThatAreOn)
{
    struct Case
    {
        const char* name;
        // Toggles listed here are switched on and the other ones of 420 to 426 are switched off.
        std::vector<int> on;
        // SELECTs on the sibling database and the values they must give.
        std::vector<std::pair<std::string, std::string>> reads;
        bool fingerDot;
        // Whether the backdrop's new push must carry the "ReloadFonts" key; just the reset case
        // expects it.
        bool reloadFonts;
        std::vector<int> messages; // of 528 and 569
    } cases[] = {
        {"nothing on",
         {},
         {{"SELECT SUM(Stars) FROM LevelInfo", "14"},
          {"SELECT COUNT(*) FROM LevelInfo WHERE Unlocked=1", "6"},
          {"SELECT EventValue FROM PlayerData WHERE EventName='RateMePromptNumToPrompt'", "10"}},
         false,
         false,
         {}},
        {"unlock levels and finish bonus levels",
         {421, 426},
         {{"SELECT COUNT(*) FROM LevelInfo WHERE PackName<>'LP_BONUS' AND (Unlocked<>1 OR TimesPlayed<>1)", "0"},
          {"SELECT group_concat(Unlocked || TimesPlayed || TimesFinished) FROM LevelInfo WHERE PackName='LP_BONUS'",
           "011,111"},
          {"SELECT COUNT(*) FROM LevelInfo WHERE PackName<>'LP_BONUS' AND TimesFinished<>0", "0"},
          {"SELECT group_concat(PackName) FROM LevelPackInfo WHERE Unlocked=0", "LP_SECRET"}},
         false,
         false,
         {}},
        {"three stars on a database with nothing finished",
         {422},
         {{"SELECT COUNT(*) FROM LevelInfo WHERE Stars<>3", "0"},
          {"SELECT EventValue FROM PlayerData WHERE EventName='RateMePromptEligible'", "1"},
          {"SELECT EventValue FROM PlayerData WHERE EventName='RateMePromptNumToPrompt'", "-1"}},
         false,
         false,
         {}},
        {"unlock collectibles",
         {423},
         {{"SELECT COUNT(*) FROM CollectibleInfo WHERE Unlocked<>1", "0"}},
         false,
         false,
         {}},
        {"unlock achievements",
         {424},
         {{"SELECT group_concat(PercentComplete) FROM Achievements WHERE ID LIKE 'ACH_DM_%'", "100.0,100.0"}},
         false,
         false,
         {}},
        {"reset and finger dot",
         {420, 425},
         {{"SELECT group_concat(PercentComplete) FROM Achievements WHERE ID LIKE 'ACH_DM_%'", "0.0,0.0"}},
         true,
         true,
         {528, 569}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Applied changes are written to the database, so each case starts from a new copy;
        // otherwise unlocked levels or stars would carry over into the next one.
        freshDatabase();
        openMenu();
        for (int id : {420, 421, 422, 423, 424, 425, 426})
        {
            ASSERT_NE(toggle(id), nullptr) << id;
            // Both states are written, not just on, because the finger dot's toggle takes its
            // first state from the current setting. In the first case it opens on and has to be
            // switched off.
            toggle(id)->mOn = std::find(c.on.begin(), c.on.end(), id) != c.on.end();
        }
        tap(widgetOf(Screen_DebugMenu::W_APPLY));
        // The values are read right after the tap, so the changes must be made by then. In the
        // second case "011,111" reads as unlocked, played, finished for X1 and X2: both count as
        // played and finished, yet X1 stays locked.
        for (const auto& [sql, value] : c.reads)
        {
            EXPECT_EQ(scalar(sql), value) << sql;
        }
        // The setting follows the toggle both ways: the first case turns it from true to false,
        // the last one turns it on again.
        EXPECT_EQ(GameSettings::showFingerTexture, c.fingerDot);
        // Keeps the order of sending, so the comparison below fails on a swapped pair as well as
        // on a missing or repeated message.
        std::vector<int> sent;
        for (const auto& m : mMessages->sent)
        {
            if (m.id == 528 || m.id == 569)
            {
                sent.push_back(m.id);
            }
        }
        EXPECT_EQ(sent, c.messages);
        // The backdrop is pushed again under a fade; the menu is not.
        const PropertyList* rebuilt = rebuiltWith(Zorrit::SID_MenuBackground);
        ASSERT_NE(rebuilt, nullptr);
        EXPECT_EQ(rebuilt->keyExists("ReloadFonts"), c.reloadFonts);
        EXPECT_EQ(rebuiltWith(Zorrit::SID_DebugMenu), nullptr);
        // Lets the fade finish. The queued properties found above must not be used past this
        // point.
        run(1.2f);
        ASSERT_EQ(ScreenManager::mScreenStack.size(), 1u);
        EXPECT_EQ(top()->mName, Zorrit::SID_MenuBackground);
    }
}

TEST_F(DebugMenu, ThreeStarsCountsTheFinishedLevelsForTheRatingPrompt)
{
    // Two levels finished twice each tell a count of levels from a sum of finishes. The expected 3
    // is one more than the two levels, whereas the finishes add up to 4. With nothing finished,
    // the table test above expects -1 instead.
    ASSERT_TRUE(mDb.exec("UPDATE LevelInfo SET TimesFinished=2 WHERE Name IN ('A1', 'B1')"));
    // With these rows gone, an update alone would change nothing, so the apply has to insert them.
    ASSERT_TRUE(mDb.exec("DELETE FROM PlayerData WHERE EventName LIKE 'RateMe%'"));
    openMenu();
    toggle(Screen_DebugMenu::W_THREE_STARS)->mOn = true;
    tap(widgetOf(Screen_DebugMenu::W_APPLY));
    EXPECT_EQ(scalar("SELECT EventValue FROM PlayerData WHERE EventName='RateMePromptNumToPrompt'"), "3");
    EXPECT_EQ(scalar("SELECT EventValue FROM PlayerData WHERE EventName='RateMePromptEligible'"), "1")
        << "missing rows are made";
}

TEST_F(DebugMenu, TheLayoutNamesTheOptionsAndHidesTheEmptyOnes)
{
    GameSettings::showFingerTexture = true;
    openMenu();
    const struct
    {
        int id;
        const char* text;
    } names[] = {{440, "Reset Database."},          {441, "Unlock all levels."},       {442, "Razaruz all levels."},
                 {443, "Unlock all collectibles."}, {444, "Unlock all achievements."}, {445, "Show finger dot."},
                 {446, "Complete all bonus levels"}};
    for (const auto& n : names)
    {
        ASSERT_NE(labelOf(n.id), nullptr) << n.id;
        EXPECT_EQ(labelOf(n.id)->getText(), n.text);
        EXPECT_TRUE(shown(n.id));
        // A toggle's id is its label's id less 20, for example 426 for label 446. The pair must
        // also share a height, so that the text stands beside its own toggle.
        EXPECT_TRUE(shown(n.id - 20));
        EXPECT_FLOAT_EQ(widgetOf(n.id - 20)->getWorldPosition().y, widgetOf(n.id)->getWorldPosition().y);
    }
    // These are the last two option rows, toggles and labels: they exist in the layout but must
    // stay hidden.
    for (int id : {427, 428, 447, 448})
    {
        ASSERT_NE(widgetOf(id), nullptr) << id;
        EXPECT_FALSE(shown(id)) << id;
    }
    // The finger dot's toggle shows the current setting, while the reset toggle starts off.
    EXPECT_TRUE(toggle(Screen_DebugMenu::W_FINGER_DOT)->mOn);
    EXPECT_FALSE(toggle(Screen_DebugMenu::W_RESET)->mOn);
    const auto query = mMessages->withId(Zorrit::MID_QueryBuildInfo);
    // Opening the menu asks for the build info once; the helper cleared the list before the menu
    // was pushed.
    ASSERT_EQ(query.size(), 1u);
    EXPECT_EQ(query[0].properties["verbose"].asInt(), 1);
    const auto view = mMessages->withId(GameSettings::MESSAGE_ANALYTICS_EVENT);
    ASSERT_EQ(view.size(), 1u);
    EXPECT_EQ(view[0].properties["location"].asString(), "screen_debug_menu");
}

TEST_F(DebugMenu, TheVersionLabelEndsWithTheDatabaseVersion)
{
    // The empty text stands for a database without a version row: nothing is inserted, and the
    // label must then end in -1.
    for (const char* stored : {"7", ""})
    {
        SCOPED_TRACE(stored);
        ASSERT_TRUE(mShared.exec("DELETE FROM Settings"));
        if (*stored != '\0')
        {
            ASSERT_TRUE(mShared.exec(std::string("INSERT INTO Settings VALUES ('DatabaseVersion', ") + stored + ")"));
        }
        // Opens the menu anew after the row has changed, so that the label is built from this
        // case's version.
        openMenu();
        Message reply(16, Zorrit::MID_BuildInfo);
        reply.mProperties.setValueForKey("buildInfo", Property(std::string("build 12")));
        reply.mProperties.setValueForKey("version", Property(std::string("1.0")));
        BroadcastManager::getInstancePtr()->messageTx(reply);
        ASSERT_NE(labelOf(Screen_DebugMenu::W_VERSION), nullptr);
        EXPECT_EQ(labelOf(Screen_DebugMenu::W_VERSION)->getText(),
                  std::string("build 12\n1.0\nDB Version: ") + (*stored != '\0' ? stored : "-1"));
    }
}

TEST_F(DebugMenu, ThePanelSlidesInAndOutByItsWidthAndHeight)
{
    EXPECT_FLOAT_EQ(Screen_DebugMenu::slideEase(0.0f), 0.0f);
    EXPECT_FLOAT_EQ(Screen_DebugMenu::slideEase(0.25f), 1.0f);
    // Half the slide time gives half the way, also for a negative time.
    EXPECT_FLOAT_EQ(Screen_DebugMenu::slideEase(-0.125f), 0.5f);

    restart();
    open<GameScreen>(Zorrit::SID_MenuBackground);
    auto* menu = open<Screen_DebugMenu>(Zorrit::SID_DebugMenu);
    ASSERT_NE(menu, nullptr);
    // The layout's panel: 0.8 x 0.9 of the screen, placed at (0.4, 1.4).
    const Vector2 start(0.4f * 320.0f, 1.4f * 480.0f);
    // The slide is (64, -432) pixels. From its start at (128, 672) the panel's position goes to
    // (192, 240), which centres its 256 x 432 pixels on x 64-320 and y 24-456.
    const Vector2 slide(320.0f - 0.8f * 320.0f, -0.9f * 480.0f);
    run(0.3f);
    EXPECT_TRUE(menu->isOpen());
    // This local hides the fixture's open() for the rest of the test, so no further screen can be
    // opened by that name below.
    const Vector2 open = widgetOf(Screen_DebugMenu::W_PANEL)->getWorldPosition();
    EXPECT_NEAR(open.x, start.x + slide.x, 0.01f);
    EXPECT_NEAR(open.y, start.y + slide.y, 0.01f);
    const Vector2 apply = widgetOf(Screen_DebugMenu::W_APPLY)->getWorldPosition();
    // The button rests at 1.62 screen heights in the layout and rises by the panel's 0.9, which
    // gives 0.72 x 480 = 345.6.
    EXPECT_NEAR(apply.y, (1.62f - 0.9f) * 480.0f, 0.01f) << "the members move along";

    // Back (here the panel's button) closes it over 0.25 s; a second press
    // changes nothing.
    tap(widgetOf(Screen_DebugMenu::W_BACK));
    backKey();
    run(0.3f);
    ASSERT_EQ(ScreenManager::mScreenStack.size(), 1u);
    EXPECT_EQ(top()->mName, Zorrit::SID_MenuBackground);
}

TEST_F(DebugMenu, TheOpenedPanelIsDrawnOnTheRightWithTheDotToggleOn)
{
    restart();
    // Opened without the backdrop, so whatever the panel does not cover keeps the black clear
    // colour.
    auto* menu = open<Screen_DebugMenu>(Zorrit::SID_DebugMenu);
    ASSERT_NE(menu, nullptr);
    // Clears to black, draws the top screen and reads the pixels back. It steps no time, so two
    // calls around run() show the panel before and after its slide.
    auto drawn = [this]() {
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        top()->draw(1);
        return readSurface();
    };
    const Testing::Rgba black{0, 0, 0, 255};
    // Still below the screen at first.
    EXPECT_EQ(drawn().atFromTop(192, 35), black);

    // Until here the panel's top edge was near y 456 (672 less half of 432), far below the sampled
    // point at y 35.
    run(0.3f);
    ASSERT_TRUE(menu->isOpen());
    const Testing::PixelImage image = drawn();
    // The panel covers x 64-320, y 24-456: the strip to its left stays
    // black; above the first option the green ripples show.
    EXPECT_EQ(image.atFromTop(30, 240), black);
    const Testing::Rgba water = image.atFromTop(192, 35);
    // A range is checked instead of one exact colour: green must reach 110 and be the strongest
    // channel.
    EXPECT_TRUE(water.g >= 110 && water.g > water.r && water.g > water.b) << water;
    // The finger dot's toggle is on (the pressed face), the one above it off;
    // both read just below their middle, on the panel's darker half.
    auto below = [&image, this](int id) {
        // World positions serve directly as pixel coordinates counted from the top, and 4 more
        // pixels down reach the panel's darker half.
        const Vector2 p = widgetOf(id)->getWorldPosition();
        return image.atFromTop(static_cast<int>(p.x), static_cast<int>(p.y) + 4);
    };
    EXPECT_EQ(below(Screen_DebugMenu::W_FINGER_DOT), (Testing::Rgba{153, 86, 22, 255}));
    EXPECT_EQ(below(Screen_DebugMenu::W_UNLOCK_ACHIEVEMENTS), (Testing::Rgba{207, 126, 36, 255}));
}

TEST_F(DebugMenu, ABackPressWhileOpeningClosesThePanelOnceOpen)
{
    restart();
    open<GameScreen>(Zorrit::SID_MenuBackground);
    auto* menu = open<Screen_DebugMenu>(Zorrit::SID_DebugMenu);
    ASSERT_NE(menu, nullptr);
    // Makes sure the press below really lands during the opening: one frame of 1/60 s has run out
    // of the 0.25 s slide.
    ASSERT_GT(menu->getSlideTimer(), 0.0f);
    backKey();
    EXPECT_GT(menu->getSlideTimer(), 0.0f) << "still opening";
    // Long enough for both slides in a row: about 0.23 s left of the opening and 0.25 s for the
    // closing make 0.48 s. The press is remembered, as no other one follows.
    run(0.6f);
    ASSERT_EQ(ScreenManager::mScreenStack.size(), 1u);
    EXPECT_EQ(top()->mName, Zorrit::SID_MenuBackground);
}

TEST_F(DebugMenu, NextLanguageRebuildsEveryScreenWithReloadedFonts)
{
    // Fixes the starting language, so that any change made by the button shows in the comparison
    // below.
    TextManager::mCurrentLanguage = ENGLISH_NTSC;
    openMenu();
    tap(widgetOf(Screen_DebugMenu::W_NEXT_LANGUAGE));
    EXPECT_NE(TextManager::mCurrentLanguage, ENGLISH_NTSC);
    EXPECT_EQ(mMessages->withId(569).size(), 1u);
    const PropertyList* backdrop = rebuiltWith(Zorrit::SID_MenuBackground);
    const PropertyList* menu = rebuiltWith(Zorrit::SID_DebugMenu);
    ASSERT_NE(backdrop, nullptr);
    // Unlike an apply, which brings back just the backdrop, a language change must push the menu
    // again too. Both pushes carry the font key and are read while still queued.
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(backdrop->keyExists("ReloadFonts"));
    EXPECT_TRUE(menu->keyExists("ReloadFonts"));
}

} // namespace
} // namespace ZorritDebugMenuTest

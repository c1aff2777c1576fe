// The level select's list: the pack's rows as buttons, the unlock rules that
// run on a visit, taps on open and locked levels, and the ways out.

#include "SelectTestSupport.h"

#include "Progress/GameSettings.h"
#include "Screens/PlatformMessages.h"
#include "Screens/ScreenTypes.h"
#include "Screens/Screen_LevelSelect.h"

#include "Graphics/GUI/Widget_Label.h"
#include "Graphics/GUI/Widget_PushButton.h"

#include <gtest/gtest.h>

using namespace Kestovar;
using namespace Ondrel;
using namespace Kestovar::Testing;

namespace
{

// One open pack of seven rows: three ordinary levels (stars 3, 1 and none),
// a dated level whose day has come, one whose day is far away, one whose
// window has closed, and the bonus level; and a locked pack.
const char* const kRows = R"(
INSERT INTO LevelPackInfo (ID, PackName, Unlocked, HasPlayed, StarsRequired, PackType, PackIcon, Storyline,
                           DisplayPackName, TileTexture) VALUES
  (1, 'LP_A', 1, 1, 0, 0, 'pack_icon_one', 0, 'PACK_A', 'pack_tile_one'),
  (2, 'LP_LOCKED', 0, 0, 50, 0, 'pack_icon_two', 0, '', 'pack_tile_two');
INSERT INTO LevelInfo (ID, Name, Filename, PackName, Stars, Unlocked, Type, StartDate, EndDate, IsBonus,
                       CollectibleFound) VALUES
  (100, 'A1', '/Levels/a_01', 'LP_A', 3, 1, 0, NULL, NULL, 0, 2),
  (101, 'A2', '/Levels/a_02', 'LP_A', 1, 1, 0, NULL, NULL, 0, -1),
  (102, 'A3', '/Levels/a_03', 'LP_A', 0, 0, 0, NULL, NULL, 0, -1),
  (103, 'A_GIFT', '/Levels/a_gift', 'LP_A', 0, 0, 2, '2020-01-01', NULL, 0, -1),
  (104, 'A_LATER', '/Levels/a_later', 'LP_A', 0, 0, 2, '2999-03-04 05:06:00', NULL, 0, -1),
  (105, 'A_OVER', '/Levels/a_over', 'LP_A', 2, 1, 2, '2020-01-01', '2021-01-01', 0, -1),
  (190, 'A_BONUS', '/Levels/a_bonus', 'LP_A', 0, 0, 0, NULL, NULL, 1, -1),
  (200, 'L1', '/Levels/l_01', 'LP_LOCKED', 0, 1, 0, NULL, NULL, 0, -1);
)";

// Every test starts from the rows above, visits a pack through openPack, then checks three places:
// the screen's own lists, its widgets, and the database that the visit may have changed.
class LevelSelectTest : public SelectTest
{
protected:
    void SetUp() override
    {
        SelectTest::SetUp();
        // A fatal assertion in the base SetUp only returns from that function, so control still
        // arrives here. Without this check the rows would go into a fixture that was not fully set
        // up.
        if (!HasFatalFailure())
        {
            useRows(kRows);
        }
    }

    // The pack is chosen through the GameSettings statics, so they must be set before the screen
    // is opened. The index stays 0 whichever pack is named. Callers check the result for null
    // before using it, except where the visit is expected to leave again.
    Screen_LevelSelect* openPack(const std::string& pack)
    {
        GameSettings::currentLevelPackName = pack;
        GameSettings::currentLevelPackIndex = 0;
        open(ST_LevelSelect);
        return topAs<Screen_LevelSelect>();
    }

    // Reads the stored flag as text, which can differ from what the screen shows: after a visit
    // A_OVER is still "1" here while getLevelOpen reports it closed.
    std::string unlocked(const std::string& name) const
    {
        return mDb->scalar("SELECT Unlocked FROM LevelInfo WHERE Name='" + name + "'");
    }

    // Row 0 is widget 10 and row 19 is widget 29. The result is null when the widget is not a push
    // button, and the tests use it unchecked, so row must be one the list really shows.
    Widget_PushButton* button(int row) const { return dynamic_cast<Widget_PushButton*>(widgetOf(10 + row)); }
};

TEST_F(LevelSelectTest, TheListShowsEveryRowWithItsStarsLockAndCollectible)
{
    auto* screen = openPack("LP_A");
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->getLevelNames(),
              (std::vector<std::string>{"A1", "A2", "A3", "A_GIFT", "A_LATER", "A_OVER", "A_BONUS"}));
    EXPECT_EQ(screen->getLevelFilenames()[0], "/Levels/a_01");
    // The dated level whose day came opens; the closed window shows locked.
    EXPECT_EQ(screen->getLevelOpen(), (std::vector<bool>{true, true, false, true, false, false, false}));
    EXPECT_EQ(button(0)->mText, "1");
    EXPECT_EQ(button(1)->mText, "2");
    EXPECT_EQ(button(2)->mText, "") << "a locked level keeps the template's face";
    // The number in the texture name is the level's star count: A1 has 3 stars and A2 has 1.
    EXPECT_EQ(button(0)->mNormalTexture->getFileName(), "/Textures/level_icon_3.png");
    EXPECT_EQ(button(1)->mNormalTexture->getFileName(), "/Textures/level_icon_1.png");
    // Dated levels that are shut get calendar faces, and the two cases differ: 02 for a day still
    // to come, 03 for a window that has closed.
    EXPECT_EQ(button(4)->mNormalTexture->getFileName(), "/Textures/calendar_02_0.png");
    EXPECT_EQ(button(5)->mNormalTexture->getFileName(), "/Textures/calendar_03_0.png");
    // The collectible of row 0, with its starburst behind it.
    ASSERT_NE(widgetOf(501), nullptr);
    ASSERT_NE(widgetOf(600), nullptr);
    // The starburst needs the lower layer to be drawn behind the collectible.
    EXPECT_LT(widgetOf(600)->getLayer(), widgetOf(501)->getLayer());
    EXPECT_EQ(screen->getStarburstIds(), std::vector<int>{600});
    // Collectible widgets count from 501 for row 0, so 502 would belong to A2, whose
    // CollectibleFound is -1.
    EXPECT_EQ(widgetOf(502), nullptr);
    // Seven rows: buttons 17 to 29 are hidden; the bonus button too.
    EXPECT_FALSE(shown(16));
    for (int id = 17; id <= 29; ++id)
    {
        EXPECT_FALSE(shown(id)) << id;
    }
    EXPECT_TRUE(shown(15));
    // 6 stars of 7 rows x 3.
    EXPECT_EQ(dynamic_cast<Widget_Label*>(widgetOf(2))->getText(), "6/21");
    EXPECT_EQ(mLog.last(MID_AnalyticsEvent)->properties["location"].asString(), "screen_level_select_LP_A");
}

TEST_F(LevelSelectTest, OneVisitUnlocksTheDatedLevelWhoseDayCameAndOnlyThatOne)
{
    auto* screen = openPack("LP_A");
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(unlocked("A_GIFT"), "1");
    EXPECT_EQ(unlocked("A_LATER"), "0");
    EXPECT_EQ(unlocked("A_OVER"), "1") << "a closed window stays unlocked in the database";
    EXPECT_EQ(screen->getGiftCount(), 1u);
    // The button waits inside its gift.
    EXPECT_EQ(button(3)->mBaseSize, Vector2(0.0f, 0.0f));
    // The face is already set while the button has no size, so it is right as soon as the button
    // grows.
    EXPECT_EQ(button(3)->mText, "4");

    // The next visit finds it open and unwraps nothing.
    clearScreens();
    // Only the screen was dropped; the database kept the "1" written by the first visit, and that
    // is why no gift is due now.
    screen = openPack("LP_A");
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->getGiftCount(), 0u);
    EXPECT_TRUE(screen->getLevelOpen()[3]);
    EXPECT_GT(button(3)->mBaseSize.x, 0.0f);
}

// Two ordinary levels offer 6 stars. 3 + 2 falls short, and 3 + 4 makes 7, which a test for "at
// least 6" would wrongly accept.
TEST_F(LevelSelectTest, TheBonusLevelOpensWhenEveryOrdinaryStarIsEarnedExactly)
{
    struct Case
    {
        const char* stars;
        const char* opens;
    } cases[] = {
        {"(3),(3)", "1"},
        {"(3),(2)", "0"},
        // Stars beyond three are not "every star".
        {"(3),(4)", "0"},
        // No ordinary levels: nothing left to earn.
        {"", "1"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.stars);
        clearScreens();
        useRows("INSERT INTO LevelPackInfo (ID, PackName, Unlocked, Storyline) VALUES (1, 'LP_B', 1, 0);"
                "INSERT INTO LevelInfo (ID, Name, Filename, PackName, IsBonus) VALUES"
                " (190, 'B_BONUS', '/Levels/b_bonus', 'LP_B', 1);");
        // With an empty list "VALUES" would have nothing after it and the SQL would not parse, so
        // that case keeps the bonus row alone.
        if (*c.stars != '\0')
        {
            mDb->exec("CREATE TEMP TABLE s (v); INSERT INTO s VALUES " + std::string(c.stars) +
                      "; INSERT INTO LevelInfo (Name, Filename, PackName, Stars, Unlocked) "
                      "SELECT 'B' || rowid, '/Levels/b_' || rowid, 'LP_B', v, 1 FROM s;");
        }
        ASSERT_NE(openPack("LP_B"), nullptr);
        EXPECT_EQ(unlocked("B_BONUS"), c.opens);
    }
}

TEST_F(LevelSelectTest, ATapOnAnOpenLevelStartsItsFile)
{
    auto* screen = openPack("LP_A");
    ASSERT_NE(screen, nullptr);
    tap(button(1));
    frame();
    const PropertyList* play = queuedPush(ST_WaterTest);
    ASSERT_NE(play, nullptr);
    // The row stores "/Levels/a_02" without an extension; the screen adds ".png" when it starts
    // the level.
    EXPECT_EQ((*play)["Level"].asString(), "/Levels/a_02.png");
    // The index counts rows from 0, so the button that reads "2" gives 1.
    EXPECT_EQ(GameSettings::currentLevelIndex, 1);
    EXPECT_EQ(GameSettings::currentLevelName, "A2");
    // The next frame does not start it again.
    ScreenManager::mPrepList.clear();
    frame();
    EXPECT_EQ(queuedPush(ST_WaterTest), nullptr);
}

TEST_F(LevelSelectTest, ALockedDatedLevelShowsTheDayItOpensInUtc)
{
    auto* screen = openPack("LP_A");
    ASSERT_NE(screen, nullptr);
    // Reading heard() also resets it, so this call throws away whatever opening the screen played.
    mSounds->heard();
    tap(button(4));
    const PropertyList* alert = queuedPush(ST_FullScreenAlert);
    ASSERT_NE(alert, nullptr);
    // The day is padded with a space to two places, hence the double blank before the 4. Seconds
    // are left out.
    EXPECT_EQ((*alert)["Text"].asString(), "Opens on March  4, 2999 (05:06)");
    EXPECT_EQ(queuedPush(ST_WaterTest), nullptr);
    EXPECT_FLOAT_EQ(screen->getPressTimer(), 0.5f);
    EXPECT_EQ(mSounds->heard(), 4) << "the locked tap sound, group 10";
}

TEST_F(LevelSelectTest, ALockedOrdinaryLevelOnlyPulsesAndASecondTapDoesNotRestartIt)
{
    auto* screen = openPack("LP_A");
    ASSERT_NE(screen, nullptr);
    mSounds->heard();
    tap(button(2));
    EXPECT_EQ(queuedPush(ST_FullScreenAlert), nullptr);
    const float afterFirst = screen->getPressTimer();
    EXPECT_GT(afterFirst, 0.0f);
    // Squashed: wider and lower than the button.
    EXPECT_EQ(mSounds->heard(), 4);
    tap(button(2));
    // A restart would put the timer back to its starting value. A lower one shows that the first
    // pulse kept running down through the second tap.
    EXPECT_LT(screen->getPressTimer(), afterFirst);
    EXPECT_EQ(mSounds->heard(), 0);
    // 0.6 s outlasts the half-second pulse, and the timer must stop at exactly 0 rather than run
    // below it.
    run(0.6f);
    EXPECT_EQ(screen->getPressTimer(), 0.0f);
    EXPECT_NEAR(button(2)->mBaseSize.x, button(0)->mBaseSize.x, 0.01f) << "back to size after the pulse";
}

TEST_F(LevelSelectTest, APackOfMoreThanTwentyRowsListsTwentyAndLeavesTheBonusPlaceAlone)
{
    // The recursion yields i from 0 to 21, so 22 rows, two more than the list takes. Row 20 would
    // fall on widget 30, which is the bonus anchor.
    useRows("INSERT INTO LevelPackInfo (ID, PackName, Unlocked, Storyline) VALUES (1, 'LP_BIG', 1, 0);"
            "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 21) "
            "INSERT INTO LevelInfo (ID, Name, Filename, PackName, Stars, Unlocked) "
            "SELECT 100 + i, 'BIG' || i, '/Levels/big_' || i, 'LP_BIG', 1, 1 FROM n;");
    GameSettings::currentLevelPackName = "LP_BIG";
    GameSettings::currentLevelPackIndex = 0;
    push(ST_LevelSelect);
    frame();
    auto* screen = topAs<Screen_LevelSelect>();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->getLevelNames().size(), 20u);
    EXPECT_EQ(screen->getLevelOpen().size(), 20u);
    EXPECT_EQ(button(19)->mText, "20");
    // The bonus anchor is a place, not a 21st button.
    const Widget* anchor = widgetOf(30);
    ASSERT_NE(anchor, nullptr);
    EXPECT_FALSE(anchor->mVisible);
    EXPECT_EQ(dynamic_cast<const Widget_PushButton*>(anchor), nullptr);
}

TEST_F(LevelSelectTest, ALockedPackGoesBackToThePackSelectWithoutBuildingAList)
{
    // L1 is itself unlocked in this pack, so it is the pack's own lock that turns the visit away.
    // The returned pointer is of no use here.
    openPack("LP_LOCKED");
    EXPECT_EQ(mLog.count(3), 0) << "no level-file listing is asked for";
    frame();
    ASSERT_NE(top(), nullptr);
    EXPECT_EQ(top()->mName, static_cast<unsigned int>(ST_WorldSelect));
    // One screen on the stack means the pack select took the level select's place instead of being
    // put on top of it.
    EXPECT_EQ(stackSize(), 1);
}

// Back leads to the title, except from the seasonal pack, which the title's
// lead character opens: from there it leads on to the pack select, the only
// way to the other packs.
TEST_F(LevelSelectTest, BackLeavesOnceForTheTitleOrFromTheSeasonalPackForThePackSelect)
{
    // Added with exec beside the fixture's rows, because the first case still needs LP_A.
    mDb->exec("INSERT INTO LevelPackInfo (ID, PackName, Unlocked, HasPlayed, StarsRequired, PackType, Storyline)"
              " VALUES (40, 'LP_ZQJ_AMORINE', 1, 1, 0, 0, 0);"
              "INSERT INTO LevelInfo (ID, Name, Filename, PackName, Unlocked) VALUES"
              " (400, 'S1', '/Levels/s_01', 'LP_ZQJ_AMORINE', 1);");
    struct Case
    {
        const char* pack;
        const char* leadsTo;
    } cases[] = {{"LP_A", "push 3"}, {"LP_ZQJ_AMORINE", "push 5"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pack);
        clearScreens();
        ASSERT_NE(openPack(c.pack), nullptr);
        tapWidget(1);
        EXPECT_EQ(queueSummary(), (std::vector<std::string>{"popAll", c.leadsTo}));
        // Emptying the queue makes a second request visible. No frame has run since the tap, so
        // the level select is still on top to receive the back key.
        ScreenManager::mPrepList.clear();
        topAs<Screen_LevelSelect>()->backKeyPressed();
        EXPECT_TRUE(ScreenManager::mPrepList.empty()) << "a second back while leaving does nothing";
    }
}

} // namespace

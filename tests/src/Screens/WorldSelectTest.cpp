// The pack select: which packs are open, the unlock by stars and its arrival,
// dated tiles, taps on open and locked packs, and what it leaves alone.

#include "SelectTestSupport.h"

#include "Progress/GameSettings.h"
#include "Screens/PlatformMessages.h"
#include "Screens/ScreenTypes.h"
#include "Screens/Screen_LevelSelect.h"
#include "Screens/Screen_WorldSelect.h"

#include "Graphics/GUI/Widget_Label.h"
#include "Graphics/GUI/Widget_Slider.h"

#include <gtest/gtest.h>

#include <set>

using namespace Kestovar;
using namespace Ondrel;
using namespace Kestovar::Testing;

namespace
{

// A coming-soon tile with ID 0 (the back button's id in the layout), then
// three level packs with gaps between their IDs: A open, B needing 5 stars,
// C needing 20. `stars` gives A's two levels their stars.
std::string packRows(int firstStars, int secondStars, int hasPlayedA = 1)
{
    // The two star counts decide what opens: 3 and 3 make 6, enough for B's 5 but not C's 20,
    // while 3 and 1 make 4, one short of B. Tiles follow the rows, so A, B and C are tiles 1, 2
    // and 3 but level packs 0, 1 and 2, because the coming-soon row is a tile and not a level
    // pack.
    return "INSERT INTO LevelPackInfo (ID, PackName, Unlocked, HasPlayed, StarsRequired, PackType, PackIcon, "
           "Storyline, DisplayPackName) VALUES"
           " (0, 'COMING_SOON', 1, 0, 0, 1, 'pack_icon_coming_soon', 0, ''),"
           " (1, 'LP_A', 1, " +
           std::to_string(hasPlayedA) +
           ", 0, 0, 'pack_icon_one', 0, 'PACK_A'),"
           " (5, 'LP_B', 0, 0, 5, 0, 'pack_icon_two', 0, ''),"
           " (9, 'LP_C', 0, 0, 20, 0, 'pack_icon_two', 0, '');"
           "INSERT INTO LevelInfo (ID, Name, Filename, PackName, Stars, Unlocked) VALUES"
           " (100, 'A1', '/Levels/a_01', 'LP_A', " +
           std::to_string(firstStars) + ", 1), (101, 'A2', '/Levels/a_02', 'LP_A', " + std::to_string(secondStars) +
           ", 1),"
           " (500, 'B1', '/Levels/b_01', 'LP_B', 0, 1), (501, 'B2', '/Levels/b_02', 'LP_B', 0, 0),"
           " (900, 'C1', '/Levels/c_01', 'LP_C', 0, 1);";
}

// Tests address tiles by their position on the screen, not by pack ID, and check results both on
// the screen object and in the database.
class WorldSelectTest : public SelectTest
{
protected:
    // Gives null when the pack select is not the top screen, so callers assert on the result
    // before using it. Rows and storyline have to be set before the call, as unlocks are worked
    // out while opening.
    Screen_WorldSelect* openPacks()
    {
        open(ST_WorldSelect);
        return topAs<Screen_WorldSelect>();
    }

    // Reads the stored value rather than the screen's own copy, which shows that an unlock was
    // written to the database. Numbers come back as text, hence comparisons with "1".
    std::string packColumn(const std::string& column, const std::string& pack) const
    {
        return mDb->scalar("SELECT " + column + " FROM LevelPackInfo WHERE PackName='" + pack + "'");
    }

    // A missing widget counts as not enabled, so a false result alone does not prove that the
    // widget exists.
    bool enabled(int id) const
    {
        const Widget* w = widgetOf(id);
        return w != nullptr && w->mEnabled;
    }

    void tapTile(int tile) { tap(widgetOf(Screen_WorldSelect::tileWidgetId(tile, Screen_WorldSelect::ROLE_BUTTON))); }
};

TEST_F(WorldSelectTest, EnoughStarsUnlockTheNextPackAndItsArrivalEndsWithTheButtonsEnabled)
{
    // Six stars in all: B opens at 5, C stays 14 short.
    useRows(packRows(3, 3));
    auto* screen = openPacks();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(packColumn("Unlocked", "LP_B"), "1");
    EXPECT_EQ(packColumn("Unlocked", "LP_C"), "0");
    // Several analytics events may be logged, so the loop filters by event name and keeps the last
    // match; null afterwards means none was sent.
    const MessageLog::Entry* event = nullptr;
    for (const MessageLog::Entry& entry : mLog.entries)
    {
        if (entry.id == MID_AnalyticsEvent && entry.properties["Event"].asString() == "PackEvent")
        {
            event = &entry;
        }
    }
    ASSERT_NE(event, nullptr);
    // The rows give LP_A no play time, so the event reports zero.
    EXPECT_EQ(event->properties["PreviousPackPlayTime"].asInt(), 0);

    // The tile of B (after the coming-soon tile and A) keeps its lock for the
    // arrival, which starts with the buttons disabled.
    EXPECT_TRUE(screen->packJustUnlocked());
    // This is B's tile position; its pack ID is 5 and its level pack index 1.
    EXPECT_EQ(screen->getMoveToIndex(), 2);
    EXPECT_EQ(screen->getArrivalStep(), Screen_WorldSelect::AS_UNLOCK_START);
    const int lockTop = Screen_WorldSelect::tileWidgetId(2, Screen_WorldSelect::ROLE_LOCK_TOP);
    // The database already has B unlocked, yet the lock widget has to exist so that the arrival
    // can turn and fade it.
    ASSERT_NE(widgetOf(lockTop), nullptr);
    for (int id : {0, 1004, 1006})
    {
        EXPECT_FALSE(enabled(id)) << id;
    }

    // 2.25 s of scrolling, 0.5 s of turning the lock, 1 s of fading it.
    struct Checkpoint
    {
        // Times count from the start of the arrival, whose steps end at 2.25, 2.75 and 3.75 s. The
        // checkpoints sit on either side of each end, such as 2.2 and 2.3 s, so a step that is too
        // long or too short fails with its time shown.
        float at;
        int step;
    } checkpoints[] = {{2.2f, 1}, {2.3f, 2}, {2.7f, 2}, {2.8f, 3}, {3.7f, 3}, {3.85f, 0}};
    float elapsed = 0.0f;
    for (const Checkpoint& c : checkpoints)
    {
        // run takes a duration, not a point in time, so only the difference is run: from 2.3 to
        // 2.7 s that is 0.4 s.
        run(c.at - elapsed);
        elapsed = c.at;
        EXPECT_EQ(screen->getArrivalStep(), c.step) << "at " << c.at << " s";
    }
    // The same ids were disabled at the start; finding them enabled now also proves that the
    // widgets exist.
    for (int id : {0, 1004, 1006})
    {
        EXPECT_TRUE(enabled(id)) << id;
    }
    EXPECT_FALSE(shown(lockTop));
    EXPECT_FALSE(shown(1122)) << "the water in the lock is gone";
    // One entry for each level pack and none for the coming-soon tile: A was open, B has just
    // opened, C still needs stars.
    EXPECT_EQ(screen->getPackOpen(), (std::vector<bool>{true, true, false}));
}

TEST_F(WorldSelectTest, TooFewStarsLeaveThePackLockedAndItsTapSaysHowManyAreMissing)
{
    // Four stars in all, one short of B.
    useRows(packRows(3, 1));
    auto* screen = openPacks();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(packColumn("Unlocked", "LP_B"), "0");
    EXPECT_FALSE(screen->packJustUnlocked());
    EXPECT_EQ(screen->getArrivalStep(), Screen_WorldSelect::AS_IDLE);
    EXPECT_TRUE(enabled(0));
    // Stars still missing for each level pack: A needs none, B 5 - 4 = 1, C 20 - 4 = 16.
    EXPECT_EQ(screen->getStarsNeeded(), (std::vector<int>{0, 1, 16}));
    const auto* starsText =
        dynamic_cast<Widget_Label*>(widgetOf(Screen_WorldSelect::tileWidgetId(2, Screen_WorldSelect::ROLE_STARS_TEXT)));
    ASSERT_NE(starsText, nullptr);
    // The label on the lock gives the stars still missing, not the 5 the pack requires.
    EXPECT_EQ(starsText->getText(), "X 1");

    tapTile(2);
    // No frame has run since the tap, so the dialogue is looked for in the queue of pending pushes
    // and not on the screen stack.
    const PropertyList* dialogue = queuedPush(ST_Dialogue);
    ASSERT_NE(dialogue, nullptr);
    EXPECT_EQ((*dialogue)["Body"].asString(), "Earn 1 more stars");
    // The tapped pack is remembered as selected even though it is locked, but its level list must
    // not be queued.
    EXPECT_EQ(GameSettings::selectedLevelPackName, "LP_B");
    EXPECT_EQ(queuedPush(ST_LevelSelect), nullptr);
}

TEST_F(WorldSelectTest, AFirstTapOnAnUnplayedPackStartsItsFirstLevelAndLaterTapsOpenItsLevels)
{
    // With HasPlayed at 0 the tap goes straight to play; with 1 it opens the level list.
    struct Case
    {
        int hasPlayed;
        unsigned int opens;
    } cases[] = {{0, ST_WaterTest}, {1, ST_LevelSelect}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.hasPlayed);
        // Drops the screens and pushes of the case before, so that queuedPush can only find what
        // this tap has queued.
        clearScreens();
        useRows(packRows(3, 1, c.hasPlayed));
        ASSERT_NE(openPacks(), nullptr);
        tapTile(1);
        // In the first case this proves that the tap itself stored the flag, since the row began
        // with 0; in the second the flag must stay set.
        EXPECT_EQ(packColumn("HasPlayed", "LP_A"), "1");
        const PropertyList* pushed = queuedPush(c.opens);
        ASSERT_NE(pushed, nullptr);
        if (c.opens == ST_WaterTest)
        {
            // The pushed level is the Filename of A's first row, '/Levels/a_01', with the
            // extension added.
            EXPECT_EQ((*pushed)["Level"].asString(), "/Levels/a_01.png");
        }
        EXPECT_EQ(GameSettings::currentLevelPackName, "LP_A");
        // A is tile 1 but level pack 0, because the coming-soon tile in front of it is not
        // counted.
        EXPECT_EQ(GameSettings::currentLevelPackIndex, 0);
    }
}

TEST_F(WorldSelectTest, TilesHaveTheirOwnWidgetIdsWhateverThePackIds)
{
    useRows(packRows(3, 1));
    auto* screen = openPacks();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->getPackNames(), (std::vector<std::string>{"LP_A", "LP_B", "LP_C"}));
    // Pack ID 0 is the coming-soon tile; the back button keeps id 0.
    std::set<int> ids;
    // Four tiles with four roles each have to give 16 different ids. The set's insert reports
    // false for an id already there, so an overlap between two tiles or roles fails at once.
    for (int t = 0; t < 4; ++t)
    {
        for (int role : {Screen_WorldSelect::ROLE_BUTTON, Screen_WorldSelect::ROLE_TITLE,
                         Screen_WorldSelect::ROLE_FRAME, Screen_WorldSelect::ROLE_GROUP})
        {
            const int id = Screen_WorldSelect::tileWidgetId(t, role);
            EXPECT_NE(widgetOf(id), nullptr) << id;
            EXPECT_TRUE(ids.insert(id).second);
        }
        // tileOfButton has to undo tileWidgetId, or a tap would be taken for another tile.
        EXPECT_EQ(screen->tileOfButton(Screen_WorldSelect::tileWidgetId(t, 0)), t);
    }
    const auto* title =
        dynamic_cast<Widget_Label*>(widgetOf(Screen_WorldSelect::tileWidgetId(1, Screen_WorldSelect::ROLE_TITLE)));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->getText(), "Pack A");
    EXPECT_GT(title->mCurrentTextScale, 0.0f) << "the title is fitted into its box, not drawn at scale 0";
    // Ids that belong to no tile's button give -1. Both 0 and 1 are also pack IDs in the rows, so
    // a screen using pack IDs as widget ids would fail here.
    EXPECT_EQ(screen->tileOfButton(0), -1);
    EXPECT_EQ(screen->tileOfButton(1), -1);
    // The last pack, ID 9 after gaps, is level pack 2 and still needs stars.
    tapTile(3);
    // C needs 20 stars and the player has 4, so the dialogue asks for 16.
    const PropertyList* dialogue = queuedPush(ST_Dialogue);
    ASSERT_NE(dialogue, nullptr);
    EXPECT_EQ((*dialogue)["Body"].asString(), "Earn 16 more stars");
    // The dialogue from the last tap is still queued and would otherwise show up in the summary of
    // the back button.
    ScreenManager::mPrepList.clear();
    tapWidget(0);
    EXPECT_EQ(queueSummary(), (std::vector<std::string>{"popAll", "push 4"})) << "back still goes to the main menu";
}

TEST_F(WorldSelectTest, AnAnswerAboutTheSiblingGameThatWasNeverAskedForIsIgnored)
{
    useRows(packRows(3, 1));
    ASSERT_NE(openPacks(), nullptr);
    // Both possible answers are tried, since neither the presence nor the absence of the other
    // game may cause anything unasked.
    for (int exists : {0, 1})
    {
        PropertyList answer;
        answer.setValueForKey("exists", Property(exists));
        broadcast(MID_ZorritContentStatus, answer);
        // The queue is checked before the frame, because a frame applies queued pushes; the check
        // after it shows that the pack select is still on top.
        EXPECT_TRUE(ScreenManager::mPrepList.empty());
        frame();
        EXPECT_NE(topAs<Screen_WorldSelect>(), nullptr);
    }
}

TEST_F(WorldSelectTest, ADatedTileOpensOnItsDayWithAPresentThatHoldsTheButtonsUntilItEnds)
{
    // One start date lies far in the past and the other far in the future, so the result does not
    // depend on the day the test runs. Both rows begin locked, so a 1 in the first can only come
    // from opening the screen. Four stars unlock nothing, which leaves the present as the only
    // arrival.
    useRows(packRows(3, 1) + "INSERT INTO LevelPackInfo (ID, PackName, Unlocked, PackType, PackIcon, Storyline, "
                             "StartDate) VALUES (20, 'CALENDAR_PROMO', 0, 2, 'pack_icon_bonus', 0, '2020-01-01'),"
                             " (21, 'LATER_PROMO', 0, 2, 'pack_icon_bonus', 0, '2999-01-01');");
    auto* screen = openPacks();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(packColumn("Unlocked", "CALENDAR_PROMO"), "1");
    EXPECT_EQ(packColumn("Unlocked", "LATER_PROMO"), "0");
    EXPECT_TRUE(screen->presentPending());
    // The four tiles from packRows take positions 0 to 3, so the first dated tile is 4.
    EXPECT_EQ(screen->getMoveToIndex(), 4);
    EXPECT_EQ(screen->getArrivalStep(), Screen_WorldSelect::AS_OPEN_ARRIVAL);
    const int dated = Screen_WorldSelect::tileWidgetId(4, Screen_WorldSelect::ROLE_BUTTON);
    EXPECT_FALSE(shown(dated)) << "under the present";
    // The scrolling is over after 2.3 s and the arrival step is idle again, but the present still
    // holds the buttons. An idle step alone therefore does not mean that the screen accepts taps.
    run(2.3f);
    EXPECT_EQ(screen->getArrivalStep(), Screen_WorldSelect::AS_IDLE);
    EXPECT_TRUE(screen->presentPending()) << "the present unwraps";
    EXPECT_FALSE(enabled(0));
    // 3.8 s in all, by which time the present is gone and the tile beneath it is shown.
    run(1.5f);
    EXPECT_FALSE(screen->presentPending());
    EXPECT_TRUE(shown(dated));
    EXPECT_TRUE(enabled(0));
}

TEST_F(WorldSelectTest, ADatedPackWithLevelsOpensThemOnceItsPresentHasOpened)
{
    // Unlike a dated tile without levels, this pack has a level row of its own, so a tap has
    // something to open.
    useRows(packRows(3, 1) + "INSERT INTO LevelPackInfo (ID, PackName, Unlocked, PackType, PackIcon, Storyline, "
                             "StartDate) VALUES (20, 'LP_WINTER', 0, 2, 'pack_icon_bonus', 0, '2020-01-01');"
                             "INSERT INTO LevelInfo (ID, Name, Filename, PackName, Stars, Unlocked) VALUES"
                             " (2000, 'W1', '/Levels/w_01', 'LP_WINTER', 0, 1);");
    auto* screen = openPacks();
    ASSERT_NE(screen, nullptr);
    // Without a pending present the next tap would not test the wrapped state, so this is an
    // ASSERT.
    ASSERT_TRUE(screen->presentPending());
    tapTile(4);
    EXPECT_EQ(queuedPush(ST_LevelSelect), nullptr) << "still wrapped";

    run(3.8f);
    ASSERT_FALSE(screen->presentPending());
    // Clears whatever the first tap may have queued, so the level list found below must come from
    // the second tap.
    ScreenManager::mPrepList.clear();
    tapTile(4);
    EXPECT_NE(queuedPush(ST_LevelSelect), nullptr);
    EXPECT_EQ(GameSettings::currentLevelPackName, "LP_WINTER");
    // The level pack indexes of A, B and C stay the same whether or not a dated pack is present.
    EXPECT_EQ(screen->getPackNames(), (std::vector<std::string>{"LP_A", "LP_B", "LP_C"}))
        << "the dated pack stays out of the numbered packs";
}

TEST_F(WorldSelectTest, WithoutTheOtherStorylinesTileItsNoticeWaitsAndTheStarUnlockPlays)
{
    // Stars enough both for the next pack and for the other storyline's
    // notice, whose tile this storyline does not have.
    useRows(packRows(3, 3) + "INSERT INTO LevelInfo (ID, Name, Filename, PackName, Stars, Unlocked) VALUES"
                             " (102, 'A3', '/Levels/a_03', 'LP_A', 25, 1);");
    // Marks the notice as not yet shown, so only the missing tile can hold it back. The stars add
    // up to 3 + 3 + 25 = 31.
    mDb->exec("UPDATE PlayerData SET EventValue=0 WHERE EventName='VexleyPackShown'");
    auto* screen = openPacks();
    ASSERT_NE(screen, nullptr);
    EXPECT_TRUE(screen->packJustUnlocked());
    // With 31 stars C's 20 are reached as well as B's 5, so the target is only required to be B's
    // tile or a later one.
    EXPECT_GE(screen->getMoveToIndex(), 2);
    EXPECT_EQ(screen->getArrivalStep(), Screen_WorldSelect::AS_UNLOCK_START);
    // Longer than the 3.75 s of a whole unlock arrival.
    run(4.0f);
    EXPECT_EQ(screen->getArrivalStep(), Screen_WorldSelect::AS_IDLE);
    EXPECT_TRUE(enabled(0));
    EXPECT_EQ(topAs<Screen_WorldSelect>(), screen) << "no notice about a tile that is not there";
    // The flag must stay 0: setting it without showing the notice would mean that the player never
    // gets it.
    EXPECT_EQ(mDb->scalar("SELECT EventValue FROM PlayerData WHERE EventName='VexleyPackShown'"), "0");
}

TEST_F(WorldSelectTest, APlayerGoesFromThePacksToALevelsListAndIntoPlay)
{
    useRows(packRows(3, 1));
    ASSERT_NE(openPacks(), nullptr);
    // packRows marks A as played by default, so this tap leads to the level list and not straight
    // into play.
    tapTile(1);
    // Gives the queued push time to be applied and the new screen time to settle before the next
    // tap.
    run(1.5f);
    auto* levels = topAs<Screen_LevelSelect>();
    ASSERT_NE(levels, nullptr);
    EXPECT_EQ(levels->getLevelNames(), (std::vector<std::string>{"A1", "A2"}));
    tapWidget(11);
    run(1.5f);
    EXPECT_NE(dynamic_cast<StandInPlayScreen*>(top()), nullptr);
    EXPECT_EQ(GameSettings::currentLevelName, "A2");
}

// The page indicator marks the second storyline's tile in red once the first
// storyline's stars have earned it and it has never been played; otherwise
// it marks nothing.
TEST_F(WorldSelectTest, ThePageIndicatorMarksTheSecondStorylinesTileOnceItIsEarned)
{
    // Each case changes only the star counts. LP_V is marked as played in its row every time, so
    // what tells an earned tile from a played one is the star in its level.
    struct Case
    {
        const char* what;
        int firstStorylineStars;
        int secondStorylineStars;
        bool marked;
    };
    // 31 stars earn the tile and 30 do not, which pins the limit from both sides. The last case
    // has stars to spare, so only the second storyline's own star can keep the marker away.
    const Case cases[] = {
        {"earned and never played", 31, 0, true},
        {"one star short", 30, 0, false},
        {"already played", 40, 1, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        clearScreens();
        // Tiles: coming soon, A, the second storyline's tile, B.
        useRows("INSERT INTO LevelPackInfo (ID, PackName, Unlocked, HasPlayed, StarsRequired, PackType, PackIcon, "
                "Storyline, DisplayPackName) VALUES"
                " (0, 'COMING_SOON', 1, 0, 0, 1, 'pack_icon_coming_soon', 0, ''),"
                " (1, 'LP_A', 1, 1, 0, 0, 'pack_icon_one', 0, 'PACK_A'),"
                " (3, 'vexleypack01_NAME', 1, 0, 0, 1, 'pack_icon_two', 0, ''),"
                " (5, 'LP_B', 1, 1, 0, 0, 'pack_icon_two', 0, ''),"
                " (20, 'LP_V', 1, 1, 0, 0, 'pack_icon_two', 1, '');"
                "INSERT INTO LevelInfo (ID, Name, Filename, PackName, Stars, Unlocked) VALUES"
                " (100, 'A1', '/Levels/a_01', 'LP_A', " +
                std::to_string(c.firstStorylineStars) +
                ", 1), (500, 'B1', '/Levels/b_01', 'LP_B', 0, 1),"
                " (2000, 'V1', '/Levels/v_01', 'LP_V', " +
                std::to_string(c.secondStorylineStars) + ", 1);");
        GameSettings::currentStoryline = OndrelConstants::ST_TOBBEL;
        ASSERT_NE(openPacks(), nullptr);
        auto* indicator = dynamic_cast<Widget_Slider*>(widgetOf(1200));
        ASSERT_NE(indicator, nullptr);
        // The second storyline's tile is third in the row, hence index 2; -1 stands for no marker.
        // LP_V belongs to storyline 1 and adds no tile here.
        EXPECT_EQ(indicator->mMarkerIndex, c.marked ? 2 : -1);
        // The colour is only checked when there is a marker for it to apply to.
        if (c.marked)
        {
            EXPECT_EQ(indicator->mMarkerColor, Color::Red);
        }
    }
}

// The star counter: the storyline's stars over what its levels can give.
// Mystery levels give one star each: where the mystery pack belongs to a
// storyline that counts three a level, its levels are taken off two each;
// in the mystery storyline itself they count one already.
TEST_F(WorldSelectTest, TheStarCounterCountsMysteryLevelsOneStarEach)
{
    // The mystery pack's storyline and the storyline on show vary separately, which gives the
    // three ways the two can meet.
    struct Case
    {
        const char* what;
        int mysteryStoryline;
        OndrelConstants::StorylineType shown;
        const char* counter;
    };
    // Mystery storyline: 1 star from two levels worth one each, 1/2. Beside it: A's 3 + 1 stars
    // from two levels worth three, 4/6. Holding it: 4 + 1 stars, and four levels worth three make
    // 12, less two for each of the two mystery levels, 5/8.
    const Case cases[] = {
        {"the mystery storyline", 3, OndrelConstants::ST_MYSTERY, "1/2"},
        {"the first storyline beside it", 3, OndrelConstants::ST_TOBBEL, "4/6"},
        {"the first storyline holding it", 0, OndrelConstants::ST_TOBBEL, "5/8"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        clearScreens();
        useRows("INSERT INTO LevelPackInfo (ID, PackName, Unlocked, HasPlayed, StarsRequired, PackType, PackIcon, "
                "Storyline, DisplayPackName) VALUES"
                " (1, 'LP_A', 1, 1, 0, 0, 'pack_icon_one', 0, 'PACK_A'),"
                " (301, 'LP_MYSTERY', 1, 1, 0, 0, 'pack_icon_mystery', " +
                std::to_string(c.mysteryStoryline) +
                ", '');"
                "INSERT INTO LevelInfo (ID, Name, Filename, PackName, Stars, Unlocked) VALUES"
                " (100, 'A1', '/Levels/a_01', 'LP_A', 3, 1), (101, 'A2', '/Levels/a_02', 'LP_A', 1, 1),"
                " (300, 'M1', '/Levels/m_01', 'LP_MYSTERY', 1, 1), (301, 'M2', '/Levels/m_02', 'LP_MYSTERY', 0, 1);");
        // The storyline is static and keeps the value of the case before, so it is set each time,
        // before the screen opens and works out the counter.
        GameSettings::currentStoryline = c.shown;
        ASSERT_NE(openPacks(), nullptr);
        const auto* counter = dynamic_cast<Widget_Label*>(widgetOf(1003));
        ASSERT_NE(counter, nullptr);
        EXPECT_EQ(counter->getText(), c.counter);
    }
}

} // namespace

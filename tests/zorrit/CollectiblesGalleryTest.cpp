// The collectibles gallery's data side on small CollectibleInfo fixtures:
// tabs, positions and button ids, badges, the bonus-level buttons and the
// bonus levels a complete row opens (with "ACH_ONE_BONUS" reported once),
// "HasViewed" written by a press, and a row that names no level file of its
// own.

#include "ZorritFixture.h"

#include "Screens/CollectiblesGallery.h"

#include "Achievements/AchievementManager.h"
#include "Database/DatabaseManager.h"
#include "Text/TextManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Kestovar;
using Zorrit::CollectiblesGallery;

namespace ZorritCollectiblesGalleryTest
{
namespace
{

// Counts the unlock banners asked for.
class BannerCount : public Callback
{
public:
    void invoke(void*) override { ++count; }
    int count = 0;
};

class GalleryData : public ZorritTest::ZorritProgressTest
{
protected:
    void SetUp() override
    {
        ZorritProgressTest::SetUp();
        ASSERT_TRUE(exec("DELETE FROM CollectibleInfo"));
        ASSERT_TRUE(exec("INSERT INTO Achievements (ID, PercentComplete) VALUES ('ACH_ONE_BONUS', 0)"));
        mAchievements = AchievementManager::getInstancePtr();
        mAchievements->loadAchievements(DatabaseManager::SIBLING_GAME_DATABASE_KEY, "Achievements");
        mSavedCallback = mAchievements->mNotificationCallback;
        mBanners = new BannerCount();
        mAchievements->mNotificationCallback = SharedPtr<Callback>(mBanners);
    }
    void TearDown() override
    {
        mAchievements->mNotificationCallback = mSavedCallback;
        ZorritProgressTest::TearDown();
    }
    // Rows of (ID, Unlocked, HasViewed, Type, LevelFile), in table order.
    void collectibles(const std::string& values)
    {
        ASSERT_TRUE(exec("INSERT INTO CollectibleInfo (ID, Unlocked, HasViewed, Type, LevelFile, IconTexture, "
                         "FullTexture, BaseName) SELECT column1, column2, column3, column4, column5, "
                         "'icon' || column1 || '.png', 'full' || column1 || '.png', 'B' || column1 FROM (VALUES " +
                         values + ")"));
    }
    static const CollectiblesGallery::Item* item(const CollectiblesGallery::Build& b, int id)
    {
        for (const auto& i : b.items)
        {
            if (i.id == id)
            {
                return &i;
            }
        }
        return nullptr;
    }

    const std::vector<std::string> mPlaceholders{"p00", "p01", "p02", "p10", "p11", "p12"};
    AchievementManager* mAchievements = nullptr;
    SharedPtr<Callback> mSavedCallback;
    BannerCount* mBanners = nullptr;
};

TEST_F(GalleryData, TabsRowsButtonsAndBadges)
{
    // Rows come in table (ID) order. Tab 0: a complete row naming A2
    // (locked, never finished); tab 1: a new item and a missing one; tab 0
    // again: a complete row without a file of its own, then a new item on a
    // row of its own.
    collectibles("(1, 1, 1, 0, ''), (2, 1, 1, 0, '/L/a2'), (3, 1, 1, 0, ''), (4, 1, 0, 1, ''), "
                 "(5, 1, 1, 1, '/L/b1'), (6, 0, 0, 1, ''), (7, 1, 1, 0, ''), (8, 1, 1, 0, ''), (9, 1, 1, 0, ''), "
                 "(10, 1, 0, 0, '')");
    const CollectiblesGallery::Build b = CollectiblesGallery::build(0, mPlaceholders);
    EXPECT_EQ(b.countedTypes, 2);
    EXPECT_EQ(b.tabCount, 2);
    ASSERT_EQ(b.items.size(), 10u);

    const struct
    {
        int id, tab, row, column, buttonId;
        bool isNew;
        const char* icon;
        const char* header;
        const char* body;
    } items[] = {
        {1, 0, 0, 0, 2002, false, "icon1.png", "NAME_B1", "PERSONALITY_B1"},
        {3, 0, 0, 2, 4004, false, "icon3.png", "NAME_B3", "PERSONALITY_B3"},
        {4, 1, 0, 0, 2005, true, "icon4.png", "NAME_B4", "PURPOSE_B4"},
        {6, 1, 0, 2, 4007, false, "p12", "NAME_B6", "PURPOSE_B6"},
        {7, 0, 1, 0, 2008, false, "icon7.png", "NAME_B7", "PERSONALITY_B7"},
        {10, 0, 2, 0, 2011, true, "icon10.png", "NAME_B10", "PERSONALITY_B10"},
    };
    for (const auto& e : items)
    {
        SCOPED_TRACE(e.id);
        const auto* i = item(b, e.id);
        ASSERT_NE(i, nullptr);
        EXPECT_EQ(i->tab, e.tab);
        EXPECT_EQ(i->row, e.row);
        EXPECT_EQ(i->column, e.column);
        EXPECT_EQ(i->buttonId, e.buttonId);
        EXPECT_EQ(i->isNew, e.isNew);
        EXPECT_EQ(i->icon, e.icon);
        EXPECT_EQ(i->headerKey, e.header);
        EXPECT_EQ(i->bodyKey, e.body);
    }
    // The new item on tab 1 badges its tab; the one on the tab shown does not.
    EXPECT_EQ(b.badges, (std::set<int>{1}));

    // Tab 0's first row: two items placed before its third, complete, A2
    // opened. Tab 1's row: five placed before its third, locked. Tab 0's
    // second row names no level: no button.
    ASSERT_EQ(b.bonusButtons.size(), 2u);
    EXPECT_EQ(b.bonusButtons[0].buttonId, 5003);
    EXPECT_TRUE(b.bonusButtons[0].unlocked);
    EXPECT_EQ(b.bonusButtons[0].levelFile, "/L/a2");
    EXPECT_EQ(b.bonusButtons[0].caption, "1");
    EXPECT_EQ(b.bonusButtons[0].marker, CollectiblesGallery::W_MARKER_NOT_FINISHED);
    EXPECT_EQ(b.bonusButtons[1].buttonId, 5006);
    EXPECT_EQ(b.bonusButtons[1].tab, 1);
    EXPECT_FALSE(b.bonusButtons[1].unlocked);
    EXPECT_EQ(b.bonusButtons[1].caption, "");
    EXPECT_EQ(b.bonusButtons[1].marker, CollectiblesGallery::W_MARKER_LOCKED);

    // Chapter starts: titles for every row, separators above all but the first.
    ASSERT_EQ(b.rowStarts.size(), 4u);
    EXPECT_EQ(b.rowStarts[2].firstId, 7);
    EXPECT_TRUE(b.rowStarts[2].separator);
    EXPECT_FALSE(b.rowStarts[1].separator);

    // The row opened A2 and reported the achievement, once; a second build
    // opens and reports nothing.
    EXPECT_EQ(scalar("SELECT Unlocked FROM LevelInfo WHERE Filename='/L/a2'"), "1");
    EXPECT_EQ(b.unlockedLevels, (std::vector<std::string>{"/L/a2"}));
    EXPECT_EQ(mBanners->count, 1);
    EXPECT_FLOAT_EQ(mAchievements->getAchievementsByID().at("ACH_ONE_BONUS")->percentComplete, 100.0f);
    EXPECT_EQ(scalar("SELECT PercentComplete FROM Achievements WHERE ID='ACH_ONE_BONUS'"), "100.0");
    const CollectiblesGallery::Build again = CollectiblesGallery::build(1, mPlaceholders);
    EXPECT_TRUE(again.unlockedLevels.empty());
    EXPECT_EQ(mBanners->count, 1);
    EXPECT_EQ(again.badges, (std::set<int>{0})) << "tab 1 shown: the new item of tab 0 badges its tab";
}

TEST_F(GalleryData, ACompleteRowsButtonFollowsItsLevel)
{
    const struct
    {
        const char* name;
        const char* levelSql; // run before the build
        const char* caption;
        int marker;
        const char* unlockedAfter;
    } cases[] = {
        {"locked, never finished", "UPDATE LevelInfo SET Unlocked=0, TimesFinished=0 WHERE Filename='/L/a4'", "1",
         CollectiblesGallery::W_MARKER_NOT_FINISHED, "1"},
        {"open, finished", "UPDATE LevelInfo SET Unlocked=1, TimesFinished=2 WHERE Filename='/L/a4'", "1",
         CollectiblesGallery::W_MARKER_FINISHED, "1"},
        {"no level row", "DELETE FROM LevelInfo WHERE Filename='/L/a4'", "", CollectiblesGallery::W_MARKER_LOCKED, ""},
    };
    collectibles("(1, 1, 1, 0, ''), (2, 1, 1, 0, ''), (3, 1, 1, 0, '/L/a4')");
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(exec(c.levelSql));
        const std::string before = scalar("SELECT group_concat(Unlocked) FROM LevelInfo");
        const CollectiblesGallery::Build b = CollectiblesGallery::build(0, mPlaceholders);
        ASSERT_EQ(b.bonusButtons.size(), 1u);
        EXPECT_EQ(b.bonusButtons[0].buttonId, 5003);
        EXPECT_EQ(b.bonusButtons[0].caption, c.caption);
        EXPECT_EQ(b.bonusButtons[0].marker, c.marker);
        EXPECT_EQ(scalar("SELECT Unlocked FROM LevelInfo WHERE Filename='/L/a4'"), c.unlockedAfter);
        if (*c.unlockedAfter == '\0')
        {
            EXPECT_EQ(scalar("SELECT group_concat(Unlocked) FROM LevelInfo"), before) << "nothing written";
        }
    }
}

TEST_F(GalleryData, ARowWithoutALevelFileOfItsOwnHasNoBonusButton)
{
    // Tab 0's complete row names A2; tab 1's complete row names nothing and
    // must not open (or play) A2 again, nor any level.
    collectibles("(1, 1, 1, 0, '/L/a2'), (2, 1, 1, 0, ''), (3, 1, 1, 0, ''), "
                 "(4, 1, 1, 1, ''), (5, 1, 1, 1, ''), (6, 1, 1, 1, '')");
    ASSERT_TRUE(exec("UPDATE LevelInfo SET Unlocked=0"));
    const CollectiblesGallery::Build b = CollectiblesGallery::build(0, mPlaceholders);
    ASSERT_EQ(b.bonusButtons.size(), 1u);
    EXPECT_EQ(b.bonusButtons[0].tab, 0);
    EXPECT_EQ(scalar("SELECT group_concat(Name) FROM LevelInfo WHERE Unlocked=1"), "A2");
    EXPECT_EQ(mBanners->count, 1);
}

TEST_F(GalleryData, TabCountsAreBoundedAndStrayTypesLeftOut)
{
    const struct
    {
        const char* name;
        const char* values; // empty: no rows
        bool dropTable;
        int counted, tabs;
        std::size_t items;
    } cases[] = {
        {"empty table", "", false, 0, 0, 0},
        {"three types", "(1, 1, 1, 0, ''), (2, 1, 1, 1, ''), (3, 1, 1, 2, ''), (4, 1, 1, -1, '')", false, 4, 2, 2},
        {"one type, a stray one", "(1, 1, 1, 0, ''), (2, 1, 1, 0, ''), (3, 1, 1, 5, '')", false, 2, 2, 2},
        {"no table", "", true, -1, 0, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(exec("DELETE FROM CollectibleInfo"));
        if (*c.values != '\0')
        {
            collectibles(c.values);
        }
        if (c.dropTable)
        {
            ASSERT_TRUE(exec("DROP TABLE CollectibleInfo"));
        }
        const CollectiblesGallery::Build b = CollectiblesGallery::build(0, mPlaceholders);
        EXPECT_EQ(b.countedTypes, c.counted);
        EXPECT_EQ(b.tabCount, c.tabs);
        EXPECT_EQ(b.items.size(), c.items);
        EXPECT_TRUE(b.bonusButtons.empty());
    }
}

TEST_F(GalleryData, PressesJiggleOpenTheDialogueOrPlayAndWriteHasViewed)
{
    loadTexts(
        "NAME_B11\tEleven\nPERSONALITY_B11\tPumps.\nTHIS_LEVEL_LOCKED\tLocked\nFIND_MORE_COLLECTIBLES\tFind more\n");
    collectibles("(11, 1, 0, 0, ''), (12, 1, 1, 0, '/L/b1'), (13, 0, 0, 0, '')");
    const CollectiblesGallery::Build b = CollectiblesGallery::build(0, mPlaceholders);
    ASSERT_EQ(b.items.size(), 3u);

    // A new item: HasViewed written (and again on a second press), jiggle,
    // the dialogue with its texts and picture.
    for (int press = 0; press < 2; ++press)
    {
        ASSERT_TRUE(exec("UPDATE CollectibleInfo SET HasViewed=0 WHERE ID=11"));
        const auto p = CollectiblesGallery::pressItem(*item(b, 11));
        EXPECT_TRUE(p.wroteViewed);
        EXPECT_EQ(scalar("SELECT HasViewed FROM CollectibleInfo WHERE ID=11"), "1");
        EXPECT_TRUE(p.jiggle);
        EXPECT_EQ(p.header, "Eleven");
        EXPECT_EQ(p.body, "Pumps.");
        EXPECT_EQ(p.image, "/Zorrit/Textures/full11.png");
        EXPECT_TRUE(p.playLevel.empty());
    }
    // A locked item only jiggles.
    const auto locked = CollectiblesGallery::pressItem(*item(b, 13));
    EXPECT_TRUE(locked.jiggle);
    EXPECT_TRUE(locked.header.empty());
    EXPECT_FALSE(locked.wroteViewed);
    EXPECT_EQ(scalar("SELECT HasViewed FROM CollectibleInfo WHERE ID=13"), "0");

    // The row is not complete: its bonus button jiggles and says so.
    ASSERT_EQ(b.bonusButtons.size(), 1u);
    const auto lockedBonus = CollectiblesGallery::pressBonusButton(b.bonusButtons[0]);
    EXPECT_TRUE(lockedBonus.jiggle);
    EXPECT_EQ(lockedBonus.header, "Locked");
    EXPECT_EQ(lockedBonus.body, "Find more");
    EXPECT_TRUE(lockedBonus.playLevel.empty());
    // Complete, it plays its level without a jiggle.
    CollectiblesGallery::BonusButton open = b.bonusButtons[0];
    open.unlocked = true;
    const auto play = CollectiblesGallery::pressBonusButton(open);
    EXPECT_FALSE(play.jiggle);
    EXPECT_EQ(play.playLevel, "/L/b1");
    EXPECT_TRUE(play.header.empty());
}

} // namespace
} // namespace ZorritCollectiblesGalleryTest

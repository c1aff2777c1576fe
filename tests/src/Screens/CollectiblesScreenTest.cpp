// The collectibles gallery on the galleries' test database: new finds written
// back, bonus levels opened by their three collectibles with one achievement
// report, the "?" of a missing collectible, the stars label, the bounce that
// holds every event, the snap back to a bonus level, rows beyond the layout,
// and a render of a found and a missing collectible.

#include "GalleryTestSupport.h"

#include "Progress/GameSettings.h"
#include "Screens/PlatformMessages.h"
#include "Screens/ScreenTypes.h"
#include "Screens/Screen_Collectibles.h"

#include "Graphics/GUI/Widget_Label.h"
#include "Graphics/GUI/Widget_PushButton.h"
#include "Graphics/GUI/Widget_ScrollableGroup.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace Kestovar;
using namespace Ondrel;

namespace
{

class CollectiblesScreenTest : public Testing::GalleryTest
{
protected:
    Screen_Collectibles* openGallery()
    {
        open(ST_Collectibles);
        return topAs<Screen_Collectibles>();
    }
    const Widget_PushButton* button(int id) const { return dynamic_cast<const Widget_PushButton*>(widget(id)); }
};

TEST_F(CollectiblesScreenTest, NewFindsAreWrittenViewedAndBonusLevelsOpenWithOneReport)
{
    Screen_Collectibles* screen = openGallery();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(scalar("SELECT group_concat(ID) FROM CollectibleInfo WHERE HasViewed = 1"), "0,1,2,3,4,5,9,10");
    // Bonus levels 0 and 1 have their three; 2 and 3 do not.
    EXPECT_EQ(scalar("SELECT group_concat(Name) FROM LevelInfo WHERE PackName = 'LP_BONUS' AND Unlocked = 1"),
              "LN_BONUS_ONE,LN_BONUS_TWO");
    EXPECT_EQ(screen->getBonusUnlocked(), (std::vector<bool>{true, true, false, false}));
    EXPECT_EQ(button(100)->mText, "1");
    EXPECT_EQ(button(101)->mText, "2");
    EXPECT_EQ(button(102)->mText, "");
    // The first report changed the achievement, so the second unlock made
    // none; the banner waits for the overlay.
    EXPECT_EQ(reportsOf("ACH_UNLOCK_A_BONUS_LEVEL"), 1);
    EXPECT_EQ(scalar("SELECT PercentComplete FROM Achievements WHERE ID = 'ACH_UNLOCK_A_BONUS_LEVEL'"), "100.0");
    // Hidden at the start, shown once the overlay is idle (it is, here).
    const std::vector<int> ids = mLog.ids();
    const auto hidden = std::find(ids.begin(), ids.end(), MID_HideAd);
    ASSERT_NE(hidden, ids.end());
    EXPECT_EQ(std::count(ids.begin(), ids.end(), MID_ShowAd), 1);
    EXPECT_GT(std::find(ids.begin(), ids.end(), MID_ShowAd), hidden);
    EXPECT_FALSE(screen->isBannerHidden());

    // A second visit finds nothing new and reports nothing.
    mLog.clear();
    clearScreens();
    screen = openGallery();
    ASSERT_NE(screen, nullptr);
    EXPECT_TRUE(screen->getNewIds().empty());
    EXPECT_EQ(reportsOf("ACH_UNLOCK_A_BONUS_LEVEL"), 0);
    EXPECT_EQ(mLog.count(MID_ShowAd), 1);
}

TEST_F(CollectiblesScreenTest, AMissingCollectibleIsADisabledButtonWithAQuestionMarkOnItsBonusLine)
{
    ASSERT_NE(openGallery(), nullptr);
    // Collectible 6 (button 7) is missing, and so is 11 (button 12), the
    // last "?" made.
    EXPECT_FALSE(widget(7)->mEnabled);
    EXPECT_FALSE(widget(12)->mEnabled);
    const auto* mark = dynamic_cast<const Widget_Label*>(widget(601));
    ASSERT_NE(mark, nullptr);
    EXPECT_EQ(mark->getText(), "?");
    EXPECT_FLOAT_EQ(mark->getWorldPosition().x, widget(12)->getWorldPosition().x);
    EXPECT_FLOAT_EQ(mark->getWorldPosition().y, widget(100 + 11 / 3)->getWorldPosition().y);
    EXPECT_EQ(mark->getLayer(), widget(12)->getLayer() + 1);
    // Buttons past the rows are hidden.
    EXPECT_TRUE(widget(12)->mVisible);
    EXPECT_FALSE(widget(13)->mVisible);
    EXPECT_FALSE(widget(59)->mVisible);
}

TEST_F(CollectiblesScreenTest, TheStarsLabelCountsTheBonusLevelsThatCount)
{
    ASSERT_NE(openGallery(), nullptr);
    // Four bonus levels hold 7 stars; the one left out of the star count is
    // not counted.
    EXPECT_EQ(dynamic_cast<const Widget_Label*>(widget(600))->getText(), "7/12");
}

TEST_F(CollectiblesScreenTest, NewItemsBounceAfterTheGlideAndHoldEveryEventMeanwhile)
{
    Screen_Collectibles* screen = openGallery();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->getNewIds(), (std::vector<int>{1, 2, 3, 11, 100, 101}));
    EXPECT_FLOAT_EQ(screen->getNewTimer(), Screen_Collectibles::NEW_ITEMS_SECONDS);
    // Collectible 10 is below the ninth row: the gallery glides to it.
    EXPECT_EQ(screen->getScrollTargetId(), 11);
    const auto* scroller = dynamic_cast<const Widget_ScrollableGroup*>(widget(401));
    ASSERT_NE(scroller, nullptr);
    EXPECT_NE(scroller->mDollyTime, -1.0f);
    for (int id : screen->getNewIds())
    {
        EXPECT_FALSE(widget(id)->mEnabled) << id;
    }
    // Even the back button is held.
    screen->handleEvent(0, Widget::WidgetActionRet(), widget(0));
    EXPECT_EQ(stackSize(), 1);
    EXPECT_FALSE(ScreenManager::isTransitioning());

    run(2.05f); // the glide
    EXPECT_EQ(scroller->mDollyTime, -1.0f);
    EXPECT_FALSE(widget(11)->mEnabled) << "still waiting";
    run(0.35f);
    EXPECT_TRUE(widget(11)->mEnabled) << "the bounce has begun";
    run(1.3f);
    EXPECT_TRUE(screen->getNewIds().empty());
    screen->handleEvent(0, Widget::WidgetActionRet(), widget(0));
    EXPECT_TRUE(ScreenManager::isTransitioning());
}

TEST_F(CollectiblesScreenTest, ComingBackFromABonusLevelOpensAtItsButton)
{
    struct Case
    {
        const char* pack;
        int index;
        bool snapped;
    };
    // Without new items there is no glide to move the view afterwards.
    ASSERT_TRUE(sql("UPDATE CollectibleInfo SET HasViewed = 1; UPDATE LevelInfo SET Unlocked = 1 WHERE PackName = "
                    "'LP_BONUS'"));
    Vector2 top;
    for (const Case& c : {Case{"LP_ONE", 3, false}, Case{"LP_BONUS", 3, true}, Case{"LP_BONUS", 19, false}})
    {
        SCOPED_TRACE(std::string(c.pack) + " " + std::to_string(c.index));
        GameSettings::currentLevelPackName = c.pack;
        GameSettings::currentLevelIndex = c.index;
        clearScreens();
        ASSERT_NE(openGallery(), nullptr);
        const auto* scroller = dynamic_cast<const Widget_ScrollableGroup*>(widget(401));
        ASSERT_NE(scroller, nullptr);
        if (c.pack == std::string("LP_ONE"))
        {
            top = scroller->mOffset;
            continue;
        }
        EXPECT_EQ(scroller->mOffset.y != top.y, c.snapped);
    }
}

TEST_F(CollectiblesScreenTest, TheDialogueKeysOfACollectibleAndTheMessagesItTakes)
{
    EXPECT_EQ(Screen_Collectibles::textSuffix(2), "2");
    EXPECT_EQ(Screen_Collectibles::textSuffix(3), "BOLTWICK_3");
    Screen_Collectibles* screen = openGallery();
    ASSERT_NE(screen, nullptr);
    EXPECT_TRUE(screen->messageRx(Message(PLATFORM_MESSAGE_CATEGORY, 63)));
    EXPECT_FALSE(screen->messageRx(Message(PLATFORM_MESSAGE_CATEGORY, 62)));
    run(4.0f);
    mLog.clear();
    screen->handleEvent(4, Widget::WidgetActionRet(), widget(4));
    EXPECT_TRUE(screen->isDialogueOpen());
    const Testing::MessageLog::Entry* event = mLog.last(MID_AnalyticsEvent);
    ASSERT_NE(event, nullptr);
    EXPECT_EQ(event->properties["button_pressed"].asInt(), 3);
    frame(0.0f);
    EXPECT_EQ(top()->mName, static_cast<unsigned int>(ST_Dialogue));
}

TEST_F(CollectiblesScreenTest, RowsBeyondTheLayoutAreLeftOut)
{
    // A gap in the IDs: the rows after it cannot stand on their buttons; an
    // ID past the last button neither.
    ASSERT_TRUE(sql("DELETE FROM CollectibleInfo WHERE ID = 5; INSERT INTO CollectibleInfo (ID, Unlocked, Basename) "
                    "VALUES (70, 1, 'collectible_00')"));
    Testing::ScopedQuietLogs quiet;
    Screen_Collectibles* screen = openGallery();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->getBonusUnlocked(), (std::vector<bool>{true, false, false, false}));
    EXPECT_TRUE(widget(5)->mVisible);
    EXPECT_FALSE(widget(6)->mVisible);
    EXPECT_EQ(scalar("SELECT HasViewed FROM CollectibleInfo WHERE ID = 10"), "0");
}

TEST_F(CollectiblesScreenTest, TheRenderShowsAFoundCollectibleAndAMissingOne)
{
    ASSERT_NE(openGallery(), nullptr);
    drawFrame();
    const Testing::PixelImage image = readSurface();
    // Collectible 4 (button 5, found before) shows its violet shell;
    // collectible 6 (button 7) is greyed under its "?".
    const Vector2 found = widget(5)->getWorldPosition();
    const Vector2 missing = widget(7)->getWorldPosition();
    const Testing::Rgba shell = image.atFromTop(static_cast<int>(found.x) - 12, static_cast<int>(found.y) + 6);
    const Testing::Rgba grey = image.atFromTop(static_cast<int>(missing.x) - 12, static_cast<int>(missing.y) + 6);
    EXPECT_GT(shell.b, shell.g + 30) << "violet";
    EXPECT_GT(Testing::brightness(shell), Testing::brightness(grey) + 150);
}

} // namespace

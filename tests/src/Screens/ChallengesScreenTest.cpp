// The challenges screen on the galleries' test database: seven rows giving
// two pages, the bonus level a complete page opens, an unknown level, the
// return to the page of the button pressed last, the fitted texts, the
// mystery variant, and a render of a completed mark and a missing one.

#include "GalleryTestSupport.h"

#include "Progress/GameSettings.h"
#include "Screens/ScreenTypes.h"
#include "Screens/Screen_Challenges.h"

#include "Graphics/FontManager.h"
#include "Graphics/GUI/Widget_Label.h"
#include "Graphics/GUI/Widget_PushButton.h"
#include "Graphics/GUI/Widget_ScrollableGroup.h"
#include "Text/TextManager.h"

#include <gtest/gtest.h>

#include <string>

using namespace Kestovar;
using namespace Ondrel;

namespace
{

// A fitted text as one line: the wrapping's line breaks and trailing blanks
// taken out.
std::string unwrapped(std::string text)
{
    // Breaks are deleted, not turned into blanks, so words stay apart only where the wrapping left
    // a blank beside the break.
    std::erase(text, '\n');
    // The empty check comes first because back() on an empty string is undefined; a text of blanks
    // alone ends up empty.
    while (!text.empty() && text.back() == ' ')
    {
        text.pop_back();
    }
    return text;
}

class ChallengesScreenTest : public Testing::GalleryTest
{
protected:
    // Whatever a test changes in the database or in GameSettings has to be set before this call to
    // affect the screen it opens.
    Screen_Challenges* openPages()
    {
        open(ST_Challenges);
        return topAs<Screen_Challenges>();
    }
    // A missing widget and one of another type both give null here, and most callers dereference
    // the result unchecked, so a wrong id crashes the test instead of failing it.
    const Widget_Label* label(int id) const { return dynamic_cast<const Widget_Label*>(widget(id)); }
    const Widget_PushButton* button(int id) const { return dynamic_cast<const Widget_PushButton*>(widget(id)); }
};

TEST_F(ChallengesScreenTest, SevenRowsMakeTwoPagesAndACompletePageOpensItsBonusLevel)
{
    Screen_Challenges* screen = openPages();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(GameSettings::currentStoryline, OndrelConstants::ST_VEXLEY);
    // Three challenges fill a page: seven rows make two full pages, and the one left over gets no
    // page of its own.
    EXPECT_EQ(screen->getPageCount(), 2);
    EXPECT_EQ(screen->getChallengeIds().size(), 6u) << "the seventh challenge is not shown";
    // Ids are a base plus a zero-based index: 101 belongs to the second page, 605 to the sixth
    // challenge. The ids one higher must not exist.
    EXPECT_NE(widget(101), nullptr);
    EXPECT_EQ(widget(102), nullptr);
    EXPECT_NE(widget(605), nullptr);
    EXPECT_EQ(widget(606), nullptr);
    EXPECT_EQ(widget(1200 + 2), nullptr);
    // Pages stand one page step apart.
    const float step = widget(101)->getWorldPosition().y - widget(100)->getWorldPosition().y;
    EXPECT_NEAR(widget(401)->getWorldPosition().y - widget(400)->getWorldPosition().y, step, 0.01f);

    // Page 0: all three complete.
    EXPECT_EQ(scalar("SELECT Unlocked FROM LevelInfo WHERE Filename = '/Levels/vexley_bonus_01'"), "1");
    EXPECT_EQ(unwrapped(label(400)->getText()), TextManager::getString("CHALLENGE_COMPLETE"));
    EXPECT_EQ(button(700)->mText, "1");
    EXPECT_EQ(screen->getBonusLevelFiles().size(), 1u);
    EXPECT_EQ(screen->getBonusLevelFiles().begin()->second, "/Levels/vexley_bonus_01");
    // Marks count on across pages, three to each: 1100 to 1102 on page 0, 1103 to 1105 on page 1.
    for (int mark : {1100, 1101, 1102})
    {
        EXPECT_NE(widget(mark), nullptr) << mark;
    }
    // Page 1: two of three.
    EXPECT_EQ(scalar("SELECT Unlocked FROM LevelInfo WHERE Filename = '/Levels/vexley_bonus_02'"), "0");
    EXPECT_EQ(unwrapped(label(401)->getText()), TextManager::getString("BONUS_LEVEL_LOCKED"));
    EXPECT_EQ(button(701)->mText, "");
    EXPECT_NE(widget(1103), nullptr);
    EXPECT_EQ(widget(1104), nullptr);
    EXPECT_NE(widget(1105), nullptr);
    // Challenge 6's level is unknown.
    EXPECT_NE(label(305)->getText().find("ERR: ERR"), std::string::npos) << label(305)->getText();
    EXPECT_EQ(button(605)->mText, "ERR");
}

TEST_F(ChallengesScreenTest, PressingTheIncompletePagesBonusStartsNothingButIsRemembered)
{
    Screen_Challenges* screen = openPages();
    ASSERT_NE(screen, nullptr);
    // The event goes straight to the screen, so no touch has to hit the button.
    screen->handleEvent(701, Widget::WidgetActionRet(), widget(701));
    EXPECT_EQ(GameSettings::lastChallengeAttempt, 701);
    EXPECT_FALSE(ScreenManager::isTransitioning());
    screen->handleEvent(604, Widget::WidgetActionRet(), widget(604));
    EXPECT_EQ(GameSettings::lastChallengeAttempt, 604);
    // Challenge IDs start at 1 while button ids count from 600, so button 604 is challenge 5.
    EXPECT_EQ(GameSettings::currentLevelChallengeID, 5);
}

TEST_F(ChallengesScreenTest, ReturningSnapsToTheButtonPressedLastPastTheFirstPage)
{
    struct Case
    {
        int last;
        bool snapped;
    };
    Vector2 top;
    // The -1 case must stay first: it records the unscrolled offset the others are compared with.
    // Buttons 602 and 700 are on page 0, 603 and 701 on page 1.
    for (const Case& c : {Case{-1, false}, Case{602, false}, Case{700, false}, Case{603, true}, Case{701, true}})
    {
        SCOPED_TRACE(c.last);
        GameSettings::lastChallengeAttempt = c.last;
        clearScreens();
        ASSERT_NE(openPages(), nullptr);
        const auto* scroller = dynamic_cast<const Widget_ScrollableGroup*>(widget(5001));
        ASSERT_NE(scroller, nullptr);
        if (c.last == -1)
        {
            top = scroller->mOffset;
            continue;
        }
        EXPECT_EQ(scroller->mOffset.y != top.y, c.snapped);
    }
}

TEST_F(ChallengesScreenTest, TextsAreFittedByLanguageAndScreenWidth)
{
    struct Case
    {
        Language language;
        float description;
        float status;
    };
    const float base = 21.0f / FontManager::getInstancePtr()->getFont("normal")->getLineHeight();
    for (const Case& c : {Case{ENGLISH_NTSC, 0.7f, 0.7f}, Case{RUSSIAN, 0.85f, 1.0f}, Case{JAPANESE, 0.6f, 0.7f}})
    {
        SCOPED_TRACE(c.language);
        TextManager::mCurrentLanguage = c.language;
        // The old screen is dropped after the language changes, so the texts are fitted anew.
        clearScreens();
        ASSERT_NE(openPages(), nullptr);
        Kestovar::Testing::expectFittedFrom(label(300), base * c.description);
        Kestovar::Testing::expectFittedFrom(label(400), base * c.status);
    }
}

TEST_F(ChallengesScreenTest, AfterAMysteryLevelThePagesAreTheMysteryChallenges)
{
    GameSettings::currentLevelIsMyst = true;
    Screen_Challenges* screen = openPages();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(GameSettings::currentStoryline, OndrelConstants::ST_MYSTERY);
    EXPECT_EQ(screen->getPageCount(), 1);
    // Only the first challenge's level has been finished (the first page's
    // marks would take the hidden templates' ids).
    EXPECT_TRUE(widget(1100)->mVisible);
    // With a single page the unfinished mark's widget still exists, so visibility is tested here
    // rather than null.
    EXPECT_FALSE(widget(1101)->mVisible);
    EXPECT_EQ(unwrapped(label(400)->getText()), TextManager::getString("BONUS_LEVEL_LOCKED"));
}

TEST_F(ChallengesScreenTest, TheRenderShowsACompletedMarkAndAMissingOne)
{
    // Challenge 2 owns mark 1101, the second on page 0.
    ASSERT_TRUE(sql("UPDATE VexleyChallengeInfo SET Completed = 0 WHERE ID = 2"));
    ASSERT_NE(openPages(), nullptr);
    ASSERT_FALSE(widget(1101)->mVisible);
    drawFrame();
    const Testing::PixelImage image = readSurface();
    const Vector2 mark = widget(1100)->getWorldPosition();
    // The missing mark's height is worked out from the distance between the first two description
    // labels. With the mark at 200 and labels at 180 and 260, it is 280.
    const float missingY = mark.y + widget(301)->getWorldPosition().y - widget(300)->getWorldPosition().y;
    const Testing::Rgba done = image.atFromTop(static_cast<int>(mark.x), static_cast<int>(mark.y) + 2);
    const Testing::Rgba paper = image.atFromTop(static_cast<int>(mark.x), static_cast<int>(missingY) + 2);
    // The two colour checks exclude each other: red above 200 would need green above 260, more
    // than a channel holds.
    EXPECT_GT(done.g, done.r + 60) << "the green check";
    EXPECT_GT(paper.r, 200) << "the poster's paper";
}

} // namespace

// The mystery reveal on the shipped duck and props: the reveal each pack
// index chooses, the skip, the freeze under another screen, and the way out
// without a result popup below.

#include "Progress/GameSettings.h"
#include "Screens/PlatformMessages.h"
#include "Screens/ScreenTypes.h"
#include "Screens/Screen_MysteryShow.h"

#include "support/engine/ScreenFixtures.h"
#include "support/game/GameScreenFixtures.h"

#include "Animation/SkeletalAnimation/SkeletonActor.h"
#include "Graphics/GUI/Widget_Canvas.h"
#include "Graphics/Sprite.h"

#include <gtest/gtest.h>

using namespace Kestovar;
using namespace Ondrel;
using namespace Kestovar::Testing;

namespace
{

constexpr float kRevealStep = 1.0f / 30.0f;

class MysteryShowScreenTest : public GameScreenTest
{
protected:
    void SetUp() override
    {
        GameScreenTest::SetUp();
        // Below the show a stand-in of the result popup; above it, a stand-in
        // of a dialogue.
        mStandIns = SharedPtr<Callback>(new RecordingScreenLoader(mJournal, {ST_Popup, ST_Dialogue}));
        ScreenManager::addScreenLoader(mStandIns, 10);
        GameSettings::currentLevelPackIndex = 4;
    }

    Screen_MysteryShow* startReveal(int packIndex)
    {
        clearScreens();
        push(ST_Popup);
        frame(kRevealStep);
        PropertyList properties;
        properties.setValueForKey("PackIndex", Property(packIndex));
        push(ST_MysteryShow, properties);
        frame(kRevealStep);
        return topAs<Screen_MysteryShow>();
    }

    // Runs until the state changes from `state`, or `limit` seconds pass.
    void runWhileIn(Screen_MysteryShow* show, int state, float limit)
    {
        for (float t = 0.0f; t < limit && show->getState() == state; t += kRevealStep)
            frame(kRevealStep);
    }

    static void tap(Screen_MysteryShow* show)
    {
        Widget::WidgetActionRet tap;
        tap.valInt1 = Widget_Canvas::CE_TAP;
        show->handleEvent(0, tap, nullptr);
    }

    Journal mJournal;
    SharedPtr<Callback> mStandIns;
};

TEST(MysteryReveal, PackIndicesChooseWandCurtainBoxHatInTurn)
{
    const std::pair<int, int> cases[] = {{0, 3}, {1, 4},  {2, 5},  {3, 6},  {4, 3},
                                         {5, 4}, {-1, 6}, {-4, 3}, {-6, 5}, {11, 6}};
    for (const auto& [pack, state] : cases)
        EXPECT_EQ(Screen_MysteryShow::revealFor(pack), state) << pack;
}

// The duck hops in (four hops), lands for 2 s, then plays the reveal of its
// pack index; the shipped duck knows every animation the show plays.
TEST_F(MysteryShowScreenTest, TheDuckHopsInLandsAndPlaysThePacksReveal)
{
    for (int pack : {0, 1, 2, 3, 4, 5, -1})
    {
        SCOPED_TRACE(pack);
        Screen_MysteryShow* show = startReveal(pack);
        ASSERT_NE(show, nullptr);
        ASSERT_NE(show->getDuck(), nullptr);
        EXPECT_EQ(show->getState(), Screen_MysteryShow::MDAS_HopEntrance);
        EXPECT_EQ(mLog.count(MID_HideAd), 1);
        mLog.clear();
        const float hops = 4.0f * show->getDuck()->getAnimationLength("HopEntrance");
        EXPECT_GT(hops, 0.0f);
        runWhileIn(show, Screen_MysteryShow::MDAS_HopEntrance, 10.0f);
        EXPECT_EQ(show->getState(), Screen_MysteryShow::MDAS_Arrival);
        runWhileIn(show, Screen_MysteryShow::MDAS_Arrival, 10.0f);
        EXPECT_EQ(show->getState(), Screen_MysteryShow::revealFor(pack));
        EXPECT_GE(show->getDuck()->getAnimationLength("Arrival"), 0.0f);
    }
    for (const char* name : {"WandIntro", "CurtainIntro", "BoxIntro", "HatIntro"})
        EXPECT_GT(topAs<Screen_MysteryShow>()->getDuck()->getAnimationLength(name), 0.0f) << name;
}

// The reveals end by themselves: the wand after 3 s, the curtain and the box
// after 6 s; without the popup below, the show takes itself away.
TEST_F(MysteryShowScreenTest, EachRevealEndsAndTheShowLeavesWithoutAPopupBelow)
{
    const std::pair<int, float> cases[] = {{0, 3.0f}, {1, 6.0f}, {2, 6.0f}, {3, 3.0f}};
    for (const auto& [pack, seconds] : cases)
    {
        SCOPED_TRACE(pack);
        Screen_MysteryShow* show = startReveal(pack);
        ASSERT_NE(show, nullptr);
        runWhileIn(show, Screen_MysteryShow::MDAS_HopEntrance, 10.0f);
        runWhileIn(show, Screen_MysteryShow::MDAS_Arrival, 10.0f);
        run(seconds - 0.1f);
        EXPECT_FALSE(show->isExiting());
        if (pack == 1)
        {
            EXPECT_TRUE(show->getCurtain()->isVisible());
        }
        if (pack == 2)
        {
            EXPECT_TRUE(show->getBoxTop()->isVisible() && show->getBoxBottom()->isVisible());
        }
        run(0.2f);
        // Once the reveal has ended the show is leaving, or already gone.
        EXPECT_TRUE(top() != show || show->isExiting());
        run(1.0f);
        ASSERT_EQ(stackSize(), 1);
        EXPECT_EQ(top()->mName, static_cast<unsigned int>(ST_Popup));
    }
}

TEST_F(MysteryShowScreenTest, TwoTapsSkipWithOneNavigationMessage)
{
    Screen_MysteryShow* show = startReveal(1);
    ASSERT_NE(show, nullptr);
    Widget* hint = show->getWidgetManager()->getWidget(2);
    ASSERT_NE(hint, nullptr);
    tap(show);
    EXPECT_TRUE(hint->mVisible);
    EXPECT_FALSE(show->isExiting());
    EXPECT_EQ(mLog.count(MID_AnalyticsEvent), 0);
    tap(show);
    EXPECT_TRUE(show->isExiting());
    tap(show);
    tap(show);
    ASSERT_EQ(mLog.count(MID_AnalyticsEvent), 1);
    const PropertyList& event = mLog.last(MID_AnalyticsEvent)->properties;
    EXPECT_EQ(event["Event"].asString(), "navigation_action");
    EXPECT_EQ(event["button_pressed"].asString(), "mystery_cinematic_skipped");
    EXPECT_EQ(event["from_location"].asInt(), 4);
    EXPECT_EQ(event["target_url"].asString(), "NULL");
    run(0.5f);
    EXPECT_EQ(stackSize(), 1);
}

TEST_F(MysteryShowScreenTest, NothingMovesWhileAnotherScreenIsOnTop)
{
    Screen_MysteryShow* show = startReveal(0);
    ASSERT_NE(show, nullptr);
    const float before = show->getStateTime();
    push(ST_Dialogue);
    run(3.0f);
    EXPECT_FLOAT_EQ(show->getStateTime(), before);
    EXPECT_EQ(show->getState(), Screen_MysteryShow::MDAS_HopEntrance);
}

// Positions are fractions of the screen.
TEST_F(MysteryShowScreenTest, StagePositionsAreScreenFractions)
{
    Screen_MysteryShow* show = startReveal(0);
    ASSERT_NE(show, nullptr);
    EXPECT_EQ(show->_stageCoord(0.5f, 0.92f), Vector2(160.0f, 0.92f * 480.0f)) << "a stand-in popup has no stage";
}

} // namespace

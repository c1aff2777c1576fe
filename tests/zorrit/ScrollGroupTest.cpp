// The scroll group on its shipped split layout over the settings page: the
// stage values, the push of the list in the 24th update, the closing of a
// list and of the group, the long frame that still pushes, the tabs of a list
// screen built on the base, and a read-back of the opened split.

#include "ZorritMenuFixture.h"

#include "Screens/LevelResultHost.h"
#include "Screens/Screen_ScrollGroup.h"
#include "Screens/Screen_Settings.h"

#include "Graphics/GUI/Widget_Group.h"
#include "Graphics/GUI/Widget_Label.h"
#include "Graphics/GUI/Widget_PushButton.h"
#include "Graphics/GUI/Widget_ScrollableGroup.h"
#include "support/engine/ScreenFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace Kestovar;
using Zorrit::Screen_ScrollGroup;

namespace ZorritScrollGroupTest
{
namespace
{

// A list screen on the base, as the collectibles list stands on it: its
// widgets are made in code, a canvas of 200 points with three tabs.
class ListScreen : public Screen_ScrollGroup
{
public:
    ListScreen() : Screen_ScrollGroup(Zorrit::SID_Collectibles) {}

    // Tab 0 holds one row that fits, tab 1 rows reaching far below the
    // canvas, tab 2 nothing.
    void build()
    {
        // Adds the label to the screen and returns it, so that the rows below can serve as keys of
        // the tab map.
        auto label = [this](int id, Vector2 pos, Vector2 size) {
            auto* l = new Widget_Label(id, pos, size);
            mWidgetMgr->addWidget(l, 1);
            return l;
        };
        label(W_CANVAS, Vector2(160.0f, 240.0f), Vector2(300.0f, 200.0f));
        auto* style = new Widget_PushButton(W_TAB_STYLE_SELECTED, Vector2(10.0f, 10.0f), Vector2(10.0f, 10.0f),
                                            SharedPtr<Texture>(), false);
        // The two style buttons carry different text colours so that a test can tell which of them
        // a tab took its colour from.
        style->mTextColor = Color(1, 2, 3, 255);
        mWidgetMgr->addWidget(style, 1);
        auto* other = new Widget_PushButton(W_TAB_STYLE_OTHER, Vector2(10.0f, 10.0f), Vector2(10.0f, 10.0f),
                                            SharedPtr<Texture>(), false);
        other->mTextColor = Color(9, 9, 9, 255);
        mWidgetMgr->addWidget(other, 1);
        mWidgetMgr->addWidget(new Widget_PushButton(W_TAB_TEMPLATE, Vector2(50.0f, 100.0f), Vector2(80.0f, 30.0f),
                                                    SharedPtr<Texture>(), false),
                              1);
        label(W_ARROW_UP_TEMPLATE, Vector2(160.0f, 150.0f), Vector2(20.0f, 20.0f));
        label(W_ARROW_DOWN_TEMPLATE, Vector2(160.0f, 330.0f), Vector2(20.0f, 20.0f));
        mWidgetMgr->addWidget(new Widget_Group(W_PAGE_TEMPLATE, Vector2(160.0f, 240.0f), Vector2(300.0f, 200.0f)), 1);

        // Positions are centres. The row at y 60 with height 40 covers 40 to 80, and the one at y
        // 400 reaches 420, far past the canvas height of 200. These edges give the page heights
        // that the tab test expects.
        std::map<Widget*, int> tabOf;
        tabOf[label(1001, Vector2(160.0f, 60.0f), Vector2(280.0f, 40.0f))] = 0;
        tabOf[label(1002, Vector2(160.0f, 60.0f), Vector2(280.0f, 40.0f))] = 1;
        tabOf[label(1003, Vector2(160.0f, 400.0f), Vector2(280.0f, 40.0f))] = 1;
        // Three tabs are announced although no widget is mapped to tab 2, which covers the empty
        // page.
        mTabCount = 3;
        mTabTitles = {"A", "B", "C"};
        Vector2 out;
        // The position written to out is not needed here. Once these four calls are done the timer
        // stands at FADE_TIME, so a test has to let the fade run out before it compares tab
        // colours.
        _setupWidgets(mTabCount, out);
        _finalizeWidgets(mTabCount, tabOf);
        _readyTransition();
        _updateTabs();
    }
    // Sets the base's fields directly and refreshes the tabs, without going through a touch. The
    // count is stored as given, so after a call with -1 the next call has to pass the real count
    // again.
    void selectTab(int tab, int count)
    {
        mSelectedTab = tab;
        mTabCount = count;
        _updateTabs();
    }
};

class ListLoader : public Callback
{
public:
    void invoke(void* data) override
    {
        auto* request = static_cast<ScreenLoadRequest*>(data);
        // For other ids the request is left as it came, so this loader has no say in them.
        if (request->name == Zorrit::SID_Collectibles)
        {
            request->screen = new ListScreen();
        }
    }
};

class ScrollGroup : public ZorritTest::ZorritMenus
{
protected:
    void SetUp() override
    {
        ZorritMenus::SetUp();
        // A fatal assertion leaves only the function it stands in, so a failed base SetUp still
        // returns here. Without this check the loaders would be added to a half-made fixture.
        if (HasFatalFailure())
        {
            return;
        }
        addStandIns();
    }
    void addStandIns()
    {
        mStandIns = SharedPtr<Callback>(new Testing::RecordingScreenLoader(mJournal, {Zorrit::SID_Achievements}));
        ScreenManager::addScreenLoader(mStandIns, Zorrit::ScreenLoader::ORDER_KEY - 1);
        mLists = SharedPtr<Callback>(new ListLoader());
        ScreenManager::addScreenLoader(mLists, Zorrit::ScreenLoader::ORDER_KEY - 2);
    }

    // The settings page, then the group opened from its profile button
    // towards `next`.
    Screen_ScrollGroup* openGroup(unsigned int next, int bonusType = -1)
    {
        // The settings page has to be open first: the group looks up its pressed button, widget
        // 121, on the screen named by CurrentScreen.
        open<Zorrit::Screen_Settings>(Zorrit::SID_Settings);
        PropertyList list;
        list.setValueForKey("NextScreen", Property(static_cast<int>(next)));
        list.setValueForKey("BackgroundColor", Property(Color(0, 95, 99, 255)));
        list.setValueForKey("CurrentScreen", Property(static_cast<int>(Zorrit::SID_Settings)));
        list.setValueForKey("WidgetPressed", Property(121));
        // A negative type leaves the key out altogether, which is how the tests reach the group's
        // default tab.
        if (bonusType >= 0)
        {
            list.setValueForKey("BonusLevelType", Property(bonusType));
        }
        return open<Screen_ScrollGroup>(Zorrit::SID_ScrollGroup, list);
    }
    // The number of the update (the first is the one that entered the
    // screen) in which the group queued its push, or 0 within `limit`.
    int updatesUntilPush(int limit)
    {
        for (int n = 1; n <= limit; ++n)
        {
            // Opening the group has already run its first update, so no frame is run for n = 1.
            // Running one would make every result one too low.
            if (n > 1)
            {
                frame();
            }
            // An operation waits in mPrepList until a later frame carries it out, so a filled list
            // marks the update that queued the push, not the one in which the new screen appears.
            if (!ScreenManager::mPrepList.empty())
            {
                return n;
            }
        }
        return 0;
    }

    // Declared before the loader that is given it, so it is destroyed after the fixture's own
    // handle on that loader.
    Testing::Journal mJournal;
    SharedPtr<Callback> mStandIns;
    SharedPtr<Callback> mLists;
};

TEST(ScrollGroupStages, StageValuesAndPulseAtAFewTimes)
{
    // The timer runs from 0.5 down to 0 both ways. Opening takes s1 from 1 to 0 between 0.5 and
    // 0.375, then s2 until 0.125, then s3 until 0; closing takes them from 0 back to 1 in the
    // order s3, s2, s1. At 0.4375, for example, opening has s1 = (0.4375 - 0.375) / 0.125 = 0.5,
    // while closing has s3 = (0.5 - 0.4375) / 0.125 = 0.5.
    const struct
    {
        float timer;
        bool closing;
        float s1, s2, s3;
    } cases[] = {
        {0.5f, false, 1.0f, 1.0f, 1.0f},  {0.4375f, false, 0.5f, 1.0f, 1.0f}, {0.375f, false, 0.0f, 1.0f, 1.0f},
        {0.25f, false, 0.0f, 0.5f, 1.0f}, {0.125f, false, 0.0f, 0.0f, 1.0f},  {0.0625f, false, 0.0f, 0.0f, 0.5f},
        {0.0f, false, 0.0f, 0.0f, 0.0f},  {0.5f, true, 0.0f, 0.0f, 0.0f},     {0.4375f, true, 0.0f, 0.0f, 0.5f},
        {0.25f, true, 0.0f, 0.5f, 1.0f},  {0.0625f, true, 0.5f, 1.0f, 1.0f},  {0.0f, true, 1.0f, 1.0f, 1.0f},
    };
    for (const auto& c : cases)
    {
        const auto s = Screen_ScrollGroup::stagesAt(c.timer, c.closing);
        EXPECT_NEAR(s.s1, c.s1, 1e-5f) << c.timer << " " << c.closing;
        EXPECT_NEAR(s.s2, c.s2, 1e-5f) << c.timer << " " << c.closing;
        EXPECT_NEAR(s.s3, c.s3, 1e-5f) << c.timer << " " << c.closing;
    }
    // The points fit a cosine ease, (1 - cos(pi * s)) / 2. For s = 0.25 that is (1 - 0.7071068) /
    // 2 = 0.1464466, while a straight line would give 0.25.
    for (const auto& [s, e] : {std::pair{0.0f, 0.0f}, {0.5f, 0.5f}, {1.0f, 1.0f}, {0.25f, 0.1464466f}})
    {
        EXPECT_NEAR(Screen_ScrollGroup::ease(s), e, 1e-5f) << s;
    }
    // The expected values fit 0.5 + 0.5 * sin(4t), whose period is pi / 2. A quarter of it is pi /
    // 8, where the sine peaks and the pulse is 1; at three quarters it is 0.
    const float quarter = std::numbers::pi_v<float> / 8.0f;
    for (const auto& [t, p] : {std::pair{0.0f, 0.5f}, {quarter, 1.0f}, {3.0f * quarter, 0.0f}, {4.0f * quarter, 0.5f}})
    {
        EXPECT_NEAR(Screen_ScrollGroup::arrowPulse(t), p, 1e-5f) << t;
    }
}

TEST_F(ScrollGroup, TheListIsPushedInThe24thUpdateWithOnlyItsTab)
{
    const struct
    {
        int bonusType; // -1: no key
        int expectedTab;
    } cases[] = {{2, 2}, {-1, 0}};
    for (const auto& c : cases)
    {
        // Each case starts from a fresh set of screens, so the first case's list and group cannot
        // answer for the second. The loaders have to be added again afterwards.
        restart();
        addStandIns();
        mJournal.clear();
        Screen_ScrollGroup* group = openGroup(Zorrit::SID_Achievements, c.bonusType);
        ASSERT_NE(group, nullptr);
        EXPECT_TRUE(group->isSplitMode());
        // The pressed button is hidden under its copy.
        Widget* pressed = ScreenManager::getScreenWithName(Zorrit::SID_Settings)->mWidgetManager->getWidget(121);
        ASSERT_EQ(group->getPressedWidget(), pressed);
        EXPECT_FALSE(pressed->mVisible);
        EXPECT_EQ(updatesUntilPush(40), 24) << c.bonusType;
        // Compared exactly: the timer must be held at 0 when the opening ends, not left slightly
        // below it.
        EXPECT_EQ(group->getTimer(), 0.0f);
        // The push is only queued so far; this frame carries it out and puts the list on top.
        frame();
        auto* list = dynamic_cast<Testing::RecordingScreen*>(top());
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->mName, Zorrit::SID_Achievements);
        // Only the tab is handed on. The keys that openGroup gave the group, such as NextScreen
        // and WidgetPressed, must not reach the list.
        EXPECT_EQ(list->mProperties.size(), 1u);
        ASSERT_TRUE(list->mProperties.keyExists("CurrentTabValue"));
        EXPECT_EQ(list->mProperties.getValueForKey("CurrentTabValue")->asInt(), c.expectedTab);
        // Opened: widget 10 sits on the bottom target.
        const Vector2 copy = ScreenManager::getScreenWithName(Zorrit::SID_ScrollGroup)
                                 ->mWidgetManager->getWidget(10)
                                 ->getWorldPosition();
        EXPECT_NEAR(copy.x, group->getBottomTarget().x, 0.01f);
        EXPECT_NEAR(copy.y, group->getBottomTarget().y, 0.01f);
    }
}

TEST_F(ScrollGroup, AFrameThatCarriesTheOpeningPastZeroStillPushes)
{
    Screen_ScrollGroup* group = openGroup(Zorrit::SID_Achievements);
    ASSERT_NE(group, nullptr);
    // The group's own opening must have left the queue already, so that the single entry found
    // after the long frame can only be the push.
    ASSERT_TRUE(ScreenManager::mPrepList.empty());
    // One step of 0.6 s is longer than the whole 0.5 s opening, so the timer never lands on zero
    // by itself. The push has to depend on reaching or passing zero, and has to happen once.
    frame(0.6f);
    ASSERT_EQ(ScreenManager::mPrepList.size(), 1u);
    EXPECT_EQ(ScreenManager::mPrepList[0].name, Zorrit::SID_Achievements);
}

TEST_F(ScrollGroup, BackClosesTheListInThe9thUpdateAndTheGroupAtHalfASecond)
{
    Screen_ScrollGroup* group = openGroup(Zorrit::SID_Collectibles);
    ASSERT_NE(group, nullptr);
    // Long enough for the push in the 24th update and for the frame after it that brings the list
    // up.
    run(0.5f);
    auto* list = dynamic_cast<ListScreen*>(top());
    ASSERT_NE(list, nullptr);
    EXPECT_FALSE(list->isSplitMode());
    // The list borrows the bars, not the panel.
    const auto borrowed = list->getBorrowedWidgets();
    EXPECT_EQ(borrowed.size(), 6u);
    // The settings page stays below the group throughout, so this pointer can still be used at the
    // end to see that the button is shown again.
    Widget* pressed = ScreenManager::getScreenWithName(Zorrit::SID_Settings)->mWidgetManager->getWidget(121);

    // Sets the key flag directly, so the next frame is the first update that sees it and counts as
    // n = 1.
    ScreenManager::mBackKeyPressed = true;
    int popped = 0;
    for (int n = 1; n <= 40 && popped == 0; ++n)
    {
        frame();
        if (!ScreenManager::mPrepList.empty())
        {
            popped = n;
        }
    }
    EXPECT_EQ(popped, 9);
    // The group starts to close along with its list and does not wait for the list to be gone.
    // That is why its own pop is counted from the same key press.
    EXPECT_TRUE(group->isClosing());
    // Carries out the list's pop. This is update 10, so the next loop starts at popped + 2 = 11 to
    // keep the count running from the key press.
    frame();
    EXPECT_EQ(top(), group);
    // Another back key is ignored; the group pops 0.5 s after the key.
    ScreenManager::mBackKeyPressed = true;
    int groupPopped = 0;
    for (int n = popped + 2; n <= 60 && groupPopped == 0; ++n)
    {
        frame();
        if (!ScreenManager::mPrepList.empty())
        {
            groupPopped = n;
        }
    }
    // Thirty updates make up the half second of closing. Had the second key restarted the closing,
    // the pop would come about ten updates later.
    EXPECT_EQ(groupPopped, 30);
    frame();
    EXPECT_EQ(top()->mName, Zorrit::SID_Settings);
    EXPECT_TRUE(pressed->mVisible);
}

// Covers a group opened without properties: it has no button to copy and no list to push, and
// closing it leads to the world select.
TEST_F(ScrollGroup, AGroupAloneOpensTheWorldSelectWhenItCloses)
{
    auto* group = open<Screen_ScrollGroup>(Zorrit::SID_ScrollGroup);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->getPressedWidget(), nullptr);
    // Without a next screen the opening pushes nothing.
    run(0.5f);
    EXPECT_EQ(top(), group);
    backKey();
    run(0.5f);
    bool worldSelect = false;
    // The whole queue is searched because the group may queue other operations along with this
    // one. The check comes straight after the run, while the operation is still waiting; another
    // frame would carry it out and take it off the list.
    for (const auto& op : ScreenManager::mPrepList)
    {
        worldSelect = worldSelect || op.name == Zorrit::SID_WorldSelect;
    }
    EXPECT_TRUE(worldSelect);
}

TEST_F(ScrollGroup, OnlyTheSelectedTabIsLiveAndTallPagesScroll)
{
    Screen_ScrollGroup* group = openGroup(Zorrit::SID_Collectibles);
    ASSERT_NE(group, nullptr);
    run(0.5f);
    auto* list = dynamic_cast<ListScreen*>(top());
    ASSERT_NE(list, nullptr);
    // The list arrives without widgets, so the pages, tabs and bars looked up below exist only
    // after this call.
    list->build();
    EXPECT_FLOAT_EQ(list->getTimer(), Screen_ScrollGroup::FADE_TIME);

    // Tab 0 fits (factor 1.0, no scrolling); tab 1 reaches below the canvas.
    auto* fits = dynamic_cast<Widget_ScrollableGroup*>(widgetOf(7001));
    auto* tall = dynamic_cast<Widget_ScrollableGroup*>(widgetOf(7002));
    ASSERT_NE(fits, nullptr);
    ASSERT_NE(tall, nullptr);
    EXPECT_EQ(fits->mDirectionMask, Vector2(0.0f, 0.0f));
    EXPECT_EQ(tall->mDirectionMask, Vector2(0.0f, 1.0f));
    // Tab 0: high = canvas height 200, low = 40; tab 1: high 420, low 40.
    EXPECT_NEAR(widgetOf(901)->mBaseSize.y, 160.0f, 1e-3f);
    // The page that overflows gets a tenth more height: 420 - 40 = 380, times 1.1, is 418. The
    // page that fits keeps its plain 160.
    EXPECT_NEAR(widgetOf(902)->mBaseSize.y, 380.0f * 1.1f, 1e-3f);

    // Tab count -1 changes nothing.
    const bool before = widgetOf(902)->mVisible;
    list->selectTab(1, -1);
    EXPECT_EQ(widgetOf(902)->mVisible, before);

    // After the fade the tab styles have their colours again.
    run(0.2f);
    // Passing 3 also puts back the tab count that the call with -1 overwrote.
    list->selectTab(1, 3);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(widgetOf(901 + i)->mVisible, i == 1) << i;
        EXPECT_EQ(widgetOf(7001 + i)->mEnabled, i == 1) << i;
        EXPECT_FALSE(widgetOf(801 + i)->mVisible) << i;
        EXPECT_FALSE(widgetOf(851 + i)->mVisible) << i;
        const auto* tab = dynamic_cast<Widget_PushButton*>(widgetOf(701 + i));
        ASSERT_NE(tab, nullptr) << i;
        EXPECT_EQ(tab->mTextColor, i == 1 ? Color(1, 2, 3, 255) : Color(9, 9, 9, 255)) << i;
    }
}

TEST_F(ScrollGroup, TheOpenedSplitShowsThePanelInTheListsColour)
{
    Screen_ScrollGroup* group = openGroup(Zorrit::SID_Achievements);
    ASSERT_NE(group, nullptr);
    // Half way: the panel has opened part of the way.
    run(0.25f);
    Widget* panel = group->getWidgetManager()->getWidget(Screen_ScrollGroup::W_PANEL);
    ASSERT_NE(panel, nullptr);
    // Only growth is checked, not a fixed height: the panel must be open a little at 0.25 s and
    // further once the 0.5 s opening is over.
    const float half = panel->mBaseSize.y;
    EXPECT_GT(half, 0.0f);
    run(0.3f);
    EXPECT_GT(panel->mBaseSize.y, half);

    // Starts from black, so any other colour read back was drawn by the group itself. The list on
    // top is not drawn, since draw is called on the group alone.
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    group->draw(0);
    EXPECT_EQ(readSurface().atFromTop(160, 240), (Testing::Rgba{0, 0, 0, 255})) << "layer 0 draws nothing";
    group->draw(1);
    const auto image = readSurface();
    // This is the BackgroundColor that openGroup passed in. The second point, well above the
    // middle, shows that the panel fills the height and not just a strip around the centre.
    EXPECT_EQ(image.atFromTop(160, 240), (Testing::Rgba{0, 95, 99, 255}));
    EXPECT_EQ(image.atFromTop(160, 100), (Testing::Rgba{0, 95, 99, 255}));
    // The bars lie at the top and bottom edges, not in the list's colour.
    EXPECT_NE(image.atFromTop(100, 469), (Testing::Rgba{0, 95, 99, 255}));
}

// A play screen stand-in that records whether it is asked to stop drawing.
class PlayStandIn : public GameScreen, public Zorrit::LevelResultHost
{
public:
    PlayStandIn() : GameScreen(Zorrit::SID_Game) {}
    void enter() override {}
    void exit() override {}
    void update(float, bool) override {}
    void draw(int) override {}
    void loadPropertyList(const PropertyList&) override {}
    void replayLevel(bool) override {}
    void nextLevel(bool, bool) override {}
    bool finishedLoading() const override { return true; }
    void setIsDrawPause(bool pause) override { drawPaused = pause; }
    // Starts as false, so a true value can only come from a call to setIsDrawPause.
    bool drawPaused = false;
};

class PlayLoader : public Callback
{
public:
    void invoke(void* data) override
    {
        auto* request = static_cast<ScreenLoadRequest*>(data);
        if (request->name == Zorrit::SID_Game)
        {
            request->screen = new PlayStandIn();
        }
    }
};

TEST_F(ScrollGroup, ACoveredPlayScreenStopsDrawingUntilTheListCloses)
{
    // Kept in a local variable because removeScreenLoader needs the same handle at the end of the
    // test.
    SharedPtr<Callback> plays(new PlayLoader());
    ScreenManager::addScreenLoader(plays, Zorrit::ScreenLoader::ORDER_KEY - 3);
    // Opened before the group so that it lies underneath and gets covered by the list.
    auto* play = open<PlayStandIn>(Zorrit::SID_Game);
    ASSERT_NE(play, nullptr);
    PropertyList list;
    list.setValueForKey("NextScreen", Property(static_cast<int>(Zorrit::SID_Collectibles)));
    open<Screen_ScrollGroup>(Zorrit::SID_ScrollGroup, list);
    run(0.5f);
    ASSERT_NE(dynamic_cast<ListScreen*>(top()), nullptr);
    EXPECT_TRUE(play->drawPaused);
    backKey();
    // 0.2 s is enough for the list, which leaves in the ninth update, but not for the group, which
    // needs 0.5 s. Drawing must therefore resume while the group is still closing, so that the
    // play screen shows behind it.
    run(0.2f);
    EXPECT_FALSE(play->drawPaused);
    ScreenManager::removeScreenLoader(plays);
}

} // namespace
} // namespace ZorritScrollGroupTest

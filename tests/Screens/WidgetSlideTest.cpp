/*
 * Runs the widget slide transition through the real ScreenManager and checks where widgets stand
 * before, during and after it. A loader callback builds screens from a map of widget ids to
 * positions, so each test knows the layout its widgets leave from or come back to. Tests push or
 * swap screens, commit the change with a transition and step the manager in frames of 1/60 s. The
 * manager is static state shared by the tests, so it is reset around each of them, and some tests
 * read its phase, stack and transition list directly.
 */
#include "Graphics/GUI/ScreenCoord.h"
#include "Screens/ScreenManager.h"
#include "Screens/Transition_Widget_Slide.h"
#include "Utilities/Logger.h"
#include "support/engine/ScreenFixtures.h"
#include "support/engine/WidgetFixtures.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>

using namespace Kestovar;
using namespace Kestovar::Testing;

namespace
{

// A screen with a widget manager holding probe widgets at given places.
class WidgetScreen : public RecordingScreen
{
public:
    // The handler keeps using mWidgetJournal, which is why the journal is declared before it. The
    // manager is declared last and is therefore destroyed first, while the handler and journal
    // still exist.
    WidgetScreen(unsigned int name, Journal& journal, const std::map<int, Vector2>& widgets)
        : RecordingScreen(name, journal), mHandler(mWidgetJournal)
    {
        mManager = std::make_unique<WidgetManager>(&mHandler, ScreenCoord::sScreenSize);
        mWidgetManager = mManager.get();
        for (const auto& [id, position] : widgets)
        {
            mManager->addWidget(new ProbeWidget(id, std::to_string(id), position, Vector2(50, 50), mWidgetJournal), 0);
        }
    }
    // mManager is destroyed before the base class destructor runs, so the base's raw pointer is
    // cleared here or it would dangle.
    ~WidgetScreen() override { mWidgetManager = nullptr; }

    Vector2 at(int id) { return mManager->getWidget(id)->getLocalPosition(); }

    WidgetJournal mWidgetJournal;
    RecordingWidgetHandler mHandler;
    std::unique_ptr<WidgetManager> mManager;
};

class WidgetScreenLoader : public Callback
{
public:
    WidgetScreenLoader(Journal& journal, std::map<unsigned int, std::map<int, Vector2>> layouts)
        : mJournal(journal), mLayouts(std::move(layouts))
    {
    }
    // Answers a load request by storing a new screen in it. A name without a layout leaves the
    // request as it came.
    void invoke(void* data) override
    {
        auto* request = static_cast<ScreenLoadRequest*>(data);
        auto it = mLayouts.find(request->name);
        if (it != mLayouts.end())
        {
            request->screen = new WidgetScreen(request->name, mJournal, it->second);
        }
    }
    // Held by reference and passed on to each screen, so the journal must outlive both the loader
    // and the screens it made.
    Journal& mJournal;
    std::map<unsigned int, std::map<int, Vector2>> mLayouts;
};

class WidgetSlideTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mSavedSeverity = Logger::mMinimalSeverityToLog;
        Logger::mMinimalSeverityToLog = Logger::Fatal + 1;
        mSavedScreen = ScreenCoord::sScreenSize;
        ScreenCoord::setScreen(Vector2(320, 480), Vector2());
        resetScreenManager();
        ScreenManager::addScreenLoader(
            SharedPtr<Callback>(new WidgetScreenLoader(
                mJournal, {{1, {{1, {100, 100}}, {2, {200, 300}}}}, {2, {{1, {50, 50}}, {4, {250, 400}}}}})),
            50);
        ScreenManager::pushScreen(1);
        // Applies the push without moving time on. Tests use screen(0) straight after SetUp, so
        // screen 1 must already be on the stack.
        ScreenManager::update(0.0f);
    }

    void TearDown() override
    {
        // Comes first, while mJournal, which the screens refer to, is still alive.
        resetScreenManager();
        ScreenCoord::sScreenSize = mSavedScreen;
        Logger::mMinimalSeverityToLog = mSavedSeverity;
    }

    // The cast is unchecked; it holds because the only loader registered here makes WidgetScreen
    // objects. Index 0 is the bottom of the stack, so a pushed screen is found at 1.
    WidgetScreen& screen(int index) { return *static_cast<WidgetScreen*>(ScreenManager::getScreenAt(index)); }

    // Runs frames of 1/60 s until the transition is gone (at most 5 s).
    void runToEnd()
    {
        for (int i = 0; i < 300 && ScreenManager::isTransitioning(); ++i)
        {
            ScreenManager::update(1.0f / 60.0f);
        }
        // The frame limit keeps a transition that never ends from hanging the run; this line turns
        // that case into a failure.
        EXPECT_FALSE(ScreenManager::isTransitioning());
    }

    Journal mJournal;
    Vector2 mSavedScreen;
    int mSavedSeverity = 0;
};

TEST_F(WidgetSlideTest, OldWidgetsLeaveAndNewOnesComeInFromTheOtherSide)
{
    struct Case
    {
        const char* direction; // "slideDirection", or null for the default
        // Where the old widgets stand once the screen is covered. For "1 0" widget 1 goes from x =
        // 100 to 100 + 320 = 420; for the default, y goes from 100 to 100 + 480 = 580, the same as
        // "0 1" would give.
        std::map<int, Vector2> oldAfter;
    } cases[] = {
        // The sweep covers the screen box: the old widgets move by its size
        // along the way in, the new ones start pushed the other way and end
        // where their layout put them.
        {"1 0", {{1, {420, 100}}, {2, {520, 300}}}},
        {nullptr, {{1, {100, 580}}, {2, {200, 780}}}},
        {"0 -1", {{1, {100, -380}}, {2, {200, -180}}}},
    };
    for (const Case& c : cases)
    {
        // The case before left its widgets moved and a second screen on the stack, so each case
        // starts with fresh screens.
        resetScreenManager();
        ScreenManager::addScreenLoader(
            SharedPtr<Callback>(new WidgetScreenLoader(
                mJournal, {{1, {{1, {100, 100}}, {2, {200, 300}}}}, {2, {{1, {50, 50}}, {4, {250, 400}}}}})),
            50);
        ScreenManager::pushScreen(1);
        ScreenManager::update(0.0f);

        PropertyList properties;
        if (c.direction)
        {
            properties.setValueForKey("slideDirection", c.direction);
        }
        ScreenManager::pushScreen(2);
        ScreenManager::commitScreenChanges(5, 1.0f, properties);
        // Stops on the covered phase itself. One more update would change the stack, and the old
        // widgets have to be measured before that.
        for (int i = 0; i < 300 && ScreenManager::mCurrentTransitionPhase != TP_Covered; ++i)
        {
            ScreenManager::update(1.0f / 60.0f);
        }
        for (const auto& [id, position] : c.oldAfter)
        {
            EXPECT_NEAR(position.x, screen(0).at(id).x, 0.01f) << c.direction << " old " << id;
            EXPECT_NEAR(position.y, screen(0).at(id).y, 0.01f) << c.direction << " old " << id;
        }

        ScreenManager::update(1.0f / 60.0f); // the change, and the new widgets pushed out
        // Has to hold before screen(1) is used below, as the index is not checked there.
        ASSERT_EQ(2u, ScreenManager::mScreenStack.size());
        EXPECT_NE(Vector2(50, 50), screen(1).at(1)) << c.direction;
        runToEnd();
        EXPECT_NEAR(50.0f, screen(1).at(1).x, 0.01f) << c.direction;
        EXPECT_NEAR(50.0f, screen(1).at(1).y, 0.01f) << c.direction;
        EXPECT_NEAR(250.0f, screen(1).at(4).x, 0.01f) << c.direction;
        EXPECT_NEAR(400.0f, screen(1).at(4).y, 0.01f) << c.direction;
    }
}

// With both halves off the transition still runs through its phases and changes the screens, but
// leaves the widgets where they are.
TEST_F(WidgetSlideTest, InAndOutHalvesCanBeSwitchedOff)
{
    PropertyList properties;
    properties.setValueForKey("widgetSlideIn", 0);
    properties.setValueForKey("widgetSlideOut", 0);
    properties.setValueForKey("slideStagger", 0);
    ScreenManager::pushScreen(2);
    ScreenManager::commitScreenChanges(5, 1.0f, properties);
    std::vector<unsigned int> phases;
    for (int i = 0; i < 300 && ScreenManager::isTransitioning(); ++i)
    {
        ScreenManager::update(1.0f / 60.0f);
        // Recorded after the update, so the frame that ends the transition is included and the
        // last entry can be TP_Finished.
        phases.push_back(ScreenManager::mCurrentTransitionPhase);
    }
    // Compared exactly, not within a tolerance: a widget that was moved and brought back might be
    // off by a rounding error.
    EXPECT_EQ(Vector2(100, 100), screen(0).at(1));
    EXPECT_EQ(Vector2(50, 50), screen(1).at(1));
    ASSERT_FALSE(phases.empty());
    // With nothing to slide out, the first frame already gets past the covered phase.
    EXPECT_EQ(static_cast<unsigned int>(TP_In), phases.front());
    EXPECT_EQ(static_cast<unsigned int>(TP_Finished), phases.back());
}

// The transition keeps timers for widgets it doesn't own. When a widget or its whole screen goes
// away, the next update must drop the timers, or they would refer to destroyed widgets.
TEST_F(WidgetSlideTest, WidgetsThatGoDuringTheSlideAreLetGo)
{
    ScreenManager::commitScreenChanges(5, 1.0f);
    auto* slide = static_cast<Transition_Widget_Slide*>(ScreenManager::mTransitions.front());
    // Without properties nothing was gathered at the start.
    EXPECT_TRUE(slide->mWidgetTimers.empty());

    // Gathered with properties; then one widget is removed by its screen and
    // the whole screen is swapped away while its widgets are still moving.
    resetScreenManager();
    ScreenManager::addScreenLoader(SharedPtr<Callback>(new WidgetScreenLoader(
                                       mJournal, {{1, {{1, {100, 100}}, {2, {200, 300}}}}, {2, {{1, {50, 50}}}}})),
                                   50);
    ScreenManager::pushScreen(1);
    ScreenManager::update(0.0f);
    PropertyList properties;
    properties.setValueForKey("slideDirection", "1 0");
    ScreenManager::commitScreenChanges(5, 1.0f, properties);
    // The reset above ended the earlier transition, so the old pointer can't be used any more and
    // is fetched again.
    slide = static_cast<Transition_Widget_Slide*>(ScreenManager::mTransitions.front());
    EXPECT_EQ(2u, slide->mWidgetTimers.size());

    // Ten frames are about 0.17 s of the 1 s transition, so the widgets are still on their way.
    for (int i = 0; i < 10; ++i)
    {
        ScreenManager::update(1.0f / 60.0f);
    }
    screen(0).mManager->removeAndDestroyWidget(screen(0).mManager->getWidget(2));
    ScreenManager::update(1.0f / 60.0f);
    EXPECT_EQ(1u, slide->mWidgetTimers.size());

    // The swap is committed without a transition of its own while the slide is still running;
    // slide stays valid until runToEnd.
    ScreenManager::swapScreen(2, PropertyList());
    ScreenManager::commitScreenChanges();
    ScreenManager::update(1.0f / 60.0f);
    EXPECT_TRUE(slide->mWidgetTimers.empty());
    runToEnd();
    // Index 0 now holds screen 2, whose widget 1 must end at its own layout place, x = 50.
    EXPECT_NEAR(50.0f, screen(0).at(1).x, 0.01f);
}

TEST_F(WidgetSlideTest, GroupsAreNotMovedThemselves)
{
    // Added before the commit, because the widgets are gathered when the transition starts.
    auto* group = new Widget(3, WT_GROUP, Vector2(160, 240), Vector2(10, 10), WO_Portrait, 0);
    screen(0).mManager->addWidget(group, 0);
    PropertyList properties;
    properties.setValueForKey("slideDirection", "1 0");
    properties.setValueForKey("highestWidgetIndex", 5);
    properties.setValueForKey("numScreensInStack", 1);
    ScreenManager::commitScreenChanges(5, 1.0f, properties);
    auto* slide = static_cast<Transition_Widget_Slide*>(ScreenManager::mTransitions.front());
    EXPECT_EQ(5, slide->mHighestWidgetIndex);
    EXPECT_EQ(1, slide->mScreensInStack);
    // Only widgets 1 and 2 get a timer, although the group is a third widget on the same screen.
    EXPECT_EQ(2u, slide->mWidgetTimers.size());
    runToEnd();
    EXPECT_EQ(Vector2(160, 240), group->getLocalPosition());
    // No screen was pushed, so widget 1 stays where the slide out left it: 100 + 320 = 420.
    EXPECT_NEAR(420.0f, screen(0).at(1).x, 0.01f);
}

} // namespace

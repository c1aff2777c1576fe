// The developer test screens: the number spinner's value label, stepping
// through the achievements and replaying an unlock, and the animation test's
// camera, actors and room.

#include "MenuTestSupport.h"

#include "Progress/PlayerDatabase.h"
#include "Screens/ScreenTypes.h"
#include "Screens/Screen_AchievementsTest.h"
#include "Screens/Screen_AnimationTest.h"
#include "Screens/Screen_NumberSpinnerTest.h"

#include "Achievements/AchievementManager.h"
#include "Animation/SkeletalAnimation/SkeletonActor.h"
#include "Graphics/GUI/Widget_Label.h"
#include "Graphics/GUI/Widget_NumberSpinner.h"
#include "Graphics/GUI/Widget_Toggle.h"
#include "Text/TextManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Kestovar;
using namespace Ondrel;
using namespace Kestovar::Testing;

namespace
{

// Keeps the display time of every unlock banner asked for.
class BannerLog : public Callback
{
public:
    // The pointer arrives untyped and the cast checks nothing, so this callback only fits where
    // AchievementNotificationParameters are passed, as on the achievement manager's notification
    // callback. It keeps the time and not the pointer.
    void invoke(void* data) override
    {
        times.push_back(static_cast<AchievementNotificationParameters*>(data)->displayTime);
    }
    std::vector<float> times;
};

class DevTestScreensTest : public MenuTest
{
};

TEST_F(DevTestScreensTest, TheSpinnerSitsInTheMiddleAndItsValueShowsInLabelTwo)
{
    open(ST_NumberSpinnerTest);
    auto* screen = topAs<Screen_NumberSpinnerTest>();
    ASSERT_NE(screen, nullptr);
    Widget_NumberSpinner* spinner = screen->getSpinner();
    ASSERT_NE(spinner, nullptr);
    EXPECT_EQ(widgetOf(1), spinner);
    EXPECT_FLOAT_EQ(spinner->getWorldPosition().x, 160.0f);
    EXPECT_FLOAT_EQ(spinner->getWorldPosition().y, 240.0f);
    EXPECT_FLOAT_EQ(spinner->mBaseSize.x, 64.0f);
    EXPECT_FLOAT_EQ(spinner->mBaseSize.y, 144.0f);
    // Paddings of 0.03 and 0.01 of its size.
    EXPECT_FLOAT_EQ(spinner->mPadding.x, 0.03f * 64.0f);
    EXPECT_FLOAT_EQ(spinner->mPadding.y, 0.01f * 144.0f);
    EXPECT_TRUE(spinner->mFrameTexture);
    EXPECT_TRUE(spinner->mCellTexture);

    // The event is built by hand in place of the spinner's own, so the label is checked without
    // spinning anything: valInt1 carries the value 42.
    Widget::WidgetActionRet settled;
    settled.valInt1 = 42;
    screen->handleEvent(1, settled, spinner);
    EXPECT_EQ(screen->getValueLabel()->getText(), "42");

    // Widget 0 leaves, once, however often it is asked.
    clearScreens();
    open(ST_Collectibles);
    open(ST_NumberSpinnerTest);
    ASSERT_EQ(stackSize(), 2);
    // Two requests to leave follow each other. If each queued a pop, the collectibles below would
    // go as well and the stack would be empty instead of holding one.
    tapWidget(0);
    backKey();
    frame();
    EXPECT_EQ(stackSize(), 1) << "the screen below stays";
    EXPECT_EQ(topAs<Screen_NumberSpinnerTest>(), nullptr);
}

TEST_F(DevTestScreensTest, TheAchievementsStepInIdOrderAndAReplayShowsTheLongBannerAndResetsAll)
{
    AchievementManager* achievements = AchievementManager::getInstancePtr();
    achievements->mImagePath = "/Textures/";
    achievements->loadAchievements(PlayerDatabase::KEY, PlayerDatabase::ACHIEVEMENTS);
    const auto& byId = achievements->getAchievementsByID();
    ASSERT_GE(byId.size(), 3u);
    std::vector<std::string> ids;
    for (const auto& [id, achievement] : byId)
    {
        ids.push_back(id);
    }
    // The manager is shared, so its callback is kept here and put back on the last line.
    const SharedPtr<Callback> savedCallback = achievements->mNotificationCallback;
    // The manager's SharedPtr owns the log; the raw pointer here is good only until that callback
    // is replaced at the end.
    auto* banners = new BannerLog();
    achievements->mNotificationCallback = SharedPtr<Callback>(banners);
    // A value other than the screen's 10 s, so that both the change on entry and the return to 3 s
    // on leaving can be seen.
    achievements->mNotificationDuration = 3.0f;
    // Leaves one achievement half done, so the reset after a replay has something to clear.
    achievements->reportAchievement(ids[1], 50.0f, false);

    open(ST_AchievementsTest);
    auto* screen = topAs<Screen_AchievementsTest>();
    ASSERT_NE(screen, nullptr);
    EXPECT_FLOAT_EQ(achievements->mNotificationDuration, 10.0f);
    EXPECT_EQ(screen->currentAchievementId(), ids[0]);
    const auto* name = dynamic_cast<const Widget_Label*>(widgetOf(4));
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->getText(), TextManager::getString(ids[0]));

    // Next from the first runs through in id order and wraps; previous from
    // the first wraps to the last.
    for (std::size_t step = 1; step <= ids.size(); ++step)
    {
        tapWidget(0);
        // With three ids the steps give 1, 2 and 3 % 3 = 0, so the loop ends on the first id
        // again, which the tap on widget 1 below relies on.
        EXPECT_EQ(screen->currentAchievementId(), ids[step % ids.size()]) << step;
    }
    tapWidget(1);
    EXPECT_EQ(screen->currentAchievementId(), ids.back());
    EXPECT_EQ(name->getText(), TextManager::getString(ids.back()));

    // A replay shows the banner for 10 s, and again when replayed, leaving
    // every achievement at 0.
    for (int replay = 1; replay <= 2; ++replay)
    {
        // Each replay adds one entry, so after the second the list must be exactly 10, 10.
        tapWidget(3);
        EXPECT_EQ(banners->times, std::vector<float>(static_cast<std::size_t>(replay), 10.0f));
        for (const auto& [id, achievement] : byId)
        {
            EXPECT_FLOAT_EQ(achievement->percentComplete, 0.0f) << id;
        }
    }

    // Progress is made once more so that leaving has something to clear; the database is asked,
    // since the screen is gone by then.
    achievements->reportAchievement(ids[1], 50.0f, false);
    tapWidget(2);
    frame();
    EXPECT_EQ(topAs<Screen_AchievementsTest>(), nullptr);
    EXPECT_FLOAT_EQ(achievements->mNotificationDuration, 3.0f);
    EXPECT_EQ(mDb->scalar("SELECT COUNT(*) FROM Achievements WHERE PercentComplete != 0"), "0");
    achievements->mNotificationCallback = savedCallback;
}

TEST_F(DevTestScreensTest, TheAnimationTestsCameraFollowsItsPropertiesAndTheScreensShape)
{
    // The screen is 320 by 480, so the width is two thirds of the height: 24 gives 16, and 96
    // gives 64. The 10 passed as a width has no effect.
    struct Case
    {
        bool withProperties;
        Vector2 position;
        Vector2 size;
    } cases[] = {{false, {32.0f, 48.0f}, {16.0f, 24.0f}}, {true, {0.0f, 0.0f}, {64.0f, 96.0f}}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.withProperties);
        clearScreens();
        PropertyList properties;
        if (c.withProperties)
        {
            properties.setValueForKey("CameraSize", Property(Vector2(10.0f, 96.0f)));
            properties.setValueForKey("CameraPos", Property(Vector2(0.0f, 0.0f)));
        }
        open(ST_AnimationTest, properties);
        auto* screen = topAs<Screen_AnimationTest>();
        ASSERT_NE(screen, nullptr);
        EXPECT_FLOAT_EQ(screen->getCamera().getSize().x, c.size.x) << "the width follows the screen's shape";
        EXPECT_FLOAT_EQ(screen->getCamera().getSize().y, c.size.y);
        EXPECT_FLOAT_EQ(screen->getCamera().getPosition().x, c.position.x);
        EXPECT_FLOAT_EQ(screen->getCamera().getPosition().y, c.position.y);
    }
}

TEST_F(DevTestScreensTest, TheActorsWrapBothWaysAndOnlyTheLeadCharacterStandsInHisRoom)
{
    open(ST_AnimationTest);
    auto* screen = topAs<Screen_AnimationTest>();
    ASSERT_NE(screen, nullptr);
    ASSERT_NE(screen->getActor(), nullptr);
    EXPECT_TRUE(screen->getActor()->isLoaded());
    const auto* label = dynamic_cast<const Widget_Label*>(widgetOf(5));
    ASSERT_NE(label, nullptr);
    EXPECT_FALSE(label->getText().empty()) << "the first animation plays";

    // Rows run from 0 to 2 and the screen starts on 0: widget 7 steps back and wraps to 2, widget
    // 8 steps forward and wraps from 2 to 0. Row 0 is the one with the room, widgets 502 and 999.
    struct Step
    {
        int widget;
        int row;
        bool room;
    } steps[] = {{7, 2, false}, {8, 0, true}, {8, 1, false}, {8, 2, false}, {8, 0, true}};
    for (const Step& step : steps)
    {
        SCOPED_TRACE(testing::Message() << "widget " << step.widget << " to row " << step.row);
        tapWidget(step.widget);
        EXPECT_EQ(screen->getActorIndex(), step.row);
        ASSERT_NE(screen->getActor(), nullptr);
        EXPECT_TRUE(screen->getActor()->isLoaded()) << Screen_AnimationTest::SKELETON_ACTORS[step.row].skeleton;
        EXPECT_EQ(shown(502), step.room);
        EXPECT_EQ(shown(999), step.room);
        tapWidget(0);
        EXPECT_FALSE(label->getText().empty());
    }

    // The toggles choose the playback mode and the cross-fade.
    for (bool on : {true, false})
    {
        SCOPED_TRACE(on);
        // Both toggles are set before the tap on widget 1, as the playback mode and the cross-fade
        // are checked right after it. Going from on to off shows that the first round's choice
        // does not stick.
        for (int toggle : {3, 4})
        {
            auto* w = dynamic_cast<Widget_Toggle*>(widgetOf(toggle));
            ASSERT_NE(w, nullptr);
            w->mOn = on;
        }
        tapWidget(1);
        EXPECT_EQ(screen->getLastMode(), on ? 1 : 0);
        EXPECT_EQ(screen->getLastCrossFade(), on);
        tapWidget(6);
        EXPECT_EQ(screen->getLastMode(), on ? 1 : 0);
    }
    // No pixel is compared; the scene only has to draw without failing.
    drawFrame();
}

} // namespace

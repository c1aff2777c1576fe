// The sibling achievements test (501) and animation test (502) on their
// shipped layouts and characters: stepping with wrap, the long banner, the
// player's progress kept across the visit, the camera from the push keys,
// the seven characters and the hero's stage, and the playback switches.

#include "ZorritMenuFixture.h"

#include "Screens/ScreenSettings.h"
#include "Screens/Screen_AchievementsTest.h"
#include "Screens/Screen_AnimationTest.h"

#include "Achievements/AchievementManager.h"
#include "Animation/AnimationManager.h"
#include "Animation/SkeletalAnimation/SkeletonActor.h"
#include "Graphics/GUI/Widget_Label.h"
#include "Graphics/GUI/Widget_Toggle.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Kestovar;
using Zorrit::Screen_AchievementsTest;
using Zorrit::Screen_AnimationTest;

namespace ZorritTestScreensTest
{
namespace
{

// Keeps the display time of every unlock banner asked for.
class BannerLog : public Callback
{
public:
    // Trusts the caller to pass AchievementNotificationParameters, since the static_cast checks
    // nothing. Only the display time is copied out, so no pointer to the parameters is kept after
    // the call.
    void invoke(void* data) override
    {
        times.push_back(static_cast<AchievementNotificationParameters*>(data)->displayTime);
    }
    std::vector<float> times;
};

// Swaps the achievement manager's notification callback for a recording one during each test and
// puts the saved one back afterwards, so the replacement doesn't carry over into other tests.
class TestScreens : public ZorritTest::ZorritMenus
{
protected:
    void SetUp() override
    {
        ZorritMenus::SetUp();
        // A fatal failure in the base SetUp doesn't stop this function by itself. Returning here
        // leaves mAchievements null, which TearDown takes as a sign that there is no callback to
        // restore.
        if (HasFatalFailure())
        {
            return;
        }
        mAchievements = AchievementManager::getInstancePtr();
        mSavedCallback = mAchievements->mNotificationCallback;
        mBanners = new BannerLog();
        // The shared pointer owns the log from here on. mBanners is a plain pointer for reading
        // it, usable only while something still holds that callback.
        mAchievements->mNotificationCallback = SharedPtr<Callback>(mBanners);
    }
    void TearDown() override
    {
        if (mAchievements != nullptr)
        {
            mAchievements->mNotificationCallback = mSavedCallback;
        }
        ZorritMenus::TearDown();
    }
    // Taps a widget of the top screen through its event handler.
    void press(int id)
    {
        Widget::WidgetActionRet result;
        // The top screen must be a WidgetManagerEventHandler: the cast gives null otherwise, and
        // the call goes through it unchecked. A test therefore opens its screen before the first
        // press.
        dynamic_cast<WidgetManagerEventHandler*>(top())->handleEvent(id, result, widgetOf(id));
    }

    AchievementManager* mAchievements = nullptr;
    SharedPtr<Callback> mSavedCallback;
    BannerLog* mBanners = nullptr;
};

TEST_F(TestScreens, AchievementsStepWithWrapReplayTheLongBannerAndLeaveTheProgressAsItWas)
{
    // The three rows cover untouched, partial and complete progress. ACH_T_A is the one with a
    // picture, which the banner part needs; the 40 and 100 are checked again after leaving.
    ASSERT_TRUE(mDb.exec("INSERT INTO Achievements (ID, PercentComplete, Image) VALUES "
                         "('ACH_T_A', 0, 'ach_one_bonus.png'), ('ACH_T_B', 40, ''), ('ACH_T_C', 100, '')"));
    mAchievements->mImagePath = "/Zorrit/Textures/Achievements/";
    mAchievements->loadAchievements(DatabaseManager::SIBLING_GAME_DATABASE_KEY, "Achievements");
    // Differs from the screen's 10 seconds, so both the change on opening and the return to 3 on
    // leaving can be seen.
    mAchievements->mNotificationDuration = 3.0f;
    // Collected in the manager's own iteration order, so front and back are the two ends where
    // stepping has to wrap.
    std::vector<std::string> ids;
    for (const auto& entry : mAchievements->getAchievementsByID())
    {
        ids.push_back(entry.first);
    }
    ASSERT_GE(ids.size(), 3u);
    // Folds every row into one string of ID=percent pairs, so a single comparison catches a change
    // to any achievement, not just the three inserted ones.
    const std::string stored = "SELECT group_concat(ID || '=' || PercentComplete) FROM Achievements";
    const std::string before = mDb.scalar(stored);

    auto* screen = open<Screen_AchievementsTest>(Zorrit::SID_AchievementsTest);
    ASSERT_NE(screen, nullptr);
    EXPECT_FLOAT_EQ(mAchievements->mNotificationDuration, 10.0f);
    EXPECT_EQ(screen->currentAchievementId(), ids.front());
    ASSERT_NE(labelOf(4), nullptr);
    EXPECT_EQ(labelOf(4)->getText(), TextManager::getString(ids.front()));

    // 1 on the first shows the last; 0 on the last shows the first again.
    press(1);
    EXPECT_EQ(screen->currentAchievementId(), ids.back());
    EXPECT_FALSE(screen->isAtFirst());
    EXPECT_EQ(labelOf(4)->getText(), TextManager::getString(ids.back()));
    press(0);
    EXPECT_EQ(screen->currentAchievementId(), ids.front());
    EXPECT_TRUE(screen->isAtFirst());

    // The replay shows the banner for 10 s every time.
    while (screen->currentAchievementId() != "ACH_T_A")
    {
        press(0);
    }
    ASSERT_NE(labelOf(5), nullptr);
    EXPECT_TRUE(labelOf(5)->mBGTexture) << "the achievement's picture";
    press(3);
    press(3);
    // Two presses must give two entries, so the second replay isn't swallowed because the
    // achievement was already unlocked by the first.
    EXPECT_EQ(mBanners->times, (std::vector<float>{10.0f, 10.0f}));

    // Leaving puts the player's progress back, in the database and in memory.
    backKey();
    backKey();
    frame();
    EXPECT_EQ(top(), nullptr);
    EXPECT_FLOAT_EQ(mAchievements->mNotificationDuration, 3.0f);
    EXPECT_EQ(mDb.scalar(stored), before);
    EXPECT_FLOAT_EQ(mAchievements->getAchievementsByID().at("ACH_T_B")->percentComplete, 40.0f);
    EXPECT_FLOAT_EQ(mAchievements->getAchievementsByID().at("ACH_T_C")->percentComplete, 100.0f);
}

TEST_F(TestScreens, TheAnimationTestsCameraComesFromThePushKeys)
{
    // In both cases the width follows the height at 2:3. The pushed size is (10, 96), yet 64 is
    // expected: 96 * 2 / 3 = 64, and the pushed 10 has no effect. The default agrees, 24 * 2 / 3 =
    // 16.
    const struct
    {
        const char* name;
        bool withKeys;
        Vector2 position, size;
    } cases[] = {
        {"no keys", false, Vector2(32.0f, 48.0f), Vector2(16.0f, 24.0f)},
        {"the main menu's keys", true, Vector2(0.0f, 0.0f), Vector2(64.0f, 96.0f)},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        restart();
        PropertyList keys;
        if (c.withKeys)
        {
            keys.setValueForKey("CameraSize", Property(Vector2(10.0f, 96.0f)));
            keys.setValueForKey("CameraPos", Property(Vector2(0.0f, 0.0f)));
        }
        auto* screen = open<Screen_AnimationTest>(Zorrit::SID_AnimationTest, keys);
        ASSERT_NE(screen, nullptr);
        EXPECT_FLOAT_EQ(screen->getCamera().getPosition().x, c.position.x);
        EXPECT_FLOAT_EQ(screen->getCamera().getPosition().y, c.position.y);
        EXPECT_FLOAT_EQ(screen->getCamera().getSize().x, c.size.x);
        EXPECT_FLOAT_EQ(screen->getCamera().getSize().y, c.size.y);
        // Compares addresses, because a controller holding a copy would move a camera the screen
        // doesn't use.
        EXPECT_EQ(screen->getCameraController().getCamera(), &screen->getCamera());
    }
}

TEST_F(TestScreens, TheAnimationTestWalksTheSevenCharactersAndHidesTheHerosStage)
{
    auto* screen = open<Screen_AnimationTest>(Zorrit::SID_AnimationTest);
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(mMessages->withId(Screen_AnimationTest::MID_HIDE_ADS).size(), 1u);
    // The hero's scale comes from the camera, 0.18 world units converted to screen size, whereas
    // the characters loaded later are expected at a plain 1.
    const Vector2 heroScale = screen->getCamera().worldSizeToScreenSize(Vector2(0.18f, 0.18f));
    EXPECT_FLOAT_EQ(screen->getActorScale().x, heroScale.x);
    EXPECT_FLOAT_EQ(screen->getActorScale().y, heroScale.y);
    ASSERT_NE(labelOf(5), nullptr);
    EXPECT_FALSE(labelOf(5)->getText().empty()) << "the hero's first animation plays";
    for (int id = 502; id <= 505; ++id)
    {
        EXPECT_TRUE(shown(id)) << id;
    }

    // 8 on the hero loads the last character and hides the stage.
    press(8);
    EXPECT_EQ(screen->getActorIndex(), 6);
    for (int id = 502; id <= 505; ++id)
    {
        EXPECT_FALSE(shown(id)) << id;
    }
    EXPECT_FLOAT_EQ(screen->getActorScale().x, 1.0f);
    // Read after the switch to the last character, so the next check isolates what pressing 6 does
    // to the label.
    const std::string heroAnimation = labelOf(5)->getText();
    press(6);
    EXPECT_EQ(labelOf(5)->getText(), heroAnimation) << "nothing to replay yet; the name stays";
    press(0);
    EXPECT_EQ(labelOf(5)->getText(), "puffkin_idle");

    // 9 walks every character once and back to the hero; each loads and
    // plays; the stage stays hidden.
    for (int step = 0; step < Screen_AnimationTest::ACTOR_COUNT; ++step)
    {
        press(9);
        const int index = step;
        EXPECT_EQ(screen->getActorIndex(), index);
        ASSERT_NE(screen->getActor(), nullptr);
        EXPECT_TRUE(screen->getActor()->isLoaded()) << Screen_AnimationTest::SKELETON_ACTORS[index].skeleton;
        press(0);
        EXPECT_FALSE(labelOf(5)->getText().empty()) << Screen_AnimationTest::SKELETON_ACTORS[index].animations;
        run(0.1f);
    }
    EXPECT_EQ(screen->getActorIndex(), 6);
    press(9);
    EXPECT_EQ(screen->getActorIndex(), 0);
    // Coming back to the hero by stepping restores neither the camera scale nor the stage; the
    // opening state was different.
    EXPECT_FLOAT_EQ(screen->getActorScale().x, 1.0f);
    EXPECT_FALSE(shown(502));
}

TEST_F(TestScreens, TheAnimationTestsSwitchesPauseAndWayOut)
{
    auto* screen = open<Screen_AnimationTest>(Zorrit::SID_AnimationTest);
    ASSERT_NE(screen, nullptr);
    auto* loop = dynamic_cast<Widget_Toggle*>(widgetOf(3));
    auto* fade = dynamic_cast<Widget_Toggle*>(widgetOf(4));
    ASSERT_NE(loop, nullptr);
    ASSERT_NE(fade, nullptr);
    EXPECT_EQ(screen->getLastMode(), 0);
    EXPECT_FALSE(screen->getLastCrossFade());
    // Set directly rather than by tapping, so the screen has to pick both values up by the time 0
    // starts the next animation.
    loop->mOn = true;
    fade->mOn = true;
    press(0);
    EXPECT_EQ(screen->getLastMode(), 1);
    EXPECT_TRUE(screen->getLastCrossFade());

    AnimationManager* animations = screen->getActor()->getSkeletonAnimationManager();
    ASSERT_NE(animations, nullptr);
    // Pausing proves nothing unless the animation is running first. The same button then has to
    // resume it.
    ASSERT_TRUE(animations->isCurrentAnimationPlaying());
    press(7);
    EXPECT_FALSE(animations->isCurrentAnimationPlaying());
    press(7);
    EXPECT_TRUE(animations->isCurrentAnimationPlaying());
    run(0.2f);

    // Back leaves the sibling game, once.
    mMessages->sent.clear();
    backKey();
    backKey();
    EXPECT_EQ(mMessages->withId(Zorrit::ScreenSettings::MESSAGE_STOP_GAME).size(), 1u);
    screen->exit();
    // The log isn't cleared between the back presses and exit(), so the single message counts for
    // the whole way out.
    const auto shownAds = mMessages->withId(Screen_AnimationTest::MID_SHOW_ADS);
    ASSERT_EQ(shownAds.size(), 1u);
    EXPECT_EQ(shownAds[0].properties["ScreenName"].asInt(), 502);
}

} // namespace
} // namespace ZorritTestScreensTest

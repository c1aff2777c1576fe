// The sibling game's notification panel: its states and their timing at the
// clock's speed, the exit that replays the entry, the text size by screen
// width and language, the label's scale and colours from the curves, and
// what a reload leaves.

#include "ZorritScreenFixture.h"

#include "Graphics/FontManager.h"
#include "Graphics/GUI/ScreenCoord.h"
#include "Graphics/GUI/Widget_Label.h"
#include "Math/CurveManager.h"
#include "Messages/BroadcastManager.h"
#include "Screens/HDAssetsNotification.h"
#include "Screens/Notification.h"
#include "Text/Language.h"
#include "Text/TextManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace Kestovar;

namespace
{

// Steps single notification panels by hand through update and checks the state each step leaves. A
// panel goes from entering (0) to showing (2) to exiting (1) to idle (3), and goNotify starts this
// round. The fixture builds panels without curves, so a test that needs an entry of some length
// sets a curve first and then calls calcTransitionLength. Text size, label scale and colours are
// read from the label widget, which a reload replaces. The last test does the same with the HD
// template and its close button.
const char* const kToast = "/Zorrit/Data/Notifications/Standard_Notification_lite.xml";
// With this curve the entry has a length of 1, and the curve ends at a value of 1.
const char* const kEase = "/Zorrit/Curves/ease_in_out.xml";

class SiblingNotification : public ZorritTest::ZorritScreens
{
protected:
    // No curve is set, so the entry has no length and ends in the first update unless the caller
    // adds one.
    std::unique_ptr<Zorrit::Notification> makeToast()
    {
        auto toast = std::make_unique<Zorrit::Notification>();
        toast->buildUI(kToast);
        toast->mEnterBehavior.baseScale = Vector2(1.0f, 1.0f);
        toast->mEnterBehavior.startColor = Color(255, 255, 255, 255);
        toast->mEnterBehavior.endColor = Color(255, 255, 255, 255);
        return toast;
    }
    static void setCurve(SharedPtr<Curve>* slot)
    {
        CurveManager::getManager()->getCurve(slot, kEase, SharedPtr<Callback>());
    }
    // Frames of 1/60 s until the state changes from `state`; -1 after 10 s.
    static int framesIn(Zorrit::Notification& toast, int state)
    {
        // Counts the update that changes the state as well. The -1 of a stuck panel turns into a
        // negative time, which fails the comparisons of the callers.
        for (int f = 1; f <= 600; ++f)
        {
            if (toast.update(STEP) != state)
            {
                return f;
            }
        }
        return -1;
    }
};

// Times are divided by the speed: at speed 2 an entry of 0.5 takes 0.25 s and a duration of 3
// takes 1.5 s. The exit has no length of its own and takes as long as the entry.
TEST_F(SiblingNotification, StatesRunAtTheClocksSpeedAndAnExitOfLengthZeroReplaysTheEntry)
{
    const struct
    {
        float speed;
        float enter;
        float duration;
        float enterSeconds;
        float showSeconds;
    } cases[] = {
        {2.0f, 0.5f, 3.0f, 0.25f, 1.5f},
        {1.0f, 0.5f, 3.0f, 0.5f, 3.0f},
        {2.0f, 1.0f, 0.5f, 0.5f, 0.25f},
    };
    for (const auto& c : cases)
    {
        auto toast = makeToast();
        ASSERT_NE(toast->mTextLabel, nullptr) << "a one-widget layout gives the label";
        setCurve(&toast->mEnterBehavior.scaleYCurve);
        toast->mEnterBehavior.calcTransitionLength();
        EXPECT_FLOAT_EQ(toast->mEnterBehavior.transitionLength, 1.0f);
        // Overrides the 1 just calculated, so that lengths other than the curve's are tried too.
        toast->mEnterBehavior.transitionLength = c.enter;
        toast->mSpeed = c.speed;
        EXPECT_EQ(toast->getState(), 3) << "idle after construction";
        toast->goNotify("Pack complete", c.duration);
        ASSERT_EQ(toast->getState(), 0);
        const float entering = framesIn(*toast, 0) * STEP;
        EXPECT_NEAR(entering, c.enterSeconds, 2.5f * STEP) << c.speed;
        ASSERT_EQ(toast->getState(), 2);
        const float showing = framesIn(*toast, 2) * STEP;
        EXPECT_NEAR(showing, c.showSeconds, 2.5f * STEP) << c.speed;
        ASSERT_EQ(toast->getState(), 1);
        // The exit runs the same clock backwards, so it begins at the full length of the entry and
        // not at 0.
        EXPECT_FLOAT_EQ(toast->mElapsed, c.enter) << "the exit starts at the end of the entry";
        // The entry backwards: the label shrinks again.
        const float before = toast->mTextLabel->getLocalScale().y;
        toast->update(STEP);
        toast->update(STEP);
        // The tiny margin allows for a scale that has not moved yet in the first two steps.
        EXPECT_LT(toast->mTextLabel->getLocalScale().y, before + 1e-6f);
        // The two updates made above belong to the exit and are added to the count.
        const float exiting = (2 + framesIn(*toast, 1)) * STEP;
        EXPECT_NEAR(exiting, c.enterSeconds, 3.5f * STEP) << c.speed;
        EXPECT_EQ(toast->getState(), 3);
    }
}

TEST_F(SiblingNotification, ANegativeDurationShowsUntilToldAndAnIdleToastIgnoresTheCall)
{
    auto toast = makeToast();
    // Only a panel that is shown can be sent on; this one was never notified and stays idle.
    toast->goToNextState();
    EXPECT_EQ(toast->getState(), 3);
    toast->goNotify("Hello", -1.0f);
    run(0.1f);
    EXPECT_EQ(toast->update(STEP), 2) << "an entry without curves is over at once";
    // Ten seconds of updates, to show that a negative duration never runs out by itself.
    for (int f = 0; f < 600; ++f)
    {
        toast->update(STEP);
    }
    EXPECT_EQ(toast->getState(), 2);
    toast->goToNextState();
    EXPECT_EQ(toast->getState(), 1);
    // The exit replays an entry without length, so one update is enough to reach idle.
    toast->update(STEP);
    EXPECT_EQ(toast->getState(), 3);
}

// The size is 21 or 42 points times a factor that depends on width and language. In English it
// climbs from 0.8 at 384 to 1 at 768 and stays there: 576, halfway, gives 0.9. Language 9 gets
// smaller factors, 0.8 at 768 and 0.5 at 320.
TEST_F(SiblingNotification, TheTextStartsAtFortyTwoOrTwentyOnePointsGrowingWithTheWidth)
{
    BitmapFont* font = FontManager::getInstancePtr()->getFont("normal");
    ASSERT_NE(font, nullptr);
    // The label holds a scale, not points: with a line height of 84, 42 points would be a scale of
    // 0.5.
    const float lineHeight = font->getLineHeight();
    const struct
    {
        float width;
        Language language;
        float expected; // times 1 / line height
    } cases[] = {
        {320.0f, ENGLISH_NTSC, 21.0f * 0.8f},
        {384.0f, ENGLISH_NTSC, 42.0f * 0.8f},
        {576.0f, ENGLISH_NTSC, 42.0f * 0.9f},
        {768.0f, ENGLISH_NTSC, 42.0f},
        {1024.0f, ENGLISH_NTSC, 42.0f},
        {768.0f, static_cast<Language>(9), 42.0f * 0.8f},
        {320.0f, static_cast<Language>(9), 21.0f * 0.5f},
    };
    for (const auto& c : cases)
    {
        // Width and language are set before the panel is built, so neither building it nor
        // goNotify can work with the values of the case before.
        ScreenCoord::setScreen(Vector2(c.width, 1.5f * c.width), Vector2(0.0f, 0.0f));
        TextManager::mCurrentLanguage = c.language;
        auto toast = makeToast();
        ASSERT_NE(toast->mTextLabel, nullptr);
        toast->goNotify("A", 2.0f);
        EXPECT_NEAR(toast->mTextLabel->mTextScale, c.expected / lineHeight, 1e-4f) << c.width << " " << c.language;
        EXPECT_EQ(toast->mTextLabel->getText(), "A");
    }
    // The language is static and would stay at 9 for the tests that follow.
    TextManager::mCurrentLanguage = ENGLISH_NTSC;
}

TEST_F(SiblingNotification, AnEmptyScaleSlotSquaresTheBaseScaleAndTheColourCurveFades)
{
    auto toast = makeToast();
    setCurve(&toast->mEnterBehavior.scaleXCurve);
    setCurve(&toast->mEnterBehavior.colorCurve);
    // A base of 2 makes the two rules differ: x has a curve and ends at 1 x 2 = 2, while y has
    // none and gives 2 x 2 = 4. With a base of 1 both would be 1.
    toast->mEnterBehavior.baseScale = Vector2(2.0f, 2.0f);
    // This is the colour the label has reached when the entry ends, so red is compared with 200
    // and green with 100.
    toast->mEnterBehavior.startColor = Color(200, 100, 50, 255);
    // Has to follow the curves: without a length the entry would end in the first update, and
    // there would be no fade to see.
    toast->mEnterBehavior.calcTransitionLength();
    toast->goNotify("Hi", 1.0f);
    EXPECT_EQ(toast->mTextLabel->mBGColor.a, 0) << "the fade starts at 0";
    while (toast->getState() == 0)
    {
        toast->update(STEP);
    }
    EXPECT_NEAR(toast->mTextLabel->getLocalScale().x, 2.0f, 0.02f) << "curve 1 x base 2";
    EXPECT_NEAR(toast->mTextLabel->getLocalScale().y, 4.0f, 1e-4f) << "no curve: base x base";
    EXPECT_NEAR(toast->mTextLabel->mBGColor.r, 200, 3);
    EXPECT_NEAR(toast->mTextLabel->mBGColor.g, 100, 2);
    EXPECT_EQ(toast->mTextLabel->mTextColor.a, 255);
}

TEST_F(SiblingNotification, AReloadDropsTheOldLabelAndALayoutOfSeveralWidgetsGivesNone)
{
    auto toast = makeToast();
    ASSERT_NE(toast->mTextLabel, nullptr);
    toast->reloadWidgets();
    ASSERT_NE(toast->mTextLabel, nullptr) << "the reloaded one-widget layout gives its label again";
    // The label pointer has to be looked up again after a reload, since the old widget is gone.
    // Widget 1 of the new layout is the one to match.
    EXPECT_EQ(toast->mTextLabel, dynamic_cast<Widget_Label*>(toast->mWidgetManager.getWidget(1)));
    toast->goNotify("Again", 1.0f);
    EXPECT_EQ(toast->getState(), 0);

    Zorrit::Notification several;
    several.buildUI("/Zorrit/Data/SN_FullScreenAlert.xml");
    EXPECT_EQ(several.mTextLabel, nullptr);
    // Without a label there is nothing to write the text to, so the call leaves the panel idle.
    several.goNotify("Nothing", 1.0f);
    EXPECT_EQ(several.getState(), 3);
}

} // namespace

namespace
{

TEST_F(SiblingNotification, TheHDTemplatesCloseButtonEndsTheShowingStateAndMessagesPassOn)
{
    Zorrit::HDAssetsNotification hd;
    hd.buildUI("/Zorrit/Data/Notifications/HD_Assets_notification.xml");
    ASSERT_NE(hd.mTextLabel, nullptr) << "widget 1 is its label";
    Widget::WidgetActionRet result{};
    hd.handleEvent(Zorrit::HDAssetsNotification::W_CLOSE, result, nullptr);
    EXPECT_EQ(hd.getState(), 3) << "idle: nothing";
    // The negative duration leaves the close button as the only way out of the showing state.
    hd.goNotify("Sharper pictures", -1.0f);
    EXPECT_EQ(hd.mTextLabel->getText(), "Sharper pictures");
    hd.update(STEP);
    EXPECT_EQ(hd.getState(), 2) << "an empty entry ends in the first update";
    // The id of another widget must not close the panel.
    hd.handleEvent(7, result, nullptr);
    EXPECT_EQ(hd.getState(), 2);
    hd.handleEvent(Zorrit::HDAssetsNotification::W_CLOSE, result, nullptr);
    EXPECT_EQ(hd.getState(), 1);
    hd.update(STEP);
    EXPECT_EQ(hd.getState(), 3);

    // Registered after the panel, so it records the message only if the panel passes it on.
    ZorritTest::MessageRecorder later;
    BroadcastManager::getInstancePtr()->messageTx(Message(16, 48));
    EXPECT_EQ(later.withId(48).size(), 1u) << "passed on unhandled";

    hd.reloadWidgets();
    EXPECT_EQ(hd.mTextLabel, dynamic_cast<Widget_Label*>(hd.mWidgetManager.getWidget(1)))
        << "the reloaded widget 1, not the destroyed one";
}

} // namespace

// The notification toast: its states on curves, the text size, exit
// behaviours, and a rebuilt layout.

#include "support/game/GameScreenFixtures.h"

#include "Graphics/BitmapFont.h"
#include "Graphics/GUI/ScreenCoord.h"
#include "Graphics/GUI/Widget_Label.h"
#include "Math/CurveManager.h"
#include "Screens/Notification.h"
#include "Screens/NotificationSingleton.h"
#include "Text/TextManager.h"

#include <gtest/gtest.h>

#include <memory>

using namespace Kestovar;
using namespace Ondrel;
using namespace Kestovar::Testing;

namespace
{

// Steps a single toast by hand, without the overlay. makeToast() builds its layout and entry,
// goNotify() gives it a text and a duration, and each update() moves its clock and returns the
// state: entering, showing, exiting, then idle. Without exit curves the exit replays the entry
// backwards. The vertical curve gives offsets from startPos in toast heights, so the position
// checks rely on mHeight, which makeToast() sets.
const char* const kToast = "/Data/Notifications/Standard_Notification.xml";
const char* const kSlideIn = "/Curves/Notifications/SlideInBottomPosY.xml";

class NotificationTest : public GameScreenTest
{
protected:
    // A toast set up as the game sets up its "standard" notification.
    std::unique_ptr<Notification> makeToast()
    {
        auto toast = std::make_unique<Notification>();
        toast->buildUI(kToast);
        CurveManager::getManager()->getCurve(&toast->mEnterBehavior.posYCurve, kSlideIn, SharedPtr<Callback>());
        const AABB box = toast->mWidgetManager.getBoundingArea();
        mHeight = box.mMax.y - box.mMin.y;
        // Half a height below the bottom edge, so the toast starts just out of sight: on a screen
        // 480 high, a toast of 60 has its centre at 510 and its top at 480.
        toast->mEnterBehavior.startPos = Vector2(screenSize().x / 2.0f, screenSize().y + mHeight / 2.0f);
        // Takes the length from the curves, so it has to come after getCurve().
        toast->mEnterBehavior.calcTransitionLength();
        return toast;
    }

    Vector2 rootPosition(const Notification& toast) const
    {
        return toast.mWidgetManager.mGraph.getRoot()->getLocalPosition();
    }

    float mHeight = 0.0f;
};

TEST_F(NotificationTest, ASingleWidgetLayoutGivesTheLabelAndTheCurveGivesTheLength)
{
    std::unique_ptr<Notification> toast = makeToast();
    ASSERT_NE(toast->mTextLabel, nullptr);
    EXPECT_FLOAT_EQ(toast->mEnterBehavior.transitionLength, 0.4f) << "the curve's last key";
    EXPECT_GT(mHeight, 0.0f);

    // Without curves there is no last key to take a length from.
    Notification::NotificationTransitionBehavior empty;
    empty.calcTransitionLength();
    EXPECT_EQ(empty.transitionLength, 0.0f);
}

TEST_F(NotificationTest, EntersShowsForItsDurationThenPlaysTheEntryBackwards)
{
    std::unique_ptr<Notification> toast = makeToast();
    toast->goNotify("Achievement unlocked", 3.0f);
    EXPECT_EQ(toast->getState(), Notification::NS_ENTERING);

    // Updates of 0.25 s: the entry ends once its clock reached 0.4 (third
    // update), the showing once its clock passed 3 (sixteenth), and the exit
    // replays the entry from 0.4 down to 0.
    const float dt = 0.25f;
    std::vector<int> states;
    for (int i = 0; i < 20; ++i)
    {
        states.push_back(toast->update(dt));
    }
    // Slots 2 to 14 keep NS_SHOWING. The step of 0.25 is exact in binary, so the summed clock has
    // no rounding that could shift a change by one update.
    std::vector<int> expected(20, Notification::NS_SHOWING);
    expected[0] = expected[1] = Notification::NS_ENTERING;
    expected[15] = expected[16] = expected[17] = Notification::NS_EXITING;
    expected[18] = expected[19] = Notification::NS_IDLE;
    EXPECT_EQ(states, expected);
}

TEST_F(NotificationTest, OnlyTheVerticalCurveMovesIt)
{
    std::unique_ptr<Notification> toast = makeToast();
    const Vector2 start = toast->mEnterBehavior.startPos;
    const SharedPtr<Curve>& curve = toast->mEnterBehavior.posYCurve;
    toast->goNotify("Hello", 3.0f);
    EXPECT_EQ(rootPosition(*toast), start);
    // update() places the toast by the clock as it stood and only then advances it, so the first
    // update shows clock 0 and the fourth shows 0.3.
    for (float clock : {0.0f, 0.1f, 0.2f, 0.3f})
    {
        toast->update(0.1f);
        EXPECT_FLOAT_EQ(rootPosition(*toast).x, start.x);
        EXPECT_NEAR(rootPosition(*toast).y, start.y + mHeight * curve->evaluate(clock), 1e-3f) << clock;
    }
    EXPECT_LT(rootPosition(*toast).y + mHeight / 2.0f, screenSize().y) << "it rises fully into the screen";
}

TEST_F(NotificationTest, ANegativeDurationShowsUntilDismissed)
{
    std::unique_ptr<Notification> toast = makeToast();
    toast->goNotify("Stay", -1.0f);
    for (int i = 0; i < 600; ++i)
    {
        toast->update(0.1f);
    }
    EXPECT_EQ(toast->getState(), Notification::NS_SHOWING);
    toast->goToNextState();
    EXPECT_EQ(toast->getState(), Notification::NS_EXITING);
}

TEST_F(NotificationTest, AnExitBehaviourPlaysForwardThenTheToastIsIdle)
{
    std::unique_ptr<Notification> toast = makeToast();
    // The slide-in curve is put on the horizontal axis, which the entry leaves alone, so a
    // sideways move can only come from the exit.
    CurveManager::getManager()->getCurve(&toast->mExitBehavior.posXCurve, kSlideIn, SharedPtr<Callback>());
    toast->mExitBehavior.calcTransitionLength();
    toast->goNotify("Bye", 0.0f);
    int updates = 0;
    while (toast->getState() != Notification::NS_EXITING && updates < 100)
    {
        toast->update(0.1f);
        ++updates;
    }
    ASSERT_EQ(toast->getState(), Notification::NS_EXITING);
    // Without an exit curve the clock would start at 0.4 and run down.
    EXPECT_EQ(toast->mElapsed, 0.0f) << "an exit behaviour starts from its beginning";
    const float startX = toast->mEnterBehavior.startPos.x;
    toast->update(0.2f);
    EXPECT_FLOAT_EQ(rootPosition(*toast).x, startX) << "applied at clock 0";
    toast->update(0.2f);
    EXPECT_LT(rootPosition(*toast).x, startX) << "the exit's horizontal curve moves it";
    toast->update(0.2f);
    // Four updates of 0.2 s go past the curve's 0.4 s.
    EXPECT_EQ(toast->update(0.2f), Notification::NS_IDLE);
}

TEST_F(NotificationTest, TextScaleByScreenWidthAndLanguage)
{
    // The base is 20 at width 320 and 42 at 576 and 768, times a factor for width and language:
    // 320 in Japanese gives 10, so a line height of 20 would mean a scale of 0.5.
    struct Case
    {
        int width;
        int height;
        Language language;
        float factor; // times the line height's inverse
    } cases[] = {
        {320, 480, ENGLISH_NTSC, 20.0f * 0.8f},  {320, 480, JAPANESE, 20.0f * 0.5f},
        {768, 1024, ENGLISH_NTSC, 42.0f * 1.0f}, {768, 1024, JAPANESE, 42.0f * 0.8f},
        {576, 1024, ENGLISH_NTSC, 42.0f * 0.9f},
    };
    for (const Case& c : cases)
    {
        if (c.width != surfaceWidth())
        {
            ASSERT_TRUE(recreateContext(c.width, c.height));
            // The new size has to be in place before makeToast(), which positions the toast by it.
            ScreenCoord::setScreen(Vector2(c.width, c.height), Vector2(0, 0));
        }
        TextManager::mCurrentLanguage = c.language;
        std::unique_ptr<Notification> toast = makeToast();
        // A short text, since shrinking a long one to fit would change the scale.
        toast->goNotify("Ten days", 3.0f);
        const float lineHeight = toast->mTextLabel->mFont->getLineHeight();
        EXPECT_NEAR(toast->mTextLabel->mTextScale, c.factor / lineHeight, 1e-4f) << c.width << " " << c.language;
    }
}

TEST_F(NotificationTest, ALongTextIsWrappedAndShrunkIntoTheLabel)
{
    std::unique_ptr<Notification> toast = makeToast();
    toast->goNotify("Achievement unlocked: ten days in a row of carving channels through the soil", 3.0f);
    Widget_Label* label = toast->mTextLabel;
    // The text passed in has no line break, so one found here comes from the wrapping.
    EXPECT_NE(label->getText().find('\n'), std::string::npos);
    const Vector2 size = label->mFont->measureString(label->getText(), label->mTextScale);
    EXPECT_LE(size.x, label->getSize().x - (label->mPaddingLeft + label->mPaddingRight) + 1e-3f);
}

TEST_F(NotificationTest, RebuildingTheLayoutFindsTheLabelAgain)
{
    std::unique_ptr<Notification> toast = makeToast();
    toast->reloadWidgets();
    ASSERT_NE(toast->mTextLabel, nullptr);
    // The pointer has to name the label of the rebuilt layout, which has id 1, because goNotify()
    // writes the text through it.
    EXPECT_EQ(toast->mTextLabel, toast->mWidgetManager.getWidget(1));
    toast->goNotify("Again", 1.0f);
    EXPECT_EQ(toast->mTextLabel->getText(), "Again");
}

TEST_F(NotificationTest, WithoutALabelGoNotifyDoesNothing)
{
    // buildUI() is not called, so there is no label to write to and the toast must not start
    // entering.
    Notification bare;
    bare.goNotify("Nothing", 1.0f);
    EXPECT_EQ(bare.getState(), Notification::NS_IDLE);
    EXPECT_EQ(bare.update(0.1f), Notification::NS_IDLE);
}

} // namespace

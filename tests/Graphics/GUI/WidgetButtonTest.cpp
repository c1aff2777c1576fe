/*
 * Drives push, toggle and timed buttons with scripted finger steps and checks what their updates
 * report. A FingerScript plays the steps on one widget and run returns one report per tick, which
 * the tests compare by index with the expected events. A report counts only if its update fired;
 * the result fields then tell what happened. Caption fitting, attached labels and the dial share
 * are checked by calling the widget directly.
 */
#include "../FontTestSupport.h"
#include "Graphics/GUI/Widget_Group.h"
#include "Graphics/GUI/Widget_Label.h"
#include "Graphics/GUI/Widget_PushButton.h"
#include "Graphics/GUI/Widget_TimedButton.h"
#include "Graphics/GUI/Widget_Toggle.h"
#include "WidgetFingerScript.h"

#include <gtest/gtest.h>

using namespace Kestovar;
using namespace Kestovar::Testing;

namespace
{

// kOn is where the scripted buttons are centred. kOff lies 200 to the right, well past the half
// width of 50 of the push button.
const Vector2 kOn{100, 100};
const Vector2 kOff{300, 100};

struct ButtonCase
{
    const char* name;
    bool reactOnDown;
    bool enabled;
    bool acceptsEntering;
    std::vector<Step> steps;
    std::vector<int> events; // per update: -1 nothing, 0 valBool false, 1 valBool true
    // Value of mPressed after the last step; it can be true although no update reported anything,
    // as for a disabled button that is still held.
    bool pressedAtEnd;
};

TEST(PushButton, FingerScripts)
{
    // With mReactOnDown off, the one report comes in the first update after the finger lifts on
    // the button, and sliding off cancels it. With it on, the press reports true in the next
    // update and the release or slide-off reports false in a later one. A down and up before a
    // single tick therefore still give 1 and then 0, spread over two updates.
    const ButtonCase cases[] = {
        {"down then up on it", false, true, false, {down(kOn), tick(), up(kOn), tick(), tick()}, {-1, 1, -1}, false},
        {"down, slide off, up",
         false,
         true,
         false,
         {down(kOn), tick(), leave(kOff), up(kOff), tick()},
         {-1, -1},
         false},
        {"down and up between updates", false, true, false, {down(kOn), up(kOn), tick(), tick()}, {1, -1}, false},
        {"react on down: down and up between updates",
         true,
         true,
         false,
         {down(kOn), up(kOn), tick(), tick(), tick()},
         {1, 0, -1},
         false},
        {"react on down: press reported at once",
         true,
         true,
         false,
         {down(kOn), tick(), leave(kOff), tick()},
         {1, 0},
         false},
        {"disabled button", false, false, false, {down(kOn), tick(), up(kOn), tick()}, {-1, -1}, false},
        {"disabled button held", false, false, false, {down(kOn), tick()}, {-1}, true},
        {"disabled react-on-down button", true, false, false, {down(kOn), tick(), up(kOn), tick()}, {-1, -1}, false},
        {"disabled react-on-down button, second finger",
         true,
         false,
         false,
         {down(kOn), down(kOn, 2), tick(), up(kOn), tick()},
         {-1, -1},
         false},
        {"sliding on without entering allowed",
         false,
         true,
         false,
         {enter(kOn), tick(), up(kOn), tick()},
         {-1, -1},
         false},
        {"sliding on with entering allowed", false, true, true, {enter(kOn), tick(), up(kOn), tick()}, {-1, 1}, false},
        {"finger lost to another widget", false, true, false, {down(kOn), lost(), up(kOn), tick()}, {-1}, false},
        {"still pressed while held", false, true, false, {down(kOn), move({102, 100}), tick()}, {-1}, true},
    };
    for (const ButtonCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A new button for each case keeps a held finger or pressed state from leaking into the
        // next script.
        Widget_PushButton button(1, kOn, {100, 40});
        button.mReactOnDown = c.reactOnDown;
        button.setEnabled(c.enabled);
        button.mAcceptsEnteringFingers = c.acceptsEntering;
        FingerScript script(button);
        const auto reports = script.run(c.steps);
        // The sizes must agree before the loop indexes events by report. A failed ASSERT leaves
        // the whole test, so the remaining cases do not run either.
        ASSERT_EQ(reports.size(), c.events.size());
        for (std::size_t i = 0; i < reports.size(); ++i)
        {
            // valBool is looked at only when the update fired, so a silent update maps to -1
            // whatever its result holds.
            const int got = reports[i].fired ? (reports[i].result.valBool ? 1 : 0) : -1;
            EXPECT_EQ(got, c.events[i]) << "update " << i;
        }
        EXPECT_EQ(button.mPressed, c.pressedAtEnd);
    }
}

// A disabled button takes the finger and shows its pressed look (tinted as
// disabled), but never reports.
TEST(PushButton, DisabledButtonTakesTheFingerAndLooksPressed)
{
    Widget_PushButton button(1, kOn, {100, 40});
    button.setEnabled(false);
    FingerInfo finger;
    finger.curPos = finger.lastPos = kOn;
    EXPECT_TRUE(button.acceptNewFingerDown(4, &finger));
    EXPECT_TRUE(button.mPressed);
    EXPECT_EQ(button.mFingerId, 4);
    EXPECT_FALSE(button.acceptNewFingerDown(5, &finger)) << "one finger at a time";
    button.releaseFingerUp(4, &finger);
    EXPECT_FALSE(button.mPressed);
    // An id of -1 means that no finger is held.
    EXPECT_EQ(button.mFingerId, -1);
    Widget::WidgetActionRet result;
    // The same down and up on an enabled button would make this update report true.
    EXPECT_FALSE(button.update(0.1f, result));
}

TEST(PushButton, CaptionShrinksToFitButNeverGrows)
{
    MemoryFonts fonts;
    BitmapFont font;
    // One callback by the time load returns means the font has already been answered for and can
    // be measured straight away.
    ASSERT_EQ(fonts.load(font, roundFontXml()), 1);
    const std::string caption = "AaAaAaAa";
    const Vector2 measured = font.measureString(caption, 1.0f);
    // The case sizes below are multiples of the measured text, so a zero width would make their
    // ratios meaningless.
    ASSERT_GT(measured.x, 0.0f);

    struct Case
    {
        const char* name;
        Vector2 size;
        float expected;
    };
    // The sizes include the room kept free around the text, 20 across and 5 down in total. Width
    // gives (measured.x / 2 + 20 - 20) / measured.x = 0.5, height gives (measured.y / 4 + 5 - 5) /
    // measured.y = 0.25. The tighter axis decides, and the scale is capped at 1 even with four
    // times the room.
    const Case cases[] = {
        {"twice as wide as the room", {measured.x / 2.0f + 20.0f, 200.0f}, 0.5f},
        {"too low", {1000.0f, measured.y / 4.0f + 5.0f}, 0.25f},
        {"plenty of room", {measured.x * 4.0f, measured.y * 4.0f}, 1.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Widget_PushButton button(1, kOn, c.size);
        button.mFont = &font;
        button.mText = caption;
        // Font and text were assigned directly to the members, so the fit is asked for explicitly.
        button._resizeFont();
        EXPECT_FLOAT_EQ(button.mTextScale, c.expected);
    }
}

TEST(PushButton, AttachedLabelsMoveWithTheButtonAndForgetDestroyedLabels)
{
    Widget_PushButton button(1, {100, 100}, {100, 40});
    auto* label = new Widget_Label(2, {130, 90}, {50, 20});
    button.addLabel(label);
    // The button moves by (100, 50), which takes the label from (130, 90) to (230, 140) and keeps
    // its distance of (30, -10) from the button.
    button.setLocalPosition(Vector2(200, 150));
    EXPECT_FLOAT_EQ(label->getLocalPosition().x, 230.0f);
    EXPECT_FLOAT_EQ(label->getLocalPosition().y, 140.0f);

    // This has to come before the delete: it makes the button drop its pointers to the label,
    // which the next move would otherwise follow.
    button.widgetDestroyed(label);
    delete label;
    EXPECT_TRUE(button.mLabels.empty());
    button.setLocalPosition(Vector2(0, 0)); // must not touch the deleted label
    // The label group has a widget list of its own besides mLabels, and the label must be gone
    // from both.
    EXPECT_EQ(button.getLabelGroup()->mWidgets.size(), 0u);
}

TEST(Toggle, FlipsOnTheDownAndReportsTheNewState)
{
    struct Case
    {
        const char* name;
        bool enabled;
        std::vector<Step> steps;
        std::vector<int> events;
        bool onAtEnd;
    };
    // The report comes with the down and carries the new state, so lifting adds nothing. In "two
    // taps" the first finger goes up before the first tick, and the second down flips the toggle
    // back, giving 1 and then 0. A finger that slides on does not flip it.
    const Case cases[] = {
        {"one tap", true, {down(kOn), tick(), up(kOn), tick()}, {1, -1}, true},
        {"two taps", true, {down(kOn), up(kOn), tick(), down(kOn, 1), tick()}, {1, 0}, false},
        {"disabled", false, {down(kOn), tick()}, {-1}, false},
        {"sliding on", true, {enter(kOn), tick()}, {-1}, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Widget_Toggle toggle(8, kOn, {60, 30});
        toggle.setEnabled(c.enabled);
        FingerScript script(toggle);
        const auto reports = script.run(c.steps);
        ASSERT_EQ(reports.size(), c.events.size());
        for (std::size_t i = 0; i < reports.size(); ++i)
        {
            const int got = reports[i].fired ? (reports[i].result.valBool ? 1 : 0) : -1;
            EXPECT_EQ(got, c.events[i]) << "update " << i;
        }
        EXPECT_EQ(toggle.mOn, c.onAtEnd);
    }
}

TEST(TimedButton, CountsDownAfterATapAndTurnsInactiveAtZero)
{
    Widget_TimedButton button(2, kOn, {60, 60});
    button.mMaxTime = 4.0f;
    button.mTimeRemaining = 2.0f;
    button.setEnabled(true);
    FingerScript script(button);
    const auto reports = script.run({down(kOn), tick(), tick(), tick(), tick(), tick()});
    struct Expect
    {
        bool fired;
        bool tapped;
        int running;
        float remaining;
    };
    // Each tick takes off 0.5. The tap starts the countdown, so the first update already shows 1.5
    // left, and only that one has valBool set. The update that reaches 0 still fires, with valInt1
    // at 0, and the one after it is silent.
    const Expect expected[] = {{true, true, 1, 1.5f},
                               {true, false, 1, 1.0f},
                               {true, false, 1, 0.5f},
                               {true, false, 0, 0.0f},
                               {false, false, 0, 0.0f}};
    ASSERT_EQ(reports.size(), 5u);
    for (std::size_t i = 0; i < 5; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(reports[i].fired, expected[i].fired);
        if (!expected[i].fired)
        {
            continue;
        }
        EXPECT_EQ(reports[i].result.valBool, expected[i].tapped);
        EXPECT_EQ(reports[i].result.valInt1, expected[i].running);
        EXPECT_FLOAT_EQ(reports[i].result.valFloat1, expected[i].remaining);
    }
    // valFloat2 is the share of the maximum that is left: 1.5 / 4.0 = 0.375.
    EXPECT_FLOAT_EQ(reports[0].result.valFloat2, 0.375f);
    EXPECT_FALSE(button.mActive);
    std::vector<bool> accepted;
    script.run({down(kOn, 1)}, &accepted);
    EXPECT_FALSE(accepted[0]); // inactive: the finger goes elsewhere
}

TEST(TimedButton, StoppedByATapLosesOneMoreUpdateThenFallsSilent)
{
    Widget_TimedButton button(2, kOn, {60, 60});
    button.mMaxTime = 4.0f;
    button.mTimeRemaining = 3.0f;
    button.setEnabled(true);
    FingerScript script(button);
    // The first down starts the countdown and the first update leaves 2.5. The second down, taken
    // although the first finger was never lifted, stops it, yet the next update still takes off
    // 0.5 and fires with 2.0 left. Time remains, so the button stays active, unlike one that ran
    // down to zero.
    const auto reports = script.run({down(kOn), tick(), down(kOn, 1), tick(), tick()});
    ASSERT_EQ(reports.size(), 3u);
    EXPECT_TRUE(reports[1].fired);
    EXPECT_TRUE(reports[1].result.valBool);
    EXPECT_EQ(reports[1].result.valInt1, 0);
    EXPECT_FLOAT_EQ(reports[1].result.valFloat1, 2.0f);
    EXPECT_FALSE(reports[2].fired);
    EXPECT_TRUE(button.mActive);
}

TEST(TimedButton, DialShareStaysWithinOneTurn)
{
    struct Case
    {
        float remaining;
        float maxTime;
        float share;
    };
    // The share is remaining over maximum, held between 0 and 1: 2 / 4 = 0.5, while 10 / 4 is cut
    // to 1. A maximum of zero gives 0 instead of a division, and so does a negative remaining
    // time.
    const Case cases[] = {{2.0f, 4.0f, 0.5f}, {10.0f, 4.0f, 1.0f}, {1.0f, 0.0f, 0.0f}, {-1.0f, 4.0f, 0.0f}};
    for (const Case& c : cases)
    {
        Widget_TimedButton button(2, kOn, {60, 60});
        button.mTimeRemaining = c.remaining;
        button.mMaxTime = c.maxTime;
        EXPECT_FLOAT_EQ(button.getRemainingFraction(), c.share) << c.remaining << " of " << c.maxTime;
    }
}

} // namespace

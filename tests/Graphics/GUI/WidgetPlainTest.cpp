/*
 * Feeds finger scripts straight to a canvas, a classic-controls pad and a finger catcher, with no
 * widget manager involved, and compares what their updates report with expected values. A
 * FingerScript keeps one FingerInfo per touch number, so finger state carries over from one run
 * call to the next, while the returned reports start afresh with each call. A report exists for
 * each tick in a script, which is why the expected lists are as long as the number of ticks. The
 * group test uses no fingers and checks how members follow their group's position and colour.
 */
#include "Graphics/GUI/Widget_Canvas.h"
#include "Graphics/GUI/Widget_FingerCatcher.h"
#include "Graphics/GUI/Widget_Group.h"
#include "Graphics/GUI/Widget_Label.h"
#include "Graphics/GUI/Widget_PushButton.h"
#include "WidgetFingerScript.h"

#include <gtest/gtest.h>

using namespace Kestovar;
using namespace Kestovar::Testing;

namespace
{

struct Event
{
    int kind; // -1: nothing reported
    // Compared with valFloat1 and valFloat2; for a pinch, x is the change in finger distance and y
    // is not checked.
    Vector2 value{};
};

struct CanvasCase
{
    const char* name;
    float tapDuration;
    std::vector<Step> steps;
    std::vector<Event> events;
};

TEST(Canvas, FingerScripts)
{
    const float frame = 1.0f / 60.0f;
    // A drag reports the motion since the previous position: (110, 95) after (100, 100) gives (10,
    // -5), and a stay makes both positions equal, so the next update gives (0, 0). Three ticks of
    // 0.1 add up to 0.3, past the tap duration of 0.25, so that lift is a 4 and not a 3. Two
    // fingers down before one tick yield a single report with the second position; moving the
    // second from 200 to 250 widens the gap from 100 to 150, hence 50.
    const CanvasCase cases[] = {
        {"tap",
         0.25f,
         {down({100, 100}), tick(frame), up({105, 100}), tick(frame)},
         {{1, {100, 100}}, {3, {105, 100}}}},
        {"release far away",
         0.25f,
         {down({100, 100}), tick(frame), up({115, 100}), tick(frame)},
         {{1, {100, 100}}, {4, {115, 100}}}},
        {"tap duration 0 makes every lift a release",
         0.0f,
         {down({100, 100}), tick(frame), up({100, 100}), tick(frame)},
         {{1, {100, 100}}, {4, {100, 100}}}},
        {"held longer than the tap duration",
         0.25f,
         {down({100, 100}), tick(0.1f), tick(0.1f), tick(0.1f), up({101, 100}), tick(frame)},
         {{1, {100, 100}}, {-1}, {-1}, {4, {101, 100}}}},
        {"drag",
         0.25f,
         {down({100, 100}), tick(frame), move({110, 95}), tick(frame), stay(), tick(frame)},
         {{1, {100, 100}}, {2, {10, -5}}, {2, {0, 0}}}},
        {"two fingers pinch every update",
         0.25f,
         {down({100, 100}, 0), down({200, 100}, 1), tick(frame), tick(frame), move({250, 100}, 1), tick(frame)},
         {{1, {200, 100}}, {5, {0, 0}}, {5, {50, 0}}}},
        {"first of two lifted far away reports nothing, the second drags",
         0.25f,
         {down({100, 100}, 0), down({200, 100}, 1), tick(frame), up({20, 20}, 0), tick(frame), move({210, 100}, 1),
          tick(frame)},
         {{1, {200, 100}}, {-1}, {2, {10, 0}}}},
    };
    for (const CanvasCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        Widget_Canvas canvas(6, {160, 240}, {320, 480});
        canvas.mTapDuration = c.tapDuration;
        FingerScript script(canvas);
        const auto reports = script.run(c.steps);
        // Fatal on purpose: the loop below indexes both lists with the same i.
        ASSERT_EQ(reports.size(), c.events.size());
        for (std::size_t i = 0; i < reports.size(); ++i)
        {
            SCOPED_TRACE(i);
            if (c.events[i].kind < 0)
            {
                EXPECT_FALSE(reports[i].fired);
                continue;
            }
            // An update that reported nothing would leave the result fields meaningless, so the
            // test stops here instead of comparing them.
            ASSERT_TRUE(reports[i].fired);
            EXPECT_EQ(reports[i].result.valInt1, c.events[i].kind);
            EXPECT_FLOAT_EQ(reports[i].result.valFloat1, c.events[i].value.x);
            if (c.events[i].kind != Widget_Canvas::CE_PINCH)
            {
                EXPECT_FLOAT_EQ(reports[i].result.valFloat2, c.events[i].value.y);
            }
        }
    }
}

TEST(Canvas, ThirdFingerIsRefusedAndTheSecondIsPromoted)
{
    Widget_Canvas canvas(6, {160, 240}, {320, 480});
    FingerScript script(canvas);
    std::vector<bool> accepted;
    // All three fingers go down without an update between them, so the refusal of the third
    // depends on the two fingers already held.
    script.run({down({100, 100}, 0), down({200, 100}, 1), down({300, 100}, 2)}, &accepted);
    EXPECT_EQ(accepted, (std::vector<bool>{true, true, false}));
    // The second finger's down moved the saved position to (200, 100).
    script.run({tick(0.01f), up({195, 100}, 0)}); // a tap of the first finger
    // The lift at (195, 100) is 5 points from the saved (200, 100), so it counts as a tap although
    // this finger itself went down at (100, 100). The lift came after the earlier tick, so its
    // report appears in this update.
    const auto reports = script.run({tick()});
    EXPECT_EQ(reports[0].result.valInt1, Widget_Canvas::CE_TAP);
    EXPECT_EQ(reports[0].result.valInt2, 1);
    // Comparing addresses works because FingerScript keeps its fingers in a std::map, whose
    // elements stay in place when others are added.
    EXPECT_EQ(canvas.mFirstFinger, &script.finger(1));
    EXPECT_EQ(canvas.mSecondFinger, nullptr);
    canvas.reset();
    EXPECT_EQ(canvas.mFirstFinger, nullptr);
}

TEST(ClassicControls, ReportsTheSideOfTheFingerEveryUpdate)
{
    struct Case
    {
        const char* name;
        WidgetOrientation orientation;
        std::vector<Step> steps;
        float side;
        float spread;
    };
    // The pad is centred at (100, 100). In portrait x = 150 gives 1, while x = 100, exactly on the
    // centre line, falls to the -1 side. Upside down flips the sign, and both landscape
    // orientations look at y instead. The spread is the growth of the finger distance: from 150 -
    // 50 = 100 to 150 - 30 = 120, so 20.
    const Case cases[] = {
        {"no finger", WO_Portrait, {tick()}, 0.0f, 0.0f},
        {"portrait, right of the centre", WO_Portrait, {down({150, 100}), tick()}, 1.0f, 0.0f},
        {"portrait, on the centre line", WO_Portrait, {down({100, 100}), tick()}, -1.0f, 0.0f},
        {"upside down, right of the centre", WO_PortraitUpsideDown, {down({150, 100}), tick()}, -1.0f, 0.0f},
        {"landscape, below the centre", WO_Landscape, {down({100, 150}), tick()}, -1.0f, 0.0f},
        {"landscape other, below the centre", WO_LandscapeOther, {down({100, 150}), tick()}, 1.0f, 0.0f},
        {"two fingers spreading",
         WO_Portrait,
         {down({150, 100}, 0), down({50, 100}, 1), move({30, 100}, 1), tick()},
         1.0f,
         20.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Widget_ClassicControls pad(0, {100, 100}, {200, 200});
        pad.mOrientation = c.orientation;
        FingerScript script(pad);
        const auto reports = script.run(c.steps);
        // Holds for the case without a finger too: the pad reports on an update even when there is
        // nothing to report but zeros.
        ASSERT_TRUE(reports.back().fired);
        EXPECT_FLOAT_EQ(reports.back().result.valFloat1, c.side);
        EXPECT_FLOAT_EQ(reports.back().result.valFloat2, c.spread);
    }
}

TEST(FingerCatcher, KeepsLostFingersUntilTheOwnerHandlesThem)
{
    Widget_FingerCatcher catcher(17, {160, 240}, {320, 480});
    FingerScript script(catcher);
    auto reports = script.run({down({10, 10}, 1), down({20, 20}, 2), down({30, 30}, 3), tick()});
    EXPECT_EQ(reports[0].result.valInt1, 3);
    EXPECT_EQ(reports[0].result.valInt2, 0);

    // Finger 2 moves out of the held count and into the lost count. Two ticks show that an update
    // does not use up a lost finger: it is still counted in the second one.
    reports = script.run({move({25, 26}, 2), up({27, 28}, 2), tick(), tick()});
    for (const Report& r : reports)
    {
        EXPECT_EQ(r.result.valInt1, 2);
        EXPECT_EQ(r.result.valInt2, 1);
    }
    // The position kept is that of the lift, not of the last move at (25, 26). An id that was
    // never lost gives (0, 0).
    EXPECT_EQ(catcher.getLostFingerPosition(2), Vector2(27, 28));
    EXPECT_EQ(catcher.getLostFingerPosition(99), Vector2(0, 0));
    catcher.lostFingerHandled(2);
    catcher.lostFingerHandled(2); // nothing left to remove
    reports = script.run({tick()});
    EXPECT_EQ(reports[0].result.valInt2, 0);
    // Finger 1 has been held through four updates, but the script sent it neither a stay nor a
    // move, and its count is still 0.
    EXPECT_EQ(catcher.mCaughtFingers.at(1).updatesHeld, 0);
}

TEST(Group, MovesMembersTogetherAndRecoloursByKind)
{
    Widget_Group group(16, {100, 50}, {10, 10});
    Widget_Label label(10, {120, 50}, {40, 20});
    Widget_PushButton button(11, {80, 60}, {40, 20});
    group.addWidget(&label);
    group.addWidget(&button);

    // The members shift by the group's own change, (-100, -50): the label goes from (120, 50) to
    // (20, 0) and the button from (80, 60) to (-20, 10).
    group.setLocalPosition(Vector2(0, 0));
    EXPECT_EQ(label.getLocalPosition(), Vector2(20, 0));
    EXPECT_EQ(button.getLocalPosition(), Vector2(-20, 10));

    // The cast selects the setter of the base class, which leaves the members where they are;
    // calling through the group's own type is what moves them.
    static_cast<Widget&>(group).setLocalPosition(Vector2(50, 50)); // the node alone
    EXPECT_EQ(label.getLocalPosition(), Vector2(20, 0));

    group.setColor(Color::Red);
    EXPECT_EQ(label.mTextColor, Color::Red);
    EXPECT_EQ(label.mBGColor, Color::White); // no background texture
    EXPECT_EQ(button.mNormalColor, Color::Red);
    EXPECT_EQ(button.mTextColor, Color::Red);

    EXPECT_EQ(group.getWidget(10), &label);
    EXPECT_EQ(group.getWidget(12), nullptr);
    // The label still exists here; the call just makes the group drop its pointer, after which a
    // lookup by id finds nothing.
    group.widgetDestroyed(&label);
    EXPECT_EQ(group.getWidget(10), nullptr);
}

} // namespace

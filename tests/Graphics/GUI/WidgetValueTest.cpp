/*
 * Checks three widgets that hold a value: a slider, a progress bar and a colour picker. Slider and
 * picker get their input from FingerScript, whose reports show what update returned at each tick,
 * while the progress bar is set through updateValue and updated directly. Many cases write widget
 * fields by hand and then call the matching recalculation, such as _updateStepCount or
 * _setupColorSwatches, before reading results. Clamping, empty ranges and impossible grid sizes
 * are covered along with normal use.
 */
#include "Graphics/GUI/Widget_ColorPicker.h"
#include "Graphics/GUI/Widget_ProgressBar.h"
#include "Graphics/GUI/Widget_Slider.h"
#include "WidgetFingerScript.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace Kestovar;
using namespace Kestovar::Testing;

namespace
{

// A portrait slider centred at (160, 100): track 200 long from x 60 to 260.
Widget_Slider makeSlider(float step)
{
    // The track is the widget width less the handle width, 220 - 20 = 200, because the handle's
    // centre can only come within half a handle of either end.
    Widget_Slider slider(9, {160, 100}, {220, 40});
    slider.setHandleSize({20, 40});
    slider.mSlideStep = step;
    return slider;
}

// A finger put down away from the handle pulls it there: x 120 gives (120 - 60) / 200 = 0.3. One
// put down on the handle keeps its distance, so moving from 65 to 85 adds 20 / 200 = 0.1 without a
// jump to the finger.
TEST(Slider, FingerScripts)
{
    struct Case
    {
        const char* name;
        float step;
        std::vector<Step> steps;
        // The raw position on the track, before it is cut to the step: 0.3 stays 0.3 here while
        // the value becomes 0.25.
        float fraction;
        float value;
        float displayed;
    };
    const Case cases[] = {
        {"grabbed away from the handle, cut to the step", 0.25f, {down({120, 100}), tick()}, 0.3f, 0.25f, 0.25f},
        {"grabbed on the handle moves by the finger's motion",
         0.001f,
         {down({65, 100}), move({85, 100}), tick()},
         0.1f,
         0.1f,
         0.1f},
        {"dragged past the far end", 0.25f, {down({120, 100}), move({1000, 100}), tick()}, 1.0f, 1.0f, 1.0f},
        {"dragged past the near end", 0.25f, {down({120, 100}), move({-500, 100}), tick()}, 0.0f, 0.0f, 0.0f},
        {"follows a finger that slid off", 0.001f, {down({120, 100}), leave({210, 300}), tick()}, 0.75f, 0.75f, 0.75f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Widget_Slider slider = makeSlider(c.step);
        FingerScript script(slider);
        const auto reports = script.run(c.steps);
        // Values are cut toward zero, so float rounding may lose one step.
        const float oneStep = c.step + 1e-5f;
        EXPECT_NEAR(slider.mFraction, c.fraction, 1e-5f);
        EXPECT_NEAR(slider.getValue(), c.value, oneStep);
        // Cutting can only lower the value, so the upper bound needs no room for a whole step.
        EXPECT_LE(slider.getValue(), c.value + 1e-5f);
        EXPECT_NEAR(slider.getDisplayedFraction(), c.displayed, oneStep);
        ASSERT_TRUE(reports.back().fired);
        EXPECT_FLOAT_EQ(reports.back().result.valFloat1, slider.getValue());
    }
}

TEST(Slider, DisabledRefusesNewFingersAndReportsOncePerMove)
{
    Widget_Slider slider = makeSlider(0.25f);
    slider.setEnabled(false);
    FingerScript script(slider);
    std::vector<bool> accepted;
    // The second argument collects whether the widget took the finger when it was put down.
    const auto reports = script.run({down({120, 100}), tick()}, &accepted);
    EXPECT_FALSE(accepted[0]);
    EXPECT_FALSE(reports[0].fired);

    slider.setEnabled(true);
    // The first tick reports the new value. The finger has not moved by the second, so nothing is
    // reported again.
    const auto moved = script.run({down({120, 100}, 1), tick(), tick()});
    EXPECT_TRUE(moved[0].fired);
    EXPECT_FALSE(moved[1].fired);
}

// The mark count is range / step, such as 10 / 1 = 10. A step of 0 or a reversed range gives no
// marks, and 1e9 / 1e-9 would be 1e18, far beyond an int, so the count stops at 1000.
TEST(Slider, StepMarksFollowTheRangeAndStep)
{
    struct Case
    {
        float minValue, maxValue, step;
        int marks;
    };
    const Case cases[] = {
        {0, 1, 0.001f, 1000}, {0, 1, 0.25f, 4}, {0, 10, 1, 10}, {0, 1, 0, 0}, {1, 0, 0.25f, 0}, {0, 1e9f, 1e-9f, 1000},
    };
    for (const Case& c : cases)
    {
        Widget_Slider slider(9, {0, 0}, {100, 10});
        slider.mMinValue = c.minValue;
        slider.mMaxValue = c.maxValue;
        slider.mSlideStep = c.step;
        slider._updateStepCount();
        EXPECT_EQ(slider.mStepCount, c.marks) << c.minValue << ".." << c.maxValue << " by " << c.step;
    }
    Widget_Slider fresh(9, {0, 0}, {100, 10});
    // A new slider must have its marks without a call to _updateStepCount.
    EXPECT_EQ(fresh.mStepCount, 1000);
}

// Paddings are fractions of the bar and the value fills what they leave. With 0.1 on both sides
// and value 0.5 the fill is 0.5 x 0.8 = 0.4 wide. It starts at -0.5 + 0.1 = -0.4 from the centre,
// so its own centre is at -0.2.
TEST(ProgressBar, FillGrowsFromTheLeftInsideItsPaddings)
{
    struct Case
    {
        const char* name;
        float left, right, top, bottom;
        float value;
        Vector2 fillSize;  // as fractions of the bar
        float centreShift; // fill centre - bar centre, as a fraction of the width
        float reported;
    };
    const Case cases[] = {
        {"even paddings, half full", 0.1f, 0.1f, 0.1f, 0.1f, 0.5f, {0.4f, 0.8f}, -0.2f, 0.5f},
        {"left padding only, full", 0.2f, 0.0f, 0.0f, 0.0f, 1.0f, {0.8f, 1.0f}, 0.1f, 1.0f},
        {"over full", 0.0f, 0.0f, 0.0f, 0.0f, 1.5f, {1.0f, 1.0f}, 0.0f, 1.0f},
        {"below empty", 0.0f, 0.0f, 0.0f, 0.0f, -1.0f, {0.0f, 1.0f}, -0.5f, 0.0f},
        {"not a number", 0.0f, 0.0f, 0.0f, 0.0f, std::numeric_limits<float>::quiet_NaN(), {0.0f, 1.0f}, -0.5f, 0.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Widget_ProgressBar bar(11, {160, 100}, {200, 40});
        bar.setPadding(c.left, c.right, c.top, c.bottom);
        // Values outside 0 to 1 are clamped, and not-a-number counts as empty, so it cannot spread
        // into sizes and offsets.
        bar.updateValue(c.value);
        const Vector2 fill = Vector2(200 * bar.mValue, 40) * bar.mFillFactor;
        EXPECT_NEAR(fill.x, c.fillSize.x * 200, 1e-4f);
        EXPECT_NEAR(fill.y, c.fillSize.y * 40, 1e-4f);
        EXPECT_NEAR((bar.mValueOffset + bar.mPaddingOffset).x, c.centreShift * 200, 1e-4f);
        Widget::WidgetActionRet result;
        ASSERT_TRUE(bar.update(0.1f, result));
        EXPECT_FLOAT_EQ(result.valFloat1, c.reported);
        // A changed value is reported by one update only; the next has nothing new to tell.
        EXPECT_FALSE(bar.update(0.1f, result));
    }
}

// The last column is a grey ramp and the other four share the hue circle in steps of 360 / 4 = 90
// degrees, so column 3 has hue 270. With an edge amount of 1 the top row is pure white, the bottom
// row black and the middle row the pure hue.
TEST(ColorPicker, SwatchesRunFromPaleThroughPureToDark)
{
    Widget_ColorPicker picker(4, {100, 100}, {100, 60});
    picker.mColumnCount = 5;
    picker.mRowCount = 3;
    picker.mEdgeAmount = 1.0f;
    picker._setupColorSwatches();
    ASSERT_EQ(picker.mColors.size(), 15u);
    EXPECT_EQ(picker.getColor(0, 1), Color(255, 0, 0, 255)); // hue 0
    const Color violet = picker.getColor(3, 1);              // hue 270
    EXPECT_EQ(violet.b, 255);
    EXPECT_EQ(violet.g, 0);
    // Half of 255 is 127.5, so either way of rounding is accepted.
    EXPECT_NEAR(violet.r, 127, 1);
    EXPECT_EQ(picker.getColor(4, 0), Color(255, 255, 255, 255)); // grey ramp
    EXPECT_NEAR(picker.getColor(4, 1).r, 127, 1);
    EXPECT_EQ(picker.getColor(4, 2), Color(0, 0, 0, 255));
    for (int column = 0; column < 4; ++column)
    {
        EXPECT_EQ(picker.getColor(column, 0), Color(255, 255, 255, 255)) << column;
        EXPECT_EQ(picker.getColor(column, 2), Color(0, 0, 0, 255)) << column;
    }
    EXPECT_EQ(picker.mSwatchSize, Vector2(20, 20));
}

TEST(ColorPicker, DegenerateGridsNeitherDivideByZeroNorOverrun)
{
    struct Case
    {
        int columns, rows;
        std::size_t swatches;
    };
    // One column or row leaves no distance to spread colours over. For -1 x -1 the product is a
    // plausible 1, so the signs have to be checked one by one, and 100000 x 100000 is more than a
    // 32-bit int can hold. Both give an empty grid.
    const Case cases[] = {{1, 1, 1}, {1, 3, 3}, {4, 1, 4}, {0, 3, 0}, {-1, -1, 0}, {100000, 100000, 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.columns << " x " << c.rows);
        Widget_ColorPicker picker(4, {100, 100}, {100, 60});
        picker.mColumnCount = c.columns;
        picker.mRowCount = c.rows;
        picker.mEdgeAmount = 1.0f;
        picker._setupColorSwatches();
        EXPECT_EQ(picker.mColors.size(), c.swatches);
        FingerScript script(picker);
        // The picker covers x 50 to 150 and y 70 to 130, so this touch lies inside it and would
        // hit a swatch in any grid that has some.
        const auto reports = script.run({down({60, 75}), tick()});
        EXPECT_EQ(reports[0].fired, c.swatches > 0);
    }
}

// With mFireOnUp set, touches and moves report a selection, valBool false, and the lift reports
// the choice. Without it, touches and moves are already choices and the lift adds nothing. The
// move from x 60 to 61 stays in one swatch and still reports.
TEST(ColorPicker, FireOnUpReportsMovesAsSelectionAndTheLiftAsChoice)
{
    struct Case
    {
        const char* name;
        bool fireOnUp;
        std::vector<int> events; // -1 nothing, 0 selection, 1 choice
    };
    const Case cases[] = {
        {"fire on up", true, {0, 0, 0, 1}},
        {"fire at once", false, {1, 1, 1, -1}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Widget_ColorPicker picker(4, {100, 100}, {100, 60});
        picker.mColumnCount = 5;
        picker.mRowCount = 3;
        picker._setupColorSwatches();
        picker.mFireOnUp = c.fireOnUp;
        FingerScript script(picker);
        const auto reports = script.run(
            {down({60, 80}), tick(), move({61, 80}), tick(), move({130, 125}), tick(), up({130, 125}), tick()});
        ASSERT_EQ(reports.size(), 4u);
        for (std::size_t i = 0; i < 4; ++i)
        {
            const int got = reports[i].fired ? (reports[i].result.valBool ? 1 : 0) : -1;
            EXPECT_EQ(got, c.events[i]) << "update " << i;
        }
        // The last touch point gives column (130 - 50) / 20 = 4 and row (125 - 70) / 20 = 2.75,
        // cut to 2.
        EXPECT_EQ(picker.mSelectedColumn, 4);
        EXPECT_EQ(picker.mSelectedRow, 2);
    }
}

} // namespace

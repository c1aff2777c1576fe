/*
 * Plays scripted finger gestures and timed updates against the knob, number wheel and slide wheel
 * widgets, and checks what they report and where they come to rest. A FingerScript drives one
 * widget; run gives back reports numbered by tick from 0, and a finger left down is still down in
 * the next run of the same script. Some tests set fields such as mOffset and mVelocity directly,
 * to start in mid-motion without a gesture.
 */
#include "Graphics/GUI/Widget_NumberSpinner.h"
#include "Graphics/GUI/Widget_Spinner.h"
#include "WidgetFingerScript.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Kestovar;
using namespace Kestovar::Testing;

namespace
{

TEST(Spinner, TurnsByTheFingersAngleAtMostAQuarterPerStep)
{
    // The circle has radius 50 around (100, 100): the first touch, 60 from the centre, misses it,
    // and the later one, 40 away, lands.
    Widget_Spinner spinner(3, {100, 100}, {100, 100});
    FingerScript script(spinner);
    std::vector<bool> accepted;
    script.run({down({100, 160}, 7)}, &accepted);
    EXPECT_FALSE(accepted[0]); // outside the knob's circle

    const auto reports = script.run({down({140, 100}), move({100, 140}), tick(), move({60, 100}), tick()});
    ASSERT_TRUE(reports[0].fired);
    EXPECT_NEAR(reports[0].result.valFloat1, 90.0f, 1e-3f);
    EXPECT_NEAR(reports[0].result.valFloat2, 180.0f, 1e-2f);
    EXPECT_NEAR(reports[1].result.valFloat1, 180.0f, 1e-3f);

    // The finger is still held at (60, 100), so two more quarter turns bring 180 to 360, which is
    // not wrapped back to 0.
    script.run({move({100, 60}), move({140, 100})});
    EXPECT_NEAR(spinner.mTotalAngle, 360.0f, 1e-3f);
    script.run({move({60, 100})}); // half a turn in one step counts as a quarter
    // Opposite points leave the direction of the turn open, so the sign is not checked.
    EXPECT_NEAR(std::fabs(spinner.mTotalAngle - 360.0f), 90.0f, 1e-3f);
}

TEST(Spinner, CoastsSilentlyAfterRelease)
{
    Widget_Spinner spinner(3, {100, 100}, {100, 100});
    spinner.mVelocity = 200.0f;
    FingerScript script(spinner);
    const auto reports = script.run({tick(0.1f)});
    EXPECT_FALSE(reports[0].fired);
    EXPECT_NEAR(spinner.mTotalAngle, 200.0f * 0.95f * 0.1f, 1e-4f);
}

// Cells 60 high: 360 high, six visible cells, no padding.
Widget_NumberSpinner makeWheel()
{
    return Widget_NumberSpinner(18, {30, 180}, {60, 360});
}

TEST(NumberSpinner, DragsBringNeighbouringEntriesToTheCentre)
{
    struct Case
    {
        const char* name;
        int startIndex;
        float cells; // drag down, in cell heights, within one update
        int value;
        float offsetCells;
    };
    // Dragging down lowers the index, one step once the offset passes half a cell, and each step
    // takes a whole cell off the offset: 1.6 cells from index 5 gives index 3 and 1.6 - 2 = -0.4.
    // With 100 entries, 300.2 cells is three full rounds and 0.2 over.
    const Case cases[] = {
        {"0.6 cells", 5, 0.6f, 4, -0.4f},
        {"1.2 cells", 5, 1.2f, 4, 0.2f},
        {"1.6 cells", 5, 1.6f, 3, -0.4f},
        {"0.6 cells up", 5, -0.6f, 6, 0.4f},
        {"before the first entry wraps to the last", 0, 0.6f, 99, -0.4f},
        {"past the last entry wraps to the blank", 99, -0.6f, -1, 0.4f},
        {"many times round", 5, 100.0f * 3 + 0.2f, 5, 0.2f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Widget_NumberSpinner wheel = makeWheel();
        wheel.mIndex = c.startIndex;
        FingerScript script(wheel);
        const auto reports = script.run({down({30, 100}), move({30, 100 + 60 * c.cells}), tick(0.1f)});
        EXPECT_EQ(wheel.getValue(), c.value);
        EXPECT_NEAR(wheel.mOffset, c.offsetCells * 60, 1e-2f);
        // A report needs a changed value, not just movement: three full rounds end on the starting
        // entry and stay silent.
        EXPECT_EQ(reports[0].fired, c.value != wheel.mItems[static_cast<std::size_t>(c.startIndex)]);
        if (reports[0].fired)
        {
            EXPECT_EQ(reports[0].result.valInt1, c.value);
        }
    }
}

TEST(NumberSpinner, DefaultEntriesAndWhatEachShows)
{
    Widget_NumberSpinner wheel = makeWheel();
    ASSERT_EQ(wheel.mItems.size(), 100u);
    EXPECT_EQ(wheel.getValue(), -1);
    EXPECT_EQ(wheel.mItems[1], 1);
    EXPECT_EQ(wheel.mItems[99], 99);

    const std::pair<int, const char*> texts[] = {
        {-1, ""},  {0, "0"}, {1, "1"}, {99, "99"}, {1234, "1234"}, {100000, "100000"}, {2147483647, "2147483647"},
        {-5, "-5"}};
    for (const auto& [value, text] : texts)
    {
        EXPECT_EQ(Widget_NumberSpinner::entryText(value), text) << value;
    }
}

TEST(NumberSpinner, SetRangeKeepsTheIndexInsideTheEntries)
{
    struct Case
    {
        int index;
        int minValue, maxValue;
        bool blank;
        std::size_t entries;
        int value;
    };
    // Index 50 is pulled back to the last of ten entries, index 9, value 10. A minimum above the
    // maximum yields no numbers, so the list is empty or holds the blank alone; both read as -1.
    const Case cases[] = {
        {50, 1, 10, false, 10, 10},
        {3, 1, 10, true, 11, 3},
        {7, 5, 1, false, 0, -1},
        {7, 5, 1, true, 1, -1},
    };
    for (const Case& c : cases)
    {
        Widget_NumberSpinner wheel = makeWheel();
        wheel.mIndex = c.index;
        wheel.setRange(c.minValue, c.maxValue, c.blank);
        EXPECT_EQ(wheel.mItems.size(), c.entries);
        EXPECT_EQ(wheel.getValue(), c.value);
        Widget::WidgetActionRet result;
        wheel.mOffset = 100.0f;
        wheel.update(0.1f, result); // no entries, or a wrap within them
        EXPECT_TRUE(wheel.mItems.empty() || wheel.mIndex < static_cast<int>(wheel.mItems.size()));
    }
}

TEST(NumberSpinner, FreeWheelSettlesWithoutReporting)
{
    Widget_NumberSpinner wheel = makeWheel();
    wheel.mOffset = 10.0f;
    wheel.mVelocity = 10.0f; // below the 20 points per second that stop it
    FingerScript script(wheel);
    const auto reports = script.run({tick(0.1f), tick(0.1f)});
    EXPECT_FALSE(reports[0].fired);
    EXPECT_FLOAT_EQ(wheel.mVelocity, 0.0f);
    // The first tick adds 10 x 0.95 x 0.1 = 0.95 and stops the wheel; each tick then keeps 0.8 of
    // the offset: 10.95, 8.76, 7.008.
    EXPECT_NEAR(wheel.mOffset, (10.0f + 0.95f) * 0.8f * 0.8f, 1e-4f);

    wheel.mVisibleCells = 0.0f; // degenerate: no division by zero, no endless loop
    wheel.mOffset = 1e30f;
    script.run({tick(0.0f)});
    EXPECT_TRUE(std::isfinite(wheel.mOffset));
}

TEST(SlideWheel, ReportsWhileHeldAndCoastsAfter)
{
    Widget_SlideWheel wheel(13, {50, 50}, {100, 100});
    FingerScript script(wheel);
    const auto reports = script.run({down({50, 50}), move({50, 60}), tick(0.5f), up({50, 60}), tick(0.5f)});
    ASSERT_TRUE(reports[0].fired);
    EXPECT_FLOAT_EQ(reports[0].result.valFloat1, 10.0f);
    EXPECT_FLOAT_EQ(reports[0].result.valFloat2, 16.0f); // (10 / 0.5) x 0.8
    EXPECT_FALSE(reports[1].fired);
    // Coasting starts from the last reported speed, damped before it is applied: 10 + 7.6 = 17.6.
    EXPECT_FLOAT_EQ(wheel.mOffset, 10.0f + 16.0f * 0.95f * 0.5f);
}

} // namespace

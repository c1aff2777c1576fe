/*
 * Compares evaluate() and the lookup methods of linear, Hermite, Bezier and tweened curves with
 * values worked out by hand. A test adds keys in rising position, because a key that does not come
 * later than the last one is refused, and may then set the loop types that decide what happens
 * outside the key range. Linear curves get computeTangents() after their last key, and linear
 * extrapolation then follows those slopes.
 */
#include "Math/BezierCurve.h"
#include "Math/HermiteCurve.h"
#include "Math/LinearCurve.h"
#include "Math/TweenedLinearCurve.h"
#include "Utilities/Logger.h"
#include "support/engine/QuietLogs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace Kestovar;

namespace
{

class CurveTest : public Kestovar::Testing::QuietLogs
{
protected:
    // Keys (0, 0) and (1, 10) with tangents from the slope.
    static LinearCurve ramp(int pre, int post)
    {
        LinearCurve c;
        c.addCurveKey(CurveKey(0.0f, 0.0f));
        c.addCurveKey(CurveKey(1.0f, 10.0f));
        // Has to follow the last addCurveKey, since the slopes come from neighbouring keys; here
        // tangentOut of the last key becomes 10, which the Linear post loop needs for 10 + 10 *
        // 0.5 = 15.
        c.computeTangents();
        c.setPreLoop(pre);
        c.setPostLoop(post);
        return c;
    }
};

TEST_F(CurveTest, LoopTypesOutsideTheKeyRange)
{
    struct Case
    {
        int pre;
        int post;
        float x;
        float expected;
    };
    // With a range of 1, x = 1.25 is cycle 1 with 0.25 left over. Cycle gives 2.5, CycleOffset
    // adds one rise of 10 for 12.5, and Oscillate reads odd cycles backwards, at 0.75, for 7.5.
    // Below the range, -0.75 is cycle -1 with 0.25 left, so CycleOffset gives 2.5 - 10 = -7.5.
    const Case cases[] = {
        // After the last key.
        {CLT_Constant, CLT_Constant, 1.25f, 10.0f},
        {CLT_Constant, CLT_Cycle, 1.25f, 2.5f},
        {CLT_Constant, CLT_CycleOffset, 1.25f, 12.5f},
        {CLT_Constant, CLT_Oscillate, 1.25f, 7.5f},
        {CLT_Constant, CLT_Oscillate, 2.25f, 2.5f},
        {CLT_Constant, CLT_CycleOffset, 3.5f, 35.0f},
        {CLT_Constant, CLT_Linear, 1.5f, 15.0f},
        // Before the first key: an exact whole range back is cycle -2.
        {CLT_Cycle, CLT_Constant, -1.0f, 10.0f},
        {CLT_Cycle, CLT_Constant, -0.75f, 2.5f},
        {CLT_CycleOffset, CLT_Constant, -0.75f, -7.5f},
        {CLT_Oscillate, CLT_Constant, -0.25f, 2.5f},
        {CLT_Constant, CLT_Constant, -3.0f, 0.0f},
        // A linear curve's pre-loop line mirrors its first slope.
        {CLT_Linear, CLT_Constant, -0.5f, 5.0f},
        // Inside the range the loop types do not matter.
        {CLT_Cycle, CLT_Oscillate, 0.0f, 0.0f},
        {CLT_Cycle, CLT_Oscillate, 1.0f, 10.0f},
        {CLT_Cycle, CLT_Oscillate, 0.3f, 3.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "pre " << c.pre << " post " << c.post << " x " << c.x);
        const LinearCurve curve = ramp(c.pre, c.post);
        EXPECT_NEAR(curve.evaluate(c.x), c.expected, 1e-4f);
    }
}

TEST_F(CurveTest, CalcCycleRoundsBelowZeroOneFurther)
{
    const LinearCurve curve = ramp(CLT_Cycle, CLT_Cycle);
    struct Case
    {
        float x;
        float cycle;
    };
    // These results match truncation followed by one step down for negative x: -0.5 goes to 0 and
    // then -1, but -1.0 goes to -1 and then -2, where floor would stay at -1.
    const Case cases[] = {{0.5f, 0.0f}, {1.0f, 1.0f}, {2.7f, 2.0f}, {-0.5f, -1.0f}, {-1.0f, -2.0f}, {-1.5f, -2.0f}};
    for (const Case& c : cases)
    {
        EXPECT_EQ(curve.calcCycle(c.x), c.cycle) << c.x;
    }
}

TEST_F(CurveTest, EmptyAndSingleKeyCurves)
{
    LinearCurve empty;
    // A cycling loop over no keys has a range of 0 to wrap by, so the answer has to come before
    // any division by it.
    empty.setPostLoop(CLT_Cycle);
    EXPECT_EQ(empty.evaluate(-4.0f), 0.0f);
    EXPECT_EQ(empty.evaluate(3.0f), 0.0f);
    EXPECT_EQ(empty.getLastTime(), 0.0f);
    // Ranges of a curve without keys are empty instead of reading a missing key.
    EXPECT_EQ(empty.getMinMaxKeyValue().min, 0.0f);
    EXPECT_EQ(empty.getMinMaxNonTimeValue().max, 0.0f);
    EXPECT_EQ(empty.getMinMaxKeyPosition().max, 0.0f);

    HermiteCurve one;
    // Tangents of 1 would show if the Linear loop extended the line: x = 9 would give 7 + 7 = 14
    // instead of 7.
    one.addCurveKey(CurveKey(2.0f, 7.0f, 1.0f, 1.0f));
    for (int loop : {CLT_Constant, CLT_Cycle, CLT_CycleOffset, CLT_Oscillate, CLT_Linear})
    {
        one.setPreLoop(loop);
        one.setPostLoop(loop);
        for (float x : {-5.0f, 2.0f, 9.0f})
        {
            EXPECT_EQ(one.evaluate(x), 7.0f) << loop << " " << x;
        }
    }
    EXPECT_EQ(one.getLastTime(), 2.0f);
    EXPECT_EQ(one.getTimeRange(), 0.0f);
    EXPECT_TRUE(std::isinf(one.getInverseTimeRange()));
}

TEST_F(CurveTest, KeysOutOfOrderAreRefused)
{
    LinearCurve c;
    EXPECT_TRUE(c.addCurveKey(CurveKey(0.0f, 1.0f)));
    EXPECT_TRUE(c.addCurveKey(CurveKey(2.0f, 3.0f)));
    EXPECT_FALSE(c.addCurveKey(CurveKey(2.0f, 9.0f)));
    EXPECT_FALSE(c.addCurveKey(CurveKey(1.0f, 9.0f)));
    // NaN compares false with everything, so it is caught only by a test that asks for a greater
    // position, not by one that looks for a smaller or equal one.
    EXPECT_FALSE(c.addCurveKey(CurveKey(std::numeric_limits<float>::quiet_NaN(), 9.0f)));
    ASSERT_EQ(c.getKeyCount(), 2u);
    EXPECT_EQ(c.getKeys()[1].value, 3.0f);
    EXPECT_EQ(c.getTimeRange(), 2.0f);
    EXPECT_EQ(c.getInverseTimeRange(), 0.5f);
}

TEST_F(CurveTest, HermiteSegmentsAndSteps)
{
    HermiteCurve c;
    c.addCurveKey(CurveKey(0.0f, 0.0f, 0.0f, 0.0f));
    // The left key's continuity rules a segment, so this step affects 1 to 2 while 0 to 1 still
    // eases.
    c.addCurveKey(CurveKey(1.0f, 1.0f, 0.0f, 0.0f, CC_Step));
    c.addCurveKey(CurveKey(2.0f, 5.0f, 0.0f, 0.0f));
    // Smooth ease with flat tangents: 3t^2 - 2t^3.
    EXPECT_NEAR(c.evaluate(0.5f), 0.5f, 1e-6f);
    EXPECT_NEAR(c.evaluate(0.25f), 0.15625f, 1e-6f);
    // The step key holds its value to the next key, which it gives exactly there.
    EXPECT_EQ(c.evaluate(1.0f), 1.0f);
    EXPECT_EQ(c.evaluate(1.999f), 1.0f);
    EXPECT_EQ(c.evaluate(2.0f), 5.0f);

    // Tangents shape the segment: value 0 at both ends, l.tangentOut 2 and
    // r.tangentIn 1 give 2 * 0.125 + 1 * (-0.125) half way.
    const CurveKey l(0.0f, 0.0f, 0.0f, 2.0f);
    const CurveKey r(1.0f, 0.0f, 1.0f, 0.0f);
    EXPECT_NEAR(HermiteCurve::Hermite(l, r, 0.5f), 0.125f, 1e-6f);
}

TEST_F(CurveTest, BezierWithThirdPointHandlesIsLinearWhateverTheHandleX)
{
    // Handle heights at one and two thirds of the rise, 5 and 8 between 2 and 11, make the cubic a
    // straight line. The parameter is x's share of the segment, so hx must not matter: x = 1 gives
    // t = 0.25 and 4.25.
    const float handleXs[] = {0.0f, 0.2f, 5.0f, -3.0f};
    for (float hx : handleXs)
    {
        BezierCurve c;
        CurveKey a(0.0f, 2.0f);
        a.setHandles(0.0f, 0.0f, hx, 2.0f + 9.0f / 3.0f);
        CurveKey b(4.0f, 11.0f);
        b.setHandles(-hx, 2.0f + 2.0f * 9.0f / 3.0f, 0.0f, 0.0f);
        c.addCurveKey(a);
        c.addCurveKey(b);
        for (float x : {0.0f, 1.0f, 2.0f, 3.0f, 4.0f})
        {
            EXPECT_NEAR(c.evaluate(x), 2.0f + 9.0f * x / 4.0f, 1e-4f) << hx << " " << x;
        }
    }
}

TEST_F(CurveTest, BezierHandlesShapeTheValueAtTheSegmentParameter)
{
    BezierCurve c;
    CurveKey a(0.0f, 0.0f);
    a.setHandles(0.0f, 0.0f, 0.1f, 10.0f);
    CurveKey b(2.0f, 0.0f);
    b.setHandles(1.9f, 10.0f, 0.0f, 0.0f);
    c.addCurveKey(a);
    c.addCurveKey(b);
    // t = 0.5: 3 * 0.125 * 10 + 3 * 0.125 * 10.
    EXPECT_NEAR(c.evaluate(1.0f), 7.5f, 1e-5f);
    // Both key values are 0, so the maximum of 10 shows that handle heights count towards the
    // range.
    const CompressionRecord r = c.getMinMaxNonTimeValue();
    EXPECT_EQ(r.min, 0.0f);
    EXPECT_EQ(r.max, 10.0f);
}

TEST_F(CurveTest, TweenedSegmentsUseTheLeftKeysEasing)
{
    TweenedLinearCurve c;
    ASSERT_TRUE(c.addTweenedKey(CurveKey(0.0f, 1.0f), &Tweens::quadraticEaseIn));
    ASSERT_TRUE(c.addTweenedKey(CurveKey(4.0f, 9.0f), &Tweens::linearTween));
    ASSERT_TRUE(c.addTweenedKey(CurveKey(6.0f, 5.0f), &Tweens::cubicEaseOut));
    EXPECT_FALSE(c.addTweenedKey(CurveKey(5.0f, 0.0f), &Tweens::cubicEaseOut));
    ASSERT_EQ(c.getEasingFunctions().size(), 3u);
    ASSERT_EQ(c.getDurations().size(), 3u);
    EXPECT_EQ(c.getDurations()[0].change, 8.0f);
    EXPECT_EQ(c.getDurations()[1].duration, 2.0f);
    // No key follows the last one, so its change is 0; a duration of 1 keeps the easing's division
    // defined.
    EXPECT_EQ(c.getDurations()[2].change, 0.0f);
    EXPECT_EQ(c.getDurations()[2].duration, 1.0f);

    EXPECT_NEAR(c.evaluate(2.0f), 3.0f, 1e-5f); // quadratic in, half way
    EXPECT_NEAR(c.evaluate(4.0f), 9.0f, 1e-5f);
    EXPECT_NEAR(c.evaluate(5.0f), 7.0f, 1e-5f);
    EXPECT_NEAR(c.evaluate(6.0f), 5.0f, 1e-5f);
}

TEST_F(CurveTest, LinearTangentsFollowTheSlopes)
{
    LinearCurve c;
    c.addCurveKey(CurveKey(0.0f, 0.0f));
    c.addCurveKey(CurveKey(2.0f, 4.0f));
    c.addCurveKey(CurveKey(3.0f, 1.0f));
    c.computeTangents();
    const auto& k = c.getKeys();
    // tangentOut is the slope to the next key and tangentIn the negated slope from the previous
    // one; an end key, lacking one neighbour, uses its single segment for both.
    EXPECT_EQ(k[0].tangentOut, 2.0f);
    EXPECT_EQ(k[0].tangentIn, -2.0f);
    EXPECT_EQ(k[1].tangentIn, -2.0f);
    EXPECT_EQ(k[1].tangentOut, -3.0f);
    EXPECT_EQ(k[2].tangentIn, 3.0f);
    EXPECT_EQ(k[2].tangentOut, -3.0f);
    c.setPostLoop(CLT_Linear);
    EXPECT_NEAR(c.evaluate(4.0f), -2.0f, 1e-6f);

    const CompressionRecord nonTime = c.getMinMaxNonTimeValue();
    // The lowest value is 0, so -3 comes from the tangents, which this range covers too.
    EXPECT_EQ(nonTime.min, -3.0f);
    EXPECT_EQ(nonTime.max, 4.0f);
    EXPECT_EQ(c.getMinMaxKeyPosition().max, 3.0f);
}

TEST_F(CurveTest, NamesOfLoopTypesAndContinuity)
{
    struct Case
    {
        const char* text;
        int type;
    };
    // Matching is exact in case and spacing, and an unknown name falls back to 0, Constant.
    const Case cases[] = {{"Constant", 0}, {"Cycle", 1}, {"CycleOffset", 2}, {"Oscillate", 3}, {"Linear", 4},
                          {"cycle", 0},    {"", 0},      {"Cycle ", 0}};
    for (const Case& c : cases)
    {
        EXPECT_EQ(Curve::curveLoopTypeFromString(c.text), c.type) << c.text;
    }
    EXPECT_EQ(CurveKey::curveContinuityFromString("Step"), CC_Step);
    EXPECT_EQ(CurveKey::curveContinuityFromString("step"), CC_Smooth);
    EXPECT_EQ(CurveKey::curveContinuityFromString("Smooth"), CC_Smooth);
}

} // namespace

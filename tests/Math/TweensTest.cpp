/*
 * Checks the easing functions, called with time, start value, change and total duration, and the
 * lookups that find them by type number or by name and direction. The lookups yield plain function
 * pointers, so tests compare addresses. An unknown number or name gives linearTween, so callers do
 * not get null for it.
 */
#include "Math/Tweens.h"

#include <gtest/gtest.h>

using Kestovar::Tweens;

namespace
{

TEST(Tweens, EveryTypeStartsAtBAndEndsAtBPlusC)
{
    const float starts[] = {0.0f, 3.5f, -2.0f};
    const float changes[] = {10.0f, -7.25f};
    for (int type = 0; type < Tweens::TYPE_COUNT; ++type)
    {
        Tweens::EasingFunction f = Tweens::getEasingFunctionForTweenType(type);
        for (float b : starts)
        {
            for (float c : changes)
            {
                SCOPED_TRACE(testing::Message() << "type " << type << " b " << b << " c " << c);
                EXPECT_NEAR(f(0.0f, b, c, 2.0f), b, 1e-5f);
                EXPECT_NEAR(f(2.0f, b, c, 2.0f), b + c, 1e-4f);
            }
        }
    }
}

TEST(Tweens, HalfwayValues)
{
    struct Case
    {
        Tweens::EasingFunction f;
        float expected; // with b = 1, c = 8, d = 4, t = 2
    };
    // Half the time has passed: powers 2 to 5 give 1/4, 1/8, 1/16 and 1/32 of the change, so
    // quadratic ease in gives 1 + 8 * 0.25 = 3. Ease out mirrors that from the end, 9 - 2 = 7, and
    // two-part easings meet in the middle at 5.
    const Case cases[] = {
        {&Tweens::linearTween, 5.0f},        {&Tweens::quadraticEaseIn, 3.0f},    {&Tweens::quadraticEaseOut, 7.0f},
        {&Tweens::quadraticEaseInOut, 5.0f}, {&Tweens::quadraticEaseOutIn, 5.0f}, {&Tweens::cubicEaseInOut, 5.0f},
        {&Tweens::cubicEaseOutIn, 5.0f},     {&Tweens::quarticEaseInOut, 5.0f},   {&Tweens::quarticEaseOutIn, 5.0f},
        {&Tweens::quinticEaseInOut, 5.0f},   {&Tweens::quinticEaseOutIn, 5.0f},   {&Tweens::cubicEaseIn, 2.0f},
        {&Tweens::cubicEaseOut, 8.0f},       {&Tweens::quarticEaseIn, 1.5f},      {&Tweens::quarticEaseOut, 8.5f},
        {&Tweens::quinticEaseIn, 1.25f},     {&Tweens::quinticEaseOut, 8.75f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(Tweens::getTweenTypeForEasingFunction(c.f));
        EXPECT_NEAR(c.f(2.0f, 1.0f, 8.0f, 4.0f), c.expected, 1e-5f);
    }
}

TEST(Tweens, TimesOutsideTheDurationAreNotClamped)
{
    // Progress is 4 / 2 = 2, so 1 + 3 * 2 * 2 = 13; a caller that wants the end value held must
    // limit the time itself.
    EXPECT_FLOAT_EQ(Tweens::quadraticEaseIn(4.0f, 1.0f, 3.0f, 2.0f), 13.0f);
    EXPECT_FLOAT_EQ(Tweens::linearTween(-1.0f, 0.0f, 10.0f, 2.0f), -5.0f);
}

TEST(Tweens, TypeLookupsRoundTripAndFallBackToLinear)
{
    // Holds only if no two types share a function, since the reverse lookup could name just one of
    // them.
    for (int type = 0; type < Tweens::TYPE_COUNT; ++type)
        EXPECT_EQ(Tweens::getTweenTypeForEasingFunction(Tweens::getEasingFunctionForTweenType(type)), type);
    EXPECT_EQ(Tweens::getEasingFunctionForTweenType(17), &Tweens::linearTween);
    EXPECT_EQ(Tweens::getEasingFunctionForTweenType(-1), &Tweens::linearTween);
    EXPECT_EQ(Tweens::getEasingFunctionForTweenType(Tweens::CUBIC_EASE_OUT), &Tweens::cubicEaseOut);
}

TEST(Tweens, NameLookup)
{
    struct Case
    {
        const char* name;
        int direction;
        Tweens::EasingFunction expected;
    };
    // Only the sign of direction counts: negative is ease in, positive ease out, 0 linear. With
    // "dual", negative is in-out and positive out-in. Names match in exact case.
    const Case cases[] = {
        {"cubic", -3, &Tweens::cubicEaseIn},
        {"cubic", 7, &Tweens::cubicEaseOut},
        {"cubic", 0, &Tweens::linearTween},
        {"Cubic", 1, &Tweens::linearTween},
        {"quadratic", 1, &Tweens::quadraticEaseOut},
        {"quintic", -1, &Tweens::quinticEaseIn},
        {"dual quadratic", -1, &Tweens::quadraticEaseInOut},
        {"dual quartic", 1, &Tweens::quarticEaseOutIn},
        {"dual quintic", -2, &Tweens::quinticEaseInOut},
        {"sine", 1, &Tweens::linearTween},
        {"", -1, &Tweens::linearTween},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.name << " " << c.direction);
        EXPECT_EQ(Tweens::getEasingFunctionForString(c.name, c.direction), c.expected);
    }
}

} // namespace

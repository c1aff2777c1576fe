/*
 * Computes easing curves and translates between their functions, their stored type numbers and
 * their names. In each curve t is the elapsed time, b the start value, c the total change and d
 * the duration, which must not be 0. A curve gives b at t = 0 and b + c at t = d, apart from float
 * rounding. Nothing clamps t, so values outside 0 to d extrapolate.
 */
#include "Math/Tweens.h"

#include <cstring>

namespace Kestovar
{

namespace
{

// Powers by repeated multiplication, in single precision, so results match
// on every build.
inline float sq(float x)
{
    return x * x;
}
inline float cube(float x)
{
    return x * x * x;
}
inline float pow4(float x)
{
    return sq(x) * sq(x);
}
inline float pow5(float x)
{
    return x * (sq(x) * sq(x));
}

// Type number n stands at index n - 1, so 3 means quadraticEaseInOut. Curve files store these
// numbers, so reordering the entries would change the easings of existing files.
const Tweens::EasingFunction kTable[16] = {
    &Tweens::quadraticEaseIn, &Tweens::quadraticEaseOut, &Tweens::quadraticEaseInOut, &Tweens::quadraticEaseOutIn,
    &Tweens::cubicEaseIn,     &Tweens::cubicEaseOut,     &Tweens::cubicEaseInOut,     &Tweens::cubicEaseOutIn,
    &Tweens::quarticEaseIn,   &Tweens::quarticEaseOut,   &Tweens::quarticEaseInOut,   &Tweens::quarticEaseOutIn,
    &Tweens::quinticEaseIn,   &Tweens::quinticEaseOut,   &Tweens::quinticEaseInOut,   &Tweens::quinticEaseOutIn,
};

// Pairs a name with the functions for a negative direction (in) and a positive one (out).
struct Family
{
    const char* name;
    Tweens::EasingFunction in;
    Tweens::EasingFunction out;
};

// In the dual rows the in slot holds the in-out curve and the out slot the out-in curve.
const Family kFamilies[] = {
    {"quadratic", &Tweens::quadraticEaseIn, &Tweens::quadraticEaseOut},
    {"cubic", &Tweens::cubicEaseIn, &Tweens::cubicEaseOut},
    {"quartic", &Tweens::quarticEaseIn, &Tweens::quarticEaseOut},
    {"quintic", &Tweens::quinticEaseIn, &Tweens::quinticEaseOut},
    {"dual quadratic", &Tweens::quadraticEaseInOut, &Tweens::quadraticEaseOutIn},
    {"dual cubic", &Tweens::cubicEaseInOut, &Tweens::cubicEaseOutIn},
    {"dual quartic", &Tweens::quarticEaseInOut, &Tweens::quarticEaseOutIn},
    {"dual quintic", &Tweens::quinticEaseInOut, &Tweens::quinticEaseOutIn},
};

} // namespace

float Tweens::linearTween(float t, float b, float c, float d)
{
    return b + (t * c) / d;
}

float Tweens::quadraticEaseIn(float t, float b, float c, float d)
{
    float u = t / d;
    return b + c * sq(u);
}

// Starts fast and slows down: b = 10, c = 8, d = 4 and t = 1 give u = 0.25 and 10 + 2 * 1.75 =
// 13.5, where the ease-in gives 10.5.
float Tweens::quadraticEaseOut(float t, float b, float c, float d)
{
    float u = t / d;
    return b + (u * c) * (2.0f - u);
}

float Tweens::cubicEaseIn(float t, float b, float c, float d)
{
    float u = t / d;
    return b + c * cube(u);
}

// Shifts the ease-in curve so that its flat part lies at the end; u - 1 runs from -1 to 0, and
// adding 1 brings the factor to the range 0 to 1.
float Tweens::cubicEaseOut(float t, float b, float c, float d)
{
    float u = t / d;
    return b + c * (cube(u - 1.0f) + 1.0f);
}

float Tweens::quarticEaseIn(float t, float b, float c, float d)
{
    float u = t / d;
    return b + c * pow4(u);
}

// An even power loses the sign of u - 1, so the term falls from 1 to 0 and has to be subtracted,
// unlike in the cubic and quintic versions.
float Tweens::quarticEaseOut(float t, float b, float c, float d)
{
    float u = t / d;
    return b - c * (pow4(u - 1.0f) - 1.0f);
}

float Tweens::quinticEaseIn(float t, float b, float c, float d)
{
    float u = t / d;
    return b + c * pow5(u);
}

float Tweens::quinticEaseOut(float t, float b, float c, float d)
{
    float u = t / d;
    return b + c * (pow5(u - 1.0f) + 1.0f);
}

// v runs from 0 to 2, and each half covers half of the change. With b = 10, c = 8 and d = 4, t = 1
// gives 11 and t = 3 gives 17; both branches meet at 14 when v is 1.
float Tweens::quadraticEaseInOut(float t, float b, float c, float d)
{
    float v = t / (d * 0.5f);
    float h = c * 0.5f;
    if (v < 1.0f)
        return b + h * sq(v);
    return b - h * ((v - 1.0f) * (v - 3.0f) - 1.0f);
}

float Tweens::quadraticEaseOutIn(float t, float b, float c, float d)
{
    float v = t / (d * 0.5f);
    float h = c * 0.5f;
    if (v < 1.0f)
        return b - h * v * (v - 2.0f);
    return b + h * (sq(v - 1.0f) + 1.0f);
}

float Tweens::cubicEaseInOut(float t, float b, float c, float d)
{
    float v = t / (d * 0.5f);
    float h = c * 0.5f;
    if (v < 1.0f)
        return b + h * cube(v);
    return b + h * (cube(v - 2.0f) + 2.0f);
}

// One formula serves both halves, because an odd power keeps the sign of v - 1: negative before
// the middle, positive after it. With b = 10, c = 8 and d = 4, t = 1 gives 13.5 and t = 3 gives
// 14.5.
float Tweens::cubicEaseOutIn(float t, float b, float c, float d)
{
    float v = t / (d * 0.5f);
    return b + c * 0.5f * (cube(v - 1.0f) + 1.0f);
}

float Tweens::quarticEaseInOut(float t, float b, float c, float d)
{
    float v = t / (d * 0.5f);
    float h = c * 0.5f;
    if (v < 1.0f)
        return b + h * pow4(v);
    return b - h * (pow4(v - 2.0f) - 2.0f);
}

// Unlike the cubic and quintic versions this needs two branches, since the fourth power is
// positive on both sides of the middle.
float Tweens::quarticEaseOutIn(float t, float b, float c, float d)
{
    float v = t / (d * 0.5f);
    float h = c * 0.5f;
    if (v < 1.0f)
        return b - h * (pow4(v - 1.0f) - 1.0f);
    return b + h * (pow4(v - 1.0f) + 1.0f);
}

float Tweens::quinticEaseInOut(float t, float b, float c, float d)
{
    float v = t / (d * 0.5f);
    float h = c * 0.5f;
    if (v < 1.0f)
        return b + h * pow5(v);
    return b + h * (pow5(v - 2.0f) + 2.0f);
}

float Tweens::quinticEaseOutIn(float t, float b, float c, float d)
{
    float v = t / (d * 0.5f);
    return b + c * 0.5f * (pow5(v - 1.0f) + 1.0f);
}

// Numbers outside 1 to 16 fall back to linear, so an unknown type read from a file still yields a
// callable function.
Tweens::EasingFunction Tweens::getEasingFunctionForTweenType(int type)
{
    if (type >= 1 && type <= 16)
        return kTable[type - 1];
    return &linearTween;
}

// The inverse of the lookup above. A function that is not in the table, linearTween and null
// included, reports LINEAR.
int Tweens::getTweenTypeForEasingFunction(EasingFunction function)
{
    for (int i = 0; i < 16; ++i)
    {
        if (kTable[i] == function)
            return i + 1;
    }
    return LINEAR;
}

// Names must match exactly, case included. "dual cubic" with -1 gives cubicEaseInOut; a null or
// unknown name, or a direction of 0, gives linear.
Tweens::EasingFunction Tweens::getEasingFunctionForString(const char* name, int direction)
{
    if (name == nullptr || direction == 0)
        return &linearTween;
    for (const Family& family : kFamilies)
    {
        if (std::strcmp(family.name, name) == 0)
            return direction < 0 ? family.in : family.out;
    }
    return &linearTween;
}

} // namespace Kestovar

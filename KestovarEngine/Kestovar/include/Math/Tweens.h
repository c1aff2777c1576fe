#pragma once

namespace Kestovar
{

// Easing functions of one shape: (t, b, c, d) gives the value at time t of a
// move that starts at b, changes by c in total and lasts d. Every function
// gives b at t = 0 and b + c at t = d; times outside 0..d are not clamped.
class Tweens
{
public:
    using EasingFunction = float (*)(float t, float b, float c, float d);

    // The numbers stored in curve files for each easing function.
    enum Type
    {
        LINEAR = 0,
        QUADRATIC_EASE_IN,
        QUADRATIC_EASE_OUT,
        QUADRATIC_EASE_IN_OUT,
        QUADRATIC_EASE_OUT_IN,
        CUBIC_EASE_IN,
        CUBIC_EASE_OUT,
        CUBIC_EASE_IN_OUT,
        CUBIC_EASE_OUT_IN,
        QUARTIC_EASE_IN,
        QUARTIC_EASE_OUT,
        QUARTIC_EASE_IN_OUT,
        QUARTIC_EASE_OUT_IN,
        QUINTIC_EASE_IN,
        QUINTIC_EASE_OUT,
        QUINTIC_EASE_IN_OUT,
        QUINTIC_EASE_OUT_IN,
        TYPE_COUNT
    };

    static float linearTween(float t, float b, float c, float d);
    static float quadraticEaseIn(float t, float b, float c, float d);
    static float quadraticEaseOut(float t, float b, float c, float d);
    static float quadraticEaseInOut(float t, float b, float c, float d);
    static float quadraticEaseOutIn(float t, float b, float c, float d);
    static float cubicEaseIn(float t, float b, float c, float d);
    static float cubicEaseOut(float t, float b, float c, float d);
    static float cubicEaseInOut(float t, float b, float c, float d);
    static float cubicEaseOutIn(float t, float b, float c, float d);
    static float quarticEaseIn(float t, float b, float c, float d);
    static float quarticEaseOut(float t, float b, float c, float d);
    static float quarticEaseInOut(float t, float b, float c, float d);
    static float quarticEaseOutIn(float t, float b, float c, float d);
    static float quinticEaseIn(float t, float b, float c, float d);
    static float quinticEaseOut(float t, float b, float c, float d);
    static float quinticEaseInOut(float t, float b, float c, float d);
    static float quinticEaseOutIn(float t, float b, float c, float d);

    // Types 1..16 give their function; 0 and anything else give linearTween.
    static EasingFunction getEasingFunctionForTweenType(int type);
    // The type whose function is this very function; 0 for any other.
    static int getTweenTypeForEasingFunction(EasingFunction function);
    // By family name ("cubic", "dual quartic", ...) and the sign of the
    // direction: in for negative, out for positive; linear for 0 or an
    // unknown name.
    static EasingFunction getEasingFunctionForString(const char* name, int direction);
};

} // namespace Kestovar

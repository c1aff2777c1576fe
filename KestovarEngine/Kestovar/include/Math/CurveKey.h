#pragma once

#include <cstdint>
#include <cstring>
#include <string>

namespace Kestovar
{

// How a key joins the segment that follows it.
enum CurveContinuity
{
    CC_Smooth = 0,
    CC_Step = 1,
};

// One key of a curve: six 32-bit words, copied bytewise. Bezier curves keep
// their handles in the last four words: tangentIn/tangentOut hold the left
// handle (x, y), the continuity word and the sixth word the right handle.
struct CurveKey
{
    float position = 0.0f;
    float value = 0.0f;
    float tangentIn = 0.0f;
    float tangentOut = 0.0f;
    int32_t continuity = CC_Smooth;
    uint32_t sixth = 0;

    CurveKey() = default;
    CurveKey(float p, float v, float tanIn = 0.0f, float tanOut = 0.0f, int32_t cont = CC_Smooth)
        : position(p), value(v), tangentIn(tanIn), tangentOut(tanOut), continuity(cont)
    {
    }

    float getPosition() const { return position; }

    // Bezier handles.
    float leftHandleX() const { return tangentIn; }
    float leftHandleY() const { return tangentOut; }
    float rightHandleX() const
    {
        float f;
        std::memcpy(&f, &continuity, sizeof f);
        return f;
    }
    float rightHandleY() const
    {
        float f;
        std::memcpy(&f, &sixth, sizeof f);
        return f;
    }
    void setHandles(float leftX, float leftY, float rightX, float rightY)
    {
        tangentIn = leftX;
        tangentOut = leftY;
        std::memcpy(&continuity, &rightX, sizeof rightX);
        std::memcpy(&sixth, &rightY, sizeof rightY);
    }

    // Exactly "Step" gives CC_Step; any other text CC_Smooth.
    static int curveContinuityFromString(const std::string& text);
};

static_assert(sizeof(CurveKey) == 24, "a curve key is six 32-bit words");

// The range a quantised number is decoded into (see Curve's compressed
// byte form).
struct CompressionRecord
{
    float min = 0.0f;
    float max = 0.0f;
};

} // namespace Kestovar

#pragma once

#include "Math/Curve.h"

namespace Kestovar
{

// A cubic Bezier segment between each pair of keys, shaped by the left key's
// right handle and the right key's left handle. The segment is evaluated at
// its own parameter, so only the handles' y coordinates shape the value.
// Bezier curves have no compressed byte form: their handles would not fit the
// compressed key layouts.
class BezierCurve : public Curve
{
public:
    int getKindCode() const override { return KIND_BEZIER; }
    bool loadFromXmlNode(xmlNodePtr node) override;
    // Values and all four handle coordinates of every key after the first.
    CompressionRecord getMinMaxNonTimeValue() const override;

    uint32_t getWriteSize(uint32_t flags) const override;
    // Compressed flags write nothing and return 0; flags 0 write the full body.
    uint32_t writeToBuffer(std::vector<uint8_t>& out, uint32_t flags, const CompressionRecord& position,
                           const CompressionRecord& value) const override;
    using Curve::writeToBuffer;

    static float BezierInterp(const CurveKey& left, const CurveKey& right, float t);

protected:
    float _evaluateCurve(float position, float offset) const override;
};

} // namespace Kestovar

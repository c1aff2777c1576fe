#pragma once

#include "Math/Curve.h"

namespace Kestovar
{

class ContentReader;

// Cubic Hermite interpolation with per-key tangents, or a step where the left
// key's continuity is CC_Step. Read from the "XnaContent" XML form.
class HermiteCurve : public Curve
{
public:
    int getKindCode() const override { return KIND_HERMITE; }
    bool loadFromXmlNode(xmlNodePtr node) override;

    static float Hermite(const CurveKey& left, const CurveKey& right, float t);

protected:
    float _evaluateCurve(float position, float offset) const override;

private:
    void readKeys(ContentReader& keys);
};

} // namespace Kestovar

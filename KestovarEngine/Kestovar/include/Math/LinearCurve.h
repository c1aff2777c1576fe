#pragma once

#include "Math/Curve.h"

namespace Kestovar
{

// Straight lines between keys; continuity is ignored.
class LinearCurve : public Curve
{
public:
    int getKindCode() const override { return KIND_LINEAR; }
    bool loadFromXmlNode(xmlNodePtr node) override;
    // Tangents from the slopes of neighbouring segments: a key's tangentOut is
    // the slope to its right, its tangentIn minus the slope to its left; the
    // first key's tangentIn and the last key's tangentOut mirror their partners.
    void computeTangents() override;

protected:
    float _evaluateCurve(float position, float offset) const override;
};

} // namespace Kestovar

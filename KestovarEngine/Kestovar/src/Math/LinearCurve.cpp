/*
 * Evaluates a curve as straight lines between neighbouring keys and loads those keys from XML.
 * Loading adds the keys first and then derives tangents from the finished list. Evaluation blends
 * the two keys around a position and does not use the tangents.
 */
#include "Math/LinearCurve.h"

#include "CurveXml.h"

namespace Kestovar
{

bool LinearCurve::loadFromXmlNode(xmlNodePtr node)
{
    readLoopTypes(node, true);
    ContentReader(node).forEachChild("Keys", [this](ContentReader& keys) {
        keys.forEachChild("Key", [this](ContentReader& key) { addCurveKey(CurveXml::loggedKey(key)); });
        computeTangents();
    });
    return true;
}

// Gives both ends of a segment its slope, with the incoming side negated. Keys (0, 0) and (2, 6)
// have slope 3, so the first gets tangentOut 3 and the second tangentIn -3; the outer ends mirror
// these as -3 and 3.
void LinearCurve::computeTangents()
{
    const uint32_t n = mKeys.size();
    if (n < 2)
    {
        return;
    }
    for (uint32_t i = 1; i < n; ++i)
    {
        const float slope = (mKeys[i].value - mKeys[i - 1].value) / (mKeys[i].position - mKeys[i - 1].position);
        mKeys[i - 1].tangentOut = slope;
        mKeys[i].tangentIn = -slope;
    }
    mKeys[0].tangentIn = -mKeys[0].tangentOut;
    mKeys[n - 1].tangentOut = -mKeys[n - 1].tangentIn;
}

float LinearCurve::_evaluateCurve(float position, float offset) const
{
    uint32_t left = 0;
    uint32_t right = 0;
    const float t = findSegment(position, left, right);
    const CurveKey& l = mKeys[left];
    const CurveKey& r = mKeys[right];
    return offset + l.value + t * (r.value - l.value);
}

} // namespace Kestovar

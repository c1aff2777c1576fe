/*
 * Implements the curve whose keys carry two handles, used as the control points between
 * neighbouring keys. Loading reads loop types and keys from XML; evaluation takes the segment and
 * fraction from findSegment and interpolates there. Saving works only in the full form, so every
 * non-zero flag yields 0 bytes.
 */
#include "Math/BezierCurve.h"

#include "Utilities/Logger.h"
#include "Utilities/Vector2.h"
#include "Utilities/VectorTools.h"

#include "CurveXml.h"

#include <algorithm>

namespace Kestovar
{

bool BezierCurve::loadFromXmlNode(xmlNodePtr node)
{
    readLoopTypes(node, true);
    ContentReader(node).forEachChild("Keys", [this](ContentReader& keys) {
        keys.forEachChild("Key", [this](ContentReader& k) {
            CurveKey key = CurveXml::loggedKey(k);
            // "x y"; a missing or refused handle, or a missing y, is 0.
            float left[2] = {0.0f, 0.0f};
            float right[2] = {0.0f, 0.0f};
            k.readFloats("handle_left", left, 1, 2);
            k.readFloats("handle_right", right, 1, 2);
            key.setHandles(left[0], left[1], right[0], right[1]);
            // The result is ignored: a key out of order is logged and dropped, and loading still
            // succeeds.
            addCurveKey(key);
        });
    });
    return true;
}

CompressionRecord BezierCurve::getMinMaxNonTimeValue() const
{
    CompressionRecord r;
    const uint32_t n = mKeys.size();
    if (n == 0)
    {
        return r;
    }
    r.min = r.max = mKeys[0].value;
    for (uint32_t i = 1; i < n; ++i)
    {
        const CurveKey& k = mKeys[i];
        Logger::printf("Kestovar", Logger::Debug, "key: [%i] pos: [%f] val: [%f] tanIn: [%f] tanOut: [%f]\n",
                       static_cast<int>(i), static_cast<double>(k.position), static_cast<double>(k.value),
                       static_cast<double>(k.leftHandleX()), static_cast<double>(k.leftHandleY()));
        // From a range of 2 to 2, a key with value 2 and handles (0.5, -1) and (1.5, 3) makes it
        // -1 to 3.
        for (float v : {k.value, k.leftHandleX(), k.leftHandleY(), k.rightHandleX(), k.rightHandleY()})
        {
            r.min = std::min(r.min, v);
            r.max = std::max(r.max, v);
        }
    }
    return r;
}

// Agrees with writeToBuffer, which appends nothing for non-zero flags.
uint32_t BezierCurve::getWriteSize(uint32_t flags) const
{
    return flags == 0 ? Curve::getWriteSize(0) : 0;
}

uint32_t BezierCurve::writeToBuffer(std::vector<uint8_t>& out, uint32_t flags, const CompressionRecord& position,
                                    const CompressionRecord& value) const
{
    (void)position;
    (void)value;
    if (flags != 0)
    {
        Logger::printf("Kestovar", Logger::Error,
                       "BezierCurve::writeToBuffer - Bezier curves have no compressed form (flags %u)\n", flags);
        return 0;
    }
    return writeToBuffer(out);
}

float BezierCurve::BezierInterp(const CurveKey& l, const CurveKey& r, float t)
{
    const Vector2 p0(l.position, l.value);
    const Vector2 c0(l.rightHandleX(), l.rightHandleY());
    const Vector2 c1(r.leftHandleX(), r.leftHandleY());
    const Vector2 p1(r.position, r.value);
    // The arguments go point, handle, point, handle, not in the order along the curve.
    return VectorTools::bezierInterp(p0, c0, p1, c1, t).y;
}

// Needs at least one key, because findSegment yields index 0 for an empty curve. evaluate()
// answers for fewer than two keys itself.
float BezierCurve::_evaluateCurve(float position, float offset) const
{
    uint32_t left = 0;
    uint32_t right = 0;
    const float t = findSegment(position, left, right);
    return offset + BezierInterp(mKeys[left], mKeys[right], t);
}

} // namespace Kestovar

/*
 * Holds an object to a path of line segments or to a swing about a pin. Each constraint takes two
 * steps: holdOnPath or swingAboutPin turns the position into a PathHold or PinSwing, and
 * velocityAlongPath or velocityAroundPin then uses that result to cut the velocity down to the
 * motion still allowed. No state is kept between calls, so the caller applies the results itself.
 */
#include "GameKit/ObjectMotion.h"

#include "SceneGraph/Node.h"
#include "Utilities/VectorTools.h"

#include <algorithm>
#include <cmath>

namespace GameKit::ObjectMotion
{

using Kestovar::Vector2;
using Kestovar::VectorTools;

// Zero points need their own case, since the open formula would give -1. Four points give 3
// segments open and 4 closed.
int pathSegmentCount(size_t points, bool closed)
{
    if (points == 0)
    {
        return 0;
    }
    return closed ? int(points) : int(points) - 1;
}

// The path must not be empty, as the index is taken modulo its size. In a closed path of 4 points,
// segment 3 ends at index 4, which wraps to point 0.
const Vector2& pathPoint(const std::vector<Vector2>& path, int index)
{
    return path[size_t(index) % path.size()];
}

int nearestPathSegment(const std::vector<Vector2>& path, bool closed, const Vector2& position, float startBest,
                       float& t)
{
    const int segments = pathSegmentCount(path.size(), closed);
    float best = startBest;
    int bestSegment = -1;
    t = 0.0f;
    for (int s = 0; s < segments; ++s)
    {
        float segmentT = 0.0f;
        const Vector2 closest =
            VectorTools::closestPointOnLineSegment(pathPoint(path, s), pathPoint(path, s + 1), position, segmentT);
        const float distance = (closest - position).lengthSquared();
        if (distance < best)
        {
            best = distance;
            bestSegment = s;
            t = segmentT;
        }
    }
    return bestSegment;
}

PathHold holdOnPath(const std::vector<Vector2>& path, bool closed, const Vector2& position, bool endMarkSticks)
{
    PathHold hold;
    const int segments = pathSegmentCount(path.size(), closed);
    hold.mPoint = path.empty() ? position : path[0];
    hold.mAtEnd = segments == 0;
    Vector2 direction;
    // Compared with squared distances, so a segment some 31,600 units away or farther is not
    // picked and the hold stays on path[0].
    float best = 1e9f;
    for (int s = 0; s < segments; ++s)
    {
        float t = 0.0f;
        const Vector2& a = pathPoint(path, s);
        const Vector2& b = pathPoint(path, s + 1);
        const Vector2 closest = VectorTools::closestPointOnLineSegment(a, b, position, t);
        const float distance = (closest - position).lengthSquared();
        if (distance < best)
        {
            best = distance;
            hold.mPoint = closest;
            const bool atEnd = (s == 0 && t == 0.0f) || (s == segments - 1 && t == 1.0f);
            hold.mAtEnd = atEnd || (endMarkSticks && hold.mAtEnd);
            direction = atEnd ? Vector2::Zero : b - a;
        }
    }
    direction.normalise();
    hold.mTangent = direction;
    return hold;
}

Vector2 velocityAlongPath(const PathHold& hold, const Vector2& velocity)
{
    if (hold.mAtEnd || hold.mTangent == Vector2::Zero)
    {
        return Vector2::Zero;
    }
    return hold.mTangent * velocity.dot(hold.mTangent);
}

PinSwing swingAboutPin(const Vector2& position, const Vector2& pin, const Vector2& restOffset, float minAngle,
                       float maxAngle)
{
    Vector2 u = position - pin;
    u.normalise();
    Vector2 w = restOffset;
    w.normalise();
    // Rounding can push the dot product of two unit vectors just past 1, where acos gives NaN.
    float angle = std::acos(std::clamp(u.dot(w), -1.0f, 1.0f));
    // With rest direction (1, 0) and current direction (0, 1) the cross term is -1, so the angle
    // stays at plus a quarter turn.
    if (u.x * w.y - u.y * w.x >= 0.0f)
    {
        angle = -angle;
    }
    PinSwing swing;
    swing.mAtLimit = angle <= minAngle || angle >= maxAngle;
    swing.mAngle = std::clamp(angle, minAngle, maxAngle);
    // Rotating the rest offset, not the current one, keeps the rest distance from the pin.
    swing.mOffset = Kestovar::Node::rotate(restOffset, swing.mAngle);
    return swing;
}

Vector2 velocityAroundPin(const PinSwing& swing, const Vector2& velocity)
{
    if (swing.mAtLimit)
    {
        return Vector2::Zero;
    }
    Vector2 r = swing.mOffset;
    r.normalise();
    const Vector2 tangent(-r.y, r.x);
    return tangent * velocity.dot(tangent);
}

} // namespace GameKit::ObjectMotion

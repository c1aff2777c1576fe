#pragma once

#include "Utilities/Vector2.h"

namespace Kestovar
{

// 2-D geometry used by physics, curves and paths.
class VectorTools
{
public:
    // Intersection of segment a1-a2 with segment b1-b2. Sets point to zero
    // and ta, tb to 0 first; false for parallel or degenerate segments
    // (leaving those), and false when either parameter lies outside 0..1
    // (with ta and tb as computed). Otherwise point = a1 + (a2 - a1) * ta.
    static bool lineIntersect(const Vector2& a1, const Vector2& a2, const Vector2& b1, const Vector2& b2,
                              Vector2& point, float& ta, float& tb);

    // Point of segment a-b nearest to p, with its parameter t in 0..1.
    static Vector2 closestPointOnLineSegment(const Vector2& a, const Vector2& b, const Vector2& p, float& t);

    // Distance from p to segment a-b, where dir is the unit direction from a
    // to b, normal its unit normal and len the segment's length. Beyond the
    // ends it is the distance to the nearer end; along the segment it is
    // normal . (p - a), signed positive on the side the normal points to.
    static float distToLineSegment(const Vector2& a, const Vector2& b, const Vector2& dir, const Vector2& normal,
                                   float len, const Vector2& p, float& t);
    // The same cases, squared.
    static float distToLineSegmentSquared(const Vector2& a, const Vector2& b, const Vector2& dir, const Vector2& normal,
                                          float len, const Vector2& p, float& t);
    // As above, with direction, left normal (-y, x) and length computed from
    // a and b. A segment shorter than 1e-8 counts as the point a.
    static float distToLineSegment(const Vector2& a, const Vector2& b, const Vector2& p, float& t);

    // Least squared distance between segments a1-a2 and b1-b2: 0 when they
    // cross, otherwise the least squared distance from an end of one segment
    // to the other segment.
    static float distanceBetweenLineSegmentsSquared(const Vector2& a1, const Vector2& a2, const Vector2& b1,
                                                    const Vector2& b2);

    // Spring-damper force on A from a spring between A and B. A compressed
    // spring pushes A away from B, a stretched one pulls it toward B;
    // coincident points (closer than 1e-4) give no force.
    static Vector2 calculateSpringForce(const Vector2& posA, const Vector2& velA, const Vector2& posB,
                                        const Vector2& velB, float restLength, float stiffness, float damping);
    // The same with the unit direction from B to A and the distance given.
    static Vector2 calculateSpringForce(const Vector2& dir, float dist, const Vector2& velA, const Vector2& velB,
                                        float restLength, float stiffness, float damping);

    // An angle brought into (-pi, pi] by whole turns. Infinite and NaN angles
    // come back as they are; beyond a thousand radians the turns are taken
    // off with fmod first, so no angle loops for long.
    static float wrapAngle(float angle);

    // Cubic Bezier point: start p0 with control c0, end p1 with control c1.
    static Vector2 bezierInterp(const Vector2& p0, const Vector2& c0, const Vector2& p1, const Vector2& c1, float t);
};

} // namespace Kestovar

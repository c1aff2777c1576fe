/*
 * Plane geometry: angle wrapping, line segments, spring forces and cubic curves. The segment
 * functions report t, which runs from 0 at the first end to 1 at the second. Overloads taking dir,
 * normal and len expect them precomputed, with dir and normal of unit length; the shorter ones
 * obtain them from describe.
 */
#include "Utilities/VectorTools.h"
#include "Math/MathConstants.h"

#include <algorithm>
#include <cmath>

namespace Kestovar
{

float VectorTools::wrapAngle(float a)
{
    constexpr float kTwoPi = 6.2831855f;
    // fmod would turn infinity into NaN; non-finite input is returned unchanged instead.
    if (!std::isfinite(a))
    {
        return a;
    }
    // Brings large angles within one turn in a single step. The loops alone would be slow, and for
    // huge floats subtracting a turn no longer changes the value, so they would not end.
    if (std::fabs(a) > 1000.0f)
    {
        a = std::fmod(a, kTwoPi);
    }
    // The result lies above -pi and up to pi: 4 becomes about -2.283.
    while (a > kPi)
    {
        a -= kTwoPi;
    }
    while (a <= -kPi)
    {
        a += kTwoPi;
    }
    return a;
}

bool VectorTools::lineIntersect(const Vector2& a1, const Vector2& a2, const Vector2& b1, const Vector2& b2,
                                Vector2& point, float& ta, float& tb)
{
    point = Vector2::Zero;
    ta = 0.0f;
    tb = 0.0f;

    const float d = (a2.x - a1.x) * (b2.y - b1.y) - (a2.y - a1.y) * (b2.x - b1.x);
    // d is the cross product of the two directions. It is near zero for parallel segments,
    // overlapping ones included, and dividing by it would be meaningless.
    if (std::fabs(d) < 1e-6f)
    {
        return false;
    }
    // For (0,0)-(2,0) and (1,-1)-(1,1), d is 4 and both fractions are 0.5, giving the point (1,0).
    // ta and tb stay set even when the range check below fails.
    ta = ((b2.x - b1.x) * (a1.y - b1.y) - (b2.y - b1.y) * (a1.x - b1.x)) / d;
    tb = ((a2.x - a1.x) * (a1.y - b1.y) - (a2.y - a1.y) * (a1.x - b1.x)) / d;
    if (ta < 0.0f || ta > 1.0f || tb < 0.0f || tb > 1.0f)
    {
        return false;
    }
    point = a1 + (a2 - a1) * ta;
    return true;
}

Vector2 VectorTools::closestPointOnLineSegment(const Vector2& a, const Vector2& b, const Vector2& p, float& t)
{
    Vector2 dir = b - a;
    // normalise returns the length dir had before scaling, so proj and len are in the same units.
    const float len = dir.normalise();
    const float proj = dir.dot(p - a);
    if (proj <= 0.0f)
    {
        t = 0.0f;
        return a;
    }
    if (proj >= len)
    {
        t = 1.0f;
        return b;
    }
    t = proj / len;
    return a + dir * proj;
}

float VectorTools::distToLineSegment(const Vector2& a, const Vector2& b, const Vector2& dir, const Vector2& normal,
                                     float len, const Vector2& p, float& t)
{
    const Vector2 v = p - a;
    const float proj = dir.dot(v);
    if (proj <= 0.0f)
    {
        t = 0.0f;
        return v.length();
    }
    if (proj >= len)
    {
        t = 1.0f;
        return (p - b).length();
    }
    t = proj / len;
    // Between the ends the distance is signed: it is negative on the side facing away from normal.
    // Beyond the ends it is a plain length.
    return normal.dot(v);
}

float VectorTools::distToLineSegmentSquared(const Vector2& a, const Vector2& b, const Vector2& dir,
                                            const Vector2& normal, float len, const Vector2& p, float& t)
{
    const Vector2 v = p - a;
    const float proj = dir.dot(v);
    if (proj <= 0.0f)
    {
        t = 0.0f;
        return v.lengthSquared();
    }
    if (proj >= len)
    {
        t = 1.0f;
        return (p - b).lengthSquared();
    }
    t = proj / len;
    const float n = normal.dot(v);
    // Squaring removes the sign, so unlike distToLineSegment the result does not tell the side.
    return n * n;
}

namespace
{

struct Segment
{
    Vector2 dir;
    Vector2 normal;
    float len;
};

Segment describe(const Vector2& a, const Vector2& b)
{
    Segment s;
    s.dir = b - a;
    // The length must be taken by this call, before dir becomes a unit vector, and perp must
    // follow it so that normal has unit length too.
    s.len = s.dir.normalise();
    s.normal = s.dir.perp();
    return s;
}

// Squared distance from p to a-b; a segment too short to have a direction is
// the point a (its unnormalised normal would make every nearby point look
// close).
float pointToSegmentSquared(const Vector2& a, const Vector2& b, const Vector2& p)
{
    const Segment s = describe(a, b);
    if (s.len <= 1e-8f)
    {
        return (p - a).lengthSquared();
    }
    float t = 0.0f;
    return VectorTools::distToLineSegmentSquared(a, b, s.dir, s.normal, s.len, p, t);
}

} // namespace

float VectorTools::distToLineSegment(const Vector2& a, const Vector2& b, const Vector2& p, float& t)
{
    const Segment s = describe(a, b);
    if (s.len <= 1e-8f)
    {
        t = 0.0f;
        return (p - a).length();
    }
    return distToLineSegment(a, b, s.dir, s.normal, s.len, p, t);
}

float VectorTools::distanceBetweenLineSegmentsSquared(const Vector2& a1, const Vector2& a2, const Vector2& b1,
                                                      const Vector2& b2)
{
    Vector2 point;
    float ta = 0.0f;
    float tb = 0.0f;
    // Only a crossing strictly inside both segments returns here; contact at an end is left to the
    // end-point distances below.
    if (lineIntersect(a1, a2, b1, b2, point, ta, tb) && ta > 0.0f && ta < 1.0f && tb > 0.0f && tb < 1.0f)
    {
        return 0.0f;
    }
    // Segments that do not cross (parallel ones included) are nearest at an
    // end of one of them.
    return std::min(std::min(pointToSegmentSquared(a1, a2, b1), pointToSegmentSquared(a1, a2, b2)),
                    std::min(pointToSegmentSquared(b1, b2, a1), pointToSegmentSquared(b1, b2, a2)));
}

Vector2 VectorTools::calculateSpringForce(const Vector2& posA, const Vector2& velA, const Vector2& posB,
                                          const Vector2& velB, float restLength, float stiffness, float damping)
{
    const Vector2 delta = posA - posB;
    const float dist = delta.length();
    // The negated comparison also catches a NaN distance, and points that nearly coincide give no
    // usable direction to divide out.
    if (!(dist > 1e-4f))
    {
        return Vector2::Zero;
    }
    return calculateSpringForce(delta / dist, dist, velA, velB, restLength, stiffness, damping);
}

Vector2 VectorTools::calculateSpringForce(const Vector2& dir, float dist, const Vector2& velA, const Vector2& velB,
                                          float restLength, float stiffness, float damping)
{
    // The force acts on A, with dir pointing from B to A. With a rest length of 10, a distance of
    // 12, stiffness 5 and equal velocities it is -10 along dir, pulling A towards B. Damping
    // opposes the relative speed along dir only.
    return dir * (stiffness * (restLength - dist) - damping * (velA - velB).dot(dir));
}

Vector2 VectorTools::bezierInterp(const Vector2& p0, const Vector2& c0, const Vector2& p1, const Vector2& c1, float t)
{
    const float u = 1.0f - t;
    // The four weights sum to 1, and at t = 0.5 they are 1/8, 3/8, 3/8 and 1/8. The curve starts
    // at p0 and ends at p1, with c1 as the control point next to p1.
    return p0 * (u * u * u) + c0 * (3.0f * t * u * u) + c1 * (3.0f * t * t * u) + p1 * (t * t * t);
}

} // namespace Kestovar

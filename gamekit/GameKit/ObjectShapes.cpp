/*
 * Answers geometric questions about closed polygons and pushes particles back out of them.
 * transformVertices places local points in the world, and the other functions work on such point
 * lists: containment, nearest surface point, segment crossing and vertex normal.
 * closestPointOnPolygon runs closestPointOnEdge over the edges, and a closest point and normal of
 * that kind are what bounceOffSurface takes to correct a particle.
 */
#include "GameKit/ObjectShapes.h"

#include "Utilities/VectorTools.h"

#include <cmath>

namespace GameKit::ObjectShapes
{

using Kestovar::Vector2;

void transformVertices(const std::vector<Vector2>& local, const Vector2& position, float angle, const Vector2& scale,
                       std::vector<Vector2>& out)
{
    out.resize(local.size());
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    for (size_t i = 0; i < local.size(); ++i)
    {
        // Scaling comes before rotation, so it acts along the local axes: (1, 0) scaled by (2, 1)
        // and turned a quarter lands at (0, 2) from the position.
        const Vector2 v(local[i].x * scale.x, local[i].y * scale.y);
        out[i] = Vector2(v.x * c - v.y * s, v.x * s + v.y * c) + position;
    }
}

bool polygonContains(const std::vector<Vector2>& polygon, const Vector2& p)
{
    int winding = 0;
    for (size_t i = 0; i < polygon.size(); ++i)
    {
        const Vector2& a = polygon[i];
        const Vector2& b = polygon[(i + 1) % polygon.size()];
        const float side = (b.x - a.x) * (p.y - a.y) - (p.x - a.x) * (b.y - a.y);
        // The height test includes the lower end of an edge and excludes the upper, so a vertex
        // level with p is not counted twice and horizontal edges count nothing.
        if (a.y <= p.y && p.y < b.y && side > 0.0f)
        {
            ++winding;
        }
        else if (b.y <= p.y && p.y < a.y && side < 0.0f)
        {
            --winding;
        }
    }
    return winding != 0;
}

float closestPointOnEdge(const Vector2& p, const std::vector<Vector2>& polygon, int edge, Vector2& closest,
                         Vector2& normal, float& t)
{
    const Vector2& a = polygon[size_t(edge)];
    const Vector2& b = polygon[(size_t(edge) + 1) % polygon.size()];
    const Vector2 d = b - a;
    const float length = d.length();
    const Vector2 u = length > 1e-8f ? d / length : d;
    normal = Vector2(-u.y, u.x);
    const Vector2 r = p - a;
    const float s = r.dot(u);
    // This branch also catches an edge of length zero, where s is 0, so the division by length
    // below is not reached. For the edge (0, 0) to (4, 0) and p = (1, 3), s is 1, t is 0.25 and
    // the distance is 3.
    if (s <= 0.0f)
    {
        closest = a;
        t = 0.0f;
        return r.length();
    }
    if (s >= length)
    {
        closest = b;
        t = 1.0f;
        return (p - b).length();
    }
    closest = a + u * s;
    t = s / length;
    return std::fabs(r.x * u.y - r.y * u.x);
}

float closestPointOnPolygon(const Vector2& point, const std::vector<Vector2>& polygon, Vector2& closest,
                            Vector2& normal, int& edge, float& t)
{
    closest = Vector2::Zero;
    normal = Vector2::Zero;
    t = 0.0f;
    // An edge 1000 or more away loses to this start value too and leaves the outputs as for an
    // empty polygon.
    float best = NO_SURFACE;
    for (size_t i = 0; i < polygon.size(); ++i)
    {
        Vector2 onEdge;
        Vector2 edgeNormal;
        float edgeT = 0.0f;
        const float distance = closestPointOnEdge(point, polygon, int(i), onEdge, edgeNormal, edgeT);
        if (distance < best)
        {
            best = distance;
            closest = onEdge;
            normal = edgeNormal;
            edge = int(i);
            t = edgeT;
        }
    }
    return best;
}

bool segmentHitsPolygon(const Vector2& from, const Vector2& to, const std::vector<Vector2>& polygon, float& distance,
                        Vector2& point, Vector2& normal)
{
    const float length = (to - from).length();
    bool hit = false;
    for (size_t i = 0; i < polygon.size(); ++i)
    {
        const Vector2& a = polygon[i];
        const Vector2& b = polygon[(i + 1) % polygon.size()];
        Vector2 crossing;
        float ta = 0.0f;
        float tb = 0.0f;
        // ta is a fraction of from-to, so length * ta is comparable with the caller's distance.
        // Passing the same distance on through several polygons leaves the nearest hit of them
        // all.
        if (Kestovar::VectorTools::lineIntersect(from, to, a, b, crossing, ta, tb) && length * ta < distance)
        {
            distance = length * ta;
            point = crossing;
            const Vector2 e = b - a;
            const float edgeLength = e.length();
            normal = edgeLength > 0.0f ? Vector2(-e.y, e.x) / edgeLength : Vector2::Zero;
            hit = true;
        }
    }
    return hit;
}

Vector2 pointNormal(const std::vector<Vector2>& polygon, int point)
{
    const size_t n = polygon.size();
    const Vector2& v = polygon[size_t(point)];
    // Adding n first keeps the unsigned index from wrapping below zero: point 0 of 4 gives 3.
    const Vector2& previous = polygon[(size_t(point) + n - 1) % n];
    const Vector2& next = polygon[(size_t(point) + 1) % n];
    Vector2 e1 = v - previous;
    e1.normalise();
    Vector2 e2 = next - v;
    e2.normalise();
    Vector2 u = e1 + e2;
    u.normalise();
    return Vector2(-u.y, u.x);
}

void bounceOffSurface(Vector2& position, Vector2& previousPosition, const Vector2& closest, const Vector2& normal,
                      float normalKept)
{
    const Vector2 velocity = position - previousPosition;
    position = closest;
    const float into = normal.dot(velocity);
    if (into >= 0.0f)
    {
        return;
    }
    // Reflect, then keep the tangential part and a fraction of the normal
    // part.
    const Vector2 reflected = velocity - normal * (2.0f * into);
    const Vector2 tangent(-normal.y, normal.x);
    // In a Verlet pair the velocity is position minus previousPosition, so the new velocity is set
    // by moving the previous point. With normal (0, 1), velocity (3, -4) and normalKept 0.05, the
    // reflection is (3, 4) and the velocity kept is (3, 0.2).
    previousPosition = closest - (tangent * reflected.dot(tangent) + normal * (reflected.dot(normal) * normalKept));
}

} // namespace GameKit::ObjectShapes

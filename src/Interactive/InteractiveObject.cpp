#include "Interactive/InteractiveObject.h"

#include "Utilities/VectorTools.h"

#include <cmath>

namespace Ondrel
{

using Kestovar::Vector2;
using Kestovar::VectorTools;

bool InteractiveObject::rayIntersect(const Vector2& from, const Vector2& to, float& distance, Vector2& point) const
{
    const float length = (to - from).length();
    point = to;
    distance = length;
    bool hit = false;
    for (size_t s = 0; s < mWorldShapes.size(); ++s)
    {
        const std::vector<Vector2>& shape = mWorldShapes[s];
        if (int(s) == mVacuumShape || shape.empty())
        {
            continue;
        }
        for (size_t i = 0; i < shape.size(); ++i)
        {
            const Vector2& a = shape[i];
            const Vector2& b = shape[(i + 1) % shape.size()];
            Vector2 crossing;
            float ta = 0.0f;
            float tb = 0.0f;
            if (VectorTools::lineIntersect(from, to, a, b, crossing, ta, tb) && length * ta < distance)
            {
                distance = length * ta;
                point = crossing;
                hit = true;
            }
        }
    }
    return hit;
}

bool InteractiveObject::shapeContains(const Vector2& p, int shape) const
{
    if (shape < 0 || size_t(shape) >= mWorldShapes.size())
    {
        return false;
    }
    const std::vector<Vector2>& polygon = mWorldShapes[size_t(shape)];
    int winding = 0;
    for (size_t i = 0; i < polygon.size(); ++i)
    {
        const Vector2& a = polygon[i];
        const Vector2& b = polygon[(i + 1) % polygon.size()];
        const float side = (b.x - a.x) * (p.y - a.y) - (p.x - a.x) * (b.y - a.y);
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

bool InteractiveObject::contains(const Vector2& point, int& shape) const
{
    for (size_t s = 0; s < mWorldShapes.size(); ++s)
    {
        if (shapeContains(point, int(s)))
        {
            shape = int(s);
            return true;
        }
    }
    shape = -1;
    return false;
}

float InteractiveObject::getClosestPoint(const Vector2& point, Vector2& closest, Vector2& normal) const
{
    float best = 1000.0f;
    closest = Vector2::Zero;
    normal = Vector2::Zero;
    for (const std::vector<Vector2>& polygon : mWorldShapes)
    {
        for (size_t i = 0; i < polygon.size(); ++i)
        {
            const Vector2& a = polygon[i];
            const Vector2& b = polygon[(i + 1) % polygon.size()];
            const Vector2 d = b - a;
            const float length = d.length();
            const Vector2 u = length > 1e-8f ? d * (1.0f / length) : d;
            const float s = (point - a).dot(u);
            Vector2 onEdge;
            float distance;
            if (s <= 0.0f)
            {
                onEdge = a;
                distance = (point - a).length();
            }
            else if (s >= length)
            {
                onEdge = b;
                distance = (point - b).length();
            }
            else
            {
                onEdge = a + u * s;
                const Vector2 r = point - a;
                distance = std::fabs(r.x * u.y - r.y * u.x);
            }
            if (distance < best)
            {
                best = distance;
                closest = onEdge;
                normal = Vector2(-u.y, u.x);
            }
        }
    }
    return best;
}

} // namespace Ondrel

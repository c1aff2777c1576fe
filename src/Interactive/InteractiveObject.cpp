#include "Interactive/InteractiveObject.h"

#include "Utilities/VectorTools.h"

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

} // namespace Ondrel

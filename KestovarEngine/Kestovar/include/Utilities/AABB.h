#pragma once

#include "Utilities/Vector2.h"

namespace Kestovar
{

// Axis-aligned box. A box is valid once it holds at least one point; a
// default or cleared box is invalid and contains nothing.
class AABB
{
public:
    Vector2 mMin;
    Vector2 mMax;
    int mValid = 0;

    AABB() = default;
    AABB(const Vector2& minimum, const Vector2& maximum) : mMin(minimum), mMax(maximum), mValid(1) {}

    void clear()
    {
        mMin = Vector2::Zero;
        mMax = Vector2::Zero;
        mValid = 0;
    }

    // An invalid box becomes the point itself; a valid one grows per axis.
    void expandToInclude(const Vector2& point)
    {
        if (mValid != 1)
        {
            mMin = point;
            mMax = point;
            mValid = 1;
            return;
        }
        if (point.x < mMin.x)
        {
            mMin.x = point.x;
        }
        else if (point.x > mMax.x)
        {
            mMax.x = point.x;
        }
        if (point.y < mMin.y)
        {
            mMin.y = point.y;
        }
        else if (point.y > mMax.y)
        {
            mMax.y = point.y;
        }
    }

    // Grows to include the other box's two corners, whatever its flag.
    void expandToInclude(const AABB& other)
    {
        expandToInclude(other.mMin);
        expandToInclude(other.mMax);
    }

    // Edges count as inside.
    bool contains(const Vector2& point) const
    {
        if (mValid == 0)
        {
            return false;
        }
        return mMin.x <= point.x && point.x <= mMax.x && mMin.y <= point.y && point.y <= mMax.y;
    }

    // Touching edges intersect. The flags are not consulted.
    bool intersects(const AABB& other) const
    {
        return mMin.x <= other.mMax.x && mMax.x >= other.mMin.x && mMin.y <= other.mMax.y && mMax.y >= other.mMin.y;
    }

    Vector2 getCenter() const { return mMin + (mMax - mMin) * 0.5f; }
};

} // namespace Kestovar

#pragma once

// Which object a finger lands on: the search both games run when a touch
// goes down or a held object may lose it.

#include "Utilities/AABB.h"
#include "Utilities/Vector2.h"

#include <vector>

namespace GameKit
{

// Objects are tried from the last to the first (the last is drawn on top).
// An object that may take the touch (rules.takesTouch) and whose bounds,
// grown by the current slop on every side, hold the point is:
//   - the answer at once when one of its shapes holds the point and it is
//     interactive;
//   - otherwise a candidate when its nearest shape point is closer than the
//     best so far, and then its own slop becomes the current slop.
// After the loop the candidate answers when its distance is within the
// current slop. Returns 1 with `owner` set, else 0 with `owner` null.
//
// Rules supplies, for an Object* o:
//   bool takesTouch(o, p)     may take a touch at all
//   bool interactive(o)       its "Interactive" flag
//   const AABB& bounds(o)
//   bool contains(o, p)       one of its shapes holds p
//   float distance(o, p)      distance to its nearest shape point
//   float slop(o)             its own slop radius
template <class Object, class Rules>
int findTouchOwner(const std::vector<Object*>& objects, const Kestovar::Vector2& p, float slop, Rules&& rules,
                   Object*& owner)
{
    owner = nullptr;
    Object* best = nullptr;
    float bestDistance = 9999.9f;
    for (auto it = objects.rbegin(); it != objects.rend(); ++it)
    {
        Object* candidate = *it;
        if (candidate == nullptr || !rules.takesTouch(candidate, p))
        {
            continue;
        }
        const Kestovar::AABB& box = rules.bounds(candidate);
        if (!box.mValid || p.x < box.mMin.x - slop || p.x > box.mMax.x + slop || p.y < box.mMin.y - slop ||
            p.y > box.mMax.y + slop)
        {
            continue;
        }
        if (rules.interactive(candidate) && rules.contains(candidate, p))
        {
            owner = candidate;
            return 1;
        }
        const float distance = rules.distance(candidate, p);
        if (distance < bestDistance)
        {
            best = candidate;
            bestDistance = distance;
            slop = rules.slop(candidate);
        }
    }
    if (best != nullptr && bestDistance <= slop)
    {
        owner = best;
        return 1;
    }
    return 0;
}

} // namespace GameKit

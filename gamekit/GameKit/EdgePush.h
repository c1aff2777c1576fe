#pragma once

// Pushing a moving point out of a terrain edge: both games' particles and
// point masses answer to the collision segment of their cell this way.

#include "Utilities/Vector2.h"

namespace GameKit
{

// The segment a-b faces along its left normal. A point closer than `radius`
// to the segment's line on that side (or behind it) is placed on the line at
// `radius` along the normal, keeping its place along the segment. Its motion
// (position - previous) is kept when it moves away from the edge; when it
// moves into it the motion is mirrored and its normal part scaled by
// `restitution`. Returns whether the point was moved.
inline bool pushOutOfEdge(Kestovar::Vector2& position, Kestovar::Vector2& previous, const Kestovar::Vector2& a,
                          const Kestovar::Vector2& b, float radius, float restitution)
{
    const float length = (b - a).length();
    const Kestovar::Vector2 direction = length > 1e-8f ? (b - a) * (1.0f / length) : b - a;
    const Kestovar::Vector2 normal(-direction.y, direction.x);
    const float distance = (position - a).dot(normal);
    if (distance >= radius)
    {
        return false;
    }
    const Kestovar::Vector2 onLine = a + direction * (position - a).dot(direction) + normal * radius;
    Kestovar::Vector2 motion = position - previous;
    const float approach = motion.dot(normal);
    if (approach <= 0.0f)
    {
        const Kestovar::Vector2 mirrored = motion - normal * (2.0f * approach);
        motion = direction * mirrored.dot(direction) + normal * (restitution * mirrored.dot(normal));
    }
    position = onLine;
    previous = onLine - motion;
    return true;
}

} // namespace GameKit

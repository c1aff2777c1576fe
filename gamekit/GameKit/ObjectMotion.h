#pragma once

#include "Utilities/Vector2.h"

#include <vector>

// The motion math both games' objects share: a path of points (open, or
// closed from the last point back to the first), a pin that lets an object
// swing about an anchor within two angle limits, and the nearest place on a
// path.
namespace GameKit::ObjectMotion
{

// Segments of a path of `points` points: n - 1 open, n closed, 0 without
// points.
int pathSegmentCount(size_t points, bool closed);

// Point `index` of the path, wrapping past the last one.
const Kestovar::Vector2& pathPoint(const std::vector<Kestovar::Vector2>& path, int index);

// The segment whose nearest point to `position` is strictly nearer (squared
// distance) than `startBest` and than every earlier segment: its index and
// the parameter t of that point along it; -1 (and t 0) when none is.
int nearestPathSegment(const std::vector<Kestovar::Vector2>& path, bool closed, const Kestovar::Vector2& position,
                       float startBest, float& t);

// Where a path holds an object: the nearest point of the path, whether that
// is one of the path's two ends (then the object may not slide on) and the
// unit direction of the segment it lies on otherwise. With `endMarkSticks`
// a segment end found during the scan keeps the mark even when a later
// segment is nearer. A path of one point holds the object on it.
struct PathHold
{
    Kestovar::Vector2 mPoint;
    Kestovar::Vector2 mTangent;
    bool mAtEnd = false;
};
PathHold holdOnPath(const std::vector<Kestovar::Vector2>& path, bool closed, const Kestovar::Vector2& position,
                    bool endMarkSticks);

// The velocity left to an object held on a path: its part along the
// tangent, none at an end.
Kestovar::Vector2 velocityAlongPath(const PathHold& hold, const Kestovar::Vector2& velocity);

// A pinned object swung to where it is now: the signed swing angle from the
// rest offset (counter-clockwise positive) clamped into [minAngle,
// maxAngle], the offset from the pin rotated by it, and whether a limit
// stopped it.
struct PinSwing
{
    float mAngle = 0.0f;
    Kestovar::Vector2 mOffset;
    bool mAtLimit = false;
};
PinSwing swingAboutPin(const Kestovar::Vector2& position, const Kestovar::Vector2& pin,
                       const Kestovar::Vector2& restOffset, float minAngle, float maxAngle);

// The velocity left to a pinned object: along the swing's tangent, none at a
// limit.
Kestovar::Vector2 velocityAroundPin(const PinSwing& swing, const Kestovar::Vector2& velocity);

} // namespace GameKit::ObjectMotion

#pragma once

// Pushing a moving point out of a terrain edge: both games' particles and
// point masses answer to the collision segment of their cell this way. A
// fast particle's move is first walked cell by cell, so that it cannot pass a
// thin wall between two collision checks.

#include "Utilities/Vector2.h"

#include <cmath>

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

// How far a point lies from the line of segment a-b, positive on the side
// the segment faces (its left normal).
inline float edgeDistance(const Kestovar::Vector2& point, const Kestovar::Vector2& a, const Kestovar::Vector2& b)
{
    const float length = (b - a).length();
    const Kestovar::Vector2 direction = length > 1e-8f ? (b - a) * (1.0f / length) : b - a;
    return (point - a).dot(Kestovar::Vector2(-direction.y, direction.x));
}

// A terrain cell as a moving point meets it: open, holding a collision
// segment, or inside the terrain with none.
struct PathCell
{
    enum Kind
    {
        OPEN,
        EDGE,
        INSIDE
    };
    Kind mKind = OPEN;
    Kestovar::Vector2 mSegmentStart;
    Kestovar::Vector2 mSegmentEnd;
};

// Where a move first meets the terrain, and the segment of an edge it went
// past to get there (mPassedEdge), which it answers to instead of the cell it
// reached.
struct PathContact
{
    bool mFound = false;
    Kestovar::Vector2 mPoint;
    bool mPassedEdge = false;
    Kestovar::Vector2 mSegmentStart;
    Kestovar::Vector2 mSegmentEnd;
};

// Walks a move from `from` to `to` that is longer than `spacing` (a cell) in
// equal steps no longer than that, so that no cell along it is skipped, and
// gives the first point that meets the terrain: one inside it, or one in an
// edge cell closer than `radius` to the segment's line on its side or behind
// it. `cellAt(point)` gives the cell under a point. A point in an edge cell
// but clear of its segment leaves that segment behind; a later point that
// meets the terrain behind that segment's line has passed through the edge
// and answers to it. A shorter move, or one that meets nothing before its
// end, gives no contact; a move that meets the terrain only at its end gives
// that end.
template <typename CellAt>
PathContact firstContactAlong(const Kestovar::Vector2& from, const Kestovar::Vector2& to, float spacing, float radius,
                              CellAt cellAt)
{
    PathContact contact;
    const Kestovar::Vector2 move = to - from;
    const float length = move.length();
    if (!(spacing > 0.0f) || !(length > spacing) || !std::isfinite(length))
    {
        return contact;
    }
    const int steps = int(std::ceil(length / spacing));
    bool passed = false;
    Kestovar::Vector2 passedStart;
    Kestovar::Vector2 passedEnd;
    for (int k = 1; k <= steps; ++k)
    {
        const Kestovar::Vector2 point = k == steps ? to : from + move * (float(k) / float(steps));
        const PathCell cell = cellAt(point);
        if (cell.mKind == PathCell::OPEN)
        {
            continue;
        }
        if (cell.mKind == PathCell::EDGE && edgeDistance(point, cell.mSegmentStart, cell.mSegmentEnd) >= radius)
        {
            passed = true;
            passedStart = cell.mSegmentStart;
            passedEnd = cell.mSegmentEnd;
            continue;
        }
        contact.mFound = true;
        contact.mPoint = point;
        if (passed && edgeDistance(point, passedStart, passedEnd) < radius)
        {
            contact.mPassedEdge = true;
            contact.mSegmentStart = passedStart;
            contact.mSegmentEnd = passedEnd;
        }
        return contact;
    }
    return contact;
}

// Brings back each live particle of `set` whose last move passed the terrain
// to where it first met it (see firstContactAlong), keeping its velocity; one
// that went through an edge is pushed out of that edge on its near side.
// Particles whose move was a cell or less, or met nothing, are not touched.
template <typename ParticleSet, typename CellAt>
void catchFastParticles(ParticleSet& set, float spacing, float radius, CellAt cellAt)
{
    for (size_t i = 0; i <= size_t(set.mHighestIndex) && i < set.mParticles.size(); ++i)
    {
        auto& p = set.mParticles[i];
        if (!p.alive)
        {
            continue;
        }
        const PathContact contact = firstContactAlong(p.previousPosition, p.position, spacing, radius, cellAt);
        if (!contact.mFound)
        {
            continue;
        }
        const Kestovar::Vector2 back = contact.mPoint - p.position;
        p.position += back;
        p.previousPosition += back;
        if (contact.mPassedEdge)
        {
            pushOutOfEdge(p.position, p.previousPosition, contact.mSegmentStart, contact.mSegmentEnd, radius, 0.2f);
        }
    }
}

} // namespace GameKit

#pragma once

// Pushing a moving point out of a terrain edge: both games' particles and
// point masses answer to the collision segment of their cell this way. A
// fast particle's move is first walked cell by cell, so that it cannot pass a
// thin wall between two collision checks. The walk is bounded, and a particle
// flung out of play is removed before anything walks it.

#include "Utilities/AABB.h"
#include "Utilities/Vector2.h"

#include <algorithm>
#include <cmath>
#include <utility>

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

// The most points a move is walked at. A move that would need more (some
// two hundred cells in one step, faster than anything in a level throws) is
// not walked at all: such a particle is out of play (see PlayLimits).
constexpr int MAX_PATH_POINTS = 256;

// Walks a move from `from` to `to` that is longer than `spacing` (a cell) in
// equal steps no longer than that, so that no cell along it is skipped, and
// gives the first point that meets the terrain: one inside it, or one in an
// edge cell closer than `radius` to the segment's line on its side or behind
// it. `cellAt(point)` gives the cell under a point; every point outside
// `level` counts as open, and only the points of the walk that lie in the
// level are looked at. A point in an edge cell but clear of its segment
// leaves that segment behind; a later point that meets the terrain behind
// that segment's line has passed through the edge and answers to it. A
// shorter move, one longer than MAX_PATH_POINTS cells, one that is not a
// number, or one that meets nothing before its end, gives no contact; a move
// that meets the terrain only at its end gives that end.
template <typename CellAt>
PathContact firstContactAlong(const Kestovar::Vector2& from, const Kestovar::Vector2& to, float spacing, float radius,
                              const Kestovar::AABB& level, CellAt cellAt)
{
    PathContact contact;
    const Kestovar::Vector2 move = to - from;
    const float length = move.length();
    if (!(spacing > 0.0f) || !(length > spacing) || !std::isfinite(length))
    {
        return contact;
    }
    const double points = std::ceil(double(length) / double(spacing));
    if (!(points <= double(MAX_PATH_POINTS)))
    {
        return contact;
    }
    const int steps = int(points);
    // The part of the move inside the level, as a range of step numbers, one
    // wider on each side than the clipped line so that rounding never drops
    // a point that lies inside.
    double enter = 0.0;
    double leave = 1.0;
    const double start[2] = {double(from.x), double(from.y)};
    const double delta[2] = {double(move.x), double(move.y)};
    const double low[2] = {double(level.mMin.x), double(level.mMin.y)};
    const double high[2] = {double(level.mMax.x), double(level.mMax.y)};
    for (int axis = 0; axis < 2; ++axis)
    {
        if (delta[axis] == 0.0)
        {
            if (start[axis] < low[axis] || start[axis] > high[axis])
            {
                return contact;
            }
            continue;
        }
        double t0 = (low[axis] - start[axis]) / delta[axis];
        double t1 = (high[axis] - start[axis]) / delta[axis];
        if (t0 > t1)
        {
            std::swap(t0, t1);
        }
        enter = std::max(enter, t0);
        leave = std::min(leave, t1);
    }
    if (enter > leave)
    {
        return contact;
    }
    const int first = std::max(1, int(std::floor(enter * double(steps))) - 1);
    const int last = std::min(steps, int(std::ceil(leave * double(steps))) + 1);
    bool passed = false;
    Kestovar::Vector2 passedStart;
    Kestovar::Vector2 passedEnd;
    for (int k = first; k <= last; ++k)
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

// How far out of its level a particle may be, and how far it may move in one
// step, and still be in play: the level's longer side, and no further than
// the catch walks (MAX_PATH_POINTS cells). A particle flung further out than
// that, or moving faster, has left play, as one that leaves through a side
// does; every speed a level gives (a spout's, a fan's, a blast's) is a small
// part of that.
struct PlayLimits
{
    Kestovar::AABB mLevel;
    float mMargin = 0.0f;
    float mMaxMove = 0.0f;

    PlayLimits(const Kestovar::AABB& level, float spacing)
        : mLevel(level), mMargin(std::max(level.mMax.x - level.mMin.x, level.mMax.y - level.mMin.y)),
          mMaxMove(std::min(mMargin, float(MAX_PATH_POINTS) * spacing))
    {
    }

    // Whether a particle at `position`, last at `previous`, is still in play.
    bool inPlay(const Kestovar::Vector2& position, const Kestovar::Vector2& previous) const
    {
        if (!std::isfinite(position.x) || !std::isfinite(position.y) || !std::isfinite(previous.x) ||
            !std::isfinite(previous.y))
        {
            return false;
        }
        if (position.x < mLevel.mMin.x - mMargin || position.x > mLevel.mMax.x + mMargin ||
            position.y < mLevel.mMin.y - mMargin || position.y > mLevel.mMax.y + mMargin)
        {
            return false;
        }
        const Kestovar::Vector2 move = position - previous;
        return move.x * move.x + move.y * move.y <= mMaxMove * mMaxMove;
    }
};

// Brings back each live particle of `set` whose last move passed the terrain
// to where it first met it (see firstContactAlong), keeping its velocity; one
// that went through an edge is pushed out of that edge on its near side.
// Particles whose move was a cell or less, or met nothing, are not touched.
// A particle out of play (see PlayLimits) is handed to `remove(slot)` instead,
// before anything walks its move.
template <typename ParticleSet, typename CellAt, typename Remove>
void catchFastParticles(ParticleSet& set, float spacing, float radius, const PlayLimits& limits, CellAt cellAt,
                        Remove remove)
{
    for (size_t i = 0; i <= size_t(set.mHighestIndex) && i < set.mParticles.size(); ++i)
    {
        auto& p = set.mParticles[i];
        if (!p.alive)
        {
            continue;
        }
        if (!limits.inPlay(p.position, p.previousPosition))
        {
            remove(int(i));
            continue;
        }
        const PathContact contact =
            firstContactAlong(p.previousPosition, p.position, spacing, radius, limits.mLevel, cellAt);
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

// Walking a fast move cell by cell: where it first meets the terrain, and
// the edge it went past to get there; how far the walk may go, and which
// particles have left play.

#include "GameKit/EdgePush.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace
{

using GameKit::PathCell;
using GameKit::PathContact;
using GameKit::PlayLimits;
using Kestovar::AABB;
using Kestovar::Vector2;

// A level far larger than any move of the tests that are not about it.
const AABB kWideLevel(Vector2(-1000.0f, -1000.0f), Vector2(1000.0f, 1000.0f));

// Cells one unit wide along x, open but for cells 5 and 6: a wall two cells
// thick. Cell 5 holds the near outline (a vertical line at `nearLine`
// facing -x), cell 6 the far one (at x = 7, facing +x); with `solid` cell 5
// is inside the terrain instead.
PathCell wallCell(const Vector2& point, float nearLine, bool solid)
{
    PathCell cell;
    const int x = int(std::floor(point.x));
    if (x == 5 && solid)
    {
        cell.mKind = PathCell::INSIDE;
    }
    else if (x == 5)
    {
        cell.mKind = PathCell::EDGE;
        cell.mSegmentStart = Vector2(nearLine, -10.0f);
        cell.mSegmentEnd = Vector2(nearLine, 10.0f);
    }
    else if (x == 6)
    {
        cell.mKind = PathCell::EDGE;
        cell.mSegmentStart = Vector2(7.0f, 10.0f);
        cell.mSegmentEnd = Vector2(7.0f, -10.0f);
    }
    return cell;
}

TEST(EdgePathTest, AFastMoveStopsWhereItFirstMeetsTheWall)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        const char* what;
        float from, to; // along x, at y = 0
        float nearLine;
        bool solid;
        bool found;
        float at;
        bool passedEdge;
    };
    const Case cases[] = {
        {"no longer than a cell: left to the usual collision", 4.5f, 5.5f, 5.0f, false, false, 0, false},
        {"long, but through open cells only", 0.2f, 4.9f, 5.0f, false, false, 0, false},
        {"long, but away from the wall", 4.9f, 0.2f, 5.0f, false, false, 0, false},
        {"across the wall: stops in its near cell", 3.5f, 8.5f, 5.0f, false, true, 5.5f, false},
        {"into a solid cell", 3.5f, 8.5f, 5.0f, true, true, 5.5f, false},
        {"clear of the near outline, then behind the far one", 3.5f, 8.5f, 5.9f, false, true, 6.5f, true},
        {"meets the wall only at its end", 0.5f, 5.5f, 5.0f, false, true, 5.5f, false},
        {"not a number", 3.5f, nan, 5.0f, false, false, 0, false},
    };
    for (const Case& c : cases)
    {
        const PathContact contact =
            GameKit::firstContactAlong(Vector2(c.from, 0.0f), Vector2(c.to, 0.0f), 1.0f, 0.1f, kWideLevel,
                                       [&c](const Vector2& p) { return wallCell(p, c.nearLine, c.solid); });
        EXPECT_EQ(contact.mFound, c.found) << c.what;
        EXPECT_EQ(contact.mPassedEdge, c.passedEdge) << c.what;
        if (contact.mFound)
        {
            EXPECT_FLOAT_EQ(contact.mPoint.x, c.at) << c.what;
            EXPECT_EQ(contact.mPoint.y, 0.0f) << c.what;
        }
        if (contact.mPassedEdge)
        {
            // The near outline, not the far one it reached.
            EXPECT_EQ(contact.mSegmentStart, Vector2(c.nearLine, -10.0f)) << c.what;
            EXPECT_EQ(contact.mSegmentEnd, Vector2(c.nearLine, 10.0f)) << c.what;
        }
    }
}

// The steps are equal and no longer than a cell, and the end is met exactly.
TEST(EdgePathTest, TheStepsAreEqualAndNoLongerThanACell)
{
    std::vector<Vector2> seen;
    const Vector2 from(0.0f, 0.0f);
    const Vector2 to(3.0f, 4.0f); // 5 long: five steps of one
    const PathContact contact = GameKit::firstContactAlong(from, to, 1.0f, 0.1f, kWideLevel, [&seen](const Vector2& p) {
        seen.push_back(p);
        return PathCell();
    });
    EXPECT_FALSE(contact.mFound);
    ASSERT_EQ(seen.size(), 5u);
    for (size_t k = 0; k < seen.size(); ++k)
    {
        EXPECT_NEAR(seen[k].x, 0.6 * double(k + 1), 1e-5) << k;
        EXPECT_NEAR(seen[k].y, 0.8 * double(k + 1), 1e-5) << k;
    }
    EXPECT_EQ(seen.back(), to);

    seen.clear();
    GameKit::firstContactAlong(from, Vector2(2.5f, 0.0f), 1.0f, 0.1f, kWideLevel, [&seen](const Vector2& p) {
        seen.push_back(p);
        return PathCell();
    });
    ASSERT_EQ(seen.size(), 3u); // 2.5 long: three steps of 5/6
    EXPECT_NEAR(seen[0].x, 2.5 / 3.0, 1e-5);
}

// The walk looks only at its points inside the level, a few at most, and a
// move that no level throws is not walked at all: however far or fast a
// particle went, one step's catch costs no more than a level's length. The
// points it does look at are those of the whole walk, so the contact found
// is the same.
TEST(EdgePathTest, TheWalkStaysInsideTheLevelAndHasASmallCap)
{
    // A level 10 x 10 with the wall of wallCell across it.
    const AABB level(Vector2(0.0f, -5.0f), Vector2(10.0f, 5.0f));
    struct Case
    {
        const char* what;
        Vector2 from, to;
        size_t mostLooks; // points looked at, at most
        bool found;
        float at;
    };
    const float huge = 2147483648.0f;
    const Case cases[] = {
        {"from far left into the wall", Vector2(-200.0f, 0.0f), Vector2(8.5f, 0.0f), 12, true, 5.5f},
        {"from inside out to far right", Vector2(1.5f, 0.0f), Vector2(200.0f, 0.0f), 12, true, 5.5f},
        {"wholly outside, beside the level", Vector2(-100.0f, 20.0f), Vector2(100.0f, 20.0f), 0, false, 0},
        {"across the level from far to far", Vector2(-120.0f, 0.0f), Vector2(120.0f, 0.0f), 14, true, 5.5f},
        {"longer than the walk's cap", Vector2(-200.0f, 0.0f), Vector2(200.0f, 0.0f), 0, false, 0},
        {"past the range of an int", Vector2(3.5f, 0.0f), Vector2(huge, 0.0f), 0, false, 0},
        {"endless", Vector2(3.5f, 0.0f), Vector2(std::numeric_limits<float>::infinity(), 0.0f), 0, false, 0},
    };
    for (const Case& c : cases)
    {
        size_t looks = 0;
        const auto cellAt = [&](const Vector2& p) {
            ++looks;
            return level.contains(p) ? wallCell(p, 5.0f, false) : PathCell();
        };
        const PathContact contact = GameKit::firstContactAlong(c.from, c.to, 1.0f, 0.1f, level, cellAt);
        EXPECT_EQ(contact.mFound, c.found) << c.what;
        EXPECT_LE(looks, c.mostLooks) << c.what;
        if (contact.mFound)
        {
            EXPECT_NEAR(contact.mPoint.x, c.at, 0.6f) << c.what;
            // The same point as a walk of every point finds.
            const PathContact everyPoint = GameKit::firstContactAlong(c.from, c.to, 1.0f, 0.1f, kWideLevel,
                                                                      [&](const Vector2& p) { return cellAt(p); });
            EXPECT_EQ(contact.mPoint, everyPoint.mPoint) << c.what;
        }
    }
}

// A particle is out of play once it is not a number, has flown further out
// of the level than the level is long, or moves further in one step than
// that; one just outside (steam below the floor, water thrown over the top)
// is still in play.
TEST(EdgePathTest, WhatIsOutOfPlay)
{
    // 72 x 96, as the sibling's levels: the margin and the longest step are 96.
    const PlayLimits limits(AABB(Vector2(-36.0f, -48.0f), Vector2(36.0f, 48.0f)), 0.8f);
    EXPECT_FLOAT_EQ(limits.mMargin, 96.0f);
    EXPECT_FLOAT_EQ(limits.mMaxMove, 96.0f);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case
    {
        const char* what;
        Vector2 position, previous;
        bool inPlay;
    };
    const Case cases[] = {
        {"at rest in the level", Vector2(1.0f, 2.0f), Vector2(1.0f, 2.0f), true},
        {"as fast as a blast", Vector2(1.0f, 2.0f), Vector2(0.0f, 1.0f), true},
        {"steam below the floor", Vector2(0.0f, -60.0f), Vector2(0.0f, -59.9f), true},
        {"water thrown over the top", Vector2(0.0f, 130.0f), Vector2(0.0f, 129.0f), true},
        {"at the margin", Vector2(0.0f, -144.0f), Vector2(0.0f, -144.0f), true},
        {"beyond the margin below", Vector2(0.0f, -145.0f), Vector2(0.0f, -145.0f), false},
        {"beyond the margin aside", Vector2(133.0f, 0.0f), Vector2(133.0f, 0.0f), false},
        {"a level's length in one step", Vector2(0.0f, 40.0f), Vector2(0.0f, -57.0f), false},
        {"not a number", Vector2(nan, 0.0f), Vector2(0.0f, 0.0f), false},
        {"came from nowhere", Vector2(0.0f, 0.0f), Vector2(0.0f, inf), false},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(limits.inPlay(c.position, c.previous), c.inPlay) << c.what;
    }
    // A tall level's margin is long, but no step is longer than the walk.
    const PlayLimits tall(AABB(Vector2(-36.0f, -1600.0f), Vector2(36.0f, 1600.0f)), 0.8f);
    EXPECT_FLOAT_EQ(tall.mMaxMove, 0.8f * float(GameKit::MAX_PATH_POINTS));
}

} // namespace

// Walking a fast move cell by cell: where it first meets the terrain, and
// the edge it went past to get there.

#include "GameKit/EdgePush.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace
{

using GameKit::PathCell;
using GameKit::PathContact;
using Kestovar::Vector2;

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
            GameKit::firstContactAlong(Vector2(c.from, 0.0f), Vector2(c.to, 0.0f), 1.0f, 0.1f,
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
    const PathContact contact = GameKit::firstContactAlong(from, to, 1.0f, 0.1f, [&seen](const Vector2& p) {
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
    GameKit::firstContactAlong(from, Vector2(2.5f, 0.0f), 1.0f, 0.1f, [&seen](const Vector2& p) {
        seen.push_back(p);
        return PathCell();
    });
    ASSERT_EQ(seen.size(), 3u); // 2.5 long: three steps of 5/6
    EXPECT_NEAR(seen[0].x, 2.5 / 3.0, 1e-5);
}

} // namespace

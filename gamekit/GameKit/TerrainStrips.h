#pragma once

#include "GameKit/Grid.h"
#include "GameKit/TerrainPolicy.h"
#include "Utilities/Vector2.h"

#include <algorithm>
#include <type_traits>
#include <vector>

// The strip walker both games mesh their terrain with: it follows a
// material's border cell by cell, cuts the staircase corners into slopes
// (smoothing triangles), lays an outline strip along the resulting polyline
// and hands the polyline's segments to the cells they cross for collision.
//
// The walk is the same for both games; what a game's cells hold, what its
// vertices look like and what a cell keeps of a segment come from a host
// object (see TerrainStripHost below).
namespace GameKit
{

// One cell of a strip: its cell, the cell its segments are registered
// around, its edge mask, its corner state (2 plain, 1 stair step, 0 convex
// corner) and the polyline points it contributes (A ends a cut at this
// cell, B starts one).
struct StripPoint
{
    GridCell mCell;
    GridCell mAnchorCell;
    int mEdges = 0;
    int mCornerState = 2;
    uint8_t mHasPointA = 0;
    uint8_t mHasPointB = 0;
    Kestovar::Vector2 mPointA;
    Kestovar::Vector2 mPointB;
};

// How a walk leaves a cell of a given edge mask: the next direction forward
// and backward, the corner where its boundary piece starts (B) and ends (A),
// in half cells from the centre (y up), and the edge masks of a straight run
// forward and backward (-1: none).
struct StripRule
{
    int next[2];
    float cornerB[2];
    float cornerA[2];
    int run[2];
};

inline constexpr StripRule kStripRules[16] = {
    {{1, 1}, {1, 1}, {1, 1}, {-1, -1}},    // 0
    {{2, 8}, {-1, 1}, {1, 1}, {8, 1}},     // 1
    {{4, 1}, {1, 1}, {1, -1}, {1, 2}},     // 2
    {{4, 8}, {1, 1}, {1, 1}, {1, -1}},     // 3
    {{8, 2}, {1, -1}, {-1, -1}, {2, 4}},   // 4
    {{2, 8}, {-1, 1}, {1, 1}, {8, 1}},     // 5
    {{8, 1}, {1, -1}, {1, -1}, {2, -1}},   // 6
    {{8, 8}, {1, -1}, {1, 1}, {2, -1}},    // 7
    {{1, 4}, {-1, -1}, {-1, 1}, {4, 8}},   // 8
    {{2, 4}, {-1, 1}, {-1, 1}, {8, -1}},   // 9
    {{4, 1}, {1, 1}, {1, -1}, {1, -1}},    // 10
    {{4, 4}, {1, 1}, {-1, 1}, {1, -1}},    // 11
    {{1, 2}, {-1, -1}, {-1, -1}, {4, -1}}, // 12
    {{2, 2}, {-1, 1}, {-1, -1}, {8, -1}},  // 13
    {{1, 1}, {-1, -1}, {1, -1}, {4, -1}},  // 14
    {{1, 1}, {1, 1}, {1, 1}, {-1, -1}},    // 15
};

// The edge mask of the extra point an open strip gets in the cell that
// blocked it, by the last edge mask of the walk direction minus 1.
inline constexpr int kStripEndCapForward[15] = {1, 2, 2, 4, 1, 4, 4, 8, 1, 2, 2, 8, 1, 8, 0};
inline constexpr int kStripEndCapBackward[15] = {1, 2, 1, 4, 1, 2, 1, 8, 8, 2, 8, 4, 4, 2, 0};

// What the strip options ask for.
enum StripOutputs
{
    STRIP_TRIANGLES = 1, // smoothing triangles into the fill
    STRIP_OUTLINE = 2,   // the outline strip into the edge vertices
    STRIP_COLLISION = 4, // collision segments into the cells
};

namespace StripDetail
{

inline GridCell step(const GridCell& cell, int direction)
{
    switch (direction)
    {
        case EDGE_UP: return GridCell{cell.mX, cell.mY - 1};
        case EDGE_RIGHT: return GridCell{cell.mX + 1, cell.mY};
        case EDGE_DOWN: return GridCell{cell.mX, cell.mY + 1};
        default: return GridCell{cell.mX - 1, cell.mY};
    }
}

// Left turns walking forward, right turns walking backward.
inline int turn(int direction, int pass)
{
    if (pass == 0)
    {
        switch (direction)
        {
            case EDGE_RIGHT: return EDGE_UP;
            case EDGE_UP: return EDGE_LEFT;
            case EDGE_LEFT: return EDGE_DOWN;
            default: return EDGE_RIGHT;
        }
    }
    switch (direction)
    {
        case EDGE_UP: return EDGE_RIGHT;
        case EDGE_RIGHT: return EDGE_DOWN;
        case EDGE_DOWN: return EDGE_LEFT;
        default: return EDGE_UP;
    }
}

inline Kestovar::Vector2 normalised(const Kestovar::Vector2& v)
{
    const float length = v.length();
    return length > 1e-8f ? Kestovar::Vector2(v.x / length, v.y / length) : v;
}

inline Kestovar::Vector2 corner(const Kestovar::Vector2& half, const float (&offset)[2])
{
    return Kestovar::Vector2(half.x * offset[0], half.y * offset[1]);
}

// The corners whose (own, previous, next) masks make a fixed outline point.
inline bool isFixedCorner(int cur, int prev, int next)
{
    switch (cur)
    {
        case 3: return (prev == 1 && (next == 2 || next == 6)) || (prev == 9 && next == 2);
        case 6: return (prev == 2 && (next == 4 || next == 12)) || (prev == 3 && next == 4);
        case 12: return (prev == 4 && (next == 8 || next == 9)) || (prev == 6 && next == 8);
        case 9: return (prev == 8 && (next == 1 || next == 3)) || (prev == 12 && next == 1);
        default: return false;
    }
}

} // namespace StripDetail

// A host gives the walker its world (the ring's records have the fields of
// StripPoint):
//   int columns() const, rows() const
//   bool same(int x, int y) const          the cell belongs to the walked region
//   int edgeMask(int x, int y) const       the cell's edge mask of the walk's type
//   IndexGrid<int>& visited()              marks, cleared by processTerrainStrips
//   std::vector<Record>& ring()            the point ring (its size is the limit)
//   std::vector<Vector2>& polyline()       the polyline scratch
//   Vector2 centre(const GridCell&) const  a cell's centre
//   Vector2 halfStep() const               half a cell right and half a cell up
//   int materialAt(int x, int y) const     a cell's material (empty outside)
//   int smoothingLength(int m) const       cells per smoothed run of material m
//   bool capsOpenEnds() const              open strips get an end-cap point
//   void triangle(a, b, c)                 a smoothing triangle (with STRIP_TRIANGLES)
//   void segment(cell, a, b, const Record& from)  a collision segment
//                                          offered to a cell (with STRIP_COLLISION)
//   float outlineHalfWidth() const; void outlineVertex(const Vector2&)
//                                          the outline strip (with STRIP_OUTLINE)

// Walks one strip from `start` within from..to (the range already clamped to
// the grid).
template <class Host>
void walkTerrainStrip(Host& host, const GridCell& start, const GridCell& from, const GridCell& to, int material,
                      int outputs, int runLimit)
{
    using Kestovar::Vector2;
    using namespace StripDetail;
    const int columns = host.columns();
    const int rows = host.rows();
    IndexGrid<int>& visited = host.visited();
    auto& ring = host.ring();
    using Record = std::decay_t<decltype(ring[0])>;
    const int capacity = int(ring.size());
    int front = 0;       // forward records: ring[0, front)
    int back = capacity; // backward records: ring[back, capacity)
    bool closed = false;

    const auto matches = [&](const GridCell& c) { return host.same(c.mX, c.mY); };
    const auto mask = [&](const GridCell& c) { return host.edgeMask(c.mX, c.mY); };
    const auto outside = [&](const GridCell& c) {
        return c.mX < from.mX - 1 || c.mX > to.mX + 1 || c.mY < from.mY - 1 || c.mY > to.mY + 1 || c.mX < 0 ||
               c.mY < 0 || c.mX >= columns || c.mY >= rows;
    };
    const auto record = [&](int pass, const GridCell& cell, int edges) -> Record* {
        if (front >= back)
        {
            return nullptr; // the ring is full: the strip ends here
        }
        Record& r = pass == 0 ? ring[size_t(front++)] : ring[size_t(--back)];
        r = Record();
        r.mCell = cell;
        r.mAnchorCell = cell;
        r.mEdges = edges;
        return &r;
    };

    const int startMask = mask(start);
    for (int pass = 0; pass < 2 && !closed; ++pass)
    {
        GridCell current = start;
        int direction = EDGE_UP;
        if (pass == 1)
        {
            direction = kStripRules[startMask].next[1];
            current = step(start, direction);
            if (current.mX < from.mX || current.mX >= to.mX || current.mY < from.mY || current.mY >= to.mY)
            {
                break;
            }
        }
        bool turned = false;
        int lastMask = startMask;
        bool endCap = false;
        // Every step either records a new cell or turns; two turns in a row
        // end the pass, so the walk is bounded by the cells it can record.
        for (int guard = 0; guard < 4 * capacity + 8; ++guard)
        {
            if (!matches(current) || visited.at(current.mX, current.mY) != 0)
            {
                endCap = true;
                break;
            }
            const int e = mask(current);
            if (e == 0)
            {
                if (turned)
                {
                    break;
                }
                direction = turn(direction, pass);
                turned = true;
            }
            else
            {
                if (record(pass, current, e) == nullptr)
                {
                    break;
                }
                visited.at(current.mX, current.mY) = 1;
                lastMask = e;
                direction = kStripRules[e].next[pass];
                turned = false;
            }

            GridCell next = step(current, direction);
            if (outside(next))
            {
                break;
            }
            if (e != 0 && matches(next) && mask(next) != 0)
            {
                // The next cell must lead back here, or the border turned.
                const GridCell behind = step(next, kStripRules[mask(next)].next[1 - pass]);
                if (behind != current)
                {
                    if (turned)
                    {
                        break;
                    }
                    direction = turn(direction, pass);
                    turned = true;
                    next = step(next, direction);
                    // The second move may leave the grid beside a region at
                    // its border: the walk ends there.
                    if (outside(next))
                    {
                        break;
                    }
                }
            }
            if (next == start)
            {
                closed = true;
                break;
            }
            current = next;
        }
        if (endCap && host.capsOpenEnds() && (outputs & STRIP_COLLISION) == 0)
        {
            const int* caps = pass == 0 ? kStripEndCapForward : kStripEndCapBackward;
            const int cap = lastMask >= 1 && lastMask <= 15 ? caps[lastMask - 1] : 0;
            record(pass, current, cap);
        }
    }

    const int backCount = capacity - back;
    const int length = front + backCount;
    if (length == 0)
    {
        return;
    }
    // Logical order: the backward records from the far end, then the
    // forward ones; indices wrap around the strip.
    const auto at = [&](int i) -> Record& {
        i %= length;
        if (i < 0)
        {
            i += length;
        }
        return i < backCount ? ring[size_t(back + i)] : ring[size_t(i - backCount)];
    };
    const Vector2 half = host.halfStep();
    const auto centre = [&](const GridCell& c) { return host.centre(c); };
    const auto materialAt = [&](const GridCell& c) { return host.materialAt(c.mX, c.mY); };
    const int stripLimit = runLimit == -1 ? host.smoothingLength(material) : runLimit;
    const int limit = std::min(length, stripLimit);
    const int last = closed ? length + limit - 1 : length - 2;

    // Corners.
    for (int i = 0; i <= last; ++i)
    {
        Record& cur = at(i);
        const Record& next = at(i + 1);
        const int prevMask = !closed && i == 0 ? 0 : at(i - 1).mEdges;
        const int d = kStripRules[cur.mEdges & 15].next[0];
        const GridCell& c = cur.mCell;
        const GridCell& n = next.mCell;
        if ((d == EDGE_UP && n.mX < c.mX) || (d == EDGE_RIGHT && n.mY < c.mY) || (d == EDGE_DOWN && n.mX > c.mX) ||
            (d == EDGE_LEFT && n.mY > c.mY))
        {
            cur.mCornerState = 1;
        }
        else if (isFixedCorner(cur.mEdges, prevMask, next.mEdges))
        {
            cur.mCornerState = 0;
            cur.mPointB = centre(c) + corner(half, kStripRules[cur.mEdges & 15].cornerB);
            cur.mHasPointB = 1;
        }
    }

    // Slopes at the step corners.
    const auto pointB = [&](Record& r, const GridCell& cell) {
        r.mPointB = centre(cell) + corner(half, kStripRules[r.mEdges & 15].cornerB);
        r.mHasPointB = 1;
        return r.mPointB;
    };
    const auto pointA = [&](Record& r) {
        r.mPointA = centre(r.mCell) + corner(half, kStripRules[r.mEdges & 15].cornerA);
        r.mHasPointA = 1;
        return r.mPointA;
    };
    for (int i = 0; i <= last; ++i)
    {
        Record& step0 = at(i);
        if (step0.mCornerState != 1)
        {
            continue;
        }
        Record& next = at(i + 1);
        const int r = runLimit == -1 ? std::min(host.smoothingLength(materialAt(step0.mCell)),
                                                host.smoothingLength(materialAt(next.mCell)))
                                     : runLimit;
        const StripRule& walk = kStripRules[step0.mEdges & 15];

        int forward = 0;
        for (int j = i + 1; forward <= 2 * r && (closed || j <= length - 1); ++j)
        {
            const Record& s = at(j);
            if (s.mEdges == walk.run[0])
            {
                if (s.mCornerState == 1)
                {
                    forward = (forward + 1) / 2;
                    break;
                }
                ++forward;
            }
            else
            {
                ++forward;
                break;
            }
        }
        int backward = 0;
        if (step0.mEdges == walk.run[1])
        {
            for (int j = i - 1, seen = 0; backward <= 2 * r && (closed ? seen < length : j >= 0); --j, ++seen)
            {
                const Record& s = at(j);
                if (s.mEdges == walk.run[1])
                {
                    ++backward;
                }
                else if (s.mCornerState != 1)
                {
                    ++backward;
                    break;
                }
                else if (at(j + 1).mEdges == walk.run[1])
                {
                    backward = (backward + 1) / 2 - 1;
                    break;
                }
            }
        }
        forward = std::min(forward, r);
        backward = std::min(backward, r - 1);

        const Vector2 mid = (centre(step0.mCell) + centre(next.mCell)) * 0.5f;
        if (forward >= 2 && backward >= 1)
        {
            const int m = step0.mEdges;
            const int anchorDirection = m == 1 ? EDGE_UP : (m == 2 ? EDGE_RIGHT : (m == 4 ? EDGE_DOWN : EDGE_LEFT));
            const GridCell anchor = step(step0.mCell, anchorDirection);
            step0.mAnchorCell = anchor;
            const Vector2 cornerPoint = pointB(step0, anchor);
            Record& backRecord = at(i - backward);
            const Vector2 backPoint = pointB(backRecord, backRecord.mCell);
            const Vector2 forwardPoint = pointA(at(i + forward));
            if (outputs & STRIP_TRIANGLES)
            {
                host.triangle(backPoint, cornerPoint, mid);
                host.triangle(cornerPoint, forwardPoint, mid);
            }
        }
        else
        {
            Vector2 placedB;
            Vector2 placedA;
            if (forward >= 2)
            {
                placedA = pointA(at(i + forward));
                placedB = pointB(step0, step0.mCell);
            }
            else
            {
                placedA = pointA(next);
                Record& target = backward >= 1 ? at(i - backward) : step0;
                placedB = pointB(target, target.mCell);
            }
            if (outputs & STRIP_TRIANGLES)
            {
                host.triangle(placedB, placedA, mid);
            }
        }
    }

    // The polyline, and the segments it hands to the cells.
    std::vector<Vector2>& points = host.polyline();
    points.clear();
    const int count = closed ? length + stripLimit : length;
    GridCell previousAnchor;
    const Record* previousRecord = nullptr;
    const auto offer = [&](const Vector2& p, const Record& r) {
        if (!points.empty())
        {
            const Vector2 d = p - points.back();
            if (d.x * d.x + d.y * d.y <= 0.01f)
            {
                return;
            }
            if (outputs & STRIP_COLLISION)
            {
                const GridCell& anchor = r.mAnchorCell;
                const int x0 = std::max(0, std::min(previousAnchor.mX, anchor.mX));
                const int x1 = std::min(columns - 1, std::max(previousAnchor.mX, anchor.mX));
                const int y0 = std::max(0, std::min(previousAnchor.mY, anchor.mY));
                const int y1 = std::min(rows - 1, std::max(previousAnchor.mY, anchor.mY));
                for (int y = y0; y <= y1; ++y)
                {
                    for (int x = x0; x <= x1; ++x)
                    {
                        host.segment(GridCell{x, y}, points.back(), p, *previousRecord);
                    }
                }
            }
        }
        points.push_back(p);
        previousAnchor = r.mAnchorCell;
        previousRecord = &r;
    };
    for (int k = 0; k < count; ++k)
    {
        const Record& r = at(k);
        const StripRule& walk = kStripRules[r.mEdges & 15];
        if (r.mHasPointA)
        {
            offer(r.mPointA, r);
        }
        else if (k == 0)
        {
            offer(centre(r.mCell) + corner(half, walk.cornerB), r);
        }
        else if (k == count - 1)
        {
            offer(centre(r.mCell) + corner(half, walk.cornerA), r);
        }
        if (r.mHasPointB)
        {
            offer(r.mPointB, r);
        }
    }

    // The outline: a strip of two vertices per point, widened at bends so
    // that its width stays even, starting and ending degenerate.
    if ((outputs & STRIP_OUTLINE) && points.size() >= 2)
    {
        const float w = host.outlineHalfWidth();
        Vector2 a;
        for (size_t i = 0; i + 1 < points.size(); ++i)
        {
            const Vector2& p = points[i];
            a = normalised(points[i + 1] - p);
            const Vector2 b = i == 0 ? a : normalised(p - points[i - 1]);
            const Vector2 s = normalised(a + b);
            const Vector2 n(-s.y, s.x);
            const float k = s.x * a.x + s.y * a.y;
            const float offset = k > 0.0f ? w / std::min(k, 1.0f) : w;
            host.outlineVertex(p + n * offset);
            if (i == 0)
            {
                host.outlineVertex(p + n * offset);
            }
            host.outlineVertex(p - n * offset);
        }
        const Vector2& q = points.back();
        const Vector2 n(-a.y, a.x);
        host.outlineVertex(q + n * w);
        host.outlineVertex(q - n * w);
        host.outlineVertex(q - n * w);
    }
}

// Walks every strip of the region in from..to (clamped to the grid): each
// cell of the region not yet visited and with a non-zero edge mask starts
// one, columns outer and rows inner.
template <class Host>
void processTerrainStrips(Host& host, GridCell from, GridCell to, int material, int outputs, int runLimit)
{
    const int columns = host.columns();
    const int rows = host.rows();
    from.mX = std::max(from.mX, 0);
    from.mY = std::max(from.mY, 0);
    to.mX = std::min(to.mX, columns - 1);
    to.mY = std::min(to.mY, rows - 1);
    if (from.mX > to.mX || from.mY > to.mY)
    {
        return;
    }
    // A walk reads and marks cells at most one cell beyond the range, so
    // only that area needs clearing.
    IndexGrid<int>& visited = host.visited();
    const int clearX0 = std::max(from.mX - 1, 0);
    const int clearX1 = std::min(to.mX + 1, columns - 1);
    for (int y = std::max(from.mY - 1, 0); y <= std::min(to.mY + 1, rows - 1); ++y)
    {
        std::fill_n(&visited.at(clearX0, y), size_t(clearX1 - clearX0 + 1), 0);
    }
    for (int x = from.mX; x <= to.mX; ++x)
    {
        for (int y = from.mY; y <= to.mY; ++y)
        {
            if (host.same(x, y) && visited.at(x, y) == 0 && host.edgeMask(x, y) != 0)
            {
                walkTerrainStrip(host, GridCell{x, y}, from, to, material, outputs, runLimit);
            }
        }
    }
}

// Greedy quads. A quad starting at `start` of width x height cells grows by
// a column when the column right of it (x < endX) holds the material over
// the quad's height and is not yet covered; the column's cells are then
// covered.
template <class Cell>
bool growQuadRight(const IndexGrid<Cell>& cells, IndexGrid<int>& cover, const GridCell& start, int material, int height,
                   int& width, int endX)
{
    const int x = start.mX + width;
    if (x >= endX)
    {
        return false;
    }
    for (int y = start.mY; y < start.mY + height; ++y)
    {
        if (cells.at(x, y).mMaterial != material || cover.at(x, y) != 0)
        {
            return false;
        }
    }
    for (int y = start.mY; y < start.mY + height; ++y)
    {
        cover.at(x, y) = 1;
    }
    ++width;
    return true;
}

// The same downwards by a row (y < endY).
template <class Cell>
bool growQuadDown(const IndexGrid<Cell>& cells, IndexGrid<int>& cover, const GridCell& start, int material, int width,
                  int& height, int endY)
{
    const int y = start.mY + height;
    if (y >= endY)
    {
        return false;
    }
    for (int x = start.mX; x < start.mX + width; ++x)
    {
        if (cells.at(x, y).mMaterial != material || cover.at(x, y) != 0)
        {
            return false;
        }
    }
    for (int x = start.mX; x < start.mX + width; ++x)
    {
        cover.at(x, y) = 1;
    }
    ++height;
    return true;
}

// Grows a quad from one cell: right then down in each round, each direction
// until it fails once.
template <class Cell>
void findLargestQuad(const IndexGrid<Cell>& cells, IndexGrid<int>& cover, const GridCell& start, int material,
                     int& width, int& height, int endX, int endY)
{
    width = 1;
    height = 1;
    bool right = true;
    bool down = true;
    while (right || down)
    {
        if (right)
        {
            right = growQuadRight(cells, cover, start, material, height, width, endX);
        }
        if (down)
        {
            down = growQuadDown(cells, cover, start, material, width, height, endY);
        }
    }
}

// Greedy quads over the cells of `material` in the block startX..endX,
// startY..endY (ends excluded): row by row, each uncovered cell starts a
// quad (findLargestQuad) and emit(topLeft, bottomRight) gets it; the scan
// goes on after the quad. The start cell itself is never marked covered: the
// scan passes it.
template <class Cell, class Emit>
void greedyTerrainQuads(const IndexGrid<Cell>& cells, IndexGrid<int>& cover, int startX, int startY, int endX, int endY,
                        int material, Emit&& emit)
{
    // The spare block past a grid whose width is a multiple of 32 has no
    // columns: nothing to clear, and no cell to address.
    if (endX <= startX)
    {
        return;
    }
    for (int y = startY; y < endY; ++y)
    {
        std::fill_n(&cover.at(startX, y), size_t(endX - startX), 0);
    }
    for (int y = startY; y < endY; ++y)
    {
        int x = startX;
        while (x < endX)
        {
            if (cells.at(x, y).mMaterial == material && cover.at(x, y) == 0)
            {
                int width = 1;
                int height = 1;
                findLargestQuad(cells, cover, GridCell{x, y}, material, width, height, endX, endY);
                emit(GridCell{x, y}, GridCell{x + width - 1, y + height - 1});
                x += width;
            }
            else
            {
                ++x;
            }
        }
    }
}

} // namespace GameKit

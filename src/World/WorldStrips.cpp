// The strip walker: follows a material's border cell by cell, then cuts its
// staircase corners into slopes (smoothing triangles), lays an outline strip
// along it and hands its segments to the cells for collision.

#include "World/World.h"

#include <algorithm>
#include <cmath>

namespace Ondrel
{

using namespace OndrelConstants;
using Kestovar::SharedPtr;
using Kestovar::Texture;
using Kestovar::Vector2;

namespace
{

// End-cap masks of an open soil strip, by the last recorded mask minus 1.
constexpr int kEndCapForward[15] = {1, 2, 2, 4, 1, 4, 4, 8, 1, 2, 2, 8, 1, 8, 0};
constexpr int kEndCapBackward[15] = {1, 2, 1, 4, 1, 2, 1, 8, 8, 2, 8, 4, 4, 2, 0};

GridCell step(const GridCell& cell, int direction)
{
    switch (direction)
    {
        case World::DIR_UP: return GridCell{cell.mX, cell.mY - 1};
        case World::DIR_RIGHT: return GridCell{cell.mX + 1, cell.mY};
        case World::DIR_DOWN: return GridCell{cell.mX, cell.mY + 1};
        default: return GridCell{cell.mX - 1, cell.mY};
    }
}

// Left turns in the forward pass, right turns in the backward one.
int turn(int direction, int pass)
{
    if (pass == 0)
    {
        switch (direction)
        {
            case World::DIR_RIGHT: return World::DIR_UP;
            case World::DIR_UP: return World::DIR_LEFT;
            case World::DIR_LEFT: return World::DIR_DOWN;
            default: return World::DIR_RIGHT;
        }
    }
    switch (direction)
    {
        case World::DIR_UP: return World::DIR_RIGHT;
        case World::DIR_RIGHT: return World::DIR_DOWN;
        case World::DIR_DOWN: return World::DIR_LEFT;
        default: return World::DIR_UP;
    }
}

Vector2 normalised(const Vector2& v)
{
    const float length = v.length();
    return length > 1e-8f ? Vector2(v.x / length, v.y / length) : v;
}

Vector2 times(const Vector2& a, const Vector2& b)
{
    return Vector2(a.x * b.x, a.y * b.y);
}

// The corners whose (own, previous, next) masks make a fixed outline point.
bool isFixedCorner(int cur, int prev, int next)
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

} // namespace

template <class P>
void World::_processSmoothingStrips(GridCell from, GridCell to, int material, P predicate, EdgeTypeFlag edgeType,
                                    std::vector<PositionTextureVert>& fill, std::vector<PositionColorVert>& edge,
                                    int outputs, int layer, int runLimit)
{
    const int columns = mGrid->mCellsX;
    const int rows = mGrid->mCellsY;
    from.mX = std::max(from.mX, 0);
    from.mY = std::max(from.mY, 0);
    to.mX = std::min(to.mX, columns - 1);
    to.mY = std::min(to.mY, rows - 1);
    if (from.mX > to.mX || from.mY > to.mY)
    {
        return;
    }

    // Visited marks. A walk reads and marks cells at most one cell beyond
    // the range, so only that area needs clearing.
    IndexGrid<int>& visited = *mQuadCoverGrid;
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
            if (P::same(mMaterialInfo->at(x, y).mMaterial, material) && visited.at(x, y) == 0 &&
                _edgeMask(x, y, edgeType) != 0)
            {
                _walkStrip(GridCell{x, y}, from, to, material, predicate, edgeType, fill, edge, outputs, layer,
                           runLimit);
            }
        }
    }
}

template <class P>
void World::_walkStrip(const GridCell& start, const GridCell& from, const GridCell& to, int material, P,
                       EdgeTypeFlag edgeType, std::vector<PositionTextureVert>& fill,
                       std::vector<PositionColorVert>& edge, int outputs, int layer, int runLimit)
{
    const int columns = mGrid->mCellsX;
    const int rows = mGrid->mCellsY;
    IndexGrid<int>& visited = *mQuadCoverGrid;
    std::vector<StripCell>& ring = mBlockCellScratch;
    const int capacity = int(ring.size());
    int front = 0;       // forward records: ring[0, front)
    int back = capacity; // backward records: ring[back, capacity)
    bool closed = false;

    const auto matches = [&](const GridCell& c) { return P::same(mMaterialInfo->at(c.mX, c.mY).mMaterial, material); };
    const auto mask = [&](const GridCell& c) { return _edgeMask(c.mX, c.mY, edgeType); };
    const auto outside = [&](const GridCell& c) {
        return c.mX < from.mX - 1 || c.mX > to.mX + 1 || c.mY < from.mY - 1 || c.mY > to.mY + 1 || c.mX < 0 ||
               c.mY < 0 || c.mX >= columns || c.mY >= rows;
    };
    const auto record = [&](int pass, const GridCell& cell, int edges) -> StripCell* {
        if (front >= back)
        {
            return nullptr; // the ring is full: the strip ends here
        }
        StripCell& r = pass == 0 ? ring[size_t(front++)] : ring[size_t(--back)];
        r = StripCell();
        r.mCell = cell;
        r.mAnchorCell = cell;
        r.mEdges = edges;
        return &r;
    };

    const int startMask = mask(start);
    for (int pass = 0; pass < 2 && !closed; ++pass)
    {
        GridCell current = start;
        int direction = DIR_UP;
        if (pass == 1)
        {
            direction = mEdgeWalkTable[startMask].mNextDirection[1];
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
                direction = mEdgeWalkTable[e].mNextDirection[pass];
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
                const GridCell behind = step(next, mEdgeWalkTable[mask(next)].mNextDirection[1 - pass]);
                if (behind != current)
                {
                    if (turned)
                    {
                        break;
                    }
                    direction = turn(direction, pass);
                    turned = true;
                    next = step(next, direction);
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
        if (endCap && material == MT_DIRT && (outputs & 4) == 0)
        {
            const int* caps = pass == 0 ? kEndCapForward : kEndCapBackward;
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
    const auto at = [&](int i) -> StripCell& {
        i %= length;
        if (i < 0)
        {
            i += length;
        }
        return i < backCount ? ring[size_t(back + i)] : ring[size_t(i - backCount)];
    };
    const Vector2 half = _halfStep();
    const auto centre = [&](const GridCell& c) { return mGrid->getCellPos(c); };
    const auto materialAt = [&](const GridCell& c) {
        return isInsideGrid(c.mX, c.mY) ? int(mMaterialInfo->at(c.mX, c.mY).mMaterial) : MT_EMPTY;
    };
    const auto runLimitOf = [&](int m) { return m >= 0 && m < 8 ? mSmoothingRunLimits[m] : 0; };
    const int stripLimit = runLimit == -1 ? runLimitOf(material) : runLimit;
    const int limit = std::min(length, stripLimit);
    const int last = closed ? length + limit - 1 : length - 2;

    // Corners.
    for (int i = 0; i <= last; ++i)
    {
        StripCell& cur = at(i);
        const StripCell& next = at(i + 1);
        const int prevMask = !closed && i == 0 ? 0 : at(i - 1).mEdges;
        const int d = mEdgeWalkTable[cur.mEdges & 15].mNextDirection[0];
        const GridCell& c = cur.mCell;
        const GridCell& n = next.mCell;
        if ((d == DIR_UP && n.mX < c.mX) || (d == DIR_RIGHT && n.mY < c.mY) || (d == DIR_DOWN && n.mX > c.mX) ||
            (d == DIR_LEFT && n.mY > c.mY))
        {
            cur.mCornerState = 1;
        }
        else if (isFixedCorner(cur.mEdges, prevMask, next.mEdges))
        {
            cur.mCornerState = 0;
            cur.mPointB = centre(c) + times(half, mEdgeWalkTable[cur.mEdges & 15].mCornerOffsetB);
            cur.mHasPointB = 1;
        }
    }

    // Slopes at the step corners.
    const SharedPtr<Texture> texture = _materialTexture(material);
    const Vector2 textureOrigin = mGrid->mOrigin;
    const auto pointB = [&](StripCell& r, const GridCell& cell) {
        r.mPointB = centre(cell) + times(half, mEdgeWalkTable[r.mEdges & 15].mCornerOffsetB);
        r.mHasPointB = 1;
        return r.mPointB;
    };
    const auto pointA = [&](StripCell& r) {
        r.mPointA = centre(r.mCell) + times(half, mEdgeWalkTable[r.mEdges & 15].mCornerOffsetA);
        r.mHasPointA = 1;
        return r.mPointA;
    };
    for (int i = 0; i <= last; ++i)
    {
        StripCell& corner = at(i);
        if (corner.mCornerState != 1)
        {
            continue;
        }
        StripCell& next = at(i + 1);
        const int r = runLimit == -1
                          ? std::min(runLimitOf(materialAt(corner.mCell)), runLimitOf(materialAt(next.mCell)))
                          : runLimit;
        const EdgeWalkInfo& walk = mEdgeWalkTable[corner.mEdges & 15];

        int forward = 0;
        for (int j = i + 1; forward <= 2 * r && (closed || j <= length - 1); ++j)
        {
            const StripCell& s = at(j);
            if (s.mEdges == walk.mRunEdges[0])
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
        if (corner.mEdges == walk.mRunEdges[1])
        {
            for (int j = i - 1, seen = 0; backward <= 2 * r && (closed ? seen < length : j >= 0); --j, ++seen)
            {
                const StripCell& s = at(j);
                if (s.mEdges == walk.mRunEdges[1])
                {
                    ++backward;
                }
                else if (s.mCornerState != 1)
                {
                    ++backward;
                    break;
                }
                else if (at(j + 1).mEdges == walk.mRunEdges[1])
                {
                    backward = (backward + 1) / 2 - 1;
                    break;
                }
            }
        }
        forward = std::min(forward, r);
        backward = std::min(backward, r - 1);

        const Vector2 mid = (centre(corner.mCell) + centre(next.mCell)) * 0.5f;
        if (forward >= 2 && backward >= 1)
        {
            const int m = corner.mEdges;
            const int anchorDirection = m == 1 ? DIR_UP : (m == 2 ? DIR_RIGHT : (m == 4 ? DIR_DOWN : DIR_LEFT));
            const GridCell anchor = step(corner.mCell, anchorDirection);
            corner.mAnchorCell = anchor;
            const Vector2 cornerPoint = pointB(corner, anchor);
            StripCell& backRecord = at(i - backward);
            const Vector2 backPoint = pointB(backRecord, backRecord.mCell);
            const Vector2 forwardPoint = pointA(at(i + forward));
            if (outputs & 1)
            {
                _addSmoothingTriangle(texture, fill, textureOrigin, backPoint, cornerPoint, mid, 0);
                _addSmoothingTriangle(texture, fill, textureOrigin, cornerPoint, forwardPoint, mid, 0);
            }
        }
        else
        {
            Vector2 placedB;
            Vector2 placedA;
            if (forward >= 2)
            {
                placedA = pointA(at(i + forward));
                placedB = pointB(corner, corner.mCell);
            }
            else
            {
                placedA = pointA(next);
                StripCell& target = backward >= 1 ? at(i - backward) : corner;
                placedB = pointB(target, target.mCell);
            }
            if (outputs & 1)
            {
                _addSmoothingTriangle(texture, fill, textureOrigin, placedB, placedA, mid, 0);
            }
        }
    }

    // The point list, and the segments it hands to the cells.
    std::vector<Vector2>& points = mBlockCellBits;
    points.clear();
    const int count = closed ? length + stripLimit : length;
    GridCell previousAnchor;
    const auto offer = [&](const Vector2& p, const GridCell& anchor) {
        if (!points.empty())
        {
            const Vector2 d = p - points.back();
            if (d.x * d.x + d.y * d.y <= 0.01f)
            {
                return;
            }
            if (outputs & 4)
            {
                const int x0 = std::max(0, std::min(previousAnchor.mX, anchor.mX));
                const int x1 = std::min(columns - 1, std::max(previousAnchor.mX, anchor.mX));
                const int y0 = std::max(0, std::min(previousAnchor.mY, anchor.mY));
                const int y1 = std::min(rows - 1, std::max(previousAnchor.mY, anchor.mY));
                for (int y = y0; y <= y1; ++y)
                {
                    for (int x = x0; x <= x1; ++x)
                    {
                        _considerOutlineForCollision(GridCell{x, y}, points.back(), p, Vector2::Zero, layer);
                    }
                }
            }
        }
        points.push_back(p);
        previousAnchor = anchor;
    };
    for (int k = 0; k < count; ++k)
    {
        const StripCell& r = at(k);
        const EdgeWalkInfo& walk = mEdgeWalkTable[r.mEdges & 15];
        if (r.mHasPointA)
        {
            offer(r.mPointA, r.mAnchorCell);
        }
        else if (k == 0)
        {
            offer(centre(r.mCell) + times(half, walk.mCornerOffsetB), r.mAnchorCell);
        }
        else if (k == count - 1)
        {
            offer(centre(r.mCell) + times(half, walk.mCornerOffsetA), r.mAnchorCell);
        }
        if (r.mHasPointB)
        {
            offer(r.mPointB, r.mAnchorCell);
        }
    }

    // The outline: a strip of two vertices per point, widened at bends so
    // that its width stays even, starting and ending degenerate.
    if ((outputs & 2) && points.size() >= 2)
    {
        const float w = material >= 0 && material < 5 ? mOutlineThickness[material] * 0.5f : 0.0f;
        const Kestovar::Color colour = material >= 0 && material < 5 ? mOutlineColors[material] : Kestovar::Color();
        const auto vertex = [&](const Vector2& p) {
            PositionColorVert v;
            v.x = p.x;
            v.y = p.y;
            v.r = colour.r;
            v.g = colour.g;
            v.b = colour.b;
            v.a = colour.a;
            return v;
        };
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
            const PositionColorVert left = vertex(p + n * offset);
            edge.push_back(left);
            if (i == 0)
            {
                edge.push_back(left);
            }
            edge.push_back(vertex(p - n * offset));
        }
        const Vector2& q = points.back();
        const Vector2 n(-a.y, a.x);
        edge.push_back(vertex(q + n * w));
        const PositionColorVert right = vertex(q - n * w);
        edge.push_back(right);
        edge.push_back(right);
    }
}

template void World::_processSmoothingStrips<ConsiderSameDefault>(GridCell, GridCell, int, ConsiderSameDefault,
                                                                  EdgeTypeFlag, std::vector<PositionTextureVert>&,
                                                                  std::vector<PositionColorVert>&, int, int, int);
template void World::_processSmoothingStrips<ConsiderSameRockOutline>(GridCell, GridCell, int, ConsiderSameRockOutline,
                                                                      EdgeTypeFlag, std::vector<PositionTextureVert>&,
                                                                      std::vector<PositionColorVert>&, int, int, int);
template void World::_processSmoothingStrips<ConsiderSameAll>(GridCell, GridCell, int, ConsiderSameAll, EdgeTypeFlag,
                                                              std::vector<PositionTextureVert>&,
                                                              std::vector<PositionColorVert>&, int, int, int);
template void World::_processSmoothingStrips<ConsiderSameAlgae>(GridCell, GridCell, int, ConsiderSameAlgae,
                                                                EdgeTypeFlag, std::vector<PositionTextureVert>&,
                                                                std::vector<PositionColorVert>&, int, int, int);

} // namespace Ondrel

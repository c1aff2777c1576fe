#pragma once

// The contacts of both games' soft bodies (floaters, water balloons,
// temperature balls) with rigid objects, with each other and with terrain
// inside them. The loops are templates over a game's floater and object
// types, which both give pointCount(), point(i), hasBody(), contains(),
// getClosestPointOnShape(), getShapePointNormal() and _updateGlobalShape();
// the object bases name their bounds and world shapes differently, so those
// come as arguments, and what a game does around a contact (popping a
// balloon, lighting a bomb, pressing a switch, telling the object) comes as
// hooks.

#include "GameKit/Grid.h"
#include "GameKit/ObjectShapes.h"
#include "GameKit/SoftBody.h"

#include "Graphics/Particles/Particle.h"
#include "Utilities/AABB.h"
#include "Utilities/Vector2.h"

#include <algorithm>
#include <vector>

namespace GameKit::SoftBody
{

using Shapes = std::vector<std::vector<Kestovar::Vector2>>;

// Every point of body a that lies inside body b is pushed out of b's nearest
// edge, the two exchanging an impulse by their masses (an edge of another
// shape than b's outline has no point masses and stands still).
// touched(shape) runs for each such point before it is moved. Both bodies
// then follow their points once.
template <class Body, class Touched>
void pushBodyOutOfBody(Body& a, Body& b, const Kestovar::AABB& boundsB, Touched&& touched)
{
    if (!a.hasBody() || !b.hasBody())
    {
        return;
    }
    const int countB = b.pointCount();
    bool moved = false;
    for (int i = 0; i < a.pointCount(); ++i)
    {
        Kestovar::Particle& p = a.point(i);
        int shape = -1;
        if (!boundsB.contains(p.position) || !b.contains(p.position, shape))
        {
            continue;
        }
        touched(shape);
        Kestovar::Vector2 closest;
        Kestovar::Vector2 n;
        int edge = -1;
        float t = 0.0f;
        const float depth = b.getClosestPointOnShape(p.position, shape, closest, n, edge, t);
        const bool movable = shape == 0 && edge >= 0 && edge < countB;
        Kestovar::Particle* e0 = movable ? &b.point(edge) : nullptr;
        Kestovar::Particle* e1 = movable ? &b.point(edge + 1 >= countB ? 0 : edge + 1) : nullptr;
        EdgeContact contact;
        contact.mNormal = n;
        contact.mT = t;
        contact.mDepth = depth;
        contact.mElasticity = a.mCollisionElasticityWorld;
        contact.mFriction = a.mCollisionFrictionWorld;
        pushPointFromEdge(p, e0, e1, contact);
        moved = true;
    }
    if (moved)
    {
        a._updateGlobalShape(false);
        b._updateGlobalShape(false);
    }
}

// A rigid object and the soft body that touches it. The body's points inside
// the object are put on its surface with objectResponse's motion (relative
// to the object's step); the object's corners inside the body's outline push
// the nearest edge facing them out, both its points taking the response.
// The hooks:
//   bool stop()                   - before each contact; true ends the
//                                   handling (a popped balloon);
//   void vacuum(Particle&, at)    - a point inside the vacuum shape (which
//                                   is only pulled, never pushed);
//   void touched(int shape)       - a point about to be pushed out of shape;
//   void after(const Vector2& at) - after each push, at the contact point.
// `vacuumShape` is the object's vacuum polygon (negative: none).
template <class Body, class Object, class Hooks>
void pushBodyOutOfObject(Body& body, const Kestovar::AABB& bodyBounds, const Shapes& bodyShapes, Object& object,
                         const Kestovar::AABB& objectBounds, const Shapes& objectShapes, int vacuumShape,
                         const Kestovar::Vector2& objectStep, Hooks& hooks)
{
    using Kestovar::Particle;
    using Kestovar::Vector2;
    const float e = body.mCollisionElasticityWorld;
    const float f = body.mCollisionFrictionWorld;

    for (int i = 0; i < body.pointCount(); ++i)
    {
        Particle& p = body.point(i);
        int shape = -1;
        if (!objectBounds.contains(p.position) || !object.contains(p.position, shape))
        {
            continue;
        }
        if (hooks.stop())
        {
            return;
        }
        Vector2 closest;
        Vector2 n;
        object.getClosestPointOnShape(p.position, shape, closest, n);
        if (vacuumShape >= 0 && shape == vacuumShape)
        {
            hooks.vacuum(p, closest);
            continue;
        }
        hooks.touched(shape);
        const Vector2 motion = objectResponse((p.position - p.previousPosition) - objectStep, n, e, f);
        p.position = closest;
        p.previousPosition = closest - motion;
        hooks.after(closest);
    }

    if (!body.hasBody())
    {
        return;
    }
    const int count = body.pointCount();
    for (size_t s = 0; s < objectShapes.size(); ++s)
    {
        if (int(s) == vacuumShape)
        {
            continue;
        }
        for (size_t k = 0; k < objectShapes[s].size(); ++k)
        {
            const Vector2 q = objectShapes[s][k];
            int bodyShape = -1;
            // Only the body's outline has point masses to move.
            if (!bodyBounds.contains(q) || !body.contains(q, bodyShape) || bodyShape != 0)
            {
                continue;
            }
            if (hooks.stop())
            {
                return;
            }
            const Vector2 cornerNormal = object.getShapePointNormal(int(s), int(k));
            float best = 10000.0f;
            int chosen = -1;
            Vector2 chosenNormal;
            Vector2 chosenPoint;
            for (int edge = 0; edge < count; ++edge)
            {
                Vector2 onEdge;
                Vector2 edgeNormal;
                float t = 0.0f;
                const float distance = ObjectShapes::closestPointOnEdge(q, bodyShapes[0], edge, onEdge, edgeNormal, t);
                if (distance < best && edgeNormal.dot(cornerNormal) < 0.0f)
                {
                    best = distance;
                    chosen = edge;
                    chosenNormal = edgeNormal;
                    chosenPoint = onEdge;
                }
            }
            if (chosen < 0)
            {
                continue;
            }
            Particle& a = body.point(chosen);
            Particle& b = body.point(chosen + 1 >= count ? 0 : chosen + 1);
            const Vector2 edgeStep = ((a.position - a.previousPosition) + (b.position - b.previousPosition)) * 0.5f;
            const Vector2 motion = objectResponse(edgeStep - objectStep, chosenNormal, e, f);
            a.position -= chosenNormal * best;
            b.position -= chosenNormal * best;
            a.previousPosition = a.position - motion;
            b.previousPosition = b.position - motion;
            hooks.after(chosenPoint);
        }
    }
}

// A terrain point q inside the body's outline pushes the outline's nearest
// edge off it, its two points sharing the depth by where q lies along it.
template <class Body>
void pushOutlineOffPoint(Body& body, const Kestovar::Vector2& q)
{
    int shape = -1;
    // Only the body's outline has point masses to move.
    if (!body.contains(q, shape) || shape != 0)
    {
        return;
    }
    Kestovar::Vector2 closest;
    Kestovar::Vector2 n;
    int edge = -1;
    float t = 0.0f;
    const float depth = body.getClosestPointOnShape(q, 0, closest, n, edge, t);
    const int count = body.pointCount();
    if (edge < 0 || edge >= count)
    {
        return;
    }
    body.point(edge).position -= n * (depth * t);
    body.point(edge + 1 >= count ? 0 : edge + 1).position -= n * (depth * (1.0f - t));
    body._updateGlobalShape(false);
}

// Every terrain cell under the body's bounds gives up to two points
// (cellPoints(x, y, points) returns how many it wrote) that push the
// outline off them.
template <class Body, class CellPoints>
void pushOutlineOffCells(Body& body, const Grid& grid, const Kestovar::AABB& bounds, CellPoints&& cellPoints)
{
    const GridCell low = grid.getCellForPos(bounds.mMin);
    const GridCell high = grid.getCellForPos(bounds.mMax);
    for (int y = std::min(low.mY, high.mY); y <= std::max(low.mY, high.mY); ++y)
    {
        for (int x = std::min(low.mX, high.mX); x <= std::max(low.mX, high.mX); ++x)
        {
            Kestovar::Vector2 points[2];
            const int count = cellPoints(x, y, points);
            for (int k = 0; k < count; ++k)
            {
                pushOutlineOffPoint(body, points[k]);
            }
        }
    }
}

// What a game's terrain cells mean to a soft body's points.
struct TerrainRules
{
    // Collision statuses: no segment and open, a segment through the cell,
    // solid without a segment.
    int mOpen = 0;
    int mEdge = 1;
    int mInside = 2;
    int mAlgae = -1;
    int mCoal = -1;
    // Algae cells show the body a segment facing it (algaeSegment) instead
    // of the one they keep.
    bool mAlgaeSegments = true;
};

// Each point of the body inside `area` that lies in a cell with a segment,
// a solid cell, an algae cell or coal. hooks.cell(cell, info) sees each such
// cell first; a point on coal is left where it is. A point in a solid cell
// answers to the cell it came from (its previous position q): back from an
// open one it is put there at rest; from an edge cell it takes that cell's
// segment, else the one of the nearest edge cell, and with none near
// hooks.stuck(p, q) moves it. hooks.backOut(p, info) then backs the point
// out of the segment `info` holds. Returns whether a point lay on coal.
template <class Body, class Cells, class Hooks>
bool pushPointsOutOfTerrain(Body& body, const Grid& grid, Cells& cells, const Kestovar::AABB& area,
                            const TerrainRules& rules, Hooks& hooks)
{
    const int columns = grid.mCellsX;
    bool touchedCoal = false;
    for (int i = 0; i < body.pointCount(); ++i)
    {
        Kestovar::Particle& p = body.point(i);
        if (!area.contains(p.position))
        {
            continue;
        }
        const GridCell cell = grid.getCellForPos(p.position);
        auto& info = cells.at(cell.mX, cell.mY);
        const bool algae = info.mMaterial == rules.mAlgae;
        const bool coal = info.mMaterial == rules.mCoal;
        if (info.mCollisionStatus != rules.mEdge && info.mCollisionStatus != rules.mInside && !algae && !coal)
        {
            continue;
        }
        hooks.cell(cell, info);
        if (coal)
        {
            touchedCoal = true;
            continue;
        }
        const auto* segment = &info;
        if (algae && rules.mAlgaeSegments)
        {
            algaeSegment(info.mOutlineEdges, grid.getCellPos(cell), grid.mCellWidthAbs * 0.5f, body.getWorldPosition(),
                         info.mSegmentStart, info.mSegmentEnd);
        }
        else if (info.mCollisionStatus == rules.mInside)
        {
            const Kestovar::Vector2 q = p.previousPosition;
            const GridCell before = grid.getCellForPos(q);
            const auto& there = cells.at(before.mX, before.mY);
            if (there.mCollisionStatus == rules.mOpen)
            {
                p.position = q;
                p.previousPosition = q;
                body._updateGlobalShape(false);
                continue;
            }
            if (there.mCollisionStatus == rules.mEdge)
            {
                segment = &there;
            }
            else if (there.mClosestEdgeIndex >= 0)
            {
                segment = &cells.at(there.mClosestEdgeIndex % columns, there.mClosestEdgeIndex / columns);
            }
            else
            {
                hooks.stuck(p, q);
            }
        }
        hooks.backOut(p, *segment);
    }
    return touchedCoal;
}

} // namespace GameKit::SoftBody

// Floating bodies against the terrain, other objects and each other: the
// world moves their point masses out of what they entered and gives them a
// response, once per step after the particle-object contacts. A water
// balloon that touches coal or a balloon-popping object pops here. The same
// pair loop lets a teleporting goal item set off bombs and carve away heat
// and cold devices.

#include "World/World.h"

#include "Interactive/Floater.h"
#include "Interactive/IcyHot.h"
#include "Interactive/StarSeed.h"
#include "Interactive/WaterBalloon.h"

#include "GameKit/SoftBody.h"

#include <algorithm>
#include <cmath>

namespace Ondrel
{

using namespace OndrelConstants;
using Kestovar::Particle;
using Kestovar::Vector2;

namespace
{

bool isFloating(const InteractiveObject* object)
{
    return object->mType == IOT_FLOATER || object->mType == IOT_WATER_BALLOON;
}

bool isTeleportingGoalItem(const InteractiveObject* object)
{
    return object->mType == IOT_STAR_SEED && static_cast<const StarSeed*>(object)->mStarType == StarSeed::STAR_TELEPORT;
}

Vector2 unitOr(const Vector2& v)
{
    const float length = v.length();
    return length > 1e-8f ? v / length : v;
}

} // namespace

void World::_resolveFloaterCollisions()
{
    if (!mGrid || !mMaterialInfo)
    {
        return;
    }
    for (size_t o = 0; o < mObjects.size(); ++o)
    {
        if (isFloating(mObjects[o]))
        {
            _resolveFloaterVsTerrain(static_cast<Floater*>(mObjects[o]));
        }
    }

    for (size_t i = 0; i < mObjects.size(); ++i)
    {
        if (isTeleportingGoalItem(mObjects[i]))
        {
            _handleTeleportingGoalItemContacts(static_cast<StarSeed*>(mObjects[i]));
            continue;
        }
        if (!isFloating(mObjects[i]))
        {
            continue;
        }
        auto* floater = static_cast<Floater*>(mObjects[i]);
        for (size_t j = 0; j < mObjects.size(); ++j)
        {
            InteractiveObject* other = mObjects[j];
            if (j == i || !other->mBounds.mValid || !floater->mBounds.mValid)
            {
                continue;
            }
            const bool floating = isFloating(other);
            if (!floater->shouldCollideWithInteractiveObject(other) || (floating && j > i) ||
                !floater->mBounds.intersects(other->mBounds))
            {
                continue;
            }
            if (floating)
            {
                _handleFloaterVsFloaterCollision(floater, static_cast<Floater*>(other));
                _handleFloaterVsFloaterCollision(static_cast<Floater*>(other), floater);
            }
            else
            {
                _handleFloaterVsObjectCollision(floater, other);
            }
        }
    }
}

void World::_handleTeleportingGoalItemContacts(StarSeed* seed)
{
    if (!seed->mBounds.mValid)
    {
        return;
    }
    const bool cutting = !seed->mWaypoints.empty() && seed->mWaypointIndex >= 0 &&
                         size_t(seed->mWaypointIndex) < seed->mWaypoints.size() &&
                         seed->mWaypoints[size_t(seed->mWaypointIndex)].mMoveTime > 0.0f &&
                         seed->mWaypoints[size_t(seed->mWaypointIndex)].mCutsRock;
    for (InteractiveObject* other : mObjects)
    {
        if (other == seed || !other->mBounds.mValid || !seed->mBounds.intersects(other->mBounds))
        {
            continue;
        }
        if (other->mType == IOT_BOMB)
        {
            if (seed->intersects(other))
            {
                other->setToExplode(true);
            }
        }
        else if (other->mType == IOT_ICY_HOT && cutting && !other->mRemoveMe && seed->intersects(other))
        {
            // A gliding item that cuts rock carves the device away too.
            other->mRemoveMe = true;
            mIcyHots.erase(std::remove(mIcyHots.begin(), mIcyHots.end(), static_cast<IcyHot*>(other)), mIcyHots.end());
        }
    }
}

void World::_resolveFloaterVsTerrain(Floater* floater)
{
    if (!floater->mBounds.intersects(mLevelBounds))
    {
        const float x = floater->getWorldPosition().x;
        if (x < mLevelBounds.mMin.x || x > mLevelBounds.mMax.x || (mBonusLevel && !mMysteryLevel))
        {
            floater->mRemoveMe = true;
        }
        return;
    }
    if (!floater->hasBody())
    {
        return;
    }
    const int columns = mGrid->mCellsX;
    bool touchedCoal = false;

    for (int i = 0; i < floater->pointCount(); ++i)
    {
        Particle& p = floater->point(i);
        if (!mLevelBounds.contains(p.position))
        {
            continue;
        }
        const GridCell cell = mGrid->getCellForPos(p.position);
        MaterialInfo& info = mMaterialInfo->at(cell.mX, cell.mY);
        const bool algae = info.mMaterial == MT_ALGAE;
        if (info.mMaterial == MT_COAL)
        {
            touchedCoal = true;
            continue;
        }
        if (info.mCollisionStatus != CS_EDGE && info.mCollisionStatus != CS_SOLID && !algae)
        {
            continue;
        }

        const MaterialInfo* segment = &info;
        if (algae && mLegacyBalloonAlgaeCollisions)
        {
            _writeAlgaeSegment(info, cell, floater->getWorldPosition());
        }
        else if (info.mCollisionStatus == CS_SOLID)
        {
            const Vector2 q = p.previousPosition;
            const GridCell before = mGrid->getCellForPos(q);
            const MaterialInfo& there = mMaterialInfo->at(before.mX, before.mY);
            if (there.mCollisionStatus == CS_OPEN)
            {
                p.position = q;
                p.previousPosition = q;
                floater->_updateGlobalShape(false);
                continue;
            }
            if (there.mCollisionStatus == CS_EDGE)
            {
                segment = &there;
            }
            else if (there.mClosestEdgeIndex >= 0)
            {
                segment = &mMaterialInfo->at(there.mClosestEdgeIndex % columns, there.mClosestEdgeIndex / columns);
            }
            else
            {
                p.previousPosition = q + (q - p.position);
                p.position = q;
            }
        }

        // Back out of the line, keeping half of the mirrored approach. A cell
        // without a segment (open algae) gives no line to answer to.
        const Vector2 a = segment->mSegmentStart;
        const Vector2 e = segment->mSegmentEnd;
        if (a == e)
        {
            continue;
        }
        const Vector2 direction = unitOr(e - a);
        const Vector2 normal(-direction.y, direction.x);
        if ((p.position - a).dot(normal) >= PARTICLE_COLLISION_RADIUS)
        {
            continue;
        }
        const Vector2 onLine = a + direction * (p.position - a).dot(direction) + normal * PARTICLE_COLLISION_RADIUS;
        Vector2 motion = p.position - p.previousPosition;
        const float approach = motion.dot(normal);
        if (approach <= 0.0f)
        {
            motion = (motion - normal * (2.0f * approach)) * 0.5f;
        }
        p.position = onLine;
        p.previousPosition = onLine - motion;
        floater->_updateGlobalShape(false);
    }

    // Terrain that lies inside the body pushes the body's edge off it.
    const GridCell low = mGrid->getCellForPos(floater->mBounds.mMin);
    const GridCell high = mGrid->getCellForPos(floater->mBounds.mMax);
    for (int y = std::min(low.mY, high.mY); y <= std::max(low.mY, high.mY); ++y)
    {
        for (int x = std::min(low.mX, high.mX); x <= std::max(low.mX, high.mX); ++x)
        {
            const MaterialInfo& info = mMaterialInfo->at(x, y);
            const bool centred = info.mMaterial == MT_ALGAE || info.mMaterial == MT_COAL;
            if (info.mCollisionStatus != CS_EDGE && !centred)
            {
                continue;
            }
            Vector2 tests[2];
            int testCount = 0;
            if (centred)
            {
                tests[testCount++] = mGrid->getCellPos(GridCell{x, y});
            }
            else
            {
                tests[testCount++] = info.mSegmentStart;
                tests[testCount++] = info.mSegmentEnd;
            }
            for (int k = 0; k < testCount; ++k)
            {
                int shape = -1;
                // Only the body's outline has point masses to move.
                if (!floater->contains(tests[k], shape) || shape != 0)
                {
                    continue;
                }
                Vector2 closest;
                Vector2 n;
                int edge = -1;
                float t = 0.0f;
                const float depth = floater->getClosestPointOnShape(tests[k], 0, closest, n, edge, t);
                const int count = floater->pointCount();
                if (edge < 0 || edge >= count)
                {
                    continue;
                }
                floater->point(edge).position -= n * (depth * t);
                floater->point(edge + 1 >= count ? 0 : edge + 1).position -= n * (depth * (1.0f - t));
                floater->_updateGlobalShape(false);
            }
        }
    }

    if (touchedCoal && floater->mType == IOT_WATER_BALLOON)
    {
        floater->doPop(WBCR_TERRAIN);
    }
}

void World::_writeAlgaeSegment(MaterialInfo& info, const GridCell& cell, const Vector2& bodyPosition)
{
    const float h = mGrid->mCellWidthAbs * 0.5f;
    const Vector2 centre = mGrid->getCellPos(cell);
    constexpr float D = 0.7071f;
    Vector2 m;
    bool candidate = false;
    switch (info.mOutlineEdges)
    {
        case 1: m = Vector2(0.0f, 1.0f); break;
        case 2: m = Vector2(1.0f, 0.0f); break;
        case 3: m = Vector2(D, D); break;
        case 4: m = Vector2(0.0f, -1.0f); break;
        case 5: m = bodyPosition.y <= centre.y ? Vector2(0.0f, -1.0f) : Vector2(0.0f, 1.0f); break;
        case 6: m = Vector2(D, -D); break;
        case 8: m = Vector2(-1.0f, 0.0f); break;
        case 9: m = Vector2(-D, D); break;
        case 10: m = bodyPosition.x >= centre.x ? Vector2(1.0f, 0.0f) : Vector2(-1.0f, 0.0f); break;
        case 12: m = Vector2(-D, -D); break;
        case 7:
            m = Vector2(1.0f, 0.0f);
            candidate = true;
            break;
        case 13:
            m = Vector2(-1.0f, 0.0f);
            candidate = true;
            break;
        case 14:
            m = Vector2(0.0f, -1.0f);
            candidate = true;
            break;
        default:
            m = Vector2(0.0f, 1.0f);
            candidate = true;
            break;
    }
    if (candidate)
    {
        const Vector2 u = unitOr(bodyPosition - centre);
        if (u.dot(m) > 0.0f)
        {
            m = u;
        }
    }
    const Vector2 side = Vector2(-m.y, m.x) * (0.5f * h);
    info.mSegmentStart = centre + m * h + side;
    info.mSegmentEnd = centre + m * h - side;
}

void World::_handleFloaterVsObjectCollision(Floater* floater, InteractiveObject* object)
{
    const bool balloon = floater->mType == IOT_WATER_BALLOON;
    const float e = floater->mCollisionElasticityWorld;
    const float f = floater->mCollisionFrictionWorld;
    const Vector2 objectStep = object->mVelocity * PhysicsUpdateRate;

    // The body's points inside the object.
    for (int i = 0; i < floater->pointCount(); ++i)
    {
        Particle& p = floater->point(i);
        int shape = -1;
        if (!object->mBounds.contains(p.position) || !object->contains(p.position, shape))
        {
            continue;
        }
        if (balloon && object->mPopsBalloons)
        {
            floater->doPop(WBCR_OBJECT);
            return;
        }
        if (object->mType == IOT_BOMB)
        {
            object->setToExplode(false);
        }
        Vector2 closest;
        Vector2 n;
        object->getClosestPointOnShape(p.position, shape, closest, n);
        if (object->mVacuumShape >= 0 && shape == object->mVacuumShape)
        {
            if (object->mVacuumOn)
            {
                object->applyVacuumForce(p);
            }
            continue;
        }
        const Vector2 motion =
            GameKit::SoftBody::objectResponse((p.position - p.previousPosition) - objectStep, n, e, f);
        p.position = closest;
        p.previousPosition = closest - motion;
        floater->_updateGlobalShape(false);
        if (object->mType == IOT_SWITCH)
        {
            object->triggerMomentary(closest);
        }
    }

    // The object's corners inside the body.
    if (!floater->hasBody())
    {
        return;
    }
    const int count = floater->pointCount();
    for (size_t s = 0; s < object->mWorldShapes.size(); ++s)
    {
        if (int(s) == object->mVacuumShape)
        {
            continue;
        }
        for (size_t k = 0; k < object->mWorldShapes[s].size(); ++k)
        {
            const Vector2 q = object->mWorldShapes[s][k];
            int bodyShape = -1;
            // Only the body's outline has point masses to move.
            if (!floater->mBounds.contains(q) || !floater->contains(q, bodyShape) || bodyShape != 0)
            {
                continue;
            }
            if (balloon && object->mPopsBalloons)
            {
                floater->doPop(WBCR_OBJECT);
                return;
            }
            if (object->mType == IOT_BOMB)
            {
                object->setToExplode(false);
            }
            const Vector2 cornerNormal = object->getShapePointNormal(int(s), int(k));
            float best = 10000.0f;
            int chosen = -1;
            Vector2 chosenNormal;
            Vector2 chosenPoint;
            for (int edge = 0; edge < count; ++edge)
            {
                Vector2 onEdge;
                Vector2 edgeNormal;
                float t = 0.0f;
                const float distance = floater->getClosestPointOnEdge(q, 0, edge, onEdge, edgeNormal, t);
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
            Particle& a = floater->point(chosen);
            Particle& b = floater->point(chosen + 1 >= count ? 0 : chosen + 1);
            const Vector2 edgeStep = ((a.position - a.previousPosition) + (b.position - b.previousPosition)) * 0.5f;
            const Vector2 motion = GameKit::SoftBody::objectResponse(edgeStep - objectStep, chosenNormal, e, f);
            a.position -= chosenNormal * best;
            b.position -= chosenNormal * best;
            a.previousPosition = a.position - motion;
            b.previousPosition = b.position - motion;
            floater->_updateGlobalShape(false);
            if (object->mType == IOT_SWITCH)
            {
                object->triggerMomentary(chosenPoint);
            }
        }
    }
}

void World::_handleFloaterVsFloaterCollision(Floater* a, Floater* b)
{
    if (!a->hasBody() || !b->hasBody())
    {
        return;
    }
    const int countB = b->pointCount();
    bool moved = false;
    for (int i = 0; i < a->pointCount(); ++i)
    {
        Particle& p = a->point(i);
        int shape = -1;
        if (!b->mBounds.contains(p.position) || !b->contains(p.position, shape))
        {
            continue;
        }
        Vector2 closest;
        Vector2 n;
        int edge = -1;
        float t = 0.0f;
        const float depth = b->getClosestPointOnShape(p.position, shape, closest, n, edge, t);
        // An edge of another shape of b has no point masses: it stands still.
        const bool movable = shape == 0 && edge >= 0 && edge < countB;
        Particle* q1 = movable ? &b->point(edge) : nullptr;
        Particle* q2 = movable ? &b->point(edge + 1 >= countB ? 0 : edge + 1) : nullptr;
        GameKit::SoftBody::EdgeContact contact;
        contact.mNormal = n;
        contact.mT = t;
        contact.mDepth = depth;
        contact.mElasticity = a->mCollisionElasticityWorld;
        contact.mFriction = a->mCollisionFrictionWorld;
        GameKit::SoftBody::pushPointFromEdge(p, q1, q2, contact);
        moved = true;
    }
    if (moved)
    {
        a->_updateGlobalShape(false);
        b->_updateGlobalShape(false);
    }
}

} // namespace Ondrel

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

#include "GameKit/SoftBodyContacts.h"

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
    // A point stuck in rock with no edge near goes back where it was,
    // mirroring its step; a point backs out of its line keeping half of the
    // mirrored approach (a cell without a segment, open algae, gives no line
    // to answer to).
    struct Hooks
    {
        Floater* floater;
        void cell(const GridCell&, const MaterialInfo&) const {}
        void stuck(Particle& p, const Vector2& q) const
        {
            p.previousPosition = q + (q - p.position);
            p.position = q;
        }
        void backOut(Particle& p, const MaterialInfo& segment) const
        {
            const Vector2 a = segment.mSegmentStart;
            const Vector2 e = segment.mSegmentEnd;
            if (a == e)
            {
                return;
            }
            const Vector2 direction = unitOr(e - a);
            const Vector2 normal(-direction.y, direction.x);
            if ((p.position - a).dot(normal) >= PARTICLE_COLLISION_RADIUS)
            {
                return;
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
    } hooks{floater};
    GameKit::SoftBody::TerrainRules rules;
    rules.mOpen = CS_OPEN;
    rules.mEdge = CS_EDGE;
    rules.mInside = CS_SOLID;
    rules.mAlgae = MT_ALGAE;
    rules.mCoal = MT_COAL;
    rules.mAlgaeSegments = mLegacyBalloonAlgaeCollisions;
    const bool touchedCoal =
        GameKit::SoftBody::pushPointsOutOfTerrain(*floater, *mGrid, *mMaterialInfo, mLevelBounds, rules, hooks);

    // Terrain that lies inside the body pushes the body's edge off it.
    GameKit::SoftBody::pushOutlineOffCells(*floater, *mGrid, floater->mBounds, [&](int x, int y, Vector2* points) {
        const MaterialInfo& info = mMaterialInfo->at(x, y);
        if (info.mMaterial == MT_ALGAE || info.mMaterial == MT_COAL)
        {
            points[0] = mGrid->getCellPos(GridCell{x, y});
            return 1;
        }
        if (info.mCollisionStatus != CS_EDGE)
        {
            return 0;
        }
        points[0] = info.mSegmentStart;
        points[1] = info.mSegmentEnd;
        return 2;
    });

    if (touchedCoal && floater->mType == IOT_WATER_BALLOON)
    {
        floater->doPop(WBCR_TERRAIN);
    }
}

void World::_writeAlgaeSegment(MaterialInfo& info, const GridCell& cell, const Vector2& bodyPosition)
{
    GameKit::SoftBody::algaeSegment(info.mOutlineEdges, mGrid->getCellPos(cell), mGrid->mCellWidthAbs * 0.5f,
                                    bodyPosition, info.mSegmentStart, info.mSegmentEnd);
}

void World::_handleFloaterVsObjectCollision(Floater* floater, InteractiveObject* object)
{
    // A balloon on a balloon-popping object pops, a bomb's fuse is lit; the
    // vacuum cone only pulls; a switch is pressed where it was touched.
    struct Hooks
    {
        Floater* floater;
        InteractiveObject* object;
        bool stop() const
        {
            if (floater->mType == IOT_WATER_BALLOON && object->mPopsBalloons)
            {
                floater->doPop(WBCR_OBJECT);
                return true;
            }
            if (object->mType == IOT_BOMB)
            {
                object->setToExplode(false);
            }
            return false;
        }
        void vacuum(Particle& p, const Vector2&) const
        {
            if (object->mVacuumOn)
            {
                object->applyVacuumForce(p);
            }
        }
        void touched(int) const {}
        void after(const Vector2& at) const
        {
            floater->_updateGlobalShape(false);
            if (object->mType == IOT_SWITCH)
            {
                object->triggerMomentary(at);
            }
        }
    } hooks{floater, object};
    GameKit::SoftBody::pushBodyOutOfObject(*floater, floater->mBounds, floater->mWorldShapes, *object, object->mBounds,
                                           object->mWorldShapes, object->mVacuumShape,
                                           object->mVelocity * PhysicsUpdateRate, hooks);
}

void World::_handleFloaterVsFloaterCollision(Floater* a, Floater* b)
{
    GameKit::SoftBody::pushBodyOutOfBody(*a, *b, b->mBounds, [](int) {});
}

} // namespace Ondrel

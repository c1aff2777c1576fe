// The soft bodies (floaters, temperature balls, water balloons) against the
// terrain, the other objects and each other, once per step after the
// particles met the objects: their point masses are moved out of what they
// entered and given a response. Coal and balloon-popping objects pop
// balloons here, bombs are lit and momentary switches pressed.

#include "World/World.h"

#include "Interactive/Bomb.h"
#include "Interactive/Floater.h"
#include "Interactive/Switch.h"
#include "Interactive/TemperatureBall.h"
#include "Interactive/WaterBalloon.h"

#include "GameKit/EdgePush.h"
#include "GameKit/SoftBody.h"

#include <algorithm>
#include <cmath>

namespace Zorrit
{

using namespace ZC;
using Kestovar::Particle;
using Kestovar::Vector2;

namespace
{

// Soft-body point masses bounce off terrain edges with this restitution.
constexpr float kPointRestitution = 0.5f;

bool isSoftBody(const InteractiveObject* object)
{
    return object->mType == IOT_FLOATER || object->mType == IOT_TEMPERATURE_BALL || object->mType == IOT_WATER_BALLOON;
}

bool overlaps(const Kestovar::AABB& a, const Kestovar::AABB& b)
{
    return a.mValid && b.mValid && a.mMin.x <= b.mMax.x && b.mMin.x <= a.mMax.x && a.mMin.y <= b.mMax.y &&
           b.mMin.y <= a.mMax.y;
}

// The shared steps before a response: a balloon on a balloon-popping object
// pops (true: the contact handling ends), a bomb's fuse is lit.
bool preContact(Floater* floater, InteractiveObject* object)
{
    if (floater->mType == IOT_WATER_BALLOON && object->mPopsBalloons)
    {
        static_cast<WaterBalloon*>(floater)->doPop(WBCR_OBJECT);
        return true;
    }
    if (object->mType == IOT_BOMB)
    {
        static_cast<Bomb*>(object)->setToExplode(false);
    }
    return false;
}

// After a response: the body's shape follows its points and a momentary
// switch is pressed where it was touched.
void postContact(Floater* floater, InteractiveObject* object, const Vector2& at)
{
    floater->_updateGlobalShape(false);
    if (object->mType == IOT_SWITCH)
    {
        auto* button = static_cast<Switch*>(object);
        if (button->mSwitchType == Switch::SWITCH_MOMENTARY)
        {
            button->triggerMomentary(at);
        }
    }
}

} // namespace

void World::_resolveSoftBodyCollisions()
{
    if (!mGrid || !mMaterialGrid)
    {
        return;
    }
    for (size_t i = 0; i < mObjects.size(); ++i)
    {
        if (isSoftBody(mObjects[i]))
        {
            _resolveSoftBodyVsTerrain(static_cast<Floater*>(mObjects[i]));
        }
    }
    for (size_t i = 0; i < mObjects.size(); ++i)
    {
        if (!isSoftBody(mObjects[i]))
        {
            continue;
        }
        auto* a = static_cast<Floater*>(mObjects[i]);
        for (size_t j = 0; j < mObjects.size(); ++j)
        {
            InteractiveObject* b = mObjects[j];
            if (j == i || !a->shouldCollideWithInteractiveObject(b))
            {
                continue;
            }
            const bool soft = isSoftBody(b);
            // A pair of soft bodies is handled once, from the later of the two.
            if ((soft && j > i) || !overlaps(a->mAABB, b->mAABB))
            {
                continue;
            }
            if (soft)
            {
                _handleFloaterVsFloaterCollision(a, static_cast<Floater*>(b));
                _handleFloaterVsFloaterCollision(static_cast<Floater*>(b), a);
            }
            else
            {
                _handleFloaterVsObjectCollision(a, b);
            }
        }
    }
}

void World::_resolveSoftBodyVsTerrain(Floater* body)
{
    if (!overlaps(body->mAABB, mWorldBounds))
    {
        const float x = body->getWorldPosition().x;
        if ((x < mWorldBounds.mMin.x || x > mWorldBounds.mMax.x || mIsBonusLevel) && body->mType != IOT_WATER_BALLOON)
        {
            body->mMarkedForRemoval = true;
        }
        return;
    }
    if (!body->hasBody())
    {
        return;
    }
    const int columns = mGrid->mCellsX;
    const bool ball = body->mType == IOT_TEMPERATURE_BALL;
    bool touchedCoal = false;

    for (int i = 0; i < body->pointCount(); ++i)
    {
        Particle& p = body->point(i);
        if (!mWorldBounds.contains(p.position))
        {
            continue;
        }
        const GridCell cell = mGrid->getCellForPos(p.position);
        MaterialInfo& info = mMaterialGrid->at(cell.mX, cell.mY);
        const bool algae = info.mMaterial == MT_ALGAE;
        const bool coal = info.mMaterial == MT_COAL;
        if (info.mCollisionStatus != CS_EDGE && info.mCollisionStatus != CS_INSIDE && !algae && !coal)
        {
            continue;
        }
        if (ball)
        {
            static_cast<TemperatureBall*>(body)->hasCollidedWithMaterial(cell, info.mMaterial);
        }
        if (coal)
        {
            touchedCoal = true;
            continue;
        }
        const MaterialInfo* segment = &info;
        if (algae)
        {
            _writeAlgaeSegment(info, cell, body->getWorldPosition());
        }
        else if (info.mCollisionStatus == CS_INSIDE)
        {
            const Vector2 q = p.previousPosition;
            const GridCell before = mGrid->getCellForPos(q);
            const MaterialInfo& there = mMaterialGrid->at(before.mX, before.mY);
            if (there.mCollisionStatus == CS_OPEN)
            {
                p.position = q;
                p.previousPosition = q;
                body->_updateGlobalShape(false);
                continue;
            }
            if (there.mCollisionStatus == CS_EDGE)
            {
                segment = &there;
            }
            else if (there.mClosestEdgeIndex >= 0)
            {
                segment = &mMaterialGrid->at(there.mClosestEdgeIndex % columns, there.mClosestEdgeIndex / columns);
            }
            else
            {
                const Vector2 back = q - p.position;
                p.position += back;
                p.previousPosition += back;
            }
        }
        GameKit::pushOutOfEdge(p.position, p.previousPosition, segment->mSegmentStart, segment->mSegmentEnd,
                               PARTICLE_COLLISION_RADIUS, kPointRestitution);
        body->_updateGlobalShape(false);
    }

    // Terrain corners inside the body push its edges off them.
    const GridCell low = mGrid->getCellForPos(body->mAABB.mMin);
    const GridCell high = mGrid->getCellForPos(body->mAABB.mMax);
    for (int y = std::min(low.mY, high.mY); y <= std::max(low.mY, high.mY); ++y)
    {
        for (int x = std::min(low.mX, high.mX); x <= std::max(low.mX, high.mX); ++x)
        {
            const MaterialInfo& info = mMaterialGrid->at(x, y);
            const bool centred = info.mMaterial == MT_ALGAE || info.mMaterial == MT_COAL;
            if (info.mCollisionStatus != CS_EDGE && !centred)
            {
                continue;
            }
            Vector2 tests[2];
            int testCount = 0;
            if (info.mCollisionStatus == CS_EDGE)
            {
                tests[testCount++] = info.mSegmentStart;
                tests[testCount++] = info.mSegmentEnd;
            }
            else
            {
                tests[testCount++] = mGrid->getCellPos(GridCell{x, y});
            }
            for (int k = 0; k < testCount; ++k)
            {
                int shape = -1;
                // Only the outline has point masses to move.
                if (!body->contains(tests[k], shape) || shape != 0)
                {
                    continue;
                }
                Vector2 closest;
                Vector2 n;
                int edge = -1;
                float t = 0.0f;
                const float depth = body->getClosestPointOnShape(tests[k], 0, closest, n, edge, t);
                const int count = body->pointCount();
                if (edge < 0 || edge >= count)
                {
                    continue;
                }
                body->point(edge).position -= n * (depth * t);
                body->point(edge + 1 >= count ? 0 : edge + 1).position -= n * (depth * (1.0f - t));
                body->_updateGlobalShape(false);
            }
        }
    }

    if (touchedCoal && body->mType == IOT_WATER_BALLOON)
    {
        static_cast<WaterBalloon*>(body)->doPop(WBCR_COAL);
    }
}

void World::_writeAlgaeSegment(MaterialInfo& info, const GridCell& cell, const Vector2& bodyPosition)
{
    const float h = mGrid->mCellWidthAbs * 0.5f;
    const Vector2 centre = mGrid->getCellPos(cell);
    constexpr float D = 0.7071f;
    Vector2 normal;
    Vector2 fallback;
    bool choose = false;
    switch (info.mOutlineEdges)
    {
        case 1: normal = Vector2(0.0f, 1.0f); break;
        case 2: normal = Vector2(1.0f, 0.0f); break;
        case 3: normal = Vector2(D, D); break;
        case 4: normal = Vector2(0.0f, -1.0f); break;
        case 5: normal = bodyPosition.y > centre.y ? Vector2(0.0f, 1.0f) : Vector2(0.0f, -1.0f); break;
        case 6: normal = Vector2(D, -D); break;
        case 8: normal = Vector2(-1.0f, 0.0f); break;
        case 9: normal = Vector2(-D, D); break;
        case 10: normal = bodyPosition.x >= centre.x ? Vector2(1.0f, 0.0f) : Vector2(-1.0f, 0.0f); break;
        case 12: normal = Vector2(-D, -D); break;
        case 7:
            fallback = Vector2(1.0f, 0.0f);
            choose = true;
            break;
        case 13:
            fallback = Vector2(-1.0f, 0.0f);
            choose = true;
            break;
        case 14:
            fallback = Vector2(0.0f, -1.0f);
            choose = true;
            break;
        default:
            fallback = Vector2(0.0f, 1.0f);
            choose = true;
            break;
    }
    if (choose)
    {
        const Vector2 w = GameKit::SoftBody::unitOr(bodyPosition - centre);
        normal = w.dot(fallback) > 0.0f ? w : fallback;
    }
    const Vector2 along(normal.y, -normal.x);
    const Vector2 middle = centre + normal * h;
    info.mSegmentStart = middle - along * (h * 0.5f);
    info.mSegmentEnd = middle + along * (h * 0.5f);
}

void World::_handleFloaterVsObjectCollision(Floater* floater, InteractiveObject* object)
{
    const float e = floater->mCollisionElasticityWorld;
    const float f = floater->mCollisionFrictionWorld;
    const Vector2 objectStep = object->mVelocity * PhysicsUpdateRate;

    // The body's points inside the object.
    for (int i = 0; i < floater->pointCount(); ++i)
    {
        Particle& p = floater->point(i);
        int shape = -1;
        if (!object->mAABB.contains(p.position) || !object->contains(p.position, shape))
        {
            continue;
        }
        if (preContact(floater, object))
        {
            return;
        }
        Vector2 closest;
        Vector2 n;
        object->getClosestPointOnShape(p.position, shape, closest, n);
        if (object->hasVacuum() && shape == object->mVacuumShapeIndex)
        {
            // The cone only pulls.
            if (object->mVacuumOn)
            {
                object->applyVacuumForce(p);
            }
        }
        else
        {
            object->objectHasCollided(shape, floater);
            const Vector2 motion =
                GameKit::SoftBody::objectResponse((p.position - p.previousPosition) - objectStep, n, e, f);
            p.position = closest;
            p.previousPosition = closest - motion;
        }
        postContact(floater, object, closest);
    }

    // The object's corners inside the body.
    if (!floater->hasBody())
    {
        return;
    }
    const int count = floater->pointCount();
    for (size_t s = 0; s < object->mGlobalShapes.size(); ++s)
    {
        if (object->hasVacuum() && int(s) == object->mVacuumShapeIndex)
        {
            continue;
        }
        for (size_t k = 0; k < object->mGlobalShapes[s].size(); ++k)
        {
            const Vector2 q = object->mGlobalShapes[s][k];
            int bodyShape = -1;
            if (!floater->mAABB.contains(q) || !floater->contains(q, bodyShape) || bodyShape != 0)
            {
                continue;
            }
            if (preContact(floater, object))
            {
                return;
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
                const float distance =
                    InteractiveObject::getClosestPointOnEdge(q, floater->mGlobalShapes[0], edge, onEdge, edgeNormal, t);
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
            postContact(floater, object, chosenPoint);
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
        if (!b->mAABB.contains(p.position) || !b->contains(p.position, shape))
        {
            continue;
        }
        b->objectHasCollided(shape, a);
        Vector2 closest;
        Vector2 n;
        int edge = -1;
        float t = 0.0f;
        const float depth = b->getClosestPointOnShape(p.position, shape, closest, n, edge, t);
        // An edge of another shape of b has no point masses: it stands still.
        const bool movable = shape == 0 && edge >= 0 && edge < countB;
        Particle* e0 = movable ? &b->point(edge) : nullptr;
        Particle* e1 = movable ? &b->point(edge + 1 >= countB ? 0 : edge + 1) : nullptr;
        GameKit::SoftBody::EdgeContact contact;
        contact.mNormal = n;
        contact.mT = t;
        contact.mDepth = depth;
        contact.mElasticity = a->mCollisionElasticityWorld;
        contact.mFriction = a->mCollisionFrictionWorld;
        GameKit::SoftBody::pushPointFromEdge(p, e0, e1, contact);
        moved = true;
    }
    if (moved)
    {
        a->_updateGlobalShape(false);
        b->_updateGlobalShape(false);
    }
}

} // namespace Zorrit

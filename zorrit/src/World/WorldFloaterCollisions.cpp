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
#include "GameKit/SoftBodyContacts.h"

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
    // A temperature ball feels every cell it touches; a point stuck in rock
    // with no edge near is moved back by its step; a point bounces off its
    // segment.
    struct Hooks
    {
        Floater* body;
        void cell(const GridCell& cell, const MaterialInfo& info) const
        {
            if (body->mType == IOT_TEMPERATURE_BALL)
            {
                static_cast<TemperatureBall*>(body)->hasCollidedWithMaterial(cell, info.mMaterial);
            }
        }
        void stuck(Particle& p, const Vector2& q) const
        {
            const Vector2 back = q - p.position;
            p.position += back;
            p.previousPosition += back;
        }
        void backOut(Particle& p, const MaterialInfo& segment) const
        {
            GameKit::pushOutOfEdge(p.position, p.previousPosition, segment.mSegmentStart, segment.mSegmentEnd,
                                   PARTICLE_COLLISION_RADIUS, kPointRestitution);
            body->_updateGlobalShape(false);
        }
    } hooks{body};
    GameKit::SoftBody::TerrainRules rules;
    rules.mOpen = CS_OPEN;
    rules.mEdge = CS_EDGE;
    rules.mInside = CS_INSIDE;
    rules.mAlgae = MT_ALGAE;
    rules.mCoal = MT_COAL;
    const bool touchedCoal =
        GameKit::SoftBody::pushPointsOutOfTerrain(*body, *mGrid, *mMaterialGrid, mWorldBounds, rules, hooks);

    // Terrain corners inside the body push its edges off them.
    GameKit::SoftBody::pushOutlineOffCells(*body, *mGrid, body->mAABB, [&](int x, int y, Vector2* points) {
        const MaterialInfo& info = mMaterialGrid->at(x, y);
        if (info.mCollisionStatus == CS_EDGE)
        {
            points[0] = info.mSegmentStart;
            points[1] = info.mSegmentEnd;
            return 2;
        }
        if (info.mMaterial != MT_ALGAE && info.mMaterial != MT_COAL)
        {
            return 0;
        }
        points[0] = mGrid->getCellPos(GridCell{x, y});
        return 1;
    });

    if (touchedCoal && body->mType == IOT_WATER_BALLOON)
    {
        static_cast<WaterBalloon*>(body)->doPop(WBCR_COAL);
    }
}

void World::_writeAlgaeSegment(MaterialInfo& info, const GridCell& cell, const Vector2& bodyPosition)
{
    GameKit::SoftBody::algaeSegment(info.mOutlineEdges, mGrid->getCellPos(cell), mGrid->mCellWidthAbs * 0.5f,
                                    bodyPosition, info.mSegmentStart, info.mSegmentEnd);
}

void World::_handleFloaterVsObjectCollision(Floater* floater, InteractiveObject* object)
{
    // The vacuum cone only pulls; the object hears of every other touch.
    struct Hooks
    {
        Floater* floater;
        InteractiveObject* object;
        bool stop() const { return preContact(floater, object); }
        void vacuum(Particle& p, const Vector2& at) const
        {
            if (object->mVacuumOn)
            {
                object->applyVacuumForce(p);
            }
            postContact(floater, object, at);
        }
        void touched(int shape) const { object->objectHasCollided(shape, floater); }
        void after(const Vector2& at) const { postContact(floater, object, at); }
    } hooks{floater, object};
    GameKit::SoftBody::pushBodyOutOfObject(*floater, floater->mAABB, floater->mGlobalShapes, *object, object->mAABB,
                                           object->mGlobalShapes, object->hasVacuum() ? object->mVacuumShape : -1,
                                           object->mVelocity * PhysicsUpdateRate, hooks);
}

void World::_handleFloaterVsFloaterCollision(Floater* a, Floater* b)
{
    GameKit::SoftBody::pushBodyOutOfBody(*a, *b, b->mAABB, [&](int shape) { b->objectHasCollided(shape, a); });
}

} // namespace Zorrit

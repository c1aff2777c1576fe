// The vacuum cone: a fan-shaped polygon from a centre point (or a centre
// segment) out to an arc, inside which particles are pulled towards the
// centre line, or blown away from it. Its arc is shortened by ray casts
// against terrain and other objects every fifth update, objects taking
// turns; a timer schedule can switch it on and off.

#include "Interactive/InteractiveObject.h"

#include "World/World.h"

#include "Utilities/VectorTools.h"

#include <algorithm>
#include <cmath>

namespace Ondrel
{

using Kestovar::Vector2;

namespace
{

constexpr float DEGREES_TO_RADIANS = 0.017453292f;
constexpr float RAY_MIN_TERRAIN_DISTANCE = 2.0f;

} // namespace

void InteractiveObject::_buildVaccuum()
{
    if (mVacuumShape == VACUUM_REQUESTED)
    {
        const float base = mVacuumBaseAngle * DEGREES_TO_RADIANS;
        const Vector2 p0 = Node::rotate(mVacuumCenterOffsetA, base);
        const bool twoCentres = (mVacuumCenterOffsetB - mVacuumCenterOffsetA).length() > 0.01f;
        const Vector2 p1 = twoCentres ? Node::rotate(mVacuumCenterOffsetB, base) : p0;
        std::vector<Vector2> polygon{p0};
        if (twoCentres)
        {
            polygon.push_back(p1);
        }
        const float spread = mVacuumMaxAngle - mVacuumMinAngle;
        const int n = std::max(mVacuumNumRaycasts, int(spread * 0.2f));
        // The arc runs from the minimum angle (near B) to the maximum (near A).
        for (int i = 0; i <= n + 1; ++i)
        {
            const float t = float(i) / float(n + 1);
            const float theta = (mVacuumMinAngle + spread * t + mVacuumBaseAngle) * DEGREES_TO_RADIANS;
            polygon.push_back(p1 + (p0 - p1) * t + Vector2(std::cos(theta), std::sin(theta)) * mVacuumMaxDistance);
        }
        mLocalShapes.push_back(polygon);
        mWorldShapes.push_back(polygon);
        _updateGlobalShape(false);
        mVacuumShape = int(mLocalShapes.size()) - 1;
        _updateGlobalShape(true);
        mVacuumOcclusionCountdown = sNextVacuumPhase;
        sNextVacuumPhase =
            sNextVacuumPhase >= OndrelConstants::VACUUM_UPDATES_PER_OCCLUSION_UPDATE ? 0 : sNextVacuumPhase + 1;
    }
    if (mVacuumShape < 0)
    {
        return;
    }
    mVacuumCenterCount = (mVacuumCenterOffsetB - mVacuumCenterOffsetA).length() > 0.01f ? 2 : 1;
    mVacuumRayCount = int(mWorldShapes[size_t(mVacuumShape)].size()) - mVacuumCenterCount;
    const size_t vertices = size_t(2 * mVacuumRayCount);
    mVacuumDrawPositions.assign(vertices, Vector2::Zero);
    mVacuumDrawUVs.assign(vertices, Vector2::Zero);
    mVacuumDrawColors.assign(vertices, Kestovar::Color(0, 0, 0, 255));
}

void InteractiveObject::_updateVacuum()
{
    if (!mTimers.empty())
    {
        const bool on = mTimers[size_t(mTimerIndex)].mOn;
        if (mVacuumOn != on)
        {
            mVacuumOn = on;
            if (on)
            {
                mVacuumOcclusionCountdown = 0;
            }
            mVacuumTime = 0.0f;
        }
    }
    if (mVacuumShape < 0 || mVacuumShape == VACUUM_REQUESTED || !mVacuumOn)
    {
        return;
    }
    if (mVacuumOcclusionCountdown >= 1)
    {
        --mVacuumOcclusionCountdown;
        return;
    }
    mVacuumOcclusionCountdown = OndrelConstants::VACUUM_UPDATES_PER_OCCLUSION_UPDATE;
    if (mWorld == nullptr)
    {
        return;
    }

    std::vector<Vector2>& polygon = mWorldShapes[size_t(mVacuumShape)];
    const Vector2 c0 = polygon[0];
    const Vector2 c1 = mVacuumCenterCount == 2 ? polygon[1] : c0;
    const int k = mVacuumCenterCount;
    const int m = int(polygon.size()) - k;
    const Vector2& scale = getLocalScale();
    for (int i = 0; i < m; ++i)
    {
        const float t = float(i) / float(m);
        const Vector2 centre = c1 + (c0 - c1) * t;
        Vector2 u = polygon[size_t(k + i)] - centre;
        u.normalise();
        const float reach = Vector2(u.x * mVacuumMaxDistance * scale.x, u.y * mVacuumMaxDistance * scale.y).length();
        const Vector2 end = centre + u * reach;
        const Vector2 start = centre + u * (reach * mVacuumRaycastOffset / mVacuumMaxDistance);
        World::RaycastResults results;
        if (mWorld->raycast(start, end, RAY_MIN_TERRAIN_DISTANCE, mVacuumFilterCallback, mVacuumPassThrough, results))
        {
            polygon[size_t(k + i)] = start + u * std::min(reach, results.mDistance);
        }
        else
        {
            polygon[size_t(k + i)] = end;
        }
    }
}

void InteractiveObject::vacuumRaycastFilterCallback(void* params)
{
    auto* filter = static_cast<World::RaycastFilterParameters*>(params);
    const InteractiveObject* object = filter->mObject;
    if (object == this || static_cast<const Kestovar::PCSNode*>(object) == getParent() ||
        object->mType == IOT_STAR_SEED || object->mPopsBalloons)
    {
        filter->mSkip = true;
    }
}

void InteractiveObject::applyVacuumForce(Kestovar::BaseParticle& particle)
{
    if (mVacuumShape < 0 || mVacuumShape == VACUUM_REQUESTED)
    {
        return;
    }
    const std::vector<Vector2>& polygon = mWorldShapes[size_t(mVacuumShape)];
    const Vector2 c0 = polygon[0];
    const Vector2 c1 = mVacuumCenterCount == 2 ? polygon[1] : c0;
    float t = 0.0f;
    const Vector2 onLine = Kestovar::VectorTools::closestPointOnLineSegment(c0, c1, particle.position, t);
    const Vector2 d = onLine - particle.position;
    const float distance = d.length();
    if (distance <= 1e-8f)
    {
        // On the centre line: no direction to pull in.
        return;
    }
    const Vector2 u = d / distance;
    const float r = std::min(mVacuumMaxDistance, distance) / mVacuumMaxDistance;
    float f = (1.0f / (r * r) - 1.0f) * mVacuumForce;
    if (f > 0.0f)
    {
        f = std::min(f, mVacuumMaxForce);
    }
    particle.force += mVacuumBlows ? u * -f : u * f;
    if (mVacuumFriction > 0.0f)
    {
        // Motion across the pull loses a fraction.
        const Vector2 w(-u.y, u.x);
        const float across = (particle.position - particle.previousPosition).dot(w);
        particle.previousPosition += w * (across * mVacuumFriction);
    }
}

} // namespace Ondrel

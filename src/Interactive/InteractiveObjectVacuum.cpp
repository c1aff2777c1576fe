// The vacuum cone: a fan-shaped polygon from a centre point (or a centre
// segment) out to an arc, inside which particles are pulled towards the
// centre line, or blown away from it. Its arc is shortened by ray casts
// against terrain and other objects every fifth update, objects taking
// turns; a timer schedule can switch it on and off.

#include "Interactive/InteractiveObject.h"

#include "World/World.h"

#include "GameKit/VacuumCone.h"

#include "Utilities/VectorTools.h"

#include <algorithm>
#include <cmath>

namespace Ondrel
{

using Kestovar::Vector2;

namespace
{

// Builds the cone polygon, shortens its arc where something blocks it, and applies its force to
// particles. _buildVaccuum has to run first: it replaces the VACUUM_REQUESTED marker with a real
// shape index, and the other methods do nothing until then. _updateVacuum afterwards rewrites the
// arc points directly in mWorldShapes, which is also where the contact code looks up which
// particles are inside. The polygon begins with one or two centre vertices followed by the arc
// points, and mVacuumCenterCount tells where the arc starts.
constexpr float RAY_MIN_TERRAIN_DISTANCE = 2.0f;

} // namespace

// Only the first call after a request adds a polygon. A later call finds a real index, skips that
// part and just resets the drawing buffers.
void InteractiveObject::_buildVaccuum()
{
    if (mVacuumShape == VACUUM_REQUESTED)
    {
        GameKit::VacuumCone::ConeShape shape;
        shape.mCentreA = mVacuumCenterOffsetA;
        shape.mCentreB = mVacuumCenterOffsetB;
        shape.mBaseAngle = mVacuumBaseAngle;
        shape.mMinAngle = mVacuumMinAngle;
        shape.mMaxAngle = mVacuumMaxAngle;
        shape.mReach = mVacuumMaxDistance;
        shape.mMinimumSteps = mVacuumNumRaycasts;
        // The arc runs from the minimum angle (near B) to the maximum (near A).
        shape.mArcFromMaxAngle = false;
        const std::vector<Vector2> polygon = GameKit::VacuumCone::buildPolygon(shape);
        // Both lists grow together so that one index fits both. The world entry is a placeholder
        // in local coordinates until the forced update below.
        mLocalShapes.push_back(polygon);
        mWorldShapes.push_back(polygon);
        _updateGlobalShape(false);
        mVacuumShape = int(mLocalShapes.size()) - 1;
        _updateGlobalShape(true);
        // Each object starts its countdown at a phase drawn from a shared counter, which spreads
        // the costly ray casts over different updates.
        mVacuumOcclusionCountdown =
            GameKit::VacuumCone::takePhase(sNextVacuumPhase, OndrelConstants::VACUUM_UPDATES_PER_OCCLUSION_UPDATE);
    }
    if (mVacuumShape < 0)
    {
        return;
    }
    // Two centre points count as one when they are at most 0.01 apart. A polygon of 12 points with
    // two centres leaves 10 rays and therefore 20 drawing vertices, two per ray.
    mVacuumCenterCount = (mVacuumCenterOffsetB - mVacuumCenterOffsetA).length() > 0.01f ? 2 : 1;
    mVacuumRayCount = int(mWorldShapes[size_t(mVacuumShape)].size()) - mVacuumCenterCount;
    const size_t vertices = size_t(2 * mVacuumRayCount);
    mVacuumDrawPositions.assign(vertices, Vector2::Zero);
    mVacuumDrawUVs.assign(vertices, Vector2::Zero);
    mVacuumDrawColors.assign(vertices, Kestovar::Color(0, 0, 0, 255));
}

void InteractiveObject::_updateVacuum()
{
    // With a schedule present, its current entry decides on every call, overriding whatever
    // mVacuumOn was set to elsewhere.
    if (!mTimers.empty())
    {
        const bool on = mTimers[size_t(mTimerIndex)].mOn;
        if (mVacuumOn != on)
        {
            mVacuumOn = on;
            if (on)
            {
                // A cone that was off may have an outdated arc, so the zero makes this same call
                // cast the rays.
                mVacuumOcclusionCountdown = 0;
            }
            mVacuumTime = 0.0f;
        }
    }
    if (mVacuumShape < 0 || mVacuumShape == VACUUM_REQUESTED || !mVacuumOn)
    {
        return;
    }
    // With a constant of 4, four calls count down and the fifth casts. While the vacuum is off the
    // countdown stands still.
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
        // Spreads the ray origins along the centre segment, from B for the first arc point towards
        // A. With four rays t is 0, 0.25, 0.5 and 0.75; with a single centre all rays share it.
        const float t = float(i) / float(m);
        const Vector2 centre = c1 + (c0 - c1) * t;
        // Only the direction is taken from the old point. A shortened point still lies on its ray,
        // so the arc can grow back to full reach once the obstacle has gone.
        Vector2 u = polygon[size_t(k + i)] - centre;
        u.normalise();
        // The reach follows the scale per axis: with a maximum of 10 and a scale of (2, 1), a ray
        // along x reaches 20 and one along y reaches 10. The start offset below is stretched in
        // the same proportion.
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

// Decides which objects do not block the cone: the vacuum's own object, its parent, star seeds and
// anything that pops balloons. params must point to a RaycastFilterParameters.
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
    // For a centre at (0, 0) and a particle at (3, 4) the distance is 5 and u is (-0.6, -0.8). A
    // strength of 2 adds (-1.2, -1.6) to the force, or (1.2, 1.6) when the vacuum blows.
    const Vector2 u = d / distance;
    const float f =
        GameKit::VacuumCone::strength(distance, mVacuumMaxDistance, mVacuumForce, mVacuumMaxForce, 0.0f, true);
    particle.force += mVacuumBlows ? u * -f : u * f;
    if (mVacuumFriction > 0.0f)
    {
        // Motion across the pull loses a fraction.
        GameKit::VacuumCone::applyFriction(particle.position, particle.previousPosition, u, mVacuumFriction);
    }
}

} // namespace Ondrel

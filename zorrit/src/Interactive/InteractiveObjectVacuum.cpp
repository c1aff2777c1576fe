// The vacuum cone: a fan-shaped polygon from a centre point (or a centre
// segment) out to an arc, inside which particles are pulled towards the
// centre line, or blown away from it. Its rays are cut short by terrain and
// by other objects, re-aimed every fifth step, cones taking turns; a timer
// schedule can switch it on and off.

#include "Interactive/InteractiveObject.h"

#include "GameKit/VacuumCone.h"

#include "Graphics/Particles/BaseParticle.h"
#include "Utilities/VectorTools.h"

#include <algorithm>

namespace Zorrit
{

using Kestovar::Vector2;
namespace VacuumCone = GameKit::VacuumCone;

namespace
{

// Rays ignore terrain nearer than this, and end this far beyond a hit.
constexpr float RAY_MIN_DISTANCE = 2.0f;
// A particle nearer to the centre line counts as this near.
constexpr float NEAREST_PULL_DISTANCE = 0.01f;

} // namespace

// A pending request in mVacuumShape is swapped for the index of a newly built cone; then the ray
// count and the draw buffers are set from the cone's vertex count. A later call finds the index in
// place and adds no second cone.
void InteractiveObject::_buildVaccuum()
{
    if (mVacuumShape == VACUUM_REQUESTED)
    {
        VacuumCone::ConeShape shape;
        shape.mCentreA = mVacuumCenterOffsetA;
        shape.mCentreB = mVacuumCenterOffsetB;
        shape.mBaseAngle = mVacuumBaseAngle;
        shape.mMinAngle = mVacuumMinAngle;
        shape.mMaxAngle = mVacuumMaxAngle;
        shape.mReach = mVacuumMaxDistance;
        shape.mMinimumSteps = 10;
        shape.mArcFromMaxAngle = true;
        const std::vector<Vector2> polygon = VacuumCone::buildPolygon(shape);
        mShapes.push_back(polygon);
        // The same index is used in the local and the world list, so both must grow together.
        mGlobalShapes.push_back(polygon);
        _updateGlobalShape(false);
        mVacuumShape = int(mShapes.size()) - 1;
        _updateGlobalShape(true);
        mVacuumOcclusionCountdown = VacuumCone::takePhase(sVacuumSlotCounter, ZC::VACUUM_UPDATES_PER_OCCLUSION_UPDATE);
    }
    if (!hasVacuum())
    {
        return;
    }
    mVacuumCenterCount = (mVacuumCenterOffsetB - mVacuumCenterOffsetA).length() > 0.01f ? 2 : 1;
    // The centre vertices come first in the polygon and the rays follow: 13 vertices with two
    // centres leave 11 rays and, at two vertices a ray, 22 entries in each draw buffer.
    mVacuumRayCount = int(mGlobalShapes[size_t(mVacuumShape)].size()) - mVacuumCenterCount;
    const size_t vertices = size_t(2 * std::max(0, mVacuumRayCount));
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
                // Makes the rays be cast in this very step, instead of keeping ends from before
                // the pause until the countdown runs out.
                mVacuumOcclusionCountdown = 0;
            }
            mVacuumTime = 0.0f;
        }
    }
    if (!hasVacuum() || !mVacuumOn)
    {
        return;
    }
    // Setting the countdown to N skips the next N steps, so a value of 4 casts in one step out of
    // five.
    if (mVacuumOcclusionCountdown > 0)
    {
        --mVacuumOcclusionCountdown;
        return;
    }
    mVacuumOcclusionCountdown = ZC::VACUUM_UPDATES_PER_OCCLUSION_UPDATE;

    // The rays start from the freshly placed cone.
    std::vector<Vector2>& cone = mGlobalShapes[size_t(mVacuumShape)];
    // Rebuilding from the local shape also undoes the cuts of the last cast; without a world the
    // cone stays at this full size.
    _transformVertices(mShapes[size_t(mVacuumShape)], getWorldPosition(), getWorldAngle(), getWorldScale(), cone);
    if (mWorld == nullptr)
    {
        return;
    }
    const Vector2 p0 = cone[0];
    const Vector2 c1 = mVacuumCenterCount == 2 ? cone[1] : p0;
    const int m = mVacuumRayCount;
    const Vector2 scale = getLocalScale();
    static const std::vector<int> ignored{ZC::MT_ALGAE};
    for (int j = 0; j < m; ++j)
    {
        const size_t k = size_t(mVacuumCenterCount + j);
        // Ray origins are spread from the last centre towards the first, at t = 0, 0.25, 0.5 and
        // 0.75 for four rays; with one centre they coincide.
        const float t = float(j) / float(m);
        const Vector2 origin = c1 + (p0 - c1) * t;
        Vector2 dir = cone[k] - origin;
        dir.normalise();
        const float length =
            Vector2(dir.x * mVacuumMaxDistance * scale.x, dir.y * mVacuumMaxDistance * scale.y).length();
        Vector2 end = origin + dir * length;
        const Vector2 start = origin + dir * ((mVacuumRaycastOffset / mVacuumMaxDistance) * length);
        ObjectWorld::RaycastResults results;
        if (mWorld->raycast(start, end, RAY_MIN_DISTANCE, mVacuumFilterCallback, ignored, results))
        {
            const float d = results.mDistance;
            // The hit distance counts from start, not from origin: a hit at 30 gives a reach of 32
            // if length allows it, and a distance of zero or less still leaves a stub of
            // RAY_MIN_DISTANCE.
            const float reach =
                d + RAY_MIN_DISTANCE > RAY_MIN_DISTANCE ? std::min(length, d + RAY_MIN_DISTANCE) : RAY_MIN_DISTANCE;
            end = start + dir * reach;
        }
        cone[k] = end;
    }
}

void InteractiveObject::vacuumRaycastFilterCallback(void* params)
{
    auto* filter = static_cast<ObjectWorld::RaycastFilterParameters*>(params);
    InteractiveObject* object = filter->mObject;
    if (object == nullptr)
    {
        return;
    }
    // The cone must not be cut by its own object or by the node carrying it; objects with
    // mPopsBalloons let it through as well.
    if (object == this || static_cast<const Kestovar::PCSNode*>(object) == getParent() || object->mPopsBalloons)
    {
        filter->mSkip = true;
        return;
    }
    filter->mSkip = !object->shouldOccludeVacuums();
}

// Whether the cone is switched on and whether the particle lies inside it is not tested here; that
// is left to the caller.
void InteractiveObject::applyVacuumForce(Kestovar::BaseParticle& particle)
{
    if (!hasVacuum())
    {
        return;
    }
    const std::vector<Vector2>& cone = mGlobalShapes[size_t(mVacuumShape)];
    const Vector2 a = cone[0];
    // The same 0.01 test as in _buildVaccuum: with a single centre cone[1] is already a ray end,
    // so the two tests must agree.
    const Vector2 b = (mVacuumCenterOffsetB - mVacuumCenterOffsetA).length() > 0.01f ? cone[1] : a;
    float t = 0.0f;
    const Vector2 c = Kestovar::VectorTools::closestPointOnLineSegment(a, b, particle.position, t);
    Vector2 dir = c - particle.position;
    const float dist = dir.normalise();
    const float strength =
        VacuumCone::strength(dist, mVacuumMaxDistance, mVacuumForce, mVacuumMaxForce, NEAREST_PULL_DISTANCE, false);
    // Multiplying by the mass makes the acceleration the same for light and heavy particles.
    const Vector2 pull = dir * (strength * particle.mass);
    particle.force += mVacuumBlows ? -pull : pull;
    if (mVacuumFriction > 0.0f)
    {
        VacuumCone::applyFriction(particle.position, particle.previousPosition, dir, mVacuumFriction);
    }
}

} // namespace Zorrit

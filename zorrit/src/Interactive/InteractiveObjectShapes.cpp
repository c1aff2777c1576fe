// An object's closed polygons in world space: keeping them and the bounds in
// step with the node, the geometric queries the world asks (inside, closest
// surface point, ray hits) and the default particle contact, which puts a
// particle back on the surface with a weak bounce.

#include "Interactive/InteractiveObject.h"

#include "Fluids/Fluids.h"

#include "GameKit/ObjectShapes.h"

#include "Graphics/Sprite.h"

namespace Zorrit
{

using Kestovar::Vector2;
namespace ObjectShapes = GameKit::ObjectShapes;

void InteractiveObject::_transformVertices(const std::vector<Vector2>& local, const Vector2& position, float angle,
                                           const Vector2& scale, std::vector<Vector2>& out)
{
    ObjectShapes::transformVertices(local, position, angle, scale, out);
}

// Rebuilds the world polygons and the bounds if the world transform differs from the one they were
// last built with. A change to mShapes alone does not show in that test, so it needs `force`, as
// updateShapes passes. World values are compared, so a moved parent is noticed as well.
void InteractiveObject::_updateGlobalShape(bool force)
{
    const Vector2 position = getWorldPosition();
    const float angle = getWorldAngle();
    const Vector2 scale = getWorldScale();
    const bool moved = !mShapesBuilt || position != mShapePosition || angle != mShapeAngle || scale != mShapeScale;
    if (!force && !moved)
    {
        return;
    }
    mShapesBuilt = true;
    mShapePosition = position;
    mShapeAngle = angle;
    mShapeScale = scale;
    mAABB.clear();
    // Resizing keeps the contents of the polygons that remain, which the kept cone below depends
    // on.
    mGlobalShapes.resize(mShapes.size());
    for (size_t i = 0; i < mShapes.size(); ++i)
    {
        // Between occlusion passes a cone that is on keeps its shortened
        // arc.
        const bool keepCone = int(i) == mVacuumShape && mVacuumOn && mVacuumOcclusionCountdown != 0 && !force;
        if (!keepCone)
        {
            _transformVertices(mShapes[i], position, angle, scale, mGlobalShapes[i]);
        }
        // A cone that was kept still counts towards the bounds, which were cleared above and have
        // to be gathered again in full.
        for (const Vector2& point : mGlobalShapes[i])
        {
            mAABB.expandToInclude(point);
        }
    }
    // The sprites stand in for the bounds when an object has no polygons; otherwise the polygons
    // alone decide them.
    if (!mShapes.empty())
    {
        return;
    }
    for (const std::vector<SpriteInfo>* list : {&mBackgroundSprites, &mForegroundSprites})
    {
        for (const SpriteInfo& info : *list)
        {
            const Vector2 centre = info.mSprite->getWorldPosition();
            // Half the scaled size to either side of the centre: a 40 by 20 sprite at scale 0.5
            // centred on (100, 100) covers 90 to 110 by 95 to 105. Both corners are included, so a
            // negative scale gives the same box.
            const Vector2 half = info.mSprite->getCurrentSize() * info.mSprite->getWorldScale() * 0.5f;
            mAABB.expandToInclude(centre - half);
            mAABB.expandToInclude(centre + half);
        }
    }
}

// To be called after mShapes has been edited. The forced rebuild overrides the kept cone too, so a
// shortened cone returns to its full arc.
void InteractiveObject::updateShapes()
{
    mGlobalShapes.clear();
    for (const std::vector<Vector2>& local : mShapes)
    {
        mGlobalShapes.push_back(std::vector<Vector2>(local.size(), Vector2::Zero));
    }
    _updateGlobalShape(true);
}

bool InteractiveObject::shapeContains(const Vector2& point, int shape) const
{
    // Callers may pass an index that names no polygon, such as -1 for "no shape", and get false.
    if (shape < 0 || size_t(shape) >= mGlobalShapes.size())
    {
        return false;
    }
    return ObjectShapes::polygonContains(mGlobalShapes[size_t(shape)], point);
}

// Where polygons overlap, the one with the lowest index is reported. On a miss `shape` is set to
// -1 and so does not keep an old value.
bool InteractiveObject::contains(const Vector2& point, int& shape) const
{
    for (size_t s = 0; s < mGlobalShapes.size(); ++s)
    {
        if (shapeContains(point, int(s)))
        {
            shape = int(s);
            return true;
        }
    }
    shape = -1;
    return false;
}

float InteractiveObject::getClosestPointOnEdge(const Vector2& point, const std::vector<Vector2>& shape, int edge,
                                               Vector2& closest, Vector2& normal, float& t)
{
    return ObjectShapes::closestPointOnEdge(point, shape, edge, closest, normal, t);
}

float InteractiveObject::getClosestPointOnShape(const Vector2& point, int shape, Vector2& closest, Vector2& normal,
                                                int& edge, float& t) const
{
    // All outputs are set even for a bad index, so a caller that ignores the returned NO_SURFACE
    // does not read uninitialised values.
    edge = 0;
    if (shape < 0 || size_t(shape) >= mGlobalShapes.size())
    {
        closest = Vector2::Zero;
        normal = Vector2::Zero;
        t = 0.0f;
        return ObjectShapes::NO_SURFACE;
    }
    return ObjectShapes::closestPointOnPolygon(point, mGlobalShapes[size_t(shape)], closest, normal, edge, t);
}

float InteractiveObject::getClosestPointOnShape(const Vector2& point, int shape, Vector2& closest,
                                                Vector2& normal) const
{
    int edge = 0;
    float t = 0.0f;
    return getClosestPointOnShape(point, shape, closest, normal, edge, t);
}

float InteractiveObject::getClosestPoint(const Vector2& point, Vector2& closest, Vector2& normal) const
{
    closest = Vector2::Zero;
    normal = Vector2::Zero;
    float best = ObjectShapes::NO_SURFACE;
    for (size_t s = 0; s < mGlobalShapes.size(); ++s)
    {
        if (mGlobalShapes[s].empty())
        {
            continue;
        }
        Vector2 onShape;
        Vector2 shapeNormal;
        const float distance = getClosestPointOnShape(point, int(s), onShape, shapeNormal);
        // The strict comparison keeps the earlier polygon on a tie. If no polygon has points, the
        // result is NO_SURFACE with a zero point and normal.
        if (distance < best)
        {
            best = distance;
            closest = onShape;
            normal = shapeNormal;
        }
    }
    return best;
}

Vector2 InteractiveObject::getShapePointNormal(int shape, int point) const
{
    if (shape < 0 || size_t(shape) >= mGlobalShapes.size() || point < 0 ||
        size_t(point) >= mGlobalShapes[size_t(shape)].size())
    {
        return Vector2::Zero;
    }
    return ObjectShapes::pointNormal(mGlobalShapes[size_t(shape)], point);
}

bool InteractiveObject::rayIntersect(const Vector2& from, const Vector2& to, float& distance, Vector2& hit,
                                     Vector2& normal, bool skipVacuum) const
{
    // The outputs start as a ray that reaches its far end. With no polygon to test, the caller
    // gets `to` and the full length, while `normal` is left as it was passed in.
    hit = to;
    distance = (to - from).length();
    bool found = false;
    for (size_t s = 0; s < mGlobalShapes.size(); ++s)
    {
        if ((skipVacuum && int(s) == mVacuumShape) || mGlobalShapes[s].empty())
        {
            continue;
        }
        // The call stands to the left of `||` on purpose: with `found` first, the short circuit
        // would skip the remaining polygons after one hit and a nearer one could be missed. The
        // distance is handed on from polygon to polygon.
        found = ObjectShapes::segmentHitsPolygon(from, to, mGlobalShapes[s], distance, hit, normal) || found;
    }
    return found;
}

Vector2 InteractiveObject::getSpriteWorldSizeAt(int index) const
{
    const SpriteInfo* info = nullptr;
    if (index >= 0 && size_t(index) < mBackgroundSprites.size())
    {
        info = &mBackgroundSprites[size_t(index)];
    }
    else if (index >= 0 && size_t(index) - mBackgroundSprites.size() < mForegroundSprites.size())
    {
        info = &mForegroundSprites[size_t(index) - mBackgroundSprites.size()];
    }
    if (info == nullptr)
    {
        return Vector2::Zero;
    }
    return info->mSprite->getCurrentSize() * info->mSprite->getWorldScale();
}

void InteractiveObject::particleHasCollided(Fluids* fluids, const ParticleDescription& particle, int shape,
                                            bool& consume)
{
    // The default contact leaves the particle in the fluid.
    consume = false;
    _handleCollision(fluids, particle, shape);
}

void InteractiveObject::_handleCollision(Fluids* fluids, const ParticleDescription& particle, int shape)
{
    // The description holds an index into the particle list, which may have changed since the
    // contact was found, so it is checked before it is used to reach into that list.
    if (fluids == nullptr || !fluids->isParticleCurrent(particle))
    {
        return;
    }
    // A reference, so the force and the bounce below change the particle in the fluid itself.
    Kestovar::FluidParticle& p =
        fluids->getParticlesForFluid(particle.mFluidType)->mParticles[size_t(particle.mParticleIndex)];
    // The cone is a region and not a surface: touching it can pull or push the particle, but the
    // method returns before the bounce.
    if (hasVacuum() && shape == mVacuumShape)
    {
        if (mVacuumOn)
        {
            applyVacuumForce(p);
        }
        return;
    }
    if (hasVacuum() && shapeContains(p.position, mVacuumShape))
    {
        applyVacuumForce(p);
    }
    Vector2 closest;
    Vector2 normal;
    // Looks at the polygon that was hit and not at the nearest one, so in an object of several
    // polygons the particle goes back to the surface it crossed.
    getClosestPointOnShape(p.position, shape, closest, normal);
    ObjectShapes::bounceOffSurface(p.position, p.previousPosition, closest, normal);
}

} // namespace Zorrit

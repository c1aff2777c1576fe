// An object's closed polygons in world space: keeping them and the bounds in
// step with the node, the geometric queries the world asks (inside, closest
// surface point, ray hits, overlap) and the default particle contact, which
// puts a particle back on the surface with a weak bounce.

#include "Interactive/InteractiveObject.h"

#include "Fluids/Fluids.h"

#include "GameKit/ObjectShapes.h"

#include "Graphics/Sprite.h"
#include "Utilities/VectorTools.h"

#include <cmath>

namespace Ondrel
{

using Kestovar::Vector2;
namespace ObjectShapes = GameKit::ObjectShapes;

// Turns the polygons in mLocalShapes into mWorldShapes and the box mBounds, and answers geometric
// questions from those copies. _updateGlobalShape does the rebuilding, so the point and ray
// queries see the object as it was at the last rebuild, not at its current transform. An index
// names the same polygon in both lists, and mVacuumShape marks the one that is a cone and not
// solid. A particle contact goes from particleHasCollided to _handleCollision, which either
// applies the vacuum or looks up the closest surface point and bounces the particle there.
void InteractiveObject::_transformVertices(const std::vector<Vector2>& local, const Vector2& position, float angle,
                                           const Vector2& scale, std::vector<Vector2>& out)
{
    ObjectShapes::transformVertices(local, position, angle, scale, out);
}

// Remembers the transform used for the last build and returns early while nothing differs from it.
// With force set, every polygon is transformed again, including a cone whose arc would otherwise
// be kept.
void InteractiveObject::_updateGlobalShape(bool force)
{
    const Vector2 position = getWorldPosition();
    const float angle = getWorldAngle();
    const Vector2 scale = getWorldScale();
    // The node's own dirty flags are cleared by whoever reads the world
    // transform first; comparing with the transform the shapes were built
    // with also catches a parent that moved.
    const bool moved = position != mShapePosition || angle != mShapeAngle || scale != mShapeScale;
    if (!force && !mTransformDirty && !moved && !mVacuumShapeStale)
    {
        return;
    }
    mTransformDirty = false;
    mShapePosition = position;
    mShapeAngle = angle;
    mShapeScale = scale;
    // The bounds only ever grow through expandToInclude, so they must be emptied first or they
    // would still cover places the object has left.
    mBounds.clear();
    mWorldShapes.resize(mLocalShapes.size());
    for (size_t i = 0; i < mLocalShapes.size(); ++i)
    {
        // Between occlusion passes a vacuum that is on keeps its shortened
        // arc; it follows the object at the next pass.
        const bool keepVacuum = int(i) == mVacuumShape && mVacuumOn && mVacuumOcclusionCountdown != 0 && !force;
        if (keepVacuum)
        {
            // The flag defeats the early return above, so an object that moved once and then
            // stopped still gets its cone rebuilt when the countdown reaches 0, although its
            // transform no longer changes.
            mVacuumShapeStale = true;
        }
        else
        {
            _transformVertices(mLocalShapes[i], position, angle, scale, mWorldShapes[i]);
            if (int(i) == mVacuumShape)
            {
                mVacuumShapeStale = false;
            }
        }
        // A cone that was kept adds its old points here, so the bounds match the polygons the
        // queries really use.
        for (const Vector2& point : mWorldShapes[i])
        {
            mBounds.expandToInclude(point);
        }
    }
    if (!mWorldShapes.empty())
    {
        return;
    }
    // Sprites define the bounds only for an object without any polygon. Their rotation is not
    // considered: a sprite at (10, 10) with a scaled size of 4 by 2 adds the box from (8, 9) to
    // (12, 11).
    for (const std::vector<SpriteInfo>* list : {&mBackgroundSprites, &mSprites})
    {
        for (const SpriteInfo& info : *list)
        {
            const Vector2 centre = info.mSprite->getWorldPosition();
            const Vector2 half = info.mSprite->getCurrentSize() * info.mSprite->getWorldScale() * 0.5f;
            mBounds.expandToInclude(centre - half);
            mBounds.expandToInclude(centre + half);
        }
    }
}

void InteractiveObject::updateShapes()
{
    mWorldShapes.clear();
    for (const std::vector<Vector2>& local : mLocalShapes)
    {
        mWorldShapes.push_back(std::vector<Vector2>(local.size(), Vector2::Zero));
    }
    // The forced rebuild is needed because the lists now hold only zero points. Without it, a
    // running vacuum between two passes would count as kept and stay collapsed at the origin.
    _updateGlobalShape(true);
}

// An index out of range, such as the -1 that contains() reports for a miss, gives false.
bool InteractiveObject::shapeContains(const Vector2& p, int shape) const
{
    if (shape < 0 || size_t(shape) >= mWorldShapes.size())
    {
        return false;
    }
    return ObjectShapes::polygonContains(mWorldShapes[size_t(shape)], p);
}

// Where polygons overlap, the lowest index wins. The vacuum cone takes part like any other shape,
// so a hit does not have to mean solid surface.
bool InteractiveObject::contains(const Vector2& point, int& shape) const
{
    for (size_t s = 0; s < mWorldShapes.size(); ++s)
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

float InteractiveObject::getClosestPointOnEdge(const Vector2& p, const std::vector<Vector2>& polygon, int edge,
                                               Vector2& closest, Vector2& normal, float& t)
{
    return ObjectShapes::closestPointOnEdge(p, polygon, edge, closest, normal, t);
}

// The shape index is used unchecked, unlike in getClosestPointOnShape, so the caller must pass a
// valid one.
float InteractiveObject::getClosestPointOnEdge(const Vector2& point, int shape, int edge, Vector2& closest,
                                               Vector2& normal, float& t) const
{
    return getClosestPointOnEdge(point, mWorldShapes[size_t(shape)], edge, closest, normal, t);
}

// An invalid shape still fills every output: zero vectors, edge -1 and the distance NO_SURFACE.
float InteractiveObject::getClosestPointOnShape(const Vector2& point, int shape, Vector2& closest, Vector2& normal,
                                                int& edge, float& t) const
{
    edge = -1;
    if (shape < 0 || size_t(shape) >= mWorldShapes.size())
    {
        closest = Vector2::Zero;
        normal = Vector2::Zero;
        t = 0.0f;
        return ObjectShapes::NO_SURFACE;
    }
    return ObjectShapes::closestPointOnPolygon(point, mWorldShapes[size_t(shape)], closest, normal, edge, t);
}

float InteractiveObject::getClosestPointOnShape(const Vector2& point, int shape, Vector2& closest, Vector2& normal,
                                                int& edge) const
{
    float t = 0.0f;
    return getClosestPointOnShape(point, shape, closest, normal, edge, t);
}

float InteractiveObject::getClosestPointOnShape(const Vector2& point, int shape, Vector2& closest,
                                                Vector2& normal) const
{
    int edge = -1;
    float t = 0.0f;
    return getClosestPointOnShape(point, shape, closest, normal, edge, t);
}

// Starting at NO_SURFACE with a strict comparison means that a shape without a surface can't
// replace the result, and on equal distances the lower index stays. An object without shapes
// returns NO_SURFACE and zero vectors.
float InteractiveObject::getClosestPoint(const Vector2& point, Vector2& closest, Vector2& normal) const
{
    closest = Vector2::Zero;
    normal = Vector2::Zero;
    float best = ObjectShapes::NO_SURFACE;
    for (size_t s = 0; s < mWorldShapes.size(); ++s)
    {
        Vector2 onShape;
        Vector2 shapeNormal;
        const float distance = getClosestPointOnShape(point, int(s), onShape, shapeNormal);
        if (distance < best)
        {
            best = distance;
            closest = onShape;
            normal = shapeNormal;
        }
    }
    return best;
}

bool InteractiveObject::rayIntersect(const Vector2& from, const Vector2& to, float& distance, Vector2& point) const
{
    // On a miss the outputs describe the whole segment: its end point and its full length.
    point = to;
    distance = (to - from).length();
    bool hit = false;
    for (size_t s = 0; s < mWorldShapes.size(); ++s)
    {
        const std::vector<Vector2>& shape = mWorldShapes[s];
        // The cone is an area of force and not a surface, so rays pass through it.
        if (int(s) == mVacuumShape || shape.empty())
        {
            continue;
        }
        Vector2 normal;
        // The call stands before "|| hit" on purpose. The other way round, the first hit would
        // short-circuit the test and the remaining polygons would never be tried.
        hit = ObjectShapes::segmentHitsPolygon(from, to, shape, distance, point, normal) || hit;
    }
    return hit;
}

bool InteractiveObject::intersects(const InteractiveObject* other) const
{
    const auto anyPointInside = [](const InteractiveObject* from, const InteractiveObject* into) {
        const Vector2 position = from->getWorldPosition();
        for (const std::vector<Vector2>& polygon : from->mLocalShapes)
        {
            for (const Vector2& local : polygon)
            {
                const Vector2 point = position + local;
                if (into->mBounds.contains(point) && into->contains(point))
                {
                    return true;
                }
            }
        }
        return false;
    };
    // Both directions are needed: when a small object lies wholly inside a large one, no vertex of
    // the large one is inside the small one, and only the second test finds the overlap.
    return anyPointInside(this, other) || anyPointInside(other, this);
}

// Needs a valid shape index, as nothing is checked here.
Vector2 InteractiveObject::getShapePointNormal(int shape, int point) const
{
    return ObjectShapes::pointNormal(mWorldShapes[size_t(shape)], point);
}

void InteractiveObject::particleHasCollided(Fluids* fluids, const ParticleDescription& particle, int shape,
                                            bool& consume)
{
    consume = false;
    _handleCollision(fluids, particle, shape);
}

void InteractiveObject::_handleCollision(Fluids* fluids, const ParticleDescription& particle, int shape)
{
    // The description refers to its particle by index, so it has to be confirmed as current before
    // that index is used below.
    if (fluids == nullptr || !fluids->isParticleCurrent(particle))
    {
        return;
    }
    Kestovar::FluidParticle& p =
        fluids->getParticlesForFluid(particle.mFluidType)->mParticles[size_t(particle.mParticleIndex)];
    // A vacuum that is requested but not yet built has no polygon, so its marker must not be used
    // as an index.
    const bool hasVacuum = mVacuumShape >= 0 && mVacuumShape != VACUUM_REQUESTED;
    if (hasVacuum && shape == mVacuumShape)
    {
        if (mVacuumOn)
        {
            applyVacuumForce(p);
        }
        // Touching the cone never bounces a particle, whether the vacuum is on or off.
        return;
    }
    if (hasVacuum && shapeContains(p.position, mVacuumShape))
    {
        applyVacuumForce(p);
    }
    Vector2 closest;
    Vector2 normal;
    getClosestPointOnShape(p.position, shape, closest, normal);
    ObjectShapes::bounceOffSurface(p.position, p.previousPosition, closest, normal);
}

} // namespace Ondrel

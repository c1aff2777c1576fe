// An object's closed polygons in world space: keeping them and the bounds in
// step with the node, the geometric queries the world asks (inside, closest
// surface point, ray hits, overlap) and the default particle contact, which
// puts a particle back on the surface with a weak bounce.

#include "Interactive/InteractiveObject.h"

#include "Fluids/Fluids.h"

#include "Graphics/Sprite.h"
#include "Utilities/VectorTools.h"

#include <cmath>

namespace Ondrel
{

using Kestovar::Vector2;
using Kestovar::VectorTools;

namespace
{

constexpr float NO_SURFACE = 1000.0f;

} // namespace

void InteractiveObject::_transformVertices(const std::vector<Vector2>& local, const Vector2& position, float angle,
                                           const Vector2& scale, std::vector<Vector2>& out)
{
    out.resize(local.size());
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    for (size_t i = 0; i < local.size(); ++i)
    {
        const Vector2 v(local[i].x * scale.x, local[i].y * scale.y);
        out[i] = Vector2(v.x * c - v.y * s, v.x * s + v.y * c) + position;
    }
}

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
    mBounds.clear();
    mWorldShapes.resize(mLocalShapes.size());
    for (size_t i = 0; i < mLocalShapes.size(); ++i)
    {
        // Between occlusion passes a vacuum that is on keeps its shortened
        // arc; it follows the object at the next pass.
        const bool keepVacuum = int(i) == mVacuumShape && mVacuumOn && mVacuumOcclusionCountdown != 0 && !force;
        if (keepVacuum)
        {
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
        for (const Vector2& point : mWorldShapes[i])
        {
            mBounds.expandToInclude(point);
        }
    }
    if (!mWorldShapes.empty())
    {
        return;
    }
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
    _updateGlobalShape(true);
}

bool InteractiveObject::shapeContains(const Vector2& p, int shape) const
{
    if (shape < 0 || size_t(shape) >= mWorldShapes.size())
    {
        return false;
    }
    const std::vector<Vector2>& polygon = mWorldShapes[size_t(shape)];
    int winding = 0;
    for (size_t i = 0; i < polygon.size(); ++i)
    {
        const Vector2& a = polygon[i];
        const Vector2& b = polygon[(i + 1) % polygon.size()];
        const float side = (b.x - a.x) * (p.y - a.y) - (p.x - a.x) * (b.y - a.y);
        if (a.y <= p.y && p.y < b.y && side > 0.0f)
        {
            ++winding;
        }
        else if (b.y <= p.y && p.y < a.y && side < 0.0f)
        {
            --winding;
        }
    }
    return winding != 0;
}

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
    const Vector2& a = polygon[size_t(edge)];
    const Vector2& b = polygon[(size_t(edge) + 1) % polygon.size()];
    const Vector2 d = b - a;
    const float length = d.length();
    const Vector2 u = length > 1e-8f ? d / length : d;
    normal = Vector2(-u.y, u.x);
    const Vector2 r = p - a;
    const float s = r.dot(u);
    if (s <= 0.0f)
    {
        closest = a;
        t = 0.0f;
        return r.length();
    }
    if (s >= length)
    {
        closest = b;
        t = 1.0f;
        return (p - b).length();
    }
    closest = a + u * s;
    t = s / length;
    return std::fabs(r.x * u.y - r.y * u.x);
}

float InteractiveObject::getClosestPointOnEdge(const Vector2& point, int shape, int edge, Vector2& closest,
                                               Vector2& normal, float& t) const
{
    return getClosestPointOnEdge(point, mWorldShapes[size_t(shape)], edge, closest, normal, t);
}

float InteractiveObject::getClosestPointOnShape(const Vector2& point, int shape, Vector2& closest, Vector2& normal,
                                                int& edge, float& t) const
{
    closest = Vector2::Zero;
    normal = Vector2::Zero;
    edge = -1;
    t = 0.0f;
    float best = NO_SURFACE;
    if (shape < 0 || size_t(shape) >= mWorldShapes.size())
    {
        return best;
    }
    const std::vector<Vector2>& polygon = mWorldShapes[size_t(shape)];
    for (size_t i = 0; i < polygon.size(); ++i)
    {
        Vector2 onEdge;
        Vector2 edgeNormal;
        float edgeT = 0.0f;
        const float distance = getClosestPointOnEdge(point, polygon, int(i), onEdge, edgeNormal, edgeT);
        if (distance < best)
        {
            best = distance;
            closest = onEdge;
            normal = edgeNormal;
            edge = int(i);
            t = edgeT;
        }
    }
    return best;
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

float InteractiveObject::getClosestPoint(const Vector2& point, Vector2& closest, Vector2& normal) const
{
    closest = Vector2::Zero;
    normal = Vector2::Zero;
    float best = NO_SURFACE;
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
    const float length = (to - from).length();
    point = to;
    distance = length;
    bool hit = false;
    for (size_t s = 0; s < mWorldShapes.size(); ++s)
    {
        const std::vector<Vector2>& shape = mWorldShapes[s];
        if (int(s) == mVacuumShape || shape.empty())
        {
            continue;
        }
        for (size_t i = 0; i < shape.size(); ++i)
        {
            const Vector2& a = shape[i];
            const Vector2& b = shape[(i + 1) % shape.size()];
            Vector2 crossing;
            float ta = 0.0f;
            float tb = 0.0f;
            if (VectorTools::lineIntersect(from, to, a, b, crossing, ta, tb) && length * ta < distance)
            {
                distance = length * ta;
                point = crossing;
                hit = true;
            }
        }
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
    return anyPointInside(this, other) || anyPointInside(other, this);
}

Vector2 InteractiveObject::getShapePointNormal(int shape, int point) const
{
    const std::vector<Vector2>& polygon = mWorldShapes[size_t(shape)];
    const size_t n = polygon.size();
    const Vector2& v = polygon[size_t(point)];
    const Vector2& previous = polygon[(size_t(point) + n - 1) % n];
    const Vector2& next = polygon[(size_t(point) + 1) % n];
    Vector2 e1 = v - previous;
    e1.normalise();
    Vector2 e2 = next - v;
    e2.normalise();
    Vector2 u = e1 + e2;
    u.normalise();
    return Vector2(-u.y, u.x);
}

void InteractiveObject::particleHasCollided(Fluids* fluids, const ParticleDescription& particle, int shape,
                                            bool& consume)
{
    consume = false;
    _handleCollision(fluids, particle, shape);
}

void InteractiveObject::_handleCollision(Fluids* fluids, const ParticleDescription& particle, int shape)
{
    if (fluids == nullptr || !fluids->isParticleCurrent(particle))
    {
        return;
    }
    Kestovar::FluidParticle& p =
        fluids->getParticlesForFluid(particle.mFluidType)->mParticles[size_t(particle.mParticleIndex)];
    const bool hasVacuum = mVacuumShape >= 0 && mVacuumShape != VACUUM_REQUESTED;
    if (hasVacuum && shape == mVacuumShape)
    {
        if (mVacuumOn)
        {
            applyVacuumForce(p);
        }
        return;
    }
    if (hasVacuum && shapeContains(p.position, mVacuumShape))
    {
        applyVacuumForce(p);
    }
    Vector2 closest;
    Vector2 normal;
    getClosestPointOnShape(p.position, shape, closest, normal);
    const Vector2 velocity = p.position - p.previousPosition;
    p.position = closest;
    const float into = normal.dot(velocity);
    if (into >= 0.0f)
    {
        return;
    }
    // Reflect, then keep the tangential part and 5% of the normal part.
    const Vector2 reflected = velocity - normal * (2.0f * into);
    const Vector2 tangent(-normal.y, normal.x);
    p.previousPosition = closest - (tangent * reflected.dot(tangent) + normal * (reflected.dot(normal) * 0.05f));
}

} // namespace Ondrel

// The floating soft body: its point masses, springs, shape matching and
// buoyancy, the fluid contact that pushes particles and points apart, and
// the textured body it draws over its points.

#include "Interactive/Floater.h"

#include "Fluids/Fluids.h"
#include "Interactive/PropertyReader.h"

#include "Graphics/Sprite.h"
#include "Graphics/SpriteAnimation.h"
#include "Graphics/SpriteBatch.h"
#include "IO/ContentReader.h"
#include "Utilities/Logger.h"
#include "Utilities/VectorTools.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace Ondrel
{

using Kestovar::FloatRange;
using Kestovar::Particle;
using Kestovar::PropertyList;
using Kestovar::Vector2;
using Kestovar::VectorTools;

namespace
{

constexpr float PI = 3.14159265358979f;

bool finite(const Vector2& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y);
}

Vector2 unitOr(const Vector2& v)
{
    const float length = v.length();
    return length > 1e-8f ? v / length : v;
}

} // namespace

Floater::Floater(const Vector2& position, float angle, const Vector2& scale)
    : InteractiveObject(position, angle, scale, true, false)
{
    mType = IOT_FLOATER;
    mGravityScale = 2.0f;
}

Floater::~Floater() = default;

void Floater::setProperties(const PropertyList& properties)
{
    InteractiveObject::setProperties(properties);
    const std::string where = mFileName + " (object \"" + getName() + "\")";
    PropertyReader in(properties, where);

    // "InternalSpring0", "InternalSpring1", ... each "a b k damping". The
    // springs are built from every such key given so far (the definition's
    // defaults overlaid by the level's), so applying a list again does not
    // add its springs twice.
    if (in.has("InternalSpring0"))
    {
        PropertyReader merged(mProperties, where);
        std::vector<InternalSpring> internal;
        for (int n = 0; merged.has("InternalSpring" + std::to_string(n)); ++n)
        {
            const std::string key = "InternalSpring" + std::to_string(n);
            std::string text;
            merged.read(key, text);
            InternalSpring spring;
            char rest = 0;
            if (std::sscanf(text.c_str(), "%i %i %f %f %c", &spring.mPointA, &spring.mPointB, &spring.mSpringK,
                            &spring.mSpringDamping, &rest) != 4 ||
                spring.mPointA < 0 || spring.mPointB < 0 || !std::isfinite(spring.mSpringK) ||
                !std::isfinite(spring.mSpringDamping))
            {
                Kestovar::Logger::printf("ZQJ", Kestovar::Logger::Error,
                                         "%s: %s \"%s\" is not two point numbers and two numbers\n", where.c_str(),
                                         key.c_str(), text.c_str());
                continue;
            }
            internal.push_back(spring);
        }
        mSprings.erase(mSprings.begin(), mSprings.begin() + mInternalSpringCount);
        mSprings.insert(mSprings.begin(), internal.begin(), internal.end());
        mInternalSpringCount = int(internal.size());
        if (mPointMasses)
        {
            _updateSpringDs();
        }
    }

    const FloatRange nonNegative = FloatRange::atLeast(0.0f);
    in.read("PointMass", mPointMass, nonNegative);
    in.read("EdgeSpringK", mEdgeSpringK, nonNegative);
    in.read("EdgeSpringDamping", mEdgeSpringDamping, nonNegative);
    in.read("ShapeMatchingK", mShapeMatchingK, nonNegative);
    in.read("ShapeMatchingDamping", mShapeMatchingDamping, nonNegative);
    in.read("BuoyancyFactorMin", mBuoyancyFactorMin);
    in.read("CollisionFrictionFluid", mCollisionFrictionFluid);
    in.read("CollisionElasticityFluid", mCollisionElasticityFluid);
    in.read("CollisionFrictionWorld", mCollisionFrictionWorld);
    in.read("CollisionElasticityWorld", mCollisionElasticityWorld);
    in.read("BuoyancyScalar", mBuoyancyScalar);
}

void Floater::_initFromXML(xmlDocPtr, xmlNodePtr root)
{
    const Kestovar::ContentReader in(mFileName, root);
    in.forEachChild("UVs", [&](Kestovar::ContentReader& uvs) {
        uvs.forEachChild("UV", [&](Kestovar::ContentReader& uv) {
            Vector2 at;
            uv.require("pos", at);
            mUVs.push_back(at);
        });
    });
    in.forEachChild("VertIndices", [&](Kestovar::ContentReader& verts) {
        verts.forEachChild("Vert", [&](Kestovar::ContentReader& vert) {
            int index = 0;
            if (vert.require("index", index, Kestovar::IntRange::atLeast(0)))
            {
                mVertIndices.push_back(unsigned(index));
            }
        });
    });
    mDrawPositions.assign(mVertIndices.size(), Vector2::Zero);
    mDrawTexCoords.assign(mVertIndices.size(), Vector2::Zero);
}

void Floater::_initFinished()
{
    if (mLocalShapes.empty() || mLocalShapes[0].empty() || mWorldShapes.empty())
    {
        return;
    }
    const size_t n = mLocalShapes[0].size();
    mPointMasses = std::make_unique<Kestovar::ParticleSet>(unsigned(n));
    for (size_t i = 0; i < n; ++i)
    {
        int slot = -1;
        mPointMasses->addParticle(mPointMass, mWorldShapes[0][i], 0.0f, Vector2::One, slot);
    }
    for (size_t i = 0; i < n; ++i)
    {
        InternalSpring edge;
        edge.mPointA = int(i);
        edge.mPointB = int((i + 1) % n);
        edge.mSpringK = mEdgeSpringK;
        edge.mSpringDamping = mEdgeSpringDamping;
        mSprings.push_back(edge);
    }
    _updateSpringDs();
    mShapeTargets.assign(n, Vector2::Zero);
}

bool Floater::hasBody() const
{
    return mPointMasses && !mLocalShapes.empty() && !mLocalShapes[0].empty() && !mWorldShapes.empty() &&
           size_t(mPointMasses->mLiveCount) == mLocalShapes[0].size();
}

void Floater::_updateSpringDs()
{
    if (mLocalShapes.empty())
    {
        return;
    }
    const std::vector<Vector2>& rest = mLocalShapes[0];
    const Vector2 scale = getWorldScale();
    for (InternalSpring& spring : mSprings)
    {
        if (size_t(spring.mPointA) >= rest.size() || size_t(spring.mPointB) >= rest.size())
        {
            continue;
        }
        const Vector2 d = rest[size_t(spring.mPointA)] - rest[size_t(spring.mPointB)];
        spring.mRestLength = std::sqrt((d.x * scale.x) * (d.x * scale.x) + (d.y * scale.y) * (d.y * scale.y));
        if (spring.mInitialLength < 0.0f)
        {
            spring.mInitialLength = spring.mRestLength;
        }
    }
}

void Floater::update(float dt)
{
    InteractiveObject::update(dt);
    if (!hasBody())
    {
        mBuoyancyContact = 0.0f;
        return;
    }
    Kestovar::ParticleSet& points = *mPointMasses;
    const int count = int(points.mLiveCount);

    const Vector2 gravity = mGravityDirection * (OndrelConstants::GRAVITY_MAG * mGravityScale);
    const float buoyancy = std::min(mBuoyancyScalar * (mBuoyancyContact - mBuoyancyFactorMin), 1e9f);
    for (int i = 0; i < count; ++i)
    {
        Particle& p = point(i);
        p.force += gravity;
        if (buoyancy > 0.0f)
        {
            p.force.y += buoyancy * p.mass;
        }
    }
    mBuoyancyContact = 0.0f;

    for (const InternalSpring& spring : mSprings)
    {
        // Point numbers come from files: a spring outside the body is left out.
        if (spring.mPointA >= count || spring.mPointB >= count || spring.mPointA == spring.mPointB)
        {
            continue;
        }
        Particle& a = point(spring.mPointA);
        Particle& b = point(spring.mPointB);
        const Vector2 force = VectorTools::calculateSpringForce(
            a.position, a.velocity, b.position, b.velocity, spring.mRestLength, spring.mSpringK, spring.mSpringDamping);
        a.force += force;
        b.force -= force;
    }

    for (int i = 0; i < count && size_t(i) < mShapeTargets.size(); ++i)
    {
        Particle& p = point(i);
        const Vector2 d = p.position - mShapeTargets[size_t(i)];
        const float distance = d.length();
        p.force += unitOr(d) * (mShapeMatchingK * (0.0f - distance));
    }

    points.updateParticles(dt);
    _keepPointsInReach();
}

void Floater::_keepPointsInReach()
{
    const int count = pointCount();
    for (int i = 0; i < count; ++i)
    {
        Particle& p = point(i);
        if (!finite(p.position) || !finite(p.previousPosition))
        {
            Vector2 home = size_t(i) < mShapeTargets.size() ? mShapeTargets[size_t(i)] : getWorldPosition();
            if (!finite(home))
            {
                home = mImpactPosition;
            }
            p.position = home;
            p.previousPosition = home;
            p.velocity = Vector2::Zero;
            continue;
        }
        const Vector2 step = p.position - p.previousPosition;
        const float length = step.length();
        if (length > MAX_POINT_STEP)
        {
            p.previousPosition = p.position - step * (MAX_POINT_STEP / length);
        }
    }
}

Vector2 Floater::_limitImpulse(const Vector2& impulse, const Vector2& motion)
{
    const float limit = MAX_IMPULSE_RATIO * motion.length();
    const float length = impulse.length();
    if (!std::isfinite(length))
    {
        return Vector2::Zero;
    }
    return length > limit ? impulse * (limit / length) : impulse;
}

void Floater::_updateGlobalShape(bool force)
{
    mBounds.clear();
    if (!hasBody())
    {
        InteractiveObject::_updateGlobalShape(force);
        return;
    }
    const size_t n = mLocalShapes[0].size();
    if (force)
    {
        InteractiveObject::_updateGlobalShape(true);
        for (size_t i = 0; i < n; ++i)
        {
            Particle& p = point(int(i));
            p.position = mWorldShapes[0][i];
            p.previousPosition = mWorldShapes[0][i];
        }
        return;
    }
    std::vector<Vector2>& outline = mWorldShapes[0];
    outline.resize(n);
    for (size_t i = 0; i < n; ++i)
    {
        outline[i] = point(int(i)).position;
        mBounds.expandToInclude(outline[i]);
    }
    _derivePositionAndAngle();
    _transformVertices(mLocalShapes[0], getLocalPosition(), getLocalAngle(), getLocalScale(), mShapeTargets);
}

void Floater::_derivePositionAndAngle()
{
    if (!hasBody())
    {
        return;
    }
    const std::vector<Vector2>& rest = mLocalShapes[0];
    const size_t n = rest.size();
    Vector2 centre;
    Vector2 velocity;
    for (size_t i = 0; i < n; ++i)
    {
        centre += point(int(i)).position;
        velocity += point(int(i)).velocity;
    }
    centre = centre / float(n);
    mVelocity = velocity / float(n);
    setLocalPosition(centre);

    float first = 0.0f;
    float firstSign = 1.0f;
    float sum = 0.0f;
    for (size_t i = 0; i < n; ++i)
    {
        const Vector2 a = unitOr(rest[i]);
        const Vector2 b = unitOr(point(int(i)).position - centre);
        float angle = std::acos(std::clamp(a.dot(b), -1.0f, 1.0f));
        if (a.x * b.y - a.y * b.x < 0.0f)
        {
            angle = -angle;
        }
        if (i == 0)
        {
            first = angle;
            firstSign = angle >= 0.0f ? 1.0f : -1.0f;
        }
        else if (std::fabs(angle - first) > PI && (angle >= 0.0f ? 1.0f : -1.0f) != firstSign)
        {
            angle = angle < 0.0f ? angle + 2.0f * PI : (PI - angle) - PI;
        }
        sum += angle;
    }
    setLocalAngle(sum / float(n));
}

void Floater::particleHasCollided(Fluids* fluids, const ParticleDescription& particle, int shape, bool& consume)
{
    consume = false;
    if (!mRemoveMe)
    {
        _handleCollision(fluids, particle, shape);
    }
}

void Floater::_handleCollision(Fluids* fluids, const ParticleDescription& particle, int shape)
{
    Kestovar::FluidParticle& p =
        fluids->getParticlesForFluid(particle.mFluidType)->mParticles[size_t(particle.mParticleIndex)];
    Vector2 closest;
    Vector2 n;
    int edge = -1;
    float t = 0.0f;
    const float depth = getClosestPointOnShape(p.position, shape, closest, n, edge, t);
    if (edge < 0)
    {
        return;
    }
    const float up = -n.y;
    mBuoyancyContact += up > 0.33f ? std::min(1.0f, up) : 0.33f;

    // Only the first shape has point masses; an edge of another shape stands
    // still and the particle alone moves out of it.
    const int count = pointCount();
    const bool movable = shape == 0 && hasBody() && edge < count;
    Particle* a = movable ? &point(edge) : nullptr;
    Particle* b = movable ? &point(edge >= count - 1 ? 0 : edge + 1) : nullptr;
    const float massA = a ? a->mass : 0.0f;
    const float massB = b ? b->mass : 0.0f;

    Vector2 edgeMotion;
    if (a && b)
    {
        edgeMotion = ((a->position - a->previousPosition) + (b->position - b->previousPosition)) * 0.5f;
    }
    const Vector2 r = (p.position - p.previousPosition) - edgeMotion;
    const float vn = r.dot(n);

    const float massEdge = massA != 0.0f && massB != 0.0f ? massA + massB : 0.0f;
    const float massParticle = p.mass;
    float particleShare = 0.0f;
    float edgeShare = 0.0f;
    if (massParticle == 0.0f)
    {
        edgeShare = depth + 0.001f;
    }
    else if (massEdge == 0.0f)
    {
        particleShare = depth + 0.001f;
    }
    else
    {
        particleShare = depth * massEdge / (massEdge + massParticle);
        edgeShare = depth * massParticle / (massEdge + massParticle);
    }
    if (massParticle != 0.0f)
    {
        p.position += n * particleShare;
    }
    if (massA != 0.0f)
    {
        a->position -= n * (edgeShare * (1.0f - t));
    }
    if (massB != 0.0f)
    {
        b->position -= n * (edgeShare * t);
    }

    if (vn > 1e-4f)
    {
        return;
    }
    const float inverseParticle = massParticle != 0.0f ? 1.0f / massParticle : 0.0f;
    const float inverseEdge = massEdge != 0.0f ? 1.0f / massEdge : 0.0f;
    if (inverseParticle + inverseEdge <= 0.0f)
    {
        return;
    }
    const float jn = -(1.0f + mCollisionElasticityFluid) * vn / (inverseParticle + inverseEdge);
    const float jt = mCollisionFrictionFluid * (r.y * n.x - r.x * n.y) / (inverseParticle + inverseEdge);
    const Vector2 tangent(n.y, -n.x);
    const Vector2 impulse = _limitImpulse(n * jn + tangent * jt, r);
    if (massParticle != 0.0f)
    {
        p.previousPosition -= impulse;
    }
    if (massEdge != 0.0f)
    {
        a->previousPosition += impulse;
        b->previousPosition += impulse;
    }
}

bool Floater::shouldCollideWithInteractiveObject(InteractiveObject* other)
{
    if (other == nullptr || other->mType == IOT_COLLECTIBLE)
    {
        return false;
    }
    if (other->mType == IOT_STAR_SEED)
    {
        return other->isGlidingToWaypoint();
    }
    return true;
}

void Floater::drawBackground(Kestovar::SpriteBatch* batch, bool debug, float width)
{
    if (mDrawInBackground)
    {
        _draw(batch, debug, width);
    }
}

void Floater::draw(Kestovar::SpriteBatch* batch, bool debug, float width)
{
    if (!mDrawInBackground)
    {
        _draw(batch, debug, width);
    }
}

void Floater::_draw(Kestovar::SpriteBatch* batch, bool debug, float width)
{
    if (!mSprings.empty())
    {
        _drawSprite(batch, 0, 0);
    }
    InteractiveObject::draw(batch, debug, width);
}

void Floater::_drawSprite(Kestovar::SpriteBatch* batch, int spriteIndex, int layer)
{
    if (spriteIndex < 0 || size_t(spriteIndex) >= mSprites.size() || mVertIndices.empty())
    {
        return;
    }
    Kestovar::Sprite* sprite = mSprites[size_t(spriteIndex)].mSprite;
    const Kestovar::SharedPtr<Kestovar::SpriteAnimation>& animation = sprite->getCurrentAnimation();
    if (!animation)
    {
        return;
    }
    Vector2 at;
    float angle = 0.0f;
    Vector2 size;
    Kestovar::Rect frame;
    animation->projectCurrentFrame(Vector2::Zero, 0.0f, Vector2::One, at, angle, size, frame, false);
    if (mDrawPositions.size() != mVertIndices.size())
    {
        mDrawPositions.assign(mVertIndices.size(), Vector2::Zero);
        mDrawTexCoords.assign(mVertIndices.size(), Vector2::Zero);
    }
    const int count = pointCount();
    const Vector2 centre = getWorldPosition();
    for (size_t k = 0; k < mVertIndices.size(); ++k)
    {
        const unsigned v = mVertIndices[k];
        // A strip number past the UV list (a faulty file) takes the frame's corner.
        const Vector2 uv = v < mUVs.size() ? mUVs[v] : Vector2::Zero;
        mDrawTexCoords[k] = Vector2(frame.position.x + frame.size.x * uv.x, frame.position.y + frame.size.y * uv.y);
        mDrawPositions[k] = int(v) < count ? point(int(v)).position : centre;
    }
    batch->drawVerts(layer, animation->getAtlasTexture(), unsigned(mVertIndices.size()), false, mDrawPositions.data(),
                     mDrawTexCoords.data(), nullptr, Kestovar::VertexColorBlendMultiply);
}

} // namespace Ondrel

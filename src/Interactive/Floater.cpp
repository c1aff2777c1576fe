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
    GameKit::SoftBody::measureSprings(mSprings, mLocalShapes[0], getWorldScale());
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

    GameKit::SoftBody::addSpringAndShapeForces(points, mSprings, mShapeTargets, mShapeMatchingK);

    points.updateParticles(dt);
    _keepPointsInReach();
}

void Floater::_keepPointsInReach()
{
    const int count = pointCount();
    for (int i = 0; i < count; ++i)
    {
        Vector2 home = size_t(i) < mShapeTargets.size() ? mShapeTargets[size_t(i)] : getWorldPosition();
        if (!std::isfinite(home.x) || !std::isfinite(home.y))
        {
            home = mImpactPosition;
        }
        GameKit::SoftBody::keepPointInReach(point(i), home);
    }
}

Vector2 Floater::_limitImpulse(const Vector2& impulse, const Vector2& motion)
{
    return GameKit::SoftBody::limitImpulse(impulse, motion);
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

    setLocalAngle(GameKit::SoftBody::meanTurn(rest, *mPointMasses, centre));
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
    GameKit::SoftBody::EdgeContact contact;
    contact.mNormal = n;
    contact.mT = t;
    contact.mDepth = depth;
    contact.mElasticity = mCollisionElasticityFluid;
    contact.mFriction = mCollisionFrictionFluid;
    GameKit::SoftBody::pushPointFromEdge(p, a, b, contact);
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

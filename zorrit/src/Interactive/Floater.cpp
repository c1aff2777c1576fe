// The floating soft body: point masses, springs, the pull toward the rigid
// shape and buoyancy; the fluid contact that pushes particles and points
// apart; and the textured mesh drawn over the points.

#include "Interactive/Floater.h"

#include "Fluids/Fluids.h"

#include "GameKit/PropertyReader.h"

#include "Graphics/Sprite.h"
#include "Graphics/SpriteAnimation.h"
#include "Graphics/SpriteBatch.h"
#include "IO/ContentReader.h"
#include "Utilities/Logger.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace Zorrit
{

using Kestovar::Particle;
using Kestovar::PropertyList;
using Kestovar::Vector2;

namespace
{

constexpr const char* kChannel = "ZQJ";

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
    GameKit::PropertyReader in(properties, mFileName);

    // "InternalSpring0", "InternalSpring1", ...: "a b k damping".
    if (in.has("InternalSpring0"))
    {
        std::vector<InternalSpring> internal;
        for (int n = 0; in.has("InternalSpring" + std::to_string(n)); ++n)
        {
            const std::string key = "InternalSpring" + std::to_string(n);
            std::string text;
            in.read(key, text);
            InternalSpring spring;
            char rest = 0;
            if (std::sscanf(text.c_str(), "%i %i %f %f %c", &spring.mPointA, &spring.mPointB, &spring.mSpringK,
                            &spring.mSpringDamping, &rest) != 4 ||
                spring.mPointA < 0 || spring.mPointB < 0 || !std::isfinite(spring.mSpringK) ||
                !std::isfinite(spring.mSpringDamping))
            {
                Kestovar::Logger::printf(kChannel, Kestovar::Logger::Error,
                                         "%s: %s \"%s\" is not two point numbers and two numbers\n", mFileName.c_str(),
                                         key.c_str(), text.c_str());
                continue;
            }
            internal.push_back(spring);
        }
        // A later list replaces the springs of an earlier one.
        mSprings.erase(mSprings.begin(), mSprings.begin() + mInternalSpringCount);
        mSprings.insert(mSprings.begin(), internal.begin(), internal.end());
        mInternalSpringCount = int(internal.size());
        if (mPointMasses)
        {
            _dropBadSprings();
            _updateSpringDs();
        }
    }

    in.read("PointMass", mPointMass);
    in.read("EdgeSpringK", mEdgeSpringK);
    in.read("EdgeSpringDamping", mEdgeSpringDamping);
    in.read("ShapeMatchingK", mShapeMatchingK);
    in.read("ShapeMatchingDamping", mShapeMatchingDamping);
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
    mDrawUVs.assign(mVertIndices.size(), Vector2::Zero);
}

void Floater::_initFinished()
{
    if (mShapes.empty() || mShapes[0].empty() || mGlobalShapes.empty())
    {
        return;
    }
    const size_t n = mShapes[0].size();
    mPointMasses = std::make_unique<Kestovar::ParticleSet>(unsigned(n));
    for (size_t i = 0; i < n; ++i)
    {
        int slot = -1;
        mPointMasses->addParticle(mPointMass, mGlobalShapes[0][i], 0.0f, Vector2::One, slot);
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
    _dropBadSprings();
    _updateSpringDs();
    mShapeTargets.assign(n, Vector2::Zero);

    // The mesh names texture coordinates by number (a number past the points
    // stands for the body's centre): a list naming one the file does not
    // give draws nothing.
    for (unsigned v : mVertIndices)
    {
        if (v >= mUVs.size())
        {
            Kestovar::Logger::printf(kChannel, Kestovar::Logger::Error,
                                     "%s: mesh vertex %u has no texture coordinate (%zu given); the mesh is not "
                                     "drawn\n",
                                     mFileName.c_str(), v, mUVs.size());
            mVertIndices.clear();
            mDrawPositions.clear();
            mDrawUVs.clear();
            break;
        }
    }
}

void Floater::_dropBadSprings()
{
    const int count = pointCount();
    std::vector<InternalSpring> kept;
    int internal = 0;
    for (size_t i = 0; i < mSprings.size(); ++i)
    {
        const InternalSpring& s = mSprings[i];
        if (s.mPointA >= count || s.mPointB >= count || s.mPointA == s.mPointB)
        {
            Kestovar::Logger::printf(kChannel, Kestovar::Logger::Error,
                                     "%s: a spring between points %d and %d is refused: the body has %d points\n",
                                     mFileName.c_str(), s.mPointA, s.mPointB, count);
            continue;
        }
        internal += int(i) < mInternalSpringCount ? 1 : 0;
        kept.push_back(s);
    }
    mSprings = std::move(kept);
    mInternalSpringCount = internal;
}

bool Floater::hasBody() const
{
    return mPointMasses && !mShapes.empty() && !mShapes[0].empty() && !mGlobalShapes.empty() &&
           size_t(mPointMasses->mLiveCount) == mShapes[0].size();
}

void Floater::_updateSpringDs()
{
    if (!mShapes.empty())
    {
        GameKit::SoftBody::measureSprings(mSprings, mShapes[0], getWorldScale());
    }
}

void Floater::update(float dt)
{
    InteractiveObject::update(dt);
    if (!hasBody())
    {
        mSubmersion = 0.0f;
        return;
    }
    Kestovar::ParticleSet& points = *mPointMasses;
    const int count = pointCount();
    const Vector2 gravity = mGravityDirection * (ZC::GRAVITY_MAG * mGravityScale);
    float buoyancy = (mSubmersion - mBuoyancyFactorMin) * mBuoyancyScalar;
    buoyancy = std::min(buoyancy, 1e9f);
    for (int i = 0; i < count; ++i)
    {
        Particle& p = point(i);
        p.force += gravity;
        if (buoyancy > 0.0f)
        {
            p.force.y += buoyancy * p.mass;
        }
    }
    mSubmersion = 0.0f;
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
            home = mLastWorldPosition;
        }
        GameKit::SoftBody::keepPointInReach(point(i), home);
    }
}

void Floater::_updateGlobalShape(bool reset)
{
    mAABB.clear();
    if (!hasBody())
    {
        InteractiveObject::_updateGlobalShape(reset);
        return;
    }
    const size_t n = mShapes[0].size();
    if (reset)
    {
        InteractiveObject::_updateGlobalShape(true);
        for (size_t i = 0; i < n; ++i)
        {
            Particle& p = point(int(i));
            p.position = mGlobalShapes[0][i];
            p.previousPosition = mGlobalShapes[0][i];
        }
        return;
    }
    std::vector<Vector2>& outline = mGlobalShapes[0];
    outline.resize(n);
    for (size_t i = 0; i < n; ++i)
    {
        outline[i] = point(int(i)).position;
        mAABB.expandToInclude(outline[i]);
    }
    _derivePositionAndAngle();
    _transformVertices(mShapes[0], getLocalPosition(), getLocalAngle(), getLocalScale(), mShapeTargets);
}

void Floater::_derivePositionAndAngle()
{
    if (!hasBody())
    {
        return;
    }
    const size_t n = mShapes[0].size();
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
    setLocalAngle(GameKit::SoftBody::meanTurn(mShapes[0], *mPointMasses, centre));
}

void Floater::particleHasCollided(Fluids* fluids, const ParticleDescription& particle, int shape, bool& consume)
{
    consume = false;
    if (!mMarkedForRemoval)
    {
        _handleCollision(fluids, particle, shape);
    }
}

void Floater::_handleCollision(Fluids* fluids, const ParticleDescription& particle, int shape)
{
    if (fluids == nullptr || !fluids->isParticleCurrent(particle))
    {
        return;
    }
    Kestovar::FluidParticle& p =
        fluids->getParticlesForFluid(particle.mFluidType)->mParticles[size_t(particle.mParticleIndex)];
    Vector2 closest;
    Vector2 n;
    int edge = -1;
    float t = 0.0f;
    const float depth = getClosestPointOnShape(p.position, shape, closest, n, edge, t);
    if (edge < 0 || shape < 0 || size_t(shape) >= mGlobalShapes.size() || mGlobalShapes[size_t(shape)].empty())
    {
        return;
    }
    const float up = -n.y;
    mSubmersion += up > 0.33f ? std::min(1.0f, up) : 0.33f;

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

bool Floater::shouldCollideWithInteractiveObject(InteractiveObject* object)
{
    return object != nullptr && object->mType != IOT_STAR_SEED && object->mType != IOT_COLLECTIBLE;
}

void Floater::draw(Kestovar::SpriteBatch* batch, DrawLayer layer, bool debug, float width)
{
    if (!mDrawBehind)
    {
        _draw(batch, layer, debug, width);
    }
}

void Floater::drawBackground(Kestovar::SpriteBatch* batch, DrawLayer layer, bool debug, float width)
{
    if (mDrawBehind)
    {
        _draw(batch, layer, debug, width);
    }
}

void Floater::_draw(Kestovar::SpriteBatch* batch, DrawLayer layer, bool debug, float width)
{
    if (!mSprings.empty())
    {
        _drawSprite(batch, 0, 0);
    }
    InteractiveObject::draw(batch, layer, debug, width);
}

void Floater::_drawSprite(Kestovar::SpriteBatch* batch, int spriteIndex, int batchLayer)
{
    if (batch == nullptr || spriteIndex < 0 || size_t(spriteIndex) >= mForegroundSprites.size() || mVertIndices.empty())
    {
        return;
    }
    Kestovar::Sprite* sprite = mForegroundSprites[size_t(spriteIndex)].mSprite;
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
    mDrawPositions.resize(mVertIndices.size());
    mDrawUVs.resize(mVertIndices.size());
    const int count = pointCount();
    const Vector2 centre = getWorldPosition();
    for (size_t k = 0; k < mVertIndices.size(); ++k)
    {
        const unsigned v = mVertIndices[k];
        const Vector2 uv = v < mUVs.size() ? mUVs[v] : Vector2::Zero;
        mDrawUVs[k] = Vector2(frame.position.x + frame.size.x * uv.x, frame.position.y + frame.size.y * uv.y);
        mDrawPositions[k] = int(v) < count ? point(int(v)).position : centre;
    }
    batch->drawVerts(batchLayer, animation->getAtlasTexture(), unsigned(mVertIndices.size()), false,
                     mDrawPositions.data(), mDrawUVs.data(), nullptr, Kestovar::VertexColorBlendMultiply);
}

} // namespace Zorrit

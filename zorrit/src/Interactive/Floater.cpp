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

namespace Zorrit
{

using Kestovar::PropertyList;
using Kestovar::Vector2;

Floater::Floater(const Vector2& position, float angle, const Vector2& scale)
    : InteractiveObject(position, angle, scale, true, false)
{
    mType = IOT_FLOATER;
    // update() multiplies ZC::GRAVITY_MAG by this, so a floater is pulled down twice as hard as
    // that constant alone unless the scale is changed.
    mGravityScale = 2.0f;
}

Floater::~Floater() = default;

void Floater::setProperties(const PropertyList& properties)
{
    InteractiveObject::setProperties(properties);
    GameKit::PropertyReader in(properties, mFileName);
    GameKit::PropertyReader merged(mProperties, mFileName);
    // The property read stands first in the condition, so it runs even while there are no point
    // masses; only the spring work below waits for them.
    if (readSoftBodyProperties(in, merged, mFileName) && mPointMasses)
    {
        // Bad springs must go before the rest lengths are measured, so that _updateSpringDs()
        // works on just the springs that stay.
        dropBadSprings(mFileName);
        _updateSpringDs();
    }
}

void Floater::_initFromXML(xmlDocPtr, xmlNodePtr root)
{
    readSoftBodyMesh(Kestovar::ContentReader(mFileName, root));
}

void Floater::_initFinished()
{
    if (mShapes.empty() || mShapes[0].empty() || mGlobalShapes.empty())
    {
        return;
    }
    // The points are built from the shape as placed in the world, while the rest lengths come from
    // the local shape and the world scale.
    buildSoftBody(mGlobalShapes[0], mFileName);
    _updateSpringDs();
}

bool Floater::hasBody() const
{
    return softBodyMatches(mShapes, mGlobalShapes);
}

void Floater::_updateSpringDs()
{
    if (!mShapes.empty())
    {
        // Measuring the local shape instead of the moving points keeps a body that is squeezed at
        // this moment from taking its squeezed lengths as its rest lengths. A change of world
        // scale needs this call again.
        measureSoftBodySprings(mShapes[0], getWorldScale());
    }
}

void Floater::update(float dt)
{
    InteractiveObject::update(dt);
    if (!hasBody())
    {
        // Contacts can still gather buoyancy while there is no body to step, so it is cleared here
        // and does not pile up.
        mBuoyancyContact = 0.0f;
        return;
    }
    stepSoftBody(dt, mGravityDirection * (ZC::GRAVITY_MAG * mGravityScale), getWorldPosition(), mLastWorldPosition);
}

// Data flows in two directions. With reset the node's transform is in charge and the points are
// placed on the shape it gives; otherwise the points are in charge and the shape, the box, the
// position and the angle are read from them.
void Floater::_updateGlobalShape(bool reset)
{
    mAABB.clear();
    if (!hasBody())
    {
        InteractiveObject::_updateGlobalShape(reset);
        return;
    }
    if (reset)
    {
        InteractiveObject::_updateGlobalShape(true);
        placePointsOn(mGlobalShapes[0]);
        return;
    }
    readPointsInto(mGlobalShapes[0], mAABB);
    // Must run before the targets are computed: the next line reads the local position and angle
    // that this call sets, and would otherwise aim the points at last step's pose.
    _derivePositionAndAngle();
    _transformVertices(mShapes[0], getLocalPosition(), getLocalAngle(), getLocalScale(), mShapeTargets);
}

void Floater::_derivePositionAndAngle()
{
    if (!hasBody())
    {
        return;
    }
    Vector2 centre;
    float angle = 0.0f;
    readPose(mShapes[0], centre, mVelocity, angle);
    setLocalPosition(centre);
    setLocalAngle(angle);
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
    // The description is only an index into a particle set, so it has to be confirmed as current
    // before the index is used.
    if (fluids == nullptr || !fluids->isParticleCurrent(particle))
    {
        return;
    }
    // A reference into the fluid's own array, so pushing p moves the real particle and not a copy.
    Kestovar::FluidParticle& p =
        fluids->getParticlesForFluid(particle.mFluidType)->mParticles[size_t(particle.mParticleIndex)];
    Vector2 closest;
    Vector2 n;
    int edge = -1;
    float t = 0.0f;
    const float depth = getClosestPointOnShape(p.position, shape, closest, n, edge, t);
    // An edge still at -1 means that no closest edge was found, so there is nothing to push
    // against.
    if (edge < 0 || shape < 0 || size_t(shape) >= mGlobalShapes.size() || mGlobalShapes[size_t(shape)].empty())
    {
        return;
    }
    pushFluidParticle(p, shape, edge, n, t, depth, hasBody());
}

bool Floater::shouldCollideWithInteractiveObject(InteractiveObject* object)
{
    return object != nullptr && object->mType != IOT_STAR_SEED && object->mType != IOT_COLLECTIBLE;
}

void Floater::draw(Kestovar::SpriteBatch* batch, DrawLayer layer, bool debug, float width)
{
    // mDrawBehind picks exactly one of the two passes: this one draws when it is false,
    // drawBackground() when it is true, which is the default.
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
    // The qualified call goes straight to the base. A virtual draw() would come back into
    // Floater::draw() and, with mDrawBehind false, recurse without end.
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
    // Projected with no offset, no angle and unit scale because only the frame rectangle is used;
    // where the mesh lies comes from the points through layMesh().
    animation->projectCurrentFrame(Vector2::Zero, 0.0f, Vector2::One, at, angle, size, frame, false);
    if (!layMesh(frame, getWorldPosition()))
    {
        return;
    }
    // The vertex count is the size of mVertIndices, so the position and texture arrays must hold
    // at least one entry per index by now.
    batch->drawVerts(batchLayer, animation->getAtlasTexture(), unsigned(mVertIndices.size()), false,
                     mDrawPositions.data(), mDrawTexCoords.data(), nullptr, Kestovar::VertexColorBlendMultiply);
}

} // namespace Zorrit

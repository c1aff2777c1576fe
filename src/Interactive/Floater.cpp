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

namespace Ondrel
{

using Kestovar::PropertyList;
using Kestovar::Vector2;

Floater::Floater(const Vector2& position, float angle, const Vector2& scale)
    : InteractiveObject(position, angle, scale, true, false)
{
    mType = IOT_FLOATER;
    // Floaters fall with twice the normal gravity, as update() multiplies the magnitude by this.
    mGravityScale = 2.0f;
}

Floater::~Floater() = default;

void Floater::setProperties(const PropertyList& properties)
{
    InteractiveObject::setProperties(properties);
    const std::string where = mFileName + " (object \"" + getName() + "\")";
    PropertyReader in(properties, where);
    PropertyReader merged(mProperties, where);
    // Before the body is built there are no point masses and nothing to measure; _initFinished()
    // does it then. Later changes take effect at once: unusable springs go first, so that only the
    // remaining ones are measured.
    if (readSoftBodyProperties(in, merged, where) && mPointMasses)
    {
        dropBadSprings(where);
        _updateSpringDs();
    }
}

void Floater::_initFromXML(xmlDocPtr, xmlNodePtr root)
{
    readSoftBodyMesh(Kestovar::ContentReader(mFileName, root));
}

void Floater::_initFinished()
{
    // The body needs the first polygon in both local and world form; without it no point masses
    // are made.
    if (mLocalShapes.empty() || mLocalShapes[0].empty() || mWorldShapes.empty())
    {
        return;
    }
    // The points start on the world outline, while the rest lengths come from the local one at
    // world scale, so a later change of the points' places does not alter them.
    buildSoftBody(mWorldShapes[0], mFileName + " (object \"" + getName() + "\")");
    _updateSpringDs();
}

// The other methods ask this before they index the first shape or its points.
bool Floater::hasBody() const
{
    return softBodyMatches(mLocalShapes, mWorldShapes);
}

void Floater::_updateSpringDs()
{
    if (!mLocalShapes.empty())
    {
        measureSoftBodySprings(mLocalShapes[0], getWorldScale());
    }
}

void Floater::update(float dt)
{
    InteractiveObject::update(dt);
    if (!hasBody())
    {
        // With no body there is no step to run, so the contact weight gathered so far is dropped
        // here.
        mBuoyancyContact = 0.0f;
        return;
    }
    stepSoftBody(dt, mGravityDirection * (OndrelConstants::GRAVITY_MAG * mGravityScale), getWorldPosition(),
                 mImpactPosition);
}

// Works in two directions. With force, the node's transform is the master and the points are put
// onto the outline it gives. Otherwise the points are the master: the outline, bounds, position
// and angle all follow from them.
void Floater::_updateGlobalShape(bool force)
{
    mBounds.clear();
    if (!hasBody())
    {
        InteractiveObject::_updateGlobalShape(force);
        return;
    }
    if (force)
    {
        // The base call must come first, as it rebuilds the world outline on which the points are
        // then placed. This discards the current deformation.
        InteractiveObject::_updateGlobalShape(true);
        placePointsOn(mWorldShapes[0]);
        return;
    }
    readPointsInto(mWorldShapes[0], mBounds);
    _derivePositionAndAngle();
    // The targets are the undeformed outline at the pose just derived, so this has to follow
    // _derivePositionAndAngle(); with the old pose the points would be pulled back to where the
    // body was.
    _transformVertices(mLocalShapes[0], getLocalPosition(), getLocalAngle(), getLocalScale(), mShapeTargets);
}

void Floater::_derivePositionAndAngle()
{
    if (!hasBody())
    {
        return;
    }
    Vector2 centre;
    float angle = 0.0f;
    // Fills the velocity as well as the pose, so the node's velocity is also a result of the point
    // masses.
    readPose(mLocalShapes[0], centre, mVelocity, angle);
    setLocalPosition(centre);
    setLocalAngle(angle);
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
    // A reference into the fluid's own array, so that the push acts on the real particle and not
    // on a copy.
    Kestovar::FluidParticle& p =
        fluids->getParticlesForFluid(particle.mFluidType)->mParticles[size_t(particle.mParticleIndex)];
    Vector2 closest;
    Vector2 n;
    int edge = -1;
    float t = 0.0f;
    const float depth = getClosestPointOnShape(p.position, shape, closest, n, edge, t);
    // The edge stays -1 when no closest edge was found, and then there is nothing to push against.
    if (edge >= 0)
    {
        pushFluidParticle(p, shape, edge, n, t, depth, hasBody());
    }
}

bool Floater::shouldCollideWithInteractiveObject(InteractiveObject* other)
{
    if (other == nullptr || other->mType == IOT_COLLECTIBLE)
    {
        return false;
    }
    // A star seed is an obstacle only while it glides to a waypoint; collectibles never are, and
    // other objects always are.
    if (other->mType == IOT_STAR_SEED)
    {
        return other->isGlidingToWaypoint();
    }
    return true;
}

// This and draw() test the same flag in opposite ways, so a floater is drawn in one of the two
// passes and never in both.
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
        // The stretched body goes first so that the main sprites drawn by the base class lie on
        // top of it.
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
    // Only the frame's rectangle in the atlas is wanted here, hence the neutral position, angle
    // and scale; the vertices come from the point masses instead.
    animation->projectCurrentFrame(Vector2::Zero, 0.0f, Vector2::One, at, angle, size, frame, false);
    if (!layMesh(frame, getWorldPosition()))
    {
        return;
    }
    // One vertex is drawn per strip index, so the position and texture coordinate arrays must both
    // hold as many entries as mVertIndices.
    batch->drawVerts(layer, animation->getAtlasTexture(), unsigned(mVertIndices.size()), false, mDrawPositions.data(),
                     mDrawTexCoords.data(), nullptr, Kestovar::VertexColorBlendMultiply);
}

} // namespace Ondrel

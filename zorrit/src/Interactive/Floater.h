#pragma once

#include "Interactive/InteractiveObject.h"

#include "GameKit/SoftBody.h"

#include "Graphics/Particles/ParticleSet.h"

#include <memory>
#include <vector>

namespace Zorrit
{

using GameKit::InternalSpring;

// A soft body that floats: one point mass per point of the first shape, held
// together by edge springs (and the internal springs its properties list)
// and pulled toward the rigid shape placed at the body's derived position,
// angle and scale; pushed down by gravity and up by the buoyancy that fluid
// contacts gather during a step. The node's position and angle are read back
// from the points every step. The world keeps floaters out of the terrain,
// the other objects and each other (WorldFloaterCollisions.cpp). Water
// balloons and temperature balls are floaters too.
//
// The first shape winds so that the left normal of each edge points out.
class Floater : public InteractiveObject
{
public:
    Floater(const Kestovar::Vector2& position = Kestovar::Vector2::Zero, float angle = 0.0f,
            const Kestovar::Vector2& scale = Kestovar::Vector2::One);
    ~Floater() override;

    void setProperties(const Kestovar::PropertyList& properties) override;
    void update(float dt) override;
    void draw(Kestovar::SpriteBatch* batch, DrawLayer layer, bool debug, float width) override;
    void drawBackground(Kestovar::SpriteBatch* batch, DrawLayer layer, bool debug, float width) override;
    void particleHasCollided(Fluids* fluids, const ParticleDescription& particle, int shape, bool& consume) override;
    void _initFromXML(xmlDocPtr document, xmlNodePtr root) override;
    void _initFinished() override;
    void _updateGlobalShape(bool reset) override;

    // Whether the world keeps this floater out of the other object: not out
    // of star seeds and collectibles.
    virtual bool shouldCollideWithInteractiveObject(InteractiveObject* object);
    // The mesh, then the base's sprites of the layer.
    virtual void _draw(Kestovar::SpriteBatch* batch, DrawLayer layer, bool debug, float width);

    void _drawSprite(Kestovar::SpriteBatch* batch, int spriteIndex, int batchLayer);
    // Rest lengths of the springs at the current world scale.
    void _updateSpringDs();
    // Position (the mean point), velocity and angle from the point masses.
    void _derivePositionAndAngle();
    // Separates a touching fluid particle and an edge by their masses,
    // exchanges an impulse and gathers the contact's buoyancy.
    void _handleCollision(Fluids* fluids, const ParticleDescription& particle, int shape);

    int pointCount() const { return mPointMasses ? int(mPointMasses->mLiveCount) : 0; }
    Kestovar::Particle& point(int index) { return mPointMasses->mParticles[size_t(index)]; }
    // The point masses mirror the first shape's points.
    bool hasBody() const;
    // Points that are not finite go back to their targets; no point steps
    // further than the shared limit.
    void _keepPointsInReach();
    // Springs naming a point the body does not have are dropped (logged).
    void _dropBadSprings();

    std::unique_ptr<Kestovar::ParticleSet> mPointMasses;
    float mPointMass = 1.0f;
    // The internal springs (the first mInternalSpringCount) then the edges.
    std::vector<InternalSpring> mSprings;
    int mInternalSpringCount = 0;
    std::vector<Kestovar::Vector2> mShapeTargets;
    std::vector<Kestovar::Vector2> mUVs;
    std::vector<unsigned> mVertIndices;
    std::vector<Kestovar::Vector2> mDrawPositions;
    std::vector<Kestovar::Vector2> mDrawUVs;
    float mEdgeSpringK = 1000.0f;
    float mEdgeSpringDamping = 1.0f;
    float mShapeMatchingK = 1000.0f;
    // Read and kept; the pull toward the shape has no damping term.
    float mShapeMatchingDamping = 1.0f;
    float mBuoyancyScalar = 80.0f;
    float mBuoyancyFactorMin = 1.3f;
    float mSubmersion = 0.0f;
    float mCollisionFrictionFluid = 0.5f;
    float mCollisionElasticityFluid = 0.2f;
    float mCollisionFrictionWorld = 0.5f;
    float mCollisionElasticityWorld = 0.2f;
    bool mDrawBehind = true;
};

} // namespace Zorrit

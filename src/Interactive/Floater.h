#pragma once

#include "Interactive/InteractiveObject.h"

#include "GameKit/SoftBodyParts.h"

#include "Graphics/Particles/ParticleSet.h"

#include <memory>
#include <vector>

namespace Ondrel
{

// One spring between two point masses of a floater.
using InternalSpring = GameKit::InternalSpring;

// A soft body that floats: one point mass per vertex of the first collision
// polygon, held together by edge springs (and the internal springs its
// properties list) and pulled towards its rest shape placed at the body's
// derived position, angle and scale. Fluid particles that touch it push
// the points apart from them and lift it when enough of them press on its
// underside. Its node position and angle are not integrated: every update
// derives them from the point masses. The world keeps floaters out of the
// terrain, other objects and each other by moving the points
// (World::_resolveFloaterCollisions).
//
// The outline of the first shape is wound so that the left normal of each
// edge points out of the body (clockwise with y up).
class Floater : public InteractiveObject, public GameKit::SoftBodyParts
{
public:
    // A point moves at most this far in one step (world units): a body
    // driven by extreme stiffness, masses or impacts stays finite.
    static constexpr float MAX_POINT_STEP = GameKit::SoftBody::MAX_POINT_STEP;
    // A single contact changes a point's motion by at most this many times
    // the motion it met.
    static constexpr float MAX_IMPULSE_RATIO = GameKit::SoftBody::MAX_IMPULSE_RATIO;

    Floater(const Kestovar::Vector2& position = Kestovar::Vector2::Zero, float angle = 0.0f,
            const Kestovar::Vector2& scale = Kestovar::Vector2::One);
    ~Floater() override;

    void setProperties(const Kestovar::PropertyList& properties) override;
    void update(float dt) override;
    void drawBackground(Kestovar::SpriteBatch* batch, bool debug, float width) override;
    using InteractiveObject::draw;
    void draw(Kestovar::SpriteBatch* batch, bool debug, float width) override;
    void particleHasCollided(Fluids* fluids, const ParticleDescription& particle, int shape, bool& consume) override;
    void _initFromXML(xmlDocPtr document, xmlNodePtr root) override;
    void _initFinished() override;
    void _updateGlobalShape(bool force) override;

    // Whether the world keeps this floater out of the other object.
    virtual bool shouldCollideWithInteractiveObject(InteractiveObject* other);
    // The textured body, then the main sprites.
    virtual void _draw(Kestovar::SpriteBatch* batch, bool debug, float width);

    // Rest lengths of every spring at the current world scale.
    void _updateSpringDs();
    // One of the main sprites stretched over the body's triangle strip.
    void _drawSprite(Kestovar::SpriteBatch* batch, int spriteIndex, int layer);
    // Position (the centroid), velocity and angle from the point masses.
    void _derivePositionAndAngle();
    // Separates a touching fluid particle from an edge and exchanges an
    // impulse with it; collects the buoyancy weight of the contact.
    void _handleCollision(Fluids* fluids, const ParticleDescription& particle, int shape);

    // Whether the point masses mirror the first shape's vertices.
    bool hasBody() const;

    bool mDrawInBackground = true;
};

} // namespace Ondrel

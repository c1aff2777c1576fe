#pragma once

#include "Interactive/InteractiveObject.h"

#include "GameKit/SoftBodyParts.h"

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
class Floater : public InteractiveObject, public GameKit::SoftBodyParts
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

    // The point masses mirror the first shape's points.
    bool hasBody() const;

    bool mDrawBehind = true;
};

} // namespace Zorrit

#pragma once

#include "Containers/SharedPtr.h"
#include "Graphics/Particles/ParticleSet.h"
#include "Graphics/PositionTextureColorVert.h"
#include "Utilities/Vector2.h"

namespace Kestovar
{
class SpriteBatch;
class Texture;
} // namespace Kestovar

namespace GameKit
{

// A swaying strand: a chain of point masses from a pinned base (point 0),
// pulled by a vertical force (scaled by the screen's vertical resolution
// factor), swayed by a periodic sideways force on its two lowest free
// points, held at length by links that resist stretching and compression,
// bent by a finger, and drawn as a textured ribbon of constant width. It
// draws itself at once, outside the sprite batch, so the owner flushes its
// batch before draw.
//
// What the games set differently: the direction the chain is laid out in
// from its base, and how the ribbon samples its texture (the texture's own
// v range spread over the strand, or one whole texture unit down from the
// maximum v).
class SeaweedStrand
{
public:
    SeaweedStrand();
    ~SeaweedStrand();
    SeaweedStrand(const SeaweedStrand&) = delete;
    SeaweedStrand& operator=(const SeaweedStrand&) = delete;

    // Builds a strand of `segments` links of length / segments laid out from
    // `base` along the unit `direction`; every point but the base has
    // `mass`; `phase` starts the sway. Called once, before anything else.
    void init(float width, float length, int segments, const Kestovar::Vector2& base, float mass, float phase,
              const Kestovar::Vector2& direction);
    void setTexture(Kestovar::SharedPtr<Kestovar::Texture> texture);
    // Advances the sway and the chain; the base ends exactly on its place.
    void update(float dt);
    // One triangle strip through GL; blending is the caller's. The batch is
    // not used. Nothing is drawn before init or without a texture.
    void draw(Kestovar::SpriteBatch* batch);
    // Bends the points near the finger along its motion, `strength` times.
    void handleTouchMoved(const Kestovar::Vector2& position, const Kestovar::Vector2& previousPosition, float strength);

    void _applySpringForces();
    void _applyPositionConstraints();

    Kestovar::Vector2& pointPosition(int index) { return mParticles.mParticles[size_t(index)].position; }

    float mWidth = 1.0f;
    int mSegments = 5;
    float mSegmentLength = 0.2f;
    float mSwayForce = 300.0f;
    float mSwayPhase = 0.0f;
    Kestovar::Vector2 mBasePosition;
    Kestovar::ParticleSet mParticles;
    float mGravity = -300.0f;
    float mGravityXFactor = 0.0f;
    float mDamping = 0.92f;
    Kestovar::SharedPtr<Kestovar::Texture> mTexture;
    int mConstraintIterations = 3;
    int mIterations = 6;
    float mStiffness = 0.4f;
    int mVertexCount = 0;
    Kestovar::PositionTextureColorVert* mVertices = nullptr;
    // The ribbon's v runs from the texture's maximum v down by one whole
    // texture unit (1 / segments per link) instead of over the texture's own
    // v range.
    bool mWholeTextureUnit = false;
};

} // namespace GameKit

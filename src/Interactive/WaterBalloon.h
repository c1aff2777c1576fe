#pragma once

#include "Interactive/Floater.h"

#include "GameKit/WaterBalloonState.h"

#include <vector>

namespace Ondrel
{

class Spout;
class WaterBalloon;

// One particle of fluid held in a balloon.
struct WaterBalloonStoredParticle
{
    int mFluidType = OndrelConstants::FT_WATER;
    float mDryness = 0.0f;
};

// What the world receives (mStateChangeCallback), valid during the call.
struct WaterBalloonCallbackParameters
{
    WaterBalloon* mBalloon = nullptr;
    int mReason = WBCR_TAPPED; // WaterBalloonCollisionReason
    // The particles just stored (filled), nothing (detached), or a copy of
    // everything held (pops).
    std::vector<WaterBalloonStoredParticle> mContents;
    // The fluid just stored; -1 for the other reasons.
    int mFluidType = -1;
};

// A floating soft body that holds fluid. It fills while it hangs on a spout
// (the spout hands it the particles it would pour), grows from mMinScale to
// mMaxScale with its contents, rises when steam makes up much of them, and
// pops (tap, overstretch, lava, explosions, coal, sharp objects), after
// which the world pours its contents back into the fluids with pop. Every
// fill, detach and pop is reported through mStateChangeCallback.
class WaterBalloon : public Floater,
                     public GameKit::WaterBalloonState<WaterBalloon, Spout, WaterBalloonStoredParticle, WBCR_DETACHED>
{
public:
    WaterBalloon(const Kestovar::Vector2& position = Kestovar::Vector2::Zero, float angle = 0.0f,
                 const Kestovar::Vector2& scale = Kestovar::Vector2::One);
    ~WaterBalloon() override;

    void setProperties(const Kestovar::PropertyList& properties) override;
    void update(float dt) override;
    void drawBackground(Kestovar::SpriteBatch* batch, bool debug, float width) override;
    using Floater::draw;
    void draw(Kestovar::SpriteBatch* batch, bool debug, float width) override;
    void particleHasCollided(Fluids* fluids, const ParticleDescription& particle, int shape, bool& consume) override;
    void handleTouchDown(const Kestovar::Vector2& position) override;
    void handleTouchMoved(const Kestovar::Vector2&, const Kestovar::Vector2&) override {}
    void handleTouchUp(const Kestovar::Vector2& position) override;
    bool handleLostTouch() override { return false; }
    float getTouchRadiusSlop() override;
    void _initFinished() override;
    void doPop(int reason) override;

    // Stores up to the free room of particles of one fluid (lava pops the
    // balloon instead, when there is room for it).
    void addFluidParticles(int fluidType, float dryness, int count) override;
    // Hangs the balloon on a spout's mouth; null lets it go.
    void attachToSpout(Spout* spout);
    // Pours the contents into the fluids on a small lattice over the body.
    void pop(Fluids* fluids);
    bool containsFluidType(int fluidType) const override;
    int numParticlesOfFluidType(int fluidType) const;
    // How full the balloon is, 0 at mMinParticles or fewer, 1 at mMaxParticles.
    float getCapacityInterpVal() const;

    void _updateScale();
    void _updateMass();
    void _drawAttachMouth(Kestovar::SpriteBatch* batch);
    void _report(int reason, const std::vector<WaterBalloonStoredParticle>& contents, int fluidType = -1);
    Kestovar::Sprite* _mouthSprite() const;

    float mParticleDryness = 0.0f;
    float mBaseGravityScale = 0.0f;
    bool mBaseGravityTaken = false;
    int mMudSpriteIndex = 4;
};

} // namespace Ondrel

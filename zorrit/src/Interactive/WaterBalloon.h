#pragma once

#include "Interactive/Floater.h"

#include "GameKit/WaterBalloonState.h"

#include <memory>
#include <vector>

namespace Kestovar
{
class Sprite;
} // namespace Kestovar

namespace Zorrit
{

class SeaweedStrand;
class Spout;
class WaterBalloon;

// Why a balloon reports. 0, 1 and 6-10 pop it (2 is never sent; receivers
// count it as a pop).
enum WaterBalloonCallbackReason
{
    WBCR_TAP = 0,
    WBCR_STRETCH = 1,
    WBCR_OTHER = 2,
    WBCR_FILLED_FREE = 3,
    WBCR_FILLED_ON_SPOUT = 4,
    WBCR_DETACHED = 5,
    WBCR_EXPLOSION = 6,
    WBCR_COAL = 7,
    WBCR_OBJECT = 8,
    WBCR_HOT_RAY = 9,
    WBCR_COLD_RAY = 10,
};

// Whether a reason pops the balloon.
bool isPoppingReason(int reason);

// What the balloon's callback receives, valid during the call.
struct WaterBalloonCallbackParameters
{
    WaterBalloon* mBalloon = nullptr;
    int mReason = WBCR_TAP;
    // The content (pops), the particles just added (3, 4) or nothing (5).
    std::vector<int> mFluids;
};

// A floater that holds fluid: it hangs on a spout's mouth and takes the
// spout's particles one at a time, grows with its content, rises on a lift
// of its own, may trail a rope, and pops under a tap, by over-stretching,
// on coal, in an explosion, on a balloon-popping object or under a ray. The
// world's callback releases the content into the fluids (pop or
// convertToWater).
class WaterBalloon : public Floater, public GameKit::WaterBalloonState<WaterBalloon, Spout, int, WBCR_DETACHED>
{
public:
    // How a temperature ray hits the balloon.
    enum RayTemperature
    {
        RAY_COLD = 0,
        RAY_HOT = 1,
    };

    static constexpr float TAP_TIME = 0.5f;
    static constexpr float HOLD_TIME = 0.33f;
    static constexpr float NECK_BEYOND_MOUTH = 0.4f;
    // The channel the balloon logs on.
    static constexpr const char* LOG_CHANNEL = "ZQJ";

    WaterBalloon(const Kestovar::Vector2& position = Kestovar::Vector2::Zero, float angle = 0.0f,
                 const Kestovar::Vector2& scale = Kestovar::Vector2::One);
    ~WaterBalloon() override;

    void setProperties(const Kestovar::PropertyList& properties) override;
    void update(float dt) override;
    void draw(Kestovar::SpriteBatch* batch, DrawLayer layer, bool debug, float width) override;
    void drawBackground(Kestovar::SpriteBatch* batch, DrawLayer layer, bool debug, float width) override;
    void particleHasCollided(Fluids* fluids, const ParticleDescription& particle, int shape, bool& consume) override;
    void handleTouchDown(const Kestovar::Vector2& position) override;
    void handleTouchMoved(const Kestovar::Vector2&, const Kestovar::Vector2&) override {}
    void handleTouchUp(const Kestovar::Vector2& position) override;
    bool handleLostTouch() override { return false; }
    float getTouchRadiusSlop() override;
    void notifyObjectDestroyed(InteractiveObject* object) override;
    void _initFinished() override;

    // Stores up to the free room of `count` particles of the type.
    void addFluidParticles(int type, unsigned count);
    int numParticlesOfFluidType(int type) const;
    bool containsFluidType(int type) const;
    // Hangs the balloon on a spout (null lets it go).
    void attachToSpout(Spout* spout);
    // Reports the reason with the content and marks the balloon for removal.
    void doPop(int reason);
    // The content into the fluids on a square lattice over the body.
    void pop(Fluids* fluids);
    // The content as water on the lattice 5 units higher; the last particle
    // tried ({0, 0} when empty; index -1 when it was refused).
    ParticleDescription convertToWater(Fluids* fluids);
    // A hot ray pops with reason 9, a cold one with 10.
    void hitByTemperatureRay(int type);
    // Shrinks to `factor` of the size over `duration` (the first call only).
    void goScaleDown(float duration, float factor);
    // 0 at mMinParticles or fewer, 1 at mMaxParticles.
    float fillLevel() const;
    // Where stored particle k of n lies on the lattice centred on `centre`.
    Kestovar::Vector2 latticePoint(size_t k, size_t n, const Kestovar::Vector2& centre) const;

    void _updateScale();
    void _updateMass();
    void _drawAttachMouth(Kestovar::SpriteBatch* batch, DrawLayer layer);
    void _report(int reason, const std::vector<int>& fluids);
    Kestovar::Sprite* _mouthSprite() const;
    ParticleDescription _release(Fluids* fluids, const Kestovar::Vector2& centre, bool asWater);
    void _makeString(const Kestovar::PropertyList& properties);
    // Refuses (with a log line) a neck point or mouth sprite the balloon
    // does not have.
    void _checkIndices();

    bool mFingerPoppable = true;
    std::unique_ptr<SeaweedStrand> mString;
    float mStringSegmentLength = 0.0f;
    bool mScalingDown = false;
    float mScaleDownTime = 0.0f;
    float mScaleDownDuration = 0.0f;
    float mScaleDownFactor = 0.2f;
};

} // namespace Zorrit

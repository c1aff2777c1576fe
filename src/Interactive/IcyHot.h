#pragma once

#include "Interactive/InteractiveObject.h"

#include "GameKit/IcyHotParts.h"

#include "Containers/Callback.h"
#include "Containers/RingBuffer.h"
#include "Containers/SharedPtr.h"

#include <deque>
#include <utility>
#include <vector>

namespace Ondrel
{

// What the world receives (mStateChangeCallback) for every steam particle
// the object condenses, valid during the call.
struct IcyHotCallbackParameters
{
    int mState = 1;
    // The steam particle's position at contact.
    Kestovar::Vector2 mPosition;
};

// A temperature object; in levels an icicle. Every steam particle that
// touches it is taken out of the fluids and dripped back out as water from
// one of its drip mouths, at mParticlesPerSecond. Other fluids collide with
// it. A cold icicle glints every 10 seconds; a glow sprite behind it pulses.
// Its sprites: entry 0 of mSprites is the glow, entry 1 the body.
class IcyHot : public InteractiveObject
{
public:
    enum TemperatureType
    {
        TEMPERATURE_COLD = 0,
        TEMPERATURE_HOT = 1
    };
    enum ObjectType
    {
        OBJECT_ICICLE = 0,
        // Any type a definition names that is not known: no glint, no idle
        // animation, not one of the world's icicles.
        OBJECT_OTHER = -1
    };

    IcyHot(const Kestovar::Vector2& position = Kestovar::Vector2::Zero, float angle = 0.0f,
           const Kestovar::Vector2& scale = Kestovar::Vector2::One, Fluids* fluids = nullptr);

    void setProperties(const Kestovar::PropertyList& properties) override;
    void update(float dt) override;
    using InteractiveObject::draw;
    void draw(Kestovar::SpriteBatch* batch, bool debug, float width) override;
    void particleHasCollided(Fluids* fluids, const ParticleDescription& particle, int shape, bool& consume) override;
    void _initFinished() override;

    // Adds a drip mouth (object space) chosen with the probability (0-1):
    // the first mouth takes the percentages [0, p - 1], each later one the
    // next p + 1 from where the previous ended.
    void addOffsetToMouthWithProbability(const Kestovar::Vector2& offset, float probability);

    bool isColdIcicle() const { return mTemperatureType == TEMPERATURE_COLD && mObjectType == OBJECT_ICICLE; }
    // Drips waiting to be made.
    void _emitDrips(float dt);
    // Pushes recent drips out of the way of a new one at `at`.
    void _makeRoom(int fluidType, const Kestovar::Vector2& at);
    Kestovar::Sprite* _sprite(size_t index) const;

    std::vector<Kestovar::Vector2> mSpawnOffsets;
    std::vector<std::pair<int, int>> mSpawnRanges; // inclusive percentages
    Kestovar::RingBuffer<ParticleDescription> mRecentDrips{5};
    float mOffsetVariation = 0.0f;
    Fluids* mFluids = nullptr;
    float mParticleSpeed = 1.0f;
    std::deque<int> mPendingDrips;
    int mPendingCount = 0;
    int mParticlesPerSecond = 1;
    float mEmitAccumulator = 0.0f;
    int mTemperatureType = TEMPERATURE_COLD;
    // An icicle until a definition says otherwise: the only kind there is.
    int mObjectType = OBJECT_ICICLE;
    Kestovar::SharedPtr<Kestovar::Callback> mStateChangeCallback;
    float mShineTimer = 0.0f;
    bool mShowGlow = true;
    GameKit::GlowPulse mGlow;
};

} // namespace Ondrel

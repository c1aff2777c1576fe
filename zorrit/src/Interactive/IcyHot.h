#pragma once

#include "Interactive/InteractiveObject.h"

#include "GameKit/IcyHotParts.h"

#include "Containers/Callback.h"
#include "Containers/RingBuffer.h"
#include "Containers/SharedPtr.h"

#include <deque>
#include <utility>
#include <vector>

namespace Zorrit
{

// What the world receives (mStateChangeCallback) for every steam particle
// the device absorbs, valid during the call.
struct IcyHotCallbackParameters
{
    int mEvent = 1;
    // The steam particle's position at contact.
    Kestovar::Vector2 mPosition;
};

// A device that catches steam, an icicle in levels: every steam particle
// that touches it is absorbed and dripped back out later as water from one
// of its spawn points, at mParticlesPerSecond. Other fluids bounce off it.
// A cold icicle shines every 10 seconds; its glow sprite pulses. Sprite 0
// is the glow, sprite 1 the device.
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
        // A device whose definition names a type that is not an icicle.
        OBJECT_OTHER = -1
    };
    static constexpr float SHINE_PERIOD = 10.0f;

    IcyHot(const Kestovar::Vector2& position, float angle, const Kestovar::Vector2& scale, Fluids* fluids);

    void setProperties(const Kestovar::PropertyList& properties) override;
    void update(float dt) override;
    void draw(Kestovar::SpriteBatch* batch, DrawLayer layer, bool debug, float width) override;
    void particleHasCollided(Fluids* fluids, const ParticleDescription& particle, int shape, bool& consume) override;
    void _initFinished() override;

    // A spawn point (unscaled, unrotated frame) drawn with the probability
    // (0-1): the first takes the percentages [0, p - 1], each later one
    // [h + 1, h + 1 + p] after the previous high end h.
    void addOffsetToMouthWithProbability(const Kestovar::Vector2& offset, float probability);
    bool isColdIcicle() const { return mTemperatureType == TEMPERATURE_COLD && mObjectType == OBJECT_ICICLE; }
    // The drips owed in this step, from the front of the queue.
    void _emitDrips(float dt);
    Kestovar::Sprite* _sprite(size_t index) const;
    // Plays an animation on the device sprite (a test hears it).
    virtual void _playDeviceAnimation(const std::string& name);

    Fluids* mFluids = nullptr;
    std::vector<Kestovar::Vector2> mSpawnOffsets;
    std::vector<std::pair<int, int>> mSpawnBands;
    Kestovar::RingBuffer<ParticleDescription> mRecentParticles{5};
    float mOffsetVariation = 0.0f;
    float mParticleSpeed = 1.0f;
    std::deque<int> mPendingDrips;
    int mPendingCount = 0;
    int mParticlesPerSecond = 1;
    float mEmitAccumulator = 0.0f;
    int mTemperatureType = TEMPERATURE_COLD;
    // Without "ObjectType" a device is an icicle, the only kind there is.
    int mObjectType = OBJECT_ICICLE;
    Kestovar::SharedPtr<Kestovar::Callback> mStateChangeCallback;
    float mShineTimer = 0.0f;
    bool mShowGlow = true;
    GameKit::GlowPulse mGlow;
};

} // namespace Zorrit

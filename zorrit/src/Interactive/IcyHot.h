#pragma once

#include "Interactive/InteractiveObject.h"

#include "GameKit/IcyHotParts.h"

#include "Containers/Callback.h"
#include "Containers/SharedPtr.h"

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
class IcyHot : public InteractiveObject, public GameKit::IcyHotDevice
{
public:
    IcyHot(const Kestovar::Vector2& position, float angle, const Kestovar::Vector2& scale, Fluids* fluids);

    void setProperties(const Kestovar::PropertyList& properties) override;
    void update(float dt) override;
    void draw(Kestovar::SpriteBatch* batch, DrawLayer layer, bool debug, float width) override;
    void particleHasCollided(Fluids* fluids, const ParticleDescription& particle, int shape, bool& consume) override;
    void _initFinished() override;
    // The drips owed in this step, from the front of the queue.
    void _emitDrips(float dt);
    Kestovar::Sprite* _sprite(size_t index) const;
    // Plays an animation on the device sprite (a test hears it).
    virtual void _playDeviceAnimation(const std::string& name);

    Fluids* mFluids = nullptr;
    Kestovar::SharedPtr<Kestovar::Callback> mStateChangeCallback;
};

} // namespace Zorrit

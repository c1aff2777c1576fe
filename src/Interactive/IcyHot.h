#pragma once

#include "Interactive/InteractiveObject.h"

#include "GameKit/IcyHotParts.h"

#include "Containers/Callback.h"
#include "Containers/SharedPtr.h"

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
class IcyHot : public InteractiveObject, public GameKit::IcyHotDevice
{
public:
    IcyHot(const Kestovar::Vector2& position = Kestovar::Vector2::Zero, float angle = 0.0f,
           const Kestovar::Vector2& scale = Kestovar::Vector2::One, Fluids* fluids = nullptr);

    void setProperties(const Kestovar::PropertyList& properties) override;
    void update(float dt) override;
    using InteractiveObject::draw;
    void draw(Kestovar::SpriteBatch* batch, bool debug, float width) override;
    void particleHasCollided(Fluids* fluids, const ParticleDescription& particle, int shape, bool& consume) override;
    void _initFinished() override;
    // Drips waiting to be made.
    void _emitDrips(float dt);
    // Pushes recent drips out of the way of a new one at `at`.
    void _makeRoom(int fluidType, const Kestovar::Vector2& at);
    Kestovar::Sprite* _sprite(size_t index) const;

    Fluids* mFluids = nullptr;
    Kestovar::SharedPtr<Kestovar::Callback> mStateChangeCallback;
};

} // namespace Ondrel

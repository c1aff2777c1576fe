#pragma once

#include "Interactive/InteractiveObject.h"

#include "Containers/Callback.h"
#include "Containers/SharedPtr.h"

namespace Ondrel
{

class Collectible;

// What the world receives (mStateChangeCallback) once the item is fully
// uncovered, valid during the call.
struct CollectibleCallbackParameters
{
    Collectible* mObject = nullptr;
};

// A hidden item buried in the soil (in the second character's levels, a
// food item). It wiggles while partly dug free, pulses once uncovered and is
// collected at that moment: it reports to the world, fades out over one
// second and removes itself. An item found in an earlier play is a
// half-transparent ghost. Fluid passes through it.
//
// The definition gives two background sprites: the first spins behind the
// item, the second is the item itself.
class Collectible : public InteractiveObject
{
public:
    enum ExposedState
    {
        EXPOSED_NONE = 0,
        EXPOSED_PARTLY = 1,
        EXPOSED_FULLY = 2
    };

    Collectible(const Kestovar::Vector2& position = Kestovar::Vector2::Zero, float angle = 0.0f,
                const Kestovar::Vector2& scale = Kestovar::Vector2::One);

    void setProperties(const Kestovar::PropertyList& properties) override;
    void update(float dt) override;
    void particleHasCollided(Fluids* fluids, const ParticleDescription& particle, int shape, bool& consume) override;
    void handleTouchDown(const Kestovar::Vector2&) override {}
    void handleTouchMoved(const Kestovar::Vector2&, const Kestovar::Vector2&) override {}
    void handleTouchUp(const Kestovar::Vector2&) override {}
    bool handleLostTouch() override { return true; }
    void _initFinished() override;
    void setExposed(int state) override;
    int getExposed() const override { return mExposed; }

    bool isGhost() const { return mGhost; }
    // The item sprite's current size in world units.
    Kestovar::Vector2 getSpriteWorldSize() const;

    // Looks the item up in the player database: one found before is a ghost.
    void _ghostCheck();
    Kestovar::Sprite* _backgroundSprite(size_t index) const;

    int mExposed = EXPOSED_NONE;
    // Seconds since mExposed last changed: the phase of the wiggle and pulse.
    float mStateTime = 0.0f;
    Kestovar::Vector2 mItemBaseScale{1.0f, 1.0f};
    bool mJustExposed = false;
    Kestovar::SharedPtr<Kestovar::Callback> mStateChangeCallback;
    // -1 until collected, then 0 to 1 over the fade.
    float mCollectProgress = -1.0f;
    int mCollectibleID = -1;
    bool mVexleyMode = false;
    float mAlphaBase = 1.0f;
    bool mCollectDone = false;
    bool mGhost = false;
    // Radians the first background sprite turns per update.
    float mSpinSpeed = 0.01f;
};

} // namespace Ondrel

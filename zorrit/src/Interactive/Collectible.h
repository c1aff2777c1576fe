#pragma once

#include "Interactive/InteractiveObject.h"

#include <string>

namespace Zorrit
{

// The hidden item of a sibling level: buried in the terrain until the player
// digs it fully out, then collected at the next step (reported to the world),
// faded over a second and removed. One found in an earlier play is a grey,
// half-transparent ghost from the start. Fluid passes through it and vacuum
// rays ignore it.
//
// Background sprites: 0 the body, which spins; 1 the glow, which wobbles,
// pulses and vanishes first when collected.
class Collectible : public InteractiveObject
{
public:
    enum ExposedState
    {
        EXPOSED_NONE = 0,
        EXPOSED_PARTLY = 1,
        EXPOSED_FULLY = 2
    };

    // What the state-change callback receives when the item is collected.
    struct CollectedParameters
    {
        Collectible* mCollectible = nullptr;
    };

    static const Kestovar::Color NORMAL_COLOR;
    static const Kestovar::Color GHOST_COLOR;

    Collectible(const Kestovar::Vector2& position, float angle, const Kestovar::Vector2& scale);

    void setProperties(const Kestovar::PropertyList& properties) override;
    void update(float dt) override;
    void particleHasCollided(Fluids* fluids, const ParticleDescription& particle, int shape, bool& consume) override;
    void handleTouchDown(const Kestovar::Vector2&) override {}
    void handleTouchMoved(const Kestovar::Vector2&, const Kestovar::Vector2&) override {}
    void handleTouchUp(const Kestovar::Vector2&) override {}
    bool handleLostTouch() override { return true; }
    bool shouldOccludeVacuums() override { return false; }
    int getRevealState() const override { return mExposedState; }
    void _initFinished() override;

    void setExposed(int state);
    void turnToGhost();
    // The glow sprite's current frame size in world units.
    Kestovar::Vector2 getSpriteWorldSize() const;

    int mExposedState = EXPOSED_NONE;
    float mStateTime = 0.0f;
    Kestovar::Vector2 mGlowBaseScale = Kestovar::Vector2::One;
    bool mRevealPending = false;
    Kestovar::SharedPtr<Kestovar::Callback> mStateChangeCallback;
    float mCollectFade = -1.0f;
    std::string mCollectibleID;
    float mFadeAlpha = 1.0f;
    bool mCollectDone = false;
    bool mGhost = false;
    float mSpinRate = 0.0f;
    Kestovar::Color mColor = NORMAL_COLOR;

private:
    Kestovar::Sprite* _sprite(size_t index) const;
    // The sibling database's record of an earlier find of this item.
    bool _foundBefore() const;
};

} // namespace Zorrit

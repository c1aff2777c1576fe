#pragma once

#include "Interactive/Floater.h"

#include "GameKit/Grid.h"

namespace Zorrit
{

using GameKit::GridCell;

// A hot or cold floating ball used up by its first useful contact: a cold
// ball cools the steam or water pool it touches, a hot one heats water and
// melts the ice region its body enters. Only the last contact reported
// before an update counts; the used-up ball asks to leave the level, and
// particles pass through it until it has gone.
class TemperatureBall : public Floater
{
public:
    TemperatureBall(const Kestovar::Vector2& position = Kestovar::Vector2::Zero, float angle = 0.0f,
                    const Kestovar::Vector2& scale = Kestovar::Vector2::One);

    void setProperties(const Kestovar::PropertyList& properties) override;
    void update(float dt) override;
    void particleHasCollided(Fluids* fluids, const ParticleDescription& particle, int shape, bool& consume) override;
    // A solid cell one of the ball's points lies in.
    void hasCollidedWithMaterial(const GridCell& cell, int material);

    bool isUsedUp() const { return mMarkedForRemoval; }

    int mCold = 1;
    bool mContactPending = false;
    bool mContactIsParticle = false;
    ParticleDescription mParticle{0, 0};
    GridCell mCell;
    int mCellMaterial = 0;
};

} // namespace Zorrit

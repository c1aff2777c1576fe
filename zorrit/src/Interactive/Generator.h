#pragma once

#include "Interactive/InteractiveObject.h"

#include <deque>
#include <set>
#include <vector>

namespace Zorrit
{

class Door;

// The machine between the fluid and a level's goal. Drains hand it the
// particles they swallow; it counts the fluids it is built for for the doors
// it powers (and may re-emit them from a spawn point), and a fluid it is not
// built for destroys it, which loses the level.
//
// The base's mActive is the pumping flag: set while the generator is fed
// (2.0 s after the last accepted particle), so the base pulses the pumps.
class Generator : public InteractiveObject
{
public:
    Generator(const Kestovar::Vector2& position, float angle, const Kestovar::Vector2& scale);

    void setProperties(const Kestovar::PropertyList& properties) override;
    void update(float dt) override;
    void _initFinished() override {}

    // Offered one swallowed particle (count 1) with its temperature: 1 when
    // it is used up, 0 when it is refused and stays in play.
    int addParticles(int fluidType, int count, float temperature);
    // The particles accepted since the last call; resets the count.
    int getParticleData();
    bool addDoor(Door* door);
    bool removeDoor(Door* door);
    // The fluid at the front of the emission queue, -1 when it is empty.
    int nextFluidInQueue() const;
    bool isDead() const { return mDead; }

    std::set<int> mAllowedFluids;
    std::set<int> mBlockedFluids;
    std::vector<Door*> mDoors;
    int mGearSpriteIndex = -1;
    float mPumpTimer = 0.0f;
    int mPendingCount = 0;
    bool mEmitting = false;
    Fluids* mFluids = nullptr;
    std::deque<int> mEmissionQueue;
    float mEmissionAccumulator = 0.0f;
    Kestovar::Vector2 mSpawnOffset;
    float mParticleSpeed = 1.0f;
    int mParticlesPerSecond = 1;
    Kestovar::Vector2 mSpawnDirection{1.0f, 1.0f};
    std::set<int> mKillSprites;
    bool mDead = false;
    // 0 goo, 1 heat, -1 cold.
    float mKillKind = 0.0f;
};

} // namespace Zorrit

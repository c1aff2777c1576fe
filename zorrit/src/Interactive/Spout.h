#pragma once

#include "Interactive/InteractiveObject.h"

#include "Containers/RingBuffer.h"

#include <deque>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace Zorrit
{

class FluidConverter;
class Generator;
class WaterBalloon;

// Where fluid enters and leaves a level through objects. One kind covers
// five behaviours by "SpoutType": an open spout pours its queue while
// active, a touch spout while a finger holds it, a drain swallows what
// touches it, an inlet hands each particle it catches to a linked outlet
// spout (by its draw band) and to its first generator, and a particlinator
// takes particles from inlets until black ooze breaks it.
class Spout : public InteractiveObject
{
public:
    enum SpoutType
    {
        SPOUT_OPEN = 0,
        SPOUT_TOUCH = 1,
        SPOUT_DRAIN = 2,
        SPOUT_INLET = 3,
        SPOUT_PARTICLINATOR = 4
    };

    static constexpr int SOUND_TOUCH_DOWN = 90;
    static constexpr int SOUND_TOUCH_UP = 91;
    static constexpr int SOUND_FIRST_SHOT = 350;

    struct QueueEntry
    {
        int mFluidType = ZC::FT_WATER;
        float mTemperature = 0.0f;
    };

    struct ParticlinatorPiece
    {
        int mSpriteIndex = -1;
        std::string mIdleAnimation;
        std::string mShootAnimation;
        std::string mBreakAnimation;
    };

    // What the state-change callback receives: one particle left the mouth
    // (its fluid) or passed through an inlet (fluid -1).
    struct SpoutCallbackParameters
    {
        Spout* mSpout = nullptr;
        int mEvent = 1;
        Kestovar::Vector2 mPosition;
        int mFluidType = -1;
        float mTemperature = 0.0f;
        bool mMute = false;
        InteractiveObject* mConverter = nullptr;
        bool mVacuumKept = true;
    };

    // What the add-particles hook receives; it may lower mCount (0 refuses).
    struct SpoutAddParticlesParameters
    {
        Spout* mSpout = nullptr;
        int mFluidType = 0;
        int mCount = 0;
    };

    // One outlet's draw band, low and high included.
    using Band = std::pair<int, int>;

    static SpoutType typeFromText(const std::string& text);

    Spout(const Kestovar::Vector2& position, float angle, const Kestovar::Vector2& scale, Fluids* fluids);
    ~Spout() override;

    void setProperties(const Kestovar::PropertyList& properties) override;
    void update(float dt) override;
    void particleHasCollided(Fluids* fluids, const ParticleDescription& particle, int shape, bool& consume) override;
    void handleTouchDown(const Kestovar::Vector2& position) override;
    void handleTouchMoved(const Kestovar::Vector2&, const Kestovar::Vector2&) override {}
    void handleTouchUp(const Kestovar::Vector2& position) override;
    bool handleLostTouch() override { return true; }
    void notifyObjectDestroyed(InteractiveObject* object) override;
    void _initFinished() override {}

    bool addParticles(int fluidType, int count, float temperature);
    void setInfiniteParticles(int fluidType, bool infinite, float temperature);
    void addConnectedSpout(Spout* outlet, float probability);
    void addGenerator(Generator* generator);
    bool hasGenerator(Generator* generator) const;
    bool removeGenerator(Generator* generator);
    Kestovar::Vector2 getWorldMouthPosition(float extra) const;
    void _particlinatorSpriteCallback(void* params);

    // The fluid the spout pours now: the front of its queue, -1 when the
    // queue is empty or the mouth is blocked.
    int currentFluid() const;
    // The front entry's fluid, -1 for an empty queue.
    int frontFluid() const { return mParticleQueue.empty() ? -1 : mParticleQueue.front().mFluidType; }

    // The mouth offset turned and scaled into the world.
    Kestovar::Vector2 _mouthOffset() const;
    void _updateMouth();
    void _emit(float dt);
    void _breakPieces(const std::vector<ParticlinatorPiece>& pieces);
    Kestovar::Sprite* _sprite(int index) const;
    void _report(const Kestovar::Vector2& position, int fluid, float temperature);
    // Offers a particle caught by an inlet to its outlets and first
    // generator; true when something took it.
    bool _passOn(Fluids* fluids, const ParticleDescription& particle);

    int mSpoutType = SPOUT_OPEN;
    Fluids* mFluids = nullptr;
    Kestovar::Vector2 mOffsetToMouth;
    float mOffsetVariation = 0.0f;
    float mExpulsionAngle = 0.0f;
    float mExpulsionAngleVariation = 0.0f;
    float mParticleSpeed = 1.0f;
    int mFluidTemperature = 0; // 0 neutral, 1 hot, 2 cold
    std::deque<QueueEntry> mParticleQueue;
    bool mInfiniteParticles = false;
    int mParticleQueueThreshold = 1000000;
    int mParticlesPerSecond = 1;
    float mEmitAccumulator = 0.0f;
    Kestovar::RingBuffer<ParticleDescription> mRecentParticles{3};
    bool mMouthBlocked = false;
    Kestovar::SharedPtr<Kestovar::Callback> mStateChangeCallback;
    Kestovar::SharedPtr<Kestovar::Callback> mAddParticlesHook;
    std::vector<Spout*> mConnectedSpouts;
    std::vector<Band> mConnectedBands;
    std::vector<Generator*> mGenerators;
    // The converter whose current fluid pours or passes instead of the
    // queued one; null when none is bound.
    FluidConverter* mFluidConverter = nullptr;
    // The balloon hanging on the mouth takes the poured particles instead of
    // the fluids (not owned; the balloon keeps the link on both sides).
    WaterBalloon* mBalloon = nullptr;
    int mValveIndex = -1;
    bool mCutHole = true;
    bool mGoal = false;
    std::string mGoalPreset;
    int mDrainSprite = -1;
    std::vector<ParticlinatorPiece> mParticlinatorPieces;
    bool mShootSoundPlayed = false;
    float mShootTimer = 0.0f;
    std::set<int> mAllowedFluids;
    std::set<int> mBlockedFluids;
    // False once "IgnoreVacuum" took the object's vacuum away.
    bool mVacuumKept = true;
    Kestovar::SharedPtr<Kestovar::Callback> mPieceEventCallback;
};

} // namespace Zorrit

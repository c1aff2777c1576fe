#pragma once

#include "Interactive/InteractiveObject.h"
#include "Interactive/YSwitchPort.h"

#include "Containers/RingBuffer.h"

#include <deque>
#include <string>
#include <vector>

namespace Ondrel
{

enum SpoutType
{
    SPOUT_OPEN = 0,   // "openspout": pours on its own (switched by its timers)
    SPOUT_TOUCH = 1,  // "touchspout": pours while held (a finite one pours alone)
    SPOUT_DRAIN = 2,  // "drain": swallows particles
    SPOUT_INLET = 3,  // any other name: hands particles on to its linked spouts
    SPOUT_YSWITCH = 4 // the spout part of a Y-switch
};

// Where fluid enters and leaves the play field. A spout holds a queue of
// particles to emit (one endless entry, or finite ones) and emits them at
// its rate from its mouth; an inlet passes each particle it touches on to
// one of its linked spouts, chosen at random by the links' probabilities; a
// drain swallows what touches it. The spout that feeds a goal reports every
// arriving particle to the rules object (mAddParticleCallback), and every
// emission to the world (mStateChangeCallback).
//
// The behaviour is spread over files by concern:
//   Spout.cpp          construction, properties, touches, particle contact and routing
//   SpoutEmission.cpp  the step: blocking, emission, valve, the mysterious spout
class Spout : public InteractiveObject
{
public:
    enum CallbackReason
    {
        SPOUT_EMITTED = 1,
        SPOUT_MYSTERY_REVEAL = 2
    };

    // What addParticles answers.
    enum AddResult
    {
        ADD_QUEUED = 0,
        ADD_DEFERRED = 1, // picked (or not) at the end of the world's object pass
        ADD_REFUSED = 2
    };

    struct QueuedParticle
    {
        int mFluidType = OndrelConstants::FT_WATER;
        float mDryness = 0.0f;
    };

    struct SpoutConnection
    {
        Spout* mSpout = nullptr;
        float mProbability = 1.0f;
        int mPort = YSWITCH_TOP;
    };

    // What the world receives (mStateChangeCallback), valid during the call.
    struct SpoutCallbackParameters
    {
        Spout* mSpout = nullptr;
        int mReason = SPOUT_EMITTED;
        Kestovar::Vector2 mPosition;
        // -1 when an inlet took a particle in.
        int mFluidType = OndrelConstants::FT_WATER;
        bool mMute = false;
        InteractiveObject* mConverter = nullptr;
        bool mHasVacuum = false;
        // The spout was still pouring before this emission.
        bool mWasPlaying = false;
    };

    // Seconds a spout counts as pouring after each particle.
    static constexpr float SPOUT_PLAY_LENGTH = 0.5f;

    Spout(const Kestovar::Vector2& position, float angle, const Kestovar::Vector2& scale, Fluids* fluids,
          SpoutType type);
    ~Spout() override;

    static SpoutType strToSpoutType(const std::string& text);

    void setProperties(const Kestovar::PropertyList& properties) override;
    bool isLowTouchPriority() override { return mBlocked; }
    void update(float dt) override;
    void particleHasCollided(Fluids* fluids, const ParticleDescription& particle, int shape, bool& consume) override;
    void handleTouchDown(const Kestovar::Vector2& position) override;
    void handleTouchMoved(const Kestovar::Vector2&, const Kestovar::Vector2&) override {}
    void handleTouchUp(const Kestovar::Vector2& position) override;
    bool handleLostTouch() override { return true; }
    void _initFinished() override;

    // Offers particles (the port is the Y-switch's; a plain spout ignores
    // it). fluidOverride -1 keeps the particle's own fluid. Returns an
    // AddResult.
    virtual int addParticles(const ParticleDescription& particle, int count, int port, int fluidOverride,
                             float dryness);
    // Links an outlet; a touch spout linked as an outlet stops being an
    // endless source.
    void addConnectedSpout(Spout* target, float probability, int port);
    void setInfiniteParticles(int fluidType, bool endless);
    // After the world's object pass: queues up to the free room of the
    // particles inlets offered this step (the rest stay in the fluids) and
    // lists the queued ones in `removed`, for the world to remove.
    void pickFinalParticles(Fluids* fluids, std::vector<ParticleDescription>* removed);
    void pickFinalParticles(std::vector<ParticleDescription>& removed) override
    {
        pickFinalParticles(mFluids, &removed);
    }

    Kestovar::Vector2 getWorldMouthPosition(float extra) const;
    Kestovar::Vector2 getWorldBlockPosition(float extra) const;

    // The fluid at the front of the queue, -1 when the queue is empty.
    int queueFrontFluid() const { return mQueue.empty() ? -1 : mQueue.front().mFluidType; }

    // --- Internals ------------------------------------------------------------

    // Hands a particle to one linked spout, chosen by probability among
    // those that do not refuse it; returns the AddResult (refused when all
    // refused or there are none).
    int _addParticleToRandomSpout(const ParticleDescription& particle, std::vector<SpoutConnection>& connections,
                                  int fluidOverride, float dryness);
    // The linked converter's current fluid and dryness; water and 0 without one.
    void _converterOutput(int& fluidType, float& dryness) const;
    void _sendRecord(int reason, const Kestovar::Vector2& position, int fluidType, bool wasPlaying);
    void _updateBlocked();
    void _emit(float dt);
    // Pushes the last emitted particles out of the way of a new one at P.
    void _pushAwayRecent(const Kestovar::Vector2& p);
    void _turnValve(float dt);
    Kestovar::Vector2 _worldPoint(const Kestovar::Vector2& offset, float extra) const;
    // The particle's current dryness, 0 when it is gone.
    static float _currentDryness(Fluids* fluids, const ParticleDescription& particle);

    // --- Data ------------------------------------------------------------------

    Kestovar::Vector2 mMouthOffset;
    Kestovar::Vector2 mBlockOffset;
    Kestovar::RingBuffer<ParticleDescription> mRecentParticles{3};
    float mOffsetVariation = 0.0f;
    int mSpoutType;
    Fluids* mFluids;
    float mExpulsionAngle = 0.0f; // radians
    float mExpulsionAngleVariation = 0.0f;
    float mParticleSpeed = 1.0f;
    float mParticleDryness = -1.0f;
    float mSprinklerWidth = 0.0f;
    int mSprinklerSteps = 5;
    int mSprinklerStep = 0;
    bool mLegacySprinkler = false;
    bool mBlockable = false;
    bool mBlocked = false;
    std::deque<QueuedParticle> mQueue;
    int mQueueThreshold = -1;
    std::vector<ParticleDescription> mPendingParticles;
    std::vector<QueuedParticle> mPendingOverrides; // fluid -1: the particle's own
    float mInletRecordTimer = 0.0f;
    int mWaterRemaining = 0;
    int mParticlesPerSecond = 1;
    float mEmitAccumulator = 0.0f;
    Kestovar::SharedPtr<Kestovar::Callback> mStateChangeCallback;
    Kestovar::SharedPtr<Kestovar::Callback> mAddParticleCallback;
    std::vector<SpoutConnection> mConnectedSpouts;
    int mValveIndex = -1;
    // A linked fluid converter (set by the world) and a water balloon hanging
    // on the mouth (set by the balloon).
    InteractiveObject* mConverter = nullptr;
    InteractiveObject* mBalloon = nullptr;
    float mPlayTime = 0.0f;
    bool mInfiniteParticles = false;
    bool mCutHole = true;
    bool mIsGoal = false;
    std::string mGoalPreset;
    bool mIsMysterious = false;
    int mMysteryCount = 0;
    float mMysteryTime = 0.0f;
    bool mRevealing = false;
    float mRevealAlpha = 0.0f;
};

} // namespace Ondrel

#pragma once

#include "Fluids/FluidTypes.h"
#include "World/DetachableCallback.h"

#include "Containers/SharedPtr.h"
#include "Sound/SoundEffectInstance.h"
#include "Utilities/Vector2.h"

#include <map>
#include <set>
#include <string>
#include <vector>

namespace Ondrel
{

class Fluids;
class InteractiveObject;
class Spout;
class StarSeed;
class World;

// What a level asks of its goals: the first character's goal spouts (water),
// the second character's (contaminated water), or goal items only.
enum StatePreset
{
    SP_TOBBEL = 1,
    SP_VEXLEY = 2,
    SP_GOAL_ITEMS = 3
};

// One goal spout and how much it has taken.
struct Goal
{
    Spout* mSpout = nullptr;
    float mCollected = 0.0f;
    float mRequired = 20.0f;
    float mCapacity = 30.0f;
    // A fluid of another kind has reached the goal.
    bool mFouled = false;
};

// One goal item counted as a secondary goal.
struct SecondaryGoal
{
    // Null once the goal item is gone from the level; the entry still
    // counts.
    StarSeed* mSeed = nullptr;
    bool mSucceeded = false;
    bool mFailed = false;
    int mFluidType = OndrelConstants::FT_WATER;
    bool mIsBaby = false;
    // 5 mega, 6 baby, 7 teleport; a normal goal item counts by its fluid (0-4).
    int mGoalType = OndrelConstants::FT_WATER;
};

// What a goal spout hands to _addParticleCallback: the particles arriving;
// on return mCount is what the spout keeps.
struct GoalParticleParameters
{
    Spout* mSpout = nullptr;
    int mFluidType = OndrelConstants::FT_WATER;
    int mCount = 0;
};

// The rules object of a level: which goal spouts must be filled with which
// fluid, which goal items count as secondary goals and which extra
// requirements the level's words add. The world feeds it the events that
// matter (particles reaching a goal spout, goal items filling or dying,
// switches, spouts, Y-switches, explosions, balloon pops) and the play screen
// asks it for the verdict: isGameWon, isGameOver and mGameOverReason.
//
// The behaviour is spread over files by concern:
//   GameState.cpp              set-up, event callbacks, the step, the goal sounds
//   GameStateRequirements.cpp  the requirement words and the verdicts they add
//   WorldRules.cpp             the world's side: setLevelRequirements, hasOrCanProduce
class GameState
{
public:
    // Reasons a level is lost (mGameOverReason): 1 no fluid a goal accepts
    // can appear any more, 2 an extra requirement failed, 3-7 the first
    // fluid of another kind that reached a goal (3 + fluid type; mud gives 7).
    enum GameOverReason
    {
        GOR_NONE = 0,
        GOR_NO_FLUID = 1,
        GOR_REQUIREMENT = 2,
        GOR_FOULED_BASE = 3
    };

    explicit GameState(World* world);
    ~GameState();
    GameState(const GameState&) = delete;
    GameState& operator=(const GameState&) = delete;

    // --- Set-up (GameState.cpp) ------------------------------------------------

    // Forgets the verdicts and counts of the last play of a level; the
    // requirement words and the sounds stay. The world calls it before it
    // loads a level again.
    void reset();
    // Preset 2 for "Vexley", else preset 1.
    void init(const std::string& character, const std::vector<Spout*>& goalSpouts,
              const std::vector<StarSeed*>& goalItems);
    void init(StatePreset preset, const std::vector<Spout*>& goalSpouts, const std::vector<StarSeed*>& goalItems);
    // Space-separated "key:value" words (GameStateRequirements.cpp).
    void setAdditionalRequirements(const std::string& text);

    // --- Events --------------------------------------------------------------------

    // A goal spout's arriving particles (GoalParticleParameters).
    void _addParticleCallback(void* params);
    // A goal item filled or died (StarSeedGoalParameters).
    void _starChangeCallback(void* params);
    // A switch changed; the record's first field is the switch (null is
    // ignored).
    void _switchChangeCallback(void* params);
    // A Y-switch flipped; the record is not read.
    void _ySwitchFlipped(void* params);
    // An explosion: of a bomb object, or without one (a goal item's blast,
    // contaminated water meeting lava).
    void _notifyExplosion(const Kestovar::Vector2& position, InteractiveObject* object);
    // Any record of any spout.
    void _notifySpoutActivity(Spout* spout);
    // A water balloon changed for a reason (WaterBalloonCollisionReason);
    // the pops are remembered by the balloon's name.
    void _notifyBalloonPop(InteractiveObject* balloon, int reason);
    // The sound manager's answer (SoundManager::SoundInstanceLoadedParameters).
    void _gotSE(void* params);

    // --- The step ------------------------------------------------------------------

    void update(float dt);
    void audioUpdate(float dt, int goalIndex);

    // --- Queries ---------------------------------------------------------------------

    bool isGameWon();
    // Sets mGameOverReason to 2 when an extra requirement failed.
    bool isGameOver();
    int getGoalOverflow() const;
    int getNumSecondaryGoals() const;
    // Type -1 counts every kind, else the entries whose mGoalType is `type`.
    int getNumSecondaryGoalsOfType(int type) const;
    int getNumSecondaryGoalSuccesses(int type) const;
    int getNumSecondaryGoalFailures(int type) const;
    // The goal-item list that counts in this play mode: the platinum list
    // when the world's goal items are locked or the storyline is the mystery
    // one.
    const std::vector<SecondaryGoal>& currentSecondaryGoals() const;
    std::vector<SecondaryGoal>& currentSecondaryGoals();

    // The world forgets an object: entries that point at it are cut loose
    // (the goal-item entries keep counting).
    void forgetObject(InteractiveObject* object);

    // --- Requirements (GameStateRequirements.cpp) ---------------------------------

    bool _hasRequirements() const;
    bool _requirementsWon() const;
    bool _requirementsFailed() const;
    // Whether a fluid the goals accept is in the level or can still appear.
    bool _goalFluidCanAppear() const;
    // Live particles of a fluid type (0 for another value or without fluids).
    int _liveParticles(int type) const;
    bool _loseFluidRemains() const;

    // --- Data ----------------------------------------------------------------------

    std::vector<int> mGoalFluidTypes;
    std::vector<int> mRejectedFluidTypes;
    std::vector<Goal> mGoals;
    std::vector<SecondaryGoal> mSecondaryGoals;
    std::vector<SecondaryGoal> mPlatinumSecondaryGoals;
    World* mWorld;
    Fluids* mFluids = nullptr;
    bool mWon = false;
    bool mLost = false;
    bool mAllDucksSucceeded = false;
    bool mAllDucksFailed = false;
    int mGameOverReason = GOR_NONE;
    bool mDuckGoalMode = false;
    int mPreset = 0;

    // The goal sounds.
    float mFillSoundDelay = 0.0f;
    float mFlowSoundTime = 0.0f;
    int mParticlesSinceSound = 0;
    Kestovar::SharedPtr<Kestovar::SoundEffectInstance> mFillSound; // group 21
    Kestovar::SharedPtr<Kestovar::SoundEffectInstance> mFlowSound; // group 20
    Kestovar::SharedPtr<DetachableCallback<GameState>> mSoundCallback;

    // Requirements and what they watch.
    bool mWaitForWin = true;
    float mTimeSinceWon = 0.0f;
    float mWinWait = -1.0f;
    int mDucksRequired = -1;
    int mDucksCollected = 0;
    std::vector<std::string> mNoSpoutNames;
    std::set<std::string> mActiveSpoutNames;
    std::vector<std::string> mNoSwitchNames;
    std::set<std::string> mChangedSwitchNames;
    int mExplosionsRequired = -1;
    int mBombExplosions = 0;
    int mOtherExplosions = 0;
    bool mOnlyBombs = false;
    bool mOnlyMixing = false;
    bool mIgnoreMixing = false;
    bool mIgnoreBombs = false;
    bool mNoDig = false;
    bool mNoAlgaeOoze = false;
    int mYSwitchFlipLimit = -1;
    int mYSwitchFlips = 0;
    std::set<int> mLoseFluidTypes;
    std::vector<std::string> mNoFingerPopNames;
    std::vector<std::string> mNoPopNames;
    std::map<std::string, int> mBalloonPops;
};

} // namespace Ondrel

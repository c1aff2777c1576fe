#pragma once

#include "Utilities/Vector2.h"

#include <map>
#include <set>
#include <string>
#include <vector>

namespace Zorrit
{

class Fluids;
class InteractiveObject;
class Portal;
class Spout;
class World;

// Decides when a level is won or lost. Portal mode: the level's portals are
// its goals (won when every one is complete) and its star seeds secondary
// goals; balloon mode: a goal water balloon that must not pop or stay off
// screen. The level's requirement words add conditions. Won and lost stick
// until reset or init.
class GameState
{
public:
    struct Goal
    {
        Portal* mPortal = nullptr;
        bool mFailed = false;
    };

    struct SecondaryGoal
    {
        InteractiveObject* mSeed = nullptr;
        bool mSucceeded = false;
        bool mFailed = false;
        int mStarType = 0;
    };

    // What a star seed reports when it fills or dies.
    struct StarChangeParameters
    {
        InteractiveObject* mSeed = nullptr;
        bool mSucceeded = false;
        bool mFailed = false;
    };

    // What a switch reports when it changes.
    struct SwitchChangeParameters
    {
        InteractiveObject* mSwitch = nullptr;
    };

    // What a water balloon reports: its popping reason.
    struct BalloonParameters
    {
        InteractiveObject* mBalloon = nullptr;
        int mReason = 0;
    };

    enum Mode
    {
        MODE_PORTALS = 0,
        MODE_BALLOON = 1
    };

    enum FailReason
    {
        FAIL_NONE = 0,
        FAIL_NOTHING_LEFT = 1,
        FAIL_GOO = 2,
        FAIL_HOT = 3,
        FAIL_COLD = 4,
        FAIL_REQUIREMENT = 5,
        FAIL_BALLOON_POPPED = 6,
        FAIL_BALLOON_OFF_SCREEN = 7
    };

    static constexpr float OFF_SCREEN_LIMIT = 2.0f;

    explicit GameState(World* world);

    void reset();
    void init(const std::vector<Portal*>& portals, const std::vector<InteractiveObject*>& starSeeds);
    void init(InteractiveObject* balloon);
    void setAdditionalRequirements(const std::string& requirements);
    void update(float dt);

    bool isGameWon() const;
    // With requirements that have failed, the fail reason becomes 5.
    bool isGameOver();
    int getGoalOverflow() const;
    int getNumSecondaryGoalsOfType(int type) const;
    int getNumSecondaryGoalSuccesses(int type) const;
    int getNumSecondaryGoalFailures(int type) const;
    int getFailReason() const { return mFailReason; }

    // Event handlers (records as above).
    void _addParticleCallback(void*) {}
    void _starChangeCallback(void* params);
    void _switchChangeCallback(void* params);
    void _notifyBalloonCallback(void* params);
    void _notifyExplosion(const Kestovar::Vector2& position, InteractiveObject* source);
    void _notifySpoutActivity(Spout* spout);
    void _notifyPuffkinScreenStatus(InteractiveObject* balloon, bool onScreen);
    void _notifyBalloonVacuumImpact(InteractiveObject* vacuum, InteractiveObject* object);

    bool hasRequirements() const;
    bool _requirementsFailed() const;
    // Some acceptable fluid is left or can still be made.
    bool _canStillWin() const;
    void _lose(int reason);

    World* mWorld = nullptr;
    Fluids* mFluids = nullptr;
    InteractiveObject* mGoalBalloon = nullptr;
    int mMode = MODE_PORTALS;
    std::set<int> mAcceptableFluids;
    std::vector<Goal> mGoals;
    std::vector<SecondaryGoal> mSecondaryGoals;
    bool mWon = false;
    bool mLost = false;
    bool mThreeSucceeded = false;
    bool mThreeFailed = false;
    int mFailReason = FAIL_NONE;

    // Requirements.
    bool mWaitForWin = true;
    float mWinTimer = 0.0f;
    float mWinWait = -1.0f;
    int mDucks = -1;
    int mDuckSuccesses = 0;
    int mExplosions = -1;
    int mBombExplosions = 0;
    int mMixingExplosions = 0;
    bool mOnlyBombs = false;
    bool mOnlyMixing = false;
    bool mIgnoreMixing = false;
    bool mIgnoreBombs = false;
    std::vector<std::string> mNoSpout;
    std::vector<std::string> mNoSwitch;
    std::vector<std::string> mNoFingerPop;
    std::vector<std::string> mNoPop;
    std::set<int> mLoseFluid;
    std::set<std::string> mActiveSpouts;
    std::set<std::string> mChangedSwitches;
    std::map<std::string, int> mBalloonReasons;

    // Balloon mode.
    bool mBalloonOnScreen = true;
    float mOffScreenTimer = 0.0f;
    bool mBalloonPopped = false;
};

} // namespace Zorrit

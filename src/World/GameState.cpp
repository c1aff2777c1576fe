// The rules object's set-up, its event callbacks, the step that decides won
// and lost, the queries of the play screen and the two goal sounds.

#include "World/GameState.h"

#include "Interactive/Spout.h"
#include "Interactive/StarSeed.h"
#include "Progress/GameSettings.h"
#include "World/World.h"

#include "Sound/SoundManager.h"

#include <algorithm>
#include <cmath>

namespace Ondrel
{

using namespace OndrelConstants;
using Kestovar::SharedPtr;
using Kestovar::SoundManager;

namespace
{

// Turns what happens in a level into a verdict of won or lost. init builds the goal lists from the
// level's goal spouts and goal items. The event callbacks then record particles, filled or killed
// items, switches, explosions and pops, and update reads those records each step to set mWon and
// mLost. isGameWon and isGameOver put the extra requirements on top of these flags. On a replay
// reset has to run before init, because init leaves verdicts and counters as they are, and update
// does nothing until init has taken the world's fluids again.
constexpr int kFlowSoundGroup = 20;
constexpr int kFillSoundGroup = 21;
constexpr int kFoulSoundGroup = 50; // + fluid type

bool contains(const std::vector<int>& list, int value)
{
    return std::find(list.begin(), list.end(), value) != list.end();
}

// Mega, baby and teleport seeds get kinds 5 to 7 of their own, so a count by fluid type leaves
// them out; their fluid is still kept in mFluidType. The seed must not be null.
SecondaryGoal secondaryGoalFor(StarSeed* seed)
{
    SecondaryGoal goal;
    goal.mSeed = seed;
    goal.mFluidType = seed->mAllowedFluid;
    goal.mIsBaby = seed->mStarType == StarSeed::STAR_BABY;
    switch (seed->mStarType)
    {
        case StarSeed::STAR_MEGA: goal.mGoalType = 5; break;
        case StarSeed::STAR_BABY: goal.mGoalType = 6; break;
        case StarSeed::STAR_TELEPORT: goal.mGoalType = 7; break;
        default: goal.mGoalType = seed->mAllowedFluid; break;
    }
    return goal;
}

} // namespace

// A null world is tolerated here only: init and currentSecondaryGoals dereference mWorld without a
// check.
GameState::GameState(World* world) : mWorld(world), mFluids(world != nullptr ? world->mFluids.get() : nullptr)
{
    mSoundCallback =
        SharedPtr<DetachableCallback<GameState>>(new DetachableCallback<GameState>(this, &GameState::_gotSE));
}

GameState::~GameState()
{
    // The callback points back at this object and is shared with the sound requests, so the link
    // has to be cut before the object goes.
    mSoundCallback->detach();
}

// The goal lists, the preset and the sound instances are left alone; init rebuilds the lists. With
// mFluids null, update returns at once and _liveParticles gives 0 until init has run.
void GameState::reset()
{
    mTimeSinceWon = 0.0f;
    mDucksCollected = 0;
    mYSwitchFlips = 0;
    mBombExplosions = 0;
    mOtherExplosions = 0;
    mGameOverReason = GOR_NONE;
    mWon = false;
    mLost = false;
    mAllDucksSucceeded = false;
    mAllDucksFailed = false;
    // What the last play saw happen must not count against the next one,
    // and the fluids of the last play are gone: init takes the new ones.
    mActiveSpoutNames.clear();
    mChangedSwitchNames.clear();
    mBalloonPops.clear();
    mParticlesSinceSound = 0;
    mFillSoundDelay = 0.0f;
    mFlowSoundTime = 0.0f;
    mFluids = nullptr;
}

void GameState::init(const std::string& character, const std::vector<Spout*>& goalSpouts,
                     const std::vector<StarSeed*>& goalItems)
{
    // Any other name, even an empty one, gets preset 1. The goal-items preset can only be chosen
    // through the other overload.
    init(character == "Vexley" ? SP_VEXLEY : SP_TOBBEL, goalSpouts, goalItems);
}

// Every list is rebuilt from nothing, so a repeated call does not double the goals. A preset
// outside the three known ones leaves all lists empty, and update then returns early.
void GameState::init(StatePreset preset, const std::vector<Spout*>& goalSpouts, const std::vector<StarSeed*>& goalItems)
{
    mGoalFluidTypes.clear();
    mRejectedFluidTypes.clear();
    mGoals.clear();
    mSecondaryGoals.clear();
    mPlatinumSecondaryGoals.clear();
    mPreset = preset;
    // Only this level's preset decides: a goal-items level played before a
    // level with goal spouts must not leave its mode behind.
    mDuckGoalMode = preset == SP_GOAL_ITEMS;
    // Always the world's current fluids: a level loaded again has new ones.
    mFluids = mWorld->mFluids.get();

    // Goal items go to the normal list with bit 0 of their PlatinumType and
    // to the locked list with bit 1 (preset 1) or either bit (the others).
    const auto sortGoalItems = [&](bool platinumTakesNormal) {
        for (StarSeed* seed : goalItems)
        {
            const SecondaryGoal goal = secondaryGoalFor(seed);
            if (seed->mPlatinumType & 1)
            {
                mSecondaryGoals.push_back(goal);
            }
            // In preset 1 an item of PlatinumType 1 goes to the normal list only, 2 to the locked
            // list only and 3 to both. In the other presets type 1 lands in both lists as well.
            // Type 0 lands in neither.
            if ((seed->mPlatinumType & 2) || (platinumTakesNormal && (seed->mPlatinumType & 1)))
            {
                mPlatinumSecondaryGoals.push_back(goal);
            }
        }
    };
    const auto addGoals = [&](float capacity) {
        for (Spout* spout : goalSpouts)
        {
            Goal goal;
            goal.mSpout = spout;
            // Required decides the win, capacity decides when particles are turned away. Preset 1
            // can take 10 particles beyond the required 20; preset 2 has a capacity of 20 and so
            // no room for overflow.
            goal.mRequired = 20.0f;
            goal.mCapacity = capacity;
            mGoals.push_back(goal);
        }
    };

    switch (preset)
    {
        case SP_TOBBEL:
        case SP_VEXLEY: {
            mGoalFluidTypes = {preset == SP_TOBBEL ? FT_WATER : FT_CONTAMINATED};
            mRejectedFluidTypes = {FT_STEAM};
            addGoals(preset == SP_TOBBEL ? 30.0f : 20.0f);
            sortGoalItems(preset == SP_VEXLEY);
            SoundManager* sounds = SoundManager::getInstancePtr();
            const SharedPtr<Kestovar::Callback> callback =
                Kestovar::static_pointer_cast<Kestovar::Callback>(mSoundCallback);
            // The sounds survive reset, so a replay asks only for those not yet held. The property
            // list is empty here, with no "play" key, so _gotSE stores the instance without
            // starting it.
            if (!mFillSound)
            {
                sounds->newSoundFromGroup(kFillSoundGroup, callback, Kestovar::PropertyList());
            }
            if (!mFlowSound)
            {
                sounds->newSoundFromGroup(kFlowSoundGroup, callback, Kestovar::PropertyList());
            }
            break;
        }
        case SP_GOAL_ITEMS:
            sortGoalItems(true);
            // Each allowed fluid is listed once, whatever the item's PlatinumType.
            // _goalFluidCanAppear works from this list, so an item that is in neither goal list
            // still adds its fluid to that check.
            for (StarSeed* seed : goalItems)
            {
                if (!contains(mGoalFluidTypes, seed->mAllowedFluid))
                {
                    mGoalFluidTypes.push_back(seed->mAllowedFluid);
                }
            }
            mDuckGoalMode = true;
            break;
        default: break;
    }
}

// --- Events ----------------------------------------------------------------------

void GameState::_addParticleCallback(void* params)
{
    auto* record = static_cast<GoalParticleParameters*>(params);
    auto goal = std::find_if(mGoals.begin(), mGoals.end(), [&](const Goal& g) { return g.mSpout == record->mSpout; });
    if (goal != mGoals.end())
    {
        if (contains(mRejectedFluidTypes, record->mFluidType))
        {
            record->mCount = 0;
            return;
        }
        if (contains(mGoalFluidTypes, record->mFluidType) && !mLost)
        {
            // With a capacity of 30 and 28 collected, a batch of 2 is taken and makes 30, while a
            // batch of 3 would make 31 and is refused entirely, leaving 28.
            const float sum = goal->mCollected + float(record->mCount);
            if (sum <= goal->mCapacity)
            {
                goal->mCollected = sum;
            }
            else
            {
                record->mCount = 0;
            }
        }
        else
        {
            // A nearly full goal cannot be fouled: with 18 of 20 collected, a batch of 3 would
            // pass the required amount and is dropped before the flag, the reason and the sound.
            if (goal->mCollected + float(record->mCount) > goal->mRequired)
            {
                record->mCount = 0;
                return;
            }
            // The reason is written on the first foul of each goal spout, so a second spout fouled
            // later replaces the reason of the first. It is set before the level is lost, and
            // audioUpdate already picks its pitch by it.
            if (!goal->mFouled)
            {
                goal->mFouled = true;
                // Mud reads as 7, like lava.
                mGameOverReason = record->mFluidType == FT_MUD ? 7 : GOR_FOULED_BASE + record->mFluidType;
            }
            SoundManager::getInstancePtr()->playSoundFromGroup(kFoulSoundGroup + record->mFluidType, 1.0f, 1.0f);
            // mCollected stays as it was, so fouling never fills a goal. The raised count also
            // feeds the sound counter below: one particle becomes 3, or 6 for water, which is
            // enough for the flow sound.
            record->mCount += record->mFluidType == FT_WATER ? 5 : 2;
        }
    }
    if (record->mCount >= 1)
    {
        mParticlesSinceSound += record->mCount;
    }
}

void GameState::_starChangeCallback(void* params)
{
    const auto* record = static_cast<const StarSeedGoalParameters*>(params);
    // Only the list that counts at this moment is marked; the same seed's entry in the other list
    // keeps its old flags.
    std::vector<SecondaryGoal>& list = currentSecondaryGoals();
    auto entry =
        std::find_if(list.begin(), list.end(), [&](const SecondaryGoal& g) { return g.mSeed == record->mSeed; });
    if (entry != list.end())
    {
        entry->mSucceeded = record->mFilled;
        entry->mFailed = record->mKilled;
    }
    // This count is separate from the lists: it runs only when a requirement set mDucksRequired to
    // 0 or more, and then rises for every filled record, even for a seed without an entry.
    if (mDucksRequired >= 0 && record->mFilled)
    {
        mDucksCollected += 1;
    }
}

void GameState::_switchChangeCallback(void* params)
{
    // The record is read as a pointer to its first field, so the switch pointer must stay first in
    // whatever is passed here.
    const InteractiveObject* changed = params != nullptr ? *static_cast<InteractiveObject* const*>(params) : nullptr;
    if (changed != nullptr)
    {
        mChangedSwitchNames.insert(changed->getName());
    }
}

void GameState::_ySwitchFlipped(void*)
{
    mYSwitchFlips += 1;
}

void GameState::_notifyExplosion(const Kestovar::Vector2&, InteractiveObject* object)
{
    if (object != nullptr && !mIgnoreBombs)
    {
        mBombExplosions += 1;
    }
    else if (object == nullptr && !mIgnoreMixing)
    {
        mOtherExplosions += 1;
    }
}

void GameState::_notifySpoutActivity(Spout* spout)
{
    if (spout != nullptr)
    {
        mActiveSpoutNames.insert(spout->getName());
    }
}

void GameState::_notifyBalloonPop(InteractiveObject* balloon, int reason)
{
    // Tapped, stretched, lava, kill radius, terrain and object are pops; the
    // fill and detach reasons (3-5) and anything above 8 are not.
    const bool pop = (reason >= 0 && reason <= 2) || (reason >= 6 && reason <= 8);
    if (balloon != nullptr && pop)
    {
        // Balloons are kept by name, so a later pop under the same name replaces the earlier
        // reason.
        mBalloonPops[balloon->getName()] = reason;
    }
}

// One callback serves both sounds, and the group number tells them apart. The new instance
// replaces the one held before, and the "play" key, which audioUpdate sets, makes it start on
// arrival.
void GameState::_gotSE(void* params)
{
    auto* delivered = static_cast<SoundManager::SoundInstanceLoadedParameters*>(params);
    if (delivered->mGroup == kFlowSoundGroup)
    {
        mFlowSound = delivered->mInstance;
    }
    else if (delivered->mGroup == kFillSoundGroup)
    {
        mFillSound = delivered->mInstance;
    }
    if (delivered->mUserData.keyExists("play") && delivered->mInstance)
    {
        delivered->mInstance->play(1.0f);
    }
}

void GameState::forgetObject(InteractiveObject* object)
{
    // Entries are emptied rather than erased: update compares its counts with the list sizes, so
    // removing one would change how many goals a win or a loss needs.
    for (Goal& goal : mGoals)
    {
        if (static_cast<InteractiveObject*>(goal.mSpout) == object)
        {
            goal.mSpout = nullptr;
        }
    }
    for (std::vector<SecondaryGoal>* list : {&mSecondaryGoals, &mPlatinumSecondaryGoals})
    {
        for (SecondaryGoal& goal : *list)
        {
            if (static_cast<InteractiveObject*>(goal.mSeed) == object)
            {
                goal.mSeed = nullptr;
            }
        }
    }
}

// --- The step -------------------------------------------------------------------

void GameState::update(float dt)
{
    // Without this exit an empty goal list would win at once, since 0 full goals equals a size of
    // 0.
    if ((mGoals.empty() && !mDuckGoalMode) || mFluids == nullptr)
    {
        return;
    }
    // Once either flag is set, the verdict is no longer worked out again, so later events cannot
    // turn a win into a loss here.
    if (!mWon && !mLost)
    {
        if (!mDuckGoalMode)
        {
            size_t full = 0;
            size_t fouled = 0;
            for (const Goal& goal : mGoals)
            {
                // A goal that is full counts as full even if it was fouled. The level needs all
                // goals full to win and all the rest-fouled to lose, so one full and one fouled
                // goal give no verdict.
                if (goal.mCollected >= goal.mRequired)
                {
                    full += 1;
                }
                else if (goal.mFouled)
                {
                    fouled += 1;
                }
            }
            if (full == mGoals.size())
            {
                mWon = true;
            }
            if (fouled == mGoals.size())
            {
                mLost = true;
            }
        }

        const std::vector<SecondaryGoal>& list = currentSecondaryGoals();
        int succeeded = 0;
        int failed = 0;
        for (const SecondaryGoal& goal : list)
        {
            if (goal.mSucceeded)
            {
                succeeded += 1;
            }
            else if (goal.mFailed)
            {
                failed += 1;
            }
        }
        // n is at most 3, so 3 successes are enough in a list of 5. In goal-items mode 1 success
        // and 2 failures also win, through the last branch; only n failures lose. An empty list
        // gives n = 0 and takes the success branch.
        const int n = getNumSecondaryGoals();
        if (succeeded >= n)
        {
            mAllDucksSucceeded = true;
            mWon = mWon || mDuckGoalMode;
        }
        else if (failed >= n)
        {
            mAllDucksFailed = true;
            mLost = mLost || mDuckGoalMode;
        }
        else if (mDuckGoalMode && succeeded + failed >= n)
        {
            mWon = true;
        }

        // The fluid check only runs while no verdict came from the goals: a
        // level whose last particle filled the goal is won, not lost for
        // want of more fluid.
        if (!mWon && !mLost && !_goalFluidCanAppear())
        {
            mLost = true;
            mGameOverReason = GOR_NO_FLUID;
        }
    }
    // The clock stops once it passes mWinWait. With the default of -1 it never starts, as 0 is
    // already larger.
    if (mWon && mTimeSinceWon <= mWinWait)
    {
        mTimeSinceWon += dt;
    }
    if (!mDuckGoalMode)
    {
        audioUpdate(dt, 0);
    }
}

// One goal fluid that is present or obtainable is enough. For each type the direct sources are
// asked first, then the ways to get it from another fluid through icy hots, coal or a converter.
bool GameState::_goalFluidCanAppear() const
{
    World& world = *mWorld;
    const auto canProduce = [&world](std::initializer_list<int> types) {
        for (int t : types)
        {
            if (world.hasOrCanProduce(t))
            {
                return true;
            }
        }
        return false;
    };
    const bool icyHots = !world.mIcyHots.empty();
    const bool coal = !world.mCoalDots.empty();
    for (int t : mGoalFluidTypes)
    {
        // The type is used as an index into mConverterFluids below, so values outside the range
        // must be skipped first.
        if (t < 0 || t >= NUM_FLUID_TYPES)
        {
            continue;
        }
        if (_liveParticles(t) > 0 || world.hasOrCanProduce(t))
        {
            return true;
        }
        const bool steamOrWater = t == FT_STEAM || t == FT_WATER;
        // With both icy hots and coal, any of the three fluids will do as a source. With only one
        // of them the choice is narrower: coal gives steam from water or contaminated water, icy
        // hots give water from steam.
        if (steamOrWater && icyHots && coal && canProduce({FT_WATER, FT_CONTAMINATED, FT_STEAM}))
        {
            return true;
        }
        if (t == FT_STEAM && coal && canProduce({FT_WATER, FT_CONTAMINATED}))
        {
            return true;
        }
        if (t == FT_WATER && icyHots && canProduce({FT_STEAM}))
        {
            return true;
        }
        if (world.mConverterFluids[t])
        {
            const bool touchSpout = std::any_of(std::begin(world.mTouchSpoutFluids), std::end(world.mTouchSpoutFluids),
                                                [](bool set) { return set; });
            if (touchSpout || world._spoutQueueFrontIs(-1))
            {
                return true;
            }
        }
    }
    return false;
}

int GameState::_liveParticles(int type) const
{
    if (mFluids == nullptr || type < 0 || type >= NUM_FLUID_TYPES)
    {
        return 0;
    }
    return mFluids->mFluids[size_t(type)].mParticles->mLiveCount;
}

// Particles gathered since the last sound choose between two sounds: 3 or more play the flow
// sound, 1 or 2 the fill sound. While the fill delay runs neither is chosen, but the particles
// keep adding up for the next choice.
void GameState::audioUpdate(float dt, int goalIndex)
{
    if (goalIndex < 0 || size_t(goalIndex) >= mGoals.size())
    {
        return;
    }
    const Goal& goal = mGoals[size_t(goalIndex)];
    // Runs from 0 for an empty goal to 1 for one at capacity, so 15 of 30 gives 0.5 and a flow
    // pitch of 1.5.
    const float ratio = goal.mCapacity != 0.0f ? goal.mCollected / goal.mCapacity : 0.0f;
    if (mFillSoundDelay > 0.0f)
    {
        mFillSoundDelay -= dt;
    }
    else if (mParticlesSinceSound >= 3)
    {
        if (mFlowSound)
        {
            const int state = mFlowSound->getState();
            if (state == 2)
            {
                mFlowSound->play(1.0f);
            }
            else if (state == 1)
            {
                mFlowSound->resume();
            }
            mFlowSound->setPitch(1.0f + ratio);
        }
        // Each new burst sets the time back to 0.25 seconds; the flow sound is paused below only
        // when no burst came in that time.
        mFlowSoundTime = 0.25f;
        mParticlesSinceSound = 0;
    }
    else if (mParticlesSinceSound != 0)
    {
        if (!mFillSound || mFillSound->getState() != 0)
        {
            Kestovar::PropertyList play;
            play.setValueForKey("play", Kestovar::Property(1.0f));
            SoundManager::getInstancePtr()->newSoundFromGroup(
                kFillSoundGroup, Kestovar::static_pointer_cast<Kestovar::Callback>(mSoundCallback), play);
        }
        if (mFillSound)
        {
            // A clean goal rises in pitch as it fills, while reasons 6 and 7 start lower and sink.
            // At half capacity the pitches are 1.5, 0.8 and 0.6. Other reasons leave the pitch
            // unchanged.
            switch (mGameOverReason)
            {
                case GOR_NONE: mFillSound->setPitch(1.0f + ratio); break;
                case 6: mFillSound->setPitch(0.85f - 0.1f * ratio); break;
                case 7: mFillSound->setPitch(0.7f - 0.2f * ratio); break;
                default: break;
            }
        }
        mFillSoundDelay = 0.1f;
        mParticlesSinceSound = 0;
    }
    if (mFlowSoundTime > 0.0f)
    {
        mFlowSoundTime -= dt;
        if (mFlowSoundTime <= 0.0f && mFlowSound)
        {
            mFlowSound->pause();
        }
    }
}

// --- Queries ------------------------------------------------------------------------

const std::vector<SecondaryGoal>& GameState::currentSecondaryGoals() const
{
    // Worked out on every call, so the list in use switches as soon as the lock or the storyline
    // changes.
    const bool locked = mWorld->mDucksLocked || GameSettings::currentStoryline == ST_MYSTERY;
    return locked ? mPlatinumSecondaryGoals : mSecondaryGoals;
}

std::vector<SecondaryGoal>& GameState::currentSecondaryGoals()
{
    const bool locked = mWorld->mDucksLocked || GameSettings::currentStoryline == ST_MYSTERY;
    return locked ? mPlatinumSecondaryGoals : mSecondaryGoals;
}

bool GameState::isGameWon()
{
    // With extra requirements their own check replaces mWon here instead of being added to it.
    return _hasRequirements() ? _requirementsWon() : mWon;
}

bool GameState::isGameOver()
{
    // The requirements are tested before mLost, so their reason replaces one set earlier. Call
    // this before reading mGameOverReason, as update does not check them.
    if (_hasRequirements() && _requirementsFailed())
    {
        mGameOverReason = GOR_REQUIREMENT;
        return true;
    }
    return mLost;
}

int GameState::getGoalOverflow() const
{
    int overflow = 0;
    for (const Goal& goal : mGoals)
    {
        // Goals below the required amount subtract: with 25 and 18 collected of 20 each the sum
        // goes to 5 and then to 3. The cast drops fractions at every goal, not once at the end.
        overflow = int(float(overflow) + (goal.mCollected - goal.mRequired));
    }
    return overflow;
}

int GameState::getNumSecondaryGoals() const
{
    return std::min(int(currentSecondaryGoals().size()), 3);
}

int GameState::getNumSecondaryGoalsOfType(int type) const
{
    const std::vector<SecondaryGoal>& list = currentSecondaryGoals();
    const int count = int(std::count_if(list.begin(), list.end(),
                                        [type](const SecondaryGoal& g) { return type == -1 || g.mGoalType == type; }));
    // Comparing addresses works because currentSecondaryGoals returns a reference to the member
    // itself. With 5 items in the platinum list this gives 5 for type -1, while
    // getNumSecondaryGoals still gives 3.
    return std::min(count, &list == &mPlatinumSecondaryGoals ? 12 : 3);
}

int GameState::getNumSecondaryGoalSuccesses(int type) const
{
    const std::vector<SecondaryGoal>& list = currentSecondaryGoals();
    const int count = int(std::count_if(list.begin(), list.end(), [type](const SecondaryGoal& g) {
        return (type == -1 || g.mGoalType == type) && g.mSucceeded;
    }));
    // The limit is 12 for both lists, so in the normal list this can exceed the 3 that
    // getNumSecondaryGoals allows.
    return std::min(count, 12);
}

int GameState::getNumSecondaryGoalFailures(int type) const
{
    const std::vector<SecondaryGoal>& list = currentSecondaryGoals();
    const int count = int(std::count_if(list.begin(), list.end(), [type](const SecondaryGoal& g) {
        return (type == -1 || g.mGoalType == type) && g.mFailed;
    }));
    return std::min(count, 12);
}

} // namespace Ondrel

// The rules object: goals and secondary goals, whether an acceptable fluid
// is still left or can be made, the generators' deaths, the balloon mode,
// and the requirement words with their verdicts.

#include "World/GameState.h"

#include "Interactive/Generator.h"
#include "Interactive/Portal.h"
#include "Interactive/Spout.h"
#include "Interactive/WaterBalloon.h"
#include "World/World.h"

#include "GameKit/RequirementWords.h"

#include <algorithm>

namespace Zorrit
{

using namespace ZC;

namespace
{

// False for an empty name list, so a level without that requirement word passes every check made
// through here.
bool anyIn(const std::set<std::string>& set, const std::vector<std::string>& names)
{
    return std::any_of(names.begin(), names.end(), [&set](const std::string& n) { return set.count(n) != 0; });
}

// The popping reasons a balloon records.
bool isRecordedReason(int reason)
{
    // Pops with any other number, such as 3, 4 or 5, are dropped by _notifyBalloonCallback: they
    // leave no entry in mBalloonReasons and do not lose the balloon mode. Reason 0 is the one the
    // "nofingerpop" checks look for.
    return reason == 0 || reason == 1 || reason == 2 || (reason >= 6 && reason <= 10);
}

} // namespace

// Both pointers are borrowed. World calls this from its own constructor, so the fluids may still
// be null here; the portal init fetches them again.
GameState::GameState(World* world) : mWorld(world), mFluids(world != nullptr ? world->mFluids.get() : nullptr) {}

// Clears the verdict and the counters it is judged by. Goals, mode and requirement words stay, so
// the same rules go on applying.
void GameState::reset()
{
    mWinTimer = 0.0f;
    mDuckSuccesses = 0;
    mBombExplosions = 0;
    mMixingExplosions = 0;
    mFailReason = FAIL_NONE;
    mWon = false;
    mLost = false;
    mThreeSucceeded = false;
    mThreeFailed = false;
}

// Won, lost and the counters are not touched here; reset clears them.
void GameState::init(const std::vector<Portal*>& portals, const std::vector<InteractiveObject*>& starSeeds)
{
    mMode = MODE_PORTALS;
    mGoals.clear();
    mSecondaryGoals.clear();
    mAcceptableFluids.clear();
    mLoseFluid.clear();
    // Without this second try a null mFluids would make update return early for good in portal
    // mode.
    if (mFluids == nullptr && mWorld != nullptr)
    {
        mFluids = mWorld->mFluids.get();
    }
    for (Portal* portal : portals)
    {
        mGoals.push_back(Goal{portal, false});
        // The set is the union over the portals: one fluid that any portal takes is enough for
        // _canStillWin.
        const std::set<int> fluids = portal->getAcceptableFluids();
        mAcceptableFluids.insert(fluids.begin(), fluids.end());
    }
    for (InteractiveObject* seed : starSeeds)
    {
        mSecondaryGoals.push_back(SecondaryGoal{seed, false, false, 0});
    }
}

// mGoals may keep old portals, which does no harm because update reads them in portal mode only.
void GameState::init(InteractiveObject* balloon)
{
    mMode = MODE_BALLOON;
    mAcceptableFluids.clear();
    mSecondaryGoals.clear();
    mWon = false;
    mLost = false;
    mThreeFailed = false;
    mGoalBalloon = balloon;
}

// Unknown words are passed over. Fields are not cleared first, so a call adds to what earlier
// calls set: a repeated "ducks" replaces the number, while "losefluid" names pile up in the set.
void GameState::setAdditionalRequirements(const std::string& requirements)
{
    for (const GameKit::RequirementWord& word : GameKit::splitRequirementWords(requirements))
    {
        const std::string& key = word.mKey;
        const std::string& value = word.mValue;
        if (key == "ducks")
        {
            mDucks = GameKit::requirementInt(value);
        }
        else if (key == "explosions")
        {
            mExplosions = GameKit::requirementInt(value);
        }
        else if (key == "nospout")
        {
            mNoSpout = GameKit::requirementNames(value);
        }
        else if (key == "noswitch")
        {
            mNoSwitch = GameKit::requirementNames(value);
        }
        else if (key == "waitforwin")
        {
            // Waiting is on by default; any number other than 1 turns it off.
            mWaitForWin = GameKit::requirementInt(value) == 1;
        }
        else if (key == "losefluid")
        {
            for (const std::string& name : GameKit::requirementNames(value))
            {
                mLoseFluid.insert(int(stringToFluidType(name)));
            }
        }
        else if (key == "nofingerpop")
        {
            mNoFingerPop = GameKit::requirementNames(value);
        }
        else if (key == "nopop")
        {
            mNoPop = GameKit::requirementNames(value);
        }
        else if (key == "onlybombs")
        {
            // The word alone sets the flag, whatever its value; the same goes for the three words
            // below.
            mOnlyBombs = true;
        }
        else if (key == "onlymixing")
        {
            mOnlyMixing = true;
        }
        else if (key == "ignoremixing")
        {
            mIgnoreMixing = true;
        }
        else if (key == "ignorebombs")
        {
            mIgnoreBombs = true;
        }
        else if (key == "winwait")
        {
            mWinWait = GameKit::requirementFloat(value);
        }
    }
}

// The counts use -1 for "not asked", so 0 is a real requirement: "ducks" with 0 means that no star
// seed may succeed.
bool GameState::hasRequirements() const
{
    return mDucks >= 0 || mExplosions >= 0 || !mNoSpout.empty() || !mNoSwitch.empty() || !mLoseFluid.empty() ||
           !mNoFingerPop.empty();
}

void GameState::_lose(int reason)
{
    mLost = true;
    mFailReason = reason;
}

// Needs a non-null mWorld, which update has checked before it calls this in portal mode. One fluid
// that can still be had settles the answer.
bool GameState::_canStillWin() const
{
    const World& w = *mWorld;
    const bool frozenWater = !w.mFrozenCells.empty();
    for (int type : mAcceptableFluids)
    {
        // The type indexes mConverterFluids below, so numbers outside the fluid range must be
        // skipped first.
        if (type < 0 || type >= NUM_FLUID_TYPES)
        {
            continue;
        }
        if (w.hasLiveParticles(type) || w.hasOrCanProduce(type))
        {
            return true;
        }
        // Steam can come from water with one heating element, but from frozen cells only with two.
        // With one heater and nothing but ice, steam is out of reach while water, tested next, is
        // not.
        if (type == FT_STEAM && ((w.heatingElementCount() > 0 && w.hasOrCanProduce(FT_WATER)) ||
                                 (w.heatingElementCount() >= 2 && frozenWater)))
        {
            return true;
        }
        if (type == FT_WATER && ((w.coolingElementCount() > 0 && w.hasOrCanProduce(FT_STEAM)) ||
                                 (w.heatingElementCount() > 0 && frozenWater)))
        {
            return true;
        }
        const bool touchSpouts =
            std::any_of(std::begin(w.mTouchSpoutFluids), std::end(w.mTouchSpoutFluids), [](bool b) { return b; });
        // A type flagged in mConverterFluids counts only while a touch spout or an ordinary spout
        // can still pour something.
        if (w.mConverterFluids[type] && (touchSpouts || w.anySpoutPours()))
        {
            return true;
        }
    }
    return false;
}

// The verdict is worked out only until the level is won or lost; after that just the win timer
// advances. In balloon mode this finds losses only, the win being set by
// _notifyBalloonVacuumImpact.
void GameState::update(float dt)
{
    const bool balloonMode = mMode == MODE_BALLOON;
    if ((balloonMode && mGoalBalloon == nullptr) ||
        (!balloonMode && (mGoals.empty() || mFluids == nullptr || mWorld == nullptr)))
    {
        // The empty goal list must stop here: all_of over no goals is true, so the level would be
        // won on its first update.
        return;
    }
    if (!mWon && !mLost)
    {
        if (balloonMode)
        {
            if (mBalloonPopped)
            {
                _lose(FAIL_BALLOON_POPPED);
            }
            else if (mBalloonOnScreen)
            {
                // Only unbroken absence counts. Being away 1.5 s, back for one update and away 1.5
                // s again does not lose, since the limit of 2 s has to be passed in one go.
                mOffScreenTimer = 0.0f;
            }
            else
            {
                mOffScreenTimer += dt;
                if (mOffScreenTimer > OFF_SCREEN_LIMIT)
                {
                    _lose(FAIL_BALLOON_OFF_SCREEN);
                }
            }
        }
        else
        {
            mWon = std::all_of(mGoals.begin(), mGoals.end(),
                               [](const Goal& goal) { return goal.mPortal != nullptr && goal.mPortal->isComplete(); });
            int succeeded = 0;
            int failed = 0;
            for (const SecondaryGoal& goal : mSecondaryGoals)
            {
                succeeded += goal.mSucceeded ? 1 : 0;
                // A seed flagged both ways counts as succeeded here, so no seed is in both sums.
                failed += !goal.mSucceeded && goal.mFailed ? 1 : 0;
            }
            if (succeeded >= 3)
            {
                mThreeSucceeded = true;
            }
            else if (failed >= 3)
            {
                mThreeFailed = true;
            }
            // Once every portal is complete the level is won: the loss
            // checks of that update no longer apply.
            if (!mWon)
            {
                if (!_canStillWin())
                {
                    _lose(FAIL_NOTHING_LEFT);
                }
                // This runs after the check above, so a dead generator's reason replaces
                // FAIL_NOTHING_LEFT. The first dead generator decides, by the sign of mKillKind:
                // above 0 is hot, below 0 cold, exactly 0 goo.
                for (const Generator* generator : mWorld->generators())
                {
                    if (generator->isDead())
                    {
                        _lose(generator->mKillKind > 0.0f ? FAIL_HOT
                                                          : (generator->mKillKind < 0.0f ? FAIL_COLD : FAIL_GOO));
                        break;
                    }
                }
            }
        }
    }
    // The timer stops once it is past the wait. With a wait of 1 and steps of 0.5 it goes 0.5,
    // 1.0, 1.5 and stays there. With the default wait of -1 it never starts, and the wait counts
    // as over at once because -1 <= 0.
    if (mWon && mWinTimer <= mWinWait)
    {
        mWinTimer += dt;
    }
}

// Without requirements this is simply mWon. With them every test below must pass, and when
// "waitforwin" is off they suffice even if the goals are not complete.
bool GameState::isGameWon() const
{
    if (!hasRequirements())
    {
        return mWon;
    }
    // The number must match exactly: with 2 asked for, a third success takes the win away.
    if (mDucks != -1 && mDucks != mDuckSuccesses)
    {
        return false;
    }
    if (mExplosions != -1 && mExplosions != mBombExplosions + mMixingExplosions)
    {
        return false;
    }
    if ((mOnlyBombs && mMixingExplosions > 0) || (mMixingExplosions > 0 && mBombExplosions > 0))
    {
        return false;
    }
    if (anyIn(mActiveSpouts, mNoSpout) || anyIn(mChangedSwitches, mNoSwitch))
    {
        return false;
    }
    for (int type : mLoseFluid)
    {
        if (mWorld != nullptr && mWorld->hasLiveParticles(type))
        {
            return false;
        }
    }
    for (const std::string& name : mNoFingerPop)
    {
        const auto found = mBalloonReasons.find(name);
        // Each named balloon must have popped, and for a reason other than 0; one still whole
        // holds the win back.
        if (found == mBalloonReasons.end() || found->second == 0)
        {
            return false;
        }
    }
    for (const std::string& name : mNoPop)
    {
        if (mBalloonReasons.count(name) != 0)
        {
            return false;
        }
    }
    return !mWaitForWin || (mWon && mWinWait <= mWinTimer);
}

// Tells what can no longer be put right, which is less than "not yet won". With 3 ducks asked for,
// a fourth fails at once, but only 2 fail just when the goals are complete and the win wait is
// over.
bool GameState::_requirementsFailed() const
{
    const bool waited = mWon && mWinWait <= mWinTimer;
    if (mDucks >= 0 && (mDuckSuccesses > mDucks || (mDuckSuccesses < mDucks && waited)))
    {
        return true;
    }
    // Too few explosions fail as soon as the goals are complete, without the wait that ducks get.
    const int explosions = mBombExplosions + mMixingExplosions;
    if (mExplosions >= 0 && ((mOnlyBombs && mMixingExplosions > 0) || (mOnlyMixing && mBombExplosions > 0) ||
                             explosions > mExplosions || (explosions < mExplosions && mWon)))
    {
        return true;
    }
    if (anyIn(mActiveSpouts, mNoSpout) || anyIn(mChangedSwitches, mNoSwitch))
    {
        return true;
    }
    for (const std::string& name : mNoFingerPop)
    {
        const auto found = mBalloonReasons.find(name);
        // A balloon with no entry has not popped yet, so it is no failure here although isGameWon
        // still says no.
        if (found != mBalloonReasons.end() && found->second == 0)
        {
            return true;
        }
    }
    return std::any_of(mNoPop.begin(), mNoPop.end(),
                       [this](const std::string& name) { return mBalloonReasons.count(name) != 0; });
}

// Replaces any reason _lose stored, but leaves mLost alone, so the requirements are judged afresh
// at each call.
bool GameState::isGameOver()
{
    if (hasRequirements() && _requirementsFailed())
    {
        mFailReason = FAIL_REQUIREMENT;
        return true;
    }
    return mLost;
}

int GameState::getGoalOverflow() const
{
    int overflow = 0;
    for (const Goal& goal : mGoals)
    {
        overflow += goal.mPortal != nullptr ? goal.mPortal->getOverflow() : 0;
    }
    return overflow;
}

int GameState::getNumSecondaryGoalsOfType(int type) const
{
    const auto n = std::count_if(mSecondaryGoals.begin(), mSecondaryGoals.end(),
                                 [type](const SecondaryGoal& g) { return type == -1 || g.mStarType == type; });
    // Capped at three, so five matching seeds are reported as 3. A type of -1 matches every seed.
    return std::clamp(int(n), 0, 3);
}

int GameState::getNumSecondaryGoalSuccesses(int type) const
{
    const auto n = std::count_if(mSecondaryGoals.begin(), mSecondaryGoals.end(), [type](const SecondaryGoal& g) {
        return (type == -1 || g.mStarType == type) && g.mSucceeded;
    });
    return std::clamp(int(n), 0, 3);
}

// Counts the failed flag alone, so a seed that is flagged as succeeded too is included, unlike in
// update.
int GameState::getNumSecondaryGoalFailures(int type) const
{
    const auto n = std::count_if(mSecondaryGoals.begin(), mSecondaryGoals.end(), [type](const SecondaryGoal& g) {
        return (type == -1 || g.mStarType == type) && g.mFailed;
    });
    return std::clamp(int(n), 0, 3);
}

// The list entry is found by seed pointer. The duck count does not depend on that match and only
// runs once "ducks" is set, so the requirements must be in place before seeds report.
void GameState::_starChangeCallback(void* params)
{
    const auto* record = static_cast<const StarChangeParameters*>(params);
    for (SecondaryGoal& goal : mSecondaryGoals)
    {
        if (goal.mSeed == record->mSeed)
        {
            goal.mSucceeded = record->mSucceeded;
            goal.mFailed = record->mFailed;
        }
    }
    if (mDucks >= 0 && record->mSucceeded)
    {
        mDuckSuccesses += 1;
    }
}

void GameState::_switchChangeCallback(void* params)
{
    const auto* record = static_cast<const SwitchChangeParameters*>(params);
    if (record->mSwitch != nullptr)
    {
        // Names are only ever added, so a switch turned back to its first position still counts as
        // changed.
        mChangedSwitches.insert(record->mSwitch->getName());
    }
}

void GameState::_notifyBalloonCallback(void* params)
{
    const auto* record = static_cast<const BalloonParameters*>(params);
    if (record->mBalloon == nullptr || !isRecordedReason(record->mReason))
    {
        return;
    }
    // A later pop under the same name overwrites the earlier reason, so balloons that share a name
    // share one entry.
    mBalloonReasons[record->mBalloon->getName()] = record->mReason;
    if (mMode == MODE_BALLOON && record->mBalloon == mGoalBalloon)
    {
        mBalloonPopped = true;
    }
}

// A source means a bomb went off, null means fluids mixed. An ignored kind is not counted at all
// and so cannot break an explosion limit.
void GameState::_notifyExplosion(const Kestovar::Vector2&, InteractiveObject* source)
{
    if (source != nullptr)
    {
        mBombExplosions += mIgnoreBombs ? 0 : 1;
    }
    else
    {
        mMixingExplosions += mIgnoreMixing ? 0 : 1;
    }
}

void GameState::_notifySpoutActivity(Spout* spout)
{
    if (spout != nullptr)
    {
        // The name stays after the spout stops, so having run once is enough to break "nospout".
        mActiveSpouts.insert(spout->getName());
    }
}

void GameState::_notifyPuffkinScreenStatus(InteractiveObject* balloon, bool onScreen)
{
    if (balloon != nullptr && balloon == mGoalBalloon)
    {
        // The flag holds until the next report; update reads it each time to run or clear the
        // off-screen timer.
        mBalloonOnScreen = onScreen;
    }
}

void GameState::_notifyBalloonVacuumImpact(InteractiveObject*, InteractiveObject* object)
{
    if (object != nullptr && object == mGoalBalloon)
    {
        mWon = true;
        // The type is checked before the cast because goScaleDown is called on a WaterBalloon.
        if (object->mType == IOT_WATER_BALLOON)
        {
            static_cast<WaterBalloon*>(object)->goScaleDown(0.5f, 0.2f);
        }
    }
}

} // namespace Zorrit

// A level's extra requirements: the words "key:value" (space separated, a
// list value comma separated) that add win and lose conditions to the goals,
// and the verdicts they give.

#include "World/GameState.h"

#include "World/World.h"

#include "GameKit/RequirementWords.h"

#include <algorithm>
#include <cstdio>

namespace Ondrel
{

using namespace OndrelConstants;

namespace
{

using GameKit::requirementFloat;
using GameKit::requirementInt;
using GameKit::requirementNames;

// True when at least one of the names is in the set. An empty list gives false, so a level that
// never used the word cannot trip the check.
bool isIn(const std::set<std::string>& set, const std::vector<std::string>& names)
{
    return std::any_of(names.begin(), names.end(), [&set](const std::string& n) { return set.count(n) != 0; });
}

// Tapped, the one pop reason a "nofingerpop" balloon may not have.
constexpr int kPopTapped = 0;

} // namespace

void GameState::setAdditionalRequirements(const std::string& text)
{
    // Words apply in text order, and a later word with the same key replaces the earlier value:
    // "ducks:2 ducks:3" leaves 3. An unknown key matches no branch and is dropped without a
    // report.
    for (const GameKit::RequirementWord& word : GameKit::splitRequirementWords(text))
    {
        const std::string& key = word.mKey;
        const std::string& value = word.mValue;
        if (key == "ducks")
        {
            mDucksRequired = requirementInt(value);
        }
        else if (key == "explosions")
        {
            mExplosionsRequired = requirementInt(value);
        }
        else if (key == "nospout")
        {
            mNoSpoutNames = requirementNames(value);
        }
        else if (key == "noswitch")
        {
            mNoSwitchNames = requirementNames(value);
        }
        else if (key == "waitforwin")
        {
            mWaitForWin = requirementInt(value) == 1;
        }
        else if (key == "losefluid")
        {
            for (const std::string& name : requirementNames(value))
            {
                // Types are inserted, so a second losefluid word adds to the first, where a second
                // name list would replace it.
                mLoseFluidTypes.insert(stringToFluidType(name));
            }
        }
        else if (key == "nofingerpop")
        {
            mNoFingerPopNames = requirementNames(value);
        }
        else if (key == "nopop")
        {
            mNoPopNames = requirementNames(value);
        }
        else if (key == "nodig")
        {
            mNoDig = true;
        }
        else if (key == "noalgaeooze")
        {
            mNoAlgaeOoze = true;
        }
        else if (key == "onlybombs")
        {
            // The two kinds exclude each other and the last word wins: "onlybombs onlymixing"
            // leaves mixing alone.
            mOnlyBombs = true;
            mOnlyMixing = false;
        }
        else if (key == "onlymixing")
        {
            mOnlyMixing = true;
            mOnlyBombs = false;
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
            mWinWait = requirementFloat(value);
        }
        else if (key == "yswitchcount")
        {
            mYSwitchFlipLimit = requirementInt(value);
        }
    }
}

// A count is unset while negative, so "ducks:0" is a requirement too. Words that only shape other
// rules, such as waitforwin, winwait or onlybombs, do not make the answer true by themselves.
bool GameState::_hasRequirements() const
{
    return mDucksRequired >= 0 || !mNoSpoutNames.empty() || !mNoSwitchNames.empty() || mExplosionsRequired >= 0 ||
           !mLoseFluidTypes.empty() || !mNoFingerPopNames.empty() || !mNoPopNames.empty() || mNoDig || mNoAlgaeOoze ||
           mYSwitchFlipLimit >= 0;
}

bool GameState::_loseFluidRemains() const
{
    return std::any_of(mLoseFluidTypes.begin(), mLoseFluidTypes.end(), [this](int t) { return _liveParticles(t) > 0; });
}

// Returns false at the first unmet requirement. That does not mean the level is lost: with a count
// still short and time left, _requirementsFailed is false as well.
bool GameState::_requirementsWon() const
{
    // Time is up only once mWon is set and mTimeSinceWon has reached mWinWait.
    const bool timeUp = mWon && mTimeSinceWon >= mWinWait;
    // The count must match exactly: for "ducks:3" both 2 and 4 refuse the win.
    if (mDucksRequired >= 0 && mDucksCollected != mDucksRequired)
    {
        return false;
    }
    if (mExplosionsRequired >= 0 && mBombExplosions + mOtherExplosions != mExplosionsRequired)
    {
        return false;
    }
    // A mix of bomb and other explosions is refused only where the level asks
    // for one kind alone (then the failure rules end the level as well); any
    // other level with both kinds of explosion can still be won.
    if ((mOtherExplosions > 0 && mOnlyBombs) || (mBombExplosions > 0 && mOnlyMixing))
    {
        return false;
    }
    if (isIn(mActiveSpoutNames, mNoSpoutNames) || isIn(mChangedSwitchNames, mNoSwitchNames))
    {
        return false;
    }
    if (_loseFluidRemains())
    {
        return false;
    }
    for (const std::string& name : mNoFingerPopNames)
    {
        auto pop = mBalloonPops.find(name);
        // A balloon that has not popped holds the win back just as a tapped one does;
        // _requirementsFailed counts only the tap.
        if (pop == mBalloonPops.end() || pop->second == kPopTapped)
        {
            return false;
        }
    }
    for (const std::string& name : mNoPopNames)
    {
        if (mBalloonPops.count(name) != 0)
        {
            return false;
        }
    }
    if (mNoDig && mWorld->mDigStrokes != 0)
    {
        return false;
    }
    const bool algae = !mNoAlgaeOoze || !mWorld->mAlgaeOozed;
    // Reaching the limit is allowed: with 3, the third flip passes and the fourth does not. A
    // negative limit is none.
    const bool ySwitches = mYSwitchFlipLimit < 0 || mYSwitchFlips <= mYSwitchFlipLimit;
    return algae && ySwitches && (!mWaitForWin || timeUp);
}

bool GameState::_requirementsFailed() const
{
    const bool timeUp = mWon && mTimeSinceWon >= mWinWait;
    // Too many fails at once; too few fails only when time is up, since more can still come. For
    // "ducks:3", 4 fails now and 2 later.
    if (mDucksRequired >= 0 && (mDucksCollected > mDucksRequired || (mDucksCollected < mDucksRequired && timeUp)))
    {
        return true;
    }
    if (mExplosionsRequired >= 0)
    {
        const int sum = mBombExplosions + mOtherExplosions;
        if ((mOnlyBombs && mOtherExplosions > 0) || (mOnlyMixing && mBombExplosions > 0) || sum > mExplosionsRequired ||
            (sum < mExplosionsRequired && timeUp))
        {
            return true;
        }
    }
    if (isIn(mActiveSpoutNames, mNoSpoutNames) || isIn(mChangedSwitchNames, mNoSwitchNames))
    {
        return true;
    }
    for (const std::string& name : mNoFingerPopNames)
    {
        auto pop = mBalloonPops.find(name);
        if (pop != mBalloonPops.end() && pop->second == kPopTapped)
        {
            return true;
        }
    }
    // Unlike in the win test, leftover fluid does not count until the time is up, as it can still
    // go before then.
    if (timeUp && _loseFluidRemains())
    {
        return true;
    }
    for (const std::string& name : mNoPopNames)
    {
        if (mBalloonPops.count(name) != 0)
        {
            return true;
        }
    }
    if ((mNoDig && mWorld->mDigStrokes != 0) || (mNoAlgaeOoze && mWorld->mAlgaeOozed) ||
        (mYSwitchFlipLimit >= 0 && mYSwitchFlips > mYSwitchFlipLimit))
    {
        return true;
    }
    const std::vector<SecondaryGoal>& list = currentSecondaryGoals();
    // Goals that have not failed. With 5 goals, 3 failed and "ducks:3", 2 < 3 loses the level. The
    // count cannot go below 0, so an unset, negative requirement never fails here.
    const int alive = int(list.size()) -
                      int(std::count_if(list.begin(), list.end(), [](const SecondaryGoal& g) { return g.mFailed; }));
    return alive < mDucksRequired;
}

} // namespace Ondrel

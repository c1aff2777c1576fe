// A level's extra requirements: the words "key:value" (space separated, a
// list value comma separated) that add win and lose conditions to the goals,
// and the verdicts they give.

#include "World/GameState.h"

#include "World/World.h"

#include "Utilities/StringHelper.h"

#include <algorithm>
#include <cstdio>

namespace Ondrel
{

using namespace OndrelConstants;

namespace
{

int parseInt(const std::string& text)
{
    int value = 0;
    return std::sscanf(text.c_str(), "%i", &value) == 1 ? value : 0;
}

float parseFloat(const std::string& text)
{
    float value = 0.0f;
    return std::sscanf(text.c_str(), "%f", &value) == 1 ? value : 0.0f;
}

// The names of a comma list; empty pieces name nothing.
std::vector<std::string> parseNames(const std::string& text)
{
    std::vector<std::string> names = Kestovar::StringHelper::split(text, ',');
    names.erase(std::remove(names.begin(), names.end(), std::string()), names.end());
    return names;
}

bool isIn(const std::set<std::string>& set, const std::vector<std::string>& names)
{
    return std::any_of(names.begin(), names.end(), [&set](const std::string& n) { return set.count(n) != 0; });
}

// Tapped, the one pop reason a "nofingerpop" balloon may not have.
constexpr int kPopTapped = 0;

} // namespace

void GameState::setAdditionalRequirements(const std::string& text)
{
    for (const std::string& word : Kestovar::StringHelper::split(text, ' '))
    {
        if (word.empty())
        {
            continue;
        }
        const std::vector<std::string> pieces = Kestovar::StringHelper::split(word, ':');
        const std::string& key = pieces[0];
        const std::string value = pieces.size() > 1 ? pieces[1] : std::string();
        if (key == "ducks")
        {
            mDucksRequired = parseInt(value);
        }
        else if (key == "explosions")
        {
            mExplosionsRequired = parseInt(value);
        }
        else if (key == "nospout")
        {
            mNoSpoutNames = parseNames(value);
        }
        else if (key == "noswitch")
        {
            mNoSwitchNames = parseNames(value);
        }
        else if (key == "waitforwin")
        {
            mWaitForWin = parseInt(value) == 1;
        }
        else if (key == "losefluid")
        {
            for (const std::string& name : parseNames(value))
            {
                mLoseFluidTypes.insert(stringToFluidType(name));
            }
        }
        else if (key == "nofingerpop")
        {
            mNoFingerPopNames = parseNames(value);
        }
        else if (key == "nopop")
        {
            mNoPopNames = parseNames(value);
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
            mWinWait = parseFloat(value);
        }
        else if (key == "yswitchcount")
        {
            mYSwitchFlipLimit = parseInt(value);
        }
    }
}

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

bool GameState::_requirementsWon() const
{
    const bool timeUp = mWon && mTimeSinceWon >= mWinWait;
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
    const bool ySwitches = mYSwitchFlipLimit < 0 || mYSwitchFlips <= mYSwitchFlipLimit;
    return algae && ySwitches && (!mWaitForWin || timeUp);
}

bool GameState::_requirementsFailed() const
{
    const bool timeUp = mWon && mTimeSinceWon >= mWinWait;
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
    const int alive = int(list.size()) -
                      int(std::count_if(list.begin(), list.end(), [](const SecondaryGoal& g) { return g.mFailed; }));
    return alive < mDucksRequired;
}

} // namespace Ondrel

// The end of a won or lost sibling level in the player's records: the level
// counters and scores in the player database, the hand-off to the result
// popup with its analytics, and the achievements tested at the end.

#include "Screens/Screen_Game.h"

#include "Interactive/Door.h"
#include "Interactive/Generator.h"
#include "Interactive/InteractiveObject.h"
#include "Interactive/Pipe.h"
#include "Interactive/Portal.h"
#include "Progress/GameSettings.h"
#include "Progress/SiblingDatabase.h"
#include "Screens/ScreenIds.h"
#include "Screens/ScreenSettings.h"
#include "World/GameState.h"
#include "World/World.h"

#include "GameKit/PlayerRows.h"

#include "Achievements/AchievementManager.h"
#include "Animation/AnimationManager.h"
#include "Animation/SkeletalAnimation/Skeleton.h"
#include "Animation/SkeletalAnimation/SkeletonActor.h"
#include "Database/DatabaseIterator.h"
#include "Database/DatabaseManager.h"
#include "Graphics/Camera.h"
#include "Graphics/CameraController.h"
#include "Graphics/GUI/Widget_Label.h"
#include "Graphics/GUI/Widget_Slider.h"
#include "Messages/BroadcastManager.h"
#include "Screens/ScreenManager.h"
#include "Screens/Transition.h"
#include "Screens/TransitionLoader.h"
#include "Sound/SoundManager.h"
#include "Text/TextManager.h"
#include "Utilities/Random.h"

#include <algorithm>
#include <cmath>

namespace Zorrit
{

using namespace Kestovar;
namespace DB = SiblingDatabase;

namespace
{

void report(const char* achievement)
{
    AchievementManager::getInstancePtr()->reportAchievement(achievement, 100.0f, true);
}

// The level's row key: the path without its extension.
std::string rowKey(const std::string& path)
{
    const size_t dot = path.rfind('.');
    const size_t slash = path.rfind('/');
    return dot != std::string::npos && (slash == std::string::npos || dot > slash) ? path.substr(0, dot) : path;
}

// Whether the level has its row in the player database.
bool levelHasRow(const std::string& key)
{
    return !key.empty() &&
           GameKit::PlayerRows::hasRow(DB::KEY, "SELECT Filename FROM LevelInfo WHERE Filename=?", {SQLValue(key)});
}

} // namespace

// --- Counters, scores and the hand-off ----------------------------------------------------------

void Screen_Game::_updateDatabase(bool won)
{
    mNewBest = false;
    const std::string key = rowKey(mLevelPath);
    if (!key.empty())
    {
        const SQLParams where{SQLValue(key)};
        // These four updates add to the stored value instead of replacing it, so the members must
        // hold just the part not yet stored. Calling this twice without the reset below would
        // count the same plays twice.
        DatabaseManager::updateEntryViaAddition(DB::KEY, DB::LEVEL_INFO, "TimesPlayed", mPlays, "Filename=?", where);
        DatabaseManager::updateEntryViaAddition(DB::KEY, DB::LEVEL_INFO, "TimesFinished", mFinishes, "Filename=?",
                                                where);
        // The cast drops the fraction, and the reset below drops it from the member too: 61.9
        // seconds add 61.
        DatabaseManager::updateEntryViaAddition(DB::KEY, DB::LEVEL_INFO, "PlayTime", static_cast<int>(mPlayTime),
                                                "Filename=?", where);
        DatabaseManager::updateEntryViaAddition(DB::KEY, DB::LEVEL_INFO, "TimesRetried", mRetries, "Filename=?", where);
        if (won)
        {
            _storeWinResult(key, mPlayTime);
        }
    }
    mPlays = 0;
    mFinishes = 0;
    mRetries = 0;
    mPlayTime = 0.0f;
}

// Runs twice for a win: first through _updateDatabase, then again when the results are pushed. It
// raises Stars and BestScore and never lowers them, so the second run changes them just where the
// result has improved since.
void Screen_Game::_storeWinResult(const std::string& key, float playTime)
{
    const SQLParams where{SQLValue(key)};
    // Cleared before the lookup, so a level without a row leaves a par time of 0 for the caller
    // instead of the previous level's.
    mParTime = 0;
    int best = 0;
    {
        // The old best must be read before BestScore is raised below, or the new score could never
        // exceed it.
        DatabaseIterator row(DB::KEY, "SELECT ParTime, BestScore FROM LevelInfo WHERE Filename=?", where);
        if (!row.next())
        {
            // A level without a row (one opened from a file) is played, but
            // it has no score to beat and nothing of it is stored.
            return;
        }
        mParTime = row.getIntAtIndex(0);
        best = row.getIntAtIndex(1);
    }
    DatabaseManager::updateEntryWithLargestValue(DB::KEY, DB::LEVEL_INFO, "Stars", mStars, "Filename=?", where);
    // Without a world or game state the overflow counts as 0, and the score is still worked out.
    const int overflow = mWorld && mWorld->mGameState ? mWorld->mGameState->getGoalOverflow() : 0;
    const std::vector<int> scores =
        GameSettings::calculateScores(static_cast<int>(playTime), mParTime, mStars, overflow);
    DatabaseManager::updateEntryWithLargestValue(DB::KEY, DB::LEVEL_INFO, "BestScore", scores[3], "Filename=?", where);
    // An earlier true is kept. With an old best of 500 and a win of 700, the first run sets the
    // flag; the second reads 700 back, and 700 > 700 alone would turn it off again.
    mNewBest = mNewBest || scores[3] > best;
    // An empty name means that no collectible was found, and both tables stay as they are.
    // Otherwise the collectible is unlocked in its own table and its name noted in the level's
    // row.
    if (!mFoundCollectible.empty())
    {
        // The collectible's name is bound, never pasted into the SQL.
        DatabaseManager::updateEntry(DB::KEY, DB::COLLECTIBLE_INFO, "Unlocked=1", "BaseName=?",
                                     {SQLValue(mFoundCollectible)});
        DatabaseManager::updateEntry(DB::KEY, DB::LEVEL_INFO, "CollectibleFound=?", "Filename=?",
                                     {SQLValue(mFoundCollectible), SQLValue(key)});
    }
}

// Stores the win before the results are shown. mWinPlayTime has to be taken before
// _updateDatabase, which zeroes mPlayTime; _pushLevelResultsScreen later scores with that copy.
void Screen_Game::_recordWin()
{
    ++mFinishes;
    // The play time stops at the win; the flush below clears it.
    mWinPlayTime = mPlayTime;
    mNewBest = false;
    // Lives to the end of the function, so the counters, the scores and the unlocking of the next
    // level fall within one transaction.
    GameKit::PlayerRows::Transaction transaction(DB::KEY);
    _updateDatabase(true);
    if (levelHasRow(rowKey(mLevelPath)))
    {
        GameSettings::unlockNextLevel();
    }
}

// Stores the final result once more, gathers it into one property list, and then either shows it
// on the HUD for a level opened from the editor or tests achievements and opens the popup.
void Screen_Game::_pushLevelResultsScreen()
{
    mResultsPushed = true;
    // The win is stored (_recordWin); a star, the collectible or goal
    // overflow that came after it raise it now, as the popup shows them.
    const float playTime = mWinPlayTime;
    {
        GameKit::PlayerRows::Transaction transaction(DB::KEY);
        _storeWinResult(rowKey(mLevelPath), playTime);
    }
    const int overflow = mWorld && mWorld->mGameState ? mWorld->mGameState->getGoalOverflow() : 0;
    // Worked out again because _storeWinResult keeps its scores to itself. This has to follow that
    // call, which sets mParTime. Indices 0, 1 and 2 go out as time, stars and overflow.
    const std::vector<int> scores =
        GameSettings::calculateScores(static_cast<int>(playTime), mParTime, mStars, overflow);

    const bool bonus = mWorld && mWorld->mIsBonusLevel;
    PropertyList keys;
    keys.setValueForKey("ScoreTime", Property(scores[0]));
    keys.setValueForKey("ScoreStars", Property(scores[1]));
    keys.setValueForKey("ScoreOverflow", Property(scores[2]));
    keys.setValueForKey("Stars", Property(mStars));
    // Seconds left under par, cut toward zero: par 60 and a time of 42.5 give 17. A slower win
    // gives a negative number, so 70.25 seconds give -10.
    keys.setValueForKey("BonusTime", Property(static_cast<int>(static_cast<float>(mParTime) - playTime)));
    keys.setValueForKey("IsHighScore", Property(mNewBest ? 1 : 0));
    keys.setValueForKey("IsBonus", Property(bonus ? 1 : 0));
    keys.setValueForKey("IsSecret", Property(GameSettings::currentLevelIsSecret ? 1 : 0));
    keys.setValueForKey("LocationTag", Property(mWorld ? mWorld->getWorldlocationTag() : std::string()));
    // The key is set just for secret and bonus levels; for other levels it is absent, not 1.
    if (GameSettings::currentLevelIsSecret || bonus)
    {
        keys.setValueForKey("AttemptPackUnlock", Property(0));
    }
    if (!mFoundCollectible.empty())
    {
        keys.setValueForKey("CollectibleID", Property(mFoundCollectible));
        const Property name(mFoundCollectible);
        _sendAnalytics("success", "collectible", &name);
    }
    keys.setValueForKey("ZorritHeadUp", Property(mHeadUp ? 1 : 0));
    // The names start with the stars while the score array starts with the time, so the values
    // below are reordered to match. Change both arrays together.
    const char* parts[3] = {"score_stars", "score_time", "score_overflow"};
    const int values[3] = {scores[1], scores[0], scores[2]};
    for (int i = 0; i < 3; ++i)
    {
        const Property value(values[i]);
        _sendAnalytics("success", parts[i], &value);
    }
    mResultKeys = keys;

    // A level under edit gets the label in place of the popup; it tests no achievements here and
    // keeps its hero.
    if (mCameFromEditor)
    {
        if (auto* label = widgetAs<Widget_Label>(HUD_TITLE))
        {
            label->mVisible = true;
            label->mTextColor = Color::White;
            label->mBGColor = Color::White;
            // The overflow is shown on top of a goal of 20, so an overflow of 3 reads "23/20".
            label->setText("LEVEL WON! (" + std::to_string(overflow + 20) + "/20)");
        }
    }
    else
    {
        // A level without a row belongs to no pack whose progress it could
        // complete.
        if (levelHasRow(rowKey(mLevelPath)))
        {
            _checkProgressAchievements();
        }
        _checkOneTimeAchievements(playTime);
        if (mWorld)
        {
            mWorld->checkOneTimeAchievements();
        }
        // The popup takes the hero into its own tube: this screen no longer
        // draws it or listens to it until the level loads again.
        if (mHero != nullptr)
        {
            // The animation manager is reached through the hero, so this screen must leave its
            // listeners before mHero is cleared.
            if (AnimationManager* animations = mHero->getSkeletonAnimationManager())
            {
                animations->mListeners.erase(this);
            }
            mHero = nullptr;
        }
        if (mWorld)
        {
            mWorld->mHero = nullptr;
        }
        ScreenSettings::goLevelResults(keys);
    }
    // Both branches end here: the outcome timer starts over and the screen is frozen, whether the
    // popup or the label shows the win.
    mOutcomeTimer = 0.0f;
    mFrozen = true;
}

// Broadcasts one "game_action" event. An empty type or a null message leaves its key out
// altogether, so a receiver has to test for the key.
void Screen_Game::_sendAnalytics(const std::string& action, const std::string& type, const Property* message) const
{
    Message m(GameSettings::MESSAGE_CATEGORY, GameSettings::MESSAGE_ANALYTICS_EVENT);
    m.mProperties.setValueForKey("Event", Property(std::string("game_action")));
    m.mProperties.setValueForKey("context", Property(GameSettings::currentLevelPackName));
    // The index counts from 0 and the event from 1: index 0 is sent as level 1.
    m.mProperties.setValueForKey("level", Property(GameSettings::currentLevelIndex + 1));
    m.mProperties.setValueForKey("action", Property(action));
    if (!type.empty())
    {
        m.mProperties.setValueForKey("type", Property(type));
    }
    if (message != nullptr)
    {
        m.mProperties.setValueForKey("message", *message);
    }
    BroadcastManager::getInstancePtr()->messageTx(m);
}

// --- Achievements ------------------------------------------------------------------------------

void Screen_Game::_checkProgressAchievements()
{
    int rows = 0;
    int finished = 0;
    int stars = 0;
    {
        DatabaseIterator it(DB::KEY, "SELECT TimesFinished, Stars FROM LevelInfo WHERE PackName=?",
                            {SQLValue(GameSettings::currentLevelPackName)});
        while (it.next())
        {
            ++rows;
            // A level counts once however often it was finished, which makes the sum comparable
            // with the number of rows.
            finished += it.getIntAtIndex(0) > 0 ? 1 : 0;
            stars += it.getIntAtIndex(1);
        }
    }
    if (finished == rows)
    {
        report("ACH_QEL_THREE");
    }
    // Three stars for each row are needed: a pack of 12 levels takes 36.
    if (stars >= 3 * rows)
    {
        report("ACH_QEL_SIX");
    }
    if (finished > 0)
    {
        // This query uses another database key than the one above, and a single finished row in
        // that pack is enough.
        DatabaseIterator main(DB::SHARED_SETTINGS_KEY, "SELECT TimesFinished, Stars FROM LevelInfo WHERE PackName=?",
                              {SQLValue(std::string("LP_ZQJ_AMORINE"))});
        bool any = false;
        while (main.next())
        {
            any = any || main.getIntAtIndex(0) > 0;
        }
        if (any)
        {
            report("ACH_QEL_ONE");
        }
    }
}

void Screen_Game::_checkOneTimeAchievements(float playTime)
{
    // Pack, level and storyline must all match, and a time exactly at the limit still counts.
    if (GameSettings::currentLevelPackIndex == ZC::QUICKFINISH_ACHIEVEMENT_LEVEL_PACK_INDEX &&
        GameSettings::currentLevelIndex == ZC::QUICKFINISH_ACHIEVEMENT_LEVEL_INDEX &&
        GameSettings::currentStoryline == ZC::QUICKFINISH_ACHIEVEMENT_STORYLINE &&
        playTime <= ZC::QUICKFINISH_ACHIEVEMENT_TIME)
    {
        report("ACH_QUICK_FINISH");
    }
    // A collectible from this win is already unlocked in the table by _storeWinResult, so it is
    // part of the found count.
    const int total = DatabaseManager::numResults(DB::KEY, "BaseName", DB::COLLECTIBLE_INFO, "");
    const int found = DatabaseManager::numResults(DB::KEY, "BaseName", DB::COLLECTIBLE_INFO, "Unlocked=1");
    if (found == total)
    {
        report("ACH_ALL_FILES");
    }
    if (found > 9)
    {
        report("ACH_TEN_FILES");
    }
    // Exactly one, unlike the test for ten above, which holds for 10 and more.
    if (found == 1)
    {
        report("ACH_FIRST_FILE");
    }
    // Stays 0 when no row has the level's name; the restart presses can then still earn the
    // achievement on their own.
    int timesPlayed = 0;
    {
        DatabaseIterator it(DB::KEY, "SELECT TimesPlayed FROM LevelInfo WHERE Name=?",
                            {SQLValue(GameSettings::currentLevelName)});
        if (it.next())
        {
            timesPlayed = it.getIntAtIndex(0);
        }
    }
    if (mRestartPresses >= ZC::RETRY_ACHIEVEMENT_PRESSED_COUNT || timesPlayed >= ZC::RETRY_ACHIEVEMENT_PRESSED_COUNT)
    {
        report("ACH_PERSISTENCE");
    }
    bool anyBonus = false;
    bool allBonus = true;
    {
        DatabaseIterator it(DB::KEY, "SELECT Unlocked, TimesFinished FROM LevelInfo WHERE PackName=?",
                            {SQLValue(std::string("LP_BONUS"))});
        while (it.next())
        {
            // The two bonus tests read different columns: one unlocked level is enough for the
            // first, while a single unfinished level rules out the second.
            anyBonus = anyBonus || it.getIntAtIndex(0) > 0;
            allBonus = allBonus && it.getIntAtIndex(1) > 0;
        }
    }
    if (anyBonus)
    {
        report("ACH_ONE_BONUS");
    }
    if (allBonus)
    {
        report("ACH_ALL_BONUSES");
    }
    // Cleared after the persistence test has read it, so the presses count afresh from here.
    mRestartPresses = 0;
}

} // namespace Zorrit

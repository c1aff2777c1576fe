// The end of a level, as a step of the play screen's frame: the rules
// object's verdict, the character's reaction, the restart after a loss and,
// after a win, the result: scores and collectible written to the player
// database, achievements reported and the result popup pushed.

#include "Screens/Screen_WaterTest.h"

#include "Interactive/Spout.h"
#include "Progress/GameSettings.h"
#include "Progress/PlayerDatabase.h"
#include "Screens/PlatformMessages.h"
#include "Screens/ScreenTypes.h"
#include "World/GameState.h"
#include "World/World.h"

#include "Achievements/AchievementManager.h"
#include "Animation/SkeletalAnimation/SkeletonActor.h"
#include "Graphics/CameraController.h"
#include "Graphics/GUI/Widget_Label.h"
#include "Screens/ScreenManager.h"
#include "Sound/SoundManager.h"
#include "Text/TextManager.h"
#include "Utilities/StringHelper.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace Ondrel
{

using namespace Kestovar;
using namespace OndrelConstants;

namespace
{

// These limits are compared with mEndTimer, which starts at 0 for a play and grows by dt. A loss
// restarts once the timer passes 2.5, before either result limit can be reached.
constexpr float LOSS_RESTART_TIME = 2.5f;
constexpr float RESULT_TIME = 3.25f;
// The longer wait applies to non-bonus Vexley levels, where the character's win animation doesn't
// start until the camera has stopped moving.
constexpr float RESULT_TIME_SECOND_STORYLINE = 4.25f;
constexpr float END_FOCUS_TIME = 0.5f;

// The cut-scene a won mystery level plays before its result and the reveal.
const char* const MYSTERY_WIN_SHOW = "/PuppetShows/mystery_win.ps";

// The level's row: the pack and the level name.
const char* const LEVEL_ROW = " WHERE PackName = ? AND Name = ?";

// The values follow the order of the two placeholders in LEVEL_ROW. A statement with a placeholder
// of its own in front, such as "SET BestScore = ?", can't use this list as it stands and has to
// put its own value first.
SQLParams levelRow()
{
    return {GameSettings::currentLevelPackName, GameSettings::currentLevelName};
}

bool secondStorylineLevel()
{
    return GameSettings::currentStoryline == ST_VEXLEY && !GameSettings::currentLevelIsBonus;
}

// Whether a spout tied to another object still holds particles to emit.
bool converterUsed(const World& world)
{
    for (const InteractiveObject* object : world.mObjects)
    {
        if (object->mType != IOT_SPOUT)
        {
            continue;
        }
        // The cast is unchecked; the mType test above is what makes it valid.
        const auto* spout = static_cast<const Spout*>(object);
        if (!spout->mConnectedSpouts.empty() && !spout->mQueue.empty())
        {
            return true;
        }
    }
    return false;
}

} // namespace

// Both type and message are optional: an empty type or a null message leaves its key out of the
// event instead of sending an empty value. The level goes out counted from one, so index 0 is sent
// as 1.
void Screen_WaterTest::_sendGameAction(const std::string& action, const std::string& type, const Property* message)
{
    PropertyList event;
    event.setValueForKey("Event", Property("game_action"));
    event.setValueForKey("context", Property(GameSettings::currentLevelPackName));
    event.setValueForKey("action", Property(action));
    if (!type.empty())
    {
        event.setValueForKey("type", Property(type));
    }
    event.setValueForKey("level", Property(GameSettings::currentLevelIndex + 1));
    if (message != nullptr)
    {
        event.setValueForKey("message", *message);
    }
    sendMessage(MID_AnalyticsEvent, event);
}

void Screen_WaterTest::_reportAchievement(const std::string& name)
{
    AchievementManager::getInstancePtr()->reportAchievement(name, 100.0f, true);
}

// Runs in three stages: read the rules object's verdict, act on the limits mEndTimer has passed,
// then show the result. The stages talk through mLosing, mLevelOver and mShowResult, so their
// order matters: a limit passed in this frame can bring up the result in the same call.
void Screen_WaterTest::_updateLevelEnd(float dt)
{
    GameState* rules = mWorld ? mWorld->mGameState.get() : nullptr;
    // Verdicts are taken and the timer is advanced while unpaused. The limit checks below stand
    // outside this block, so a timer that has already passed its limit still takes effect during a
    // pause.
    if (!mIsPaused)
    {
        if (!mChangingLevel && mIsPlayable == 1 && rules != nullptr && rules->isGameOver())
        {
            _levelLost(rules->mGameOverReason);
        }
        // mLevelOver latches the win: after the first _updateWin call the sequence goes on even if
        // isGameWon() stops reporting it. mShowResult ends it, so the timer no longer grows once
        // the result is due.
        if (!mShowResult && !mLevelTransition && mIsPlayable == 1 &&
            ((rules != nullptr && rules->isGameWon()) || mLevelOver))
        {
            _updateWin(dt);
        }
        // A loss has no update method of its own, so its timer is advanced here. _updateWin
        // advances the timer for a win.
        if (mLosing && mIsPlayable == 1)
        {
            mEndTimer += dt;
        }
    }

    // The end timer runs its course also while paused.
    if (mEndTimer > LOSS_RESTART_TIME && mLosing && !mLevelOver)
    {
        // A lost level restarts by itself.
        mEndTimer = 0.0f;
        mLosing = false;
        replayLevel(true);
    }
    else
    {
        const float limit = secondStorylineLevel() ? RESULT_TIME_SECOND_STORYLINE : RESULT_TIME;
        // For example, a normal level at 3.3 shows its result, while a non-bonus Vexley level at
        // 3.3 waits until the timer passes 4.25. If mIsPlayable is not 1 at that moment,
        // mShowResult stays set and the result comes in a later frame.
        if (mEndTimer > limit)
        {
            mShowResult = true;
            mLevelOver = false;
        }
        else if (mEndTimer > END_FOCUS_TIME && !mEndFocusDone)
        {
            mSliderActive = false;
            _focusOnTobbel(true);
            mEndFocusDone = true;
        }
    }

    // _updateWin leaves out the win animation for Vexley, and it is played here when the queued
    // focus move has come to rest. Clearing mFocusQueued keeps it from being restarted in the next
    // frame.
    if (mLevelOver && GameSettings::currentStoryline == ST_VEXLEY && mFocusQueued && !mCameraController->isAnimating())
    {
        mFocusQueued = false;
        if (mTobbel != nullptr)
        {
            mTobbel->playAnimationFromGroup("Win", SkeletonActor::ASS_UntilRepeated, APM_Once, 0, true);
        }
    }

    if (mShowResult && mIsPlayable == 1)
    {
        _showResult();
    }
}

// Called in each unpaused frame in which the game counts as over, so it must act once per loss:
// mLosing is the guard in all paths. A handled loss also sets mPendingTimesRetried back to zero,
// which breaks the run of retries counted for ACH_OCD.
void Screen_WaterTest::_levelLost(int reason)
{
    auto react = [this](const char* group) {
        if (mTobbel != nullptr)
        {
            mTobbel->playAnimationFromGroup(group, SkeletonActor::ASS_Always, APM_Once, -1, true);
        }
        mSliderActive = false;
        _focusOnTobbel(true);
    };
    // Sets mLosing before the timer test, so a loss that comes while the timer already runs is
    // marked as handled but sends no event and starts no reaction. A null message is left out of
    // the event.
    auto lose = [&](const char* type, const char* message, const char* group) {
        mLosing = true;
        if (mEndTimer != 0.0f)
        {
            // The timer or a win decided the level first.
            return;
        }
        // A std::string must not be built from a null pointer, so the text falls back to an empty
        // string, which is then not sent.
        const Property text{std::string(message != nullptr ? message : "")};
        _sendGameAction("fail", type, message != nullptr ? &text : nullptr);
        react(group);
    };

    switch (reason)
    {
        case GameState::GOR_NO_FLUID:
            if (!mLosing && !mLevelOver)
            {
                mPendingTimesRetried = 0;
                const Property message{std::string("no_water")};
                _sendGameAction("fail", "water", &message);
                mLosing = true;
                react("LoseNoMoreFluid");
            }
            return;
        case GameState::GOR_REQUIREMENT:
            if (!mLosing && !mLevelOver)
            {
                mPendingTimesRetried = 0;
                const Property message{std::string("loss_challenge")};
                _sendGameAction("fail", "challenge", &message);
                mLosing = true;
                react("LoseNoMoreFluid");
            }
            return;
        default: break;
    }
    // The remaining reasons are handled by number, 3 to 8. The mLosing test has to come before the
    // switch, because reason 6 writes to the database before lose() is reached and would otherwise
    // count again in each frame.
    if (reason < 3 || reason > 8 || mLosing)
    {
        return;
    }
    mPendingTimesRetried = 0;
    switch (reason)
    {
        case 3: lose("steem", "no_steam", "LoseSludge"); break;
        case 4: lose("water", "no_water", "LoseWater"); break;
        case 6: {
            // The counter is raised first and then read back, so the comparison sees this loss
            // included. Equality, not "at least", means the achievement is reported at the loss
            // that reaches the number and not at later ones.
            PlayerDatabase::execute("UPDATE PlayerData SET EventValue = EventValue + 1 WHERE EventName = ?",
                                    {std::string("PoisonWaterLosses")});
            auto losses = PlayerDatabase::rows("SELECT EventValue FROM PlayerData WHERE EventName = ?",
                                               {std::string("PoisonWaterLosses")});
            bool reached = false;
            while (losses.next())
            {
                reached = reached || losses.getIntAtIndex(0) == POISONWATERLOSSES_ACHIEVEMENT;
            }
            if (reached)
            {
                _reportAchievement("ACH_POISONWATER");
            }
            lose("water", "contamination", "LoseContaminatedWater");
            break;
        }
        case 7: lose("sludge", nullptr, "LoseSludge"); break;
        // Lava at the goal loses the level like the other fluids: without a
        // lose sequence the level could neither go on nor restart.
        case 8: lose("lava", nullptr, "LoseSludge"); break;
        default: break; // 5 does not occur (mud reports 7)
    }
}

// The first call of a win finds mEndTimer at zero and does the one-time work: sound, animation,
// achievements and the mLevelOver latch. Later calls just fade the music and move the timer on
// towards the result.
void Screen_WaterTest::_updateWin(float dt)
{
    if (mEndTimer == 0.0f)
    {
        // Moving the timer off zero closes this block for the following frames. It also makes
        // lose() treat a later loss as already decided.
        mEndTimer += dt;
        if (!mAllGoalsFilled)
        {
            const float volume = secondStorylineLevel() ? 0.5f : 1.0f;
            // Zero or one filled goal gives group 130, two give 131, three or ten give 132. From
            // four to nine the group stays -1 and no sound is played here.
            int group = -1;
            if (mGoalsFilled <= 1)
            {
                group = 130;
            }
            else if (mGoalsFilled == 2)
            {
                group = 131;
            }
            else if (mGoalsFilled == 3 || mGoalsFilled == 10)
            {
                group = 132;
            }
            if (group >= 0)
            {
                SoundManager::getInstancePtr()->playSoundFromGroup(group, volume, 1.0f);
            }
        }
        // Vexley is left out because its win animation waits for the camera in _updateLevelEnd.
        if (GameSettings::currentStoryline != ST_VEXLEY && mTobbel != nullptr)
        {
            mTobbel->playAnimationFromGroup("Win", SkeletonActor::ASS_UntilRepeated, APM_Loop, 2, true);
        }
        mLevelCompleted = true;
        // The count must match exactly at the moment of the win. A loss, or an earlier result, has
        // set it back to zero, so the retries have to come without either in between.
        if (mPendingTimesRetried == RETRY_ACHIEVEMENT_PRESSED_COUNT)
        {
            _reportAchievement("ACH_OCD");
            mPendingTimesRetried = 0;
        }
        const int storyline = GameSettings::currentStoryline;
        const int pack = GameSettings::currentLevelPackIndex;
        const int level = GameSettings::currentLevelIndex;
        // Storyline, pack and level must all match, and the time must be strictly below the limit;
        // a time equal to it earns nothing.
        if (storyline == QUICKFINISH_ACHIEVEMENT_STORYLINE && pack == QUICKFINISH_ACHIEVEMENT_LEVEL_PACK_INDEX &&
            level == QUICKFINISH_ACHIEVEMENT_LEVEL_INDEX && mLevelTime < QUICKFINISH_ACHIEVEMENT_TIME)
        {
            _reportAchievement("ACH_QUICKFINISH");
        }
        if (storyline == QUICKFINISH_2_ACHIEVEMENT_STORYLINE && pack == QUICKFINISH_2_ACHIEVEMENT_LEVEL_PACK_INDEX &&
            level == QUICKFINISH_2_ACHIEVEMENT_LEVEL_INDEX && mLevelTime < QUICKFINISH_2_ACHIEVEMENT_TIME)
        {
            _reportAchievement("ACH_QUICKFINISH_2");
        }
        mLevelOver = true;
        if (mFirstCutTutorial && mTitleTimer <= 0.0f && mFocusHoldTimer <= 0.0f)
        {
            // A win dismisses the first-cut hint.
            mHintShown = true;
            // The larger value wins, so a hint timer at 0.4 is raised to 1.5 while one at 2.0
            // keeps its longer time.
            mHintTimer = std::max(mHintTimer, 1.5f);
            mHintTime = 0.0f;
        }
    }
    if (GameSettings::musicOn)
    {
        // The volume falls as the end timer rises: 0.75 at 0.25, silent from 1.0 on. The clamp is
        // needed because the timer runs on past 3, where the plain difference would be negative.
        SoundManager::getInstancePtr()->setMusicVolume(std::clamp(1.0f - mEndTimer, 0.0f, 1.0f));
        mMusicVolumeSetThisFrame = true;
        mMusicFading = true;
        mMusicFadeTime = 0.0f;
    }
    mEndTimer += dt;
}

// Works in a fixed order: achievements that need the world, the result list together with its
// database writes, the end of the transaction, then the screens, and last the reset of the end
// state. The list gathers what the next screen is to show, so values that get reduced or cleared
// later must be put in before that.
void Screen_WaterTest::_showResult()
{
    mPendingTimesRetried = 0;
    const int storyline = GameSettings::currentStoryline;
    const int pack = GameSettings::currentLevelPackIndex;
    const int level = GameSettings::currentLevelIndex;
    GameState* rules = mWorld ? mWorld->mGameState.get() : nullptr;
    const int overflow = rules != nullptr ? rules->getGoalOverflow() : 0;

    // The checks below read the world directly, so without one they are skipped as a group.
    if (storyline == ST_TOBBEL && mWorld)
    {
        if (pack == LASTDROP_ACHIEVEMENT_LEVEL_PACK_INDEX && level == LASTDROP_ACHIEVEMENT_LEVEL_INDEX &&
            !mWorld->mWaterLost)
        {
            _reportAchievement("ACH_LASTDROP");
        }
        if (pack == RAZARUZ_DASH_ACHIEVEMENT_LEVEL_PACK_INDEX && level == RAZARUZ_DASH_ACHIEVEMENT_LEVEL_INDEX &&
            mLevelTime < RAZARUZ_DASH_ACHIEVEMENT_TIME && mGoalsFilled > 2)
        {
            _reportAchievement("ACH_RAZARUZ_DASH");
        }
        if (pack == NO_CONVERTER_ACHIEVEMENT_LEVEL_PACK_INDEX && level == NO_CONVERTER_ACHIEVEMENT_LEVEL_INDEX &&
            !converterUsed(*mWorld))
        {
            _reportAchievement("ACH_NO_CONVERTER");
        }
    }

    // One star or none on a mystery level: kind 2 asks for all ten ducklings.
    auto reduceMysteryStars = [this]() {
        // Reduces the filled goals to one star or none. With kind 2, ten give 1 and nine give 0;
        // with other kinds, a single filled goal is enough for 1. The original count is lost, so
        // it must be stored as MysteryStars beforehand.
        if (mMysteryDuckKind == 2)
        {
            mGoalsFilled = mGoalsFilled == 10 ? 1 : 0;
        }
        else
        {
            mGoalsFilled = mGoalsFilled >= 1 ? 1 : 0;
        }
    };

    PropertyList result;
    // The play's whole result (best score, item found, plays, finish, stars,
    // time and the next level's unlock) is written in one transaction now,
    // before anything is handed on: the popup shows what is stored, and a
    // game ended in between never keeps half of it.
    std::optional<PlayerDatabase::Transaction> transaction;
    transaction.emplace();
    // A negative challenge ID means an ordinary play, with score, stars and collectible. A
    // challenge takes the other branch, which computes no score and handles no collectible.
    if (GameSettings::currentLevelChallengeID < 0)
    {
        int mysteryTotal = -1;
        if (storyline == ST_MYSTERY)
        {
            result.setValueForKey("MysteryStars", Property(mGoalsFilled));
            reduceMysteryStars();
            // The total is read before this method has written anything, so it holds the stars
            // stored up to now for the pack. This play's star is not added to it.
            mysteryTotal = DatabaseManager::sumColAsInt(PlayerDatabase::KEY, "Stars", PlayerDatabase::LEVEL_INFO,
                                                        "PackName = ?", {GameSettings::currentLevelPackName});
        }
        result.setValueForKey("Stars", Property(mGoalsFilled));
        result.setValueForKey("PlayTime", Property(mLevelTime));
        result.setValueForKey("ParTime", Property(mParTime));
        result.setValueForKey("Drops", Property(overflow));
        // Every shipped level has result music; a group without sounds gives
        // the first.
        const int sounds = SoundManager::getInstancePtr()->soundCountForGroup(121);
        // The level index wraps around the number of sounds: level 7 with 3 sounds gives 1. The
        // test for zero avoids a division by zero in the remainder.
        result.setValueForKey("SoundIndex", Property(sounds > 0 ? level % sounds : 0));

        int storedStars = 0;
        // NewStars is the gain over the stored stars: 1 stored and 3 now gives 2. With no gain, or
        // no row for the level, the key is absent.
        if (PlayerDatabase::firstInt(std::string("SELECT Stars FROM LevelInfo") + LEVEL_ROW, levelRow(), storedStars) &&
            storedStars < mGoalsFilled)
        {
            result.setValueForKey("NewStars", Property(mGoalsFilled - storedStars));
        }
        if (mIsBonusLevel)
        {
            result.setValueForKey("IsBonusLevel", Property(1));
        }
        // Both times are cut to whole numbers before scoring, so 41.9 counts as 41. The last
        // element of the returned list is the one used as the score.
        const int score = GameSettings::calculateScores(int(mLevelTime), int(mParTime), mGoalsFilled, overflow).back();
        if (overflow == 0 && !mIsBonusLevel && storyline != ST_VEXLEY)
        {
            _reportAchievement("ACH_SHALLOWBATH");
        }
        // Two thresholds apply: the score must beat mScore to be considered, and also the stored
        // BestScore to be written. A pack index of -1 skips the database.
        if (mScore < score)
        {
            mScore = score;
            int stored = 0;
            if (pack != -1 &&
                PlayerDatabase::firstInt(std::string("SELECT BestScore FROM LevelInfo") + LEVEL_ROW, levelRow(),
                                         stored) &&
                stored < mScore)
            {
                // A stored score of 0 is replaced without the high score mark, so a first score is
                // saved but not announced as a record.
                if (stored != 0)
                {
                    result.setValueForKey("IsHiScore", Property(1));
                }
                PlayerDatabase::execute(std::string("UPDATE LevelInfo SET BestScore = ?") + LEVEL_ROW,
                                        {mScore, GameSettings::currentLevelPackName, GameSettings::currentLevelName});
            }
        }
        if (mCollectibleID != -1)
        {
            const std::string table = mCollectibleIsFood ? PlayerDatabase::FOOD_INFO : PlayerDatabase::COLLECTIBLE_INFO;
            // A placeholder can stand for a value but not for a table name, so the name is joined
            // into the text. It is one of two constants; the ID is still bound.
            PlayerDatabase::execute("UPDATE " + table + " SET Unlocked=1 WHERE ID = ?", {mCollectibleID});
            result.setValueForKey("CollectibleID", Property(mCollectibleID));
            result.setValueForKey("IsNewCollectible", Property(mCollectibleFirstFind ? 1 : 0));
            // Builds a text key from kind and ID: item 12 gives ITEM_NAME_12, food 12 gives
            // FOOD_NAME_12.
            result.setValueForKey("CollectibleName", Property(std::string(mCollectibleIsFood ? "FOOD" : "ITEM") +
                                                              "_NAME_" + StringHelper::intToStr(mCollectibleID)));
            result.setValueForKey("VexleyCollectible", Property(mCollectibleIsFood ? 1 : 0));
            PlayerDatabase::execute(
                std::string("UPDATE LevelInfo SET CollectibleFound = ?") + LEVEL_ROW,
                {mCollectibleID, GameSettings::currentLevelPackName, GameSettings::currentLevelName});
        }
        else if (mNewCollectibleFound && !mNewCollectibleReported)
        {
            mNewCollectibleReported = true;
            result.setValueForKey("CollectibleAlert", Property(1));
        }
        if (GameSettings::currentLevelIsSecret)
        {
            result.setValueForKey("AttemptPackUnlock", Property(0));
        }
        if (!mLevelFailed)
        {
            ++mPendingTimesFinished;
        }
        if (storyline == ST_MYSTERY)
        {
            result.setValueForKey("IsMystery", Property(1));
            result.setValueForKey("StarType", Property(mMysteryDuckKind));
            result.setValueForKey("TotalMysteryStars", Property(mysteryTotal));
        }
        else if (storyline == ST_VEXLEY)
        {
            result.setValueForKey("IsVexley", Property(1));
        }
        if (mCollectibleID != -1)
        {
            const Property id(mCollectibleID);
            _sendGameAction("success", "collectible", &id);
        }
        const Property stars(mGoalsFilled);
        _sendGameAction("success", "score_stars", &stars);
        const Property time(mLevelTime);
        _sendGameAction("success", "score_time", &time);
    }
    else
    {
        // The IsMystery key set here does more than inform the next screen: further down it
        // decides between the cut-scene and the popup.
        if (!GameSettings::currentLevelIsMyst)
        {
            result.setValueForKey("IsVexley", Property(1));
        }
        else
        {
            result.setValueForKey("IsMystery", Property(1));
            if (storyline == ST_MYSTERY)
            {
                result.setValueForKey("MysteryStars", Property(mGoalsFilled));
                reduceMysteryStars();
                result.setValueForKey("Stars", Property(mGoalsFilled));
                result.setValueForKey("StarType", Property(mMysteryDuckKind));
            }
        }
        result.setValueForKey("ChallengeID", Property(GameSettings::currentLevelChallengeID));
        result.setValueForKey("AttemptPackUnlock", Property(0));
        ++mPendingTimesFinished;
    }

    // On a mystery level mGoalsFilled has been reduced by now, so it adds at most 1 here.
    mStarsEarned = std::max(mStarsEarned, mGoalsFilled);
    // Runs while the transaction is still open, so database writes made during this call belong to
    // the same unit. Moving it below the reset would split them from the score and collectible.
    preloadLevel(true);
    mResultCommitted = true;
    // The transaction is held in an optional so that it can end here, before the screens are
    // pushed, and not at the end of the method.
    transaction.reset();

    if (!mCameFromEditor && !mLeaveLevel)
    {
        // A bonus level with no goal filled gets a question instead of a result; other plays get
        // their result even with zero goals.
        if (!mIsBonusLevel || mGoalsFilled != 0)
        {
            if (result.keyExists("IsMystery"))
            {
                // A mystery's result comes after its cut-scene, which
                // replaces the screens with the list the level came from,
                // the result popup and the mystery reveal over it (the
                // result is stored already). The reveal is chosen by the
                // pack.
                result.setValueForKey("PuppetShowFile", Property(MYSTERY_WIN_SHOW));
                const int after = GameSettings::currentLevelChallengeID >= 0 ? ST_Challenges : ST_LevelSelect;
                result.setValueForKey("NextScreen", Property(after));
                result.setValueForKey("NextScreenFailsafe", Property(after));
                // The pack index can be -1, which is raised to 0 here.
                result.setValueForKey("PackIndex", Property(std::max(0, GameSettings::currentLevelPackIndex)));
                ScreenManager::pushScreen(ST_PuppetShow, result);
            }
            else
            {
                ScreenManager::pushScreen(ST_Popup, result);
            }
            if (mWorld)
            {
                mWorld->checkOneTimeAchievements();
            }
        }
        else if (!mLevelTransition)
        {
            SoundManager::getInstancePtr()->playSoundFromGroup(11, 1.0f, 1.0f);
            PropertyList question;
            question.setValueForKey("DialogueType", Property(1));
            question.setValueForKey("Header", Property(TextManager::getString("BONUS_FAIL_TITLE")));
            question.setValueForKey("Body",
                                    Property(TextManager::getString(storyline == ST_VEXLEY ? "BONUS_FAIL_BODY_VEXLEY"
                                                                                           : "BONUS_FAIL_BODY")));
            question.setValueForKey("ID", Property(6));
            // The stamp is made before the list is handed on, and the token is kept in
            // mBonusFailToken.
            mBonusFailToken = mRequests.stamp(question);
            ScreenManager::pushScreen(ST_Dialogue, question);
        }
        ScreenManager::commitScreenChanges();
    }
    else if (auto* title = widgetAs<Widget_Label>(HUD_TITLE))
    {
        title->mTextColor = Color::White;
        title->mBGColor = Color::White;
        title->mVisible = true;
        title->setText("LEVEL WON! (" + StringHelper::intToStr(overflow + 20) + "/30)");
    }

    // Clearing mShowResult keeps the result from being shown again in the next frame. The pause
    // matters just as much: the rules object may still report the win, and with the timer back at
    // zero an unpaused frame would start the whole win sequence over.
    mShowResult = false;
    mEndTimer = 0.0f;
    mCollectibleID = -1;
    mIsPaused = true;
}

} // namespace Ondrel

// The play screen's level changes (playing the level again, moving on to the
// next one) and what it does when another screen covers it and uncovers it
// again. The frame update finishes the changes behind their level fade.

#include "Screens/Screen_WaterTest.h"

#include "Progress/GameSettings.h"
#include "Progress/PlayerDatabase.h"
#include "Screens/PlatformMessages.h"
#include "Screens/ScreenTypes.h"
#include "World/World.h"

#include "Graphics/CameraController.h"
#include "Graphics/GUI/Widget_Label.h"
#include "Graphics/GUI/Widget_PushButton.h"
#include "Graphics/Sprite.h"
#include "Screens/ScreenManager.h"
#include "Screens/Transition.h"
#include "Screens/TransitionLoader.h"
#include "Sound/SoundManager.h"

namespace Ondrel
{

using namespace Kestovar;
using namespace OndrelConstants;

namespace
{

// How long after a pack's last level the screen waits before it leaves.
constexpr float NEXT_PACK_DELAY = 0.01f;

} // namespace

// This only begins the fade; the callers set the flags that say which change it covers.
// mLevelTransition takes over the new transition in place of any earlier one, and
// mTransitionCovered is cleared so that a previous fade's state does not count for this one. If no
// transition was loaded, the pointer is empty and the setup is skipped.
void Screen_WaterTest::_startLevelFade(float duration)
{
    TransitionLoadRequest request;
    request.name = GameSettings::TRANSITION_FADE;
    TransitionLoader::transitionFromNameDefault(&request);
    mLevelTransition.reset(request.transition);
    mTransitionCovered = false;
    if (mLevelTransition)
    {
        PropertyList fade;
        GameSettings::setStandardFadeProperties(fade);
        mLevelTransition->setup(duration, fade);
    }
}

void Screen_WaterTest::replayLevel(bool fade)
{
    mLevelReady = false;
    _sendGameAction("retry", std::string(), nullptr);
    // Even without a visible fade a very short transition runs, so both cases take the same path
    // to the level change.
    _startLevelFade(fade ? 0.25f : 0.01f);
    mChangingLevel = true;
    // A bonus level that is not a mystery level goes back to waiting for a tilt, with its clock at
    // zero. The prompt is made clear as well as hidden, so it cannot flash at full colour when it
    // is shown again.
    if (mIsBonusLevel && !mIsMysteryLevel)
    {
        mBonusTime = 0.0f;
        mWaitingForTilt = true;
        setVisible(widget(HUD_TITLE), false);
        setVisible(widget(HUD_BONUS_COUNTER), false);
        if (mTiltPrompt)
        {
            setVisible(widget(HUD_TILT_TEXT), false);
            setVisible(widget(HUD_PROMOTION_PANEL), false);
            mTiltPrompt->setVisible(false);
            mTiltPrompt->setColor(Color(0, 0, 0, 0));
        }
        if (GameSettings::currentLevelChallengeID >= 0)
        {
            setVisible(widget(HUD_CHALLENGE_TEXT), false);
        }
    }
    // The IDs from the last attempt are dropped so that they do not carry over into the new one.
    mCollectibleID = -1;
    mFoundCollectibleID = -1;
}

void Screen_WaterTest::nextLevel(bool fade, bool skip)
{
    mLevelReady = false;
    // Cleared before _armChallengeButton reads it to choose between the ordinary and the mystery
    // challenge.
    GameSettings::currentLevelIsMyst = false;
    _sendGameAction(skip ? "skip" : "next", std::string(), nullptr);

    if (GameSettings::onLastLevelInPack())
    {
        if (!mVisitCommitted)
        {
            preloadLevel(true);
        }
        // No level fade is started here. _leaveFinishedPack waits for the timer and then changes
        // the screen.
        mNextPackPending = true;
        mNextPackTimer = NEXT_PACK_DELAY;
        return;
    }
    if (GameSettings::currentLevelName == "NULL")
    {
        return;
    }
    // Copied before preloadLevel and unlockNextLevel run, so the search below counts from the
    // level being left whatever those calls change.
    const int index = GameSettings::currentLevelIndex;
    if (!mVisitCommitted)
    {
        preloadLevel(true);
    }

    std::string path;
    if (index == -1)
    {
        GameSettings::getNextLevelPath(path);
    }
    else
    {
        if (GameSettings::currentStoryline != ST_MYSTERY)
        {
            GameSettings::unlockNextLevel();
        }
        else
        {
            // Kind 2 passes only with exactly 10 goals filled; the other kinds need just one. The
            // count is then reduced to 1 or 0: 9 goals of kind 2 become 0, and the next level is
            // unlocked only if the player skipped.
            const bool passed = mMysteryDuckKind == 2 ? mGoalsFilled == 10 : mGoalsFilled > 0;
            mGoalsFilled = passed ? 1 : 0;
            if (passed || skip)
            {
                GameSettings::unlockNextLevel();
            }
        }
        // The pack's playable levels in their order; bonus levels are
        // reached from the level list, never by moving on.
        auto rows = PlayerDatabase::rows("SELECT Name, Filename, ParTime, IgnoreInStarCount, IsBonus FROM LevelInfo"
                                         " WHERE PackName = ? AND IsBonus = 0 ORDER BY ID",
                                         {GameSettings::currentLevelPackName});
        std::string file;
        // Rows are counted from 0 within this filtered list, so with index 3 the loop takes row 4,
        // the fifth level. The current index has to count the same list, without bonus levels. The
        // columns are read by position and must keep the order of the SELECT.
        for (int row = 0; rows.next(); ++row)
        {
            if (row != index + 1)
            {
                continue;
            }
            mParTime = rows.getFloatAtIndex(2);
            GameSettings::currentLevelName = rows.getStringAtIndex(0);
            GameSettings::currentLevelIsSecret = rows.getBoolAtIndex(3);
            GameSettings::currentLevelIsBonus = rows.getBoolAtIndex(4);
            file = rows.getStringAtIndex(1);
            GameSettings::currentLevelIndex = index + 1;
            break;
        }
        if (file.empty())
        {
            // No level follows: the pack's end, as after its last level.
            mNextPackPending = true;
            mNextPackTimer = NEXT_PACK_DELAY;
            return;
        }
        path = file + ".png";
        _armChallengeButton(file);
    }
    // An empty path from getNextLevelPath is treated like the end of the pack.
    if (path.empty())
    {
        mNextPackPending = true;
        mNextPackTimer = NEXT_PACK_DELAY;
        return;
    }
    // The flag and the path are the request that the frame update carries out behind the fade;
    // nothing is loaded here.
    mNextLevelPending = true;
    mNextLevelPath = path;
    mNextMetaPath.clear();

    _startLevelFade(fade ? DEFAULT_TRANSITION_FADE_LENGTH : 0.001f);
    mIsPaused = false;
    mSliderActive = false;
    setVisible(widget(HUD_TITLE), false);
    setVisible(widget(HUD_BONUS_COUNTER), false);
    if (GameSettings::currentLevelChallengeID >= 0)
    {
        setVisible(widget(HUD_CHALLENGE_TEXT), false);
    }
}

void Screen_WaterTest::_armChallengeButton(const std::string& levelFile)
{
    bool available = false;
    bool presented = false;
    const int challenge = GameSettings::getChallengeForLevel(levelFile, available, presented);
    // At most one of the two IDs is set, depending on currentLevelIsMyst, and the other is -1.
    // _updateChallengeButton relies on this to pick the button's look.
    mChallengeAvailable = GameSettings::currentLevelIsMyst ? -1 : challenge;
    const int second = GameSettings::getChallengeForLevel(levelFile, available, presented);
    mMysteryChallengeAvailable = GameSettings::currentLevelIsMyst ? second : -1;

    auto* button = widgetAs<Widget_PushButton>(HUD_CHALLENGE_BUTTON);
    if (presented && (mChallengeAvailable >= 0 || mMysteryChallengeAvailable >= 0))
    {
        if (button == nullptr)
        {
            return;
        }
        const bool mystery = mMysteryChallengeAvailable >= 0;
        if (const auto* look =
                widgetAs<Widget_PushButton>(mystery ? HUD_CHALLENGE_LOOK_MYSTERY : HUD_CHALLENGE_LOOK_ORDINARY))
        {
            button->setNormalTexture(look->mNormalTexture);
            button->_applyTile();
        }
        button->mVisible = true;
        // The resting place is taken over only if the button is not above the one already stored.
        // With a rest at y = 100 and a button 40 high at scale 1, the drop starts at 40; arming it
        // again in mid-drop must not make that height the new rest.
        if (button->getLocalPosition().y >= mChallengeButtonPos.y)
        {
            mChallengeButtonPos = button->getLocalPosition();
        }
        // Starting at -1 gives _updateChallengeButton a second of waiting before the second of the
        // drop.
        mChallengeButtonAnim = -1.0f;
        mChallengeButtonStart =
            mChallengeButtonPos - Vector2(0.0f, 1.5f * button->getSize().y * button->getWorldScale().y);
        return;
    }
    // With both IDs negative _updateChallengeButton returns at once, so the hidden button is not
    // moved.
    mChallengeAvailable = -1;
    mMysteryChallengeAvailable = -1;
    setVisible(button, false);
}

void Screen_WaterTest::_leaveFinishedPack(float dt)
{
    if (!mNextPackPending)
    {
        return;
    }
    mNextPackTimer -= dt;
    if (mNextPackTimer > 0.0f)
    {
        return;
    }
    // After a pack's last level the player goes back to the pack's level
    // list, where the next pack's unlock shows.
    mNextPackPending = false;
    ScreenManager::popAllScreens();
    ScreenManager::pushScreen(ST_LevelSelect);
    PropertyList fade;
    fade.setValueForKey(Transition::tk_pauseLength, Property(DEFAULT_TRANSITION_FADE_PAUSE_LENGTH));
    GameSettings::setStandardFadeProperties(fade);
    ScreenManager::commitScreenChanges(GameSettings::TRANSITION_FADE, DEFAULT_TRANSITION_FADE_LENGTH, fade);
}

void Screen_WaterTest::beingStacked()
{
    OndrelScreen::beingStacked();
    if (mIsPlayable == 1 && !mPerformanceTest)
    {
        mIsPaused = true;
    }
    if (mWidgetsLoaded)
    {
        // Only what the title card may have on screen is hidden. mTitleTimer itself is left alone,
        // because regainedTop reads it to decide whether to bring the card back.
        if (mTitleTimer > 0.0f)
        {
            for (int id :
                 {int(HUD_TITLE), int(HUD_LEVEL_NUMBER), int(HUD_TITLE_PANEL_LEFT), int(HUD_TITLE_PANEL_RIGHT)})
            {
                setVisible(widget(id), false);
            }
            if (mTiltPrompt)
            {
                setVisible(widget(HUD_TILT_TEXT), false);
                setVisible(widget(HUD_PROMOTION_PANEL), false);
                mTiltPrompt->setVisible(false);
            }
            if (GameSettings::currentLevelChallengeID >= 0)
            {
                setVisible(widget(HUD_CHALLENGE_TEXT), false);
            }
        }
        else if (mWaitingForTilt)
        {
            setVisible(widget(HUD_TITLE), false);
        }
        // regainedTop does not show these two again; _updateHints makes them visible itself as it
        // runs through a hint frame.
        if (mFirstCutTutorial)
        {
            setVisible(widget(HUD_HAND_HINT), false);
            setVisible(widget(HUD_CUT_HINT), false);
        }
    }
    if (mWorld)
    {
        mWorld->stopSounds();
    }
    SoundManager* sound = SoundManager::getInstancePtr();
    // Music that is not playing is not touched, so a player without music does not get any through
    // this pause.
    if (mIsPlayable == 1 && sound->isMusicPlaying())
    {
        sound->pauseMusic();
    }
    PropertyList idle;
    idle.setValueForKey("isDisabled", Property(0));
    sendMessage(MID_SetIdleTimer, idle);
    if (mMysterySound)
    {
        mMysterySound->pause();
    }
}

void Screen_WaterTest::regainedTop()
{
    mIsPaused = false;
    mBackPressed = false;
    // _updateTitleCard shows its widgets only on the card's first frame, so a card covered halfway
    // through has to be restored here. While the camera is still moving it stays hidden.
    if (mTitleTimer > 0.0f && !mCameraController->isAnimating())
    {
        setVisible(widget(HUD_TITLE), true);
        setVisible(widget(HUD_LEVEL_NUMBER), true);
        setVisible(widget(mTitleWidgetID), true);
        // The prompt comes back only if the tilt is still awaited; otherwise the card returns
        // without it.
        if (mTiltPrompt && mWaitingForTilt)
        {
            setVisible(widget(HUD_TILT_TEXT), true);
            mTiltPrompt->setVisible(true);
            if (!GameSettings::promotionSuffix.empty())
            {
                setVisible(widget(HUD_PROMOTION_PANEL), true);
            }
        }
        // As in _updateTitleCard, the challenge text replaces the title, so this swap must follow
        // the lines that show it.
        if (GameSettings::currentLevelChallengeID >= 0)
        {
            setVisible(widget(HUD_TITLE), false);
            setVisible(widget(HUD_CHALLENGE_TEXT), true);
        }
    }
    else if (mWaitingForTilt)
    {
        setVisible(widget(HUD_TITLE), true);
    }
    SoundManager* sound = SoundManager::getInstancePtr();
    if (sound->isMusicPaused())
    {
        sound->resumeMusic();
    }
    // beingStacked sets isDisabled to 0 for every level. It is set back to 1 only for bonus levels
    // that are not mystery levels, the same ones for which replayLevel waits for a tilt.
    if (mIsBonusLevel && !mIsMysteryLevel)
    {
        PropertyList idle;
        idle.setValueForKey("isDisabled", Property(1));
        sendMessage(MID_SetIdleTimer, idle);
    }
    sendMessage(MID_HideAd);
    if (mMysterySound)
    {
        mMysterySound->resume();
    }
}

} // namespace Ondrel

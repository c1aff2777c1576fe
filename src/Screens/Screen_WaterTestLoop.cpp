// The play screen's frame update: the camera, the world in fixed steps, the
// level fades of a restart or the next level, the characters' reactions,
// the camera slider, the deferred challenge start and the level music. The
// level's end, the HUD animations, the bonus timer and the special goal-item
// sequence are steps of their own (Screen_WaterTestSteps.cpp) run at their
// places in the frame.

#include "Screens/Screen_WaterTest.h"

#include "GameKit/PlayView.h"

#include "Progress/GameSettings.h"
#include "Progress/PlayerDatabase.h"
#include "World/GameState.h"
#include "World/World.h"

#include "Animation/SkeletalAnimation/Skeleton.h"
#include "Animation/SkeletalAnimation/SkeletonActor.h"
#include "Graphics/Camera.h"
#include "Graphics/CameraController.h"
#include "Graphics/GUI/ScreenCoord.h"
#include "Graphics/GUI/Widget_Slider.h"
#include "Graphics/Sprite.h"
#include "Screens/ScreenManager.h"
#include "Screens/Transition.h"
#include "Sound/SoundManager.h"
#include "Text/TextManager.h"
#include "Utilities/Random.h"

#include <algorithm>

namespace Ondrel
{

using namespace Kestovar;
using namespace OndrelConstants;

// The result also sets the pace of the music fade in update. A promotion bonus or the first
// attempt at a challenge gives 4 seconds, anything else gives 2.
float Screen_WaterTest::_titleDuration() const
{
    const bool firstChallengeAttempt = GameSettings::currentLevelChallengeID >= 0 && mPendingTimesPlayed == 1;
    return mPromotionBonus || firstChallengeAttempt ? 4.0f : 2.0f;
}

void Screen_WaterTest::update(float dt, bool isTop)
{
    // Both this clock and _leaveFinishedPack run while the level is still loading. Everything
    // below the mLoadFinished check needs a loaded level.
    mTimeOnScreen += dt;
    mMusicVolumeSetThisFrame = false;
    _leaveFinishedPack(dt);
    if (!mLoadFinished)
    {
        return;
    }
    if (GameSettings::currentLevelPackName == "LP_BONUS_BOLTWICK" && TextManager::mCurrentLanguage != RUSSIAN)
    {
        if (Widget* panel = widget(HUD_THEMED_PANEL))
        {
            panel->mVisible = true;
        }
    }
    Fluids* fluids = mWorld ? mWorld->mFluids.get() : nullptr;
    if (fluids != nullptr)
    {
        // Trails fade by default. The flag is set again on each loaded frame, so the camera branch
        // below has to clear it anew for as long as the camera is animating.
        fluids->mFadeTrails = true;
    }

    if (!mIsPaused)
    {
        mCamera->update(dt);
        mCameraController->update(dt);
        if (mCameraController->isAnimating())
        {
            _setSliderFromCamera();
            if (fluids != nullptr)
            {
                fluids->mFadeTrails = false;
            }
        }
        else
        {
            // The intro pan counts as over once the camera controller is at rest. The title card
            // further down waits for the same condition.
            mIntroPanStarted = false;
        }
        const float titleDuration = _titleDuration();
        if (GameSettings::musicOn && mMusicFading && mMusicFadeTime <= titleDuration && mTitleTimer > 0.0f)
        {
            // Fade time runs at double speed, so full volume is reached halfway through the title:
            // a 2 second title gives a ratio of 0.5 after 0.5 seconds and 1.0 after 1 second.
            mMusicFadeTime += 2.0f * dt;
            const float ratio = std::clamp(mMusicFadeTime / titleDuration, 0.0f, 1.0f);
            SoundManager::getInstancePtr()->setMusicVolume(ratio);
            // Without this flag _updateMusic, at the end of the same frame, would put the volume
            // back to 1.0 and the fade would not be heard.
            mMusicVolumeSetThisFrame = true;
            if (ratio >= 1.0f)
            {
                mMusicFading = false;
            }
        }
        if (mTitleTimer > 0.0f && !mCameraController->isAnimating())
        {
            _updateTitleCard(dt);
        }
    }

    if (mTiltPrompt)
    {
        mTiltPrompt->update(dt);
    }
    // A true result ends the frame here, before the fades, the world step and the widget update.
    if (mIsBonusLevel && !mIsMysteryLevel && !mIsPaused && _updateBonusLevel(dt))
    {
        return;
    }
    // A true result means the level was just replaced or is about to be, so the rest of the frame
    // must not run. The fluids pointer taken above may also be stale after this call, because the
    // world it came from can be reset inside.
    if (_updateLevelFades(dt))
    {
        return;
    }
    _updateLevelEnd(dt);
    _updateGoalIcons(dt);

    if (!mIsPaused)
    {
        // The camera position is the centre of the view, so half the size lies on either side:
        // centre y 50 with height 40 gives 30 to 70. _updateVexleyReaction reads these bounds
        // later in the frame.
        mViewMin = mCamera->getPosition() - mCamera->getSize() * 0.5f;
        mViewMax = mCamera->getPosition() + mCamera->getSize() * 0.5f;
        // Level time stands still during a level fade, a screen change and after the win, so none
        // of these count towards the player's time.
        if (!mLevelTransition && !ScreenManager::isTransitioning() && !_isLevelWon())
        {
            mLevelTime += dt;
        }
        _updateCollectibleFlyIn(dt);
        _updateIdleAnimation(dt);
        _updateHints(dt);
        _updateHandHint(dt);
        _stepWorld(dt);
        _updateVexleyReaction(dt);
        _updateCameraSlider(dt);
    }
    _updateTobbelButtonPlacement();
    _updateChallengeButton(dt);
    if (!mIsPaused)
    {
        // Comes after _stepWorld, so a change of mGameSpeed made by the sequence first affects the
        // physics steps of the next frame.
        _updatePlatinumDuck(dt);
    }
    _updateChallengeStart();
    mWidgetMgr->update(dt);
    _updateMusic(isTop);
}

// --- The world ---------------------------------------------------------------

void Screen_WaterTest::_stepWorld(float dt)
{
    // preUpdate and postUpdate run once per frame with the real dt, around the fixed steps.
    if (!mWorld)
    {
        return;
    }
    mWorld->preUpdate(dt);
    // The cooldown counts upwards. Zero means idle, a positive value keeps it running, and at 2.5
    // seconds it drops back to zero.
    if (mTouchAnimCooldown > 0.0f)
    {
        mTouchAnimCooldown += dt;
        if (mTouchAnimCooldown >= 2.5f)
        {
            mTouchAnimCooldown = 0.0f;
        }
    }
    // Slow motion shrinks the time handed to a step and leaves the step count to the accumulator:
    // at mGameSpeed 0.5 a step advances the world by half of PhysicsUpdateRate.
    GameKit::runFixedSteps(
        mAccumulator, dt, [&] { mWorld->update(PhysicsUpdateRate * mGameSpeed); }, PhysicsUpdateScaleFactor,
        PhysicsUpdateRate);
    mWorld->postUpdate(dt);
}

// --- Level fades ---------------------------------------------------------------------

bool Screen_WaterTest::_updateLevelFades(float dt)
{
    if (!mLevelTransition)
    {
        return false;
    }
    // A restart is handled before a pending next level, and its branch returns on all paths, so
    // the two never share a frame.
    if (mChangingLevel)
    {
        // The swap happens one update after the fade reported TP_Covered, so the old level is
        // dropped while the screen is hidden.
        if (mTransitionCovered)
        {
            mTransitionCovered = false;
            mIsPaused = false;
            mWorld.reset();
            mLevelLoaded = false;
            // While this is false, update returns before it reaches the fades, so the transition
            // stays covered until loading has finished.
            mLoadFinished = false;
            _reloadCurrentLevel();
            return true;
        }
        // A long frame (the one that reloaded the level) does not skip the fade.
        const float step = dt > 0.0f ? std::min(dt, 1.0f / 30.0f) : 0.0f;
        const unsigned int phase = mLevelTransition->update(step);
        if (phase == TP_Finished)
        {
            // Dropping the transition is what makes this function return early again and lets
            // mLevelTime resume.
            mLevelTransition.reset();
            mChangingLevel = false;
            mBackPressed = false;
        }
        else if (phase == TP_Covered)
        {
            mTransitionCovered = true;
        }
        return false;
    }
    if (mNextLevelPending)
    {
        if (mTransitionCovered)
        {
            mTransitionCovered = false;
            mWorld.reset();
            mLevelLoaded = false;
            mLoadFinished = false;
            // The pending play left by the last commit is the new level's
            // first attempt.
            mVisitCommitted = false;
            mResultCommitted = false;
            loadLevel(mNextLevelPath, mNextMetaPath);
            return true;
        }
        const unsigned int phase = mLevelTransition->update(dt);
        if (phase == TP_Finished)
        {
            mLevelTransition.reset();
            mNextLevelPending = false;
            mBackPressed = false;
        }
        else if (phase == TP_Covered)
        {
            mTransitionCovered = true;
            // From the moment of full cover the rest of the frame is skipped, so the level-end,
            // HUD and world steps no longer run on the old level.
            return true;
        }
    }
    return false;
}

// Outside a pack the path comes from the level list by index, inside a pack from the LevelInfo
// row. Both lookups may leave it empty, which selects the fallback.
void Screen_WaterTest::_reloadCurrentLevel()
{
    std::string path;
    if (GameSettings::currentLevelPackName.empty())
    {
        const int index = GameSettings::currentLevelIndex;
        // The range check comes before the cast to size_t; an index of -1 would otherwise become a
        // huge subscript.
        if (index >= 0 && index < static_cast<int>(GameSettings::mLevelList.size()))
        {
            path = GameSettings::mLevelList[size_t(index)];
        }
    }
    else
    {
        std::string file;
        if (PlayerDatabase::firstText("SELECT Filename FROM LevelInfo WHERE PackName = ? AND Name = ?",
                                      {GameSettings::currentLevelPackName, GameSettings::currentLevelName}, file))
        {
            path = file + ".png";
        }
    }
    // A level without a row (or outside the list) is played again from the
    // path it was loaded from.
    if (path.empty())
    {
        path = mLevelPath;
    }
    preloadLevel(false);
    loadLevel(path, std::string());
}

// --- Characters -------------------------------------------------------------------------

void Screen_WaterTest::_updateIdleAnimation(float dt)
{
    // Zero or less means switched off. A positive value counts down, plays one animation and ends
    // at -1, so the timer has to be set again for another.
    if (mIdleAnimTimer <= 0.0f)
    {
        return;
    }
    mIdleAnimTimer -= dt;
    if (mIdleAnimTimer > 0.0f)
    {
        return;
    }
    if (mTobbel != nullptr)
    {
        const char* name = GameSettings::currentStoryline == ST_VEXLEY ? "IdleFrustratedStrong" : "IdleBangPipes";
        mTobbel->playAnimation(name, SkeletonActor::ASS_Always, 0.0f, APM_Once, -1, true);
    }
    mIdleAnimTimer = -1.0f;
}

void Screen_WaterTest::_updateVexleyReaction(float dt)
{
    // The reaction is tied to the moment of coming into view: mVexleyReacted holds the visibility
    // of the previous check. While the camera is animating, nothing changes, so the reaction waits
    // for it to settle.
    if (mVexley == nullptr || mCameraController->isAnimating())
    {
        return;
    }
    Vector2 position;
    // Only the lower y bound of the view is tested. An actor whose position cannot be found counts
    // as out of view.
    if (!_actorPosition(mVexley, position) || position.y <= mViewMin.y)
    {
        mVexleyVisible = false;
    }
    else
    {
        mVexleyVisible = true;
        if (!mVexleyReacted)
        {
            if (mTobbel != nullptr)
            {
                mTobbel->playAnimation("TouchSpooked", SkeletonActor::ASS_Never, 0.0f, APM_Once, 0, true);
            }
            // Remainders 0 to 4 choose the chuckle and 5 to 9 the frustrated idle.
            const bool chuckle = Random::global().next() % 10 <= 4;
            mVexley->playAnimation(chuckle ? "TouchChuckle" : "IdleFrustratedStrong", SkeletonActor::ASS_Always, 0.0f,
                                   APM_Once, -1, true);
        }
        mVexley->update(dt);
    }
    // Leaving the view clears this too, so the next appearance triggers the reaction again.
    mVexleyReacted = mVexleyVisible;
}

// --- HUD ------------------------------------------------------------------------------------

void Screen_WaterTest::_updateCameraSlider(float dt)
{
    if (mCameraSlider == nullptr)
    {
        return;
    }
    _clipCameraToWorld();
    const float width = ScreenCoord::sScreenSize.x;
    // An inactive slider rests 30 percent of the screen width to the left of its home. It moves
    // one screen width per second, so the whole way takes 0.3 seconds; min and max stop it from
    // overshooting.
    const float target = mSliderActive ? mSliderHomePos.x : mSliderHomePos.x - 0.3f * width;
    Vector2 position = mCameraSlider->getLocalPosition();
    const float reach = dt * width;
    if (position.x < target)
    {
        position.x = std::min(target, position.x + reach);
    }
    else if (position.x > target)
    {
        position.x = std::max(target, position.x - reach);
    }
    mCameraSlider->setLocalPosition(position);
}

void Screen_WaterTest::_updateChallengeStart()
{
    // The delay counts frames, not seconds. With a value of 2 the first call lowers it to 1 and
    // the second starts the challenge; zero means none is pending.
    if (mChallengeDialogDelay <= 0)
    {
        return;
    }
    if (--mChallengeDialogDelay > 0)
    {
        return;
    }
    const size_t dot = mLevelPath.rfind('.');
    // goPlayLevel gets the path without its extension: "a/b.png" becomes "a/b", and a path without
    // a dot is passed whole.
    const std::string name = dot == std::string::npos ? mLevelPath : mLevelPath.substr(0, dot);
    if (mChallengeAvailable >= 0)
    {
        GameSettings::goPlayLevel(name, mChallengeAvailable, {0, 1, 2});
    }
    else
    {
        GameSettings::goPlayLevel(name, mMysteryChallengeAvailable, {3, 0, 2});
    }
}

void Screen_WaterTest::_updateMusic(bool isTop)
{
    if (!isTop || !GameSettings::musicOn)
    {
        return;
    }
    SoundManager* sound = SoundManager::getInstancePtr();
    // A fade that set the volume earlier in this frame keeps it.
    if (!mMusicVolumeSetThisFrame)
    {
        sound->setMusicVolume(1.0f);
    }
    const int group = GameSettings::currentLevelIndex == 0 ? 3 : 4;
    // Music starts when nothing is playing or another group is, so a running track is left alone
    // and a finished one is followed by a new one.
    if (!(sound->isMusicPlaying() && sound->getCurrentMusicGroup() == group))
    {
        sound->playMusicFromGroup(group, false);
    }
}

} // namespace Ondrel

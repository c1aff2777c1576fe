// The play screen's frame (in its fixed order), drawing on its two layers,
// the widgets' reports (fingers on the play area go to the world), the back
// key and pause, being covered and uncovered, and the level music.

#include "Screens/Screen_Game.h"

#include "Progress/GameSettings.h"
#include "Screens/NotificationSingleton.h"
#include "Screens/ScreenSettings.h"
#include "World/GameState.h"
#include "World/World.h"

#include "GameKit/PlayView.h"

#include "Animation/SkeletalAnimation/SkeletonActor.h"
#include "Graphics/Camera.h"
#include "Graphics/CameraController.h"
#include "Graphics/GUI/FingerInfo.h"
#include "Graphics/GUI/ScreenCoord.h"
#include "Graphics/GUI/Widget_FingerCatcher.h"
#include "Graphics/GUI/Widget_Slider.h"
#include "Graphics/GraphicsGL.h"
#include "Screens/ScreenManager.h"
#include "Screens/Transition.h"
#include "Sound/SoundManager.h"
#include "Utilities/Random.h"

#include <algorithm>
#include <vector>

namespace Zorrit
{

using namespace Kestovar;

namespace
{

// Matched whole against the hero's current animation name. While one of these plays, _heroReaction
// leaves him alone, so a talking animation left out of this list can be cut short by an explosion.
const char* const kTalkAnimations[] = {"TalkHemmickLoop", "TalkHemmickIn",  "TalkHemmickOut",
                                       "TalkTanselIn",    "TalkTanselLoop", "TalkTanselOut",
                                       "TalkMarboIn",     "TalkMarboLoop",  "TalkMarboOut"};

bool talking(const SkeletonActor& hero)
{
    const std::string current = hero.getCurrentAnimationName();
    return std::any_of(std::begin(kTalkAnimations), std::end(kTalkAnimations),
                       [&](const char* name) { return current == name; });
}

} // namespace

// The early returns come first: a load problem or an unready level stops the frame before the
// transition, the world and even the widgets are updated. After that the transition moves, then
// the world unless frozen, then the widgets.
void Screen_Game::update(float dt, bool)
{
    if (!mLoadProblem.empty())
    {
        _showLoadProblem();
        return;
    }
    if (!mReady)
    {
        return;
    }
    // Set by _animationEventCallback when the landing animation finishes. Clearing it here means a
    // request lasts only until the next frame that gets this far.
    mIntroVoiceRequested = false;

    if (mTransition)
    {
        // The reload runs one update after the one that saw TP_Covered. Both hero pointers are
        // cleared before the world is destroyed, so neither its teardown nor this screen can reach
        // the hero through them. While mReady is false, draw shows nothing but the transition.
        if (mReloadPending)
        {
            mReloadPending = false;
            if (mWorld)
            {
                mWorld->mHero = nullptr;
            }
            mHero = nullptr;
            mWorld.reset();
            mLevelLoaded = false;
            mReady = false;
            loadLevel(mLevelPath, std::string());
            return;
        }
        // In any phase other than TP_Covered the frame carries on, so the world keeps running
        // under a fade. TP_Covered returns early and leaves the old world untouched until the
        // reload.
        const unsigned int phase = mTransition->update(dt);
        if (phase == TP_Finished)
        {
            mTransition.reset();
            // Releases the latch that backKeyPressed sets, so the pause menu can be opened again
            // once a restart or level change has faded in.
            mPausePending = false;
        }
        else if (phase == TP_Covered)
        {
            mReloadPending = true;
            return;
        }
    }

    if (!mFrozen && mWorld)
    {
        _updateCameras(dt);
        _updateTitleWidgets(dt);
        _updateStarCounter();
        _updateCollectibleAnimation(dt);
        _updateTobbelButtonPlacement();
        _updateSpecialAnimations(dt);
        _updateAnimatingZorrit(dt);

        // The reaction has to read both flags before they are cleared. One raised later in the
        // frame is answered in the next frame, and one that _heroReaction declines is dropped
        // rather than kept for later.
        _heroReaction();
        mStarseedDead = false;
        GameSettings::didExplode = false;

        // No verdict while a transition runs, or a lost level would be judged again during its own
        // restart fade. _checkOutcome may start that fade, but the world is replaced only in a
        // later update, so mWorld stays valid below.
        if (!mTransition && mPlaying)
        {
            _checkOutcome(dt);
        }
        // Play time stops at the win. It keeps counting after a loss, and in a world that has no
        // game state.
        if (!(mWorld->mGameState && mWorld->mGameState->isGameWon()))
        {
            mPlayTime += dt;
        }
        _updateMusic(dt);
        _stepWorld(dt);
    }
    mWidgetMgr->update(dt);
}

// A dead starseed takes precedence over an explosion: if both happened in one frame, only the
// starseed branch runs, even when its draw comes to nothing.
void Screen_Game::_heroReaction()
{
    const bool seedDied = mStarseedDead;
    if (mHero == nullptr || mTransition || !mPlaying || mWon || mLost || !(seedDied || GameSettings::didExplode) ||
        GameSettings::currentLevelIsBonus || talking(*mHero))
    {
        return;
    }
    if (seedDied)
    {
        // One remainder out of ten, so the hero reacts to roughly every tenth death.
        if (Random::global().next() % 10 == 5)
        {
            mHero->playAnimationFromGroup("GnomeKilled", AnimationPlaybackMode(0), -1, false);
        }
    }
    else if (mHero->getCurrentAnimationName() != "ExplosionOccurred")
    {
        mHero->playAnimationFromGroup("Explosion", AnimationPlaybackMode(0), -1, false);
    }
}

void Screen_Game::_updateMusic(float dt)
{
    if (!GameSettings::musicOn)
    {
        return;
    }
    SoundManager* sound = SoundManager::getInstancePtr();
    // The timer runs at twice real time, so its 3.0 is reached after 1.5 seconds; 0.75 seconds in
    // it stands at 1.5 and the volume is half of MUSIC_VOL. It advances only while the title timer
    // is running.
    if (mMusicFadeIn && mMusicFadeTimer <= 3.0f && mTitleTimer > 0.0f)
    {
        mMusicFadeTimer += 2.0f * dt;
        const float ratio = mMusicFadeTimer > 0.0f ? std::min(1.0f, mMusicFadeTimer / 3.0f) : 0.0f;
        sound->setMusicVolume(ZC::MUSIC_VOL * ratio);
        if (mMusicFadeTimer / 3.0f >= 1.0f)
        {
            mMusicFadeIn = false;
        }
    }
    // Level index 0 has its own music group; every other index, including the -1 of levels outside
    // the packs, shares group 2.
    const int group = GameSettings::currentLevelIndex == 0 ? 1 : 2;
    if (!sound->isMusicPlaying() || sound->getCurrentMusicGroup() != group)
    {
        sound->playMusicFromGroup(group, false);
    }
}

// preUpdate and postUpdate run once a frame with the frame's own dt, while update gets the same
// fixed step whatever the frame rate. How many steps fit is left to runFixedSteps, with
// mAccumulator lasting from frame to frame.
void Screen_Game::_stepWorld(float dt)
{
    World& world = *mWorld;
    world.preUpdate(dt);
    mLastSteps = GameKit::runFixedSteps(
        mAccumulator, dt, [&] { world.update(ZC::PhysicsUpdateRate); }, ZC::PhysicsUpdateScaleFactor,
        ZC::PhysicsUpdateRate);
    world.postUpdate(dt);
}

// --- Drawing -------------------------------------------------------------------------

void Screen_Game::draw(int layer)
{
    // Without a world to show, the transition is still drawn on the upper layer, so the screen
    // stays covered during a reload.
    if (!mReady || mDrawPaused || !mWorld)
    {
        if (mTransition && layer == 1)
        {
            mTransition->draw();
        }
        return;
    }
    if (layer == 1)
    {
        if (mPlaying && !mPerformanceTest)
        {
            renderWidgets();
        }
        // Drawn after the widgets so that the fade covers them too.
        if (mTransition)
        {
            mTransition->draw();
        }
    }
    else if (layer == 0)
    {
        // The batch is flushed before the viewport is restored, because the gathered sprites must
        // be drawn with the camera's viewport.
        mSpriteBatch.start(SpriteBatch::BATCH_MODE_OPTIMAL_LAYERED);
        mCamera->updateViewport();
        mWorld->draw(&mSpriteBatch, mCamera->getPosition(), mCamera->getSize(), World::DRAW_ALL);
        _drawEndcaps();
        mSpriteBatch.flush();
        Camera::restoreViewport();
    }
}

// --- Input -----------------------------------------------------------------------------

void Screen_Game::handleEvent(int widgetId, const Widget::WidgetActionRet& result, Widget* source)
{
    const bool pressed = result.valBool;
    switch (widgetId)
    {
        case HUD_PAUSE:
            if (pressed)
            {
                backKeyPressed();
            }
            break;
        case HUD_RESTART:
        case HUD_RESTART_ALT:
            if (pressed)
            {
                _sendAnalytics("retry", std::string(), nullptr);
                // A running transition blocks the restart, so pressing again cannot start the fade
                // over.
                if (!mTransition)
                {
                    mWidgetMgr->_clearFingers();
                    replayLevel(true);
                    ++mRestartPresses;
                }
            }
            break;
        case HUD_PLAY_AREA:
            if (auto* area = dynamic_cast<Widget_FingerCatcher*>(source))
            {
                _touchesToWorld(*area);
            }
            break;
        case HUD_SLIDER:
            // The slider has no say while the camera animates, or the two would fight over its
            // position. The button is placed again at once instead of waiting for the next update.
            if (mSlider != nullptr && mSlider->mVisible && !mCameraController->isAnimating())
            {
                _setCameraFromSlider();
                _updateTobbelButtonPlacement();
            }
            break;
        case HUD_HERO:
            if (pressed && !mWon && !mLost && mTitleTimer <= 0.0f && mDelayedTitleTimer <= 0.0f && mHero != nullptr &&
                !mTapPlaying)
            {
                mHero->playAnimationFromGroup("IdleTap", SkeletonActor::AnimationSoundState(0),
                                              AnimationPlaybackMode(0), -1, true);
                // Blocks further taps until _animationEventCallback hears that an animation has
                // finished.
                mTapPlaying = true;
            }
            break;
        default: break;
    }
}

// A finger in its first update becomes a touch down, later ones become moves from the last to the
// current position. Releases are passed on even while the camera animates, so the world is not
// left holding a finger that has gone.
void Screen_Game::_touchesToWorld(Widget_FingerCatcher& area)
{
    if (!mWorld)
    {
        return;
    }
    for (const auto& [touchId, caught] : area.mCaughtFingers)
    {
        if (mCameraController->isAnimating())
        {
            // A finger on a moving camera hurries it along instead.
            if (mDelayedTitleTimer <= 0.0f && !mHoldFocus)
            {
                mCamera->endAnimations(false);
            }
            continue;
        }
        if (caught.finger == nullptr)
        {
            continue;
        }
        const FingerInfo& finger = *caught.finger;
        if (caught.updatesHeld == 0)
        {
            mWorld->handleTouchDown(touchId, screenToWorld(finger.curPos));
        }
        else
        {
            mWorld->handleTouchMoved(touchId, screenToWorld(finger.lastPos), screenToWorld(finger.curPos));
        }
    }
    // The ids are copied so that neither loop walks mLostFingers while lostFingerHandled is called
    // on the area. All positions are asked for before the first finger is reported as handled.
    const std::vector<int> lost(area.mLostFingers.begin(), area.mLostFingers.end());
    for (int touchId : lost)
    {
        mWorld->handleTouchUp(touchId, screenToWorld(area.getLostFingerPosition(touchId)));
    }
    for (int touchId : lost)
    {
        area.lostFingerHandled(touchId);
    }
}

void Screen_Game::handleFocus(Widget* source, FocusEvent event)
{
    // Focus events from the hero's widget stop here and do not reach the base class; an event
    // without a source does.
    if (source != nullptr && source->getWidgetNameAsInt() == HUD_HERO)
    {
        return;
    }
    OndrelScreen::handleFocus(source, event);
}

// --- Pause and being covered --------------------------------------------------------------

void Screen_Game::backKeyPressed()
{
    // mPausePending keeps a second press from opening a second menu before the first has covered
    // this screen. regainedTop clears it.
    if (mPausePending || mTransition)
    {
        return;
    }
    mWidgetMgr->_clearFingers();
    mPausePending = true;
    if (mCameFromEditor)
    {
        closeScreen();
        return;
    }
    PropertyList list;
    list.setValueForKey("IsBonus", Property(mWorld && mWorld->mIsBonusLevel ? 1 : 0));
    list.setValueForKey("IsSecret", Property(GameSettings::currentLevelIsSecret ? 1 : 0));
    ScreenSettings::goGameMenu(list);
}

// Stops the world through mFrozen, its sounds and the level music. regainedTop undoes the freeze
// and the music pause.
void Screen_Game::beingStacked()
{
    OndrelScreen::beingStacked();
    if (mPlaying && !mPerformanceTest)
    {
        mFrozen = true;
    }
    if (mWidgetsLoaded && mTitleTimer > 0.0f)
    {
        // Relies on the ids from HUD_TITLE to HUD_SIDE_TITLE_RIGHT being consecutive. Ids without
        // a widget are skipped.
        for (int id = HUD_TITLE; id <= HUD_SIDE_TITLE_RIGHT; ++id)
        {
            if (Widget* w = widget(id))
            {
                w->mVisible = false;
            }
        }
    }
    if (mWorld)
    {
        mWorld->stopSounds();
    }
    if (!mWon)
    {
        NotificationSingleton::getInstancePtr()->markSubtitleHidden();
    }
    SoundManager* sound = SoundManager::getInstancePtr();
    const int group = sound->getCurrentMusicGroup();
    // Only the two level groups chosen by _updateMusic are paused; other music plays on under the
    // covering screen.
    if (mPlaying && (group == 1 || group == 2) && sound->isMusicPlaying())
    {
        sound->pauseMusic();
    }
}

void Screen_Game::regainedTop()
{
    // mLoadProblemShown stays set, so nothing below runs for a level that failed to load, and
    // mLeftAfterProblem makes sure the player is sent away just once.
    if (mLoadProblemShown)
    {
        // The problem has been read: back to where the player came from.
        if (!mLeftAfterProblem)
        {
            mLeftAfterProblem = true;
            _leaveLevel();
        }
        return;
    }
    mFrozen = false;
    mPausePending = false;
    // Brings back only the titles that belong to this level, with mSideTitle naming the one side
    // title in use, and only if their time had not run out.
    if (mTitleTimer > 0.0f && !mCameraController->isAnimating())
    {
        for (int id : {int(HUD_TITLE), int(HUD_SHORTHAND), mSideTitle})
        {
            if (Widget* w = widget(id))
            {
                w->mVisible = true;
            }
        }
    }
    SoundManager* sound = SoundManager::getInstancePtr();
    if (sound->isMusicPaused())
    {
        sound->resumeMusic();
    }
    NotificationSingleton::getInstancePtr()->hideSubtitle();
    _sendMessage(MESSAGE_HIDE_BANNER);
}

} // namespace Zorrit

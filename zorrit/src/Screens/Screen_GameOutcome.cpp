// How a sibling level ends: a loss plays the hero's fail animation and
// restarts the level; a win focuses on the hero, whose "Win" marker opens the
// doors, rides it out through a tube and hands the score to the result popup.
// Also the tube rides, restarting and the next level; the records of the end
// stand beside it.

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

// --- Outcome checks ---------------------------------------------------------------------

void Screen_Game::_checkOutcome(float dt)
{
    // A world without game state has no outcome and plays on until the player leaves.
    GameState* rules = mWorld->mGameState.get();
    if (rules == nullptr)
    {
        return;
    }
    // The loss is asked about first, so it wins if both hold. The rules may report the same result
    // frame after frame; the guards in _gameLost and _gameWon make each act once.
    if (rules->isGameOver())
    {
        _gameLost();
    }
    else if (rules->isGameWon())
    {
        _gameWon();
    }
    if (mLost)
    {
        mOutcomeTimer += dt;
        // Both conditions must hold: a one second fail animation still waits until 1.5 seconds,
        // while a three second one delays the restart until it has finished and the callback sets
        // mAutoReplay.
        if (mOutcomeTimer > 1.5f && !mWon && mAutoReplay)
        {
            // Back to zero because _gameLost and _gameWon refuse to act on any other value;
            // without this the restarted level could not end.
            mOutcomeTimer = 0.0f;
            replayLevel(true);
            mLost = false;
        }
        return;
    }
    if (!mWon)
    {
        return;
    }
    mOutcomeTimer += dt;
    // With no hero steps to wait for, the popup simply follows the win after 2.75 seconds.
    if (!mHeroWinPath)
    {
        if (mOutcomeTimer > 2.75f && !mResultsPushed)
        {
            _pushLevelResultsScreen();
        }
        return;
    }
    // The hero's win runs on the shared timer: the camera turns to him after half a second and he
    // celebrates after one. Each step has its own flag because the timer stays past its threshold.
    // From then on, animation events lead to the doors, the ride and the popup.
    if (mOutcomeTimer > 0.5f && !mFocusedAfterWin)
    {
        mFocusedAfterWin = true;
        mSlideIn = false;
        _focusOnTobbel(true);
    }
    if (mOutcomeTimer > 1.0f && !mWinAnimationStarted)
    {
        mWinAnimationStarted = true;
        if (!mHero->playAnimationFromGroup("Win", APM_Once, -1, true))
        {
            // No celebration to wait for: open the doors and ride out now.
            if (!mWorld->mPortals.empty())
            {
                mWorld->mPortals.front()->openAllDoors();
            }
            _animateZorrit(false, HEAD_UP);
        }
    }
    if (GameSettings::musicOn)
    {
        // The volume falls with the outcome timer: three quarters at 0.25 seconds, nothing at one
        // second. Rearming the fade-in here lets _updateMusic raise the music from silence once a
        // title timer runs again.
        SoundManager::getInstancePtr()->setMusicVolume(ZC::MUSIC_VOL * (1.0f - mOutcomeTimer));
        mMusicFadeIn = true;
        mMusicFadeTimer = 0.0f;
    }
}

// Gives the analytics word for a fail reason, judged by the first generator in the world's object
// list. Reasons other than 1 and 2, or a level without a generator, give "unknown_failure".
std::string Screen_Game::failureWord(int reason) const
{
    const Generator* generator = nullptr;
    if (mWorld)
    {
        for (InteractiveObject* object : mWorld->mObjects)
        {
            if (object != nullptr && object->mType == IOT_GENERATOR)
            {
                generator = dynamic_cast<const Generator*>(object);
                break;
            }
        }
    }
    if (generator != nullptr && reason == 2)
    {
        // The sign of mKillKind decides: above zero is hot, exactly zero black, below zero cold.
        return generator->mKillKind > 0.0f ? "hot_ooze" : (generator->mKillKind == 0.0f ? "black_ooze" : "cold_ooze");
    }
    if (generator != nullptr && reason == 1)
    {
        // Water is tested before steam, so a generator that allows both reports water.
        if (generator->mAllowedFluids.count(ZC::FT_WATER) != 0)
        {
            return "out_of_water";
        }
        if (generator->mAllowedFluids.count(ZC::FT_STEAM) != 0)
        {
            return "out_of_steam";
        }
    }
    return "unknown_failure";
}

void Screen_Game::_gameLost()
{
    // The timer is shared with the win, so once either outcome has started counting, the other
    // cannot begin.
    if (mOutcomeTimer != 0.0f || mLost)
    {
        return;
    }
    mSlideIn = false;
    _focusOnTobbel(true);
    mRestartPresses = 0;
    mLost = true;
    // Cleared first, so a value left from an earlier loss cannot restart the level before this
    // fail animation has ended.
    mAutoReplay = false;
    const int reason = mWorld->mGameState->getFailReason();
    if (mHero != nullptr)
    {
        bool played = false;
        // Reasons 2 to 4 have animations of their own, and the rest share the "Fail" group. A
        // group may pick any of its members, so the name to wait for is read back from the hero
        // afterwards.
        switch (reason)
        {
            case 4: played = mHero->playAnimation("FailCold", 0.0f, APM_Once, -1, false); break;
            case 3: played = mHero->playAnimationFromGroup("FailHot", APM_Once, -1, true); break;
            case 2: played = mHero->playAnimation("FailSludge", 0.0f, APM_Once, -1, false); break;
            default: played = mHero->playAnimationFromGroup("Fail", APM_Once, -1, true); break;
        }
        // A fail animation that cannot play never ends: restart as without a hero.
        mFailAnimation = played ? mHero->getCurrentAnimationName() : std::string();
        mAutoReplay = !played;
    }
    else
    {
        mAutoReplay = true;
    }
    // The lights flash only for reasons 2 to 4, on the first door of the first portal; levels
    // without portals or doors are skipped.
    if (reason >= 2 && reason <= 4 && !mWorld->mPortals.empty() && !mWorld->mPortals.front()->mDoors.empty())
    {
        mWorld->mPortals.front()->mDoors.front()->flashAllLights(Color(255, 32, 32, 255), Color(128, 0, 0, 255),
                                                                 ZC::NUM_FLASHES_ON_FAIL, true);
    }
    _sendAnalytics("fail", failureWord(reason), nullptr);
}

void Screen_Game::_gameWon()
{
    if (mOutcomeTimer != 0.0f || mWon)
    {
        return;
    }
    mWorld->mHeroDrawPass = 0;
    // A level without a hero, or without a tube to ride out of, has no hero
    // steps to reach the popup: it ends as a bonus level does. Decided here,
    // before the hero moves.
    mHeroWinPath = !mWorld->mIsBonusLevel && hasExitTube();
    const int stars = mStars;
    // No star and one star share group 130, two stars play 131, three or more play 132.
    const int group = stars <= 1 ? 130 : (stars == 2 ? 131 : 132);
    SoundManager::getInstancePtr()->playSoundFromGroup(group, 1.0f, 1.0f);
    mWon = true;
    mHintFadeTimer = 0.25f;
    // Stored now, before any celebration: a game ended from here on keeps
    // the win.
    _recordWin();
    // A won level can no longer be paused by its button. In a level opened from the editor the
    // button stays enabled, since there it closes the screen.
    if (!mCameFromEditor)
    {
        if (Widget* pause = widget(HUD_PAUSE))
        {
            pause->mEnabled = false;
        }
    }
}

// --- Hero events and tube rides ---------------------------------------------------------------

void Screen_Game::_animationEventCallback(void* params)
{
    // The params must point to AnimationEventParameters, as the cast cannot check it. Markers
    // drive the doors during a win; finished animations move the hero on to his next step.
    const auto* event = static_cast<const AnimationEventParameters*>(params);
    if (event == nullptr || mHero == nullptr)
    {
        return;
    }
    const std::string current = mHero->getCurrentAnimationName();
    if (event->eventType == AET_Marker && mHero->isCurrentAnimationMemberOfGroup("Win"))
    {
        // These two animations open the doors at marker 1, the other members of the "Win" group at
        // marker 0.
        const bool late = current == "win_1_thumbs_up" || current == "win_2_salute";
        if (((late && event->value == 1) || (!late && event->value == 0)) && !mWorld->mPortals.empty())
        {
            mWorld->mPortals.front()->openAllDoors();
        }
        return;
    }
    if (event->eventType != AET_Finished)
    {
        return;
    }
    // Any finished animation ends the tap block, not just the tap's own.
    mTapPlaying = false;
    // The stored names tell which step has just ended. Each is tested for being empty first, so a
    // step that was never started cannot match a hero without a current animation name.
    if (!mFailAnimation.empty() && current == mFailAnimation)
    {
        mAutoReplay = true;
    }
    else if (mHero->isCurrentAnimationMemberOfGroup("Win"))
    {
        _animateZorrit(false, current == "win_4_dive" ? HEAD_DOWN : HEAD_UP);
    }
    else if (!mLandingAnimation.empty() && current == mLandingAnimation)
    {
        mIntroVoiceRequested = true;
    }
    else if (!mExitRockAnimation.empty() && current == mExitRockAnimation)
    {
        // The rock tube's exit has no pipe to follow, so the end of its animation is what brings
        // up the popup.
        mHeroRiding = false;
        _pushLevelResultsScreen();
    }
    else if (!mEnterRockAnimation.empty() && current == mEnterRockAnimation)
    {
        // The ride in through rock ends here: the hero is set upright at the portal and lands. The
        // landing's name is read only after it starts, because the group chooses it; when it
        // finishes, the intro voice is requested.
        mHeroRiding = false;
        placeHero(mWorld->getPortalPosition() + ZC::TOBBEL_OFFSET);
        mHero->setAngle(0.0f);
        mHero->playAnimationFromGroup(mHeadUp ? "TubeLandHeadUp" : "TubeLandHeadDown", AnimationPlaybackMode(0), 0,
                                      false);
        mLandingAnimation = mHero->getCurrentAnimationName();
    }
}

namespace
{

constexpr float kHalfPi = 1.57079632679f;

// A point along a pipe, in world units.
Vector2 pipePoint(const Pipe& pipe, float t)
{
    // A ride out runs half a length past the pipe, so t reaches about 1.5 going forward or -0.5
    // going backward, and _interpPosition has to accept values outside 0 to 1.
    return pipe.transformPoint(pipe._interpPosition(t));
}

// The length of a pipe's path, summed over 500 chords.
float pipeLength(const Pipe& pipe)
{
    // Chords cut across bends, so a curved pipe measures slightly short. A pipe without extent
    // gives 0, which _animateZorrit has to allow for before dividing.
    float length = 0.0f;
    Vector2 previous = pipePoint(pipe, 0.0f);
    for (int i = 1; i <= 500; ++i)
    {
        const Vector2 next = pipePoint(pipe, static_cast<float>(i) * 0.002f);
        length += (next - previous).length();
        previous = next;
    }
    return length;
}

// Multiplies the present scale, so calls add up: the 0.75 at the start of a ride in is undone by
// the 4/3 at its end. A hero without a skeleton is left as he is.
void scaleHero(SkeletonActor& hero, float factor)
{
    if (Skeleton* skeleton = hero.getSkeleton())
    {
        skeleton->setLocalScale(skeleton->getLocalScale() * factor);
    }
}

} // namespace

// Answers whether _animateZorrit could find a way out, without moving anything. Its name and
// height tests must stay in step with those there, or a win would wait for a ride that never
// starts. Smaller y is lower.
bool Screen_Game::hasExitTube() const
{
    if (!mWorld || mHero == nullptr)
    {
        return false;
    }
    const Vector2 h = heroPosition();
    for (InteractiveObject* object : mWorld->mObjects)
    {
        if (object == nullptr)
        {
            continue;
        }
        const std::string name = object->getName();
        if (object->mType == IOT_PIPE && name.find("tube") != std::string::npos)
        {
            const auto* pipe = dynamic_cast<const Pipe*>(object);
            // Either end will do, since a pipe can be ridden in both directions.
            if (pipe != nullptr && (pipePoint(*pipe, 0.0f).y < h.y || pipePoint(*pipe, 1.0f).y < h.y))
            {
                return true;
            }
        }
        else if (object->mType == IOT_PLAIN && name.find("tube_bottom") != std::string::npos &&
                 object->getWorldPosition().y < h.y)
        {
            return true;
        }
    }
    return false;
}

// Starts a ride into or out of the level. Pipes are preferred; the rock tubes are tried only when
// no pipe end fits. Pipe rides are then moved by _updateAnimatingZorrit, rock tube rides end
// through _animationEventCallback.
void Screen_Game::_animateZorrit(bool ridingIn, int preference)
{
    if (mHero == nullptr || !mWorld)
    {
        return;
    }
    mWorld->mHeroDrawPass = 0;
    const Vector2 h = heroPosition();

    // The nearest tube end above the hero riding in, below it riding out.
    Pipe* found = nullptr;
    bool forward = true;
    // Also the farthest distance at which an end is accepted.
    float best = 100000.0f;
    Vector2 at;
    for (InteractiveObject* object : mWorld->mObjects)
    {
        auto* pipe = dynamic_cast<Pipe*>(object);
        if (pipe == nullptr || object->mType != IOT_PIPE ||
            std::string(object->getName()).find("tube") == std::string::npos)
        {
            continue;
        }
        for (const bool start : {true, false})
        {
            const Vector2 e = pipePoint(*pipe, start ? 0.0f : 1.0f);
            const float distance = (e - h).length();
            // The strict comparison keeps the first of two equally near ends, in object order and
            // with a pipe's start before its end.
            if (((ridingIn && e.y > h.y) || (!ridingIn && e.y < h.y)) && distance < best)
            {
                best = distance;
                found = pipe;
                forward = start;
                at = e;
            }
        }
    }

    mRidingIn = ridingIn;
    if (found != nullptr)
    {
        mHeroRiding = true;
        mHeadUp = preference == HEAD_RANDOM ? Random::global().next() % 101 > 50 : preference == HEAD_UP;
        // Riding in ends at the chosen end.
        mRideForward = ridingIn ? !forward : forward;
        // If the start of the pipe was nearest on the way in, mRideForward is false and the ride
        // runs from 1 down to 0, finishing at that start. Riding out, the same choice runs from 0
        // upwards, away from it.
        mRidePipe = found;
        mRideProgress = 0.0f;
        const float length = pipeLength(*found);
        // Speed in pipe lengths per second, so every pipe is ridden at 50 units a second in and 65
        // out. A pipe of 100 units gives 0.5 and takes two seconds inwards. With no length, 1000
        // finishes the ride almost at once.
        mRideSpeed = length > 0.0f ? (ridingIn ? 50.0f : 65.0f) / length : 1000.0f;
        placeHero(at);
        // Looped because the length of the pipe, not the animation, decides how long the fall
        // lasts.
        mHero->playAnimation(mHeadUp ? "TubeFallHeadUp" : "TubeFallHeadDown", 0.0f, APM_Loop, -1, false);
        scaleHero(*mHero, 0.75f);
        return;
    }
    // Each way through the rock tubes is taken once; the ride in does not
    // use up the ride out, or a won level would never reach its popup.
    if (ridingIn ? mRockTubeUsedIn : mRockTubeUsedOut)
    {
        return;
    }
    mHeadUp = preference == HEAD_RANDOM ? Random::global().next() % 101 > 50 : preference == HEAD_UP;
    // The heights are compared with h, taken before the hero was moved. The loop does not stop at
    // a match, so with several fitting objects the last one places him.
    for (InteractiveObject* object : mWorld->mObjects)
    {
        if (object == nullptr || object->mType != IOT_PLAIN)
        {
            continue;
        }
        const std::string name = object->getName();
        const Vector2 p = object->getWorldPosition();
        if (!ridingIn && name.find("tube_bottom") != std::string::npos && p.y < h.y)
        {
            placeHero(p + ZC::TUBE_EXIT_OFFSET);
            mHero->playAnimation(mHeadUp ? "TubeExitRockHeadUp" : "TubeExitRockHeadDown", 0.0f, APM_Once, 0, false);
            // Remembered so that the callback can recognise the end of this animation and push the
            // popup. mRidePipe is not set on this path, as there is no course to follow.
            mExitRockAnimation = mHero->getCurrentAnimationName();
            mRockTubeUsedOut = true;
            mHeroRiding = true;
        }
        else if (ridingIn && name.find("tube_top") != std::string::npos)
        {
            placeHero(p + ZC::TUBE_ENTER_OFFSET);
            mHero->playAnimation("TubeEnterRock", 0.0f, APM_Once, 0, false);
            mEnterRockAnimation = mHero->getCurrentAnimationName();
            mRockTubeUsedIn = true;
            mHeroRiding = true;
        }
    }
}

// Moves the hero along the pipe each frame. Without a ride, or on a rock tube ride that has no
// pipe, it does nothing.
void Screen_Game::_updateAnimatingZorrit(float dt)
{
    if (!mHeroRiding || mRidePipe == nullptr || mHero == nullptr || !mWorld)
    {
        return;
    }
    // A pipe blown up under the hero ends the ride where it is.
    const auto& objects = mWorld->mObjects;
    auto* pipe = dynamic_cast<Pipe*>(mRidePipe);
    if (pipe == nullptr || std::find(objects.begin(), objects.end(), mRidePipe) == objects.end())
    {
        mRidePipe = nullptr;
        // These are the values at which the two kinds of ride end, so the branches below finish it
        // in this same frame.
        mRideProgress = mRidingIn ? 1.0f : 1.5f;
    }
    else
    {
        mRideProgress += dt * mRideSpeed;
        const float a = mRideForward ? mRideProgress : 1.0f - mRideProgress;
        const Vector2 p0 = pipePoint(*pipe, a);
        const Vector2 p1 = pipePoint(*pipe, a + 0.01f);
        placeHero(p0);
        // The heading is measured towards rising t, which is against the motion on a backward
        // ride, hence the opposite sign. Falling straight down forward gives -pi/2 + pi/2, and
        // down a pipe whose t rises upward gives pi/2 - pi/2: both leave the hero at angle 0.
        const float turn = std::atan2(p1.y - p0.y, p1.x - p0.x);
        mHero->setAngle(mRideForward ? turn + kHalfPi : turn - kHalfPi);
    }
    if (mRidingIn && mRideProgress >= 1.0f)
    {
        mWorld->mHeroDrawPass = 1;
        mHeroRiding = false;
        mRidePipe = nullptr;
        placeHero(mWorld->getPortalPosition() + ZC::TOBBEL_OFFSET);
        mHero->setAngle(0.0f);
        // Gives back the size taken away when the ride began.
        scaleHero(*mHero, 4.0f / 3.0f);
        mHero->playAnimationFromGroup(mHeadUp ? "TubeLandHeadUp" : "TubeLandHeadDown", APM_Once, 0, false);
        mLandingAnimation = mHero->getCurrentAnimationName();
    }
    else if (!mRidingIn && mRideProgress >= 1.5f)
    {
        mWorld->mHeroDrawPass = 1;
        mHeroRiding = false;
        mRidePipe = nullptr;
        _pushLevelResultsScreen();
    }
}

// --- Restarting and the next level ------------------------------------------------------------

void Screen_Game::_startFade(float seconds)
{
    // The fade does more than hide the change: update loads mLevelPath when this transition
    // reports that it covers the screen. Callers therefore set the path around this call and load
    // nothing themselves.
    TransitionLoadRequest request;
    request.name = ScreenSettings::TRANSITION_FADE;
    TransitionLoader::transitionFromNameDefault(&request);
    mTransition.reset(request.transition);
    // A reload still waiting from an earlier transition must not run before the new one has
    // covered the screen.
    mReloadPending = false;
    if (mTransition)
    {
        mTransition->setup(seconds, PropertyList());
    }
}

// Only starts the fade and resets the state; mLevelPath is unchanged, so the reload in update
// brings the same level back. mFrozen is cleared because the call may come while the screen is
// paused.
void Screen_Game::replayLevel(bool slow)
{
    mFinishedLoading = false;
    mFirstAttempt = false;
    ++mRetries;
    mFrozen = false;
    _startFade(slow ? 0.25f : 0.01f);
}

void Screen_Game::nextLevel(bool slow, bool)
{
    mFinishedLoading = false;
    mFirstAttempt = true;
    if (GameSettings::onLastLevelInPack())
    {
        // Nothing follows the pack's last level: back to its level select,
        // which also takes the waiting result popup off.
        mFrozen = false;
        ScreenSettings::goLevelSelect(false);
        return;
    }
    // A current level named "NULL" has no successor to look for, so nothing is started.
    if (GameSettings::currentLevelName == "NULL")
    {
        return;
    }
    if (GameSettings::currentLevelIndex == -1)
    {
        // Outside the packs the next level is the stored one after it, if
        // any; with none the player goes back to where the level came from.
        std::string next;
        GameSettings::getNextLevelPath(next);
        if (next.empty())
        {
            mFrozen = false;
            _leaveLevel();
            return;
        }
        mLevelPath = next + ".png";
    }
    else
    {
        // Called while currentLevelIndex still stands for the level just finished; the loop below
        // advances it.
        GameSettings::unlockNextLevel();
        DatabaseIterator rows(DB::KEY, "SELECT Name, Filename FROM LevelInfo WHERE PackName=?",
                              {SQLValue(GameSettings::currentLevelPackName)});
        // A level's index is its position among the rows of its pack: from index 3, the row
        // counted as 4, the fifth, is taken.
        int index = 0;
        while (rows.next())
        {
            if (index == GameSettings::currentLevelIndex + 1)
            {
                GameSettings::currentLevelName = rows.getStringAtIndex(0);
                mLevelPath = rows.getStringAtIndex(1) + ".png";
                GameSettings::currentLevelIndex += 1;
                // Needed because the index has just been raised: from 3 to 4, the next row would
                // count as 5 and match again, and so on to the last row.
                break;
            }
            ++index;
        }
    }
    _startFade(slow ? ZC::DEFAULT_TRANSITION_FADE_LENGTH : 0.001f);
    mFrozen = false;
    mSlideIn = false;
    // Hidden at once so the old level's title does not stay up during the fade.
    if (Widget* title = widget(HUD_TITLE))
    {
        title->mVisible = false;
    }
}

// Used when a level cannot be loaded or has no successor. The editor is tested first, because its
// levels return there whatever the pack settings say.
void Screen_Game::_leaveLevel()
{
    if (mCameFromEditor)
    {
        closeScreen();
    }
    else if (GameSettings::currentLevelIndex >= 0 && !GameSettings::currentLevelPackName.empty())
    {
        ScreenSettings::goLevelSelect(false);
    }
    else
    {
        // A level outside the packs (a secret one, or one opened from a
        // file) came from the menus: back to the main menu.
        ScreenSettings::goMainMenu(false);
    }
}

void Screen_Game::_showLoadProblem()
{
    // Called from every update while the problem stands, so it can wait until this screen is on
    // top and no screen change is running. The flag then limits it to one alert, and tells
    // regainedTop to leave the level once the alert is gone.
    if (mLoadProblemShown || ScreenManager::isTransitioning() || ScreenManager::peekTop() != this)
    {
        return;
    }
    mLoadProblemShown = true;
    // A restart's fade would wait for the level for ever.
    mTransition.reset();
    PropertyList alert;
    alert.setValueForKey("Text", Property(TextManager::getString("LEVEL_NOT_LOADED")));
    ScreenManager::pushScreen(SID_FullScreenAlert, alert);
    ScreenManager::commitScreenChanges();
}

} // namespace Zorrit

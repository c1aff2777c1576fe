// What reaches the play screen from outside its frame: widget reports (the
// play field's fingers go to the world, the slider scrolls the camera, the
// pause, restart, character and challenge buttons), the back key and the
// answers to the screen's own dialogues.

#include "Screens/Screen_WaterTest.h"

#include "Progress/GameSettings.h"
#include "Progress/PlayerDatabase.h"
#include "Screens/PlatformMessages.h"
#include "Screens/ScreenTypes.h"
#include "World/World.h"

#include "Achievements/AchievementManager.h"
#include "Animation/SkeletalAnimation/SkeletonActor.h"
#include "Graphics/Camera.h"
#include "Graphics/CameraController.h"
#include "Graphics/GUI/FingerInfo.h"
#include "Graphics/GUI/Widget_FingerCatcher.h"
#include "Screens/ScreenManager.h"
#include "Sound/SoundManager.h"
#include "Text/TextManager.h"

#include <vector>

namespace Ondrel
{

using namespace Kestovar;

// Sorts widget reports by id. The pause, restart and character buttons act only when the report
// says activated; the challenge button, the play field and the slider act on any report.
void Screen_WaterTest::handleEvent(int widgetId, const Widget::WidgetActionRet& action, Widget* source)
{
    const bool activated = action.valBool;
    switch (widgetId)
    {
        case HUD_PAUSE:
            if (activated)
            {
                // Goes the way of the back key, so both share its guard against a second press.
                backKeyPressed();
            }
            break;
        case HUD_RESTART:
        case HUD_RESTART_SECOND:
            if (activated)
            {
                _restartPressed();
            }
            break;
        case HUD_CHARACTER_BUTTON:
            if (activated)
            {
                _characterPressed();
            }
            break;
        case HUD_CHALLENGE_BUTTON:
            if (GameSettings::duckLockMode == 0)
            {
                _showChallengeDialog();
            }
            break;
        case HUD_PLAY_FIELD:
            // A source of another type gives null here and the report is ignored.
            if (auto* field = dynamic_cast<Widget_FingerCatcher*>(source))
            {
                _touchesToWorld(*field);
            }
            break;
        case HUD_CAMERA_SLIDER:
            // Reports that come in while the controller moves the camera are dropped, since
            // following them would clear the camera's animations. mSliderActive is raised by
            // _finalLoadStep for levels that scroll.
            if (mSliderActive && !mCameraController->isAnimating())
            {
                _sliderMoved();
            }
            break;
        default: break;
    }
}

// Turns the fingers of the play field into touches in world units: first those still down, then
// those lifted. All points go through the camera as it is now, including a finger's last position,
// so a scroll between two frames does not appear as a stroke.
void Screen_WaterTest::_touchesToWorld(Widget_FingerCatcher& field)
{
    if (!mWorld)
    {
        return;
    }
    for (const auto& [touchId, caught] : field.mCaughtFingers)
    {
        if ((mCameraController->isAnimating() && mCameraSkippable) || mCameraSkipForced)
        {
            // A finger on a moving camera hurries it along instead of digging.
            if (!mFirstCutTutorial && mFocusHoldTimer <= 0.0f && !mFocusQueued)
            {
                mCamera->endAnimations(false);
            }
            continue;
        }
        if (mWaitingForTilt || caught.finger == nullptr)
        {
            continue;
        }
        const FingerInfo& finger = *caught.finger;
        // A count of 0 is the finger's first report and becomes a touch down, later ones become
        // moves.
        if (caught.updatesHeld == 0)
        {
            mWorld->handleTouchDown(touchId, screenToWorld(finger.curPos));
        }
        else
        {
            mWorld->handleTouchMoved(touchId, screenToWorld(finger.curPos), screenToWorld(finger.lastPos));
        }
    }
    // A lifted finger always reaches the world.
    const std::vector<int> lost(field.mLostFingers.begin(), field.mLostFingers.end());
    for (int touchId : lost)
    {
        mWorld->handleTouchUp(touchId, screenToWorld(field.getLostFingerPosition(touchId)));
    }
    // The ids were copied and are acknowledged in a loop of their own, after their positions have
    // been read, so a change to the field's list cannot upset the walk through it.
    for (int touchId : lost)
    {
        field.lostFingerHandled(touchId);
    }
}

// Answers without changing anything. Its conditions repeat those of _touchesToWorld and must be
// changed together with them.
bool Screen_WaterTest::fingerReachesLevel() const
{
    if (!mWorld)
    {
        return false;
    }
    // As _touchesToWorld treats a finger: on a camera that it may hurry it
    // either hurries it or is lost; otherwise it reaches the world.
    if ((mCameraController->isAnimating() && mCameraSkippable) || mCameraSkipForced)
    {
        return !mFirstCutTutorial && mFocusHoldTimer <= 0.0f && !mFocusQueued;
    }
    return true;
}

// Moves the camera first, because the character button is then placed from the new position.
void Screen_WaterTest::_sliderMoved()
{
    _setCameraFromSlider();
    if (mWorld && mWorld->mFluids)
    {
        mWorld->mFluids->mFadeTrails = false;
    }
    _updateTobbelButtonPlacement();
    // The first scroll ends the hand hint, once only. A hint at time 5 is moved on to 13 with the
    // hint timer at 3.75; one already at 14 keeps its time and gets 3.45.
    if (mHandHintActive && !mHandHintDone)
    {
        mHandHintDone = true;
        if (mHandHintTime >= 13.0f)
        {
            mHintTimer = 3.45f;
        }
        else
        {
            mHandHintTime = 13.0f;
            mHintTimer = 3.75f;
        }
    }
}

void Screen_WaterTest::handleFocus(Widget* source, FocusEvent event)
{
    // The character button is silent.
    if (source != nullptr && source == widget(HUD_CHARACTER_BUTTON))
    {
        return;
    }
    OndrelScreen::handleFocus(source, event);
}

void Screen_WaterTest::_restartPressed()
{
    // One restart per level fade: a second tap finds the fade running.
    if (mLevelTransition)
    {
        return;
    }
    // Fingers still held are let go, so that none of them carries over into the replayed level.
    mWidgetMgr->_clearFingers();
    replayLevel(true);
    ++mPendingTimesRetried;
    ++mRetriesToStore;
}

// Plays a touch animation and reports the press. Nothing happens on mystery levels, once the level
// is won or being lost, during the title card or a held focus, or while the last touch still
// counts.
void Screen_WaterTest::_characterPressed()
{
    if (mIsMysteryLevel || mLevelCompleted || mLosing || mTitleTimer > 0.0f || mFocusHoldTimer > 0.0f ||
        mTouchAnimCooldown != 0.0f)
    {
        return;
    }
    // A tiny value is enough: the test above compares with exactly 0, so further taps are ignored
    // until the cooldown is back at zero.
    mTouchAnimCooldown = 0.00001f;
    if (mTobbel != nullptr)
    {
        mTobbel->playAnimationFromGroup("Touch", SkeletonActor::ASS_Always, APM_Once, -1, true);
        // The group may hold several animations, so the one actually playing is read back to see
        // whether it earns the achievement.
        if (mTobbel->getCurrentAnimationName() == "TouchPullCurtain")
        {
            AchievementManager::getInstancePtr()->reportAchievement("ACH_EMBARRASS", 100.0f, true);
        }
    }
    // Stays true when the row is missing, so only a stored 0 can count as the first press ever.
    // That press sets the row to 1; with a level index of -1 it is still reported as an ordinary
    // one.
    bool alreadyPressed = true;
    int touched = 0;
    if (PlayerDatabase::firstInt("SELECT EventValue FROM PlayerData WHERE EventName = ?",
                                 {std::string("TobbelTouched")}, touched) &&
        touched == 0)
    {
        PlayerDatabase::execute("UPDATE PlayerData SET EventValue=1 WHERE EventName = ?",
                                {std::string("TobbelTouched")});
        alreadyPressed = GameSettings::currentLevelIndex == -1;
    }
    PropertyList event;
    event.setValueForKey("Event", Property("MiscEvent"));
    event.setValueForKey("TobbelPressOnPack", Property(GameSettings::currentLevelPackIndex));
    event.setValueForKey(alreadyPressed ? "TobbelPressOnLevel" : "FirstTobbelPressEverOnLevel",
                         Property(GameSettings::currentLevelIndex));
    sendMessage(MID_AnalyticsEvent, event);
}

void Screen_WaterTest::backKeyPressed()
{
    // Ignores a second press and any press during the level fade.
    if (mBackPressed || mLevelTransition)
    {
        return;
    }
    mWidgetMgr->_clearFingers();
    mBackPressed = true;
    // A level started from the editor closes and returns to the screen below; otherwise the menu
    // is laid over the level.
    if (mCameFromEditor)
    {
        ScreenManager::popScreen(false);
    }
    else
    {
        ScreenManager::pushScreen(ST_MenuOverlay);
    }
    ScreenManager::commitScreenChanges();
}

// Builds the offer from mChallengeAvailable if that is not negative, otherwise from the mystery
// challenge. The token returned by the dialogue is kept, as messageRx needs it to recognise the
// answer.
void Screen_WaterTest::_showChallengeDialog()
{
    PropertyList offer;
    offer.setValueForKey("DialogueType", Property(1));
    bool available = false;
    if (mChallengeAvailable >= 0)
    {
        offer.setValueForKey("Header", Property(TextManager::getString("CHALLENGE_AVAILABLE")));
        offer.setValueForKey("Body", Property(GameSettings::getChallengeDescription(mChallengeAvailable, available)));
        offer.setValueForKey("VexleyUI", Property(1));
    }
    else
    {
        offer.setValueForKey("Header", Property(TextManager::getString("MYSTERY_PREVIEW_POPUP_HEADING")));
        const std::string body = GameSettings::getChallengeDescription(mMysteryChallengeAvailable, available);
        const char* pictures[3] = {"MYSTERY", "DUCKLING", "MEGA"};
        // The kind on offer is known only by its text, so the body is compared with the translated
        // strings. The matching picture goes in the middle, and DUCKLING stays there when neither
        // text matches.
        if (body == TextManager::getString("MYSTERY_PREVIEW_POPUP_BODY"))
        {
            pictures[0] = "DUCKLING";
            pictures[1] = "MYSTERY";
            pictures[2] = "MEGA";
        }
        else if (body == TextManager::getString("MEGA_PREVIEW_POPUP_BODY"))
        {
            pictures[0] = "DUCKLING";
            pictures[1] = "MEGA";
            pictures[2] = "MYSTERY";
        }
        offer.setValueForKey("ImageLeft", Property(pictures[0]));
        offer.setValueForKey("Image", Property(pictures[1]));
        offer.setValueForKey("ImageRight", Property(pictures[2]));
        offer.setValueForKey("Body", Property(body));
        offer.setValueForKey("MysteryUI", Property(1));
    }
    offer.setValueForKey("NoText", Property(TextManager::getString("CHALLENGE_LATER")));
    // messageRx expects this same number.
    offer.setValueForKey("ID", Property(12));
    offer.setValueForKey("YesText", Property(TextManager::getString("TRY_NOW")));
    mChallengeToken = pushDialogue(offer);
}

// Returns true only for an answer that was acted on here. Button A accepts the challenge or
// replays a failed bonus level; button B leaves the failed bonus level.
bool Screen_WaterTest::messageRx(const Message& message)
{
    if ((message.mId != MID_DialogueButtonA && message.mId != MID_DialogueButtonB) ||
        !message.mProperties.keyExists("ID"))
    {
        return false;
    }
    const int id = message.mProperties["ID"].asInt();
    const int token = RequestTokens::tokenOf(message);
    // Only the answers to this screen's own questions count: another
    // screen's dialogue may use the same small id.
    const bool bonusFailure = id == 6 && token != 0 && token == mBonusFailToken;
    const bool challengeOffer = id == 12 && token != 0 && token == mChallengeToken;
    // claimAnswer comes last, behind the short circuit, so an answer meant for another screen is
    // never claimed here.
    if ((!bonusFailure && !challengeOffer) || !claimAnswer(message))
    {
        return false;
    }
    if (message.mId == MID_DialogueButtonB)
    {
        if (bonusFailure)
        {
            mLeaveLevel = true;
        }
        // B on the challenge offer changes nothing and returns false.
        return bonusFailure;
    }
    if (challengeOffer)
    {
        // Only the delay is set; the challenge does not start within this call.
        mChallengeDialogDelay = 5;
        return true;
    }
    // Replays as the restart button does, but preloads the level first and turns the music down to
    // 0. If a fade is already running, the answer is used up without a second replay.
    if (!mLevelTransition)
    {
        mWidgetMgr->_clearFingers();
        preloadLevel(true);
        replayLevel(true);
        ++mPendingTimesRetried;
        ++mRetriesToStore;
        SoundManager::getInstancePtr()->setMusicVolume(0.0f);
    }
    return true;
}

} // namespace Ondrel

// The popup's buttons, the back key, the platform replies of the like
// button and the social posts, and its touches, tilt and stack events.

#include "Screens/Screen_Popup.h"

#include "Progress/GameSettings.h"
#include "Screens/DialogueIds.h"
#include "Screens/MenuSupport.h"
#include "Screens/PlatformMessages.h"
#include "Screens/ScreenTypes.h"
#include "World/GameConstants.h"

#include "Graphics/GUI/ScreenCoord.h"
#include "Screens/ScreenManager.h"
#include "Screens/Transition.h"
#include "Sound/SoundManager.h"
#include "Text/TextManager.h"
#include "Utilities/Logger.h"

#include <algorithm>
#include <cstdio>

namespace Ondrel
{

using namespace Kestovar;

// Dispatches on the widget's id alone; the action and the widget pointer play no part. Replay and
// next test mExiting first, because _startLeaving resets the state clock and a second press would
// start the way out again from zero.
void Screen_Popup::handleEvent(int widgetId, const Widget::WidgetActionRet& action, Widget* w)
{
    (void)action;
    (void)w;
    // Relies on the order of the state values: a state placed before STATE_SHOWN blocks the
    // buttons, one placed after it leaves them live. Presses during the entry sequence are
    // dropped, not queued.
    if (mState < STATE_SHOWN)
    {
        return;
    }
    switch (widgetId)
    {
        case W_REPLAY:
            if (mExiting)
                return;
            // Only sets the leaving state; the play screen is asked for the replay later, by
            // _updateLeaving once the results have faded.
            _startLeaving(true);
            _particleFadeOut();
            sendMessage(MID_HideAd);
            return;
        case W_NEXT:
            if (mExiting)
                return;
            // These levels have no following level to play, so the button takes the same route as
            // the back key. A challenge is any id from 0 up; a negative id means none.
            if (mIsBonusLevel || GameSettings::currentLevelIsSecret || mChallengeID >= 0)
            {
                backKeyPressed();
                return;
            }
            // Without an unlockable next level the button falls back to level select, so
            // _updateLeaving is not sent to ask the play screen for a level the player can't open.
            if (!GameSettings::nextLevelUnlockable())
            {
                goLevelSelect();
                return;
            }
            _startLeaving(false);
            // Read by _updateLeaving at the end of the way out: the stage slides to -0.75 of the
            // screen width instead of 1.75.
            mExitLeft = true;
            _particleFadeOut();
            sendMessage(MID_HideAd);
            return;
        case W_LEVEL_SELECT:
        case W_CHALLENGE_LEVEL_SELECT: goLevelSelect(); return;
        case W_COLLECTIBLE_BUTTON: {
            SoundManager::getInstancePtr()->stopMusic();
            // Pushed without popping anything, so this popup stays on the stack below and picks up
            // again through regainedTop.
            ScreenManager::pushScreen(mPopupKind == KIND_VEXLEY ? ST_FoodPyramid : ST_Collectibles);
            PropertyList fade;
            fade.setValueForKey(Transition::tk_pauseLength,
                                Property(OndrelConstants::DEFAULT_TRANSITION_FADE_PAUSE_LENGTH));
            ScreenManager::commitScreenChanges(GameSettings::TRANSITION_FADE,
                                               OndrelConstants::DEFAULT_TRANSITION_FADE_LENGTH, fade);
            return;
        }
        case W_LIKE: {
            // One press locks the button until a platform reply sets mLikeEnabled again: an
            // offline connection status, MID_LikeButtonEnabled or MID_LikeResult.
            if (!mLikeEnabled)
            {
                Kestovar::Logger::printf("Ondrel", Kestovar::Logger::Debug, "Screen_Popup: Like button is disabled\n");
                return;
            }
            PropertyList event;
            event.setValueForKey("Event", Property("game_action"));
            event.setValueForKey("context", Property(GameSettings::currentLevelPackName));
            event.setValueForKey("action", Property("like"));
            event.setValueForKey("level", Property(GameSettings::currentLevelName));
            sendMessage(MID_AnalyticsEvent, event);
            mLikeEnabled = false;
            // Marks a like as pending, which is how the connection and login replies tell it from
            // queued social posts. It is set before the query goes out, so a reply that came at
            // once would already find it.
            mPublishRequested = true;
            sendMessage(MID_ConnectionQuery);
            mUserLikes = true;
            return;
        }
        default: return;
    }
}

// Skips STATE_LEAVING and its animation: the whole stack is replaced and the standard fade covers
// the change.
void Screen_Popup::goLevelSelect()
{
    SoundManager::getInstancePtr()->stopMusic();
    ScreenManager::popAllScreens();
    ScreenManager::pushScreen(ST_LevelSelect);
    MenuSupport::commitStandardFade();
}

void Screen_Popup::backKeyPressed()
{
    // Tested before anything else, so a refused call leaves both the music and the screen stack as
    // they were.
    if (!mBackKey.take())
    {
        return;
    }
    const bool secret = GameSettings::currentLevelIsSecret;
    if (!mIsBonusLevel && !secret && mChallengeID < 0)
    {
        goLevelSelect();
        return;
    }
    SoundManager::getInstancePtr()->stopMusic();
    ScreenManager::popAllScreens();
    unsigned int target = ST_TitleMenu;
    const std::string& pack = GameSettings::currentLevelPackName;
    // The order of the tests decides: a challenge wins over the level name, and the name over the
    // pack. A level that is both bonus and secret fails the !secret test and ends at the main
    // menu, whatever its pack.
    if (mChallengeID >= 0)
        target = ST_Challenges;
    else if (GameSettings::currentLevelName == "LN_PR3")
        target = ST_Credits;
    else if (mIsBonusLevel && !secret)
    {
        if (pack == "LP_BONUS_VEXLEY")
            target = ST_Challenges;
        else if (pack == "LP_BONUS" || pack == "LP_BONUS_BOLTWICK")
            target = ST_Collectibles;
        else
            target = ST_LevelSelect;
    }
    else
        target = ST_MainMenu;
    ScreenManager::pushScreen(target);
    MenuSupport::commitStandardFade();
}

// Both header and body are text keys, resolved here, so callers must not pass finished text. The
// id travels with the dialogue so that its answer can be told from others in messageRx.
void Screen_Popup::_pushNotice(const char* header, const char* body, int id, bool withSound)
{
    if (withSound)
    {
        SoundManager::getInstancePtr()->playSoundFromGroup(15, 1.0f, 1.0f);
    }
    PropertyList notice;
    notice.setValueForKey("DialogueType", Property(0));
    notice.setValueForKey("Header", Property(TextManager::getString(header)));
    notice.setValueForKey("Body", Property(TextManager::getString(body)));
    notice.setValueForKey("ID", Property(id));
    pushDialogue(notice);
}

// A like passes through here as a chain: connection status, login status, MID_LikeLevel sent out,
// then MID_LikeResult. Queued social posts share the first two replies and then advance one at a
// time on MID_SocialActionPublished. mPublishRequested and mSocialActions together say which of
// the two is under way.
bool Screen_Popup::messageRx(const Message& message)
{
    const PropertyList& properties = message.mProperties;
    switch (message.getId())
    {
        case MID_DialogueButtonA:
            // claimAnswer is called before the ID is compared, so it runs for each button A
            // answer; only the publishing prompt then leads to a post. Answers to the network and
            // error notices end in the plain return.
            if (claimAnswer(message) && properties["ID"].asInt() == DialogueIds::SOCIAL_PUBLISHING)
            {
                _publishLevelResultsToFacebook();
                return true;
            }
            return false;
        case MID_DialogueButtonB:
            if (claimAnswer(message) && properties["ID"].asInt() == DialogueIds::SOCIAL_PUBLISHING)
            {
                ScreenManager::popAllScreens();
                ScreenManager::pushScreen(ST_SettingsProfile);
                ScreenManager::commitScreenChanges();
                return true;
            }
            return false;
        case MID_ConnectionStatus: {
            // With neither a like nor a post pending, the status answers a question this popup did
            // not ask and is ignored.
            if (!mPublishRequested && mSocialActions.empty())
                return false;
            if (properties["IsConnected"].asInt() != 0)
            {
                sendMessage(MID_SocialLogin);
                // With a known count of 0 this flag makes the next MID_LikeResult leave the like
                // button where it is; otherwise that reply hides it.
                if (mLikeCount == 0)
                    mLikeRequested = true;
                return false;
            }
            mLikeEnabled = true;
            // Offline, queued posts are dropped silently, while a like the player pressed for gets
            // a notice.
            if (!mPublishRequested)
            {
                mSocialActions.clear();
                return true;
            }
            mPublishRequested = false;
            _pushNotice("WHOOPS", "ERROR_NETWORK", DialogueIds::NETWORK_ERROR, true);
            return false;
        }
        case MID_SocialLoginStatus: {
            if (!mPublishRequested && mSocialActions.empty())
                return false;
            if (properties["isLoggedIn"].asInt() != 0)
            {
                // A pending like goes first when posts are queued as well.
                if (mPublishRequested)
                {
                    PropertyList like;
                    like.setValueForKey("LevelPackID", Property(GameSettings::currentLevelPackFacebookName));
                    // The index counts from 0 but is sent counting from 1, so index 4 goes out as
                    // 5.
                    like.setValueForKey("LevelID", Property(GameSettings::currentLevelIndex + 1));
                    sendMessage(MID_LikeLevel, like);
                }
                else
                {
                    // Starts the queue from its first post; the later ones follow as each
                    // MID_SocialActionPublished arrives.
                    mSocialActions.rewind();
                    _publishNextFacebookAction();
                }
                return false;
            }
            _pushNotice("WHOOPS", "ERROR_OCCURED", DialogueIds::ERROR_OCCURRED, false);
            return false;
        }
        case MID_LikeButtonEnabled: mLikeEnabled = true; return false;
        case MID_LikesCount: {
            mUserLikes = properties["UserLikes"].asInt() == 1;
            const std::string format = TextManager::getString(mUserLikes ? "FACEBOOK_POST_LIKE" : "FACEBOOK_PRE_LIKE");
            // Takes the player's own like out of the total, leaving the others: 10 likes with the
            // player's among them give 9. A total of 0 together with UserLikes 1 gives -1, and
            // then the stored count and the label keep their old values.
            const int n = properties["NumberLikes"].asInt() - (mUserLikes ? 1 : 0);
            if (n >= 0)
            {
                mLikeCount = n;
                _updateFacebookLikeLabel(format);
                _wrapLikeText();
            }
            if (mUserLikes)
                _hideLikeAndEnlargenLikeLabel();
            return true;
        }
        case MID_LikeResult: {
            // The pending mark and the button lock are released before success is tested, so a
            // failed like frees them too. mLikeRequested is read before it is cleared, since it
            // decides whether the button is hidden.
            mPublishRequested = false;
            mLikeEnabled = true;
            if (!mLikeRequested)
                _hideLikeAndEnlargenLikeLabel();
            mLikeRequested = false;
            if (properties["LikeSuccessful"].asInt() != 1)
                return false;
            mLikeSucceeded = true;
            // Only a setting of -1 raises the prompt. The value 1 is stored before the dialogue is
            // pushed, so a later successful like no longer meets this condition.
            if (GameSettings::getAllowFacebookPublishing() == -1)
            {
                GameSettings::setAllowFacebookPublishing(1);
                PropertyList prompt;
                prompt.setValueForKey("ID", Property(DialogueIds::SOCIAL_PUBLISHING));
                prompt.setValueForKey("DialogueType", Property(4));
                prompt.setValueForKey("Header", Property(TextManager::getString("FB_POST_PROMPT_TITLE")));
                prompt.setValueForKey("Body", Property(TextManager::getString("FB_POST_PROMPT_BODY")));
                pushDialogue(prompt);
            }
            return false;
        }
        case MID_SocialActionPublished: _publishNextFacebookAction(); return false;
        default: return false;
    }
}

// --- Input and stack events ---------------------------------------------------

void Screen_Popup::touchMoved(int touchId, Vector2 position, Vector2 lastPosition)
{
    OndrelScreen::touchMoved(touchId, position, lastPosition);
    // The spotlight follows the drag by its delta, not by the finger's position, and is held
    // within the middle 60 percent of the screen: on a width of 1000, x stays between 200 and 800.
    // The curtains get no touches in this kind of popup.
    if (mPopupKind == KIND_VEXLEY)
    {
        const Vector2 s = ScreenCoord::sScreenSize;
        mSpotlightPos = mSpotlightPos + (position - lastPosition);
        mSpotlightPos.x = std::clamp(mSpotlightPos.x, 0.2f * s.x, 0.8f * s.x);
        mSpotlightPos.y = std::clamp(mSpotlightPos.y, 0.2f * s.y, 0.8f * s.y);
        return;
    }
    for (int i = 0; i < mCurtainCount; ++i)
    {
        mCurtains[i].handleTouchMoved(position, lastPosition);
    }
}

void Screen_Popup::accelerometerChanged(float x, float y, float z)
{
    (void)y;
    (void)z;
    // Each reading replaces the last one rather than adding to it: an x of 0.5 gives a factor of
    // 0.0625.
    for (ShowerCurtain& curtain : mCurtains)
    {
        curtain.mGravityXFactor = 0.125f * x;
    }
}

bool Screen_Popup::underMysteryReveal()
{
    // The reveal plays over this popup, travels with its stage and leaves
    // through it: the popup goes on under it.
    const GameScreen* top = ScreenManager::peekTop();
    return top != nullptr && top->mName == ST_MysteryShow;
}

void Screen_Popup::beingStacked()
{
    OndrelScreen::beingStacked();
    // A popup reduced to its curtain keeps drawing and updating under the new top screen; any
    // other stands still until regainedTop.
    mDrawEnabled = mCurtainOnly;
    mUpdateEnabled = mCurtainOnly;
    if (mResultMusic.get() != nullptr)
    {
        mResultMusic->stop();
    }
}

void Screen_Popup::regainedTop()
{
    mDrawEnabled = true;
    mUpdateEnabled = true;
    SoundManager* sound = SoundManager::getInstancePtr();
    sound->pauseMusic();
    if (mResultMusic.get() != nullptr)
    {
        mResultMusic->play(1.0f);
    }
    // A challenge only raises a request here; this method starts no level itself.
    if (mChallengeID >= 0)
    {
        if (sound->isMusicPlaying())
        {
            sound->stopMusic();
        }
        mPlayChallengeLevelRequested = true;
    }
}

} // namespace Ondrel

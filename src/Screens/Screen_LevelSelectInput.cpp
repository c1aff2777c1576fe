// The level select's input: its buttons, a level's tap, the back key, the
// platform's answers and the transition's phases.

#include "Screens/Screen_LevelSelect.h"

#include "Drawing/SeaweedStrand.h"
#include "Progress/GameSettings.h"
#include "Progress/PlayerDatabase.h"
#include "Screens/LevelSelectIds.h"
#include "Screens/MenuSupport.h"
#include "Screens/PlatformMessages.h"
#include "Screens/ScreenTypes.h"
#include "Screens/SelectText.h"
#include "World/GameConstants.h"

#include "Animation/SkeletalAnimation/SkeletonActor.h"
#include "Graphics/GUI/ScreenCoord.h"
#include "Graphics/GUI/Widget_Label.h"
#include "Graphics/GUI/Widget_PushButton.h"
#include "Graphics/GraphicsGL.h"
#include "Graphics/Textures/TextureManager.h"
#include "Screens/ScreenManager.h"
#include "Sound/SoundManager.h"
#include "Text/TextManager.h"
#include "Utilities/PlatformManager.h"
#include "Utilities/Random.h"

#include <algorithm>
#include <cmath>

namespace Ondrel
{

using namespace Kestovar;
using namespace LevelSelectIds;

// ---------------------------------------------------------------- input

void Screen_LevelSelect::handleEvent(int widgetId, const Widget::WidgetActionRet& result, Widget* widget)
{
    (void)widget;
    // The id ranges are tested before the switch and do not overlap: 703 to 1703 for the browser's
    // rows, 0 for its icon list and 10 to 29 for the levels. A new widget id must keep clear of
    // them.
    if (widgetId >= FIRST_BROWSER_BUTTON && widgetId <= LAST_BROWSER_BUTTON)
    {
        _openBrowserRow(widgetId - FIRST_BROWSER_BUTTON);
        return;
    }
    if (widgetId == 0)
    {
        // An icon of the file list: its index is the file's.
        _openBrowserRow(static_cast<int>(mSubFolders.size()) + result.valInt1);
        return;
    }
    if (widgetId >= FIRST_LEVEL_BUTTON && widgetId < FIRST_LEVEL_BUTTON + MAX_ROWS)
    {
        _tapLevel(widgetId - FIRST_LEVEL_BUTTON);
        return;
    }
    switch (widgetId)
    {
        case W_BACK: backKeyPressed(); break;
        case W_SHARE_MICROBLOG:
        case W_SHARE_SOCIAL: {
            // Both share buttons take the same path: report the tap, note which share is waiting,
            // then ask for the connection. The share itself goes on in messageRx when the status
            // arrives.
            const bool social = widgetId == W_SHARE_SOCIAL;
            PropertyList event;
            event.setValueForKey("Event", Property("navigation_action"));
            event.setValueForKey("button_pressed", Property("razaruz"));
            event.setValueForKey("from_location",
                                 Property("screen_level_select_" + GameSettings::currentLevelPackName));
            event.setValueForKey("target_url", Property(social ? "facebook" : "tweeter"));
            sendMessage(MID_AnalyticsEvent, event);
            (social ? mFacebookSharePending : mTweetSharePending) = true;
            // Sent after the flag is set, because the answer does not say which share asked;
            // messageRx learns that from the flag alone.
            sendMessage(MID_ConnectionQuery);
            break;
        }
        case W_ACHIEVEMENTS: {
            ScreenManager::popAllScreens();
            PropertyList properties;
            properties.setValueForKey("TextScale", Property(1.5f));
            properties.setValueForKey("InZorritMode", Property(0));
            // Names this screen as the one to come back to, since popAllScreens has already taken
            // it off the stack.
            properties.setValueForKey("BackScreen", Property(static_cast<int>(ST_LevelSelect)));
            ScreenManager::pushScreen(ST_Achievements, properties);
            MenuSupport::commitStandardFade();
            break;
        }
        case W_VIDEO: sendMessage(MID_OpenVideoLink); break;
        case W_TEST_ONE_DATED: _openDatedLevelsNow(false); break;
        case W_TEST_ALL_DATED: _openDatedLevelsNow(true); break;
        default: break;
    }
}

// Handles a tap on level button row. An open level is only requested here; a locked one is
// squashed, and a dated one also raises an alert with its opening day. Buttons beyond the listed
// levels do nothing.
void Screen_LevelSelect::_tapLevel(int row)
{
    if (static_cast<std::size_t>(row) >= mLevelOpen.size())
    {
        return;
    }
    if (mLevelOpen[static_cast<std::size_t>(row)])
    {
        SoundManager* sound = SoundManager::getInstancePtr();
        if (sound->isMusicPlaying())
        {
            sound->stopMusic();
        }
        GameSettings::currentLevelIndex = row;
        mPlayRequested = true;
        return;
    }
    // strftime('%s') turns the start date into seconds since 1970, the form formatUtcDate is
    // given. A missing date gives NULL, which IFNULL replaces with 0.
    auto it = PlayerDatabase::rows(
        "SELECT Type, IFNULL(strftime('%s', StartDate), 0) FROM LevelInfo WHERE Name=? AND PackName=?",
        {mLevelNames[static_cast<std::size_t>(row)], GameSettings::currentLevelPackName});
    if (it.next() && it.getIntAtIndex(0) == TYPE_DATED)
    {
        PropertyList alert;
        alert.setValueForKey(
            "Text", Property(SelectText::formatUtcDate(TextManager::getString("DO_NOT_OPEN"), it.getLongAtIndex(1))));
        ScreenManager::pushScreen(ST_FullScreenAlert, alert);
        ScreenManager::commitScreenChanges();
    }
    // A squash starts only when none is running. A tap during the half second neither restarts it
    // nor moves it to another button, so mPressedButtonId stays fixed until the timer is back at
    // 0.
    if (mPressTimer == 0.0f)
    {
        mPressedButtonId = FIRST_LEVEL_BUTTON + row;
        mPressTimer = 0.5f;
        SoundManager::getInstancePtr()->playSoundFromGroup(10, 1.0f, 1.0f);
    }
}

void Screen_LevelSelect::_noConnection()
{
    SoundManager::getInstancePtr()->playSoundFromGroup(11, 1.0f, 1.0f);
    PropertyList dialogue;
    dialogue.setValueForKey("DialogueType", Property(0));
    dialogue.setValueForKey("Header", Property(TextManager::getString("WHOOPS")));
    dialogue.setValueForKey("Body", Property(TextManager::getString("ERROR_NETWORK")));
    dialogue.setValueForKey("ID", Property(DIALOGUE_NO_CONNECTION));
    pushDialogue(dialogue);
}

// Takes the platform's answers. Sharing runs over several of them: the connection status leads
// either to a login, whose own status then triggers the post, or to the steps driven by
// mShareStep.
bool Screen_LevelSelect::messageRx(const Message& message)
{
    const PropertyList& p = message.mProperties;
    switch (message.getId())
    {
        case MID_DevFileList: return _gotFileList(message);
        case MID_ConnectionStatus:
            // One status answers one share. If both are waiting, the first status goes to this one
            // and the next to the other. The flag is cleared before the result is read, so a
            // failed attempt does not linger.
            if (mFacebookSharePending)
            {
                mFacebookSharePending = false;
                if (p["IsConnected"].asInt() != 0)
                {
                    sendMessage(MID_SocialLogin);
                }
                else
                {
                    _noConnection();
                }
                return true;
            }
            if (mTweetSharePending)
            {
                mTweetSharePending = false;
                if (p["IsConnected"].asInt() != 0)
                {
                    // Switches the timed share on at its first step; the ad is asked to hide at
                    // the same moment.
                    mShareActive = true;
                    mShareStep = 1;
                    sendMessage(MID_HideAd);
                }
                else
                {
                    _noConnection();
                }
                return true;
            }
            return false;
        case MID_MicroBlogAvailable:
            if (Widget* share = widget(W_SHARE_MICROBLOG))
            {
                // The button needs both an available service and a player of at least 13, so an
                // answer that the service is available does not show it by itself.
                share->mVisible = p["isAvailable"].asInt() != 0 && GameSettings::isUserAtLeast13();
            }
            return false;
        case MID_SocialAvailable:
            if (Widget* share = widget(W_SHARE_SOCIAL))
            {
                share->mVisible = p["isAvailable"].asInt() != 0 && GameSettings::isUserAtLeast13();
            }
            return true;
        case MID_SocialLoginStatus:
            // Without a login nothing is posted and no message appears, but the answer still
            // counts as handled.
            if (p["isLoggedIn"].asInt() != 0)
            {
                PropertyList post;
                post.setValueForKey("message",
                                    Property(SelectText::fillValue(TextManager::getString("TRI_DUCK_PACK_SHARE"),
                                                                   TextManager::getString("TITLE_AMORINE"))));
                post.setValueForKey("capture_screen", Property(1));
                sendMessage(MID_SocialFeedPost, post);
            }
            return true;
        default: return false;
    }
}

// Passes the movement to the base class first, then to the seaweed. The back strands get half the
// factor of the front ones, so they answer the same touch more weakly.
void Screen_LevelSelect::touchMoved(int touchId, Vector2 position, Vector2 lastPosition)
{
    OndrelScreen::touchMoved(touchId, position, lastPosition);
    for (auto& strand : mStrandsBack)
    {
        strand->handleTouchMoved(position, lastPosition, 0.5f);
    }
    for (auto& strand : mStrandsFront)
    {
        strand->handleTouchMoved(position, lastPosition, 1.0f);
    }
}

void Screen_LevelSelect::backKeyPressed()
{
    // Shared with _openBrowserRow: whichever asks first changes the screens, and a repeated back
    // key during the fade is ignored.
    if (mLeaving)
    {
        return;
    }
    mLeaving = true;
    ScreenManager::popAllScreens();
    // The title's lead character opens the seasonal pack, so from its levels
    // the way back leads on to the pack select: going back to the title
    // again would leave the player no way to the other packs.
    const bool seasonal = GameSettings::currentLevelPackName == OndrelConstants::SEASONAL_PACK;
    ScreenManager::pushScreen(seasonal ? ST_WorldSelect : ST_TitleMenu);
    MenuSupport::commitStandardFade();
}

void Screen_LevelSelect::notifyTransitionPhaseChange(unsigned int phase)
{
    if (phase == 4)
    {
        // Only sets the delay that goes before the unlock effects; no gift is started from here.
        mUnlockDelay = 0.25f;
    }
}

} // namespace Ondrel

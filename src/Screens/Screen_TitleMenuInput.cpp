// The title menu's input: widget events, dialogue answers, the shell's
// replies and the back key.

#include "Screens/Screen_TitleMenu.h"

#include "Progress/GameSettings.h"
#include "Screens/DialogueIds.h"
#include "Screens/PlatformMessages.h"
#include "Screens/ScreenTypes.h"

#include "Achievements/AchievementManager.h"
#include "Animation/SkeletalAnimation/SkeletonActor.h"
#include "Screens/ScreenManager.h"
#include "Text/TextManager.h"

#include <cstdio>

namespace Ondrel
{

using namespace Kestovar;

namespace
{

// The page of the show video, named in its analytics event; message 31 with
// "URLName" 2 opens it.
const char* const kShowVideoPage = "https://ondrel.kestovar.invalid/video/zqjshow";

} // namespace

// Adds two of this menu's ids to the ones the base class already treats as silent; every other id
// gets the base class's answer.
bool Screen_TitleMenu::isSilentButton(int id) const
{
    return id == W_SILENT || id == W_SILENT_2 || MenuScreen::isSilentButton(id);
}

// The target is passed as a Property because callers send different kinds: a page number, the text
// "NULL" or a full address.
void Screen_TitleMenu::navigationEvent(const std::string& button, const std::string& from, const Property& target)
{
    PropertyList event;
    event.setValueForKey("Event", Property("navigation_action"));
    event.setValueForKey("button_pressed", Property(button));
    event.setValueForKey("from_location", Property(from));
    event.setValueForKey("target_url", target);
    sendMessage(MID_AnalyticsEvent, event);
}

void Screen_TitleMenu::handleEvent(int id, const Widget::WidgetActionRet& result, Widget* source)
{
    (void)result;
    (void)source;
    // Between openShowLink putting the page off and checkPendingScreenAd opening it, widget events
    // are dropped. Otherwise a tap could leave the menu while the page is still due.
    if (mPendingShowLink)
    {
        return;
    }
    // Runs before the badge test, so taps on other widgets are recorded too. The first badge is
    // stored as 0, the next id as 1, and an id below the first badge as a negative number.
    mTapHistory.push(id - W_BADGE_FIRST);
    if (isBadge(id))
    {
        badgeTapped(id - W_BADGE_FIRST, true);
    }

    switch (id)
    {
        case W_TOBBEL:
            // The tap only starts the animation. When it finishes, _tobbelAnimationEventCallback
            // calls startSeasonalPack, so a second tap must not start it over and delay that.
            if (mTobbelActor != nullptr && mTobbelActor->getCurrentAnimationName() != "Tobbel_Selected")
            {
                const std::string selected[] = {"Tobbel_Selected"};
                playRandomAnimFrom(mTobbelActor, selected, 1, false, false);
            }
            // Stops the timed variations of both characters. A timeout animation started now would
            // replace the selected one, whose finish is what leaves the menu.
            mIdleVariations = false;
            break;
        case W_ZORRIT:
            // Works like the other character, but the finished animation leads to
            // handOverToSibling.
            if (mZorritActor != nullptr && mZorritActor->getCurrentAnimationName() != "Zorrit_Selected")
            {
                const std::string selected[] = {"Zorrit_Selected"};
                playRandomAnimFrom(mZorritActor, selected, 1, false, false);
            }
            mIdleVariations = false;
            break;
        case W_SETTINGS:
            // The stack is emptied first, so the settings replace the title menu instead of lying
            // over it. The fade commits both changes together.
            ScreenManager::popAllScreens();
            ScreenManager::pushScreen(ST_Settings);
            commitStandardFade();
            break;
        case W_SOCIAL: {
            navigationEvent("facebook", "screen_title_menu", Property(0));
            PropertyList link;
            link.setValueForKey("URLName", Property(0));
            sendMessage(MID_OpenLink, link);
            break;
        }
        case W_MORE_GAMES:
            navigationEvent("more_norvane", "title_menu", Property("NULL"));
            // Set before the query goes out, so that onConnectionState can tell this reply from
            // the answer to the query updateMenu sends.
            mMoreGamesCheckPending = true;
            sendMessage(MID_ConnectionQuery);
            break;
        case W_ACHIEVEMENTS: {
            ScreenManager::popAllScreens();
            PropertyList back;
            // The title menu has just been popped, so its id travels along as the screen to go
            // back to.
            back.setValueForKey("BackScreen", Property(static_cast<int>(ST_TitleMenu)));
            ScreenManager::pushScreen(ST_Achievements, back);
            commitStandardFade();
            break;
        }
        case W_ANIMATION_TEST: {
            PropertyList camera;
            camera.setValueForKey("CameraSize", Property(Vector2(64.0f, 96.0f)));
            camera.setValueForKey("CameraPos", Property(Vector2(0.0f, 0.0f)));
            // No pop comes first: the test screen goes on top and the title menu stays beneath it.
            ScreenManager::pushScreen(ST_AnimationTest, camera);
            commitStandardFade();
            break;
        }
        case W_ACHIEVEMENTS_TEST:
            ScreenManager::pushScreen(ST_AchievementsTest);
            commitStandardFade();
            break;
        case W_MICRO_BLOG: {
            navigationEvent("twitter", "title_menu", Property(1));
            PropertyList link;
            link.setValueForKey("URLName", Property(1));
            sendMessage(MID_OpenLink, link);
            break;
        }
        case W_SHOW:
        case W_SHOW_TV: askShowVideo(); break;
        case W_HIDE_DEVELOPER:
            // The button is in its own list, so one tap hides it along with the version text and
            // both test buttons.
            for (int hidden : {int(W_HIDE_DEVELOPER), int(W_VERSION), int(W_ANIMATION_TEST), int(W_ACHIEVEMENTS_TEST)})
            {
                if (Widget* each = widget(hidden))
                {
                    each->mVisible = false;
                }
            }
            break;
        case W_BIRTHDAY:
            GameSettings::goPlayLevel("/Levels/make_a_wish", -1, {});
            GameSettings::mBirthdayLevelPlayed = true;
            break;
        default: break;
    }
}

void Screen_TitleMenu::askShowVideo()
{
    PropertyList extra;
    const Language language = TextManager::mCurrentLanguage;
    // These two languages get their text at 85 percent; the others send an empty list and no
    // scale.
    if (language == FRENCH_NTSC || language == ITALIAN)
    {
        extra.setValueForKey("TextScale", Property(0.85f));
    }
    askDialogue(DialogueIds::SHOW_LINK, 1, "", "VIDEO_POPUP", extra);
}

// Handles the show video question itself. Other ids, the quit question among them, go to the base
// class.
void Screen_TitleMenu::onDialogueAnswer(int answer, int dialogueId)
{
    if (dialogueId == DialogueIds::SHOW_LINK)
    {
        if (answer == MID_DialogueButtonA)
        {
            openShowLink();
        }
        return;
    }
    MenuScreen::onDialogueAnswer(answer, dialogueId);
}

void Screen_TitleMenu::openShowLink()
{
    // Reported before the branch, so the visit counts once whether the page opens now or later;
    // checkPendingScreenAd sends no event of its own.
    navigationEvent("watch_tobbel_show", "screen_main_menu", Property(kShowVideoPage));
    if (AchievementManager::getInstancePtr()->reportAchievement("ACH_AMO_FOUR", 100.0f, true))
    {
        // The achievement's toast shows first; the page opens once the
        // overlay is empty.
        sendMessage(MID_HideAd);
        // Both flags are read and cleared by checkPendingScreenAd: this one brings the hidden ad
        // back, the next one opens the page.
        mPendingScreenAd = true;
        mPendingShowLink = true;
        return;
    }
    PropertyList link;
    link.setValueForKey("URLName", Property(2));
    sendMessage(MID_OpenLink, link);
}

void Screen_TitleMenu::onConnectionState(bool connected)
{
    // A reply that no tap on the more games button asked for skips this block and only reaches the
    // base class.
    if (mMoreGamesCheckPending)
    {
        if (connected)
        {
            sendMessage(MID_ShowMoreGames);
        }
        else
        {
            askDialogue(DialogueIds::MORE_GAMES_NO_NETWORK, 0, "WHOOPS", "ERROR_NETWORK");
        }
        mMoreGamesCheckPending = false;
    }
    MenuScreen::onConnectionState(connected);
}

bool Screen_TitleMenu::messageRx(const Message& message)
{
    if (message.getId() == MID_AgeChosen)
    {
        // The age decides whether the two social buttons show, so they are refreshed as soon as it
        // is chosen.
        _handleAgeGateWigets();
        return false;
    }
    return MenuScreen::messageRx(message);
}

void Screen_TitleMenu::backKeyPressed()
{
    GameScreen* top = ScreenManager::peekTop();
    // The quit question is asked only when the title menu itself is on top, loaded and at rest.
    // With a dialogue or another screen above it, or during a fade, the key does nothing here.
    if (top == nullptr || top->mName != ST_TitleMenu || !mLoadingDone || ScreenManager::isTransitioning())
    {
        return;
    }
    askDialogue(DialogueIds::QUIT, 1, "ARE_YOU_SURE_BASIC", "QUIT_APP");
}

} // namespace Ondrel

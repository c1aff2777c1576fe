// The world select's input: a tile's tap, the buttons, the back key, the
// rating prompt and the platform's answers.

#include "Screens/Screen_WorldSelect.h"
#include "Screens/ZorritPlatformMessages.h"

#include "Progress/GameSettings.h"
#include "Progress/SiblingDatabase.h"
#include "Screens/ScreenIds.h"
#include "Screens/ScreenSettings.h"
#include "Screens/Screen_GameTransition.h"
#include "World/ZC.h"

#include "Database/DatabaseIterator.h"
#include "GameKit/PlayerRows.h"
#include "GameKit/SelectRules.h"
#include "GameKit/SelectText.h"

#include "Animation/Animation.h"
#include "Animation/AnimationManager.h"
#include "Animation/SkeletalAnimation/Skeleton.h"
#include "Animation/SkeletalAnimation/SkeletonActor.h"
#include "Graphics/GUI/ScreenCoord.h"
#include "Graphics/GUI/Widget_Group.h"
#include "Graphics/GUI/Widget_Label.h"
#include "Graphics/GUI/Widget_PushButton.h"
#include "Graphics/GUI/Widget_ScrollableSet.h"
#include "Graphics/GUI/Widget_Slider.h"
#include "Graphics/GraphicsGL.h"
#include "Math/Curve.h"
#include "Messages/BroadcastManager.h"
#include "Screens/ScreenManager.h"
#include "Sound/SoundManager.h"
#include "Text/TextManager.h"
#include "Utilities/Logger.h"
#include "Utilities/PlatformManager.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Zorrit
{

using namespace Kestovar;
namespace Rows = GameKit::PlayerRows;

namespace
{

using SiblingDatabase::KEY;
constexpr int RATE_URL = 3;

} // namespace

// Drops events while the door opens or input is blocked, serves the fixed buttons first, and
// otherwise turns the widget id back into a tile key for _tapPack.
void Screen_WorldSelect::handleEvent(int widgetId, const Widget::WidgetActionRet&, Widget*)
{
    // Back is held off here as well, and no second tap can swap the current pack in GameSettings
    // while the door is opening.
    if (mDoorOpening || mInputBlocked)
    {
        return;
    }
    switch (widgetId)
    {
        case W_BACK: backKeyPressed(); return;
        case W_COLLECTIBLES:
            // mJiggles is keyed by raw widget pointers, so it is emptied before another screen is
            // asked for.
            mJiggles.clear();
            ScreenSettings::goCollectibles(W_COLLECTIBLES);
            return;
        case W_ACHIEVEMENTS:
            mJiggles.clear();
            ScreenSettings::goAchievements(W_ACHIEVEMENTS);
            return;
        case W_DEBUG:
            mJiggles.clear();
            ScreenSettings::goDebugMenu();
            return;
        default: break;
    }
    // The tile, lock and locked tile buttons of the tile with key k are
    // T_BUTTON + k, T_LOCK + k and T_LOCKED_BUTTON + k.
    int key = 0;
    // The bases lie at least 1000 apart and keys end at 999, so an id fits one range at most: 6003
    // gives key 3 through T_LOCK, and 10003 gives the same key through T_LOCKED_BUTTON.
    for (int base : {T_BUTTON, T_LOCK, T_LOCKED_BUTTON})
    {
        // The lower bound is exclusive because the base id itself, such as 1000, belongs to the
        // template and not to a tile.
        if (widgetId > base && widgetId <= base + MAX_TILES)
        {
            key = widgetId - base;
        }
    }
    // An id outside the three ranges leaves key at 0, which no tile has. The test also protects
    // _tapPack, whose lookup with [] would insert a default entry for an unknown key.
    if (mButtonInfo.count(key) == 0)
    {
        return;
    }
    _tapPack(key);
}

// Needs a key that is present in mButtonInfo. An open level pack returns early; a locked one gets
// its dialogue and then falls through to the squash, which special tiles reach directly.
void Screen_WorldSelect::_tapPack(int key)
{
    const ButtonInfo& info = mButtonInfo[key];
    const int group = key + G_TILE;
    if (info.isLevelPack && info.unlocked)
    {
        _openDoor();
        GameSettings::currentLevelPackName = info.packName;
        GameSettings::currentLevelPackIndex = info.index;
        return;
    }
    if (info.isLevelPack)
    {
        GameSettings::currentLevelPackIndex = info.index;
        // Stars are counted for the current storyline only, and the dialogue's number is worked
        // out from them and the pack's requirement.
        const int stars = GameSettings::getStarCount(static_cast<ZC::StorylineType>(GameSettings::currentStoryline));
        PropertyList dialogue;
        dialogue.setValueForKey("Header", Property(TextManager::getString("PACK_LOCKED_HEADER")));
        // The body comes from a table that may be downloaded: only its one
        // number is filled in, never used as a format.
        dialogue.setValueForKey("Body", Property(GameKit::SelectText::fillValue(
                                            TextManager::getString("PACK_LOCKED_BODY"),
                                            GameKit::SelectRules::starsMissing(info.starsRequired, stars), 255)));
        ScreenSettings::goDialogue(dialogue);
    }
    if (Widget* tile = widget(group))
    {
        // Assigning restarts the squash at its full duration when the tile is tapped again before
        // it has ended.
        mJiggles[{tile, group}] = ZC::JIGGLE_DURATION;
    }
    if (!info.isLevelPack && info.packName == DEMO_TILE)
    {
        PropertyList query;
        // Stamped before sending, because messageRx acts on the demo status only if claimAnswer
        // accepts it as the answer to a request of this screen.
        mRequests.stamp(query);
        _send(MID_QueryOndrelDemo, query);
    }
}

void Screen_WorldSelect::_nextScreen()
{
    mJiggles.clear();
    ScreenSettings::goLevelSelect(true);
}

void Screen_WorldSelect::backKeyPressed()
{
    // Leaving happens once: a second press, from the key or from the back button through
    // handleEvent, finds mLeaving set and does nothing.
    if (mLeaving)
    {
        return;
    }
    mLeaving = true;
    mJiggles.clear();
    ScreenSettings::goMainMenu(false);
}

// Runs once messageRx has a positive connection answer. It asks only if the player is still
// eligible and the total of finished levels has passed the stored threshold.
void Screen_WorldSelect::_ratePrompt()
{
    int eligible = 0;
    // A missing row counts like a 0: no prompt, and mConnectionCheckSent stays as it is, so this
    // path does not request another check.
    if (!Rows::readEvent(KEY, "RateMePromptEligible", eligible) || eligible == 0)
    {
        return;
    }
    int finished = 0;
    // SUM over an empty table is NULL in SQL, which IFNULL turns into 0.
    Rows::firstInt(KEY, "SELECT IFNULL(SUM(TimesFinished), 0) FROM LevelInfo", {}, finished);
    int threshold = 0;
    if (!Rows::readEvent(KEY, "RateMePromptNumToPrompt", threshold))
    {
        return;
    }
    // Strictly greater: with a threshold of 20, 20 finishes do not prompt and 21 do.
    if (threshold < finished)
    {
        // The threshold moves up before the dialogue is answered, so a prompt closed without yes
        // or no does not come back at once. After a prompt at 21 the total must pass 21 plus the
        // increment.
        Rows::execute(KEY, "UPDATE PlayerData SET EventValue=? WHERE EventName='RateMePromptNumToPrompt'",
                      {finished + ZC::CompletionRatePromptIncrement});
        PropertyList dialogue;
        // messageRx compares this ID to tell the rating answers from those of other dialogues.
        dialogue.setValueForKey("ID", Property(RATE_DIALOGUE));
        dialogue.setValueForKey("DialogueType", Property(2));
        dialogue.setValueForKey("Header", Property(TextManager::getString("RATE_TITLE")));
        dialogue.setValueForKey("Body", Property(TextManager::getString("RATE_PROMPT")));
        pushDialogue(dialogue);
    }
    else
    {
        // Asked again on the next update.
        mConnectionCheckSent = false;
    }
}

// Both answers are reported to analytics and both end the prompting; only yes goes on to open the
// rating URL.
void Screen_WorldSelect::_answerRate(bool yes)
{
    PropertyList event;
    event.setValueForKey("Event", Property("navigation_action"));
    event.setValueForKey("button_pressed", Property("rate_prompt"));
    event.setValueForKey("from_location", Property("screen_main_menu"));
    event.setValueForKey("message", Property(yes ? "yes" : "no"));
    _send(GameSettings::MESSAGE_ANALYTICS_EVENT, event);
    if (yes)
    {
        Logger::printf("ZQJ", Logger::Fatal, "RatePrompt called!\n");
    }
    // Cleared for no as well as yes; _ratePrompt then returns at its first test.
    Rows::execute(KEY, "UPDATE PlayerData SET EventValue=0 WHERE EventName='RateMePromptEligible'");
    if (yes)
    {
        PropertyList url;
        url.setValueForKey("URLName", Property(RATE_URL));
        _send(MID_OpenURL, url);
    }
}

// Returns true for the ids this screen takes, even when claimAnswer turns the message down, and
// false for unrelated ids and for other dialogues' answers.
bool Screen_WorldSelect::messageRx(const Message& message)
{
    const PropertyList& properties = message.mProperties;
    switch (message.getId())
    {
        case MID_Reachability:
            // Only the answer to this screen's own check.
            if (claimAnswer(message) && properties["IsConnected"].asInt() != 0)
            {
                _ratePrompt();
            }
            return true;
        case MID_DialogueYes:
        case MID_DialogueNo:
            // Tested before claimAnswer, so another dialogue's answer never reaches the claim.
            if (properties["ID"].asInt() != RATE_DIALOGUE)
            {
                return false;
            }
            if (claimAnswer(message))
            {
                _answerRate(message.getId() == MID_DialogueYes);
            }
            return true;
        case MID_DialogueClosed: return true;
        case MID_OndrelDemoStatus:
            // A status this screen did not ask for is swallowed without starting a hand-over.
            if (!claimAnswer(message))
            {
                return true;
            }
            Screen_GameTransition::handOverIfMainGameIsHere(properties, "world select");
            return true;
        default: return false;
    }
}

} // namespace Zorrit

// The menus' shared input: badge taps and the hidden sequences, dialogue
// answers, the shell's replies, the rate prompt and the build information.

#include "Screens/MenuScreen.h"

#include "Progress/GameSettings.h"
#include "Progress/PlayerDatabase.h"
#include "Screens/DialogueIds.h"
#include "Screens/PlatformMessages.h"
#include "Screens/ScreenTypes.h"

#include "Database/DatabaseManager.h"
#include "Graphics/GUI/Widget_Label.h"
#include "Screens/ScreenManager.h"
#include "Sound/SoundManager.h"
#include "Text/TextManager.h"
#include "Utilities/Logger.h"

#include <cstdio>

namespace Ondrel
{

using namespace Kestovar;

// Silent buttons never reach the base class. The null test must come first, and only push buttons
// are asked for their number.
void MenuScreen::handleFocus(Widget* widget, FocusEvent event)
{
    if (widget != nullptr && widget->mWidgetType == WT_PUSH_BUTTON && isSilentButton(widget->getWidgetNameAsInt()))
    {
        return;
    }
    OndrelScreen::handleFocus(widget, event);
}

// With a pack count of 5, ids 1000 to 1004 are silent and 1005 is not; with 0 no button is.
bool MenuScreen::isSilentButton(int id) const
{
    return isBadge(id);
}

// Each tap goes to the sequence, badge or not. The three results are tested separately, so a
// single tap may play the error sound, play a note and complete a sequence.
void MenuScreen::badgeTapped(int index, bool badge)
{
    if (badge)
    {
        // A new tap on a badge that is still popping starts its timer again from 0.4.
        mBadgePopTimers[index] = 0.4f;
    }
    const HiddenSequence::Outcome outcome = mSequence.tap(index);
    SoundManager* sound = SoundManager::getInstancePtr();
    if (outcome.error)
    {
        sound->playSoundSpecific(HiddenSequence::ERROR_SOUND_GROUP, HiddenSequence::ERROR_SOUND_INDEX, 1.0f);
    }
    // A negative group means this tap has no note.
    if (outcome.noteGroup >= 0)
    {
        sound->playSoundFromGroup(outcome.noteGroup, 1.0f, 1.0f);
    }
    if (outcome.completed != HiddenSequence::NONE)
    {
        secretSequenceCompleted(outcome.completed);
    }
}

// The kind is stored before the question is asked, because the answer brings back only the
// dialogue's id. onDialogueAnswer then starts the countdown for the stored kind or clears it.
void MenuScreen::secretSequenceCompleted(int kind)
{
    mSecretLevelKind = kind;
    if (kind == HiddenSequence::MELODY_MODE)
    {
        GameSettings::currentStoryline = OndrelConstants::ST_TOBBEL;
    }
    askDialogue(DialogueIds::SECRET_LEVEL, 1, "ONE_STAR_WIN", "WANNA_PLAY");
    Kestovar::Logger::printf("Ondrel", Kestovar::Logger::Debug,
                             kind == HiddenSequence::MELODY_MODE ? "YOU'RE MY HYPOTHETICAL **MELODY** HERO!! <3\n"
                                                                 : "YOU'RE MY HYPOTHETICAL **CHEAT CODE** HERO!! <3\n");
}

// The "ID" written here is what messageRx reads from the answer to tell the questions apart. An
// empty key leaves its entry out of the list instead of adding an empty text.
void MenuScreen::askDialogue(int dialogueId, int type, const std::string& headerKey, const std::string& bodyKey,
                             PropertyList extra)
{
    extra.setValueForKey("ID", Property(dialogueId));
    extra.setValueForKey("DialogueType", Property(type));
    if (!headerKey.empty())
    {
        extra.setValueForKey("Header", Property(TextManager::getString(headerKey)));
    }
    if (!bodyKey.empty())
    {
        extra.setValueForKey("Body", Property(TextManager::getString(bodyKey)));
    }
    pushDialogue(std::move(extra));
}

// False lets a message go on to other receivers, true ends it here. The database count and the
// connection state are used and still passed on.
bool MenuScreen::messageRx(const Message& message)
{
    const PropertyList& properties = message.mProperties;
    switch (message.getId())
    {
        case MID_DialogueButtonA:
        case MID_DialogueButtonB:
        case MID_DialogueButtonC:
            // Only answers to this screen's own questions: another screen's
            // dialogue, or the shell's, goes on to whoever asked it.
            if (!properties.keyExists("ID") || !claimAnswer(message))
            {
                return false;
            }
            // The message id itself serves as the answer, so handlers compare it with the
            // MID_DialogueButton constants.
            onDialogueAnswer(message.getId(), properties["ID"].asInt());
            return true;
        case MID_Version:
            if (auto* label = widgetAs<Widget_Label>(W_VERSION))
            {
                label->setText(properties["version"].asString());
            }
            return true;
        case MID_BuildInfo: showBuildInformation(properties); return true;
        case MID_AuthenticationRequested:
            sendMessage(GameSettings::isUserAtLeast13() ? MID_RegisterForPush : MID_UnregisterForPush);
            return true;
        case MID_PushRegistrationRequested: return true;
        case MID_DatabaseSteps:
            // Only the first count is taken, since _updateDatabase may ask several times and each
            // further answer would enlarge the total again. A count of 3 turns a total of 20 into
            // 23, matched by the three progress units the updates add.
            if (!mStatics.gotNumUpdateSteps)
            {
                mStatics.gotNumUpdateSteps = true;
                mStatics.numUpdateSteps = properties["numSteps"].asInt();
                mLoadTotal += mStatics.numUpdateSteps;
            }
            return false;
        case MID_ConnectionStatus: onConnectionState(properties["IsConnected"].asInt() != 0); return false;
        default: return false;
    }
}

// Button C changes nothing for either question. For the rate prompt this leaves the player
// eligible, so the question can return once the raised threshold is reached.
void MenuScreen::onDialogueAnswer(int answer, int dialogueId)
{
    if (dialogueId == DialogueIds::SECRET_LEVEL)
    {
        if (answer == MID_DialogueButtonA)
        {
            mSecretLevelCountdown = 3;
        }
        else if (answer == MID_DialogueButtonB)
        {
            mSecretLevelKind = 0;
        }
    }
    else if (dialogueId == DialogueIds::RATE_PROMPT)
    {
        if (answer == MID_DialogueButtonA || answer == MID_DialogueButtonB)
        {
            answerRatePrompt(answer == MID_DialogueButtonA);
        }
    }
}

// Yes and no both clear the eligibility, after which checkRatePrompt stops at its first test. Only
// yes opens the link.
void MenuScreen::answerRatePrompt(bool yes)
{
    PropertyList event;
    event.setValueForKey("Event", Property("navigation_action"));
    event.setValueForKey("button_pressed", Property(yes ? "rate_prompt_yes" : "rate_prompt_no"));
    event.setValueForKey("from_location", Property("screen_main_menu"));
    if (rateEventsHaveTargetUrl())
    {
        event.setValueForKey("target_url", Property("NULL"));
    }
    sendMessage(MID_AnalyticsEvent, event);
    PlayerDatabase::execute("UPDATE PlayerData SET EventValue=0 WHERE EventName=?", {"RateMePromptEligible"});
    if (yes)
    {
        PropertyList link;
        link.setValueForKey("URLName", Property(4));
        sendMessage(MID_OpenLink, link);
    }
}

// Runs on every message that reports a connection, not just on a change, so checkRatePrompt itself
// has to keep the question from repeating.
void MenuScreen::onConnectionState(bool connected)
{
    if (connected)
    {
        checkRatePrompt();
    }
}

// Asks only if both switches are found and non-zero and enough levels have been finished. A
// missing row counts as a no.
void MenuScreen::checkRatePrompt()
{
    int eligible = 0;
    int available = 0;
    if (!PlayerDatabase::firstInt("SELECT EventValue FROM PlayerData WHERE EventName=?", {"RateMePromptEligible"},
                                  eligible) ||
        !PlayerDatabase::firstInt("SELECT Value FROM Settings WHERE Name=?", {"RateAppAvailable"}, available) ||
        eligible == 0 || available == 0)
    {
        return;
    }
    // SUM over an empty table gives NULL in SQL; IFNULL turns that into 0.
    const char* const sum = "SELECT IFNULL(SUM(TimesFinished), 0) FROM LevelInfo";
    int total = DatabaseManager::sumColAsInt(PlayerDatabase::KEY, sum);
    // The sibling's levels count only while its database has a connection; otherwise the total is
    // this game's alone.
    if (ratePromptCountsSibling() && DatabaseManager::getConnection(DatabaseManager::SIBLING_GAME_DATABASE_KEY))
    {
        total += DatabaseManager::sumColAsInt(DatabaseManager::SIBLING_GAME_DATABASE_KEY, sum);
    }
    // With a threshold of 10 and a total of 12 the prompt is shown and 18 is stored. The new value
    // builds on the total, not the old threshold, so a large jump in finished levels leads to one
    // prompt, not several in a row.
    int threshold = 0;
    if (!PlayerDatabase::firstInt("SELECT EventValue FROM PlayerData WHERE EventName=?", {"RateMePromptNumToPrompt"},
                                  threshold) ||
        total < threshold)
    {
        return;
    }
    // Stored before the question is shown: a further connection message while the dialogue is open
    // finds the total below the threshold and doesn't ask twice.
    PlayerDatabase::execute("UPDATE PlayerData SET EventValue=? WHERE EventName=?",
                            {total + COMPLETION_RATE_PROMPT_INCREMENT, "RateMePromptNumToPrompt"});
    askDialogue(DialogueIds::RATE_PROMPT, 2, "RATE_TITLE", "RATE_PROMPT");
}

// Counts of 5 and 4 with database version 12 give the lines "5 Tobbel, 4 Vexley Chapters" and "DB
// Version: 12" under the version from the reply. No "ID" is set here, unlike in askDialogue.
void MenuScreen::showBuildInformation(const PropertyList& reply)
{
    int chapters[2] = {0, 0};
    for (int storyline = 0; storyline < 2; ++storyline)
    {
        // The loop index is both the storyline bound to the query and the slot of its count. Packs
        // of type 1 and ids of 0 or below are left out.
        PlayerDatabase::firstInt("SELECT COUNT(ID) FROM LevelPackInfo WHERE ID > 0 AND PackType <> 1 AND Storyline=?",
                                 {storyline}, chapters[storyline]);
    }
    int version = -1;
    PlayerDatabase::firstInt("SELECT Value FROM Settings WHERE Name=?", {"DatabaseVersion"}, version);
    PropertyList dialogue;
    dialogue.setValueForKey("DialogueType", Property(0));
    dialogue.setValueForKey("Header", Property(reply["buildInfo"].asString()));
    dialogue.setValueForKey("Body", Property(reply["version"].asString() + "\n" + std::to_string(chapters[0]) +
                                             " Tobbel, " + std::to_string(chapters[1]) + " Vexley Chapters" +
                                             "\nDB Version: " + std::to_string(version)));
    pushDialogue(std::move(dialogue));
}

} // namespace Ondrel

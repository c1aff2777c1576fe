// The moves between the sibling game's screens.

#include "Screens/ScreenSettings.h"

#include "Progress/GameSettings.h"
#include "Progress/SiblingDatabase.h"
#include "Screens/ScreenIds.h"
#include "Screens/Screen_MenuBackground.h"

#include "GameKit/PlayerRows.h"
#include "GameKit/ScreenKit.h"

#include "Graphics/GUI/ScreenCoord.h"
#include "Messages/BroadcastManager.h"
#include "Screens/GameScreen.h"
#include "Screens/ScreenManager.h"
#include "Screens/Transition.h"
#include "Utilities/Logger.h"

#include <initializer_list>
#include <vector>

namespace Zorrit
{

using namespace Kestovar;

const char* const ScreenSettings::IRIS_TEXTURE = "/Zorrit/Textures/ui_iris.png";

namespace
{

constexpr float FADE_LENGTH = ZC::DEFAULT_TRANSITION_FADE_LENGTH;
// Twice the fade: 1 s for a fade of 0.5 s.
constexpr float SLIDE_LENGTH = 2.0f * ZC::DEFAULT_TRANSITION_FADE_LENGTH;
// Handed to the pushed screens as "AnimateDuration"; the transitions take their own length from
// the two constants above.
constexpr float ANIMATE_DURATION = 0.5f;

// Callers that need to know what was there before a move ask this before they queue their pops.
bool onStack(unsigned int id)
{
    return ScreenManager::getScreenWithName(id) != nullptr;
}

// A move whose screens no loader can build would leave the player with
// fewer screens, or none: it is refused before anything is queued.
bool refused(std::initializer_list<unsigned int> screens)
{
    for (unsigned int id : screens)
    {
        if (!GameKit::canBuildScreen(id))
        {
            Logger::printf("Zorrit", Logger::Error,
                           "[ScreenSettings] No loader builds screen %u; the screens stay as they are.\n", id);
            return true;
        }
    }
    return false;
}

// The backdrop when one is needed and missing, else nothing.
unsigned int backdropToBuild(unsigned int backdrop)
{
    // 0 stands for "nothing to build", so it must not be the id of a backdrop.
    return onStack(backdrop) ? 0u : backdrop;
}

// The backdrop has to be buildable only when it is not on the stack, because only then does
// _popToRevealScreen push it. One that is already there is revealed, not built.
bool refusedWithBackdrop(unsigned int target, unsigned int backdrop)
{
    const unsigned int missing = backdropToBuild(backdrop);
    return missing != 0 ? refused({missing, target}) : refused({target});
}

void scrollBackdrop(const Vector2& direction)
{
    // Does nothing when the menu backdrop is not on the stack or is of another class.
    if (auto* backdrop = dynamic_cast<Screen_MenuBackground*>(ScreenManager::getScreenWithName(SID_MenuBackground)))
    {
        backdrop->animate(direction, ZC::DEFAULT_TRANSITION_WIDGET_SLIDE_LENGTH, false);
    }
}

// Puts a screen on top of the present ones and commits without a transition of its own. Nothing is
// popped, so the screen below is there again when the new one goes.
void pushAndCommit(unsigned int id, const PropertyList& properties)
{
    if (refused({id}))
    {
        return;
    }
    ScreenManager::pushScreen(id, properties);
    ScreenManager::commitScreenChanges();
}

// Builds what the scroll group is given: the screen it is to show, its colour and the widget that
// was pressed. It must run before the scroll group is pushed, since it records the top screen as
// "CurrentScreen"; on an empty stack that is -1.
PropertyList scrollGroupList(unsigned int next, const Color& background, int widget)
{
    PropertyList list;
    list.setValueForKey("NextScreen", Property(static_cast<int>(next)));
    list.setValueForKey("BackgroundColor", Property(background));
    list.setValueForKey("WidgetPressed", Property(widget));
    GameScreen* top = ScreenManager::peekTop();
    list.setValueForKey("CurrentScreen", Property(top ? static_cast<int>(top->mName) : -1));
    return list;
}

} // namespace

void ScreenSettings::setDefaultTransitionProperties(PropertyList& list, bool caption)
{
    // Set for each transition built here; without a caption it is the only setting added.
    list.setValueForKey(Transition::tk_pauseLength, Property(0));
    if (caption)
    {
        GameKit::setLoadingCaption(list, Color(84, 129, 128, 255), deviceFactor());
    }
}

float ScreenSettings::deviceFactor()
{
    return GameKit::deviceTextFactor(ScreenCoord::sScreenSize.x);
}

void ScreenSettings::_setSlideDirectionProperties(PropertyList& list, bool forward)
{
    // Points the opposite way to the tk_slideDirection of the same move: forward is (0, 1) here
    // and (0, -1) there.
    list.setValueForKey("AnimateDirection", Property(forward ? Vector2(0.0f, 1.0f) : Vector2(0.0f, -1.0f)));
    list.setValueForKey("AnimateDuration", Property(ANIMATE_DURATION));
}

// Pops from the top down until the screen with this id is uppermost, and returns true. When it is
// not on the stack, every screen is popped, the screen is pushed as the new bottom and the result
// is false. With 519 under two others, those two are popped and 519 stays. The properties reach
// the screen only when it is pushed; one that was found keeps what it had. The caller still has to
// commit.
bool ScreenSettings::_popToRevealScreen(unsigned int id, const PropertyList& properties)
{
    for (int i = static_cast<int>(ScreenManager::mScreenStack.size()) - 1; i >= 0; --i)
    {
        if (ScreenManager::getScreenAt(i)->mName == id)
        {
            return true;
        }
        ScreenManager::popScreen(false);
    }
    ScreenManager::pushScreen(id, properties);
    return false;
}

void ScreenSettings::_fadeCommitScreen(bool caption)
{
    PropertyList list;
    setDefaultTransitionProperties(list, caption);
    ScreenManager::commitScreenChanges(TRANSITION_FADE, FADE_LENGTH, list);
}

void ScreenSettings::_irisCommitScreen()
{
    PropertyList list;
    setDefaultTransitionProperties(list, true);
    list.setValueForKey(Transition::tk_irisTextureName, Property(IRIS_TEXTURE));
    ScreenManager::commitScreenChanges(TRANSITION_IRIS, FADE_LENGTH, list);
}

// Commits the queued changes with the widget slide, together with one more transition if
// extraTransition is not -1. The list is taken by value because the common settings are added to
// it.
void ScreenSettings::_slideCommitScreen(PropertyList properties, int extraTransition)
{
    setDefaultTransitionProperties(properties, true);
    properties.setValueForKey(Transition::tk_numScreensInStack, Property(1));
    std::vector<unsigned int> transitions;
    if (extraTransition != -1)
    {
        // The extra transition goes into the list ahead of the slide.
        transitions.push_back(static_cast<unsigned int>(extraTransition));
        if (extraTransition == static_cast<int>(TRANSITION_IRIS))
        {
            // An iris needs its picture; the callers in this file pass only -1 or the fade.
            properties.setValueForKey(Transition::tk_irisTextureName, Property(IRIS_TEXTURE));
        }
    }
    transitions.push_back(TRANSITION_WIDGET_SLIDE);
    ScreenManager::commitScreenChanges(transitions, SLIDE_LENGTH, properties);
}

// Brings up a screen above the menu backdrop (519). It first refuses what cannot be built, then
// queues the pops and the push, and last chooses the transition: a fade when the same screen was
// already there, a slide over a scrolling backdrop when the backdrop was found, and a slide with a
// fade when the backdrop had to be pushed.
void ScreenSettings::_goMenuScreen(unsigned int id, bool forward, PropertyList properties)
{
    Logger::printf("Zorrit", Logger::Debug, "[ScreenSettings] In _goMenuScreen.\n");
    if (refusedWithBackdrop(id, SID_MenuBackground))
    {
        return;
    }
    const Vector2 slide = forward ? Vector2(0.0f, -1.0f) : Vector2(0.0f, 1.0f);
    // Added before the pushes, so both the target and a newly pushed backdrop get the direction
    // and duration.
    _setSlideDirectionProperties(properties, forward);
    // Asked before the pops are queued, since they take away the old screen of this id.
    const bool replacesItsOwnKind = onStack(id);
    const bool found = _popToRevealScreen(SID_MenuBackground, properties);
    ScreenManager::pushScreen(id, properties);
    // Going from a screen to itself, for example from one level select to another, fades and
    // leaves the backdrop unscrolled.
    if (replacesItsOwnKind)
    {
        _fadeCommitScreen(true);
        return;
    }
    PropertyList slideList;
    slideList.setValueForKey(Transition::tk_slideDirection, Property(slide));
    int extra = -1;
    if (found)
    {
        // The backdrop gets the slide turned round: a forward slide of (0, -1) scrolls it by (0,
        // 1).
        scrollBackdrop(Vector2(-slide.x, -slide.y));
    }
    else
    {
        // The backdrop is new as well, so there is nothing to scroll: widgetSlideIn is set to 0
        // and a fade is added.
        slideList.setValueForKey(Transition::tk_widgetSlideIn, Property(0));
        extra = static_cast<int>(TRANSITION_FADE);
    }
    _slideCommitScreen(slideList, extra);
}

// The counterpart of _goMenuScreen over the settings backdrop (526), with less to it: the backdrop
// is pushed with an empty list, the target gets the caller's properties unchanged, the backdrop is
// not scrolled, and going to the same screen again slides like any other move.
void ScreenSettings::_goSettingsScreen(unsigned int id, bool forward, const PropertyList& properties)
{
    if (refusedWithBackdrop(id, SID_SettingsBackground))
    {
        return;
    }
    const Vector2 slide = forward ? Vector2(0.0f, -1.0f) : Vector2(0.0f, 1.0f);
    const bool found = _popToRevealScreen(SID_SettingsBackground, PropertyList());
    ScreenManager::pushScreen(id, properties);
    PropertyList slideList;
    slideList.setValueForKey(Transition::tk_slideDirection, Property(slide));
    int extra = -1;
    if (!found)
    {
        slideList.setValueForKey(Transition::tk_widgetSlideIn, Property(0));
        extra = static_cast<int>(TRANSITION_FADE);
    }
    _slideCommitScreen(slideList, extra);
}

void ScreenSettings::goMainMenu(bool firstLoad)
{
    // The stack is left alone here; the move is over once the message is sent.
    if (!firstLoad)
    {
        BroadcastManager::getInstancePtr()->messageTx(Message(GameSettings::MESSAGE_CATEGORY, MESSAGE_STOP_GAME));
        return;
    }
    // Asked before popAllScreens, which would otherwise leave no screen at all.
    if (refused({SID_MainMenu}))
    {
        return;
    }
    Logger::printf("Zorrit", Logger::Debug, "[ScreenSettings] popAllScreens\n");
    PropertyList list;
    list.setValueForKey("FirstLoad", Property(1));
    // Looked up before the stack is emptied. When the backdrop is not there the "PlayIntro" key is
    // absent, not 1.
    if (onStack(SID_SettingsBackground))
    {
        Logger::printf("Zorrit", Logger::Debug, "[ScreenSettings] settingsScreenFound\n");
        list.setValueForKey("PlayIntro", Property(0));
    }
    ScreenManager::popAllScreens();
    ScreenManager::pushScreen(SID_MainMenu, list);
    ScreenManager::commitScreenChanges();
}

void ScreenSettings::goChapterSelect(bool forward, PropertyList properties)
{
    if (onStack(SID_PuppetShow))
    {
        // One past the current pack: with currentLevelPackIndex at 2 the world select gets 3. The
        // list is this method's own copy, so the caller's stays as it was.
        properties.setValueForKey("DollyToPackIndex", Property(GameSettings::currentLevelPackIndex + 1));
    }
    _goMenuScreen(SID_WorldSelect, forward, properties);
}

void ScreenSettings::goLevelSelect(bool forward)
{
    _goMenuScreen(SID_LevelSelect, forward, PropertyList());
}

// Returns to the play screen if it is on the stack, popping what lies above it, or else pushes a
// new one in place of the whole stack. The transition depends on where the player came from: a
// slide with a fade from the menus, an iris from the results popup, a plain fade otherwise.
void ScreenSettings::goGame(const PropertyList& properties)
{
    const bool playOnStack = onStack(SID_Game);
    // A play screen already on the stack is only revealed, so no loader has to build it.
    if (!playOnStack && refused({SID_Game}))
    {
        return;
    }
    // Noted before the next call, whose pops can take the backdrop away.
    const bool menuBackdrop = onStack(SID_MenuBackground);
    _popToRevealScreen(SID_Game, properties);
    if (menuBackdrop || onStack(SID_SettingsBackground))
    {
        PropertyList slideList;
        slideList.setValueForKey(Transition::tk_slideDirection, Property(Vector2(0.0f, -1.0f)));
        slideList.setValueForKey(Transition::tk_widgetSlideOut, Property(0));
        if (menuBackdrop)
        {
            // Opposite to the slide direction above, as in _goMenuScreen.
            scrollBackdrop(Vector2(0.0f, 1.0f));
        }
        _slideCommitScreen(slideList, static_cast<int>(TRANSITION_FADE));
    }
    else if (onStack(SID_Popup))
    {
        _irisCommitScreen();
    }
    else
    {
        _fadeCommitScreen(true);
    }
}

void ScreenSettings::goGameMenu(const PropertyList& properties)
{
    pushAndCommit(SID_MenuOverlay, properties);
}

void ScreenSettings::goLevelResults(const PropertyList& properties)
{
    if (refused({SID_Popup}))
    {
        return;
    }
    // Pushed over the play screen, which stays on the stack; goGame looks for this same screen
    // when it chooses the iris for the way back.
    ScreenManager::pushScreen(SID_Popup, properties);
    _irisCommitScreen();
}

void ScreenSettings::goDialogue(const PropertyList& properties)
{
    pushAndCommit(SID_Dialogue, properties);
}

void ScreenSettings::goCollectibles(int widget)
{
    pushAndCommit(SID_ScrollGroup, scrollGroupList(SID_Collectibles, Color(0, 95, 99, 255), widget));
}

void ScreenSettings::goCollectiblesWithType(int widget, bool bonusType)
{
    PropertyList list = scrollGroupList(SID_Collectibles, Color(0, 95, 99, 255), widget);
    if (bonusType)
    {
        namespace Rows = GameKit::PlayerRows;
        // Stays 0 when no bonus level has the current name or when that level has no collectible.
        int type = 0;
        auto bonus = Rows::rows(SiblingDatabase::KEY, "SELECT Name, Filename FROM LevelInfo WHERE IsBonus=1", {});
        while (bonus.next())
        {
            // The query returns all bonus levels; the current one is picked by name here, and its
            // file name then selects the collectibles.
            if (bonus.getStringAtIndex(0) != GameSettings::currentLevelName)
            {
                continue;
            }
            auto collectibles =
                Rows::rows(SiblingDatabase::KEY, "SELECT Type, ID FROM CollectibleInfo WHERE LevelFile=?",
                           {bonus.getStringAtIndex(1)});
            while (collectibles.next())
            {
                // Each row overwrites the one before, so the last one counts: types 2 and then 5
                // give 5.
                type = collectibles.getIntAtIndex(0);
            }
        }
        list.setValueForKey("BonusLevelType", Property(type));
    }
    pushAndCommit(SID_ScrollGroup, list);
}

void ScreenSettings::goAchievements(int widget)
{
    // The same scroll group as for the collectibles, with another target, colour and orb icon.
    PropertyList list = scrollGroupList(SID_Achievements, Color(21, 90, 129, 255), widget);
    list.setValueForKey("OrbIcon", Property("ui_orb_icon_ach.png"));
    pushAndCommit(SID_ScrollGroup, list);
}

void ScreenSettings::goSettings(bool forward, const PropertyList& properties)
{
    _goSettingsScreen(SID_Settings, forward, properties);
}

void ScreenSettings::goSettingsProfile(bool forward)
{
    _goSettingsScreen(SID_SettingsProfile, forward, PropertyList());
}

void ScreenSettings::goSettingsReset(bool forward)
{
    _goSettingsScreen(SID_SettingsReset, forward, PropertyList());
}

void ScreenSettings::goCredits(bool forward)
{
    _goSettingsScreen(SID_Credits, forward, PropertyList());
}

void ScreenSettings::goEditorLevelSelect(const PropertyList& properties)
{
    // Refused before the stack is emptied, so a failed move does not cost the player the screens
    // they have.
    if (refused({SID_EditorLevelSelect}))
    {
        return;
    }
    // Asked before popAllScreens: when the editor's level select replaces itself the change is
    // made without a transition, otherwise it fades.
    const bool wasThere = onStack(SID_EditorLevelSelect);
    ScreenManager::popAllScreens();
    ScreenManager::pushScreen(SID_EditorLevelSelect, properties);
    if (wasThere)
    {
        ScreenManager::commitScreenChanges();
    }
    else
    {
        _fadeCommitScreen(true);
    }
}

void ScreenSettings::goDebugMenu()
{
    pushAndCommit(SID_DebugMenu, PropertyList());
}

void ScreenSettings::goPerformanceTest()
{
    pushAndCommit(SID_PerformanceTest, PropertyList());
}

void ScreenSettings::refreshStack(const PropertyList& properties, int dropped, bool caption)
{
    // The ids are copied out, bottom screen first, because popAllScreens takes away the screens
    // they are read from.
    std::vector<unsigned int> kept;
    const int size = static_cast<int>(ScreenManager::mScreenStack.size());
    // Four screens with dropped at 1 keep the lower three; a dropped of 0 keeps them all, and one
    // equal to or above the stack's size keeps none.
    for (int i = 0; i < size - dropped; ++i)
    {
        kept.push_back(ScreenManager::getScreenAt(i)->mName);
    }
    ScreenManager::popAllScreens();
    _fadeCommitScreen(caption);
    // Pushed in the old order, bottom first, and each screen gets the same properties, not those
    // it was first opened with.
    for (unsigned int id : kept)
    {
        ScreenManager::pushScreen(id, properties);
    }
}

} // namespace Zorrit

#pragma once

// Every move of the sibling game from one screen to another, and the label
// utilities of its screens. Static members only; no state.
//
// A move queues its screen changes with the screen manager and commits them
// at once, with a fade (0.5 s, the "LOADING" caption), an iris, or a slide in
// which the menu backdrop (519) or the settings backdrop (526) stays and the
// screens above it are replaced. A move whose screens no loader can build
// changes nothing and logs.

#include "Utilities/PropertyList.h"
#include "Utilities/Vector2.h"

#include <string>

namespace Kestovar
{
class Widget_Label;
class Widget_PushButton;
class WidgetManager;
} // namespace Kestovar

namespace Zorrit
{

class ScreenSettings
{
public:
    ScreenSettings() = delete;

    // Engine transitions.
    static constexpr unsigned int TRANSITION_FADE = 1;
    static constexpr unsigned int TRANSITION_IRIS = 4;
    static constexpr unsigned int TRANSITION_WIDGET_SLIDE = 5;
    static constexpr int MESSAGE_STOP_GAME = 598;
    static const char* const IRIS_TEXTURE;

    // --- Navigation -------------------------------------------------------------

    // true: a fresh stack with the main menu ("FirstLoad" = 1, and
    // "PlayIntro" = 0 when the settings backdrop was there); false: only
    // message 598, the sibling game is to end.
    static void goMainMenu(bool firstLoad);
    static void goChapterSelect(bool forward, Kestovar::PropertyList properties);
    static void goLevelSelect(bool forward);
    static void goGame(const Kestovar::PropertyList& properties);
    static void goGameMenu(const Kestovar::PropertyList& properties);
    static void goLevelResults(const Kestovar::PropertyList& properties);
    static void goDialogue(const Kestovar::PropertyList& properties);
    static void goCollectibles(int widget);
    static void goCollectiblesWithType(int widget, bool bonusType);
    static void goAchievements(int widget);
    static void goSettings(bool forward, const Kestovar::PropertyList& properties);
    static void goSettingsProfile(bool forward);
    static void goSettingsReset(bool forward);
    static void goCredits(bool forward);
    static void goEditorLevelSelect(const Kestovar::PropertyList& properties);
    static void goDebugMenu();
    static void goPerformanceTest();
    // Rebuilds the stack without its `dropped` top screens behind a fade.
    static void refreshStack(const Kestovar::PropertyList& properties, int dropped, bool caption);

    // The caption settings of the "LOADING" fade, and the fade's pause.
    static void setDefaultTransitionProperties(Kestovar::PropertyList& list, bool caption);

    // --- Labels and widgets -----------------------------------------------------

    // The device factor of text sizes (1 up to 320 points, 2 from 768).
    static float deviceFactor();
    // Wraps the label's text into its box with the font "normal" at a size
    // that suits the device.
    static void wrapTextInLabel(Kestovar::Widget_Label* label, float sizeFactor);
    // Gives the labels (kind 10), push buttons (1) or both (-1) of an id range
    // the smallest text scale among those with text.
    static void setTextToSmallestScale(Kestovar::WidgetManager* manager, int firstId, int lastId, int kind);
    // A copy of the template moved by step x index; null when a needed text
    // or texture is empty. Owned by the caller.
    static Kestovar::Widget_Label* copyAndFormatLabel(Kestovar::Widget_Label* templ, int newId, int index,
                                                      const Kestovar::Vector2& step, const std::string& text,
                                                      const std::string& texture, bool needsText, bool needsTexture,
                                                      bool localise);
    static Kestovar::Widget_PushButton* copyAndFormatButton(Kestovar::Widget_PushButton* templ, int newId, int index,
                                                            const Kestovar::Vector2& step, const std::string& text,
                                                            const std::string& texture,
                                                            const std::string& highlightTexture, bool needsText,
                                                            bool localise);

private:
    static void _goMenuScreen(unsigned int id, bool forward, Kestovar::PropertyList properties);
    static void _goSettingsScreen(unsigned int id, bool forward, const Kestovar::PropertyList& properties);
    static bool _popToRevealScreen(unsigned int id, const Kestovar::PropertyList& properties);
    static void _slideCommitScreen(Kestovar::PropertyList properties, int extraTransition);
    static void _irisCommitScreen();
    static void _fadeCommitScreen(bool caption);
    static void _setSlideDirectionProperties(Kestovar::PropertyList& list, bool forward);
};

} // namespace Zorrit

#pragma once

// What both games' screens do alike: the push buttons' interface sounds, the
// table a screen loader builds its screens from, the question whether any
// loader can build a screen, the caption of the "LOADING" fade and the text
// scale of their labels.

#include "Graphics/GUI/WidgetManagerEventHandler.h"
#include "Screens/GameScreen.h"
#include "Utilities/Color.h"
#include "Utilities/PropertyList.h"

#include <cstddef>
#include <string>

namespace Kestovar
{
class Widget;
class Widget_Label;
class WidgetManager;
struct ScreenLoadRequest;
} // namespace Kestovar

namespace GameKit
{

// Sound groups of a push button that takes a finger, and lets it go.
constexpr int SOUND_BUTTON_PRESSED = 140;
constexpr int SOUND_BUTTON_RELEASED = 141;

// The sound group a focus change makes, or -1 for silence: only an enabled
// push button that does not act on the finger down sounds, group 140 when it
// takes a finger and 141 when the finger slides off or is lifted.
int buttonFocusSoundGroup(const Kestovar::Widget* widget, Kestovar::FocusEvent event);
// Plays that group (volume 1, pitch 1) when there is one.
void playButtonFocusSound(const Kestovar::Widget* widget, Kestovar::FocusEvent event);

// One row of a screen loader's table.
struct ScreenTableEntry
{
    unsigned int id;
    const char* className;
    // Null while the screen is not built yet: the id is known, but the
    // loader logs and builds nothing.
    Kestovar::GameScreen* (*create)();
};

template <class S>
Kestovar::GameScreen* makeScreen()
{
    return new S();
}

// The row of an id, or null.
const ScreenTableEntry* findScreenEntry(const ScreenTableEntry* table, std::size_t count, unsigned int id);
// Answers the screen manager's request from a table: clears the screen, then
// builds the row's screen (or, for a probe, says whether it could). A row
// without a maker logs on `channel` and builds nothing; an id without a row
// is left to the other loaders.
void answerScreenRequest(const ScreenTableEntry* table, std::size_t count, Kestovar::ScreenLoadRequest* request,
                         const char* channel);

// Drops the layout loads still pending for a widget manager that is going
// away, so that a layout file answering later builds nothing into it.
void cancelLayoutLoads(const Kestovar::WidgetManager* manager);

// Whether one of the registered loaders can build the screen; asks without
// keeping anything built.
bool canBuildScreen(unsigned int id);

// The device factor of text sizes: 1 up to 320 points of screen width, then
// growing to 2 at 768 points and above.
float deviceTextFactor(float screenWidth);
// The scale that gives the font "normal" the line height `lineHeight` on
// this screen, times the device factor; 1 without the font.
float labelTextScale(float lineHeight);

// The caption of the "LOADING" fade: the font "outlined" in `color`, the
// localised "LOADING" in the middle of the screen at `scale`.
void setLoadingCaption(Kestovar::PropertyList& list, const Kestovar::Color& color, float scale);

// Gives the label `text` in the font "normal", wrapped at `scale` into
// `width`; where that would outgrow the label's box (more lines than it
// holds, or a word wider than the width) the text is wrapped into the box at
// the scale that fits.
void wrapLabel(Kestovar::Widget_Label* label, const std::string& text, float width, float scale);

} // namespace GameKit

#pragma once

#include "GameKit/WidgetScreen.h"

namespace Zorrit
{

// The base of every screen of the sibling game: the game kit's widget screen
// (widget manager, sprite batch, touches, button sounds as in the main game,
// guarded answers) with the sibling's dialogue. Each screen passes its own
// id (ScreenIds.h) as its name.
class OndrelScreen : public GameKit::WidgetScreen
{
public:
    explicit OndrelScreen(unsigned int screenId) : WidgetScreen(screenId) {}

protected:
    // Pushes the dialogue (506) with these properties and a request token of
    // this screen, and commits. Returns the token its answer carries.
    int pushDialogue(Kestovar::PropertyList properties);

    // The screen's once-only flag of its leaving handlers.
    bool mLeaving = false;
};

} // namespace Zorrit

#pragma once

#include "GameKit/ScreenKit.h"
#include "GameKit/WidgetScreen.h"

#include "Screens/RequestTokens.h"

#include <string>

namespace Ondrel
{

// The base of every screen of the main game: the game kit's widget screen
// (widget manager, sprite batch, touches, button sounds, guarded answers)
// with the main game's platform messages and dialogue.
//
// The conventions its subclasses follow: one layout "/Data/SN_<name>.xml"
// loaded with loadLayout, widgets bound by id (a widget the layout lacks is
// looked up as null and skipped), widgets drawn on layer 1 with drawWidgets,
// and a screen that leaves calls closeScreen. Questions to the player go
// through pushDialogue; the answer is acted on only when claimAnswer accepts
// it, so a screen never acts on a dialogue another screen or the shell asked.
class OndrelScreen : public GameKit::WidgetScreen
{
public:
    // Sound groups of a push button that takes a finger, and lets it go.
    static constexpr int SOUND_BUTTON_PRESSED = GameKit::SOUND_BUTTON_PRESSED;
    static constexpr int SOUND_BUTTON_RELEASED = GameKit::SOUND_BUTTON_RELEASED;
    // The curve of the screens' moves that ease in and out.
    static constexpr const char* EASE_IN_OUT_CURVE = "/Curves/ease_in_out.xml";

    explicit OndrelScreen(unsigned int screenId) : WidgetScreen(screenId) {}

    // Sends a platform message (category 16).
    static void sendMessage(int id, const Kestovar::PropertyList& properties = Kestovar::PropertyList());

protected:
    // The standard widget drawing on layer 1 (nothing on other layers).
    void drawWidgets(int layer);

    // Pushes the modal dialogue with these properties and a request token of
    // this screen, and commits without a transition. Returns the token.
    int pushDialogue(Kestovar::PropertyList properties);
    // Draws the screen's widgets in screen points (y down), premultiplied, on
    // a batch the caller has started.
    void drawWidgetsInScreenPoints();
};

// Drops the layout loads still pending for a widget manager that is going
// away, so that a layout file answering later builds nothing into it.
void cancelLayoutLoads(const Kestovar::WidgetManager* manager);

// A curve's value at a time; the time itself (a straight line) while the
// curve is missing or has not loaded, so animations still run their course.
float evaluateOr(const Kestovar::SharedPtr<Kestovar::Curve>& curve, float time);

// The integer part of p x 255, 0 at or below 0 and 255 at or above 1: the
// fade level the screens give widget colours.
int fadeLevel(float p);

} // namespace Ondrel

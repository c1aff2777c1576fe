#pragma once

#include "Drawing/ParallaxPuppetShow.h"
#include "Screens/OndrelScreen.h"

#include "GameKit/PuppetShowScreen.h"

#include "Utilities/PropertyList.h"

namespace Ondrel
{

// The cut-scene screen (15): plays one ".ps" show with an optional
// soundtrack and title caption, and when the show ends, or the player skips
// it with two taps, replaces the whole stack with the screen the caller named
// ("NextScreen", 2 by default), followed by the level-result popup (8) and
// the mystery show (30) when the caller marked the show "IsMystery". The
// incoming property list travels on to those screens unchanged.
//
// Keys: "PuppetShowFile", "NextScreen", "NextScreenFailsafe" (where to go
// when the file is missing; 2 when not given), "SoundtrackID" (a sound
// group), "TitleText" and "TitleDuration" (3 s by default), "IsMystery".
//
// Widgets of "/Data/SN_PuppetShow.xml": 0 the canvas over the screen (drags
// pan the camera, taps skip), 1 the replay button, 2 the caption, 3 the hint
// that a second tap skips.
class Screen_PuppetShow : public GameKit::PuppetShowScreen<OndrelScreen>
{
public:
    static constexpr float FADE_SECONDS = 0.5f;
    static constexpr const char* REPLAY_SHOW = "/PuppetShows/intro_01.ps";

    Screen_PuppetShow();
    ~Screen_PuppetShow() override;

    void enter() override;
    void update(float elapsedSeconds, bool isTopScreen) override;
    void draw(int layer) override;
    void loadPropertyList(const Kestovar::PropertyList& properties) override;
    void backKeyPressed() override;
    void handleEvent(int widgetId, const Kestovar::Widget::WidgetActionRet& result, Kestovar::Widget* widget) override;

    // The caption's text colour level (0 to 255) at show time t of a caption
    // lasting d seconds: fades in over the first half second and out over the
    // last; -1 once it is hidden (t >= d).
    static int captionLevel(float t, float d);

    // Read access for tests.
    bool isFinished() const { return mFinished; }
    int getNextScreen() const { return mNextScreen; }

private:
    // Without a show there is nothing to watch: straight on, without a fade.
    void showMissing(const std::string& path) override;
    // Sends the analytics message with `action`, then replaces the stack
    // with the next screens and fades; once only.
    void _leave(const char* action);
    // Queues the pop-all and the pushes of `screen` (and of 8 and 30 for a
    // mystery), each with the stored properties.
    void _queueNextScreens(int screen);
    bool _isMystery() const;

    bool mFinished = false;
    int mNextScreen = 2;
    int mFailsafeScreen = -1; // -1: none given
    Kestovar::PropertyList mStoredProperties;
};

} // namespace Ondrel

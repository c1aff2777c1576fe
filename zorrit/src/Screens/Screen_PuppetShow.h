#pragma once

#include "Screens/OndrelScreen.h"

#include "GameKit/PuppetShowScreen.h"

#include "Utilities/PropertyList.h"

#include <string>

namespace Zorrit
{

// The sibling game's cut-scene screen (523): plays one ".ps" show with the
// sibling's scene cameras and camera quads, an optional soundtrack (a sound
// group) and an optional title that fades in and out over the show.
//
// Keys: "PuppetShowFile", "SoundtrackID", "TitleText", "TitleDuration" (3 s
// by default, read only with a title).
//
// The screen holds the incoming transition until the show has loaded and,
// while any transition runs, moves the show at 1% of the frame time. Holding
// three fingers arms the skip (the hint shows for 2 s); three fingers while
// it is up hide the subtitle and go to the level select, as the end of the
// show does. A missing show file goes to the world select; a file that is
// not a show releases the transition and goes to the level select.
//
// Widgets of "/Zorrit/Data/SN_PuppetShow.xml": 0 the finger catcher, 1 the
// button that plays the intro show again, 2 the title, 3 the skip hint (both
// hidden by the layout).
class Screen_PuppetShow : public GameKit::PuppetShowScreen<OndrelScreen>
{
public:
    static constexpr const char* LAYOUT = "/Zorrit/Data/SN_PuppetShow.xml";
    static constexpr const char* RESTART_SHOW = "/PuppetShows/intro_01.ps";
    // The sibling's own shows sit in its folder of the shared content root:
    // a path under "/PuppetShows/" is read from there.
    static constexpr const char* SHOW_FOLDER = "/PuppetShows/";
    static constexpr const char* SIBLING_SHOW_FOLDER = "/Zorrit/PuppetShows/";
    // How fast the show moves while a screen transition runs.
    static constexpr float TRANSITION_SPEED = 0.01f;
    static constexpr int W_FINGERS = 0;
    static constexpr int W_RESTART = 1;
    static constexpr int MID_HideAds = 534;

    Screen_PuppetShow();
    ~Screen_PuppetShow() override;

    void enter() override;
    // The scene cameras draw through a render buffer, rebuilt with the
    // graphics context.
    void recreateGraphicsContext() override;
    void update(float elapsedSeconds, bool isTopScreen) override;
    void draw(int layer) override;
    void loadPropertyList(const Kestovar::PropertyList& properties) override;
    void backKeyPressed() override;
    void handleEvent(int widgetId, const Kestovar::Widget::WidgetActionRet& result, Kestovar::Widget* widget) override;

    // The player options of the sibling's shows.
    static GameKit::ParallaxPuppetShow::Options showOptions();
    // Where the show of that path is read.
    static std::string showPath(const std::string& path);

    // Read access for tests.
    bool hasShowEnded() const { return mShowEnded; }
    const std::string& getPath() const { return mPath; }

private:
    void showMissing(const std::string& path) override;
    // Goes to the level select, once.
    void _leave();

    bool mShowEnded = false;
    bool mReadyReported = false;
    std::string mPath;
};

} // namespace Zorrit

#pragma once

#include "Screens/OndrelScreen.h"

namespace Ondrel
{

// What the three settings pages (settings, profile, reset) share: a tiled
// backdrop (widget 0) that scrolls without pause and whose scroll position is
// handed from page to page ("TileOffset"), and a curve-driven horizontal slide
// of the page's controls. Moving forward the outgoing page's controls slide
// out to the left by one screen width and the incoming page's come in from
// the right; moving back ("ReverseIntro" = 1) both are mirrored. A slide lasts
// SETTINGS_INTRO_DURATION; the page change itself has no transition.
class SettingsPage : public OndrelScreen
{
public:
    static constexpr const char* SLIDE_CURVE = "/Curves/ease_in_out.xml";

    // The screen's analytics location is sent on entry; `slideFirst` to
    // `slideLast` are the widget ids the slide moves.
    SettingsPage(unsigned int screenId, int slideFirst, int slideLast);
    ~SettingsPage() override;

    // Asks for the cloud's progress when cloud sync is on.
    void exit() override;
    // The advertisement wish of the page.
    void regainedTop() override;
    void draw(int layer) override;

    // Read access for tests.
    float getSlideTimer() const { return mSlideTimer; }
    bool isSlidingOut() const { return mSlidingOut; }
    bool isReverseSlide() const { return mReverseSlide; }
    const Kestovar::Vector2& getTileOffset() const { return mTileOffset; }

    // The slide distance: one screen width.
    static Kestovar::Vector2 slideDistance();
    // 0 at or below 0 (and for NaN), the smaller of x and 1 above.
    static float clamp01(float x);

protected:
    // Asks for the slide curve; it arrives inside the call from the content
    // folders, and while it is missing the slide runs straight.
    void fetchSlideCurve();
    // "TileOffset" and "ReverseIntro".
    void readPageProperties(const Kestovar::PropertyList& properties);
    // Starts the backdrop's scroll where the previous page left it.
    void startBackdrop();
    // The backdrop's current scroll position.
    Kestovar::Vector2 backdropOffset() const;

    // Moves the slide range off by one screen width (to the left when
    // mirrored) and starts the slide that brings it back.
    void slideIn();
    // One frame of the per-frame slide; when a slide-out ends, the page
    // change with `extra` among its properties.
    void slideStep(float dt, const Kestovar::PropertyList& extra);
    void startSlideOut(int nextScreen, bool reverse);
    // Pops every screen and pushes mNextScreen with the backdrop's position,
    // "ReverseIntro" when mirrored, and `extra`; no transition.
    void changePage(const Kestovar::PropertyList& extra);

    // The from and to offsets of the running slide.
    void slideEnds(Kestovar::Vector2& from, Kestovar::Vector2& to) const;

    Kestovar::Vector2 mTileOffset;
    Kestovar::SharedPtr<Kestovar::Curve> mSlideCurve;
    float mSlideTimer = 0.0f;
    bool mReverseSlide = false;
    bool mSlidingOut = false;
    int mNextScreen = 0;

private:
    // The backdrop widget of every settings layout.
    static constexpr int W_BACKDROP = 0;

    void _slideCurveArrived(void* data);

    int mSlideFirst;
    int mSlideLast;
};

} // namespace Ondrel

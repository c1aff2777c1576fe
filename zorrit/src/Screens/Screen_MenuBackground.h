#pragma once

#include "Screens/OndrelScreen.h"

#include "Messages/MessageReceiver.h"
#include "Utilities/Vector2.h"

#include <map>

namespace Kestovar
{
class Widget;
}

namespace Zorrit
{

// The backdrop under the sibling game's menus (screen 519). It stays at the
// bottom of the menu stack while the menus above it slide, and gives its
// tiled labels a scroll burst whenever a menu moves: fast in the middle of the
// burst, slow at its ends. It keeps the menu music going and has no buttons.
//
// Layout "/Zorrit/Data/SN_MenuBackground.xml": labels 10 to 19 scroll, every
// other widget stays still.
class Screen_MenuBackground : public OndrelScreen, public Kestovar::MessageReceiver
{
public:
    static constexpr const char* LAYOUT = "/Zorrit/Data/SN_MenuBackground.xml";
    static constexpr int MUSIC_GROUP = 0;

    // How an entry of the scroll table moves.
    enum Kind
    {
        SCROLLED = 0,
        FIXED = 1,
    };
    struct Entry
    {
        int kind = FIXED;
        float timeLeft = 0.0f;
        float factor = 0.5f;
    };

    Screen_MenuBackground();
    ~Screen_MenuBackground() override;

    void enter() override;
    void exit() override;
    void update(float elapsedSeconds, bool isTopScreen) override;
    void draw(int layer) override;
    // "AnimateDirection" with "AnimateDuration" start a burst that starts at
    // full speed.
    void loadPropertyList(const Kestovar::PropertyList& properties) override;
    void backKeyPressed() override;
    bool messageRx(const Kestovar::Message& message) override;

    // Starts a scroll burst along `direction` (kept normalised) lasting
    // `duration` seconds; with `wholeEase` it starts at full speed and slows
    // over the whole burst, otherwise it speeds up to the middle and slows
    // to the end. Before the layout has loaded the burst waits for it.
    void animate(const Kestovar::Vector2& direction, float duration, bool wholeEase);

    // The burst's speed (0 to 1) with `timeLeft` of `duration` to run.
    static float burstSpeed(float timeLeft, float duration, bool wholeEase);

    const Kestovar::Vector2& getDirection() const { return mDirection; }
    float getDuration() const { return mDuration; }
    bool isWholeEase() const { return mWholeEase; }
    bool isPending() const { return mPending; }
    const std::map<Kestovar::Widget*, Entry>& getScrollTable() const { return mScrollTable; }

private:
    void _finishedLoadingWidgets(void* data);

    std::map<Kestovar::Widget*, Entry> mScrollTable;
    Kestovar::Vector2 mDirection;
    float mDuration = 0.0f;
    bool mWholeEase = false;
    bool mPending = false;
};

} // namespace Zorrit

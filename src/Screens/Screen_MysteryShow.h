#pragma once

#include "Screens/OndrelScreen.h"

#include "Containers/SharedPtr.h"
#include "Utilities/Vector2.h"

namespace Kestovar
{
class SkeletonActor;
class SoundEffectInstance;
class Sprite;
} // namespace Kestovar

namespace Ondrel
{

// The mystery reveal (screen 30), played over the level-result popup (8)
// after a cut-scene marked as a mystery: the mystery duck hops in from the
// right, lands, and performs the reveal the pack index chooses (0 wand,
// 1 curtain, 2 box, 3 hat, then again from the wand). When the reveal is
// over, or the player skips it with two taps or the back key, the popup is
// told to leave and takes this screen with it; without the popup below,
// this screen pops itself.
//
// Positions are fractions of the screen (y down) plus the popup's stage
// translation, so the scene travels with the popup; sizes scale with the
// screen's diagonal. Nothing moves while another screen is on top.
//
// Widgets of "/Data/SN_MysteryShow.xml": a full-screen catcher of taps, and
// 2 the hint that a second tap skips.
class Screen_MysteryShow : public OndrelScreen
{
public:
    enum MysteryDuckAnimationState
    {
        MDAS_None = 0,
        MDAS_Arrival = 1,
        MDAS_HopEntrance = 2,
        MDAS_Wand = 3,
        MDAS_Curtain = 4,
        MDAS_Box = 5,
        MDAS_Hat = 6,
    };

    static constexpr float SKIP_HINT_SECONDS = 2.0f;
    static constexpr float ARRIVAL_SECONDS = 2.0f;
    static constexpr int HOPS = 4;
    static constexpr int BOX_SOUND_GROUP = 410;
    // The reciprocal of the 320 x 480 design screen's diagonal.
    static constexpr float SCALE_PER_POINT = 0.0017334382f;

    Screen_MysteryShow();
    ~Screen_MysteryShow() override;

    void enter() override;
    void exit() override;
    void update(float elapsedSeconds, bool isTopScreen) override;
    void draw(int layer) override;
    void loadPropertyList(const Kestovar::PropertyList& properties) override;
    void handleEvent(int widgetId, const Kestovar::Widget::WidgetActionRet& result, Kestovar::Widget* widget) override;
    void backKeyPressed() override;

    // The reveal a pack index chooses: 3 + (index mod 4), the remainder taken
    // non-negative.
    static int revealFor(int packIndex);
    // (fx × width, fy × height) plus the popup's stage translation.
    Kestovar::Vector2 _stageCoord(float fx, float fy) const;

    // Read access for tests.
    int getState() const { return mState; }
    float getStateTime() const { return mStateTime; }
    int getPackIndex() const { return mPackIndex; }
    bool isExiting() const { return mExiting; }
    float getSkipHintTime() const { return mSkipHintTime; }
    Kestovar::SkeletonActor* getDuck() const { return mActor; }
    Kestovar::Sprite* getCurtain() const { return mCurtain; }
    Kestovar::Sprite* getBoxTop() const { return mBoxTop; }
    Kestovar::Sprite* getBoxBottom() const { return mBoxBottom; }

private:
    void _buildUI();
    void _finishedLoadingWidgets(void* data);
    void _playAnimation(int state);
    void _spriteEventCallback(void* data);
    void _gotSE(void* data);
    // Tells the popup to leave (or pops this screen without one).
    void _exit();
    // The player skips the reveal: said to the analytics, then the exit.
    void _skip();
    void _updateCurtain(float t);
    void _updateBox(float t);
    void _playExitSound();
    float _hopLength() const;

    Kestovar::SkeletonActor* mActor = nullptr;
    int mState = MDAS_None;
    float mStateTime = 0.0f;
    int mStep = 0;
    int mPackIndex = 0;
    Kestovar::Sprite* mCurtain = nullptr;
    Kestovar::Sprite* mBoxTop = nullptr;
    Kestovar::Sprite* mBoxBottom = nullptr;
    Kestovar::SharedPtr<Kestovar::SoundEffectInstance> mBoxSound;
    float mSkipHintTime = -1.0f;
    bool mExiting = false;
    float mScale = 1.0f;
};

} // namespace Ondrel

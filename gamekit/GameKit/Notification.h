#pragma once

#include "Containers/SharedPtr.h"
#include "Graphics/GUI/WidgetManager.h"
#include "Graphics/GUI/WidgetManagerEventHandler.h"
#include "Math/Curve.h"
#include "Utilities/Color.h"
#include "Utilities/Vector2.h"

#include <string>

namespace Kestovar
{
class SpriteBatch;
class Widget_Label;
} // namespace Kestovar

namespace GameKit
{

// One message panel of a notification overlay, in both games: a small layout
// of its own that enters, shows for a while and exits over every screen.
// Motion comes from two behaviours, each a set of curves over time; without
// an exit behaviour the entry is played backwards to leave. What the games
// do differently is data (NotificationStyle).
//
// States: idle -> (goNotify) entering -> showing -> (duration passed, or
// goToNextState) exiting -> idle.
class Notification : public Kestovar::WidgetManagerEventHandler
{
public:
    enum State
    {
        NS_ENTERING = 0,
        NS_EXITING = 1,
        NS_SHOWING = 2,
        NS_IDLE = 3,
    };

    struct NotificationTransitionBehavior
    {
        // Horizontal and vertical offsets as fractions of the layout's size.
        Kestovar::SharedPtr<Kestovar::Curve> posXCurve;
        Kestovar::SharedPtr<Kestovar::Curve> posYCurve;
        Kestovar::SharedPtr<Kestovar::Curve> angleCurve;
        Kestovar::SharedPtr<Kestovar::Curve> scaleXCurve;
        Kestovar::SharedPtr<Kestovar::Curve> scaleYCurve;
        // The fade of the label's colours (only where the style fades them).
        Kestovar::SharedPtr<Kestovar::Curve> colorCurve;
        // Rest position of the root, screen points.
        Kestovar::Vector2 startPos;
        Kestovar::Vector2 baseScale;
        // The label's background and text colours while the fade is 1.
        Kestovar::Color startColor{0, 0, 0, 255};
        Kestovar::Color endColor{0, 0, 0, 255};
        float transitionLength = 0.0f;

        // The time of the last key of the longest set curve (0 without curves).
        void calcTransitionLength();
    };

    // How a game's notifications differ.
    struct NotificationStyle
    {
        // The text's line height in points below 384 points of width and at
        // or above it (the text scale is this over the font's line height).
        float narrowLineHeight = 20.0f;
        float wideLineHeight = 42.0f;
        // Whether the scale curves size the label (else the whole layout).
        bool scaleLabel = false;
        // Whether the colour curve fades the label's colours.
        bool fadeColors = false;
        // The log channel of the pose's debug lines; null: none.
        const char* logChannel = nullptr;
    };

    Notification();
    explicit Notification(const NotificationStyle& style);
    virtual ~Notification();

    Notification(const Notification&) = delete;
    Notification& operator=(const Notification&) = delete;

    // Advances the state; returns the state after the step.
    virtual int update(float elapsed);
    // Draws the widgets into a batch the caller started.
    virtual void draw(Kestovar::SpriteBatch& batch);
    // Shows a text, fitted to the label, for `duration` seconds of the clock
    // (negative: until dismissed). Nothing without a text label.
    virtual void goNotify(const std::string& text, float duration);
    virtual void goNotify(const std::string& text, float duration, Kestovar::Vector2 position);
    virtual void goToNextState();
    virtual void reloadFonts();
    // Destroys the widgets and loads the layout again.
    virtual void reloadWidgets();
    virtual void touchDown(int touchId, Kestovar::Vector2 position);
    virtual void touchMoved(int touchId, Kestovar::Vector2 position, Kestovar::Vector2 lastPosition);
    virtual void touchUp(int touchId, Kestovar::Vector2 position);
    // Called once the layout has loaded.
    virtual void widgetsLoaded() {}

    // Loads the layout; a layout of a single widget makes it the text label.
    void buildUI(const std::string& path);
    void _finishedLoadingWidgets(void* data);
    void _applyTransitionBehavior(const NotificationTransitionBehavior& behaviour, int direction);

    int getState() const { return mState; }
    // The text scale goNotify starts from on a screen of that width.
    float textScaleFor(float lineHeight, float screenWidth) const;

    Kestovar::WidgetManager mWidgetManager;
    Kestovar::Widget_Label* mTextLabel = nullptr;
    NotificationTransitionBehavior mEnterBehavior;
    NotificationTransitionBehavior mExitBehavior;
    Kestovar::Vector2 mBaseScale;
    Kestovar::Vector2 mStartPos;
    Kestovar::Color mBGColor{0, 0, 0, 255};
    Kestovar::Color mTextColor{0, 0, 0, 255};
    float mElapsed = 0.0f;
    // The rate of the clock.
    float mSpeed = 1.0f;
    float mDuration = 0.0f;
    int mState = NS_IDLE;
    std::string mLayoutFile;
    NotificationStyle mStyle;

protected:
    Kestovar::SharedPtr<bool> mAlive;
};

} // namespace GameKit

#pragma once

#include "Graphics/SpriteBatch.h"
#include "Utilities/Color.h"
#include "Utilities/PropertyList.h"
#include "Utilities/Vector2.h"

#include <string>

namespace Kestovar
{

class BitmapFont;

// The phases a transition reports from update.
enum TransitionPhase : unsigned int
{
    TP_In = 1,      // covering
    TP_Covered = 2, // reported once, the update after the cover was complete
    TP_Out = 3,     // the pause, then uncovering
    TP_Finished = 4,
    TP_None = 5, // never reported: the screen manager's value before any report
};

// A short full-screen animation that hides a change of the screen stack. The
// screen manager creates it through the transition loaders, calls setup once,
// then update and draw once per frame until update reports TP_Finished.
class Transition
{
public:
    // Property keys read by setup(duration, properties).
    static const std::string tk_color;
    static const std::string tk_pauseLength;
    static const std::string tk_fontName;
    static const std::string tk_fontText;
    static const std::string tk_fontPos;
    static const std::string tk_fontScale;
    static const std::string tk_fontColor;
    static const std::string tk_fontJustification;
    static const std::string tk_blockDimensions;
    static const std::string tk_blockIn;
    static const std::string tk_blockOut;
    static const std::string tk_fadeIn;
    static const std::string tk_fadeOut;
    static const std::string tk_wipeIn;
    static const std::string tk_wipeOut;
    static const std::string tk_wipeDirection;
    static const std::string tk_wipeDirectionIn;
    static const std::string tk_wipeDirectionOut;
    static const std::string tk_slideMaskTexture;
    static const std::string tk_slideMaskSize;
    static const std::string tk_slideDirection;
    static const std::string tk_slideIn;
    static const std::string tk_slideOut;
    static const std::string tk_irisBladeCount;
    static const std::string tk_irisTextureName;
    static const std::string tk_irisMaxAngle;
    static const std::string tk_irisIn;
    static const std::string tk_irisOut;
    static const std::string tk_widgetSlideIn;
    static const std::string tk_widgetSlideOut;
    static const std::string tk_highestWidgetIndex;
    static const std::string tk_numScreensInStack;
    static const std::string tk_slideStagger;
    static const std::string tk_slideDirectionIn;
    static const std::string tk_slideDirectionOut;

    // Caption justification, as the sprite batch takes it.
    enum
    {
        JustifyCentre = 0,
        JustifyRight = 1,
        JustifyLeft = 2,
    };

    Transition() = default;
    virtual ~Transition() {}

    Transition(const Transition&) = delete;
    Transition& operator=(const Transition&) = delete;

    virtual void setup(float duration) { (void)duration; }
    // Runs setup(duration), then reads the keys every kind shares (pause,
    // colour, caption). Kinds call it first, then read their own keys.
    virtual void setup(float duration, const PropertyList& properties);
    // The phase (TransitionPhase). The base is finished at once.
    virtual unsigned int update(float elapsedSeconds)
    {
        (void)elapsedSeconds;
        return TP_Finished;
    }
    virtual void draw() {}

    // The transition's own batch, for its shapes and caption.
    SpriteBatch mSpriteBatch;
    float mElapsed = 0.0f;
    float mDuration = 0.0f;
    float mPauseLength = 0.0f;
    bool mCoverShown = false;
    Color mColor{0, 0, 0, 255};
    bool mTransitionIn = true;
    bool mTransitionOut = true;
    Color mFontStartColor{0, 0, 0, 255};
    Color mFontColor{0, 0, 0, 255};
    BitmapFont* mFont = nullptr;
    std::string mFontText;
    Vector2 mFontPos;
    float mFontScale = 1.0f;
    int mFontJustification = JustifyCentre;
    Color mFontDrawColor{0, 0, 0, 255};

protected:
    // What the shared covering rule asks a kind to do in this update.
    enum CoverStep
    {
        CS_Covering,   // animate the cover with t = elapsed / half (report 1)
        CS_CoverShown, // show the complete cover (report 1)
        CS_Covered,    // show the complete cover (report 2)
        CS_Holding,    // the pause: keep the cover (report 3)
        CS_Uncovering, // animate the uncovering with t (report 3)
        CS_Finished,   // show the uncovered picture (report 4)
    };

    // Adds the frame time and applies the covering rule shared by the kinds
    // that cover with a picture: half the duration to cover, the cover shown
    // for one update, the covered report, the pause, the other half to
    // uncover. `t` receives the unclamped progress of the current half.
    CoverStep _advanceCover(float elapsedSeconds, float& t);
    static unsigned int _phaseOf(CoverStep step);

    // Per channel a + (b − a) × t, each product truncated toward zero.
    static Color _lerpColor(const Color& a, const Color& b, float t);
    // 0.5 − 0.5 cos(π t): eases in and out between 0 and 1 as t goes from 0
    // to 1.
    static float _ease(float t);

    // Draws the caption (when there is a font) into mSpriteBatch, which the
    // caller has started and flushes afterwards.
    void _drawFont();
    // Projection: x from 0 to the screen width, y from the screen height
    // (bottom) to 0 (top), in whole pixels, the depths of the sprite batch's
    // projections (SpriteBatch::kProjectionNear to kProjectionFar).
    static void _setScreenProjection();

    // The caption font of that name, or null.
    static BitmapFont* _lookUpFont(const std::string& name);

    // Whether the second half has begun (the covered phase was reported).
    bool mSecondHalf = false;
};

} // namespace Kestovar

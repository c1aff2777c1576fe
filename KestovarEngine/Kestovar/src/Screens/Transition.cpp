/*
 * Holds the timing, colour and text work shared by the screen transitions. Setup reads the pause,
 * colour and optional text from a property list. On update, an effect passes the frame time to
 * _advanceCover, acts on the step and progress it gets back, and turns that step into a phase with
 * _phaseOf. To draw, it sets the projection, starts the sprite batch, adds its quads and calls
 * _drawFont before flushing.
 */
#include "Screens/Transition.h"

#include "Graphics/FontManager.h"
#include "Graphics/GUI/ScreenCoord.h"
#include "Graphics/GraphicsGL.h"
#include "Math/MathConstants.h"
#include "Utilities/StringHelper.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace Kestovar
{

const std::string Transition::tk_color = "color";
const std::string Transition::tk_pauseLength = "pauseLength";
const std::string Transition::tk_fontName = "fontName";
const std::string Transition::tk_fontText = "fontText";
const std::string Transition::tk_fontPos = "fontPosition";
const std::string Transition::tk_fontScale = "fontScale";
const std::string Transition::tk_fontColor = "fontColor";
const std::string Transition::tk_fontJustification = "fontJustification";
const std::string Transition::tk_blockDimensions = "blockDimensions";
const std::string Transition::tk_blockIn = "blockIn";
const std::string Transition::tk_blockOut = "blockOut";
const std::string Transition::tk_fadeIn = "fadeIn";
const std::string Transition::tk_fadeOut = "fadeOut";
const std::string Transition::tk_wipeIn = "wipeIn";
const std::string Transition::tk_wipeOut = "wipeOut";
const std::string Transition::tk_wipeDirection = "wipeDirection";
const std::string Transition::tk_wipeDirectionIn = "wipeDirectionIn";
const std::string Transition::tk_wipeDirectionOut = "wipeDirectionOut";
const std::string Transition::tk_slideMaskTexture = "slideMaskTexture";
const std::string Transition::tk_slideMaskSize = "slideMaskSize";
const std::string Transition::tk_slideDirection = "slideDirection";
const std::string Transition::tk_slideIn = "slideIn";
const std::string Transition::tk_slideOut = "slideOut";
const std::string Transition::tk_irisBladeCount = "irisBladeCount";
const std::string Transition::tk_irisTextureName = "irisTextureName";
const std::string Transition::tk_irisMaxAngle = "irisMaxAngle";
const std::string Transition::tk_irisIn = "irisIn";
const std::string Transition::tk_irisOut = "irisOut";
const std::string Transition::tk_widgetSlideIn = "widgetSlideIn";
const std::string Transition::tk_widgetSlideOut = "widgetSlideOut";
const std::string Transition::tk_highestWidgetIndex = "highestWidgetIndex";
const std::string Transition::tk_numScreensInStack = "numScreensInStack";
const std::string Transition::tk_slideStagger = "slideStagger";
// Both direction keys of the widget slide share one text: one entry sets the
// way in and the way out alike.
const std::string Transition::tk_slideDirectionIn = "startPos";
const std::string Transition::tk_slideDirectionOut = "startPos";

void Transition::setup(float duration, const PropertyList& properties)
{
    // The plain setup has to run before the reads below: the block and fade versions zero the
    // pause length, so a later call would discard the value just read.
    setup(duration);

    if (const Property* pause = properties.getValueForKey(tk_pauseLength))
    {
        mPauseLength = pause->asFloat();
    }
    if (const Property* colour = properties.getValueForKey(tk_color))
    {
        mColor = colour->asColor();
    }
    const Property* fontName = properties.getValueForKey(tk_fontName);
    // No font name means no text, so the remaining font keys are not looked at.
    if (!fontName)
    {
        return;
    }
    mFont = _lookUpFont(fontName->asString());
    mFontText = properties[tk_fontText].asString();

    Vector2 relative(0.5f, 0.5f);
    if (const Property* position = properties.getValueForKey(tk_fontPos))
    {
        relative = position->asVector2();
    }
    // The position is a fraction of the screen, with (0.5, 0.5) the middle, and is turned into
    // pixels once, here.
    mFontPos = ScreenCoord(relative, Vector2()).toScreen();

    mFontScale = 1.0f;
    if (const Property* scale = properties.getValueForKey(tk_fontScale))
    {
        mFontScale = scale->asFloat();
    }

    mFontJustification = JustifyCentre;
    if (const Property* justification = properties.getValueForKey(tk_fontJustification))
    {
        std::string text = justification->asString();
        // Case is ignored, and words other than left and right leave the text centred. The lambda
        // takes unsigned char because std::tolower is undefined for most negative values.
        std::transform(text.begin(), text.end(), text.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        if (text == "left")
        {
            mFontJustification = JustifyLeft;
        }
        else if (text == "right")
        {
            mFontJustification = JustifyRight;
        }
    }

    mFontStartColor = Color(0, 0, 0, 0);
    mFontColor = Color::White;
    if (const Property* colour = properties.getValueForKey(tk_fontColor))
    {
        mFontColor = colour->asColor();
    }
    // Text starts fully transparent; the fade moves this colour towards mFontColor as its cover
    // closes.
    mFontDrawColor = Color(0, 0, 0, 0);
}

// Adds the frame time and picks the step, with t as progress through the current half. For a
// duration of 1 and a pause of 0.5, covering lasts until 0.5, holding until 1.0 and uncovering
// until 1.5; at 1.25, t is (1.25 - 0.5 - 0.5) / 0.5 = 0.5. A zero duration reaches neither
// division.
Transition::CoverStep Transition::_advanceCover(float elapsedSeconds, float& t)
{
    mElapsed += elapsedSeconds;
    const float half = mDuration * 0.5f;
    t = 0.0f;
    if (!mSecondHalf)
    {
        if (mElapsed < half)
        {
            t = mElapsed / half;
            return CS_Covering;
        }
        // Full cover takes two calls, so even a frame that overshoots the whole duration gets
        // CS_CoverShown and then CS_Covered before any later step.
        if (!mCoverShown)
        {
            mCoverShown = true;
            return CS_CoverShown;
        }
        mSecondHalf = true;
        return CS_Covered;
    }
    if (mElapsed >= mDuration + mPauseLength)
    {
        return CS_Finished;
    }
    if (mElapsed < half + mPauseLength)
    {
        return CS_Holding;
    }
    t = (mElapsed - mPauseLength - half) / half;
    return CS_Uncovering;
}

// CS_CoverShown still counts as TP_In, so a draw between the two updates can show the full cover
// before TP_Covered is reported. The pause already counts as TP_Out.
unsigned int Transition::_phaseOf(CoverStep step)
{
    switch (step)
    {
        case CS_Covering:
        case CS_CoverShown: return TP_In;
        case CS_Covered: return TP_Covered;
        case CS_Holding:
        case CS_Uncovering: return TP_Out;
        default: return TP_Finished;
    }
}

Color Transition::_lerpColor(const Color& a, const Color& b, float t)
{
    // Signed differences let a channel fall as well as rise; the cast truncates, so 255 to 0 at t
    // = 0.5 gives 128. t is not clamped here.
    auto channel = [t](int from, int to) { return from + static_cast<int>(static_cast<float>(to - from) * t); };
    return Color(channel(a.r, b.r), channel(a.g, b.g), channel(a.b, b.b), channel(a.a, b.a));
}

// Half a cosine wave: slow at both ends, with 0, 0.25, 0.5 and 1 mapping to about 0, 0.15, 0.5 and
// 1.
float Transition::_ease(float t)
{
    return 0.5f - 0.5f * std::cos(kPi * t);
}

// Must be called between the start and flush of mSpriteBatch, since it does neither itself.
void Transition::_drawFont()
{
    if (!mFont)
    {
        return;
    }
    mSpriteBatch.drawString(mFont, mFontText, mFontPos, 0.0f, mFontScale, mFontDrawColor,
                            static_cast<SpriteBatch::Justification>(mFontJustification));
}

void Transition::_setScreenProjection()
{
    const float width = static_cast<float>(static_cast<int>(ScreenCoord::sScreenSize.x));
    const float height = static_cast<float>(static_cast<int>(ScreenCoord::sScreenSize.y));
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // Passing the height as bottom and 0 as top puts the origin at the top left with y growing
    // downwards, in pixels. The projection matrix stays the current one afterwards.
    glOrthof(0.0f, width, height, 0.0f, SpriteBatch::kProjectionNear, SpriteBatch::kProjectionFar);
}

BitmapFont* Transition::_lookUpFont(const std::string& name)
{
    return FontManager::getInstancePtr()->getFont(name);
}

} // namespace Kestovar

/*
 * Slides a picture of the running screens out while a mask slides in, then slides the mask out
 * while a picture of the screens as they are by then slides in. Setup takes the first picture and
 * update takes the second, one call after it has reported TP_Covered, which gives the caller a
 * chance to change screens in between. Both pictures share one render texture, so the second
 * overwrites the first. mStage ties update and draw together: 0 is the first half, 1 means covered
 * was reported, 2 is the second half.
 */
#include "Screens/Transition_Slide.h"

#include "Graphics/GUI/ScreenCoord.h"
#include "Graphics/GraphicsGL.h"
#include "Graphics/QuadHelper.h"
#include "Graphics/Textures/RenderTexture2D.h"
#include "Graphics/Textures/TextureManager.h"
#include "Screens/ScreenManager.h"
#include "Utilities/Logger.h"
#include "Utilities/PlatformManager.h"

#include <algorithm>
#include <cstdio>

namespace Kestovar
{

Transition_Slide::Transition_Slide()
{
    // The render texture is sized here from the current screen, and setup does not make it again.
    mMaskSize = ScreenCoord::sScreenSize;
    _setupRenderTextureBuffer();
}

Transition_Slide::~Transition_Slide()
{
    // The capture's framebuffer and texture go with the last holder.
    mCapture = SharedPtr<Texture>();
    mMaskTexture = SharedPtr<Texture>();
}

bool Transition_Slide::canCapture() const
{
    // The cast holds because mCapture is filled only from createRenderTexture2D; it is null if the
    // buffer was not made.
    const RenderTexture2D* capture = static_cast<const RenderTexture2D*>(mCapture.get());
    return capture && capture->isComplete();
}

void Transition_Slide::_setupRenderTextureBuffer()
{
    // Converts screen units to pixels: a 480 by 320 screen at scale 2 needs a 960 by 640 capture.
    const float scale = PlatformManager::getInstancePtr()->getScreenScale();
    mCaptureWidth = static_cast<int>(ScreenCoord::sScreenSize.x * scale);
    mCaptureHeight = static_cast<int>(ScreenCoord::sScreenSize.y * scale);
    // Without a usable size mCapture stays null, so canCapture is false, capturing is skipped and
    // draw shows just the mask and text.
    if (mCaptureWidth <= 0 || mCaptureHeight <= 0)
    {
        Logger::printf("ZQJ", Logger::Fatal, "failed to make complete framebuffer object %x\n", 0);
        return;
    }
    // The render texture remembers and restores the bound framebuffer, sizes
    // itself to powers of two and starts cleared to transparent black.
    mCapture = createRenderTexture2D(static_cast<unsigned int>(mCaptureWidth),
                                     static_cast<unsigned int>(mCaptureHeight), RenderTexture2D::BufferFormatRGBA4444);
    // The texture is rounded up to powers of two, so the picture fills part of it: 960 of 1024
    // texels is 0.9375. Draw uses these limits to leave out the unused margin.
    mTextureU = mCapture->maxU_;
    mTextureV = mCapture->maxV_;
    if (!canCapture())
    {
        Logger::printf("ZQJ", Logger::Fatal, "failed to make complete framebuffer object %x\n",
                       static_cast<unsigned int>(GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT_OES));
    }
}

void Transition_Slide::_renderGameScreenToTexture()
{
    if (!canCapture())
    {
        return;
    }
    RenderTexture2D* capture = static_cast<RenderTexture2D*>(mCapture.get());
    // Drawing the screens may lead back to this object's draw. The flag makes that call return at
    // once, so the transition does not paint itself into its own picture.
    mCapturing = true;
    capture->bind();
    GraphicsGL::setViewport(0, 0, mCaptureWidth, mCaptureHeight);
    // Wipes the previous picture, which would otherwise show through wherever the new screens
    // leave pixels undrawn.
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    GraphicsGL::setAlphaBlending(true, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    ScreenManager::draw(DM_Screens);
    // Back to the framebuffer, viewport and matrices in use before.
    capture->unbind();
    mCapturing = false;
}

// Works out how far a centred quad must move for screen and mask to lie edge to edge: half of
// each, so a 480 wide screen and a 200 wide mask give 340. An unknown direction returns false and
// leaves d alone, and the callers then keep their earlier paths.
bool Transition_Slide::_travel(Vector2& d) const
{
    const Vector2 screen = ScreenCoord::sScreenSize;
    switch (mDirection)
    {
        case 0: d = Vector2(screen.x * 0.5f + mMaskSize.x * 0.5f, 0.0f); return true;
        case 1: d = Vector2(-(screen.x * 0.5f + mMaskSize.x * 0.5f), 0.0f); return true;
        case 2: d = Vector2(0.0f, screen.y * 0.5f + mMaskSize.y * 0.5f); return true;
        case 3: d = Vector2(0.0f, -(screen.y * 0.5f + mMaskSize.y * 0.5f)); return true;
        default: return false;
    }
}

// Picture and mask both move by -d, so they stay edge to edge all the way. Direction 0 has a
// positive x in d: the picture leaves towards smaller x and the mask follows from larger x.
void Transition_Slide::_goIntro()
{
    const Vector2 centre = ScreenCoord::sScreenSize * 0.5f;
    Vector2 d;
    if (_travel(d))
    {
        mScreenStart = centre;
        mScreenEnd = centre - d;
        mMaskStart = centre + d;
        mMaskEnd = centre;
    }
    _renderGameScreenToTexture();
}

// Continues in the direction of the intro with the roles swapped: the mask moves off from the
// centre and the new picture follows it in. Must run after the caller has changed screens, because
// the capture is taken here.
void Transition_Slide::_goOutro()
{
    const Vector2 centre = ScreenCoord::sScreenSize * 0.5f;
    Vector2 d;
    if (_travel(d))
    {
        mMaskStart = centre;
        mMaskEnd = centre - d;
        mScreenStart = centre + d;
        mScreenEnd = centre;
    }
    _renderGameScreenToTexture();
}

void Transition_Slide::setup(float duration)
{
    mElapsed = 0.0f;
    mDuration = duration;
    mStage = 0;
    mMaskSize = ScreenCoord::sScreenSize;
    mMaskColor = Color(0, 0, 0, 255);
    mFontDrawColor = Color(0, 0, 0, 0);
    // Captures at once, so the outgoing screens must still be the ones ScreenManager draws.
    _goIntro();
}

void Transition_Slide::setup(float duration, const PropertyList& properties)
{
    Transition::setup(duration, properties);
    if (const Property* mask = properties.getValueForKey(tk_slideMaskTexture))
    {
        mMaskTexture = TextureManager::getManager()->getTexture(mask->asString(), SharedPtr<Callback>(),
                                                                FileManager::PLATFORM_TAGGED, false);
    }
    if (const Property* size = properties.getValueForKey(tk_slideMaskSize))
    {
        mMaskSize = size->asVector2();
    }
    // The colour is taken over only when the list names one; otherwise the mask keeps the colour
    // it had.
    if (properties.keyExists(tk_color))
    {
        mMaskColor = mColor;
    }
    if (const Property* direction = properties.getValueForKey(tk_slideDirection))
    {
        mDirection = direction->asInt();
    }
    if (const Property* in = properties.getValueForKey(tk_slideIn))
    {
        mTransitionIn = in->asInt() == 1;
    }
    if (const Property* out = properties.getValueForKey(tk_slideOut))
    {
        mTransitionOut = out->asInt() == 1;
    }
    // Again with the final settings: paths and capture.
    mElapsed = 0.0f;
    mDuration = duration;
    mStage = 0;
    _goIntro();
}

unsigned int Transition_Slide::update(float elapsedSeconds)
{
    mElapsed += elapsedSeconds;
    Logger::printf("Kestovar", Logger::Debug, "elapsed: %f  current_time: %f\n", static_cast<double>(elapsedSeconds),
                   static_cast<double>(mElapsed));
    const float quarter = mDuration * 0.25f;
    const float half = mDuration * 0.5f;
    if (mElapsed < half)
    {
        if (mElapsed > quarter)
        {
            // The text fades in over the second quarter: with a duration of 2, an elapsed time of
            // 0.75 gives t = 0.5 and turns alpha 255 into 127.
            const float t = std::min(1.0f, (mElapsed - quarter) / quarter);
            mFontDrawColor = Color(static_cast<int>(mFontColor.r * t), static_cast<int>(mFontColor.g * t),
                                   static_cast<int>(mFontColor.b * t), static_cast<int>(mFontColor.a * t));
        }
        return TP_In;
    }
    // Moves on one stage per update, whatever the time. A single frame longer than the whole
    // transition therefore still yields TP_Covered, then TP_Out, and TP_Finished on the next call.
    switch (mStage)
    {
        case 0: mStage = 1; return TP_Covered;
        case 1:
            mStage = 2;
            _goOutro();
            return TP_Out;
        default: break;
    }
    // Tested before the division below, so a zero duration finishes here and does not divide by a
    // zero quarter.
    if (mElapsed >= mDuration)
    {
        return TP_Finished;
    }
    const float t = std::min(1.0f, (mElapsed - half) / quarter);
    // Subtracts the truncated share of the channel: 200 at t = 0.25 becomes 150. Capping t at 1
    // keeps the result from going below 0.
    auto fade = [t](uint8_t c) { return static_cast<int>(c) + static_cast<int>(-static_cast<float>(c) * t); };
    mFontDrawColor = Color(fade(mFontColor.r), fade(mFontColor.g), fade(mFontColor.b), fade(mFontColor.a));
    return TP_Out;
}

void Transition_Slide::draw()
{
    if (mCapturing)
    {
        return;
    }
    const float half = mDuration * 0.5f;
    float t = half > 0.0f ? mElapsed / half : 1.0f;
    // The second half restarts t at 0, but not before _goOutro has set the new paths; mStage is 2
    // from then on.
    if (mElapsed >= half && mStage == 2)
    {
        t = half > 0.0f ? (mElapsed - half) / half : 1.0f;
    }
    const float f = _ease(t);
    const Vector2 screenPosition = mScreenStart + (mScreenEnd - mScreenStart) * f;
    const Vector2 maskPosition = mMaskStart + (mMaskEnd - mMaskStart) * f;

    _setScreenProjection();
    if (canCapture())
    {
        QuadHelper::drawQuad(mCapture->name_, screenPosition, 0.0f, ScreenCoord::sScreenSize,
                             Rect(0.0f, 0.0f, mTextureU, mTextureV), Color::White);
    }
    if (mMaskTexture && mMaskTexture->hasGLTexture())
    {
        const Texture& mask = *mMaskTexture;
        // The negative height mirrors the mask vertically compared with the captured picture,
        // which is drawn with a positive one.
        QuadHelper::drawQuad(mask.name_, maskPosition, 0.0f, Vector2(mMaskSize.x, -mMaskSize.y),
                             Rect(mask.minU_, mask.minV_, mask.maxU_ - mask.minU_, mask.maxV_ - mask.minV_),
                             Color::White);
    }
    else
    {
        QuadHelper::drawQuadColored(maskPosition, 0.0f, mMaskSize, mMaskColor);
    }
    // Text comes last so that it lies over both picture and mask.
    if (mFont)
    {
        mSpriteBatch.start(SpriteBatch::BATCH_MODE_OPTIMAL_LAYERED);
        _drawFont();
        mSpriteBatch.flush();
    }
}

} // namespace Kestovar

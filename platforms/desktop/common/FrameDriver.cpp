/*
 * Runs one frame from a clock reading: bind, measure, update, clear, draw, sound, present, with
 * the program's hooks called in between. The clock reading and frame count are kept from one call
 * to the next, and the count passed to the hooks is that of the frames finished before this one.
 * readScreen copies pixels out of the bound framebuffer, so it belongs in the beforePresent hook,
 * and it uses flipRows to put the top row first.
 */
#include "FrameDriver.h"

#include "EAGLView.h"

#include "Screens/ScreenManager.h"
#include "Sound/SoundManager.h"

#include <GLES/gl.h>

#include <algorithm>
#include <cstring>

namespace Kestovar::Desktop
{

float FrameDriver::frameSeconds(uint64_t now, uint64_t previous)
{
    if (previous == 0)
        return kMaxFrameSeconds;
    // The readings are unsigned, so `now` must not be earlier than `previous`.
    const uint64_t ticks = now - previous;
    // Scaled as a double and only then narrowed: 16,000,000 ticks give 0.016 s, while 200,000,000
    // give 0.2 s and are capped below.
    const float seconds = static_cast<float>(static_cast<double>(ticks) * 1e-9);
    return std::min(seconds, kMaxFrameSeconds);
}

void FrameDriver::firstFrame()
{
    glDisable(GL_DITHER);
    glDisable(GL_ALPHA_TEST);
    glDisable(GL_STENCIL_TEST);
    glDisable(GL_FOG);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
}

void FrameDriver::drawFrame(uint64_t now)
{
    // This comes before setFramebuffer makes the view's context current, so a context must already
    // be current on the first frame.
    if (!mInitialized)
    {
        firstFrame();
        mInitialized = true;
    }
    if (mView)
        mView->setFramebuffer();

    const float seconds = frameSeconds(now, mPrevTime);
    mPrevTime = now;
    mLastFrameSeconds = seconds;

    if (beforeFrame)
        beforeFrame(mFramesDrawn);
    if (beforeUpdate)
        beforeUpdate(seconds);
    ScreenManager::update(seconds);
    if (afterUpdate)
        afterUpdate(seconds);

    // Nothing else sets the scissor test, so it is off again afterwards.
    const bool fill = !fillsFrame || fillsFrame(mFramesDrawn);
    // The scissor box limits glClear as well as drawing, so it must be set before the clear for
    // the old pixels to survive.
    if (!fill)
    {
        glEnable(GL_SCISSOR_TEST);
        glScissor(0, 0, 0, 0);
    }
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    ScreenManager::draw(DM_All);
    if (!fill)
        glDisable(GL_SCISSOR_TEST);
    if (soundUpdate)
        soundUpdate(seconds);
    else
        SoundManager::getInstancePtr()->update(seconds);

    if (beforePresent)
        beforePresent(mFramesDrawn);
    if (mView)
        mView->presentFramebuffer();
    ++mFramesDrawn;
}

void flipRows(ScreenImage& image)
{
    const size_t rowBytes = static_cast<size_t>(image.width) * 4;
    // A buffer shorter than its stated size is left alone, since the swaps would run past its end.
    if (image.width <= 0 || image.height <= 0 || image.rgba.size() < rowBytes * static_cast<size_t>(image.height))
        return;
    std::vector<uint8_t> row(rowBytes);
    for (int i = 0; i < image.height / 2; ++i)
    {
        uint8_t* top = image.rgba.data() + static_cast<size_t>(i) * rowBytes;
        uint8_t* bottom = image.rgba.data() + static_cast<size_t>(image.height - 1 - i) * rowBytes;
        std::memcpy(row.data(), top, rowBytes);
        std::memcpy(top, bottom, rowBytes);
        std::memcpy(bottom, row.data(), rowBytes);
    }
}

ScreenImage readScreen(const EAGLView* view, float pointWidth, float pointHeight)
{
    const float scale = view ? view->contentScale() : 1.0f;
    ScreenImage image;
    // 320 points at scale 2 ask for 640 pixels; a framebuffer 600 wide cuts that to 600.
    image.width = static_cast<int>(pointWidth * scale);
    image.height = static_cast<int>(pointHeight * scale);
    if (view && view->hasFramebuffer())
    {
        image.width = std::min(image.width, view->framebufferWidth());
        image.height = std::min(image.height, view->framebufferHeight());
    }
    if (image.width <= 0 || image.height <= 0)
    {
        image.width = image.height = 0;
        return image;
    }
    const size_t rowBytes = static_cast<size_t>(image.width) * 4;
    image.rgba.resize(rowBytes * static_cast<size_t>(image.height));
    // Rows of four-byte pixels are already multiples of 4, so this alignment adds no padding and
    // the rows fit the buffer exactly.
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, image.width, image.height, GL_RGBA, GL_UNSIGNED_BYTE, image.rgba.data());
    // GL rows run bottom-up, images top-down.
    flipRows(image);
    // The image carries no alpha: the screen is opaque.
    for (size_t i = 3; i < image.rgba.size(); i += 4)
        image.rgba[i] = 255;
    return image;
}

} // namespace Kestovar::Desktop

#pragma once

// The frame both programs draw, once per display refresh, and the read-back
// of its pixels for screenshots.
//
// A frame: on the first one the GL state the games never use is switched off
// (dither, alpha test, stencil, fog, depth test, face culling); then the
// framebuffer is bound, the step since the last frame is measured (capped at
// 1/15 s, and 1/15 s on the first frame), the screens are updated, the
// colour and depth buffers cleared to opaque black, the screens drawn with
// every mode bit, the sounds updated and the frame presented. Each program
// adds its own per-frame work through the hooks, which run at fixed points
// of that order.

#include <cstdint>
#include <functional>
#include <vector>

namespace Kestovar::Desktop
{

class EAGLView;

// A screen capture: RGBA pixels, top row first.
struct ScreenImage
{
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;
};

// The pixels of the frame just drawn (before it is presented), opaque, top
// row first: `pointWidth` x `pointHeight` points at the view's scale, cut to
// the framebuffer (a window shrunk to fit the display has fewer pixels than
// the device). Empty when there is nothing to read.
ScreenImage readScreen(const EAGLView* view, float pointWidth, float pointHeight);
// Turns the image's rows upside down in place through one spare row: row i
// swaps with row height - 1 - i for every i below height / 2, so the middle
// row of an odd height stays where it is.
void flipRows(ScreenImage& image);

class FrameDriver
{
public:
    static constexpr float kMaxFrameSeconds = 0.06666667f; // 1/15 s

    // The capped seconds between two readings of a nanosecond clock;
    // `previous` 0 means no frame yet, which steps 1/15 s.
    static float frameSeconds(uint64_t now, uint64_t previous);
    // The GL state switched off before the first frame.
    static void firstFrame();

    explicit FrameDriver(EAGLView* view = nullptr) : mView(view) {}
    void setView(EAGLView* view) { mView = view; }

    // One frame at the clock's reading `now` (nanoseconds).
    void drawFrame(uint64_t now);

    uint64_t framesDrawn() const { return mFramesDrawn; }
    float lastFrameSeconds() const { return mLastFrameSeconds; }
    // A frame has been drawn.
    bool initialized() const { return mInitialized; }

    // Hooks, in the order they run within a frame (each may be unset):
    // - `beforeFrame`: at the start of a frame, before its update (scripted
    //   input enters here);
    std::function<void(uint64_t frame)> beforeFrame;
    // - `beforeUpdate` and `afterUpdate`: the program's own work around the
    //   screens' update, with the frame's step;
    std::function<void(float seconds)> beforeUpdate;
    std::function<void(float seconds)> afterUpdate;
    // - `fillsFrame`: whether the frame's pixels are filled (unset: every
    //   frame). A frame that is not still updates and makes every draw call,
    //   with an empty scissor box, so only the rasteriser's work is saved:
    //   its pixels keep the last filled frame;
    std::function<bool(uint64_t frame)> fillsFrame;
    // - `soundUpdate`: the sound manager's per-frame update (unset: the
    //   engine's sound manager);
    std::function<void(float seconds)> soundUpdate;
    // - `beforePresent`: after the frame is drawn, while its pixels can
    //   still be read.
    std::function<void(uint64_t frame)> beforePresent;

private:
    EAGLView* mView = nullptr;
    bool mInitialized = false;
    uint64_t mPrevTime = 0;
    uint64_t mFramesDrawn = 0;
    float mLastFrameSeconds = 0.0f;
};

} // namespace Kestovar::Desktop

// The main game's shell names these in its own namespace.
namespace Ondrel
{
using namespace Kestovar::Desktop;
}

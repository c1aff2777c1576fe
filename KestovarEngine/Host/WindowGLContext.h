#pragma once

// OpenGL ES 1.1 in an SDL2 window. SDL is asked for an ES 1.1 profile over
// EGL. With SDL_VIDEODRIVER=offscreen the same path runs without a display.

#include "GLContext.h"

#include <memory>
#include <string>

struct SDL_Window;

namespace Kestovar::Host
{

struct WindowGLOptions
{
    std::string title = "Kestovar";
    int width = 320;  // pixels
    int height = 480; // pixels
    bool hidden = false;
    // Shrink the window, keeping its shape, when it would not fit on the
    // display (a tablet's 1536 x 2048 pixels on a laptop screen); the GL
    // surface then has the window's smaller size.
    bool fitToDisplay = false;
    int depthBits = 16;
    int stencilBits = 8;
};

class WindowGLContext : public GLContext
{
public:
    // Creates the window and the context and makes it current. On failure
    // returns null and says why in `error`.
    static std::unique_ptr<WindowGLContext> create(const WindowGLOptions& options, std::string& error);

    ~WindowGLContext() override;

    bool makeCurrent() override;
    bool present() override;
    int pixelWidth() const override;
    int pixelHeight() const override;
    const char* backendName() const override { return "sdl2"; }

    // The window, for event handling and showing it.
    SDL_Window* window() const { return mWindow; }
    // The SDL video driver in use ("x11", "wayland", "offscreen", ...).
    const char* videoDriver() const;

private:
    WindowGLContext() = default;

    SDL_Window* mWindow = nullptr;
    void* mContext = nullptr;
};

} // namespace Kestovar::Host

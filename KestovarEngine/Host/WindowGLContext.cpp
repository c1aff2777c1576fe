/*
 * Opens an SDL window with an OpenGL ES context and owns both until destruction. create runs the
 * steps in the order SDL needs: hints, video start-up, attributes, window, context. Each object
 * counts for one start of SDL's video, which its destructor gives back, also when create stops
 * halfway. The remaining methods are thin calls on the window and context.
 */
#include "WindowGLContext.h"

#include "LoadedLibraries.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cstdlib>
#include <string>

namespace Kestovar::Host
{

std::unique_ptr<WindowGLContext> WindowGLContext::create(const WindowGLOptions& options, std::string& error)
{
    // Clears any text left from an earlier call.
    error.clear();
    if (options.width <= 0 || options.height <= 0)
    {
        error =
            "window size must be positive, got " + std::to_string(options.width) + "x" + std::to_string(options.height);
        return nullptr;
    }
    // One path for every video driver: EGL, also under X11, so extension
    // entry points always come from eglGetProcAddress.
    SDL_SetHint(SDL_HINT_VIDEO_X11_FORCE_EGL, "1");
    // Without a display server go straight to the off-screen driver instead
    // of letting SDL probe Wayland, which prints an error about
    // XDG_RUNTIME_DIR. SDL_VIDEODRIVER, when set, still wins.
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
    {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
    {
        error = std::string("SDL video start-up failed: ") + SDL_GetError();
        return nullptr;
    }
    // From here the destructor balances SDL_InitSubSystem.
    std::unique_ptr<WindowGLContext> result(new WindowGLContext());

    // Attributes are global to SDL and are read when the window and context are made, so settings
    // left by another window are dropped first and the new ones must come before SDL_CreateWindow.
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 1);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, options.depthBits);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, options.stencilBits);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);

    int width = options.width;
    int height = options.height;
    SDL_Rect usable{};
    const char* driver = SDL_GetCurrentVideoDriver();
    // The off-screen and dummy drivers have no screen to fit, so the requested size stands.
    const bool realDisplay = driver && std::string(driver) != "offscreen" && std::string(driver) != "dummy";
    if (options.fitToDisplay && realDisplay && SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 &&
        usable.h > 0)
    {
        // Room for the window's frame and title bar.
        const double scale = std::min({1.0, 0.9 * usable.w / width, 0.9 * usable.h / height});
        // For 1536 x 2048 on a usable 1440 x 900, the limits are 0.84 for the width and about
        // 0.396 for the height; the smaller wins and gives 607 x 810. The 1.0 in the minimum
        // prevents enlarging, and max keeps a side from being cut to 0.
        width = std::max(1, static_cast<int>(width * scale));
        height = std::max(1, static_cast<int>(height * scale));
    }
    Uint32 flags = SDL_WINDOW_OPENGL | (options.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN);
    result->mWindow =
        SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, flags);
    if (!result->mWindow)
    {
        // The SDL error is copied before the return, because the destructor that runs then makes
        // SDL calls of its own.
        error = std::string("SDL_CreateWindow failed: ") + SDL_GetError();
        return nullptr;
    }
    result->mContext = SDL_GL_CreateContext(result->mWindow);
    if (!result->mContext)
    {
        error = std::string("could not create an OpenGL ES 1.1 context: ") + SDL_GetError();
        return nullptr;
    }
    if (!result->makeCurrent())
    {
        error = std::string("could not make the OpenGL ES context current: ") + SDL_GetError();
        return nullptr;
    }
    if (!finishNewContext(error))
    {
        return nullptr;
    }
    return result;
}

WindowGLContext::~WindowGLContext()
{
    // The last window and the end of the video take the display, and the GL
    // driver with it.
    keepLoadedLibraries();
    // Either member can be null after a create that failed partway. The context goes before the
    // window it was made for.
    if (mContext)
    {
        // Releases the context only if it is the current one, so another window's context stays
        // current.
        if (SDL_GL_GetCurrentContext() == mContext)
        {
            SDL_GL_MakeCurrent(mWindow, nullptr);
        }
        SDL_GL_DeleteContext(mContext);
    }
    if (mWindow)
    {
        SDL_DestroyWindow(mWindow);
    }
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool WindowGLContext::makeCurrent()
{
    return SDL_GL_MakeCurrent(mWindow, mContext) == 0;
}

bool WindowGLContext::present()
{
    // SDL2's swap returns nothing, so there is no failure to pass on.
    SDL_GL_SwapWindow(mWindow);
    return true;
}

int WindowGLContext::pixelWidth() const
{
    int width = 0;
    // Asks for the drawable size in pixels, which can differ from the window's size in screen
    // units.
    SDL_GL_GetDrawableSize(mWindow, &width, nullptr);
    return width;
}

int WindowGLContext::pixelHeight() const
{
    int height = 0;
    SDL_GL_GetDrawableSize(mWindow, nullptr, &height);
    return height;
}

const char* WindowGLContext::videoDriver() const
{
    const char* driver = SDL_GetCurrentVideoDriver();
    // SDL gives null when no video driver is running; callers get an empty text.
    return driver ? driver : "";
}

} // namespace Kestovar::Host

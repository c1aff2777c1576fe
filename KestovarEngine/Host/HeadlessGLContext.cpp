#include "HeadlessGLContext.h"

#include "GLExtensions.h"
#include "LoadedLibraries.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES/gl.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace Kestovar::Host
{

namespace
{

std::string eglErrorText(const char* what)
{
    char text[96];
    std::snprintf(text, sizeof text, "%s failed (EGL error 0x%04X)", what, static_cast<unsigned>(eglGetError()));
    return text;
}

EGLDisplay& openedDisplay()
{
    static EGLDisplay display = EGL_NO_DISPLAY;
    return display;
}

// Ends the display at exit. The driver keeps worker threads for the display
// (llvmpipe's rasterizer threads); ending it joins them, so no thread of the
// driver is still running while the process ends (a leak checker's scan at
// exit stops every thread, and a thread caught inside the driver can make it
// fail).
void terminateDisplayAtExit()
{
    EGLDisplay display = openedDisplay();
    if (display == EGL_NO_DISPLAY)
        return;
    keepLoadedLibraries();
    eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglTerminate(display);
    eglReleaseThread();
    openedDisplay() = EGL_NO_DISPLAY;
}

// The surfaceless display is opened once for the process and ended only at
// its exit: eglTerminate would pull the display from under every other live
// context, and tests make many contexts one after another.
EGLDisplay surfacelessDisplay(std::string& error)
{
    static std::once_flag once;
    static std::string failure;
    std::call_once(once, [] {
        const char* clientExtensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
        if (!clientExtensions || !hasGLExtension(clientExtensions, "EGL_EXT_platform_base") ||
            !hasGLExtension(clientExtensions, "EGL_MESA_platform_surfaceless"))
        {
            failure = "EGL offers no surfaceless platform (EGL_MESA_platform_surfaceless); is "
                      "Mesa's EGL installed?";
            return;
        }
        auto getPlatformDisplay =
            reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
        if (!getPlatformDisplay)
        {
            failure = "eglGetPlatformDisplayEXT is missing";
            return;
        }
        EGLDisplay candidate = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        if (candidate == EGL_NO_DISPLAY)
        {
            failure = eglErrorText("eglGetPlatformDisplayEXT(surfaceless)");
            return;
        }
        EGLint major = 0;
        EGLint minor = 0;
        if (!eglInitialize(candidate, &major, &minor))
        {
            failure = eglErrorText("eglInitialize");
            return;
        }
        openedDisplay() = candidate;
        std::atexit(terminateDisplayAtExit);
    });
    error = failure;
    return openedDisplay();
}

class HeadlessGLContext : public GLContext
{
public:
    HeadlessGLContext(EGLDisplay display, EGLSurface surface, EGLContext context, int width, int height)
        : mDisplay(display), mSurface(surface), mContext(context), mWidth(width), mHeight(height)
    {
    }

    ~HeadlessGLContext() override
    {
        if (eglGetCurrentContext() == mContext)
        {
            eglMakeCurrent(mDisplay, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        }
        eglDestroySurface(mDisplay, mSurface);
        eglDestroyContext(mDisplay, mContext);
    }

    bool makeCurrent() override
    {
        return eglBindAPI(EGL_OPENGL_ES_API) && eglMakeCurrent(mDisplay, mSurface, mSurface, mContext);
    }

    // A pbuffer has nothing to swap, and eglSwapBuffers on it does not flush:
    // without a flush the driver keeps every frame's queued drawing, and the
    // textures and buffers it names, however many are deleted, so a long
    // headless run's memory would grow with every frame it fills. A window's
    // swap flushes; this does the same.
    bool present() override
    {
        glFlush();
        return eglSwapBuffers(mDisplay, mSurface);
    }
    int pixelWidth() const override { return mWidth; }
    int pixelHeight() const override { return mHeight; }
    const char* backendName() const override { return "egl-surfaceless"; }

private:
    EGLDisplay mDisplay;
    EGLSurface mSurface;
    EGLContext mContext;
    int mWidth;
    int mHeight;
};

} // namespace

std::unique_ptr<GLContext> createHeadlessGLContext(const HeadlessGLOptions& options, std::string& error)
{
    error.clear();
    if (options.width <= 0 || options.height <= 0)
    {
        error = "headless GL surface size must be positive, got " + std::to_string(options.width) + "x" +
                std::to_string(options.height);
        return nullptr;
    }
    EGLDisplay display = surfacelessDisplay(error);
    if (display == EGL_NO_DISPLAY)
    {
        return nullptr;
    }
    if (!eglBindAPI(EGL_OPENGL_ES_API))
    {
        error = eglErrorText("eglBindAPI(EGL_OPENGL_ES_API)");
        return nullptr;
    }

    const EGLint configAttributes[] = {EGL_SURFACE_TYPE,
                                       EGL_PBUFFER_BIT,
                                       EGL_RENDERABLE_TYPE,
                                       EGL_OPENGL_ES_BIT,
                                       EGL_RED_SIZE,
                                       8,
                                       EGL_GREEN_SIZE,
                                       8,
                                       EGL_BLUE_SIZE,
                                       8,
                                       EGL_ALPHA_SIZE,
                                       8,
                                       EGL_DEPTH_SIZE,
                                       options.depthBits,
                                       EGL_STENCIL_SIZE,
                                       options.stencilBits,
                                       EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    if (!eglChooseConfig(display, configAttributes, &config, 1, &count) || count < 1)
    {
        error = "no EGL config with RGBA8888, depth " + std::to_string(options.depthBits) + ", stencil " +
                std::to_string(options.stencilBits) + " for an ES 1 pbuffer";
        return nullptr;
    }

    EGLint maxWidth = 0;
    EGLint maxHeight = 0;
    eglGetConfigAttrib(display, config, EGL_MAX_PBUFFER_WIDTH, &maxWidth);
    eglGetConfigAttrib(display, config, EGL_MAX_PBUFFER_HEIGHT, &maxHeight);
    if ((maxWidth > 0 && options.width > maxWidth) || (maxHeight > 0 && options.height > maxHeight))
    {
        error = "headless GL surface " + std::to_string(options.width) + "x" + std::to_string(options.height) +
                " is larger than the driver's limit " + std::to_string(maxWidth) + "x" + std::to_string(maxHeight);
        return nullptr;
    }

    const EGLint surfaceAttributes[] = {EGL_WIDTH, options.width, EGL_HEIGHT, options.height, EGL_NONE};
    EGLSurface surface = eglCreatePbufferSurface(display, config, surfaceAttributes);
    if (surface == EGL_NO_SURFACE)
    {
        error = eglErrorText("eglCreatePbufferSurface");
        return nullptr;
    }

    const EGLint contextAttributes[] = {EGL_CONTEXT_CLIENT_VERSION, 1, EGL_NONE};
    EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttributes);
    if (context == EGL_NO_CONTEXT)
    {
        error = eglErrorText("eglCreateContext(ES 1)");
        eglDestroySurface(display, surface);
        return nullptr;
    }

    auto result = std::make_unique<HeadlessGLContext>(display, surface, context, options.width, options.height);
    if (!result->makeCurrent())
    {
        error = eglErrorText("eglMakeCurrent");
        return nullptr;
    }
    if (!finishNewContext(error))
    {
        return nullptr;
    }
    return result;
}

} // namespace Kestovar::Host

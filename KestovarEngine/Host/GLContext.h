#pragma once

// A current-able OpenGL ES 1.1 context and the surface it draws into. Two
// kinds exist: a window made by SDL2 (which also works with SDL's "offscreen"
// video driver, no display needed) and a headless EGL pbuffer on Mesa's
// surfaceless platform. Either way framebuffer 0 is the surface, so code that
// renders to textures binds 0 to get back to it.

#include <memory>
#include <string>

namespace Kestovar::Host
{

class GLContext
{
public:
    virtual ~GLContext() = default;

    GLContext(const GLContext&) = delete;
    GLContext& operator=(const GLContext&) = delete;

    // Makes this context current on the calling thread.
    virtual bool makeCurrent() = 0;
    // Shows what was drawn (a no-op for a pbuffer).
    virtual bool present() = 0;
    // Size of the default framebuffer in pixels.
    virtual int pixelWidth() const = 0;
    virtual int pixelHeight() const = 0;
    // Short name of the way the context was made, for diagnostics.
    virtual const char* backendName() const = 0;

protected:
    GLContext() = default;
};

// What the driver says about the context current on this thread.
struct GLInfo
{
    std::string version;
    std::string renderer;
    std::string vendor;
    std::string extensions;
};

GLInfo currentGLInfo();

// True when the version string names an OpenGL ES 1.x common profile.
bool isES1CommonProfile(const std::string& version);

// The last step of making a context, once it is current: checks that the
// driver made an OpenGL ES 1.x common profile and loads the extension entry
// points. False, with `error` set, when it made something else.
bool finishNewContext(std::string& error);

} // namespace Kestovar::Host

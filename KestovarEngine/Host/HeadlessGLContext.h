#pragma once

// OpenGL ES 1.1 without any window system: EGL on Mesa's surfaceless
// platform with a pbuffer as the default framebuffer. Used by tests and the
// headless run; reads back with glReadPixels like any other surface.

#include "GLContext.h"

#include <memory>
#include <string>

namespace Kestovar::Host
{

struct HeadlessGLOptions
{
    int width = 64;
    int height = 64;
    int depthBits = 16;
    int stencilBits = 8;
};

// Creates the context and makes it current. On failure returns null and
// says why in `error`.
std::unique_ptr<GLContext> createHeadlessGLContext(const HeadlessGLOptions& options, std::string& error);

} // namespace Kestovar::Host

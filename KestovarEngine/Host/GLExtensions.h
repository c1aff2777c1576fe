#pragma once

// Entry points of the OpenGL ES 1.1 extensions the engine uses, fetched with
// eglGetProcAddress. After a context is made current, `loadGLExtensions`
// fills the pointers of every extension the driver offers and leaves the
// others null; code then calls glGenFramebuffersOES(...) and friends by
// their usual names, which the macros below route to the pointers. Check
// `glExtensionSupport()` before calling an optional one.

#include <GLES/gl.h>
#include <GLES/glext.h>

#include <string_view>

namespace Kestovar::Host
{

struct GLExtensionSupport
{
    bool framebufferObject = false; // GL_OES_framebuffer_object
    bool mapbuffer = false;         // GL_OES_mapbuffer
    bool vertexArrayObject = false; // GL_OES_vertex_array_object
};

// Reads the extension string of the current context and fetches the entry
// points of the extensions it lists. Returns false when no context is
// current (every pointer is then null).
bool loadGLExtensions();

// What the last `loadGLExtensions` found.
const GLExtensionSupport& glExtensionSupport();

// Whether the space-separated `extensionList` holds `name` as a whole word.
bool hasGLExtension(std::string_view extensionList, std::string_view name);

namespace GLExt
{
// GL_OES_framebuffer_object
extern PFNGLISRENDERBUFFEROESPROC isRenderbufferOES;
extern PFNGLBINDRENDERBUFFEROESPROC bindRenderbufferOES;
extern PFNGLDELETERENDERBUFFERSOESPROC deleteRenderbuffersOES;
extern PFNGLGENRENDERBUFFERSOESPROC genRenderbuffersOES;
extern PFNGLRENDERBUFFERSTORAGEOESPROC renderbufferStorageOES;
extern PFNGLGETRENDERBUFFERPARAMETERIVOESPROC getRenderbufferParameterivOES;
extern PFNGLISFRAMEBUFFEROESPROC isFramebufferOES;
extern PFNGLBINDFRAMEBUFFEROESPROC bindFramebufferOES;
extern PFNGLDELETEFRAMEBUFFERSOESPROC deleteFramebuffersOES;
extern PFNGLGENFRAMEBUFFERSOESPROC genFramebuffersOES;
extern PFNGLCHECKFRAMEBUFFERSTATUSOESPROC checkFramebufferStatusOES;
extern PFNGLFRAMEBUFFERRENDERBUFFEROESPROC framebufferRenderbufferOES;
extern PFNGLFRAMEBUFFERTEXTURE2DOESPROC framebufferTexture2DOES;
extern PFNGLGETFRAMEBUFFERATTACHMENTPARAMETERIVOESPROC getFramebufferAttachmentParameterivOES;
extern PFNGLGENERATEMIPMAPOESPROC generateMipmapOES;
// GL_OES_mapbuffer
extern PFNGLMAPBUFFEROESPROC mapBufferOES;
extern PFNGLUNMAPBUFFEROESPROC unmapBufferOES;
extern PFNGLGETBUFFERPOINTERVOESPROC getBufferPointervOES;
// GL_OES_vertex_array_object
extern PFNGLBINDVERTEXARRAYOESPROC bindVertexArrayOES;
extern PFNGLDELETEVERTEXARRAYSOESPROC deleteVertexArraysOES;
extern PFNGLGENVERTEXARRAYSOESPROC genVertexArraysOES;
extern PFNGLISVERTEXARRAYOESPROC isVertexArrayOES;
} // namespace GLExt

} // namespace Kestovar::Host

#define glIsRenderbufferOES ::Kestovar::Host::GLExt::isRenderbufferOES
#define glBindRenderbufferOES ::Kestovar::Host::GLExt::bindRenderbufferOES
#define glDeleteRenderbuffersOES ::Kestovar::Host::GLExt::deleteRenderbuffersOES
#define glGenRenderbuffersOES ::Kestovar::Host::GLExt::genRenderbuffersOES
#define glRenderbufferStorageOES ::Kestovar::Host::GLExt::renderbufferStorageOES
#define glGetRenderbufferParameterivOES ::Kestovar::Host::GLExt::getRenderbufferParameterivOES
#define glIsFramebufferOES ::Kestovar::Host::GLExt::isFramebufferOES
#define glBindFramebufferOES ::Kestovar::Host::GLExt::bindFramebufferOES
#define glDeleteFramebuffersOES ::Kestovar::Host::GLExt::deleteFramebuffersOES
#define glGenFramebuffersOES ::Kestovar::Host::GLExt::genFramebuffersOES
#define glCheckFramebufferStatusOES ::Kestovar::Host::GLExt::checkFramebufferStatusOES
#define glFramebufferRenderbufferOES ::Kestovar::Host::GLExt::framebufferRenderbufferOES
#define glFramebufferTexture2DOES ::Kestovar::Host::GLExt::framebufferTexture2DOES
#define glGetFramebufferAttachmentParameterivOES ::Kestovar::Host::GLExt::getFramebufferAttachmentParameterivOES
#define glGenerateMipmapOES ::Kestovar::Host::GLExt::generateMipmapOES
#define glMapBufferOES ::Kestovar::Host::GLExt::mapBufferOES
#define glUnmapBufferOES ::Kestovar::Host::GLExt::unmapBufferOES
#define glGetBufferPointervOES ::Kestovar::Host::GLExt::getBufferPointervOES
#define glBindVertexArrayOES ::Kestovar::Host::GLExt::bindVertexArrayOES
#define glDeleteVertexArraysOES ::Kestovar::Host::GLExt::deleteVertexArraysOES
#define glGenVertexArraysOES ::Kestovar::Host::GLExt::genVertexArraysOES
#define glIsVertexArrayOES ::Kestovar::Host::GLExt::isVertexArrayOES

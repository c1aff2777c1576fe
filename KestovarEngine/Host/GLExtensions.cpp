/*
 * Fetches OpenGL ES extension functions at run time into global pointers and records which
 * extensions can be used. Loading reads the driver's extension list, fetches each extension as a
 * group, then tries out two of the groups by creating a real object. A group that fails either
 * step has all its pointers cleared, so its flag and its pointers agree. The context must be
 * current before loading, and each new load overwrites the same shared pointers and flags.
 */
#include "GLExtensions.h"

#include <EGL/egl.h>

namespace Kestovar::Host
{

namespace GLExt
{
PFNGLISRENDERBUFFEROESPROC isRenderbufferOES = nullptr;
PFNGLBINDRENDERBUFFEROESPROC bindRenderbufferOES = nullptr;
PFNGLDELETERENDERBUFFERSOESPROC deleteRenderbuffersOES = nullptr;
PFNGLGENRENDERBUFFERSOESPROC genRenderbuffersOES = nullptr;
PFNGLRENDERBUFFERSTORAGEOESPROC renderbufferStorageOES = nullptr;
PFNGLGETRENDERBUFFERPARAMETERIVOESPROC getRenderbufferParameterivOES = nullptr;
PFNGLISFRAMEBUFFEROESPROC isFramebufferOES = nullptr;
PFNGLBINDFRAMEBUFFEROESPROC bindFramebufferOES = nullptr;
PFNGLDELETEFRAMEBUFFERSOESPROC deleteFramebuffersOES = nullptr;
PFNGLGENFRAMEBUFFERSOESPROC genFramebuffersOES = nullptr;
PFNGLCHECKFRAMEBUFFERSTATUSOESPROC checkFramebufferStatusOES = nullptr;
PFNGLFRAMEBUFFERRENDERBUFFEROESPROC framebufferRenderbufferOES = nullptr;
PFNGLFRAMEBUFFERTEXTURE2DOESPROC framebufferTexture2DOES = nullptr;
PFNGLGETFRAMEBUFFERATTACHMENTPARAMETERIVOESPROC getFramebufferAttachmentParameterivOES = nullptr;
PFNGLGENERATEMIPMAPOESPROC generateMipmapOES = nullptr;
PFNGLMAPBUFFEROESPROC mapBufferOES = nullptr;
PFNGLUNMAPBUFFEROESPROC unmapBufferOES = nullptr;
PFNGLGETBUFFERPOINTERVOESPROC getBufferPointervOES = nullptr;
PFNGLBINDVERTEXARRAYOESPROC bindVertexArrayOES = nullptr;
PFNGLDELETEVERTEXARRAYSOESPROC deleteVertexArraysOES = nullptr;
PFNGLGENVERTEXARRAYSOESPROC genVertexArraysOES = nullptr;
PFNGLISVERTEXARRAYOESPROC isVertexArrayOES = nullptr;
} // namespace GLExt

namespace
{

GLExtensionSupport gSupport;

// Fills each entry point of one extension from eglGetProcAddress, or sets
// it to null when the extension is not offered.
class Fetch
{
public:
    // Completeness starts out equal to the offer, so an extension that is not offered can never
    // end up complete.
    explicit Fetch(bool offered) : mOffered(offered), mComplete(offered) {}

    template <typename Proc>
    void operator()(Proc& pointer, const char* name)
    {
        // The offer is checked first because eglGetProcAddress may return a non-null address even
        // for a function the driver does not support.
        pointer = mOffered ? reinterpret_cast<Proc>(eglGetProcAddress(name)) : nullptr;
        // One missing function makes the whole group incomplete, and later successes can't undo
        // that.
        mComplete = mComplete && pointer != nullptr;
    }

    bool complete() const { return mComplete; }

private:
    bool mOffered;
    bool mComplete;
};

// Loads one extension all or nothing, so a caller that checked the support
// flag never meets a null pointer. An extension not in the list (or an
// empty list) clears the pointers.
template <typename Entries>
bool loadExtension(std::string_view extensions, const char* name, Entries entries)
{
    Fetch fetch(hasGLExtension(extensions, name));
    entries(fetch);
    if (fetch.complete())
    {
        return true;
    }
    // A failed fetch may have filled some pointers already. Running the same entries with nothing
    // offered sets each of them back to null.
    Fetch clear(false);
    entries(clear);
    return false;
}

// Some drivers list an extension their ES 1 dispatch does not carry (Mesa
// lists GL_OES_vertex_array_object, yet every call only raises
// GL_INVALID_OPERATION). Creating and deleting one object tells them apart.
void drainGLErrors()
{
    // Bounded: a lost context may answer with an error every time.
    for (int i = 0; i < 32 && glGetError() != GL_NO_ERROR; ++i)
    {
    }
}

// Needs a current context and both pointers loaded, since it calls them without a check.
template <typename Gen, typename Del>
bool createsObjects(Gen gen, Del del)
{
    // Errors left by earlier calls are cleared first, or they would be blamed on this test.
    drainGLErrors();
    GLuint name = 0;
    gen(1, &name);
    // Both signs are needed: a driver may raise an error, or may quietly leave the name at 0.
    bool works = glGetError() == GL_NO_ERROR && name != 0;
    if (name != 0)
    {
        del(1, &name);
    }
    // Clears what the test itself raised, so that later error checks don't see it.
    drainGLErrors();
    return works;
}

} // namespace

bool hasGLExtension(std::string_view extensionList, std::string_view name)
{
    // Without this, an empty name would match the empty word between two spaces. It is also what
    // makes a load with an empty name clear its group.
    if (name.empty())
    {
        return false;
    }
    size_t pos = 0;
    while (pos < extensionList.size())
    {
        size_t end = extensionList.find(' ', pos);
        if (end == std::string_view::npos)
        {
            end = extensionList.size();
        }
        // Compares the whole word, so "GL_OES_mapbuffer" is not found inside a longer name that
        // starts the same way.
        if (extensionList.substr(pos, end - pos) == name)
        {
            return true;
        }
        pos = end + 1;
    }
    return false;
}

bool loadGLExtensions()
{
    using namespace GLExt;
    // glGetString answers null when no context is current.
    const char* list = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    std::string_view extensions = list ? list : "";

    // Each group is a generic lambda that lists its functions once; the same list serves both to
    // fetch and to clear, so a new function needs adding in one place here.
    auto framebufferObject = [](auto& f) {
        f(isRenderbufferOES, "glIsRenderbufferOES");
        f(bindRenderbufferOES, "glBindRenderbufferOES");
        f(deleteRenderbuffersOES, "glDeleteRenderbuffersOES");
        f(genRenderbuffersOES, "glGenRenderbuffersOES");
        f(renderbufferStorageOES, "glRenderbufferStorageOES");
        f(getRenderbufferParameterivOES, "glGetRenderbufferParameterivOES");
        f(isFramebufferOES, "glIsFramebufferOES");
        f(bindFramebufferOES, "glBindFramebufferOES");
        f(deleteFramebuffersOES, "glDeleteFramebuffersOES");
        f(genFramebuffersOES, "glGenFramebuffersOES");
        f(checkFramebufferStatusOES, "glCheckFramebufferStatusOES");
        f(framebufferRenderbufferOES, "glFramebufferRenderbufferOES");
        f(framebufferTexture2DOES, "glFramebufferTexture2DOES");
        f(getFramebufferAttachmentParameterivOES, "glGetFramebufferAttachmentParameterivOES");
        f(generateMipmapOES, "glGenerateMipmapOES");
    };
    auto mapbuffer = [](auto& f) {
        f(mapBufferOES, "glMapBufferOES");
        f(unmapBufferOES, "glUnmapBufferOES");
        f(getBufferPointervOES, "glGetBufferPointervOES");
    };
    auto vertexArrayObject = [](auto& f) {
        f(bindVertexArrayOES, "glBindVertexArrayOES");
        f(deleteVertexArraysOES, "glDeleteVertexArraysOES");
        f(genVertexArraysOES, "glGenVertexArraysOES");
        f(isVertexArrayOES, "glIsVertexArrayOES");
    };

    gSupport.framebufferObject = loadExtension(extensions, "GL_OES_framebuffer_object", framebufferObject);
    if (gSupport.framebufferObject && !createsObjects(genFramebuffersOES, deleteFramebuffersOES))
    {
        // The empty list and name offer nothing, so this nulls every pointer of the group and sets
        // the flag to false.
        gSupport.framebufferObject = loadExtension("", "", framebufferObject);
    }
    // This group gets no trial call: being listed with all three functions found is enough.
    gSupport.mapbuffer = loadExtension(extensions, "GL_OES_mapbuffer", mapbuffer);
    gSupport.vertexArrayObject = loadExtension(extensions, "GL_OES_vertex_array_object", vertexArrayObject);
    if (gSupport.vertexArrayObject && !createsObjects(genVertexArraysOES, deleteVertexArraysOES))
    {
        gSupport.vertexArrayObject = loadExtension("", "", vertexArrayObject);
    }
    // Tells only whether a list could be read; true does not mean that any extension was found, so
    // look at the flags for that.
    return list != nullptr;
}

const GLExtensionSupport& glExtensionSupport()
{
    return gSupport;
}

} // namespace Kestovar::Host

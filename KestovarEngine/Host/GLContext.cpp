#include "GLContext.h"

#include "GLExtensions.h"

#include <GLES/gl.h>

namespace Kestovar::Host
{

namespace
{

std::string glString(GLenum name)
{
    const GLubyte* text = glGetString(name);
    return text ? reinterpret_cast<const char*>(text) : std::string();
}

} // namespace

GLInfo currentGLInfo()
{
    return GLInfo{glString(GL_VERSION), glString(GL_RENDERER), glString(GL_VENDOR), glString(GL_EXTENSIONS)};
}

bool isES1CommonProfile(const std::string& version)
{
    // "OpenGL ES-CM 1.1 Mesa 22.3.6": the common profile of version 1.x. The
    // common-lite profile ("ES-CL") has no floating point and will not do.
    static const std::string prefix = "OpenGL ES-CM 1.";
    return version.compare(0, prefix.size(), prefix) == 0 && version.size() > prefix.size() &&
           version[prefix.size()] >= '0' && version[prefix.size()] <= '9';
}

bool finishNewContext(std::string& error)
{
    const std::string version = currentGLInfo().version;
    if (!isES1CommonProfile(version))
    {
        error = "the driver made \"" + version + "\" instead of OpenGL ES-CM 1.x";
        return false;
    }
    loadGLExtensions();
    return true;
}

} // namespace Kestovar::Host

/*
 * Tests the text checks that decide whether a GL context is usable, and the loading of extension
 * entry points. The first two tests are plain tables over strings and need no context. The last
 * one follows the global entry points through a context's life: filled when it is created, cleared
 * by a load with none current, and filled again by the next context.
 */
#include "GLExtensions.h"
#include "GLContext.h"
#include "HeadlessGLContext.h"

#include <gtest/gtest.h>

namespace Kestovar::Host
{
namespace
{

TEST(GLExtensionList, MatchesWholeNamesOnly)
{
    struct Case
    {
        const char* list;
        const char* name;
        bool found;
    };
    // A name counts only when spaces or the ends of the list bound it: "GL_OES_mapbuffer_range"
    // starts with the wanted name but goes on with "_range". An empty name is never found.
    const Case cases[] = {
        {"GL_OES_framebuffer_object GL_OES_mapbuffer", "GL_OES_mapbuffer", true},
        {"GL_OES_framebuffer_object GL_OES_mapbuffer", "GL_OES_framebuffer_object", true},
        {"GL_OES_mapbuffer ", "GL_OES_mapbuffer", true}, // Mesa ends the list with a space
        {"GL_OES_mapbuffer_range", "GL_OES_mapbuffer", false},
        {"GL_EXT_map_buffer_range GL_OES_map", "GL_OES_mapbuffer", false},
        {"XGL_OES_mapbuffer", "GL_OES_mapbuffer", false},
        {"GL_OES_mapbuffer", "GL_OES", false},
        {"", "GL_OES_mapbuffer", false},
        {"GL_OES_mapbuffer", "", false},
        {"  GL_A  GL_B ", "GL_B", true},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(hasGLExtension(c.list, c.name), c.found) << "'" << c.list << "' / '" << c.name << "'";
    }
}

TEST(GLVersionString, AcceptsOnlyTheES1CommonProfile)
{
    struct Case
    {
        const char* version;
        bool accepted;
    };
    // The profile must be "CM", and a digit must follow "1.", which is why the cut-off "1." fails.
    const Case cases[] = {
        {"OpenGL ES-CM 1.1 Mesa 22.3.6", true},
        {"OpenGL ES-CM 1.0", true},
        {"OpenGL ES-CL 1.1", false},
        {"OpenGL ES 2.0 Mesa 22.3.6", false},
        {"4.5 (Core Profile) Mesa 22.3.6", false},
        {"OpenGL ES-CM 1.", false},
        {"", false},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(isES1CommonProfile(c.version), c.accepted) << c.version;
    }
}

TEST(GLExtensionLoading, NoCurrentContextLeavesEveryEntryPointNull)
{
    std::string error;
    {
        auto context = createHeadlessGLContext({}, error);
        ASSERT_TRUE(context) << error;
        EXPECT_TRUE(glExtensionSupport().framebufferObject);
    }
    EXPECT_FALSE(loadGLExtensions());
    EXPECT_FALSE(glExtensionSupport().framebufferObject);
    EXPECT_FALSE(glExtensionSupport().mapbuffer);
    EXPECT_FALSE(glExtensionSupport().vertexArrayObject);
    EXPECT_EQ(glGenFramebuffersOES, nullptr);
    EXPECT_EQ(glUnmapBufferOES, nullptr);
    EXPECT_EQ(glIsVertexArrayOES, nullptr);

    // A new context loads them again.
    auto context = createHeadlessGLContext({}, error);
    ASSERT_TRUE(context) << error;
    EXPECT_NE(glGenFramebuffersOES, nullptr);
}

} // namespace
} // namespace Kestovar::Host

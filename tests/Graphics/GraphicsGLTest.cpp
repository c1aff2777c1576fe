/*
 * Checks that GraphicsGL, which keeps a record of the GL state, leaves out calls that would change
 * nothing and that its record stays true to the driver. GLCallCounter tells how many GL calls a
 * setter made, and expectRecordMatchesGL compares the record with what GL itself answers. The
 * fixture resets record and counter before each test, so counts start at zero from a known state.
 * Error reading and the extension record are checked against the driver as well.
 */
#include "Graphics/GraphicsGL.h"

#include "GLExtensions.h"
#include "support/host/GLCallCounter.h"
#include "support/host/HeadlessGLTest.h"

#include <functional>

using namespace Kestovar;
using Kestovar::Testing::GLCallCounter;

namespace
{

class GraphicsGLTest : public Testing::HeadlessGLTest
{
protected:
    void SetUp() override
    {
        HeadlessGLTest::SetUp();
        // A fatal failure in the base SetUp only leaves that function, so without this check the
        // lines below would call GL without a working context.
        if (HasFatalFailure())
        {
            return;
        }
        GraphicsGL::resetState();
        // Comes after resetState, so that calls made by the reset are not counted in the test.
        GLCallCounter::reset();
    }

    static GLint getInt(GLenum what)
    {
        // GL leaves the value alone when a query fails, so -1 then shows up as a mismatch where 0
        // could pass for a real answer.
        GLint value = -1;
        glGetIntegerv(what, &value);
        return value;
    }

    // The record and GL agree on everything the record holds for the active unit.
    void expectRecordMatchesGL()
    {
        const GraphicsGL::State& s = GraphicsGL::getState();
        EXPECT_EQ(s.blending, bool(glIsEnabled(GL_BLEND)));
        // The factors have no effect while blending is off, so they are compared only when it is
        // on.
        if (s.blending)
        {
            EXPECT_EQ(GLint(s.blendSource), getInt(GL_BLEND_SRC));
            EXPECT_EQ(GLint(s.blendDestination), getInt(GL_BLEND_DST));
        }
        EXPECT_EQ(s.vertexArray, bool(glIsEnabled(GL_VERTEX_ARRAY)));
        EXPECT_EQ(s.colorArray, bool(glIsEnabled(GL_COLOR_ARRAY)));
        EXPECT_EQ(s.normalArray, bool(glIsEnabled(GL_NORMAL_ARRAY)));
        // The record holds a unit index from 0, GL an enum, so unit 1 has to read back as
        // GL_TEXTURE0 + 1. The client unit must move along, because it decides which unit's
        // coordinate array is switched.
        EXPECT_EQ(GLint(GL_TEXTURE0 + s.activeTexture), getInt(GL_ACTIVE_TEXTURE));
        EXPECT_EQ(GLint(GL_TEXTURE0 + s.activeTexture), getInt(GL_CLIENT_ACTIVE_TEXTURE));
        const GraphicsGL::State::Texture& unit = s.units[s.activeTexture];
        EXPECT_EQ(unit.enabled, bool(glIsEnabled(GL_TEXTURE_2D)));
        EXPECT_EQ(unit.coordArray, bool(glIsEnabled(GL_TEXTURE_COORD_ARRAY)));
        EXPECT_EQ(GLint(unit.boundTexture), getInt(GL_TEXTURE_BINDING_2D));
        GLint env = 0;
        glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &env);
        // Add mode needs the combiner; the other mode is plain GL_MODULATE.
        EXPECT_EQ(env, unit.environmentMode == VertexColorBlendAdd ? GL_COMBINE : GL_MODULATE);
        GLint viewport[4] = {};
        glGetIntegerv(GL_VIEWPORT, viewport);
        // A width of 0 in the record means there is no viewport to compare with.
        if (s.viewportWidth > 0)
        {
            EXPECT_EQ(viewport[0], s.viewportX);
            EXPECT_EQ(viewport[1], s.viewportY);
            EXPECT_EQ(viewport[2], s.viewportWidth);
            EXPECT_EQ(viewport[3], s.viewportHeight);
        }
        EXPECT_EQ(s.framebuffer, getInt(GL_FRAMEBUFFER_BINDING_OES));
    }
};

struct SetterCase
{
    const char* what;
    std::function<void()> set;
    int firstCalls; // GL calls made by the first call; the second makes none
};

// Runs the setters in order, each twice: the first call must make exactly the expected GL calls,
// the second none. The cases build on each other, so moving one changes the counts.
TEST_F(GraphicsGLTest, UnchangedStateMakesNoGLCall)
{
    GLuint texture = 0;
    glGenTextures(1, &texture);
    // Blending is already on when the factors are set, so only the factor call remains. Changing
    // the unit costs two calls, one for the server and one for the client side. Texturing and
    // binding are recorded per unit, so unit 1 needs its own calls even for the texture already
    // bound on unit 0.
    const SetterCase cases[] = {
        {"blending on", [] { GraphicsGL::setBlending(true); }, 1},
        {"blend factors", [] { GraphicsGL::setAlphaBlending(true, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA); }, 1},
        {"blending off", [] { GraphicsGL::setAlphaBlending(false, GL_ONE, GL_ONE); }, 1},
        {"texturing", [] { GraphicsGL::setTextureEnabled(true); }, 1},
        {"vertex array", [] { GraphicsGL::enableVertexClientState(); }, 1},
        {"colour array", [] { GraphicsGL::enableColorClientState(); }, 1},
        {"texture coordinate array", [] { GraphicsGL::enableTextureClientState(); }, 1},
        {"bind texture", [&] { GraphicsGL::bindTexture(texture); }, 1},
        {"add mode", [] { GraphicsGL::setTextureEnvironmentMode(VertexColorBlendAdd); }, 11},
        {"multiply mode", [] { GraphicsGL::setTextureEnvironmentMode(VertexColorBlendMultiply); }, 1},
        {"viewport", [] { GraphicsGL::setViewport(1, 2, 30, 40); }, 1},
        {"unit 1", [] { GraphicsGL::setActiveTexture(1); }, 2},
        {"texturing on unit 1", [] { GraphicsGL::setTextureEnabled(true); }, 1},
        {"same texture on unit 1", [&] { GraphicsGL::bindTexture(texture); }, 1},
        {"back to unit 0", [] { GraphicsGL::setActiveTexture(0); }, 2},
        {"vertex array off", [] { GraphicsGL::disableVertexClientState(); }, 1},
        {"colour array off", [] { GraphicsGL::disableColorClientState(); }, 1},
        {"texture coordinate array off", [] { GraphicsGL::disableTextureClientState(); }, 1},
    };
    for (const SetterCase& c : cases)
    {
        // Clears what the setup or the previous round left in the counter, including the queries
        // of expectRecordMatchesGL.
        GLCallCounter::reset();
        c.set();
        EXPECT_EQ(GLCallCounter::total(), c.firstCalls) << c.what;
        GLCallCounter::reset();
        c.set();
        EXPECT_EQ(GLCallCounter::total(), 0) << c.what << " (again)";
        expectRecordMatchesGL();
    }
    glDeleteTextures(1, &texture);
}

// Switching blending off ignores the factors passed along and keeps the old ones in the record.
// Switching it on again with those same factors therefore takes glEnable alone.
TEST_F(GraphicsGLTest, BlendFactorsSurviveBlendingOff)
{
    GraphicsGL::setAlphaBlending(true, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    GraphicsGL::setAlphaBlending(false, GL_ONE, GL_ONE);
    EXPECT_EQ(GraphicsGL::getState().blendSource, GLenum(GL_SRC_ALPHA));
    EXPECT_EQ(GraphicsGL::getState().blendDestination, GLenum(GL_ONE_MINUS_SRC_ALPHA));
    GLCallCounter::reset();
    GraphicsGL::setAlphaBlending(true, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    EXPECT_EQ(GLCallCounter::count("glEnable"), 1);
    EXPECT_EQ(GLCallCounter::count("glBlendFunc"), 0);
    expectRecordMatchesGL();
}

TEST_F(GraphicsGLTest, EnvironmentModeCallsAndCombinerResult)
{
    GraphicsGL::setTextureEnvironmentMode(VertexColorBlendAdd);
    // Add mode sets the mode and the whole combiner in 11 calls. Going back to multiply takes one
    // more and repeating it none, hence 12 below.
    EXPECT_EQ(GLCallCounter::count("glTexEnvi"), 11);
    GLint rgb = 0, alpha = 0;
    glGetTexEnviv(GL_TEXTURE_ENV, GL_COMBINE_RGB, &rgb);
    glGetTexEnviv(GL_TEXTURE_ENV, GL_COMBINE_ALPHA, &alpha);
    // Colours are added while alpha is still multiplied, so the texture's transparency keeps its
    // effect.
    EXPECT_EQ(rgb, GL_ADD);
    EXPECT_EQ(alpha, GL_MODULATE);
    GraphicsGL::setTextureEnvironmentMode(VertexColorBlendMultiply);
    GraphicsGL::setTextureEnvironmentMode(VertexColorBlendMultiply);
    EXPECT_EQ(GLCallCounter::count("glTexEnvi"), 12);
    expectRecordMatchesGL();
}

TEST_F(GraphicsGLTest, ResetBindingsForcesTheNextBind)
{
    GLuint textures[2] = {};
    glGenTextures(2, textures);
    GraphicsGL::bindTexture(textures[0]);
    // Code around the cache binds another texture, then resets the record.
    glBindTexture(GL_TEXTURE_2D, textures[1]);
    // Without this the record would still name textures[0] and the bind below would be skipped,
    // leaving textures[1] in use.
    GraphicsGL::resetTextureBindings();
    GLCallCounter::reset();
    // After the reset the record says 0, so binding 0 counts as unchanged and makes no call.
    GraphicsGL::bindTexture(0);
    EXPECT_EQ(GLCallCounter::count("glBindTexture"), 0);
    GraphicsGL::bindTexture(textures[0]);
    EXPECT_EQ(GLCallCounter::count("glBindTexture"), 1);
    expectRecordMatchesGL();
    glDeleteTextures(2, textures);
}

TEST_F(GraphicsGLTest, FramebufferBindingFollowsTheRecord)
{
    // The framebuffer functions used below belong to this extension.
    ASSERT_TRUE(GraphicsGL::getExtensions().framebufferObjects);
    GLuint fbo = 0;
    glGenFramebuffersOES(1, &fbo);
    GraphicsGL::bindFramebuffer(int32_t(fbo));
    EXPECT_EQ(GraphicsGL::getState().framebuffer, int32_t(fbo));
    expectRecordMatchesGL();
    // Done before the delete: GL falls back to 0 by itself when a bound framebuffer is deleted,
    // but the record would keep the old name.
    GraphicsGL::bindFramebuffer(0);
    expectRecordMatchesGL();
    glDeleteFramebuffersOES(1, &fbo);
}

TEST_F(GraphicsGLTest, CheckForErrorReadsOneError)
{
    glBindTexture(GL_TEXTURE_2D, 0);
    // Takes away an error left from earlier, which would otherwise be read in place of the one
    // caused next.
    glGetError();
    // The stack holds a single matrix, and popping the last one is an error.
    glPopMatrix(); // stack underflow
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(GraphicsGL::checkForError(), GLenum(GL_STACK_UNDERFLOW));
    const std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("OpenGL error: Stack underflow [504]"), std::string::npos) << log;
    EXPECT_NE(log.find(std::string(90, '#')), std::string::npos);

    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, 0x1234); // invalid enum
    EXPECT_EQ(GraphicsGL::checkForError(), GLenum(GL_INVALID_ENUM));
    ::testing::internal::CaptureStderr();
    // Reading an error clears it, so this call finds none and must write nothing to the log.
    EXPECT_EQ(GraphicsGL::checkForError(), 0u);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

TEST_F(GraphicsGLTest, ExtensionRecordMatchesTheDriver)
{
    const char* list = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    // GL gives null when it cannot answer, and the searches below need a real string.
    ASSERT_NE(list, nullptr);
    const GraphicsGL::Extensions& ext = GraphicsGL::getExtensions();
    EXPECT_EQ(ext.framebufferObjects, Host::hasGLExtension(list, "GL_OES_framebuffer_object"));
    EXPECT_EQ(ext.mappedBuffers, Host::hasGLExtension(list, "GL_OES_mapbuffer"));
    EXPECT_EQ(ext.pvrtc, Host::hasGLExtension(list, "GL_IMG_texture_compression_pvrtc"));
}

} // namespace

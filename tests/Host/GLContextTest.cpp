/*
 * Runs real OpenGL ES 1.1 drawing without a window and judges it by the pixels read back. The
 * fixture tests draw into a surface the fixture supplies, using clearTo(), pixelProjection() and
 * fillRect() and then counting exact colours, while the lifetime tests create their own contexts
 * to control when these become current and when they go. GL calls act on whichever context and
 * framebuffer are bound at that moment, so the order of binding, projecting and drawing matters
 * throughout. The extension tests check that the loaded entry points work, not merely that they
 * are non-null.
 */
#include "support/host/HeadlessGLTest.h"

#include "GLExtensions.h"
#include "HeadlessGLContext.h"

#include <GLES/gl.h>

#include <algorithm>
#include <iterator>
#include <string>

namespace Kestovar::Host
{
namespace
{

using Testing::HeadlessGLTest;
using Testing::PixelImage;
using Testing::Rgba;

// Channels of 0 and 255 turn into exactly 0.0 and 1.0, so these colours can be compared for
// equality after a trip through GL.
const Rgba kRed{255, 0, 0, 255};
const Rgba kGreen{0, 255, 0, 255};
const Rgba kBlue{0, 0, 255, 255};
const Rgba kWhite{255, 255, 255, 255};

// Clears whatever framebuffer is bound, the surface or a texture. A channel of 10 goes in as 10 /
// 255 = 0.039 and an 8-bit buffer rounds it back to 10.
void clearTo(const Rgba& c)
{
    glClearColor(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f);
    glClear(GL_COLOR_BUFFER_BIT);
}

// Pixel-exact projection: one unit is one pixel, y up.
void pixelProjection(int width, int height)
{
    // The viewport and the projection must describe the same size, so this has to be called again
    // after switching to a target of another size.
    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrthof(0, float(width), 0, float(height), -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

// Covers the pixels from x0 up to but not including x1, and likewise in y, because GL fills pixels
// by their centres: 0 to 10 by 0 to 5 gives 50 pixels. Needs pixelProjection() first.
void fillRect(float x0, float y0, float x1, float y1, const Rgba& c)
{
    const GLfloat vertices[] = {x0, y0, x1, y0, x0, y1, x1, y1};
    glColor4ub(c.r, c.g, c.b, c.a);
    glEnableClientState(GL_VERTEX_ARRAY);
    // The array is read when glDrawArrays runs, so a local is enough. No GL_ARRAY_BUFFER may be
    // bound here, or the address would be taken as an offset into that buffer.
    glVertexPointer(2, GL_FLOAT, 0, vertices);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    glDisableClientState(GL_VERTEX_ARRAY);
}

// --- The context itself ---------------------------------------------------

class HeadlessContextTest : public HeadlessGLTest
{
};

TEST_F(HeadlessContextTest, IsAnES11CommonProfileWithTheEngineExtensions)
{
    GLInfo info = currentGLInfo();
    // Searching backwards from position 0 can match only at the start, so this is a prefix test
    // that lets the driver add its own text after the version.
    EXPECT_EQ(info.version.rfind("OpenGL ES-CM 1.1", 0), 0u) << info.version;
    EXPECT_FALSE(info.renderer.empty());
    EXPECT_STREQ(context().backendName(), "egl-surfaceless");

    // Render-to-texture and buffer mapping are what the engine leans on;
    // vertex array objects are optional (Mesa lists them for ES 1 but does
    // not dispatch them, and then they must read as missing).
    const GLExtensionSupport& support = glExtensionSupport();
    EXPECT_TRUE(support.framebufferObject);
    EXPECT_TRUE(support.mapbuffer);
    EXPECT_NE(glGenFramebuffersOES, nullptr);
    EXPECT_NE(glMapBufferOES, nullptr);
    EXPECT_EQ(support.vertexArrayObject, glBindVertexArrayOES != nullptr);
    // GL keeps an error until it is asked for, so one raised while the context was being set up
    // would still surface here.
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR)) << "loading the extensions left an error behind";
}

TEST_F(HeadlessContextTest, SurfacesOfManySizesClearAndReadBackWhole)
{
    struct Case
    {
        int width;
        int height;
        Rgba colour;
    };
    // The last colour has four different channels, so swapped channels or a lost alpha value would
    // show.
    const Case cases[] = {
        {1, 1, kRed},
        {17, 5, kGreen},
        {320, 480, kBlue},
        {768, 1024, Rgba{10, 20, 30, 40}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        ASSERT_TRUE(recreateContext(c.width, c.height));
        EXPECT_EQ(context().pixelWidth(), c.width);
        EXPECT_EQ(context().pixelHeight(), c.height);
        // A context gets its viewport from the surface when it is first made current, so its size
        // shows that the surface really has the requested size.
        GLint viewport[4] = {};
        glGetIntegerv(GL_VIEWPORT, viewport);
        EXPECT_EQ(viewport[2], c.width);
        EXPECT_EQ(viewport[3], c.height);

        clearTo(c.colour);
        PixelImage image = readSurface();
        ASSERT_EQ(image.width(), c.width);
        ASSERT_EQ(image.height(), c.height);
        EXPECT_EQ(image.count(c.colour), c.width * c.height);
        EXPECT_TRUE(context().present());
    }
}

TEST_F(HeadlessContextTest, ReadBackIsBottomUpLikeGL)
{
    ASSERT_TRUE(recreateContext(40, 20));
    pixelProjection(40, 20);
    clearTo(kBlue);
    fillRect(0, 0, 10, 5, kRed);      // bottom-left corner
    fillRect(30, 15, 40, 20, kGreen); // top-right corner

    PixelImage image = readSurface();
    EXPECT_EQ(image.at(0, 0), kRed);
    EXPECT_EQ(image.at(9, 4), kRed);
    // Column 10 is the first one past the red rectangle, which pins its right edge to the pixel.
    EXPECT_EQ(image.at(10, 4), kBlue);
    EXPECT_EQ(image.at(39, 19), kGreen);
    // Row 0 from the top is row 19 from the bottom in a surface 20 high, so this is the pixel
    // checked just above.
    EXPECT_EQ(image.atFromTop(39, 0), kGreen);
    EXPECT_EQ(image.atFromTop(0, 19), kRed);
    EXPECT_EQ(image.count(kRed), 50);
    EXPECT_EQ(image.count(kGreen), 50);

    // A sub-rectangle reads the same pixels.
    PixelImage corner = Testing::readPixels(28, 13, 4, 4);
    // The block starts at (28, 13), below and left of the green rectangle. Its pixel (3, 3) is
    // (31, 16) on the surface, inside the green that starts at (30, 15).
    EXPECT_EQ(corner.at(0, 0), kBlue);
    EXPECT_EQ(corner.at(3, 3), kGreen);
}

TEST(HeadlessContextLifetime, ContextsLiveSideBySideAndOutliveEachOther)
{
    std::string error;
    auto first = createHeadlessGLContext({32, 16}, error);
    ASSERT_TRUE(first) << error;
    // No makeCurrent() comes first: creating a context must also leave it current.
    clearTo(kRed);
    {
        auto second = createHeadlessGLContext({8, 8}, error);
        ASSERT_TRUE(second) << error;
        clearTo(kGreen);
        EXPECT_EQ(Testing::readPixels(0, 0, 8, 8).count(kGreen), 64);

        ASSERT_TRUE(first->makeCurrent());
        EXPECT_EQ(Testing::readPixels(0, 0, 32, 16).count(kRed), 32 * 16);
        // Makes the second context current again so that it is destroyed in that state at the end
        // of the block.
        ASSERT_TRUE(second->makeCurrent());
    }
    // The second context was current when it went: the first must still work.
    ASSERT_TRUE(first->makeCurrent());
    // The red from before the second context existed must still be there, so the surface has kept
    // its contents too.
    EXPECT_EQ(Testing::readPixels(0, 0, 32, 16).count(kRed), 32 * 16);
    clearTo(kWhite);
    EXPECT_EQ(Testing::readPixels(0, 0, 32, 16).count(kWhite), 32 * 16);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST(HeadlessContextLifetime, BadSizesAreRefusedWithAReason)
{
    struct Case
    {
        int width;
        int height;
        const char* expected;
    };
    // The expected word tells the two refusals apart: a size that is not positive, and one of
    // 1048576 pixels that is over the limit.
    const Case cases[] = {
        {0, 10, "positive"},
        {10, -1, "positive"},
        {1 << 20, 4, "limit"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        std::string error;
        auto context = createHeadlessGLContext({c.width, c.height}, error);
        EXPECT_FALSE(context);
        EXPECT_NE(error.find(c.expected), std::string::npos) << error;
    }
    // Failing leaves the process able to make contexts.
    std::string error;
    EXPECT_TRUE(createHeadlessGLContext({4, 4}, error)) << error;
}

// --- Extension entry points --------------------------------------------------

class ExtensionDrawingTest : public HeadlessGLTest
{
protected:
    ExtensionDrawingTest() : HeadlessGLTest(32, 32) {}
};

// Paints a 16x16 texture half red and half green, then stretches it over the 32x32 surface, so
// each texel covers 2x2 pixels and each half becomes 16 * 32 pixels.
TEST_F(ExtensionDrawingTest, RendersToATextureThenDrawsIt)
{
    ASSERT_TRUE(glExtensionSupport().framebufferObject);
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    // A null pointer reserves storage with undefined contents; the clear below fills it.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 16, 16, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    // The default minifying filter expects mipmaps, and with level 0 alone the texture would be
    // incomplete and not be applied. Nearest sampling also keeps the edge between the colours
    // sharp enough for exact counts.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

    GLuint framebuffer = 0;
    glGenFramebuffersOES(1, &framebuffer);
    glBindFramebufferOES(GL_FRAMEBUFFER_OES, framebuffer);
    glFramebufferTexture2DOES(GL_FRAMEBUFFER_OES, GL_COLOR_ATTACHMENT0_OES, GL_TEXTURE_2D, texture, 0);
    ASSERT_EQ(glCheckFramebufferStatusOES(GL_FRAMEBUFFER_OES), GLenum(GL_FRAMEBUFFER_COMPLETE_OES));
    EXPECT_TRUE(glIsFramebufferOES(framebuffer));

    pixelProjection(16, 16);
    clearTo(kGreen);
    fillRect(0, 0, 8, 16, kRed); // left half red
    // Reads the texture, since the framebuffer object is still bound.
    EXPECT_EQ(Testing::readPixels(0, 0, 16, 16).count(kRed), 8 * 16);

    // Back to the surface, which the texture work must not have touched.
    glBindFramebufferOES(GL_FRAMEBUFFER_OES, 0);
    pixelProjection(32, 32);
    clearTo(kBlue);
    glEnable(GL_TEXTURE_2D);
    const GLfloat vertices[] = {0, 0, 32, 0, 0, 32, 32, 32};
    const GLfloat uvs[] = {0, 0, 1, 0, 0, 1, 1, 1};
    // Texels are multiplied by the current colour by default, and fillRect() left that red, which
    // would turn the green half black.
    glColor4ub(255, 255, 255, 255);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glVertexPointer(2, GL_FLOAT, 0, vertices);
    glTexCoordPointer(2, GL_FLOAT, 0, uvs);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisable(GL_TEXTURE_2D);

    PixelImage image = readSurface();
    EXPECT_EQ(image.at(2, 2), kRed);
    EXPECT_EQ(image.at(29, 29), kGreen);
    EXPECT_EQ(image.count(kRed), 16 * 32);
    EXPECT_EQ(image.count(kGreen), 16 * 32);

    glDeleteFramebuffersOES(1, &framebuffer);
    glDeleteTextures(1, &texture);
}

TEST_F(ExtensionDrawingTest, DrawsFromAMappedVertexBuffer)
{
    ASSERT_TRUE(glExtensionSupport().mapbuffer);
    GLuint buffer = 0;
    glGenBuffers(1, &buffer);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    // Reserves 32 bytes, eight floats of four bytes, without filling them; the data arrives
    // through the mapping.
    glBufferData(GL_ARRAY_BUFFER, 8 * sizeof(GLfloat), nullptr, GL_DYNAMIC_DRAW);
    auto* mapped = static_cast<GLfloat*>(glMapBufferOES(GL_ARRAY_BUFFER, GL_WRITE_ONLY_OES));
    ASSERT_NE(mapped, nullptr);
    void* reported = nullptr;
    glGetBufferPointervOES(GL_ARRAY_BUFFER, GL_BUFFER_MAP_POINTER_OES, &reported);
    EXPECT_EQ(reported, mapped);
    const GLfloat topHalf[] = {0, 16, 32, 16, 0, 32, 32, 32};
    std::copy(std::begin(topHalf), std::end(topHalf), mapped);
    // The buffer must be unmapped before GL may draw from it. A false result would mean its
    // contents were lost.
    EXPECT_TRUE(glUnmapBufferOES(GL_ARRAY_BUFFER));

    pixelProjection(32, 32);
    clearTo(kBlue);
    glColor4ub(255, 255, 255, 255);
    glEnableClientState(GL_VERTEX_ARRAY);
    // With a buffer bound, the null pointer means offset 0 in that buffer.
    glVertexPointer(2, GL_FLOAT, 0, nullptr);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    glDisableClientState(GL_VERTEX_ARRAY);
    // Later vertex pointers are plain addresses again only once the buffer is unbound.
    glBindBuffer(GL_ARRAY_BUFFER, 0);

    PixelImage image = readSurface();
    EXPECT_EQ(image.count(kWhite), 32 * 16);
    EXPECT_EQ(image.at(5, 20), kWhite);
    EXPECT_EQ(image.at(5, 10), kBlue);
    glDeleteBuffers(1, &buffer);
}

TEST_F(ExtensionDrawingTest, VertexArrayObjectsKeepArrayStateOrReadAsMissing)
{
    if (!glExtensionSupport().vertexArrayObject)
    {
        // Listed-but-broken or absent: no entry point may be left to call.
        EXPECT_EQ(glGenVertexArraysOES, nullptr);
        EXPECT_EQ(glBindVertexArrayOES, nullptr);
        EXPECT_EQ(glIsVertexArrayOES, nullptr);
        EXPECT_EQ(glDeleteVertexArraysOES, nullptr);
        return;
    }
    // The vertex array object keeps only the address of this array, so it must live until the draw
    // call further down.
    const GLfloat bottomHalf[] = {0, 0, 32, 0, 0, 16, 32, 16};
    GLuint vertexArray = 0;
    glGenVertexArraysOES(1, &vertexArray);
    glBindVertexArrayOES(vertexArray);
    EXPECT_TRUE(glIsVertexArrayOES(vertexArray));
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(2, GL_FLOAT, 0, bottomHalf);
    // Leaves the default state bound. The enabled array and its pointer stay in the object, and
    // binding it again is all the second half does before drawing.
    glBindVertexArrayOES(0);

    pixelProjection(32, 32);
    clearTo(kBlue);
    glColor4ub(255, 255, 255, 255);
    glBindVertexArrayOES(vertexArray);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    glBindVertexArrayOES(0);
    EXPECT_EQ(readSurface().count(kWhite), 32 * 16);
    glDeleteVertexArraysOES(1, &vertexArray);
}

} // namespace
} // namespace Kestovar::Host

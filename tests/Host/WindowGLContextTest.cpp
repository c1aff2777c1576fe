/*
 * Creates a hidden window through SDL's offscreen driver, draws into its OpenGL ES 1.1 context and
 * reads the pixels back. The fixture selects the driver before a context is created, and the GL
 * calls then act on the context that creation made current.
 */
#include "support/host/HeadlessGLTest.h"

#include "GLExtensions.h"
#include "WindowGLContext.h"

#include <GLES/gl.h>

#include <cstdlib>

namespace Kestovar::Host
{
namespace
{

using Testing::Rgba;

// The window path with SDL's offscreen video driver: the same code the
// windowed game runs, without a display.
class WindowContextTest : public ::testing::Test
{
protected:
    void SetUp() override { setenv("SDL_VIDEODRIVER", "offscreen", 1); }
};

TEST_F(WindowContextTest, OffscreenWindowGivesAnES11ContextThatDraws)
{
    // One wide and one tall shape, so swapped width and height would show.
    const int sizes[][2] = {{96, 48}, {320, 480}};
    for (const auto& size : sizes)
    {
        SCOPED_TRACE(std::to_string(size[0]) + "x" + std::to_string(size[1]));
        WindowGLOptions options;
        options.width = size[0];
        options.height = size[1];
        options.hidden = true;
        std::string error;
        auto context = WindowGLContext::create(options, error);
        ASSERT_TRUE(context) << error;
        EXPECT_STREQ(context->videoDriver(), "offscreen");
        EXPECT_NE(context->window(), nullptr);
        EXPECT_EQ(currentGLInfo().version.rfind("OpenGL ES-CM 1.1", 0), 0u) << currentGLInfo().version;
        EXPECT_EQ(context->pixelWidth(), size[0]);
        EXPECT_EQ(context->pixelHeight(), size[1]);
        EXPECT_TRUE(glExtensionSupport().framebufferObject);

        glClearColor(0, 1, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        // Read before present, because a swap may leave the back buffer undefined.
        auto image = Testing::readPixels(0, 0, size[0], size[1]);
        // A clear value of 1 becomes 255, and at 96 by 48 all 4608 pixels must match.
        EXPECT_EQ(image.count(Rgba{0, 255, 0, 255}), size[0] * size[1]);
        EXPECT_TRUE(context->present());
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    }
}

TEST_F(WindowContextTest, BadSizeIsRefusedWithAReason)
{
    WindowGLOptions options;
    // Only the width is bad; failure is a null context plus the text in error.
    options.width = 0;
    std::string error;
    EXPECT_FALSE(WindowGLContext::create(options, error));
    EXPECT_NE(error.find("positive"), std::string::npos) << error;
}

} // namespace
} // namespace Kestovar::Host

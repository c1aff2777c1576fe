/*
 * Gives render tests a GL context for the length of a test and turns the framebuffer into images
 * they can compare. SetUp creates the context through recreateContext, the test draws and reads
 * pixels back, and TearDown checks the GL error state before it releases the context. PixelImage
 * reports wrong sizes and coordinates as test failures rather than throwing, so a test carries on
 * with an empty image or a zero colour.
 */
#include "support/host/HeadlessGLTest.h"

#include "HeadlessGLContext.h"
#include "WindowGLContext.h"

#include <algorithm>
#include <cstdlib>

#include <GLES/gl.h>

namespace Kestovar::Testing
{

std::ostream& operator<<(std::ostream& out, const Rgba& colour)
{
    return out << "rgba(" << int(colour.r) << ", " << int(colour.g) << ", " << int(colour.b) << ", " << int(colour.a)
               << ")";
}

PixelImage::PixelImage(int width, int height, std::vector<uint8_t> bytes)
    : mWidth(width), mHeight(height), mBytes(std::move(bytes))
{
    // Holds the rule the other methods index by: exactly four bytes a pixel, so 2x3 needs 24. A
    // mismatch leaves an empty image, for which at() refuses every coordinate.
    if (width < 0 || height < 0 || mBytes.size() != size_t(width) * size_t(height) * 4)
    {
        ADD_FAILURE() << "PixelImage of " << width << "x" << height << " given " << mBytes.size() << " bytes";
        mWidth = 0;
        mHeight = 0;
        mBytes.clear();
    }
}

Rgba PixelImage::at(int x, int y) const
{
    if (x < 0 || y < 0 || x >= mWidth || y >= mHeight)
    {
        ADD_FAILURE() << "pixel (" << x << ", " << y << ") lies outside a " << mWidth << "x" << mHeight << " image";
        return Rgba{};
    }
    const uint8_t* p = &mBytes[(size_t(y) * size_t(mWidth) + size_t(x)) * 4];
    return Rgba{p[0], p[1], p[2], p[3]};
}

int PixelImage::count(const Rgba& colour) const
{
    int found = 0;
    for (size_t i = 0; i + 3 < mBytes.size(); i += 4)
    {
        if (Rgba{mBytes[i], mBytes[i + 1], mBytes[i + 2], mBytes[i + 3]} == colour)
        {
            ++found;
        }
    }
    return found;
}

// Alpha is ignored, and a sum equal to the threshold doesn't count: differences of 3, 4 and 5 add
// up to 12, which counts at threshold 11 but not at 12. Rows are clamped to this image only, so a
// smaller `other` records a failure for each pixel it lacks.
int PixelImage::countDiffering(const PixelImage& other, int threshold, int fromRow, int toRow) const
{
    int found = 0;
    for (int y = std::max(0, fromRow); y < std::min(mHeight, toRow); ++y)
    {
        for (int x = 0; x < mWidth; ++x)
        {
            const Rgba p = at(x, y);
            const Rgba q = other.at(x, y);
            if (std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b) > threshold)
            {
                ++found;
            }
        }
    }
    return found;
}

PixelImage readPixels(int x, int y, int width, int height)
{
    if (width <= 0 || height <= 0)
    {
        return PixelImage();
    }
    std::vector<uint8_t> bytes(size_t(width) * size_t(height) * 4);
    // With an alignment of 8 left set, GL would pad rows of odd width, 12 bytes to 16 at width 3,
    // and write past the buffer.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, bytes.data());
    return PixelImage(width, height, std::move(bytes));
}

HeadlessGLTest::HeadlessGLTest(int width, int height) : mWidth(width), mHeight(height) {}

HeadlessGLTest::~HeadlessGLTest() = default;

void HeadlessGLTest::SetUp()
{
    // Fatal here, so the test body never runs without a context.
    ASSERT_TRUE(recreateContext(mWidth, mHeight));
}

void HeadlessGLTest::TearDown()
{
    // The context is null when SetUp failed. It is made current first because glGetError reads the
    // current context.
    if (mContext && mContext->makeCurrent())
    {
        GLenum error = glGetError();
        EXPECT_EQ(error, GLenum(GL_NO_ERROR)) << "the test left GL error 0x" << std::hex << error;
    }
    mContext.reset();
}

bool HeadlessGLTest::recreateContext(int width, int height)
{
    // The old context goes before the new one is created, so after a failure there is none and
    // context() must not be called.
    mContext.reset();
    std::string error;
    const char* windowSetting = std::getenv("KESTOVAR_TEST_GL_WINDOW");
    // Unset, empty and "0" all choose the headless context; any other value chooses the window.
    const bool window = windowSetting && *windowSetting && std::string(windowSetting) != "0";
    if (window)
    {
        // The same tests in a real window (under Xvfb, say).
        Host::WindowGLOptions options;
        options.title = "Kestovar render test";
        options.width = width;
        options.height = height;
        mContext = Host::WindowGLContext::create(options, error);
    }
    else
    {
        Host::HeadlessGLOptions options;
        options.width = width;
        options.height = height;
        mContext = Host::createHeadlessGLContext(options, error);
    }
    if (!mContext)
    {
        ADD_FAILURE() << (window ? "no windowed" : "no headless") << " OpenGL ES 1.1 context of " << width << "x"
                      << height << ": " << error;
        return false;
    }
    // Stored only on success, since readSurface takes its rectangle from these sides.
    mWidth = width;
    mHeight = height;
    return true;
}

PixelImage HeadlessGLTest::readSurface() const
{
    return readPixels(0, 0, mWidth, mHeight);
}

} // namespace Kestovar::Testing

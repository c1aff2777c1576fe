#pragma once

// A GoogleTest fixture with a real OpenGL ES 1.1 context on a headless
// surface of the size the test asks for, and pixel read-back. Render tests
// draw with plain GL (or through the engine) and compare pixels.
//
//   class MyRenderTest : public Kestovar::Testing::HeadlessGLTest
//   {
//   protected:
//       MyRenderTest() : HeadlessGLTest(320, 480) {}
//   };
//
// Each test gets a fresh context, current on the test's thread. With the
// environment variable KESTOVAR_TEST_GL_WINDOW=1 the context belongs to a real
// SDL window instead (tools/render-tests-in-window.sh runs them under Xvfb). TearDown
// expects that the test left no GL error unread.

#include "GLContext.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <memory>
#include <ostream>
#include <vector>

namespace Kestovar::Testing
{

struct Rgba
{
    uint8_t r = 0;
    uint8_t g = 0;
    uint8_t b = 0;
    uint8_t a = 0;

    bool operator==(const Rgba&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Rgba& colour);

// Pixels as glReadPixels returns them: RGBA8, rows from the bottom up.
class PixelImage
{
public:
    PixelImage() = default;
    PixelImage(int width, int height, std::vector<uint8_t> bytes);

    int width() const { return mWidth; }
    int height() const { return mHeight; }
    const std::vector<uint8_t>& bytes() const { return mBytes; }

    // GL window coordinates: (0, 0) is the bottom-left pixel.
    Rgba at(int x, int y) const;
    // Screen coordinates: (0, 0) is the top-left pixel.
    Rgba atFromTop(int x, int y) const { return at(x, mHeight - 1 - y); }
    // How many pixels have exactly this colour.
    int count(const Rgba& colour) const;
    // How many pixels of rows [fromRow, toRow) (window rows, from the bottom)
    // differ from another image of the same size by more than `threshold` in
    // the sum of their red, green and blue differences.
    int countDiffering(const PixelImage& other, int threshold, int fromRow = 0, int toRow = INT_MAX) const;

private:
    int mWidth = 0;
    int mHeight = 0;
    std::vector<uint8_t> mBytes;
};

// Reads a rectangle of the framebuffer bound now (GL window coordinates).
PixelImage readPixels(int x, int y, int width, int height);

class HeadlessGLTest : public ::testing::Test
{
protected:
    explicit HeadlessGLTest(int width = 64, int height = 64);
    ~HeadlessGLTest() override;

    void SetUp() override;
    void TearDown() override;

    // Replaces the context with a new one of another size (made current).
    // Records a test failure and returns false when that fails.
    bool recreateContext(int width, int height);

    Host::GLContext& context() { return *mContext; }
    int surfaceWidth() const { return mWidth; }
    int surfaceHeight() const { return mHeight; }

    // The whole default framebuffer.
    PixelImage readSurface() const;

private:
    int mWidth;
    int mHeight;
    std::unique_ptr<Host::GLContext> mContext;
};

} // namespace Kestovar::Testing

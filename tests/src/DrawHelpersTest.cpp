// The draw helpers, read back from a headless GL context in a y-up projection
// of one unit per pixel: the masked sprite's silhouette and mask window, the
// shockwave's ring through its life, and the middle gradient.

#include "Drawing/DrawHelpers.h"
#include "DrawTestSupport.h"

#include "support/engine/GLDrawRecorder.h"

#include "Graphics/Sprite.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace DrawTest;
using Kestovar::Testing::GLDrawRecorder;

namespace
{

constexpr int kSide = 64;
constexpr Rgba kBlack{0, 0, 0, 255};

class DrawHelpersTest : public Kestovar::Testing::HeadlessGLTest
{
protected:
    DrawHelpersTest() : HeadlessGLTest(kSide, kSide) {}

    void SetUp() override
    {
        HeadlessGLTest::SetUp();
        if (HasFatalFailure())
        {
            return;
        }
        GraphicsGL::resetState();
        GraphicsGL::setViewport(0, 0, kSide, kSide);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrthof(0.0f, float(kSide), 0.0f, float(kSide), -1.0f, 1.0f);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        clear();
    }

    void TearDown() override
    {
        mTextures.clear();
        HeadlessGLTest::TearDown();
    }

    static void clear()
    {
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
    }

    // A texture of two halves: rows from the top half in `top`, the rest in
    // `bottom`.
    SharedPtr<Texture> halves(const Rgba& top, const Rgba& bottom)
    {
        std::vector<uint8_t> rgba;
        for (int y = 0; y < 8; ++y)
        {
            const Rgba& c = y < 4 ? top : bottom;
            for (int x = 0; x < 8; ++x)
            {
                rgba.insert(rgba.end(), {c.r, c.g, c.b, c.a});
            }
        }
        return mTextures.make(8, 8, rgba, GL_NEAREST);
    }

    TestTextures mTextures;
};

TEST_F(DrawHelpersTest, TheMaskShowsOnlyInsideTheSpritesSilhouette)
{
    // The sprite: its image's top half opaque red, bottom half transparent;
    // 32 x 32 units at the middle of the view.
    Kestovar::Sprite sprite("duck", halves({255, 0, 0, 255}, {0, 0, 0, 0}), Vector2(32.0f, 32.0f),
                            Vector2(32.0f, 32.0f), 0.0f, "IDLE", 0);

    // Where the sprite itself shows its opaque half.
    Kestovar::SpriteBatch batch;
    GraphicsGL::setAlphaBlending(true, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    batch.start(Kestovar::SpriteBatch::BATCH_MODE_OPTIMAL_LAYERED);
    sprite.draw(&batch);
    batch.flush();
    const PixelImage own = readSurface();
    const Rgba red{255, 0, 0, 255};
    const bool redAbove = own.at(32, 40) == red;
    ASSERT_EQ(own.at(32, 24) == red, !redAbove);
    const int solidY = redAbove ? 40 : 24;
    const int clearY = redAbove ? 24 : 40;

    struct Case
    {
        const char* what;
        Rgba mask;
        Color colour;
        Rgba inside;
    };
    const Case cases[] = {
        {"opaque mask", {0, 0, 255, 255}, Color::White, {0, 0, 255, 255}},
        {"half-clear mask", {0, 0, 255, 128}, Color::White, {127, 0, 128, 255}},
        {"clear mask", {0, 255, 0, 0}, Color::White, {255, 0, 0, 255}},
        {"half-clear colour", {0, 0, 255, 255}, Color(255, 255, 255, 128), {0, 0, 128, 255}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        clear();
        // A blend state of the caller's, put back afterwards.
        GraphicsGL::setAlphaBlending(true, GL_ONE, GL_ONE);
        drawMasked(&sprite, mTextures.solid(c.mask), Kestovar::Rect(0.0f, 0.0f, 1.0f, 1.0f), c.colour);
        const PixelImage image = readSurface();
        EXPECT_TRUE(near(image.at(32, solidY), c.inside, 2)) << image.at(32, solidY);
        EXPECT_EQ(image.at(32, clearY), kBlack);
        EXPECT_EQ(image.at(4, 4), kBlack);
        EXPECT_EQ(GraphicsGL::getState().blendSource, GLenum(GL_ONE));
        EXPECT_EQ(GraphicsGL::getState().blendDestination, GLenum(GL_ONE));
        EXPECT_TRUE(GraphicsGL::getState().blending);
        expectStateAgreesWithCache();
    }
}

TEST_F(DrawHelpersTest, TheMaskWindowMovesWithItsRectangle)
{
    const SharedPtr<Texture> opaque = mTextures.solid({255, 255, 255, 255});
    Kestovar::Sprite sprite("duck", opaque, Vector2(32.0f, 32.0f), Vector2(32.0f, 32.0f), 0.0f, "IDLE", 0);
    // The mask: its image's top half green, bottom half blue. Laid over the
    // whole frame, the frame shows it as the sprite shows its own image.
    const SharedPtr<Texture> mask = halves({0, 255, 0, 255}, {0, 0, 255, 255});
    Kestovar::Sprite reference("mask", mask, Vector2(32.0f, 32.0f), Vector2(32.0f, 32.0f), 0.0f, "IDLE", 0);
    Kestovar::SpriteBatch batch;
    GraphicsGL::setAlphaBlending(true, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    batch.start(Kestovar::SpriteBatch::BATCH_MODE_OPTIMAL_LAYERED);
    reference.draw(&batch);
    batch.flush();
    const PixelImage expected = readSurface();

    clear();
    drawMasked(&sprite, mask, Kestovar::Rect(0.0f, 0.0f, 1.0f, 1.0f), Color::White);
    const PixelImage whole = readSurface();
    for (int y = 17; y < 48; y += 2)
    {
        EXPECT_EQ(whole.at(32, y), expected.at(32, y)) << y;
    }

    // A quarter further down the mask: the green half covers a quarter of
    // the frame, the blue one the next half, and the edge's blue (clamped)
    // the last quarter.
    clear();
    drawMasked(&sprite, mask, Kestovar::Rect(0.0f, 0.25f, 1.0f, 1.0f), Color::White);
    const PixelImage shifted = readSurface();
    const bool greenAbove = expected.at(32, 40).g == 255;
    int green = 0;
    int blue = 0;
    for (int y = 16; y < 48; ++y)
    {
        const Rgba p = shifted.at(32, y);
        green += p.g == 255 && p.r == 0 && p.b == 0 ? 1 : 0;
        blue += p.b == 255 && p.r == 0 && p.g == 0 ? 1 : 0;
    }
    EXPECT_EQ(green, 8);
    EXPECT_EQ(blue, 24);
    EXPECT_EQ(shifted.at(32, greenAbove ? 46 : 17).g, 255);
}

TEST_F(DrawHelpersTest, TheShockwaveGrowsToItsRadiusThenNarrowsToNothing)
{
    const Vector2 centre(32.0f, 32.0f);
    const Color white = Color::White;
    GraphicsGL::setAlphaBlending(true, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    const auto ringAt = [&](float progress, float r) {
        clear();
        drawShockwave(centre, progress, white, 20.0f, 4.0f, 64, false, 0.0f, 10, 7.5f);
        const PixelImage image = readSurface();
        return image.at(int(32.0f + r), 32);
    };
    struct Case
    {
        float progress;
        float r;
        bool lit;
    };
    // Outer edge progress x 24 (at most 20), inner edge 4 inside it.
    const Case cases[] = {
        {0.0f, 0.5f, false}, {0.5f, 10.0f, true},  {0.5f, 6.5f, false},  {0.5f, 13.5f, false},
        {0.9f, 18.5f, true}, {0.9f, 16.5f, false}, {0.9f, 21.0f, false}, {1.0f, 19.5f, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << c.progress << " at " << c.r);
        const Rgba lit{255, 255, 255, 255};
        EXPECT_EQ(ringAt(c.progress, c.r) == lit, c.lit);
    }
    clear();
    drawShockwave(centre, 1.0f, white, 20.0f, 4.0f, 64, false, 0.0f, 10, 7.5f);
    EXPECT_EQ(readSurface().count(kBlack), kSide * kSide);
}

TEST_F(DrawHelpersTest, ASoftShockwaveFadesInwardsAndTheWobbleRipplesBothEdges)
{
    const Vector2 centre(32.0f, 32.0f);
    GraphicsGL::setAlphaBlending(true, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    drawShockwave(centre, 0.5f, Color::White, 40.0f, 16.0f, 64, true, 0.0f, 10, 7.5f);
    const PixelImage soft = readSurface();
    // Outer edge 28, inner 12: bright outside, dark inside.
    EXPECT_GT(soft.at(32 + 26, 32).r, soft.at(32 + 20, 32).r + 40);
    EXPECT_GT(soft.at(32 + 20, 32).r, soft.at(32 + 14, 32).r + 40);
    EXPECT_EQ(soft.at(32 + 4, 32), kBlack);

    GLDrawRecorder::start();
    drawShockwave(centre, 0.5f, Color::White, 20.0f, 4.0f, 32, true, 2.0f, 10, 7.5f);
    GLDrawRecorder::stop();
    ASSERT_EQ(GLDrawRecorder::draws().size(), 1u);
    const auto& v = GLDrawRecorder::draws()[0].vertices;
    ASSERT_EQ(v.size(), 66u);
    for (int i = 0; i <= 32; ++i)
    {
        const float a = 6.2831853f * float(i) / 32.0f;
        const float o = 2.0f * std::cos(0.5f * 7.5f + 10.0f * a);
        const float outer = std::min(20.0f, 0.5f * 26.0f + o);
        const float inner = 0.5f * 26.0f - 4.0f + o;
        EXPECT_NEAR(v[size_t(2 * i)].x, 32.0f + outer * std::cos(a), 1e-3f) << i;
        EXPECT_NEAR(v[size_t(2 * i)].y, 32.0f + outer * std::sin(a), 1e-3f) << i;
        EXPECT_NEAR(v[size_t(2 * i + 1)].x, 32.0f + inner * std::cos(a), 1e-3f) << i;
        EXPECT_EQ(v[size_t(2 * i + 1)].a, 0) << i;
        EXPECT_EQ(v[size_t(2 * i)].a, 255) << i;
    }
}

TEST_F(DrawHelpersTest, TheMiddleGradientIsClearAtZeroAndColouredAtBothSides)
{
    // A level-wide rectangle centred on the origin, seen through a view
    // centred there too.
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrthof(-32.0f, 32.0f, -32.0f, 32.0f, -1.0f, 1.0f);
    glMatrixMode(GL_MODELVIEW);
    GraphicsGL::setAlphaBlending(true, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    GLDrawRecorder::start();
    drawMiddleGradient(nullptr, Vector2(0.0f, 0.0f), Vector2(64.0f, 40.0f), Color(255, 0, 0, 255));
    GLDrawRecorder::stop();
    const PixelImage image = readSurface();
    EXPECT_EQ(image.at(32, 32).r, 0);
    // The colour's share f falls linearly to the middle; blended by its
    // alpha the red is 255 f^2.
    EXPECT_GT(image.at(0, 32).r, 240);
    EXPECT_GT(image.at(63, 32).r, 240);
    EXPECT_NEAR(image.at(16, 32).r, 60, 6);
    EXPECT_EQ(image.at(32, 60), kBlack); // above the rectangle

    // The clear pair stands at x = 0 wherever the rectangle is.
    clear();
    GLDrawRecorder::start();
    drawMiddleGradient(nullptr, Vector2(20.0f, 5.0f), Vector2(20.0f, 10.0f), Color(255, 0, 0, 255));
    GLDrawRecorder::stop();
    const auto& v = GLDrawRecorder::draws()[0].vertices;
    ASSERT_EQ(v.size(), 6u);
    const float expected[6][3] = {{10, 0, 255}, {10, 10, 255}, {0, 0, 0}, {0, 10, 0}, {30, 0, 255}, {30, 10, 255}};
    for (size_t i = 0; i < 6; ++i)
    {
        EXPECT_FLOAT_EQ(v[i].x, expected[i][0]) << i;
        EXPECT_FLOAT_EQ(v[i].y, expected[i][1]) << i;
        EXPECT_EQ(v[i].a, expected[i][2]) << i;
    }
}

} // namespace

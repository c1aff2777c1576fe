// The shower curtain: its point grid and vertex count, the pinned row, links
// that resist stretching only, lighting by stretch, the finger's push, and
// the cloth on screen (headless read-back in screen coordinates, y down).

#include "Drawing/ShowerCurtain.h"

#include "DrawTestSupport.h"

#include "support/engine/GLDrawRecorder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace DrawTest;
using Kestovar::Testing::GLDrawRecorder;

namespace
{

class ShowerCurtainTest : public UnitResolutionTest
{
protected:
    // The main menu's curtain on a 320 x 480 screen.
    void initMenuCurtain(ShowerCurtain& curtain, float xSpacing = 1.0f)
    {
        curtain.init(1.4f * 320.0f, 1.2f * 480.0f, 9, 12, Vector2(-64.0f, -50.0f), 1.0f, xSpacing);
    }
};

TEST_F(ShowerCurtainTest, InitLaysOutTheGridRowByRow)
{
    Kestovar::ScreenCoord::sResConvert = Vector2(2.0f, 1.5f);
    ShowerCurtain curtain;
    initMenuCurtain(curtain);
    EXPECT_EQ(curtain.mPointColumns, 10);
    EXPECT_EQ(curtain.mPointRows, 13);
    EXPECT_EQ(curtain.mParticles.mLiveCount, 130);
    EXPECT_EQ(curtain.mVertexCount, 264);
    EXPECT_FLOAT_EQ(curtain.mCellWidth, 448.0f / 9.0f);
    EXPECT_FLOAT_EQ(curtain.mCellHeight, 576.0f / 12.0f);
    EXPECT_FLOAT_EQ(curtain.mGravity, 1200.0f * 1.5f);
    for (int r = 0; r < 13; ++r)
    {
        for (int c = 0; c < 10; ++c)
        {
            const Kestovar::Particle& p = curtain.mParticles.mParticles[size_t(c + r * 10)];
            EXPECT_FLOAT_EQ(p.position.x, -64.0f + float(c) * curtain.mCellWidth);
            EXPECT_FLOAT_EQ(p.position.y, -50.0f + float(r) * curtain.mCellHeight);
            EXPECT_FLOAT_EQ(p.mass, r == 0 ? 0.0f : 1.0f);
        }
    }
}

TEST_F(ShowerCurtainTest, ThePinnedRowNeverMovesAndTheClothHangsWithoutStretchingFar)
{
    ShowerCurtain curtain;
    initMenuCurtain(curtain);
    std::vector<Vector2> top;
    for (int c = 0; c < 10; ++c)
    {
        top.push_back(curtain.pointPosition(c, 0));
    }
    for (int i = 0; i < 120; ++i)
    {
        curtain.update(1.0f / 30.0f);
    }
    for (int c = 0; c < 10; ++c)
    {
        EXPECT_EQ(curtain.pointPosition(c, 0), top[size_t(c)]) << c;
    }
    for (int r = 0; r + 1 < 13; ++r)
    {
        for (int c = 0; c < 10; ++c)
        {
            const float length = distance(curtain.pointPosition(c, r), curtain.pointPosition(c, r + 1));
            EXPECT_LT(length, 1.3f * curtain.mCellHeight) << c << ", " << r;
        }
    }
    EXPECT_GT(curtain.pointPosition(5, 12).y, -50.0f + 576.0f);
}

TEST_F(ShowerCurtainTest, SqueezingTheTopRowGivesItNoSpeedAndTheRestFollows)
{
    ShowerCurtain curtain;
    initMenuCurtain(curtain);
    curtain.setTopLeftPosition(Vector2(-64.0f, -50.0f), 0.1f);
    for (int c = 0; c < 10; ++c)
    {
        const Kestovar::Particle& p = curtain.mParticles.mParticles[size_t(c)];
        EXPECT_FLOAT_EQ(p.position.x, -64.0f + float(c) * curtain.mCellWidth * 0.1f);
        EXPECT_EQ(p.position, p.previousPosition);
    }
    // The rows below follow over the next updates and bunch up.
    for (int i = 0; i < 90; ++i)
    {
        curtain.update(1.0f / 30.0f);
    }
    const float bottomWidth = curtain.pointPosition(9, 12).x - curtain.pointPosition(0, 12).x;
    EXPECT_LT(bottomWidth, 0.5f * curtain.mWidth);
}

TEST_F(ShowerCurtainTest, LinksShorterThanTheirRestLengthAreLeftAlone)
{
    ShowerCurtain curtain;
    initMenuCurtain(curtain);
    // The whole cloth at half its size: every link is compressed.
    curtain.setTopLeftPosition(Vector2(-64.0f, -50.0f), 0.5f);
    for (int r = 1; r < 13; ++r)
    {
        for (int c = 0; c < 10; ++c)
        {
            curtain.pointPosition(c, r) =
                Vector2(-64.0f + 0.5f * float(c) * curtain.mCellWidth, -50.0f + 0.5f * float(r) * curtain.mCellHeight);
        }
    }
    std::vector<Vector2> before;
    for (const Kestovar::Particle& p : curtain.mParticles.mParticles)
    {
        before.push_back(p.position);
    }
    curtain.mGravity = 0.0f;
    curtain._applySpringForces();
    for (size_t i = 0; i < before.size(); ++i)
    {
        EXPECT_EQ(curtain.mParticles.mParticles[i].position, before[i]) << i;
    }
}

TEST_F(ShowerCurtainTest, StretchedLinksArePulledTogether)
{
    ShowerCurtain curtain;
    curtain.init(4.0f, 4.0f, 2, 2, Vector2(0.0f, 0.0f), 1.0f, 1.0f);
    curtain.mGravity = 0.0f;
    curtain.mConstraintIterations = 1;
    // Pull the bottom middle point down by one cell height: its link above
    // is 4 long for a rest length of 2.
    curtain.pointPosition(1, 2) = Vector2(2.0f, 6.0f);
    const auto longestVertical = [&] {
        float longest = 0.0f;
        for (int r = 0; r < 2; ++r)
        {
            for (int c = 0; c < 3; ++c)
            {
                longest = std::max(longest, distance(curtain.pointPosition(c, r), curtain.pointPosition(c, r + 1)));
            }
        }
        return longest;
    };
    EXPECT_FLOAT_EQ(longestVertical(), 4.0f);
    curtain._applySpringForces();
    EXPECT_LT(longestVertical(), 3.2f);
    EXPECT_LT(curtain.pointPosition(1, 2).y, 5.2f);
    for (int c = 0; c < 3; ++c)
    {
        EXPECT_EQ(curtain.pointPosition(c, 0), Vector2(2.0f * float(c), 0.0f));
    }
}

TEST_F(ShowerCurtainTest, LightingDarkensSlackCellsAndCountsMissingNeighboursAsLit)
{
    ShowerCurtain curtain;
    curtain.init(4.0f, 4.0f, 2, 2, Vector2(0.0f, 0.0f), 1.0f, 1.0f);
    // At rest every link has its rest length: fully lit.
    for (int r = 0; r < 3; ++r)
    {
        for (int c = 0; c < 3; ++c)
        {
            EXPECT_EQ(curtain._getLightingForVert(c, r), Color(255, 255, 255, 255)) << c << ", " << r;
        }
    }
    // Squeeze the middle row to half its width: its horizontal terms are
    // 0.5 -> 0.6, the vertical ones about 1.
    for (int c = 0; c < 3; ++c)
    {
        curtain.pointPosition(c, 1) = Vector2(1.0f + float(c), 2.0f);
    }
    const auto b = [](float v) { return Color(v, v, v, 1.0f); };
    const float side = std::min(1.0f, std::sqrt(1.0f + 4.0f) / 2.0f); // diagonal-ish vertical link
    EXPECT_EQ(curtain._getLightingForVert(1, 1), b((0.6f + 0.6f + 1.0f + 1.0f) / 4.0f));
    EXPECT_EQ(curtain._getLightingForVert(0, 1), b((0.6f + 1.0f + side + side) / 4.0f));
    // A corner has two missing neighbours.
    EXPECT_EQ(curtain._getLightingForVert(0, 0), b((1.0f + 1.0f + 1.0f + side) / 4.0f));
}

TEST_F(ShowerCurtainTest, AFingerPushesNearbyPointsBelowTheTopRowByDistance)
{
    ShowerCurtain curtain;
    curtain.init(100.0f, 100.0f, 10, 10, Vector2(0.0f, 0.0f), 1.0f, 1.0f);
    // Reach 0.2 x width = 20; push 0.8 x the finger's motion (10, 0).
    const Vector2 finger(50.0f, 50.0f);
    struct Case
    {
        int c, r;
        float share;
    };
    const Case cases[] = {
        {5, 5, 1.0f}, // at the finger
        {6, 5, 0.5f}, // 10 away: 1 - 0.5
        {7, 5, 0.3f}, // 20 away: at the edge
        {5, 3, 0.3f}, // 20 away
        {6, 6, 0.3f}, // 14.1 away: 1 - 0.707 < 0.3
        {8, 5, 0.0f}, // 30 away
        {5, 0, 0.0f}, // the top row
    };
    curtain.pointPosition(5, 0) = Vector2(50.0f, 45.0f); // the top row near the finger
    curtain.mParticles.mParticles[5].previousPosition = Vector2(50.0f, 45.0f);
    curtain.handleTouchMoved(finger, finger - Vector2(10.0f, 0.0f));
    for (const Case& k : cases)
    {
        const Kestovar::Particle& p = curtain.mParticles.mParticles[size_t(k.c + k.r * 11)];
        EXPECT_NEAR(p.position.x - p.previousPosition.x, 8.0f * k.share, 1e-4f) << k.c << ", " << k.r;
        EXPECT_EQ(p.position.y, p.previousPosition.y);
    }
}

class ShowerCurtainDrawTest : public Kestovar::Testing::HeadlessGLTest
{
protected:
    ShowerCurtainDrawTest() : HeadlessGLTest(64, 64) {}
    void TearDown() override
    {
        mTextures.clear();
        HeadlessGLTest::TearDown();
    }
    TestTextures mTextures;
};

TEST_F(ShowerCurtainDrawTest, TheClothIsOneStripLitByItsStretch)
{
    GraphicsGL::resetState();
    GraphicsGL::setViewport(0, 0, 64, 64);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrthof(0.0f, 64.0f, 64.0f, 0.0f, -1.0f, 1.0f); // screen coordinates, y down
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);

    ShowerCurtain curtain;
    curtain.init(32.0f, 48.0f, 4, 6, Vector2(16.0f, 8.0f), 1.0f, 1.0f);
    curtain.setTexture(mTextures.solid({200, 100, 50, 255}));
    GLDrawRecorder::start();
    curtain.draw(nullptr);
    GLDrawRecorder::stop();
    const PixelImage image = readSurface();

    ASSERT_EQ(GLDrawRecorder::draws().size(), 1u);
    const auto& draw = GLDrawRecorder::draws()[0];
    EXPECT_EQ(draw.mode, GLenum(GL_TRIANGLE_STRIP));
    ASSERT_EQ(draw.vertices.size(), 72u); // (2 x 5 + 2) x 6
    // The first strip: (0, 0) twice, then pairs down the columns, (4, 1) twice;
    // u repeats the texture ten times across.
    EXPECT_EQ(draw.vertices[0].x, draw.vertices[1].x);
    EXPECT_FLOAT_EQ(draw.vertices[0].y, 8.0f);
    EXPECT_FLOAT_EQ(draw.vertices[2].y, 16.0f);
    EXPECT_FLOAT_EQ(draw.vertices[10].u, 10.0f);
    EXPECT_FLOAT_EQ(draw.vertices[10].v, 1.0f / 6.0f);
    EXPECT_EQ(draw.vertices[11].x, draw.vertices[10].x);
    EXPECT_EQ(draw.vertices[0].r, 255);

    EXPECT_EQ(image.atFromTop(32, 30), (Rgba{200, 100, 50, 255}));
    EXPECT_EQ(image.atFromTop(8, 30), (Rgba{0, 0, 0, 255}));
    EXPECT_EQ(image.atFromTop(32, 60), (Rgba{0, 0, 0, 255}));
    // The client arrays are off again, as the cache knows.
    EXPECT_FALSE(glIsEnabled(GL_VERTEX_ARRAY));
    EXPECT_FALSE(GraphicsGL::getState().vertexArray);
    expectStateAgreesWithCache();
}

} // namespace

// The seaweed strand: its chain and vertex count, the pinned base, the sway
// force, the two-sided links, the finger's push by height, and the ribbon on
// screen (headless read-back in screen coordinates, y down).

#include "Drawing/SeaweedStrand.h"

#include "DrawTestSupport.h"

#include "support/engine/GLDrawRecorder.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace DrawTest;
using Kestovar::Testing::GLDrawRecorder;

namespace
{

using SeaweedStrandTest = UnitResolutionTest;

TEST_F(SeaweedStrandTest, InitStandsTheChainUpFromItsBase)
{
    Kestovar::ScreenCoord::sResConvert = Vector2(1.0f, 2.0f);
    SeaweedStrand strand;
    strand.init(8.0f, 50.0f, 5, Vector2(100.0f, 200.0f), 4.0f, 0.5f);
    EXPECT_EQ(strand.mParticles.mLiveCount, 6);
    EXPECT_EQ(strand.mVertexCount, 14);
    EXPECT_FLOAT_EQ(strand.mSegmentLength, 10.0f);
    EXPECT_FLOAT_EQ(strand.mGravity, -600.0f);
    EXPECT_FLOAT_EQ(strand.mSwayPhase, 0.5f);
    for (int i = 0; i <= 5; ++i)
    {
        EXPECT_EQ(strand.pointPosition(i), Vector2(100.0f, 200.0f - 10.0f * float(i)));
        EXPECT_FLOAT_EQ(strand.mParticles.mParticles[size_t(i)].mass, i == 0 ? 0.0f : 4.0f);
    }
}

TEST_F(SeaweedStrandTest, TheBaseEndsEachUpdateOnItsPlaceAtRest)
{
    SeaweedStrand strand;
    strand.init(8.0f, 50.0f, 5, Vector2(100.0f, 200.0f), 4.0f, 0.3f);
    for (int i = 0; i < 40; ++i)
    {
        strand.handleTouchMoved(Vector2(100.0f, 195.0f), Vector2(80.0f, 195.0f), 5.0f);
        strand.update(1.0f / 30.0f);
        const Kestovar::Particle& base = strand.mParticles.mParticles[0];
        ASSERT_EQ(base.position, Vector2(100.0f, 200.0f));
        ASSERT_EQ(base.previousPosition, Vector2(100.0f, 200.0f));
    }
    // The strand floats up, each link near its rest length.
    EXPECT_LT(strand.pointPosition(5).y, 200.0f - 30.0f);
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_NEAR(distance(strand.pointPosition(i), strand.pointPosition(i + 1)), 10.0f, 2.0f) << i;
    }
}

TEST_F(SeaweedStrandTest, TheSwayPushesOnlyTheTwoLowestFreePoints)
{
    struct Case
    {
        float phase;
        float dt;
    };
    const Case cases[] = {{0.2f, 0.05f}, {1.0f, 0.1f}, {3.14159265f - 0.05f, 0.05f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.phase);
        SeaweedStrand strand;
        strand.init(8.0f, 50.0f, 5, Vector2(0.0f, 0.0f), 2.0f, c.phase);
        // One sub-step, no gravity, no damping, no links: what moves is the
        // sway force times dt^2 over the mass.
        strand.mIterations = 1;
        strand.mConstraintIterations = 0;
        strand.mGravity = 0.0f;
        strand.mDamping = 1.0f;
        strand.update(c.dt);
        const float s = c.phase + c.dt;
        const float force = 300.0f * std::sin(3.0f * (s + 0.57595867f)) * std::sin(s);
        for (int i = 1; i <= 5; ++i)
        {
            const float expected = i <= 2 ? force / 2.0f * c.dt * c.dt : 0.0f;
            EXPECT_NEAR(strand.pointPosition(i).x, expected, 1e-4f) << i;
        }
    }
}

TEST_F(SeaweedStrandTest, LinksCloseTwoFifthsOfTheirErrorEitherWay)
{
    struct Case
    {
        const char* what;
        float firstLength; // base to point 1; point 1 to point 2 is at rest
    };
    // Rest length 10, stiffness 0.4: the first link moves only point 1, by
    // 0.4 of its error; the second then moves both ends by 0.2 of its own.
    const Case cases[] = {{"stretched", 15.0f}, {"compressed", 5.0f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        SeaweedStrand strand;
        strand.init(8.0f, 20.0f, 2, Vector2(0.0f, 0.0f), 1.0f, 0.0f);
        strand.pointPosition(1) = Vector2(0.0f, -c.firstLength);
        strand.pointPosition(2) = Vector2(0.0f, -c.firstLength - 10.0f);
        strand._applyPositionConstraints();
        EXPECT_NEAR(strand.pointPosition(0).y, 0.0f, 1e-5f);
        // After the first link point 1 sits at 0.6 of the error; the second
        // link (now 10 + 0.4 error long, or short) closes 0.4 of that.
        const float e1 = c.firstLength - 10.0f;
        const float p1 = -(c.firstLength - 0.4f * e1);
        const float e2 = (c.firstLength + 10.0f) - (-p1) - 10.0f;
        EXPECT_NEAR(strand.pointPosition(1).y, p1 - 0.2f * e2, 1e-4f);
        EXPECT_NEAR(strand.pointPosition(2).y, -(c.firstLength + 10.0f) + 0.2f * e2, 1e-4f);
    }
}

TEST_F(SeaweedStrandTest, AFingerBendsPointsNearItMoreTowardsTheTip)
{
    SeaweedStrand strand;
    strand.init(8.0f, 50.0f, 5, Vector2(0.0f, 0.0f), 1.0f, 0.0f);
    // Reach 2 x 10 = 20; push (10, 0) x strength 2 = (20, 0).
    strand.handleTouchMoved(Vector2(0.0f, -30.0f), Vector2(-10.0f, -30.0f), 2.0f);
    struct Case
    {
        int point;
        float share; // distance weight
    };
    // Points at y = -10 i: distances 20, 10, 0, 10, 20 from the finger.
    const Case cases[] = {{1, 0.3f}, {2, 0.5f}, {3, 1.0f}, {4, 0.5f}, {5, 0.3f}};
    for (const Case& c : cases)
    {
        const Kestovar::Particle& p = strand.mParticles.mParticles[size_t(c.point)];
        const float height = 0.11f * float(c.point) / 5.0f + 0.01f;
        EXPECT_NEAR(p.position.x - p.previousPosition.x, 20.0f * height * c.share, 1e-4f) << c.point;
    }
    EXPECT_EQ(strand.mParticles.mParticles[0].previousPosition, Vector2(0.0f, 0.0f));

    // A finger farther than two segment lengths from every point moves nothing.
    SeaweedStrand still;
    still.init(8.0f, 50.0f, 5, Vector2(0.0f, 0.0f), 1.0f, 0.0f);
    still.handleTouchMoved(Vector2(25.0f, -30.0f), Vector2(0.0f, -30.0f), 2.0f);
    for (const Kestovar::Particle& p : still.mParticles.mParticles)
    {
        EXPECT_EQ(p.position, p.previousPosition);
    }
}

class SeaweedStrandDrawTest : public Kestovar::Testing::HeadlessGLTest
{
protected:
    SeaweedStrandDrawTest() : HeadlessGLTest(64, 64) {}
    void TearDown() override
    {
        mTextures.clear();
        HeadlessGLTest::TearDown();
    }
    TestTextures mTextures;
};

TEST_F(SeaweedStrandDrawTest, TheRibbonRunsAlongTheChainAtItsWidth)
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

    SeaweedStrand strand;
    strand.init(8.0f, 40.0f, 5, Vector2(32.0f, 56.0f), 1.0f, 0.0f);
    strand.setTexture(mTextures.solid({20, 200, 60, 255}));
    GLDrawRecorder::start();
    strand.draw(nullptr);
    GLDrawRecorder::stop();
    const PixelImage image = readSurface();

    ASSERT_EQ(GLDrawRecorder::draws().size(), 1u);
    const auto& v = GLDrawRecorder::draws()[0].vertices;
    ASSERT_EQ(v.size(), 14u);
    // Left vertex of the base twice, then left/right pairs up the chain, the
    // tip's right vertex twice; the base shows the texture's bottom (v = 1).
    EXPECT_EQ(v[0].x, v[1].x);
    EXPECT_EQ(v[12].x, v[13].x);
    for (int j = 0; j <= 5; ++j)
    {
        const auto& left = v[size_t(1 + 2 * j)];
        const auto& right = v[size_t(2 + 2 * j)];
        EXPECT_FLOAT_EQ(std::fabs(right.x - left.x), 8.0f) << j;
        EXPECT_FLOAT_EQ(left.y, 56.0f - 8.0f * float(j)) << j;
        EXPECT_FLOAT_EQ(left.u, 0.0f);
        EXPECT_FLOAT_EQ(right.u, 1.0f);
        EXPECT_FLOAT_EQ(left.v, 1.0f - float(j) / 5.0f) << j;
    }

    EXPECT_EQ(image.atFromTop(32, 40), (Rgba{20, 200, 60, 255}));
    EXPECT_EQ(image.atFromTop(32, 10), (Rgba{0, 0, 0, 255}));
    EXPECT_EQ(image.atFromTop(40, 40), (Rgba{0, 0, 0, 255}));
    expectStateAgreesWithCache();
}

} // namespace

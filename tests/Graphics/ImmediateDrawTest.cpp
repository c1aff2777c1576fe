/*
 * Draws circle segments and quads through CircleHelper and QuadHelper on a small offscreen surface
 * and checks the pixels read back. The fixture sets a projection of one unit per pixel, so
 * expected pixels follow directly from the positions passed in. Tests that draw several shapes
 * clear the surface in between, so that an earlier shape cannot pass for a later one. Some checks
 * also read the helpers' vertex and texture coordinate arrays, which keep their content after the
 * draw.
 */
#include "Graphics/CircleHelper.h"
#include "Graphics/GraphicsGL.h"
#include "Graphics/QuadHelper.h"

#include "support/host/HeadlessGLTest.h"

#include <cmath>
#include <vector>

using namespace Kestovar;
using Kestovar::Testing::Rgba;

namespace
{

// 64 x 64 surface, y-up projection of one unit per pixel.
class ImmediateDrawTest : public Testing::HeadlessGLTest
{
protected:
    ImmediateDrawTest() : HeadlessGLTest(64, 64) {}

    void SetUp() override
    {
        HeadlessGLTest::SetUp();
        // A failed base SetUp returns here like any other call, and the GL calls below need its
        // context.
        if (HasFatalFailure())
        {
            return;
        }
        GraphicsGL::resetState();
        GraphicsGL::setViewport(0, 0, 64, 64);
        // Source times one plus destination times zero overwrites the pixel, alpha included, so
        // the tests can compare colours exactly.
        GraphicsGL::setAlphaBlending(true, GL_ONE, GL_ZERO);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrthof(0, 64, 0, 64, -1, 1);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        // Transparent black differs from anything drawn here, so untouched pixels can be
        // recognised by isClear.
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
    }

    static bool isRed(const Rgba& p) { return p == Rgba{255, 0, 0, 255}; }
    static bool isClear(const Rgba& p) { return p == Rgba{0, 0, 0, 0}; }
};

struct Probe
{
    float degrees; // direction measured from +y, turning toward -x
    bool covered;
};

struct SliceCase
{
    const char* what;
    float sweep;
    bool upright;
    float angle;
    std::vector<Probe> probes;
};

// An upright segment starts at +y and turns toward -x, and the angle is added to that. Without
// upright it is mirrored top to bottom: a quarter covering 0 to 90 degrees then covers 180 back to
// 90, so the probe at 135 is inside and the one at 45 is not. Sweeps above 360 draw the whole
// disc; zero, negative and not-a-number sweeps draw nothing.
TEST_F(ImmediateDrawTest, CircleSegmentsCoverTheirSweep)
{
    const SliceCase cases[] = {
        {"quarter", 90, true, 0, {{45, true}, {-45, false}, {135, false}, {225, false}}},
        {"quarter mirrored", 90, false, 0, {{135, true}, {45, false}, {-45, false}, {225, false}}},
        {"partial last segment", 100, true, 0, {{95, true}, {110, false}, {5, true}}},
        {"rotated quarter", 90, true, 90, {{135, true}, {45, false}}},
        {"full disc", 360, true, 0, {{45, true}, {135, true}, {225, true}, {315, true}}},
        {"more than a turn draws the disc", 720, true, 0, {{45, true}, {135, true}, {225, true}, {315, true}}},
        {"empty", 0, true, 0, {{10, false}, {45, false}, {300, false}}},
        {"negative sweep draws nothing", -100, true, 0, {{10, false}, {-45, false}, {300, false}}},
        {"not a number draws nothing", std::nanf(""), true, 0, {{10, false}, {200, false}}},
    };
    for (const SliceCase& c : cases)
    {
        glClear(GL_COLOR_BUFFER_BIT);
        CircleHelper::drawFilledCircleSegment(Vector2(32, 32), c.angle, 20, c.sweep, c.upright, Color::Red);
        Testing::PixelImage image = readSurface();
        for (const Probe& p : c.probes)
        {
            // Probes sit 12 pixels from the centre, well inside the radius of 20, so only the
            // direction decides. At 45 degrees the offset is 8.49 both ways, which gives pixel
            // (24, 40).
            const float rad = p.degrees * 3.14159265f / 180.0f;
            const int x = int(std::lround(32 - std::sin(rad) * 12));
            const int y = int(std::lround(32 + std::cos(rad) * 12));
            EXPECT_EQ(isRed(image.at(x, y)), p.covered) << c.what << " at " << p.degrees << " degrees";
        }
        // This corner is about 42 pixels from the centre, outside any segment of radius 20.
        EXPECT_TRUE(isClear(image.at(2, 2))) << c.what;
    }
    // The helper leaves the arrays it enabled disabled again.
    EXPECT_FALSE(glIsEnabled(GL_VERTEX_ARRAY));
    EXPECT_FALSE(glIsEnabled(GL_COLOR_ARRAY));
}

// A turn has 32 triangles of 360 / 32 = 11.25 degrees with three vertices each, so 8 * 3 + 2 is
// the last vertex of the ninth. Eight whole triangles reach 90 degrees, and the ninth would end at
// 101.25 but is cut to 100.
TEST_F(ImmediateDrawTest, CircleSegmentCountsFollowTheSweep)
{
    // The last drawn triangle ends at the sweep: for 100 degrees the ninth
    // triangle's last vertex sits at 100 degrees; for 90 the ninth is empty.
    CircleHelper::drawFilledCircleSegment(Vector2(32, 32), 0, 20, 100, true, Color::Red);
    const float r100 = 100.0f * 3.14159265f / 180.0f;
    // The vertices lie on a circle of radius 1 around the origin, whatever centre and radius were
    // passed in.
    EXPECT_NEAR(CircleHelper::mVerts[8 * 3 + 2].x, -std::sin(r100), 1e-5f);
    EXPECT_NEAR(CircleHelper::mVerts[8 * 3 + 2].y, std::cos(r100), 1e-5f);
    CircleHelper::drawFilledCircleSegment(Vector2(32, 32), 0, 20, 90, true, Color::Red);
    // At exactly 90 degrees nothing is left for the ninth triangle: its last two vertices meet and
    // it covers no area.
    EXPECT_NEAR(CircleHelper::mVerts[8 * 3 + 2].x, CircleHelper::mVerts[8 * 3 + 1].x, 1e-5f);
    EXPECT_NEAR(CircleHelper::mVerts[8 * 3 + 2].y, CircleHelper::mVerts[8 * 3 + 1].y, 1e-5f);
    // A full turn leaves every segment whole.
    CircleHelper::drawFilledCircleSegment(Vector2(32, 32), 0, 20, 720, true, Color::Red);
    // Index 31 is the last triangle. The sweep of 720 is held to one turn, so it ends where the
    // circle began, at (0, 1).
    EXPECT_NEAR(CircleHelper::mVerts[31 * 3 + 2].x, 0.0f, 1e-5f);
    EXPECT_NEAR(CircleHelper::mVerts[31 * 3 + 2].y, 1.0f, 1e-5f);
}

// The quad is 20 x 10 around (32, 32), so it covers x 22 to 42 and y 27 to 37. Turned by 90
// degrees the two ranges change places, which makes (32, 40) covered and (40, 32) empty.
TEST_F(ImmediateDrawTest, ColouredQuadIsPlacedByPositionAngleAndSize)
{
    struct
    {
        const char* what;
        float angle;
        int x, y;
        bool covered;
    } cases[] = {{"centre", 0, 32, 32, true},
                 {"along the width", 0, 40, 32, true},
                 {"beyond the height", 0, 32, 40, false},
                 {"turned: along the height", 90, 32, 40, true},
                 {"turned: beyond the width", 90, 40, 32, false}};
    for (const auto& c : cases)
    {
        glClear(GL_COLOR_BUFFER_BIT);
        QuadHelper::drawQuadColored(Vector2(32, 32), c.angle, Vector2(20, 10), Color::Red);
        EXPECT_EQ(isRed(readSurface().at(c.x, c.y)), c.covered) << c.what;
    }
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
}

TEST_F(ImmediateDrawTest, TexturedQuadShowsTheFirstRowAtTheTop)
{
    // 2 x 2 texture: first row red, second row blue.
    const uint8_t pixels[] = {255, 0, 0, 255, 255, 0, 0, 255, 0, 0, 255, 255, 0, 0, 255, 255};
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    // The default filter needs mipmaps, and only level 0 is uploaded, so GL would treat the
    // texture as incomplete. Nearest also keeps the two rows from blending.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 2, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    // The texture was bound with plain GL calls, so the record has to be reset before the helper
    // relies on it.
    GraphicsGL::resetTextureBindings();

    QuadHelper::drawQuad(texture, Vector2(32, 32), 0, Vector2(32, 32), Rect::UnitRect, Color::White);
    Testing::PixelImage image = readSurface();
    // The quad covers 16 to 48 in both directions, so y 44 lies in its upper half, y 20 in its
    // lower half and y 60 above it.
    EXPECT_EQ(image.at(32, 44), (Rgba{255, 0, 0, 255})); // upper half in y-up
    EXPECT_EQ(image.at(32, 20), (Rgba{0, 0, 255, 255})); // lower half
    EXPECT_EQ(image.at(32, 60), (Rgba{0, 0, 0, 0}));     // outside
    // The first uploaded row has v 0 but belongs at the top of a y-up picture, so the first vertex
    // gets v 1 and the last v 0.
    EXPECT_EQ(QuadHelper::mCustomTexCoords[0], Vector2(0, 1));
    EXPECT_EQ(QuadHelper::mCustomTexCoords[3], Vector2(1, 0));

    // The vertex colour multiplies the texture.
    glClear(GL_COLOR_BUFFER_BIT);
    // A height of 0.5 takes only the red first row, so the quad's centre is no longer the border
    // between the rows. Red times red stays full red.
    QuadHelper::drawQuad(texture, Vector2(32, 32), 0, Vector2(32, 32), Rect(0, 0, 1, 0.5f), Color(255, 0, 0, 255));
    EXPECT_EQ(readSurface().at(32, 32), (Rgba{255, 0, 0, 255}));
    glDeleteTextures(1, &texture);
}

} // namespace

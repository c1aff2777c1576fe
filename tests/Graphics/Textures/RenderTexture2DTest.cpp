/*
 * Renders into off-screen targets on a headless 64 x 64 GL surface, then checks pixels, the
 * GraphicsGL state record and the state GL itself reports. The usual path is to create a target,
 * bind it, set its viewport, load a projection and draw. Pixels of the target are read while it is
 * still bound, and pixels of the screen after unbind. Further tests check that unbind puts back
 * the earlier target, viewport and matrices, and that unusable or destroyed targets leave
 * framebuffer 0 in place.
 */
#include "Graphics/Textures/RenderTexture2D.h"
#include "Graphics/GraphicsGL.h"
#include "Graphics/QuadHelper.h"

#include "GLExtensions.h"
#include "support/host/HeadlessGLTest.h"

#include <array>
#include <cstring>

using namespace Kestovar;
using namespace Kestovar::Testing;

namespace
{

class RenderTexture2DTest : public HeadlessGLTest
{
protected:
    RenderTexture2DTest() : HeadlessGLTest(64, 64) {}

    void SetUp() override
    {
        HeadlessGLTest::SetUp();
        // A fatal assertion in the base SetUp only leaves that function, so without this check the
        // GL calls below would still run.
        if (HasFatalFailure())
        {
            return;
        }
        GraphicsGL::resetState();
        GraphicsGL::setViewport(0, 0, 64, 64);
        // GL_ONE, GL_ZERO writes source colour and alpha unchanged, so the tests can compare exact
        // pixels, alpha 0 included.
        GraphicsGL::setAlphaBlending(true, GL_ONE, GL_ZERO);
        // The screen starts with alpha 255 and a new render target with alpha 0, which lets a
        // pixel check tell the two apart.
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    }

    // The cast is unchecked, so pass only textures made by createRenderTexture2D. The result does
    // not own the texture, and `t` must outlive it.
    static RenderTexture2D* asRender(const SharedPtr<Texture>& t) { return static_cast<RenderTexture2D*>(t.get()); }

    // Maps one unit to one pixel with y = 0 at the bottom. It overwrites both matrices and leaves
    // GL_MODELVIEW as the current mode, so a glTranslatef after it moves the model-view matrix.
    static void yUpProjection(float width, float height)
    {
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrthof(0, width, 0, height, -1, 1);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
    }

    // Takes the query names, such as GL_MODELVIEW_MATRIX, and not the mode names that glMatrixMode
    // takes.
    static std::array<GLfloat, 16> matrix(GLenum which)
    {
        std::array<GLfloat, 16> m{};
        glGetFloatv(which, m.data());
        return m;
    }
};

TEST_F(RenderTexture2DTest, SizesAndCoordinates)
{
    SharedPtr<Texture> t = createRenderTexture2D(480, 320, RenderTexture2D::BufferFormatRGBA8888);
    RenderTexture2D* rt = asRender(t);
    EXPECT_EQ(t->getType(), TextureTypeRenderTexture2D);
    EXPECT_EQ(t->getFileName(), "Render_To_Texture2D");
    // 480 and 320 both round up to 512, so the used part ends at 480 / 512 = 0.9375 and 320 / 512
    // = 0.625.
    EXPECT_EQ(t->width_, 512u);
    EXPECT_EQ(t->height_, 512u);
    EXPECT_FLOAT_EQ(t->maxU_, 0.9375f);
    EXPECT_FLOAT_EQ(t->maxV_, 0.625f);
    EXPECT_EQ(t->size_, Vector2(480, 320));
    ASSERT_TRUE(rt->isComplete());
    rt->bind();
    rt->setViewport();
    const GraphicsGL::State& s = GraphicsGL::getState();
    // The viewport covers the requested 480 x 320 and not the padded 512 x 512 block.
    EXPECT_EQ((std::array<int, 4>{s.viewportX, s.viewportY, s.viewportWidth, s.viewportHeight}),
              (std::array<int, 4>{0, 0, 480, 320}));
    // It starts transparent black.
    EXPECT_EQ(readPixels(479, 319, 1, 1).at(0, 0), (Rgba{0, 0, 0, 0}));
    rt->unbind();
}

TEST_F(RenderTexture2DTest, AQuadDrawnIntoItIsReadBack)
{
    // Every format the driver renders into, or its 8-bit fallback.
    for (auto format : {RenderTexture2D::BufferFormatRGBA8888, RenderTexture2D::BufferFormatRGBA4444,
                        RenderTexture2D::BufferFormatRGBA5551, RenderTexture2D::BufferFormatRGB565})
    {
        SharedPtr<Texture> t = createRenderTexture2D(480, 320, format);
        RenderTexture2D* rt = asRender(t);
        ASSERT_TRUE(rt->isComplete()) << format;
        rt->bind();
        rt->setViewport();
        yUpProjection(480, 320);
        // The position is the quad's centre: it covers x 80 to 120 and y 40 to 60, so (100, 70)
        // lies 10 pixels outside. Red uses just the channel values 0 and 255, which 4, 5 and 6-bit
        // channels store without loss.
        QuadHelper::drawQuadColored(Vector2(100, 50), 0, Vector2(40, 20), Color::Red);
        // This read must come before unbind, while the target is still the current framebuffer.
        PixelImage inside = readPixels(0, 0, 480, 320);
        rt->unbind();
        EXPECT_EQ(inside.at(100, 50).r, 255) << format;
        EXPECT_EQ(inside.at(100, 50).g, 0) << format;
        EXPECT_EQ(inside.at(100, 70).r, 0) << format;
        EXPECT_EQ(inside.at(300, 200).r, 0) << format;
        // The screen did not get the quad.
        EXPECT_EQ(readSurface().at(32, 32), (Rgba{0, 0, 0, 255})) << format;
    }
}

TEST_F(RenderTexture2DTest, DrawingTheTextureShowsWhatWasRendered)
{
    SharedPtr<Texture> t = createRenderTexture2D(48, 32, RenderTexture2D::BufferFormatRGBA8888);
    RenderTexture2D* rt = asRender(t);
    rt->bind();
    rt->setViewport();
    yUpProjection(48, 32);
    QuadHelper::drawQuadColored(Vector2(12, 16), 0, Vector2(24, 32), Color::Green); // left half
    rt->unbind();

    // Back on the screen: the texture's own rectangle fills a 48 x 32 quad.
    yUpProjection(64, 64);
    // The Rect takes an origin and a size, hence the subtractions. With 48 padded to 64, the
    // texture rectangle is 0.75 wide, which leaves the padding out of the quad.
    QuadHelper::drawQuad(t->name_, Vector2(24, 16), 0, Vector2(48, 32),
                         Rect(t->minU_, t->minV_, t->maxU_ - t->minU_, t->maxV_ - t->minV_), Color::White);
    PixelImage screen = readSurface();
    EXPECT_EQ(screen.at(6, 16), (Rgba{0, 255, 0, 255}));
    EXPECT_EQ(screen.at(40, 16), (Rgba{0, 0, 0, 0}));   // rendered clear, drawn with GL_ONE, GL_ZERO
    EXPECT_EQ(screen.at(60, 60), (Rgba{0, 0, 0, 255})); // outside the quad
}

TEST_F(RenderTexture2DTest, NestedBindsRestoreTargetsViewportsAndMatrices)
{
    SharedPtr<Texture> a = createRenderTexture2D(32, 32, RenderTexture2D::BufferFormatRGBA8888);
    SharedPtr<Texture> b = createRenderTexture2D(16, 16, RenderTexture2D::BufferFormatRGBA8888);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatef(1, 2, 3);
    yUpProjection(64, 64);
    // Makes the model-view matrix differ from identity, so an unbind that merely loaded identity
    // would fail the comparison below.
    glTranslatef(5, 6, 0);
    const auto modelView = matrix(GL_MODELVIEW_MATRIX);
    const auto projection = matrix(GL_PROJECTION_MATRIX);

    asRender(a)->bind();
    asRender(a)->setViewport();
    yUpProjection(32, 32);
    asRender(b)->bind();
    asRender(b)->setViewport();
    yUpProjection(16, 16);
    EXPECT_EQ(GraphicsGL::getState().framebuffer, int32_t(asRender(b)->framebuffer_));
    asRender(b)->unbind();
    // Targets nest like a stack: unbinding b returns to a, not to the screen, so unbinds must run
    // in the reverse order of the binds.
    EXPECT_EQ(GraphicsGL::getState().framebuffer, int32_t(asRender(a)->framebuffer_));
    EXPECT_EQ(GraphicsGL::getState().viewportWidth, 32);
    asRender(a)->unbind();

    // GL is asked directly as well, since the record could hold the right values while the context
    // does not. The -1 makes a query that writes nothing fail.
    GLint binding = -1;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING_OES, &binding);
    EXPECT_EQ(binding, 0);
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ((std::array<GLint, 4>{viewport[0], viewport[1], viewport[2], viewport[3]}),
              (std::array<GLint, 4>{0, 0, 64, 64}));
    EXPECT_EQ(matrix(GL_MODELVIEW_MATRIX), modelView);
    EXPECT_EQ(matrix(GL_PROJECTION_MATRIX), projection);
    GLint mode = 0;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    // GL_MODELVIEW was current before the first bind, but the mode after unbind is GL_PROJECTION.
    // Code that goes on to change matrices has to set its own mode.
    EXPECT_EQ(mode, GL_PROJECTION);
}

TEST_F(RenderTexture2DTest, AnIncompleteFramebufferIsReportedAndNotUsed)
{
    // A zero-sized colour buffer can never be complete, not even as 8-bit RGBA.
    ::testing::internal::CaptureStderr();
    SharedPtr<Texture> t = createRenderTexture2D(0, 0, RenderTexture2D::BufferFormatRGB565);
    const std::string log = ::testing::internal::GetCapturedStderr();
    RenderTexture2D* rt = asRender(t);
    EXPECT_FALSE(rt->isComplete());
    size_t failures = 0;
    for (size_t at = log.find("failed to make complete framebuffer object"); at != std::string::npos;
         at = log.find("failed to make complete framebuffer object", at + 1))
    {
        ++failures;
    }
    EXPECT_EQ(failures, 2u) << log; // the asked format, then the 8-bit retry
    // Dividing 0 by 0 would give NaN, which compares unequal to 0, so this also checks that the
    // zero size is handled apart.
    EXPECT_EQ(t->maxU_, 0.0f);

    // Binding it leaves the screen the target; unbinding restores the viewport.
    yUpProjection(64, 64);
    rt->bind();
    EXPECT_EQ(GraphicsGL::getState().framebuffer, 0);
    QuadHelper::drawQuadColored(Vector2(32, 32), 0, Vector2(8, 8), Color::Red);
    rt->unbind();
    EXPECT_EQ(GraphicsGL::getState().framebuffer, 0);
    EXPECT_EQ(GraphicsGL::getState().viewportWidth, 64);
}

TEST_F(RenderTexture2DTest, DestroyingTheBoundTargetForgetsIt)
{
    {
        SharedPtr<Texture> t = createRenderTexture2D(8, 8, RenderTexture2D::BufferFormatRGBA8888);
        asRender(t)->bind();
        // Dropped while bound: GL falls back to framebuffer 0, and so does the record.
    }
    // GL may hand out a deleted framebuffer name again, so a stale record could be mistaken for a
    // newer target.
    EXPECT_EQ(GraphicsGL::getState().framebuffer, 0);
    GLint binding = -1;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING_OES, &binding);
    EXPECT_EQ(binding, 0);
}

} // namespace

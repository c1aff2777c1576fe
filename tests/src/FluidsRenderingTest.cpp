// The fluids on screen, read back from a headless GL context, for the memory
// classes of the device table: blobs in their fluid's colour, the alpha
// threshold of the composite, the off-screen targets' sizes and texel
// formats, fading trails, the passes of the three render modes, the
// refraction of the background, and what happens when GL refuses a target,
// a buffer unmap fails or the context is made again.

#include "DrawTestSupport.h"

#include "host/GLExtensions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

using namespace DrawTest;

namespace
{

// The water particle of the map below: cell (9, 15), centre (-0.4, -0.4).
const Vector2 kDrop(-0.4f, -0.4f);
constexpr float kRadius = 2.0f; // size 4: 20 pixels across the middle
const Rgba kWater{40, 252, 255, 255};

class FluidsRenderingTest : public WorldDrawFixture
{
protected:
    // One water particle of size 4, every fluid drawn with `colour`.
    void loadDrop(const SharedPtr<Texture>& colour, float radius = kRadius)
    {
        loadLevel(emptyMap({{{9, 15}, 'w'}}));
        if (HasFatalFailure())
        {
            return;
        }
        setTextures(colour, colour);
        water().mParticles[0].size = Vector2(2.0f * radius, 2.0f * radius);
    }

    void setTextures(const SharedPtr<Texture>& colour, const SharedPtr<Texture>& murk)
    {
        for (Fluid& fluid : fluids().mFluids)
        {
            fluid.mDescription.mColorTexture = colour;
            fluid.mDescription.mMurkTexture = murk;
        }
    }

    Kestovar::FluidParticleSet& water() { return *fluids().mFluids[FT_WATER].mParticles; }

    // The fluids alone, in as many frames as it takes the particles to show.
    PixelImage fluidFrames(int count = 2) { return frames(count, World::DRAW_FLUIDS); }

    // Reads the fluid target's pixel under a world point.
    Rgba targetPixel(const Vector2& point)
    {
        const FluidsRenderer& r = *fluids().mRenderer;
        GraphicsGL::bindFramebuffer(int32_t(r.mFluidFramebuffer));
        const Vector2 c = cameraCentre();
        const Vector2 s = cameraSize();
        const int x = int((point.x - (c.x - s.x / 2)) / s.x * float(r.mFluidTargetSize[0]));
        const int y = int((point.y - (c.y - s.y / 2)) / s.y * float(r.mFluidTargetSize[1]));
        const Rgba pixel = Kestovar::Testing::readPixels(x, y, 1, 1).at(0, 0);
        GraphicsGL::bindFramebuffer(0);
        return pixel;
    }
};

TEST_F(FluidsRenderingTest, AWaterBlobShowsInItsColourWhereTheParticleIsForEveryMemoryClass)
{
    for (int memoryClass : {64, 128, 512})
    {
        SCOPED_TRACE(memoryClass);
        setMemoryClass(memoryClass);
        loadDrop(mTextures.solid({255, 255, 255, 255}));
        ASSERT_FALSE(HasFatalFailure());

        // The first frame draws the buffer filled the frame before: nothing.
        const PixelImage first = fluidFrames(1);
        EXPECT_EQ(at(first, kDrop), kClear);

        const PixelImage image = fluidFrames(1);
        EXPECT_TRUE(near(at(image, kDrop), kWater, 2)) << at(image, kDrop);
        EXPECT_TRUE(near(at(image, kDrop + Vector2(0.6f * kRadius, 0.0f)), kWater, 2));
        EXPECT_EQ(at(image, kDrop + Vector2(1.3f * kRadius, 0.0f)), kClear);
        EXPECT_EQ(at(image, kDrop + Vector2(0.0f, -1.3f * kRadius)), kClear);
        EXPECT_EQ(at(image, Vector2(6.0f, 10.0f)), kClear);
        mWorld.reset();
    }
}

// What a pixel of a lone particle with alpha a (premultiplied texture)
// shows over the clear colour k: straight into the frame at class 64; through
// the target (colour c a, alpha a) composited with (source alpha, one minus
// source alpha) at 128; with the alpha stretched to (a - 32/255) x 4 above.
int expectedChannel(int memoryClass, float a, int c, int k)
{
    float shown = a;
    float colour = float(c) * a;
    if (memoryClass > 128)
    {
        shown = std::clamp((a - 32.0f / 255.0f) * 4.0f, 0.0f, 1.0f);
    }
    if (memoryClass <= 64)
    {
        return int(std::lround(colour + float(k) * (1.0f - a)));
    }
    return int(std::lround(colour * shown + float(k) * (1.0f - shown)));
}

TEST_F(FluidsRenderingTest, OnlyClassesAbove128ThresholdTheBlobsAlpha)
{
    for (int memoryClass : {64, 128, 512})
    {
        SCOPED_TRACE(memoryClass);
        setMemoryClass(memoryClass);
        // A cone texture: alpha 1 - d / r at distance d from the particle.
        const float radius = 6.0f;
        loadDrop(mTextures.cone(), radius);
        ASSERT_FALSE(HasFatalFailure());
        const PixelImage image = fluidFrames();
        for (float d : {0.1f, 0.3f, 0.5f, 0.7f, 0.8f, 0.9f, 1.1f})
        {
            SCOPED_TRACE(d);
            const Vector2 point = pixelCentre(kDrop + Vector2(d * radius, 0.0f));
            const Vector2 offset = point - kDrop;
            const float a = std::max(0.0f, 1.0f - std::sqrt(offset.lengthSquared()) / radius);
            const Rgba pixel = at(image, point);
            EXPECT_NEAR(pixel.r, expectedChannel(memoryClass, a, kWater.r, kClear.r), 5) << pixel;
            EXPECT_NEAR(pixel.g, expectedChannel(memoryClass, a, kWater.g, kClear.g), 5) << pixel;
            EXPECT_NEAR(pixel.b, expectedChannel(memoryClass, a, kWater.b, kClear.b), 5) << pixel;
        }
        // Alpha 0.1 is below the threshold: the rim vanishes only there.
        const Rgba rim = at(image, kDrop + Vector2(0.9f * radius, 0.0f));
        EXPECT_EQ(rim == kClear, memoryClass > 128) << rim;
        mWorld.reset();
    }
}

TEST_F(FluidsRenderingTest, TargetsAreSizedAndLaidOutByMemoryClassAndFrameRate)
{
    struct Case
    {
        int memoryClass;
        int targetFramerate;
        int fluidSize[2];
        bool fourBitTexels;
    };
    const Case cases[] = {
        {128, 1, {80, 120}, false}, {256, 1, {80, 120}, false},  {512, 1, {160, 240}, false},
        {512, 0, {160, 240}, true}, {1024, 0, {160, 240}, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.memoryClass * 10 + c.targetFramerate);
        setMemoryClass(c.memoryClass);
        GameSettings::TargetFramerate = c.targetFramerate;
        loadDrop(mTextures.solid({255, 255, 255, 255}));
        ASSERT_FALSE(HasFatalFailure());
        fluidFrames();
        const FluidsRenderer& r = *fluids().mRenderer;
        ASSERT_TRUE(r.usesTargets());
        EXPECT_EQ(r.mFluidTargetSize[0], c.fluidSize[0]);
        EXPECT_EQ(r.mFluidTargetSize[1], c.fluidSize[1]);
        EXPECT_EQ(r.mBackgroundTargetSize[0], c.fluidSize[0] / 2);
        EXPECT_EQ(r.mBackgroundTargetSize[1], c.fluidSize[1] / 2);
        const int side = c.fluidSize[0] == 160 ? 256 : 128;
        EXPECT_FLOAT_EQ(r.mFluidTargetUV.x, float(c.fluidSize[0]) / float(side));
        EXPECT_FLOAT_EQ(r.mFluidTargetUV.y, float(c.fluidSize[1]) / float(side));
        EXPECT_FLOAT_EQ(r.mBackgroundTargetUV.x, float(c.fluidSize[0] / 2) / float(side / 2));

        // Linear filtering on the fluid target, nearest on the background.
        GLint filter = 0;
        GraphicsGL::bindTexture(r.mFluidTexture);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &filter);
        EXPECT_EQ(filter, GL_LINEAR);
        GraphicsGL::bindTexture(r.mBackgroundTexture);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &filter);
        EXPECT_EQ(filter, GL_NEAREST);

        // The water colour (40, 252, 255) is kept exactly by 8-bit texels;
        // 4-bit ones hold only multiples of 17.
        const Rgba texel = targetPixel(kDrop);
        if (c.fourBitTexels)
        {
            EXPECT_EQ(texel.r % 17, 0) << texel;
            EXPECT_EQ(texel.g % 17, 0) << texel;
            EXPECT_NE(texel.r, kWater.r);
        }
        else
        {
            EXPECT_TRUE(near(texel, kWater, 1)) << texel;
        }
        mWorld.reset();
    }
}

TEST_F(FluidsRenderingTest, TheBackgroundTargetHas565Texels)
{
    loadDrop(mTextures.solid({255, 255, 255, 255}));
    ASSERT_FALSE(HasFatalFailure());
    // What the water shows: the bright background tile, in a colour 5-6-5
    // texels cannot hold.
    mWorld->mBackgroundTileBright = mTextures.solid({100, 150, 200, 255});
    fluidFrames();
    const FluidsRenderer& r = *fluids().mRenderer;
    GraphicsGL::bindFramebuffer(int32_t(r.mBackgroundFramebuffer));
    const Rgba texel = Kestovar::Testing::readPixels(10, 10, 1, 1).at(0, 0);
    GraphicsGL::bindFramebuffer(0);
    const auto fiveBits = [](int v) { return v == (((v >> 3) << 3) | (v >> 5)); };
    const auto sixBits = [](int v) { return v == (((v >> 2) << 2) | (v >> 6)); };
    EXPECT_TRUE(fiveBits(texel.r)) << texel;
    EXPECT_TRUE(sixBits(texel.g)) << texel;
    EXPECT_TRUE(fiveBits(texel.b)) << texel;
    // (Within the steps of 5 and 6 bits, dithering included.)
    EXPECT_NEAR(texel.r, 100, 9);
    EXPECT_NEAR(texel.g, 150, 5);
    EXPECT_NEAR(texel.b, 200, 9);
}

TEST_F(FluidsRenderingTest, TheWaterShowsTheBackgroundAddedOverItsColour)
{
    loadDrop(mTextures.solid({255, 255, 255, 255}));
    ASSERT_FALSE(HasFatalFailure());
    mWorld->mBackgroundTileBright = mTextures.solid({100, 0, 0, 255});
    const PixelImage image = fluidFrames();
    // 150/255 of the background red on top of the water's 40; outside the
    // blob the target's alpha hides it.
    EXPECT_NEAR(at(image, kDrop).r, 40 + 59, 3) << at(image, kDrop);
    EXPECT_NEAR(at(image, kDrop).g, kWater.g, 1);
    EXPECT_EQ(at(image, kDrop + Vector2(1.3f * kRadius, 0.0f)), kClear);
}

TEST_F(FluidsRenderingTest, TrailsFadeByTheirShareEachFrameOrVanishWithoutFading)
{
    for (bool fade : {true, false})
    {
        SCOPED_TRACE(fade);
        loadDrop(mTextures.solid({255, 255, 255, 255}));
        ASSERT_FALSE(HasFatalFailure());
        fluids().mFadeTrails = fade;
        fluidFrames(3);
        EXPECT_EQ(targetPixel(kDrop).a, 255);

        water().removeParticle(0);
        // The next frame still draws the buffer that held the particle.
        fluidFrames(2);
        const int first = targetPixel(kDrop).a;
        fluidFrames(1);
        const int second = targetPixel(kDrop).a;
        if (fade)
        {
            // Alpha x (1 - 35/255) per frame; the colour is kept.
            EXPECT_NEAR(first, 220, 1);
            EXPECT_NEAR(second, 190, 1);
            EXPECT_TRUE(near(targetPixel(kDrop), kWater, 1));
        }
        else
        {
            EXPECT_EQ(first, 0);
            EXPECT_EQ(second, 0);
        }
        mWorld.reset();
    }
}

TEST_F(FluidsRenderingTest, EachRenderModeDrawsItsParticlesInItsPasses)
{
    // Colour textures are white, murk textures black: a particle drawn in a
    // murk pass shows black under its colour.
    struct Case
    {
        const char* what;
        int type;
        int slots;     // particles added in slot order, one per spot
        int cement;    // subType of every particle
        int murkSlots; // slots (from 0) whose particle is drawn by the murk pass
        Rgba colour;   // the main-pass colour of the others (density 0)
    };
    const Case cases[] = {
        {"water: colour pass only", FT_WATER, 4, 0, 0, {40, 252, 255, 255}},
        {"steam: every fourth in the murk pass", FT_STEAM, 5, 0, 2, {180, 180, 180, 255}},
        {"contaminated: every fourth in the murk pass", FT_CONTAMINATED, 5, 0, 2, {210, 150, 254, 255}},
        {"mud: murk texture only", FT_MUD, 4, 0, 4, {0, 0, 0, 255}},
        {"cement: the cement colours", FT_WATER, 2, 1, 0, {0, 0, 0, 255}},
    };
    setMemoryClass(64);
    const SharedPtr<Texture> white = mTextures.solid({255, 255, 255, 255});
    const SharedPtr<Texture> black = mTextures.solid({0, 0, 0, 255});
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        loadLevel(emptyMap());
        ASSERT_FALSE(HasFatalFailure());
        setTextures(white, black);
        Fluid& fluid = fluids().mFluids[size_t(c.type)];
        fluid.mDescription.mCementColorLow = Color(1, 2, 3, 255);
        fluid.mDescription.mCementColorHigh = Color(1, 2, 3, 255);
        std::vector<Vector2> spots;
        for (int i = 0; i < c.slots; ++i)
        {
            spots.emplace_back(-6.0f + 3.0f * float(i), 0.0f);
            const int slot = fluids().addParticle(c.type, 1.0f, spots.back(), 20.0f);
            ASSERT_EQ(slot, i);
            fluid.mParticles->mParticles[size_t(slot)].size = Vector2(2.0f, 2.0f);
            fluid.mParticles->mParticles[size_t(slot)].subType = c.cement;
        }
        const PixelImage image = fluidFrames();
        for (int i = 0; i < c.slots; ++i)
        {
            const Rgba pixel = at(image, spots[size_t(i)]);
            const bool murk = c.type == FT_MUD || (c.murkSlots > 0 && i % 4 == 0);
            if (c.cement == 1)
            {
                EXPECT_EQ(pixel, (Rgba{1, 2, 3, 255})) << i;
            }
            else if (murk)
            {
                // Black texture: the murk colour's alpha takes the clear
                // colour away, nothing is added.
                EXPECT_LE(pixel.r, kClear.r) << i << " " << pixel;
                EXPECT_LE(pixel.b, kClear.b) << i << " " << pixel;
            }
            else
            {
                EXPECT_TRUE(near(pixel, c.colour, 2)) << i << " " << pixel;
            }
        }
        // Fluids without particles write nothing.
        const FluidsRenderer& r = *fluids().mRenderer;
        for (int t = 0; t < NUM_FLUID_TYPES; ++t)
        {
            if (t != c.type)
            {
                EXPECT_EQ(r.mMainCounts[0][t] + r.mMainCounts[1][t] + r.mMurkCounts[0][t] + r.mMurkCounts[1][t], 0);
            }
        }
        const int written = r.mMainCounts[r.mDrawBuffer ^ 1][c.type];
        const int murkWritten = r.mMurkCounts[r.mDrawBuffer ^ 1][c.type];
        if (c.type == FT_STEAM || c.type == FT_CONTAMINATED)
        {
            EXPECT_EQ(murkWritten, 2 * Kestovar::FluidParticleSet::VertsPerParticle);
            EXPECT_EQ(written, (c.slots - 2) * Kestovar::FluidParticleSet::VertsPerParticle);
        }
        else
        {
            EXPECT_EQ(murkWritten, 0);
            EXPECT_EQ(written, c.slots * Kestovar::FluidParticleSet::VertsPerParticle);
        }
        mWorld.reset();
    }
}

TEST_F(FluidsRenderingTest, TheRefractionMeshSpansTheViewAndWobbles)
{
    FluidsRenderer r;
    r.mBackgroundTargetUV = Vector2(0.5f, 0.75f);
    FluidsRenderer::sRefractionPhase = 0.0f;
    const Vector2 c(1.0f, 2.0f);
    const Vector2 s(15.0f, 24.0f);
    r._buildRefractionGrid(c, s, 150);
    ASSERT_EQ(r.mRefractionVerts.size(), 816u);
    EXPECT_FLOAT_EQ(FluidsRenderer::sRefractionPhase, 0.1f);

    // Each band: its first vertex twice, 16 pairs, its last vertex twice.
    const auto& v = r.mRefractionVerts;
    for (int band = 0; band < 24; ++band)
    {
        const size_t start = size_t(band) * 34;
        EXPECT_EQ(v[start].x, v[start + 1].x);
        EXPECT_EQ(v[start].y, v[start + 1].y);
        EXPECT_EQ(v[start + 32].x, v[start + 33].x);
        EXPECT_EQ(v[start + 32].y, v[start + 33].y);
    }
    // Corners of the view; phase 0 moves u by 0.005 cos 0 or v by 0.005 cos 0.
    EXPECT_FLOAT_EQ(v[0].x, c.x - s.x / 2);
    EXPECT_FLOAT_EQ(v[0].y, c.y + s.y / 2);
    EXPECT_FLOAT_EQ(v[0].u, 0.005f);          // (0, 0): k = 0, (cos, sin)
    EXPECT_FLOAT_EQ(v[0].v, 0.75f);           //
    EXPECT_FLOAT_EQ(v[815].x, c.x + s.x / 2); // (15, 24)
    EXPECT_FLOAT_EQ(v[815].y, c.y - s.y / 2);
    EXPECT_FLOAT_EQ(v[815].u, 0.505f);                    // k = 39 mod 9 = 3: (cos, sin)
    EXPECT_FLOAT_EQ(v[815].v, 0.0f);                      //
    EXPECT_FLOAT_EQ(v[2 * 5 + 1].u, 5.0f * 0.5f / 15.0f); // (5, 0): k = 5, (sin, cos)
    EXPECT_FLOAT_EQ(v[2 * 5 + 1].v, 0.755f);              //
    EXPECT_EQ(v[0].r, 150);
    EXPECT_EQ(v[0].a, 0);

    r._buildRefractionGrid(c, s, 150);
    EXPECT_NEAR(r.mRefractionVerts[0].u, 0.005f * std::cos(0.1f), 1e-6f);
    EXPECT_NEAR(r.mRefractionVerts[0].v, 0.75f + 0.005f * std::sin(0.1f), 1e-6f);
}

TEST_F(FluidsRenderingTest, ClassesBetween65And127MakeNoTargetsAndDrawTheFluidsOnce)
{
    setMemoryClass(100);
    loadDrop(mTextures.solid({255, 255, 255, 255}));
    ASSERT_FALSE(HasFatalFailure());
    // The play screen asks for the off-screen pass above 64: it draws
    // nothing without targets, and the world's layer draws the fluids.
    const PixelImage first = fluidFrames(1);
    EXPECT_EQ(at(first, kDrop), kClear);
    const FluidsRenderer& r = *fluids().mRenderer;
    EXPECT_FALSE(r.usesTargets());
    EXPECT_EQ(r.mFluidFramebuffer, 0u);
    EXPECT_EQ(r.mFluidTexture, 0u);
    EXPECT_EQ(r.mDrawBuffer, 0);
    const PixelImage image = fluidFrames(1);
    EXPECT_TRUE(near(at(image, kDrop), kWater, 2)) << at(image, kDrop);
    EXPECT_EQ(r.mDrawBuffer, 1);
}

// Stand-ins for GL entry points, put in place of the fetched ones.
int gStatusCalls = 0;
int gRefuseEvery = 0; // refuse calls where (call % gRefuseEvery) == 1; 1 refuses all
PFNGLCHECKFRAMEBUFFERSTATUSOESPROC gRealStatus = nullptr;
GLenum GL_APIENTRY refusingStatus(GLenum target)
{
    const GLenum real = gRealStatus(target);
    ++gStatusCalls;
    if (gRefuseEvery == 1 || gStatusCalls % gRefuseEvery == 1)
    {
        return GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT_OES;
    }
    return real;
}

PFNGLUNMAPBUFFEROESPROC gRealUnmap = nullptr;
GLboolean GL_APIENTRY failingUnmap(GLenum target)
{
    gRealUnmap(target);
    return GL_FALSE;
}

TEST_F(FluidsRenderingTest, AnIncompleteTargetIsTriedOnceMoreWith8BitTexels)
{
    ASSERT_NE(glCheckFramebufferStatusOES, nullptr);
    gRealStatus = Kestovar::Host::GLExt::checkFramebufferStatusOES;
    Kestovar::Host::GLExt::checkFramebufferStatusOES = refusingStatus;
    GameSettings::TargetFramerate = 0; // would make 4-bit texels
    gStatusCalls = 0;
    gRefuseEvery = 2; // the first check of each target fails
    loadDrop(mTextures.solid({255, 255, 255, 255}));
    const PixelImage image = fluidFrames();
    Kestovar::Host::GLExt::checkFramebufferStatusOES = gRealStatus;
    ASSERT_FALSE(HasFatalFailure());

    EXPECT_EQ(gStatusCalls, 4);
    EXPECT_TRUE(fluids().mRenderer->usesTargets());
    EXPECT_TRUE(near(targetPixel(kDrop), kWater, 1)) << targetPixel(kDrop);
    EXPECT_TRUE(near(at(image, kDrop), kWater, 2)) << at(image, kDrop);
}

TEST_F(FluidsRenderingTest, TargetsGLRefusesTwiceAreDroppedAndTheFluidsDrawnDirectly)
{
    gRealStatus = Kestovar::Host::GLExt::checkFramebufferStatusOES;
    Kestovar::Host::GLExt::checkFramebufferStatusOES = refusingStatus;
    gStatusCalls = 0;
    gRefuseEvery = 1;
    loadDrop(mTextures.solid({255, 255, 255, 255}));
    const PixelImage image = fluidFrames();
    Kestovar::Host::GLExt::checkFramebufferStatusOES = gRealStatus;
    ASSERT_FALSE(HasFatalFailure());

    EXPECT_EQ(gStatusCalls, 4);
    EXPECT_FALSE(fluids().mRenderer->usesTargets());
    EXPECT_EQ(fluids().mRenderer->mFluidTexture, 0u);
    EXPECT_TRUE(near(at(image, kDrop), kWater, 2)) << at(image, kDrop);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(FluidsRenderingTest, AFailedUnmapLosesThatFrameOnlyAndNeverDrawsItsBuffer)
{
    if (!Kestovar::Host::glExtensionSupport().mapbuffer)
    {
        GTEST_SKIP() << "no mapped buffers";
    }
    setMemoryClass(64);
    loadDrop(mTextures.solid({255, 255, 255, 255}));
    ASSERT_FALSE(HasFatalFailure());
    fluidFrames(2);

    gRealUnmap = Kestovar::Host::GLExt::unmapBufferOES;
    Kestovar::Host::GLExt::unmapBufferOES = failingUnmap;
    fluidFrames(1); // fills a buffer whose unmap fails
    Kestovar::Host::GLExt::unmapBufferOES = gRealUnmap;
    const FluidsRenderer& r = *fluids().mRenderer;
    EXPECT_EQ(r.mMainCounts[r.mDrawBuffer][FT_WATER], 0);

    // That buffer is drawn next: no fluid this frame, no garbage; then the
    // fluids are back.
    const PixelImage lost = fluidFrames(1);
    EXPECT_EQ(lost.count(kClear), kWidth * kHeight);
    const PixelImage back = fluidFrames(1);
    EXPECT_TRUE(near(at(back, kDrop), kWater, 2));
}

TEST_F(FluidsRenderingTest, RecreatingTheGraphicsContextFreesTheOldObjects)
{
    loadDrop(mTextures.solid({255, 255, 255, 255}));
    ASSERT_FALSE(HasFatalFailure());
    fluidFrames();
    for (int round = 0; round < 3; ++round)
    {
        const FluidsRenderer& r = *fluids().mRenderer;
        const std::vector<GLuint> buffers = {r.mVertexBuffers[0], r.mVertexBuffers[1]};
        const std::vector<GLuint> arrays = {r.mVertexArrays[0], r.mVertexArrays[1]};
        const std::vector<GLuint> framebuffers = {r.mFluidFramebuffer, r.mBackgroundFramebuffer};
        const std::vector<GLuint> textures = {r.mFluidTexture, r.mBackgroundTexture};
        fluids().recreateGraphicsContext();
        const std::set<GLuint> newBuffers = {r.mVertexBuffers[0], r.mVertexBuffers[1]};
        const std::set<GLuint> newArrays = {r.mVertexArrays[0], r.mVertexArrays[1]};
        const std::set<GLuint> newFramebuffers = {r.mFluidFramebuffer, r.mBackgroundFramebuffer};
        const std::set<GLuint> newTextures = {r.mFluidTexture, r.mBackgroundTexture};
        // An old name is either reused by the new objects or gone.
        for (GLuint name : buffers)
        {
            EXPECT_TRUE(newBuffers.count(name) == 1 || !glIsBuffer(name)) << name;
        }
        for (GLuint name : arrays)
        {
            EXPECT_TRUE(name == 0 || newArrays.count(name) == 1 || !glIsVertexArrayOES(name)) << name;
        }
        for (GLuint name : framebuffers)
        {
            EXPECT_TRUE(newFramebuffers.count(name) == 1 || !glIsFramebufferOES(name)) << name;
        }
        for (GLuint name : textures)
        {
            EXPECT_TRUE(newTextures.count(name) == 1 || !glIsTexture(name)) << name;
        }
        // The fluids draw again two frames later.
        const PixelImage image = fluidFrames();
        EXPECT_TRUE(near(at(image, kDrop), kWater, 2)) << at(image, kDrop);
    }
}

TEST_F(FluidsRenderingTest, DrawingLeavesTheStateCacheAndGLInAgreement)
{
    for (int memoryClass : {64, 512})
    {
        SCOPED_TRACE(memoryClass);
        setMemoryClass(memoryClass);
        loadLevel(emptyMap({{{9, 15}, 'w'}, {{3, 3}, 's'}, {{6, 6}, 'p'}, {{12, 12}, 'm'}}));
        ASSERT_FALSE(HasFatalFailure());
        setTextures(mTextures.cone(), mTextures.solid({255, 255, 255, 128}));
        mWorld->mBackgroundTileBright = mTextures.solid({100, 0, 0, 255});
        GraphicsGL::setAlphaBlending(true, GL_SRC_ALPHA, GL_ONE);
        glDepthFunc(GL_GREATER);
        GLint stackDepth = glInt(GL_MODELVIEW_STACK_DEPTH);
        frames(3);
        expectStateAgreesWithCache();
        EXPECT_EQ(GraphicsGL::getState().blendSource, GLenum(GL_SRC_ALPHA));
        EXPECT_EQ(GraphicsGL::getState().blendDestination, GLenum(GL_ONE));
        EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
        EXPECT_EQ(glInt(GL_DEPTH_FUNC), GL_GREATER);
        EXPECT_EQ(glInt(GL_MODELVIEW_STACK_DEPTH), stackDepth);
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        mWorld.reset();
    }
}

} // namespace

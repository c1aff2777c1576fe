// The fluids on screen. Each frame `draw` writes the particles into one of two
// vertex buffers and composites; `renderOffscreenTargets` draws the other
// buffer (written the frame before) into the fluid target, with the refraction
// mesh over the water, so the two never wait on each other.
//
// Every entry point leaves the GL state it changes around the state cache
// (colour mask, clear colour, buffer and array bindings, texture combiners)
// as it found it, and the cached blend state as well.

#include "Fluids/Fluids.h"
#include "Fluids/FluidsRenderer.h"
#include "Progress/GameSettings.h"

#include "GLExtensions.h"
#include "Graphics/GraphicsGL.h"
#include "Graphics/QuadHelper.h"
#include "Graphics/SpriteBatch.h"
#include "Graphics/Textures/Texture.h"
#include "Utilities/Rect.h"

namespace Ondrel
{

using namespace OndrelConstants;
using Kestovar::Color;
using Kestovar::PositionTextureColorVert;
using Kestovar::SpriteBatch;
using Kestovar::Vector2;
namespace GraphicsGL = Kestovar::GraphicsGL;

namespace
{

// The cached blend switch and factors, put back when a pass is done.
class BlendScope
{
public:
    BlendScope()
    {
        const GraphicsGL::State& state = GraphicsGL::getState();
        mOn = state.blending;
        mSource = state.blendSource;
        mDestination = state.blendDestination;
    }
    ~BlendScope()
    {
        GraphicsGL::setAlphaBlending(true, mSource, mDestination);
        GraphicsGL::setBlending(mOn);
    }
    BlendScope(const BlendScope&) = delete;
    BlendScope& operator=(const BlendScope&) = delete;

private:
    bool mOn;
    GLenum mSource;
    GLenum mDestination;
};

void colourWrites(bool colour, bool alpha)
{
    const GLboolean c = colour ? GL_TRUE : GL_FALSE;
    glColorMask(c, c, c, alpha ? GL_TRUE : GL_FALSE);
}

void bindFluidTexture(const Kestovar::SharedPtr<Kestovar::Texture>& texture)
{
    GraphicsGL::bindTexture(texture && texture->hasGLTexture() ? texture->name_ : 0);
}

void startBatch(SpriteBatch* batch)
{
    batch->start(SpriteBatch::BATCH_MODE_OPTIMAL_LAYERED);
}

// The history entry the particle sprites point away from.
int trailDepth(int memoryClass)
{
    if (GameSettings::TargetFramerate == 0)
    {
        return memoryClass == 64 ? 3 : 1;
    }
    return 3;
}

} // namespace

FluidsRenderer& Fluids::_renderer()
{
    if (!mRenderer)
    {
        mRenderer = std::make_unique<FluidsRenderer>();
    }
    if (!mRenderer->mCreated)
    {
        mRenderer->create(mMaxParticles);
    }
    return *mRenderer;
}

void Fluids::recreateGraphicsContext()
{
    if (!mRenderer)
    {
        mRenderer = std::make_unique<FluidsRenderer>();
    }
    // The old objects belong to the current context: freed, not leaked.
    mRenderer->release();
    mRenderer->create(mMaxParticles);
}

void Fluids::_fillWriteBuffer()
{
    FluidsRenderer& r = _renderer();
    const int w = r.mWriteBuffer;
    const int trail = trailDepth(r.mMemoryClass);

    glBindBuffer(GL_ARRAY_BUFFER, r.mVertexBuffers[w]);
    PositionTextureColorVert* base = nullptr;
    bool mapped = false;
    if (Kestovar::Host::glExtensionSupport().mapbuffer && glMapBufferOES != nullptr)
    {
        base = static_cast<PositionTextureColorVert*>(glMapBufferOES(GL_ARRAY_BUFFER, GL_WRITE_ONLY_OES));
        mapped = base != nullptr;
    }
    if (!mapped)
    {
        base = r.mVertexScratch.data();
    }

    for (int t = 0; t < FluidsRenderer::kFluidTypes && t < int(mFluids.size()); ++t)
    {
        r.mMainCounts[w][t] = 0;
        r.mMurkCounts[w][t] = 0;
        const Kestovar::FluidParticleSet& pool = *mFluids[size_t(t)].mParticles;
        if (pool.mLiveCount <= 0)
        {
            continue;
        }
        const FluidDescription& d = mFluids[size_t(t)].mDescription;
        char* out = reinterpret_cast<char*>(base + size_t(t) * size_t(r.mVertsPerFluid));
        unsigned bytes = 0;
        // Mode 1 shows three of every four particles here and the fourth in
        // the murk pass below.
        const bool split = d.mRenderMode == 1;
        const int stride = split ? 4 : 1;
        const bool select = !split;
        bytes += pool.writeIntoBuffer(out + bytes, d.mColorLow, d.mColorHigh, d.mColorDensityMin, d.mColorDensityMax,
                                      stride, select, trail, d.mDryColor, 0);
        bytes += pool.writeIntoBuffer(out + bytes, d.mCementColorLow, d.mCementColorHigh, d.mColorDensityMin,
                                      d.mColorDensityMax, stride, select, trail, d.mCementDryColor, 1);
        const unsigned mainBytes = bytes;
        if (split)
        {
            bytes += pool.writeIntoBuffer(out + bytes, d.mMurkColorLow, d.mMurkColorHigh, d.mColorDensityMin,
                                          d.mColorDensityMax, d.mMurkSizeMin, d.mMurkSizeMax, 4, true, trail,
                                          d.mDryColor, 0);
            bytes += pool.writeIntoBuffer(out + bytes, d.mCementMurkColorLow, d.mCementMurkColorHigh,
                                          d.mColorDensityMin, d.mColorDensityMax, d.mMurkSizeMin, d.mMurkSizeMax, 4,
                                          true, trail, d.mCementDryColor, 1);
        }
        r.mMainCounts[w][t] = int(mainBytes / sizeof(PositionTextureColorVert));
        r.mMurkCounts[w][t] = int((bytes - mainBytes) / sizeof(PositionTextureColorVert));
    }

    const GLsizeiptr size = GLsizeiptr(size_t(r.mTotalVerts) * sizeof(PositionTextureColorVert));
    if (mapped)
    {
        if (glUnmapBufferOES(GL_ARRAY_BUFFER) != GL_TRUE)
        {
            // The buffer's contents are undefined now: it is given fresh
            // storage and draws nothing this time.
            glBufferData(GL_ARRAY_BUFFER, size, nullptr, GL_DYNAMIC_DRAW);
            for (int t = 0; t < FluidsRenderer::kFluidTypes; ++t)
            {
                r.mMainCounts[w][t] = 0;
                r.mMurkCounts[w][t] = 0;
            }
        }
    }
    else
    {
        glBufferData(GL_ARRAY_BUFFER, size, nullptr, GL_DYNAMIC_DRAW);
        glBufferSubData(GL_ARRAY_BUFFER, 0, size, r.mVertexScratch.data());
    }
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    r.mWriteBuffer ^= 1;
}

void Fluids::draw(SpriteBatch* batch, const Vector2& viewCentre, const Vector2& viewSize)
{
    const BlendScope blendScope;
    _fillWriteBuffer();
    _drawDrawBuffer(batch, viewCentre, viewSize);
}

void Fluids::_drawDrawBuffer(SpriteBatch* batch, const Vector2& viewCentre, const Vector2& viewSize)
{
    FluidsRenderer& r = _renderer();
    if (!r.usesTargets())
    {
        GraphicsGL::setAlphaBlending(true, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        _renderPasses(batch, viewCentre, viewSize);
        return;
    }
    colourWrites(true, true);
    GraphicsGL::setAlphaBlending(true, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    GraphicsGL::setActiveTexture(0);
    const Kestovar::Rect rect(0.0f, 0.0f, r.mFluidTargetUV.x, r.mFluidTargetUV.y);
    const Vector2 size(viewSize.x, -viewSize.y);
    if (r.mMemoryClass <= 128)
    {
        Kestovar::QuadHelper::drawQuad(r.mFluidTexture, viewCentre, 0.0f, size, rect, Color::White);
        return;
    }
    // Colour straight from the target; alpha (texel - 32/255) x 4, so that
    // the soft rims below the threshold vanish and the rest turns opaque fast.
    GraphicsGL::setTextureEnvironmentMode(Kestovar::VertexColorBlendMultiply);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
    glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB, GL_REPLACE);
    glTexEnvi(GL_TEXTURE_ENV, GL_SRC0_RGB, GL_TEXTURE);
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_RGB, GL_SRC_COLOR);
    glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_ALPHA, GL_SUBTRACT);
    glTexEnvi(GL_TEXTURE_ENV, GL_SRC0_ALPHA, GL_TEXTURE);
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_ALPHA, GL_SRC_ALPHA);
    glTexEnvi(GL_TEXTURE_ENV, GL_SRC1_ALPHA, GL_PRIMARY_COLOR);
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND1_ALPHA, GL_SRC_ALPHA);
    glTexEnvi(GL_TEXTURE_ENV, GL_ALPHA_SCALE, 4);
    Kestovar::QuadHelper::drawQuad(r.mFluidTexture, viewCentre, 0.0f, size, rect, Color(255, 255, 255, 32));
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glTexEnvi(GL_TEXTURE_ENV, GL_RGB_SCALE, 1);
    glTexEnvi(GL_TEXTURE_ENV, GL_ALPHA_SCALE, 1);
}

void Fluids::renderOffscreenTargets(SpriteBatch* batch, const Vector2& viewCentre, const Vector2& viewSize)
{
    // Without targets there is nothing to draw off-screen: the world's fluid
    // layer draws the fluids straight into the frame.
    if (_renderer().usesTargets())
    {
        _renderPasses(batch, viewCentre, viewSize);
    }
}

void Fluids::_renderPasses(SpriteBatch* batch, const Vector2& c, const Vector2& s)
{
    FluidsRenderer& r = _renderer();
    const BlendScope blendScope;
    const bool targets = r.usesTargets();
    const GraphicsGL::State& state = GraphicsGL::getState();
    const int32_t previousFramebuffer = state.framebuffer;
    const int32_t previousViewport[4] = {state.viewportX, state.viewportY, state.viewportWidth, state.viewportHeight};
    FluidDrawCallbackParameters parameters;
    parameters.mBatch = batch;
    parameters.mViewCentre = c;
    parameters.mViewSize = s;

    // 1. The background seen through the water, then the fluid target: last
    // frame's alpha fades (or is cleared) and the heat haze goes in.
    GraphicsGL::setBlending(true);
    GraphicsGL::setActiveTexture(0);
    GraphicsGL::setTextureEnvironmentMode(Kestovar::VertexColorBlendMultiply);
    if (targets)
    {
        GraphicsGL::bindFramebuffer(int32_t(r.mBackgroundFramebuffer));
        GraphicsGL::setViewport(0, 0, r.mBackgroundTargetSize[0], r.mBackgroundTargetSize[1]);
        // Cleared to black: where nothing is drawn, the water shows nothing.
        GLfloat clearColour[4];
        glGetFloatv(GL_COLOR_CLEAR_VALUE, clearColour);
        glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        if (batch != nullptr && mBackgroundCallback)
        {
            startBatch(batch);
            mBackgroundCallback->invoke(&parameters);
            batch->flush();
        }
        GraphicsGL::bindFramebuffer(int32_t(r.mFluidFramebuffer));
        GraphicsGL::setViewport(0, 0, r.mFluidTargetSize[0], r.mFluidTargetSize[1]);
        if (mFadeTrails)
        {
            GraphicsGL::setAlphaBlending(true, GL_ZERO, GL_ONE_MINUS_SRC_ALPHA);
            colourWrites(false, true);
            const int fade = GameSettings::TargetFramerate == 0 ? 100 : 35;
            Kestovar::QuadHelper::drawQuadColored(c, 0.0f, s, Color(255, 255, 255, fade));
        }
        else
        {
            colourWrites(false, true);
            glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
            glClear(GL_COLOR_BUFFER_BIT);
        }
        glClearColor(clearColour[0], clearColour[1], clearColour[2], clearColour[3]);
        GraphicsGL::setAlphaBlending(true, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        GraphicsGL::setTextureEnabled(true);
        if (batch != nullptr && mRefractionColorCallback)
        {
            colourWrites(true, false);
            glBindBuffer(GL_ARRAY_BUFFER, 0);
            startBatch(batch);
            mRefractionColorCallback->invoke(&parameters);
            batch->flush();
        }
    }
    else
    {
        GraphicsGL::setAlphaBlending(true, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        GraphicsGL::setTextureEnabled(true);
    }

    const int b = r.mDrawBuffer;
    const auto drawFluids = [&](int mode, bool murkTexture, bool murkVertices) {
        for (int t = 0; t < FluidsRenderer::kFluidTypes && t < int(mFluids.size()); ++t)
        {
            const FluidDescription& d = mFluids[size_t(t)].mDescription;
            const int count = murkVertices ? r.mMurkCounts[b][t] : r.mMainCounts[b][t];
            if (d.mRenderMode != mode || count <= 0)
            {
                continue;
            }
            GraphicsGL::setActiveTexture(0);
            bindFluidTexture(murkTexture ? d.mMurkTexture : d.mColorTexture);
            const int first = t * r.mVertsPerFluid + (murkVertices ? r.mMainCounts[b][t] : 0);
            r.drawRange(b, first, count);
        }
    };

    // 2. Fluids drawn in their colour texture.
    colourWrites(true, true);
    drawFluids(0, false, false);
    drawFluids(1, false, false);

    // 3. The refraction mesh adds the background over the whole view.
    GraphicsGL::setAlphaBlending(true, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    GraphicsGL::setTextureEnabled(true);
    if (targets)
    {
        GraphicsGL::setAlphaBlending(true, GL_ONE, GL_ONE);
        colourWrites(true, false);
        r._buildRefractionGrid(c, s, 150);
        GraphicsGL::setActiveTexture(0);
        GraphicsGL::bindTexture(r.mBackgroundTexture);
        const char* base = reinterpret_cast<const char*>(r.mRefractionVerts.data());
        const GLsizei stride = sizeof(PositionTextureColorVert);
        glVertexPointer(2, GL_FLOAT, stride, base + offsetof(PositionTextureColorVert, x));
        glTexCoordPointer(2, GL_FLOAT, stride, base + offsetof(PositionTextureColorVert, u));
        glColorPointer(4, GL_UNSIGNED_BYTE, stride, base + offsetof(PositionTextureColorVert, r));
        GraphicsGL::enableVertexClientState();
        GraphicsGL::enableTextureClientState();
        GraphicsGL::enableColorClientState();
        glDrawArrays(GL_TRIANGLE_STRIP, 0, GLsizei(r.mRefractionVerts.size()));
    }

    // 4. Fluids drawn in their murk texture only.
    colourWrites(true, true);
    GraphicsGL::setAlphaBlending(true, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    drawFluids(2, true, false);

    // 5. The heat haze cuts into the alpha.
    if (targets && batch != nullptr && mRefractionAlphaCallback)
    {
        colourWrites(false, true);
        startBatch(batch);
        mRefractionAlphaCallback->invoke(&parameters);
        batch->flush();
    }

    // 6. The murk of the fluids that have one.
    colourWrites(true, true);
    GraphicsGL::setAlphaBlending(true, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    drawFluids(1, true, true);

    // 7.
    if (targets)
    {
        GraphicsGL::bindFramebuffer(previousFramebuffer);
        GraphicsGL::setViewport(previousViewport[0], previousViewport[1], previousViewport[2], previousViewport[3]);
    }
    r.mDrawBuffer ^= 1;
}

} // namespace Ondrel

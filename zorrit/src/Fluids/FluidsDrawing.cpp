// The fluids on screen: each kind's particles are written as ribbons
// through their recent positions into the kind's slice of one vertex
// buffer, once for the base pass and once for the overlay pass, and drawn
// either straight into the frame or, from memory class 128, through the
// fluid target with a wobbling copy of the background behind steam and
// water. The bubbles come last.
//
// Every entry point leaves the blend state, the colour mask and the clear
// colour as it found them.

#include "Fluids/Fluids.h"
#include "Progress/GameSettings.h"

#include "GameKit/FluidTargets.h"

#include "Graphics/GraphicsGL.h"
#include "Graphics/QuadHelper.h"
#include "Graphics/SpriteBatch.h"
#include "Graphics/Textures/Texture.h"
#include "Graphics/Textures/TextureManager.h"
#include "Utilities/PlatformManager.h"
#include "Utilities/Rect.h"

#include <cstddef>

namespace Zorrit
{

using namespace ZC;
using Kestovar::Color;
using Kestovar::PositionTextureColorVert;
using Kestovar::SharedPtr;
using Kestovar::SpriteBatch;
using Kestovar::Vector2;
namespace GraphicsGL = Kestovar::GraphicsGL;

namespace
{

constexpr int kBasePass = 0;
constexpr int kOverlayPass = 1;
// The grey the refraction adds the background with.
constexpr uint8_t kRefractionGrey = 150;

// The cached blend state, the colour mask and the clear colour, put back
// when a draw is done.
class DrawStateScope
{
public:
    DrawStateScope()
    {
        const GraphicsGL::State& state = GraphicsGL::getState();
        mBlending = state.blending;
        mSource = state.blendSource;
        mDestination = state.blendDestination;
        glGetFloatv(GL_COLOR_CLEAR_VALUE, mClear);
        glGetBooleanv(GL_COLOR_WRITEMASK, mMask);
    }
    ~DrawStateScope()
    {
        glClearColor(mClear[0], mClear[1], mClear[2], mClear[3]);
        glColorMask(mMask[0], mMask[1], mMask[2], mMask[3]);
        GraphicsGL::setAlphaBlending(true, mSource, mDestination);
        GraphicsGL::setBlending(mBlending);
    }
    DrawStateScope(const DrawStateScope&) = delete;
    DrawStateScope& operator=(const DrawStateScope&) = delete;

private:
    bool mBlending;
    GLenum mSource;
    GLenum mDestination;
    GLfloat mClear[4] = {};
    GLboolean mMask[4] = {};
};

void alphaBlending()
{
    GraphicsGL::setAlphaBlending(true, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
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
        mRenderer->createVertexBuffer(Kestovar::FluidParticleSet::VertsPerParticle * mCapacity);
        mRenderer->createTargets();
        Kestovar::TextureManager* textures = Kestovar::TextureManager::getManager();
        for (int i = 0; i < NUM_BUBBLE_TEXTURES && i < int(mBubbleTextures.size()); ++i)
        {
            if (!mBubbleTextures[size_t(i)])
            {
                mBubbleTextures[size_t(i)] =
                    textures->getTexture(BubbleTexturePaths[i], SharedPtr<Kestovar::Callback>(),
                                         Kestovar::FileManager::PLATFORM_TAGGED, false);
            }
        }
    }
    return *mRenderer;
}

void Fluids::recreateFluidRTTs()
{
    _renderer().createTargets();
}

void Fluids::recreateGraphicsContext()
{
    // The old names belong to the current context: freed, not leaked.
    mRenderer.reset();
    _renderer();
}

int Fluids::_historyLength(bool threeColour) const
{
    const int memoryClass = mRenderer ? mRenderer->mMemoryClass : 0;
    const bool full = GameSettings::TargetFramerate == 0 && (threeColour ? memoryClass > 128 : memoryClass != 64);
    return full ? 3 : 7;
}

void Fluids::_fillSlice(int type, int pass)
{
    FluidsRenderer& r = _renderer();
    r.mCounts[type] = 0;
    const FluidInfo& fluid = mFluids[size_t(type)];
    if (fluid.mParticles->mLiveCount > 0 && r.mVerticesPerKind > 0)
    {
        const FluidDescription& d = fluid.mDescription;
        PositionTextureColorVert* out = r.mVertices.data() + size_t(type) * size_t(r.mVerticesPerKind);
        unsigned count = 0;
        const float offset = pass == kOverlayPass ? 0.5f : 0.0f;
        const bool overlay = pass == kOverlayPass;
        if (d.colorMode == 1)
        {
            fluid.mParticles->drawIntoVertBuffer(
                out, count, overlay ? d.coldColor2 : d.coldColor, overlay ? d.neutralColor2 : d.neutralColor,
                overlay ? d.hotColor2 : d.hotColor, 1, true, _historyLength(true), offset, 0);
        }
        else
        {
            const Color& colour = overlay ? d.neutralColor2 : d.neutralColor;
            fluid.mParticles->drawIntoVertBuffer(out, count, colour, colour, d.colorDensityMin, d.colorDensityMax, 1,
                                                 true, _historyLength(false), offset, Color(0, 0, 0, 255), 0);
        }
        r.mCounts[type] = int(count);
    }
    r.upload(type);
}

void Fluids::renderOffscreenTargets(int type, SpriteBatch&, const Vector2&, const Vector2&)
{
    FluidsRenderer& r = _renderer();
    GraphicsGL::setBlending(true);
    GraphicsGL::setActiveTexture(0);
    GraphicsGL::setTextureEnabled(true);
    if (r.mCounts[type] != 0)
    {
        const SharedPtr<Kestovar::Texture>& texture = mFluids[size_t(type)].mDescription.texture;
        GraphicsGL::bindTexture(texture && texture->hasGLTexture() ? texture->name_ : 0);
        r.drawSlice(type);
    }
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

void Fluids::draw(SpriteBatch& batch, const Vector2& p, const Vector2& s)
{
    FluidsRenderer& r = _renderer();
    const DrawStateScope scope;
    const auto pass = [&](int type, int which) {
        _fillSlice(type, which);
        renderOffscreenTargets(type, batch, p, s);
    };

    if (!r.usesTargets())
    {
        alphaBlending();
        pass(FT_STEAM, kOverlayPass);
        pass(FT_WATER, kOverlayPass);
        pass(FT_STEAM, kBasePass);
        pass(FT_WATER, kBasePass);
        pass(FT_BLACK_OOZE, kOverlayPass);
        pass(FT_BLACK_OOZE, kBasePass);
    }
    else
    {
        Kestovar::RenderTexture2D& half = *r.halfTarget();
        Kestovar::RenderTexture2D& full = *r.fullTarget();

        // 1. The background seen through the water.
        half.bind();
        half.setViewport();
        glClear(GL_COLOR_BUFFER_BIT);
        batch.start(SpriteBatch::BATCH_MODE_OPTIMAL_LAYERED);
        if (mBackgroundCallback)
        {
            DrawCallbackParameters parameters;
            parameters.mBatch = &batch;
            parameters.mCameraPosition = p;
            parameters.mCameraSize = s;
            mBackgroundCallback->invoke(&parameters);
        }
        batch.flush();
        half.unbind();
        glMatrixMode(GL_MODELVIEW);

        // 2. Steam and water into the fluid target.
        full.bind();
        full.setViewport();
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        alphaBlending();
        pass(FT_STEAM, kBasePass);
        pass(FT_WATER, kBasePass);

        // 3. The refraction adds the background where the fluids are.
        GraphicsGL::setAlphaBlending(true, GL_ONE, GL_ONE);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);
        GameKit::buildRefractionStrip(r.mRefraction, p, s, Vector2(half.maxU_, half.maxV_), kRefractionGrey,
                                      FluidsRenderer::sRefractionPhase);
        GraphicsGL::setActiveTexture(0);
        GraphicsGL::setTextureEnabled(true);
        GraphicsGL::bindTexture(half.name_);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        const char* base = reinterpret_cast<const char*>(r.mRefraction.data());
        const GLsizei stride = sizeof(PositionTextureColorVert);
        glVertexPointer(2, GL_FLOAT, stride, base + offsetof(PositionTextureColorVert, x));
        glTexCoordPointer(2, GL_FLOAT, stride, base + offsetof(PositionTextureColorVert, u));
        glColorPointer(4, GL_UNSIGNED_BYTE, stride, base + offsetof(PositionTextureColorVert, r));
        GraphicsGL::enableVertexClientState();
        GraphicsGL::enableTextureClientState();
        GraphicsGL::enableColorClientState();
        glDrawArrays(GL_TRIANGLE_STRIP, 0, GLsizei(r.mRefraction.size()));
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);

        // 4. The overlays only where the target is still clear.
        GraphicsGL::setAlphaBlending(true, GL_ONE_MINUS_DST_ALPHA, GL_DST_ALPHA);
        pass(FT_STEAM, kOverlayPass);
        pass(FT_WATER, kOverlayPass);

        // 5. The ooze over the refraction, undistorted.
        alphaBlending();
        pass(FT_BLACK_OOZE, kOverlayPass);
        pass(FT_BLACK_OOZE, kBasePass);

        // 6. The target over the scene, flipped and clamped.
        full.unbind();
        glMatrixMode(GL_MODELVIEW);
        GraphicsGL::setActiveTexture(0);
        GraphicsGL::setTextureEnabled(true);
        alphaBlending();
        GraphicsGL::bindTexture(full.name_);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        const Kestovar::Rect rect(full.minU_, full.minV_, full.maxU_ - full.minU_, full.maxV_ - full.minV_);
        Kestovar::QuadHelper::drawQuad(full.name_, p, 0.0f, Vector2(s.x, -s.y), rect, Color::White);
    }

    // The bubbles last, over every fluid.
    GraphicsGL::setAlphaBlending(true, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    if (mBubbles.mLiveCount > 0)
    {
        batch.start(SpriteBatch::BATCH_MODE_OPTIMAL_LAYERED);
        mBubbles.drawParticles(batch, mBubbleTextures, Color::White, 0);
        batch.flush();
    }
}

} // namespace Zorrit

// One frame of a sibling level on screen: terrain, background, the objects'
// backgrounds, fluids, decorations, effects, the objects in their three
// layers and the top effects, ordered by small depth offsets under a
// less-or-equal depth test instead of sorting.
//
// draw leaves the depth test, the model-view matrix and the cached blend
// state as it found them.

#include "World/World.h"

#include "Interactive/InteractiveObject.h"

#include "GameKit/LayeredDrawing.h"

#include "Animation/SkeletalAnimation/SkeletonActor.h"
#include "Containers/MemberCallback.h"
#include "Graphics/GraphicsGL.h"
#include "Graphics/SpriteBatch.h"
#include "Utilities/Logger.h"
#include "Utilities/Rect.h"

#include <algorithm>

namespace Zorrit
{

using namespace ZC;
using Kestovar::Color;
using Kestovar::SharedPtr;
using Kestovar::SpriteBatch;
using Kestovar::Texture;
using Kestovar::Vector2;
namespace GraphicsGL = Kestovar::GraphicsGL;
using namespace GameKit::LayeredDrawing;

namespace
{

// Depth steps along z, applied one after the other from the camera's
// matrix.
constexpr float kTerrainDepth = -0.6f;
// The steps add up: the backdrop ends at -0.8, the objects' backgrounds at -0.75, fluids at -0.7,
// decorations at about -0.6, particles at -0.59 and the three object layers at -0.44, -0.34 and
// -0.24. A changed step moves all that come after it.
constexpr float kBackgroundStep = -0.2f;
constexpr float kObjectBackgroundStep = 0.05f;
constexpr float kFluidStep = 0.05f;
constexpr float kDecorationStep = 0.1f;
constexpr float kParticleStep = 0.01f;
constexpr float kObjectStep = 0.05f;
constexpr float kObjectLayerStep = 0.1f;
// A layer has room for about 10000 of these steps before its last object reaches the next layer's
// depth.
constexpr float kEachObjectStep = 0.00001f;
constexpr float kTopParticleStep = 0.05f;
// The backdrop follows the camera at this share of its motion.
constexpr float kParallax = 0.7f;
constexpr float kObjectDebugWidth = 0.2f;
constexpr int kSparkleTexture = 76;

// An index out of range gives an empty pointer, which the callers take as nothing to draw.
SharedPtr<Texture> textureAt(const std::vector<SharedPtr<Texture>>& list, int index)
{
    return index >= 0 && index < int(list.size()) ? list[size_t(index)] : SharedPtr<Texture>();
}

} // namespace

Color World::coalSparkleColor(float glow)
{
    // A higher glow gives a dimmer, more transparent sparkle. Glow 0 gives t = 217 and k = 39, so
    // the colour is (61, 52, 35) with alpha 39; glow 2.5 gives t = 243, k = 13 and (38, 29, 11)
    // with alpha 13.
    const int t = int(glow * 10.239997f + 217.6f);
    const int k = std::clamp(256 - t, 0, 255);
    const auto channel = [](int value) { return std::clamp(value, 0, 255); };
    return Color(channel(int(0.9f * float(k - 255)) + 255), channel(int(0.9f * float(k - 167)) + 167),
                 channel(int(0.9f * float(k))), k);
}

void World::_drawBackdrop(SpriteBatch* batch, const SharedPtr<Texture>& texture, const Vector2& p, const Vector2& s)
{
    if (!texture)
    {
        return;
    }
    const float f = mBackgroundScale;
    const float u = texture->maxU_ - texture->minU_;
    const float cu = texture->minU_ + u / 2.0f;
    const float cv = texture->minV_ + (texture->maxV_ - texture->minV_) / 2.0f;
    // The screen's centre samples the texture's centre shifted by 0.7 of the camera position, at f
    // * u per world unit. With u = 1, cu = 0.5, f = 0.01, p.x = 10 and s.x = 40 the left edge is
    // 0.5 + 0.01 * (7 - 20) = 0.37 and the width 0.4, so the middle lies at 0.57. The height is
    // negative because v runs against world y.
    const Vector2 corner(cu + f * u * (kParallax * p.x - s.x / 2.0f), cv + f * u * (s.y / 2.0f - kParallax * p.y));
    const Vector2 size(f * u * s.x, -f * u * s.y);
    batch->drawQuad(0, texture, p, 0.0f, s, Kestovar::Rect(corner, size), Color::White,
                    Kestovar::VertexColorBlendMultiply);
}

void World::draw(SpriteBatch* batch, const Vector2& p, const Vector2& s, int flags)
{
    if (batch == nullptr || !mGrid)
    {
        return;
    }
    _ensureGraphics();
    // Installed at the first draw that finds fluids, and again if mFluids is replaced by one
    // without callbacks; the background callback stands for all three. They are given a plain
    // this, so the fluids must not call them once the world is gone.
    if (mFluids && !mFluids->mBackgroundCallback)
    {
        using Callback = Kestovar::MemberCallback<World>;
        mFluids->mBackgroundCallback = SharedPtr<Kestovar::Callback>(new Callback(this, &World::_drawWaterBG));
        mFluids->mRefractionColorCallback =
            SharedPtr<Kestovar::Callback>(new Callback(this, &World::_drawFluidRefractionColor));
        mFluids->mRefractionAlphaCallback =
            SharedPtr<Kestovar::Callback>(new Callback(this, &World::_drawFluidRefractionAlpha));
    }
    const GraphicsGL::State& state = GraphicsGL::getState();
    // Copied into locals because state is a reference and the drawing below changes the blend
    // state behind it.
    const bool blending = state.blending;
    const GLenum blendSource = state.blendSource;
    const GLenum blendDestination = state.blendDestination;
    const GLboolean depthTest = glIsEnabled(GL_DEPTH_TEST);
    GLint depthFunction = GL_LESS;
    glGetIntegerv(GL_DEPTH_FUNC, &depthFunction);

    // 1. The rock mask, when rock changed.
    batch->flush();
    if (mRockNeedsRender)
    {
        _renderRockRTT();
        mRockNeedsRender = false;
    }

    // 2-3. Terrain.
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glEnable(GL_DEPTH_TEST);
    // Quads of one pass can share a depth, so with a strict less-than test the later of two
    // overlapping ones would vanish.
    glDepthFunc(GL_LEQUAL);
    depthStep(kTerrainDepth);
    // The depth step stands outside this test, here as for the objects' backgrounds and the
    // fluids, so switching one of these passes off leaves the depths of the others in place.
    if (flags & DRAW_TERRAIN)
    {
        startBatch(batch);
        _drawGrid(batch, p, s);
        batch->flush();
    }
    Kestovar::Logger::printf("QJX", Kestovar::Logger::Debug, "World::draw()\n");
    GraphicsGL::checkForError();

    // 5. The backdrop, scrolling at 0.7 of the camera.
    depthStep(kBackgroundStep);
    // Drawn after the terrain yet behind it: the depth test drops the backdrop wherever terrain
    // has written depth.
    startBatch(batch);
    _drawBackdrop(batch, mBackgroundTexture, p, s);
    batch->flush();

    // 6. The objects' backgrounds.
    depthStep(kObjectBackgroundStep);
    if (flags & DRAW_OBJECTS)
    {
        for (int layer = 0; layer < 3; ++layer)
        {
            startBatch(batch);
            for (InteractiveObject* object : mObjects)
            {
                object->drawBackground(batch, layer, false, kObjectDebugWidth);
            }
            batch->flush();
        }
    }

    // 7. Fluids.
    depthStep(kFluidStep);
    if ((flags & DRAW_FLUIDS) && mFluids)
    {
        mFluids->draw(*batch, p, s);
    }

    // 8. Algae and coal.
    depthStep(kDecorationStep);
    premultiplied();
    startBatch(batch);
    _drawGridSprites(batch);
    batch->flush();

    // 9. Effects and the lower ribbons.
    depthStep(kParticleStep);
    startBatch(batch);
    if (mEffectParticles)
    {
        mEffectParticles->drawParticles(*batch, mEffectTextures, Color::White, WORLD_LAYER_PARTICLES);
    }
    if (mRibbonsUnder)
    {
        mRibbonsUnder->drawParticles(*batch, mWindRibbonTexture, Color::White, WORLD_LAYER_PARTICLES);
    }
    batch->flush();

    // 10. The objects, layer by layer, each a little nearer than the last.
    depthStep(kObjectStep);
    if (flags & DRAW_OBJECTS)
    {
        premultiplied();
        for (int layer = 0; layer < 3; ++layer)
        {
            // The layer step comes before the push and so lasts into the next layer, while the
            // small steps per object are undone by the pop.
            depthStep(kObjectLayerStep);
            glPushMatrix();
            startBatch(batch);
            for (InteractiveObject* object : mObjects)
            {
                depthStep(kEachObjectStep);
                object->draw(batch, layer, false, kObjectDebugWidth);
            }
            // The hero goes in front of the objects of its own layer but behind the later layers;
            // a pass number outside 0 to 2 leaves it undrawn.
            if (mHero != nullptr && layer == mHeroDrawPass)
            {
                depthStep(kEachObjectStep);
                mHero->draw(batch, true, false);
            }
            batch->flush();
            glPopMatrix();
        }
    }

    // 11. Top effects and the upper ribbons.
    depthStep(kTopParticleStep);
    startBatch(batch);
    if (mTopEffectParticles)
    {
        mTopEffectParticles->drawParticles(*batch, mEffectTextures, Color::White, WORLD_LAYER_TOP_PARTICLES);
    }
    if (mRibbonsOver)
    {
        mRibbonsOver->drawParticles(*batch, mWindRibbonTexture, Color::White, WORLD_LAYER_TOP_PARTICLES);
    }
    batch->flush();

    // 12.
    glDepthFunc(GLenum(depthFunction));
    if (!depthTest)
    {
        glDisable(GL_DEPTH_TEST);
    }
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    // The order matters: the first call restores the factors but turns blending on, and the second
    // puts the switch back to what it was.
    GraphicsGL::setAlphaBlending(true, blendSource, blendDestination);
    GraphicsGL::setBlending(blending);
    startBatch(batch);
}

void World::_drawGridSprites(SpriteBatch* batch)
{
    for (const auto& [cell, dot] : mAlgaeDots)
    {
        const SharedPtr<Texture> texture = textureAt(mAlgaeTextures, dot.mTextureIndex);
        if (texture)
        {
            batch->drawQuad(WORLD_LAYER_TOP_PARTICLES, texture, dot.mPosition, dot.mAngle, dot.mSize, Color::White,
                            Kestovar::VertexColorBlendMultiply);
        }
    }
    for (const auto& [cell, dot] : mCoalDots)
    {
        const SharedPtr<Texture> texture = textureAt(mCoalTextures, dot.mTextureIndex);
        if (texture)
        {
            batch->drawQuad(WORLD_LAYER_TOP_PARTICLES, texture, dot.mPosition, dot.mAngle, dot.mSize, dot.mGlowColor,
                            Kestovar::VertexColorBlendMultiply);
        }
    }
    const SharedPtr<Texture> sparkle = textureAt(mEffectTextures, kSparkleTexture);
    if (!sparkle)
    {
        return;
    }
    // A second pass, so the sparkles are handed over after all coal dots and not between them. A
    // dot of size 2 gets a sparkle of size 6, centred 1.5 below it.
    for (const auto& [cell, dot] : mCoalDots)
    {
        if (dot.mSparkles)
        {
            batch->drawQuad(WORLD_LAYER_TOP_PARTICLES, sparkle,
                            Vector2(dot.mPosition.x, dot.mPosition.y - 0.75f * dot.mSize.y), dot.mAngle,
                            dot.mSize * 3.0f, coalSparkleColor(dot.mGlowPhase), Kestovar::VertexColorBlendMultiply);
        }
    }
}

// Called back on behalf of mFluids, with the camera taken from the request. It repeats the
// objects' backgrounds over the water's own backdrop, whatever the draw flags say.
void World::_drawWaterBG(void* parameters)
{
    const auto* request = static_cast<const Fluids::DrawCallbackParameters*>(parameters);
    SpriteBatch* batch = request->mBatch;
    premultiplied();
    _drawBackdrop(batch, mWaterBackgroundTexture, request->mCameraPosition, request->mCameraSize);
    for (int layer = 0; layer < 3; ++layer)
    {
        for (InteractiveObject* object : mObjects)
        {
            object->drawBackground(batch, layer, false, kObjectDebugWidth);
        }
    }
}

void World::_drawFluidRefractionColor(void*) {}

void World::_drawFluidRefractionAlpha(void*) {}

} // namespace Zorrit

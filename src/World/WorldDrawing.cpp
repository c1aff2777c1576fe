// One frame of the level on screen: terrain, background, room and character,
// objects, fluids, decorations and effects, in layers ordered by small depth
// offsets instead of sorting; and the fluid renderer's drawing callbacks.
//
// Each group says which blend state it draws with; draw leaves the depth
// test, the depth function, the model-view matrix and the cached blend state
// as it found them.

#include "World/World.h"

#include "Interactive/InteractiveObject.h"

#include "GameKit/LayeredDrawing.h"

#include "Animation/SkeletalAnimation/SkeletonActor.h"
#include "Containers/MemberCallback.h"
#include "Graphics/GraphicsGL.h"
#include "Graphics/SpriteBatch.h"
#include "Graphics/Textures/TextureManager.h"
#include "Utilities/Rect.h"

namespace Ondrel
{

using namespace OndrelConstants;
using Kestovar::Color;
using Kestovar::SharedPtr;
using Kestovar::SpriteBatch;
using Kestovar::Texture;
using Kestovar::Vector2;
namespace GraphicsGL = Kestovar::GraphicsGL;
using namespace GameKit::LayeredDrawing;

namespace
{

// Depth offsets of the groups along z, applied one after the other.
constexpr float kTerrainDepth = -2.8f;
// Negative, unlike the steps after it: the sum goes from -2.8 for the terrain to -3.0 for the
// tile. The terrain is drawn first but the background lies behind it, so the depth test can drop
// the tile where terrain already covers it.
constexpr float kBackgroundStep = -0.2f;
constexpr float kInnerStep = 0.01f;
constexpr float kRoomStep = 0.05f;
constexpr float kObjectBackgroundStep = 0.05f;
// With every earlier group drawn the sum here is -2.83, just behind the terrain at -2.8; the next
// step moves on to -2.73, in front of it. Changing one step shifts all later groups, so check the
// sums against -2.8.
constexpr float kFluidStep = 0.05f;
constexpr float kDecorationStep = 0.1f;
constexpr float kTopEffectStep = 0.25f;
constexpr float kForegroundStep = 0.05f;

// Width of the objects' debug lines (their passes draw no debug here).
constexpr float kObjectDebugWidth = 0.2f;
// The storyline band drifts by this share of its width per second.
constexpr float kBandDrift = 0.0035f;
// The background tile's window follows the camera at this share of its motion.
constexpr float kParallax = 0.7f;

// Drawn additively, 96 of 255 adds about 38 percent of the band's colour. The water background
// uses white instead and so gets the band at full strength.
const Color kBandColour(96, 96, 96, 255);
const Color kRoomInWaterColour(65, 65, 65, 255);
const Color kHazeAlphaColour(10, 10, 10, 10);

// A texture object can exist without its GL texture, so both are tested, the pointer first.
bool usable(const SharedPtr<Texture>& texture)
{
    return texture && texture->hasGLTexture();
}

// The heat haze's texture, from the texture manager's cache.
SharedPtr<Texture> hazeTexture()
{
    return Kestovar::TextureManager::getManager()->getTexture(
        "/Textures/coal_haze.png", SharedPtr<Kestovar::Callback>(), Kestovar::FileManager::PLATFORM_TAGGED, false);
}

// The objects' three drawing passes.
void drawObjectBackgrounds(const std::vector<InteractiveObject*>& objects, SpriteBatch* batch)
{
    for (InteractiveObject* object : objects)
    {
        object->drawBackground(batch, false, kObjectDebugWidth);
    }
}

void drawObjectBodies(const std::vector<InteractiveObject*>& objects, SpriteBatch* batch)
{
    for (InteractiveObject* object : objects)
    {
        object->draw(batch);
    }
}

void drawObjectForegrounds(const std::vector<InteractiveObject*>& objects, SpriteBatch* batch)
{
    for (InteractiveObject* object : objects)
    {
        object->drawForeground(batch, false, kObjectDebugWidth);
    }
}

} // namespace

// Needs mFluids to exist: without it nothing is bound, so call this again once the fluid renderer
// has been created. The callbacks are bound to this world, which must therefore outlive their use.
void World::_setFluidDrawCallbacks()
{
    if (!mFluids)
    {
        return;
    }
    using Callback = Kestovar::MemberCallback<World>;
    mFluids->mBackgroundCallback = SharedPtr<Kestovar::Callback>(new Callback(this, &World::_drawWaterBG));
    mFluids->mRefractionColorCallback =
        SharedPtr<Kestovar::Callback>(new Callback(this, &World::_drawFluidRefractionColor));
    mFluids->mRefractionAlphaCallback =
        SharedPtr<Kestovar::Callback>(new Callback(this, &World::_drawFluidRefractionAlpha));
}

// Draws one quad that fills the view and scrolls the picture by moving its texture window, not the
// quad. The window usually reaches past the texture's own range, so the pattern depends on the
// texture repeating.
void World::_drawBackgroundTile(SpriteBatch* batch, const SharedPtr<Texture>& texture, const Vector2& p,
                                const Vector2& s, const Color& colour)
{
    if (!texture)
    {
        return;
    }
    const Vector2 a(texture->minU_, texture->minV_);
    const Vector2 b(texture->maxU_, texture->maxV_);
    // Minimum minus maximum, so d is negative and the window runs backwards on both axes.
    const Vector2 d = a - b;
    const float k = mBackgroundTileScale;
    const Vector2 size = d * k * s;
    // The first two terms centre the window on the texture, the last scrolls it. With coordinates
    // 0 to 1, k 0.1, s (20, 10) and p (0, 0), size is (-2, -1) and origin (1.5, 1). Moving p to
    // (10, 0) shifts origin.x by -0.7 to 0.8; a picture fixed in the world would need -1.
    const Vector2 origin = (a + b) * 0.5f - size * 0.5f + d * (kParallax * k) * p;
    batch->drawQuad(0, texture, p, 0.0f, s, Kestovar::Rect(origin, size), colour, Kestovar::VertexColorBlendMultiply);
}

void World::_drawStorylineBand(SpriteBatch* batch, const Color& colour)
{
    const SharedPtr<Texture>& band = mStorylineTileTexture;
    // The width test protects the division below.
    if (!usable(band) || band->width_ == 0)
    {
        return;
    }
    const float width = mLevelBounds.mMax.x - mLevelBounds.mMin.x;
    const float height = width * float(band->height_) / float(band->width_);
    // The quad is two heights tall and centred one height from mMax.y, so its edge meets the
    // level's bound. For x from 0 to 100, mMax.y 50 and a 1024 by 256 texture, height is 25, the
    // centre (50, 25) and the quad covers y from 0 to 50.
    const Vector2 centre((mLevelBounds.mMin.x + mLevelBounds.mMax.x) / 2.0f, mLevelBounds.mMax.y - height);
    // The window is one texture wide and runs from v 1 to 0. Its left edge moves by -0.35 in 100
    // seconds, so the texture has to repeat horizontally.
    const Kestovar::Rect window(-kBandDrift * mElapsedTime, 1.0f, 1.0f, -1.0f);
    batch->drawQuad(0, band, centre, 0.0f, Vector2(width, 2.0f * height), window, colour,
                    Kestovar::VertexColorBlendMultiply);
}

// Each group follows one pattern: step the depth, set the blend state, start the batch, queue
// quads, flush. The flush must come before the next depth or blend change, or queued quads would
// be drawn with the later state. The main depth steps stand outside the mask tests, so leaving a
// group out does not disturb the order of the rest.
void World::draw(SpriteBatch* batch, const Vector2& cameraPosition, const Vector2& cameraSize, int mask)
{
    if (batch == nullptr)
    {
        return;
    }
    const GraphicsGL::State& state = GraphicsGL::getState();
    // Copied before any group changes the blending, because state is a reference and could follow
    // those changes.
    const bool blending = state.blending;
    const GLenum blendSource = state.blendSource;
    const GLenum blendDestination = state.blendDestination;
    const GLboolean depthTest = glIsEnabled(GL_DEPTH_TEST);
    GLint depthFunction = GL_LESS;
    glGetIntegerv(GL_DEPTH_FUNC, &depthFunction);

    // 1. Terrain.
    batch->flush();
    // The batch was flushed first so that quads the caller had queued still use the caller's
    // matrix and depth settings.
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glEnable(GL_DEPTH_TEST);
    // Quads of one group share a depth. GL_LEQUAL lets a later quad cover an earlier one there,
    // where GL_LESS would reject it.
    glDepthFunc(GL_LEQUAL);
    depthStep(kTerrainDepth);
    if (mask & DRAW_TERRAIN)
    {
        startBatch(batch);
        _drawGrid(batch, cameraPosition, cameraSize);
        batch->flush();
    }

    // 2. Background tile and storyline band.
    depthStep(kBackgroundStep);
    if (mask & DRAW_BACKGROUND)
    {
        premultiplied();
        startBatch(batch);
        _drawBackgroundTile(batch, mBackgroundTile, cameraPosition, cameraSize, Color::White);
        batch->flush();
        // Inner steps are taken only when their group is drawn. Skipping one moves later groups by
        // 0.01 but keeps their order, since the steps from here on are positive.
        depthStep(kInnerStep);
        additive();
        startBatch(batch);
        _drawStorylineBand(batch, kBandColour);
        batch->flush();
    }

    // 3. The goal room with the character.
    depthStep(kRoomStep);
    // The position (-1, -1) stands for no room. Without a room or a character, neither the room
    // texture nor the character is drawn.
    const bool room = mRoomPosition != Vector2(-1.0f, -1.0f);
    if (mask & DRAW_ROOM)
    {
        premultiplied();
        if (mCharacter != nullptr && room)
        {
            startBatch(batch);
            if (mRoomTexture)
            {
                batch->drawQuad(1, mRoomTexture, mRoomPosition, 0.0f, mRoomSize, Color::White,
                                Kestovar::VertexColorBlendMultiply);
            }
            batch->flush();
            depthStep(kInnerStep);
            startBatch(batch);
            mCharacter->draw(batch, false, false);
            batch->flush();
        }
    }

    // 4. The objects' back parts and the foreground effects.
    depthStep(kObjectBackgroundStep);
    if (mask & DRAW_OBJECTS)
    {
        premultiplied();
        startBatch(batch);
        drawObjectBackgrounds(mObjects, batch);
        if (mForegroundParticles)
        {
            mForegroundParticles->drawParticles(*batch, mEffectTextures, Color::White, WORLD_LAYER_BG);
        }
        batch->flush();
    }

    // 5. Fluids.
    depthStep(kFluidStep);
    if ((mask & DRAW_FLUIDS) && mFluids)
    {
        // The renderer can call back into _drawWaterBG and the two refraction methods during this
        // call. The next groups set their own blend state and so do not depend on what it leaves.
        mFluids->draw(batch, cameraPosition, cameraSize);
    }

    // 6. Terrain decorations, effects, then the objects.
    depthStep(kDecorationStep);
    if (mask & DRAW_BACKGROUND)
    {
        premultiplied();
        startBatch(batch);
        _drawGridSprites(batch);
        batch->flush();
        depthStep(kInnerStep);
        startBatch(batch);
        if (mEffectParticles)
        {
            mEffectParticles->drawParticles(*batch, mEffectTextures, Color::White, WORLD_LAYER_PARTICLES);
        }
        if (mWindRibbonsDown && mWindRibbonTexture)
        {
            mWindRibbonsDown->drawParticles(*batch, mWindRibbonTexture, Color::White, WORLD_LAYER_PARTICLES);
        }
        batch->flush();
        // Object bodies need both DRAW_BACKGROUND and DRAW_OBJECTS, while the back and front parts
        // need DRAW_OBJECTS alone. Their extra step puts them in front of the effects just drawn.
        if (mask & DRAW_OBJECTS)
        {
            depthStep(kInnerStep);
            premultiplied();
            startBatch(batch);
            drawObjectBodies(mObjects, batch);
            batch->flush();
        }
    }

    // 7. Top effects, the room's overlay and the character's props.
    depthStep(kTopEffectStep);
    // DRAW_ROOM also governs the splashes and upward ribbons, which are drawn even when the level
    // has no room.
    if (mask & DRAW_ROOM)
    {
        premultiplied();
        startBatch(batch);
        if (mSplashParticles)
        {
            mSplashParticles->drawParticles(*batch, mEffectTextures, Color::White, WORLD_LAYER_TOP_PARTICLES);
        }
        if (mWindRibbonsUp && mWindRibbonTexture)
        {
            mWindRibbonsUp->drawParticles(*batch, mWindRibbonTexture, Color::White, WORLD_LAYER_TOP_PARTICLES);
        }
        batch->flush();
        if (room && mCharacter != nullptr)
        {
            depthStep(kInnerStep);
            startBatch(batch);
            if (mRoomOverlayTexture)
            {
                batch->drawQuad(1, mRoomOverlayTexture, mRoomPosition, 0.0f, mRoomSize, Color::White,
                                Kestovar::VertexColorBlendMultiply);
            }
            batch->flush();
            // The props get a step of their own so that they lie in front of the room's overlay.
            depthStep(kInnerStep);
            startBatch(batch);
            mCharacter->drawProps(batch);
            batch->flush();
        }
    }

    // 8. The objects' front parts.
    depthStep(kForegroundStep);
    if (mask & DRAW_OBJECTS)
    {
        premultiplied();
        startBatch(batch);
        drawObjectForegrounds(mObjects, batch);
        batch->flush();
    }

    glDepthFunc(GLenum(depthFunction));
    // The depth test was switched on above, so only the case where it had been off needs undoing.
    if (!depthTest)
    {
        glDisable(GL_DEPTH_TEST);
    }
    // The matrix mode is set again in case a drawing call changed it; the pop then undoes all
    // depth steps at once.
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    // The factors go back first, which switches blending on, and then the saved flag. In the
    // reverse order blending would stay on for a caller that had it off.
    GraphicsGL::setAlphaBlending(true, blendSource, blendDestination);
    GraphicsGL::setBlending(blending);
    // Leaves the caller a started batch under the restored state.
    startBatch(batch);
}

// Paints what is seen through the fluid, from back to front without depth steps, around the
// request's view instead of the camera passed to draw. It expects a started batch and leaves its
// last quads in it for the caller to flush.
void World::_drawWaterBG(void* params)
{
    const auto* request = static_cast<const FluidDrawCallbackParameters*>(params);
    SpriteBatch* batch = request->mBatch;
    premultiplied();
    _drawBackgroundTile(batch, mBackgroundTileBright, request->mViewCentre, request->mViewSize, Color::White);
    // Sends the tile out before additive() changes the blending it needs.
    batch->flush();
    startBatch(batch);
    additive();
    _drawStorylineBand(batch, Color::White);
    batch->flush();
    startBatch(batch);
    premultiplied();
    drawObjectBackgrounds(mObjects, batch);
    // Same condition as in draw, but the overlay and the props are left out here.
    if (mCharacter != nullptr && mRoomPosition != Vector2(-1.0f, -1.0f))
    {
        if (mRoomTexture)
        {
            batch->drawQuad(0, mRoomTexture, mRoomPosition, 0.0f, mRoomSize, kRoomInWaterColour,
                            Kestovar::VertexColorBlendMultiply);
        }
        mCharacter->draw(batch, true, false);
    }
}

// Draws the haze particles that _emitEmber adds. This pass and the alpha pass use the same set and
// texture, and each draws nothing if either is absent.
void World::_drawFluidRefractionColor(void* params)
{
    SpriteBatch* batch = static_cast<const FluidDrawCallbackParameters*>(params)->mBatch;
    const SharedPtr<Texture> haze = hazeTexture();
    if (mRefractionParticles && haze)
    {
        mRefractionParticles->drawParticles(*batch, haze, Color::White, WORLD_LAYER_TOP_PARTICLES, 2.0f, false);
    }
}

void World::_drawFluidRefractionAlpha(void* params)
{
    SpriteBatch* batch = static_cast<const FluidDrawCallbackParameters*>(params)->mBatch;
    const SharedPtr<Texture> haze = hazeTexture();
    if (mRefractionParticles && haze)
    {
        // The colour is 10 of 255 in every channel, so each particle contributes only about 4
        // percent and overlapping ones build up gradually.
        mRefractionParticles->drawParticles(*batch, haze, kHazeAlphaColour, WORLD_LAYER_TOP_PARTICLES, 1.0f, false);
    }
}

} // namespace Ondrel

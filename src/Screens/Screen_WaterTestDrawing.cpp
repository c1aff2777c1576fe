// The play screen's drawing: on layer 0 the fluids' off-screen render, the
// level, the scenery past the level's top or bottom (the end caps), the
// special goal-item glow and the veil of mystery levels; on layer 1 the HUD,
// the tilt prompt and the level fade.

#include "Screens/Screen_WaterTest.h"

#include "Drawing/DrawHelpers.h"
#include "Math/MathConstants.h"
#include "Progress/GameSettings.h"
#include "World/World.h"

#include "Animation/SkeletalAnimation/SkeletonActor.h"
#include "Graphics/Camera.h"
#include "Graphics/GUI/ScreenCoord.h"
#include "Graphics/GraphicsGL.h"
#include "Graphics/Sprite.h"
#include "Screens/Transition.h"
#include "Utilities/PlatformManager.h"
#include "Utilities/Rect.h"

#include <GLES/gl.h>

#include <cmath>

namespace Ondrel
{

using namespace Kestovar;
using namespace OndrelConstants;

namespace
{

using Kestovar::kPi;

// Has to be asked before heightAtWidth, which follows the pointer and divides by the width.
bool drawable(const SharedPtr<Texture>& texture)
{
    return texture && texture->hasGLTexture() && texture->width_ > 0;
}

// The height that keeps the texture's aspect at width w.
float heightAtWidth(const SharedPtr<Texture>& texture, float w)
{
    // A texture of 256 by 64 at width 100 gives 25.
    return w * float(texture->height_) / float(texture->width_);
}

// Depth -0.11 lies just inside the HUD projection's near plane of 0.1. GL_MODELVIEW is left as the
// current matrix mode.
void modelViewForDrawing()
{
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatef(0.0f, 0.0f, -0.11f);
}

} // namespace

// Called once per layer. The batch is started and flushed here, so a helper that flushes it midway
// must start it again before returning.
void Screen_WaterTest::draw(int layer)
{
    if (!mLoadFinished || mIsDrawPause)
    {
        // While a level loads or drawing is paused, nothing but the fade appears, whatever the
        // layer.
        if (mLevelTransition)
        {
            mLevelTransition->draw();
        }
        return;
    }
    mSpriteBatch.start(SpriteBatch::BATCH_MODE_OPTIMAL_LAYERED);
    if (layer == 1)
    {
        _drawInterfaceLayer();
    }
    else if (layer == 0)
    {
        _drawWorldLayer();
    }
    mSpriteBatch.flush();
}

void Screen_WaterTest::_drawInterfaceLayer()
{
    // The HUD and the tilt prompt belong to playable levels only; the fade below is drawn in
    // either case.
    if (mIsPlayable == 1)
    {
        const Vector2 screen = ScreenCoord::sScreenSize;
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        // Puts the origin at the top left with y downwards, one unit per screen unit, as the
        // widgets' positions expect.
        glOrthof(0.0f, screen.x, screen.y, 0.0f, 0.1f, 1.0f);
        modelViewForDrawing();
        // Textures are premultiplied.
        GraphicsGL::setAlphaBlending(true, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        if (!mPerformanceTest)
        {
            mWidgetMgr->drawAll(mSpriteBatch);
        }
        // Sends the widgets out before the tilt prompt, so the prompt lies on top of them.
        mSpriteBatch.flush();
        mSpriteBatch.start(SpriteBatch::BATCH_MODE_OPTIMAL_LAYERED);
        if (mTiltPrompt)
        {
            mTiltPrompt->draw(&mSpriteBatch);
        }
    }
    if (mLevelTransition)
    {
        // The fade draws with its own batch: what this one holds goes first.
        mSpriteBatch.flush();
        mLevelTransition->draw();
        mSpriteBatch.start(SpriteBatch::BATCH_MODE_OPTIMAL_LAYERED);
    }
}

// Paints from back to front: the fluids' off-screen targets, the level, the scenery past its ends,
// the goal item and last the veil. The end caps and the goal item read mWorld unchecked, so they
// may only be called after the test for a world here.
void Screen_WaterTest::_drawWorldLayer()
{
    const Vector2 p = mCamera->getPosition();
    const Vector2 s = mCamera->getSize();
    mCamera->updateViewport();
    modelViewForDrawing();
    if (!mWorld)
    {
        return;
    }
    // Devices of memory tier 64 or below skip the off-screen pass.
    if (PlatformManager::getInstancePtr()->getMemoryTier() > 64 && mWorld->mFluids)
    {
        mSpriteBatch.flush();
        // `state` is a reference to the live state, so the viewport and framebuffer are copied out
        // before the off-screen pass changes them.
        const GraphicsGL::State& state = GraphicsGL::getState();
        const int32_t viewport[4] = {state.viewportX, state.viewportY, state.viewportWidth, state.viewportHeight};
        const int32_t framebuffer = state.framebuffer;
        // Both matrices are saved, as the off-screen pass may set its own. They are restored in
        // reverse order, which also leaves GL_MODELVIEW current for the drawing that follows.
        glMatrixMode(GL_MODELVIEW);
        glPushMatrix();
        glMatrixMode(GL_PROJECTION);
        glPushMatrix();
        mWorld->mFluids->renderOffscreenTargets(&mSpriteBatch, p, s);
        glMatrixMode(GL_PROJECTION);
        glPopMatrix();
        glMatrixMode(GL_MODELVIEW);
        glPopMatrix();
        // The framebuffer that was bound before is restored, not 0, since the screen's own need
        // not have that number.
        GraphicsGL::bindFramebuffer(framebuffer);
        GraphicsGL::setViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
        mSpriteBatch.start(SpriteBatch::BATCH_MODE_OPTIMAL_LAYERED);
    }
    mWorld->draw(&mSpriteBatch, p, s, World::DRAW_ALL);
    // Set again because the level's drawing may leave another blending behind, and the textures
    // below are premultiplied.
    GraphicsGL::setAlphaBlending(true, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    _drawEndcaps(&mSpriteBatch);
    _drawPlatinumDuck(&mSpriteBatch);
    // Comes last so that it darkens the end caps and the goal item too. It is sized by the level,
    // not by the view.
    if (mIsMysteryLevel)
    {
        const AABB& bounds = mWorld->mLevelBounds;
        drawMiddleGradient(&mSpriteBatch, (bounds.mMin + bounds.mMax) * 0.5f, bounds.mMax - bounds.mMin,
                           Color(0, 0, 0, 128));
    }
}

// Draws one end per call: a view past the top returns before the bottom is looked at. Widths and x
// come from the level's resting view, mCameraSize and mCameraPos, while the heights at the bottom
// follow the camera's current size.
void Screen_WaterTest::_drawEndcaps(SpriteBatch* batch)
{
    const AABB& bounds = mWorld->mLevelBounds;
    const float w = mCameraSize.x;
    const float x = mCameraPos.x;
    const float top = bounds.mMax.y;
    const float bottom = bounds.mMin.y;

    if (mViewMax.y > top)
    {
        if (mShowTopEdge && drawable(mLevelEndCapTexture))
        {
            const float h = heightAtWidth(mLevelEndCapTexture, w);
            // The height is negative since world y points up while texture rows run down. The cap
            // fills `top` to `top + h` and the gradient the next h above: with h = 10 the centres
            // lie 5 and 15 over the level.
            batch->drawQuad(0, mLevelEndCapTexture, Vector2(x, top + h * 0.5f), 0.0f, Vector2(w, -h), Color::White,
                            VertexColorBlendMultiply);
            if (drawable(mEndcapGradientTexture))
            {
                batch->drawQuad(0, mEndcapGradientTexture, Vector2(x, top + 1.5f * h), 0.0f, Vector2(w, h),
                                Color::White, VertexColorBlendMultiply);
            }
        }
        return;
    }
    if (mViewMin.y >= bottom)
    {
        return;
    }
    const float cameraHeight = mCamera->getSize().y;
    if (mShowBottomEdge)
    {
        const SharedPtr<Texture>& tile = mWorld->mBackgroundTile;
        if (drawable(tile))
        {
            // The fill continues the level background's tiling.
            const float k = mWorld->mBackgroundTileScale;
            const float du = tile->maxU_ - tile->minU_;
            const float dv = tile->maxV_ - tile->minV_;
            const float cu = (tile->minU_ + tile->maxU_) * 0.5f;
            const float cv = (tile->minV_ + tile->maxV_) * 0.5f;
            // The background repeats k times per world unit, so k = 0.1 and a view 100 wide show
            // ten tiles. World x = 0 falls on the tile's centre, which ties the pattern to the
            // level and not to the view.
            const Rect window(cu + du * k * (x - w * 0.5f), cv - dv * k * cameraHeight * 0.25f, du * k * w,
                              dv * k * cameraHeight * 0.5f);
            // The camera's lowest centre is `bottom` plus the buffer, see _setCameraFromSlider.
            // The quad reaches from there half a view down, so it fills the lower half of the view
            // at the end of the scroll.
            batch->drawQuad(0, tile,
                            Vector2(x, bottom + CAMERA_SCROLL_EXTRA_BUFFER * cameraHeight - cameraHeight * 0.25f), 0.0f,
                            Vector2(w, cameraHeight * 0.5f), window, Color::White, VertexColorBlendMultiply);
        }
        if (drawable(mLevelEndCapTexture))
        {
            const float h = heightAtWidth(mLevelEndCapTexture, w);
            batch->drawQuad(0, mLevelEndCapTexture, Vector2(x, bottom - h * 0.5f), 0.0f, Vector2(w, -h), Color::White,
                            VertexColorBlendMultiply);
        }
    }
    // The ground is drawn with or without a shown bottom edge.
    if (!drawable(mEndcapTexture))
    {
        return;
    }
    const float h2 = heightAtWidth(mEndcapTexture, w);
    // Puts the ground's lower edge on the lower edge of the view at its lowest scroll position:
    // half a view below the lowest centre, plus half the texture's own height.
    const Vector2 ground(x, bottom + CAMERA_SCROLL_EXTRA_BUFFER * cameraHeight - cameraHeight * 0.5f + h2 * 0.5f);
    batch->drawQuad(0, mEndcapTexture, ground, 0.0f, Vector2(w, -h2), Color::White, VertexColorBlendMultiply);
    if (mVexley != nullptr)
    {
        // Placed anew on each draw because the ground moves with the camera's height. An offset of
        // 0.83 of the height is above the quad's upper edge, which lies at 0.5.
        mVexley->setPosition(Vector2(ground.x - 0.225f * w, ground.y + 0.83f * h2));
        mVexley->draw(batch, true, false);
    }
}

// Shows the goal item in states 0 to 2 and, for ducklings, the stars flying out to the seeds in
// state 5. Other states draw nothing.
void Screen_WaterTest::_drawPlatinumDuck(SpriteBatch* batch)
{
    if (!mPlatinumRun && GameSettings::currentStoryline != ST_MYSTERY)
    {
        return;
    }
    const bool megaDuck = mStarSeedKind == 1;
    const bool ducklings = mStarSeedKind == 2 && mBabyDuckHeavyIntro;
    if (!megaDuck && !ducklings)
    {
        return;
    }
    if (mPlatinumDuckState >= 0 && mPlatinumDuckState <= 2)
    {
        // Without a grid the level's single cell size serves for both axes.
        Vector2 scale = mWorld->mGrid ? Vector2(mWorld->mGrid->mCellWidthAbs, mWorld->mGrid->mCellHeightAbs)
                                      : Vector2(mWorld->mCellSize, mWorld->mCellSize);
        // State 2 swells and then vanishes. Up to f = 0.3 the scale eases from the cell size to
        // 1.2, as 0.3 * 10.471976 is pi and makes e = 1. After that g is 1.2 times a cosine that
        // reaches a quarter turn at f = 1, so it ends at 0. Both parts meet at 1.2, so a change to
        // one needs the other.
        if (mPlatinumDuckState == 2 && mPlatinumStateDuration > 0.0f)
        {
            const float f = mPlatinumStateTime / mPlatinumStateDuration;
            if (f < 0.3f)
            {
                const float e = 0.5f - 0.5f * std::cos(f * 10.471976f);
                scale = scale + (Vector2(1.2f, 1.2f) - scale) * e;
            }
            else
            {
                const float g = 1.2f - 1.2f * (1.0f - std::cos((f - 0.3f) * 2.243995f));
                scale = Vector2(g, g);
            }
        }
        // Bobs half a unit up and down, once every 2 units of the clock.
        const Vector2 centre = mPlatinumDuckPos + Vector2(0.0f, 0.5f * std::sin(kPi * mPlatinumClock));
        if (mTeleportGlowTexture)
        {
            batch->drawQuad(0, mTeleportGlowTexture, centre, 0.0f, Vector2(8.30769f * scale.x, -10.38462f * scale.y),
                            Color::White, VertexColorBlendMultiply);
        }
        if (mTeleportBurstTexture)
        {
            batch->drawQuad(0, mTeleportBurstTexture, centre, mPlatinumClock * kPi * 0.5f,
                            Vector2(9.23076f * scale.x, -11.53847f * scale.y), Color::White, VertexColorBlendMultiply);
        }
        // The size is checked before index 7 is used, since the icons may not be loaded.
        if (mGoalIconEmptyTextures.size() > 7 && mGoalIconEmptyTextures[7])
        {
            batch->drawQuad(0, mGoalIconEmptyTextures[7], centre, 0.0f,
                            Vector2(6.34615f * scale.x, -7.84616f * scale.y), Color::White, VertexColorBlendMultiply);
        }
        return;
    }
    if (!ducklings || mPlatinumDuckState != 5)
    {
        return;
    }
    const std::vector<Vector2> seeds = _starSeedPositions();
    for (size_t i = 0; i < seeds.size(); ++i)
    {
        // Star i needs i + 1 times the base time, so the stars arrive one after another: the third
        // takes three times as long as the first. One that has arrived is skipped.
        const float g = mPlatinumStateTime / (BABYDUCK_HEAVYINTRO_TIME * float(i + 1));
        if (g > 1.0f)
        {
            continue;
        }
        const float e = 0.5f - 0.5f * std::cos(kPi * g);
        const Vector2 offset = (seeds[i] - mPlatinumDuckPos) * e;
        // The offset grows from 0 to the full distance while its turn shrinks from half a circle
        // to 0, so the star spirals out and lands exactly on its seed. At g = 0.5 it is halfway
        // out and turned by 90 degrees. Odd stars curve the other way.
        const float a = (i % 2 == 0 ? -1.0f : 1.0f) * (1.0f - g) * kPi;
        const Vector2 turned(offset.x * std::cos(a) - offset.y * std::sin(a),
                             offset.x * std::sin(a) + offset.y * std::cos(a));
        const SharedPtr<Texture>& star = i % 2 == 0 ? mMagicStarYellowTexture : mMagicStarGreenTexture;
        // Size 0 at the start, 3 halfway and 0 on arrival, so a star neither pops in nor out.
        const float size = 3.0f * std::sin(kPi * g);
        // The spin changes every two stars and the colour every star, which gives four different
        // looks before they repeat.
        const float spin = (i / 2) % 2 == 0 ? -1.0f : 1.0f;
        if (star)
        {
            batch->drawQuad(0, star, mPlatinumDuckPos + turned, mPlatinumClock * 9.424778f * spin, Vector2(size, -size),
                            Color::White, VertexColorBlendMultiply);
        }
    }
}

} // namespace Ondrel

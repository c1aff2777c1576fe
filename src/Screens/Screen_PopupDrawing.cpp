// The popup's drawing: widget layers, the pack's lighting, the character and
// its shadow on the curtain, the curtains, the spotlight and the particles.

#include "Screens/Screen_Popup.h"

#include "Animation/SkeletalAnimation/SkeletonActor.h"
#include "Graphics/GUI/ScreenCoord.h"
#include "Graphics/GraphicsGL.h"
#include "Graphics/Particles/ParticleSet.h"
#include "Graphics/Textures/RenderTexture2D.h"
#include "Screens/ScreenManager.h"

#include <GLES/gl.h>

#include <algorithm>
#include <functional>

namespace Ondrel
{

using namespace Kestovar;

namespace
{

// Upper end of the last widget pass in draw, which takes in the layers from 3 upwards.
constexpr int kTopWidgetLayer = 1000;

} // namespace

// Paints back to front: backdrop layer 0, lighting, layer 1, the character, the curtains, the
// shadow or spotlight on them, layer 2, dust, the remaining layers, and sparkles on top. Moving a
// part changes what covers it.
void Screen_Popup::draw(int layer)
{
    // Covered, the popup stops drawing, except under a question, a message
    // or the mystery reveal, which leave it in view.
    if ((!mDrawEnabled && !ScreenManager::isInView(this)) || layer == 0)
    {
        return;
    }
    const Vector2 s = ScreenCoord::sScreenSize;
    const Vector2 centre = s * 0.5f;
    SpriteBatch& batch = mSpriteBatch;
    // Each part is one batch, drawn before the next part changes the blending
    // or draws outside the batch.
    auto part = [&](GLenum source, GLenum destination, const std::function<void()>& draw) {
        GraphicsGL::setAlphaBlending(true, source, destination);
        batch.start(SpriteBatch::BATCH_MODE_OPTIMAL_LAYERED);
        draw();
        batch.flush();
    };
    // Does not go through part: the blending is set directly and each curtain is handed the batch.
    // The Vexley kind has no cloth to draw.
    auto drawCurtains = [&] {
        if (mPopupKind == KIND_VEXLEY)
            return;
        GraphicsGL::setAlphaBlending(true, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        for (int i = 0; i < mCurtainCount; ++i)
            mCurtains[i].draw(&batch);
    };
    loadScreenMatrices();

    if (mCurtainOnly)
    {
        // The black backing goes once the popup is exiting, so that the screen underneath shows as
        // the curtain opens.
        if (!mExiting)
        {
            part(GL_ONE, GL_ONE_MINUS_SRC_ALPHA, [&] { batch.drawQuadColored(centre, 0.0f, s, Color::Black); });
        }
        drawCurtains();
        if (mPopupKind == KIND_MYSTERY)
        {
            part(GL_ONE, GL_ONE_MINUS_SRC_ALPHA, [&] {
                // These widgets are drawn directly here, not by layer, so presence and visibility
                // are checked by hand.
                for (int id : {int(W_MYSTERY_STAGE), int(W_MYSTERY_STAGE_FRONT)})
                    if (Widget* w = widget(id); w != nullptr && w->mVisible)
                        w->draw(&batch);
            });
        }
        return;
    }

    part(GL_ONE, GL_ONE_MINUS_SRC_ALPHA, [&] { mWidgetMgr->drawLayerRange(batch, 0, 0); });
    if (mLightingTexture.get() != nullptr)
    {
        // Multiplies the picture below by the light: where the lighting is opaque, a light of 0.5
        // turns a tile value of 0.8 into 0.4.
        part(GL_DST_COLOR, GL_ONE_MINUS_SRC_ALPHA,
             [&] { batch.drawQuad(mLightingTexture, centre, 0.0f, s, mLightingTint, VertexColorBlendMultiply); });
    }
    part(GL_ONE, GL_ONE_MINUS_SRC_ALPHA, [&] { mWidgetMgr->drawLayerRange(batch, 1, 1); });
    const bool showing = !mIsBonusLevel && mState > STATE_CURTAIN_IN && !mExiting;
    if (mPopupKind == KIND_ORDINARY && mCharacter != nullptr && showing)
    {
        part(GL_ONE, GL_ONE_MINUS_SRC_ALPHA, [&] {
            // Needed every frame, because the shadow pass further down leaves the same actor
            // black.
            mCharacter->setColor(mCharacterColor);
            mCharacter->draw(&batch, true, true);
        });
    }
    drawCurtains();

    // The cast gives null when no target could be made, so the popup still draws, only without
    // shadow or spotlight.
    auto* target = dynamic_cast<RenderTexture2D*>(mRenderTexture.get());
    if (showing && target != nullptr && target->isComplete())
    {
        target->bind();
        target->setViewport();
        // Cleared to fully transparent, so that only what is drawn next leaves a mark when the
        // texture is laid over the curtain.
        glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        loadScreenMatrices();
        if (mPopupKind != KIND_ORDINARY && mSpotlightTexture.get() != nullptr)
        {
            const Color light = mPopupKind == KIND_VEXLEY ? Color(200, 200, 200, 200) : Color(75, 75, 75, 75);
            part(GL_ONE, GL_ONE_MINUS_SRC_ALPHA, [&] {
                batch.drawQuad(mSpotlightTexture, mSpotlightPos, 0.0f, mSpotlightSize, light, VertexColorBlendMultiply);
            });
        }
        if (mCharacter != nullptr && mPopupKind != KIND_MYSTERY)
        {
            part(GL_ONE, GL_ONE_MINUS_SRC_ALPHA, [&] {
                // Drawn black, the character becomes a silhouette. In the Vexley kind it lies over
                // the spotlight and blocks it, since black contributes nothing to the additive
                // blend below.
                mCharacter->setColor(Color::Black);
                mCharacter->draw(&batch, true, true);
            });
        }
        target->unbind();
        // Loaded again because drawing returns from the half-size target to the screen.
        loadScreenMatrices();
        // The target holds the screen upside down.
        const Vector2 flipped(s.x, -s.y);
        if (mPopupKind == KIND_ORDINARY)
        {
            // Clamped so that a fade running past either end stays a valid colour value. At 128
            // the silhouette darkens a curtain value of 200 to about 100, and empty texels change
            // nothing.
            const int alpha = std::clamp(static_cast<int>(mShadowAlpha), 0, 255);
            part(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, [&] {
                batch.drawQuad(mRenderTexture, centre, 0.0f, flipped, Color(255, 255, 255, alpha),
                               VertexColorBlendMultiply);
            });
        }
        else if (!mExiting)
        {
            // Additive, so the spotlight brightens what is already on the screen and the black
            // parts of the texture leave it as it was.
            part(GL_ONE, GL_ONE, [&] {
                batch.drawQuad(mRenderTexture, centre, 0.0f, flipped, Color::White, VertexColorBlendMultiply);
            });
        }
    }
    part(GL_ONE, GL_ONE_MINUS_SRC_ALPHA, [&] { mWidgetMgr->drawLayerRange(batch, 2, 2); });
    // The particle sets are created in enter, so both are tested before use.
    if (mDustParticles)
    {
        part(GL_ONE, GL_ONE_MINUS_SRC_ALPHA,
             [&] { mDustParticles->drawParticles(batch, mParticleTextures, Color::White, 1); });
    }
    part(GL_ONE, GL_ONE_MINUS_SRC_ALPHA, [&] { mWidgetMgr->drawLayerRange(batch, 3, kTopWidgetLayer); });
    if (mSparkleParticles)
    {
        part(GL_ONE, GL_ONE_MINUS_SRC_ALPHA,
             [&] { mSparkleParticles->drawParticles(batch, mParticleTextures, Color::White, 1); });
    }
}

} // namespace Ondrel

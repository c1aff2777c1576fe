// The popup's drawing: widget layers, the pack's lighting, the character and
// its shadow on the curtain, the curtains, the spotlight and the particles.

#include "Screens/Screen_Popup.h"

#include "Animation/SkeletalAnimation/SkeletonActor.h"
#include "Graphics/GUI/ScreenCoord.h"
#include "Graphics/GraphicsGL.h"
#include "Graphics/Particles/ParticleSet.h"
#include "Graphics/Textures/RenderTexture2D.h"

#include <GLES/gl.h>

#include <algorithm>

namespace Ondrel
{

using namespace Kestovar;

namespace
{

void screenProjection()
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrthof(0.0f, ScreenCoord::sScreenSize.x, ScreenCoord::sScreenSize.y, 0.0f, 0.1f, 1.0f);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatef(0.0f, 0.0f, -0.11f);
}

constexpr int kTopWidgetLayer = 1000;

} // namespace

void Screen_Popup::draw(int layer)
{
    if (!mDrawEnabled || layer == 0)
    {
        return;
    }
    const Vector2 s = ScreenCoord::sScreenSize;
    const Vector2 centre = s * 0.5f;
    SpriteBatch& batch = mSpriteBatch;
    screenProjection();
    batch.start(SpriteBatch::BATCH_MODE_OPTIMAL_LAYERED);
    GraphicsGL::setAlphaBlending(true, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);

    const bool curtains = mPopupKind != KIND_VEXLEY;
    auto drawCurtains = [&] {
        batch.flush();
        if (curtains)
        {
            for (int i = 0; i < mCurtainCount; ++i)
                mCurtains[i].draw(&batch);
        }
    };

    if (mCurtainOnly)
    {
        if (!mExiting)
        {
            batch.drawQuadColored(centre, 0.0f, s, Color::Black);
        }
        drawCurtains();
        if (mPopupKind == KIND_MYSTERY)
        {
            for (int id : {W_MYSTERY_STAGE, W_MYSTERY_STAGE_FRONT})
                if (Widget* w = widget(id); w != nullptr && w->mVisible)
                    w->draw(&batch);
        }
        batch.flush();
        return;
    }

    mWidgetMgr->drawLayerRange(batch, 0, 0);
    batch.flush();
    if (mLightingTexture.get() != nullptr)
    {
        GraphicsGL::setAlphaBlending(true, GL_DST_COLOR, GL_ONE_MINUS_SRC_ALPHA);
        batch.drawQuad(mLightingTexture, centre, 0.0f, s, mLightingTint, VertexColorBlendMultiply);
        batch.flush();
    }
    GraphicsGL::setAlphaBlending(true, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    mWidgetMgr->drawLayerRange(batch, 1, 1);
    const bool showing = !mIsBonusLevel && mState > STATE_CURTAIN_IN && !mExiting;
    if (mPopupKind == KIND_ORDINARY && mCharacter != nullptr && showing)
    {
        batch.flush();
        mCharacter->setColor(mCharacterColor);
        mCharacter->draw(&batch, true, true);
    }
    drawCurtains();

    auto* target = dynamic_cast<RenderTexture2D*>(mRenderTexture.get());
    if (showing && target != nullptr && target->isComplete())
    {
        batch.flush();
        target->bind();
        target->setViewport();
        glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        screenProjection();
        GraphicsGL::setAlphaBlending(true, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        if (mPopupKind != KIND_ORDINARY && mSpotlightTexture.get() != nullptr)
        {
            const Color light = mPopupKind == KIND_VEXLEY ? Color(200, 200, 200, 200) : Color(75, 75, 75, 75);
            batch.drawQuad(mSpotlightTexture, mSpotlightPos, 0.0f, mSpotlightSize, light, VertexColorBlendMultiply);
            batch.flush();
        }
        if (mCharacter != nullptr && mPopupKind != KIND_MYSTERY)
        {
            mCharacter->setColor(Color::Black);
            mCharacter->draw(&batch, true, true);
            batch.flush();
        }
        target->unbind();
        screenProjection();
        if (mPopupKind == KIND_ORDINARY)
        {
            const int alpha = std::clamp(static_cast<int>(mShadowAlpha), 0, 255);
            GraphicsGL::setAlphaBlending(true, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            batch.drawQuad(mRenderTexture, centre, 0.0f, Vector2(s.x, -s.y), Color(255, 255, 255, alpha),
                           VertexColorBlendMultiply);
            batch.flush();
        }
        else if (!mExiting)
        {
            GraphicsGL::setAlphaBlending(true, GL_ONE, GL_ONE);
            batch.drawQuad(mRenderTexture, centre, 0.0f, Vector2(s.x, -s.y), Color::White, VertexColorBlendMultiply);
            batch.flush();
        }
    }
    GraphicsGL::setAlphaBlending(true, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    mWidgetMgr->drawLayerRange(batch, 2, 2);
    batch.flush();
    if (mDustParticles)
    {
        mDustParticles->drawParticles(batch, mParticleTextures, Color::White, 1);
        batch.flush();
    }
    mWidgetMgr->drawLayerRange(batch, 3, kTopWidgetLayer);
    batch.flush();
    if (mSparkleParticles)
    {
        mSparkleParticles->drawParticles(batch, mParticleTextures, Color::White, 1);
    }
    batch.flush();
}

} // namespace Ondrel

/*
 * Draws an orb with arms over the screen and times a transition around it. The setup with
 * properties places each piece by fractions of the screen size and gives it a layer; update then
 * advances the clock, slides the pieces during the first half if mOpen is set, and returns the
 * phase; draw paints the pieces by layer. The pieces' positions are shared state: setup writes
 * them, update shifts them and draw reads them, so setup has to come first.
 */
#include "Transitions/Transition_Gadget.h"

#include "Graphics/GUI/ScreenCoord.h"
#include "Graphics/GraphicsGL.h"
#include "Graphics/Textures/TextureManager.h"

#include <algorithm>

namespace Zorrit
{

using Kestovar::Vector2;

const std::string Transition_Gadget::tk_open = "Open";

namespace
{

Vector2 screenSize()
{
    return Kestovar::ScreenCoord::sScreenSize;
}

Kestovar::SharedPtr<Kestovar::Texture> orbTexture(const char* name)
{
    return Kestovar::TextureManager::getManager()->getTexture(std::string("/Zorrit/Textures/") + name,
                                                              Kestovar::SharedPtr<Kestovar::Callback>(),
                                                              Kestovar::FileManager::PLATFORM_TAGGED, false);
}

} // namespace

// Resets the pause and the covered mark, so the overload with properties calls it before reading
// its own values.
void Transition_Gadget::setup(float duration)
{
    mCovered = false;
    mPauseLength = 0.0f;
    mDuration = duration;
    const Vector2 s = screenSize();
    mStartOffset = Vector2(s.x / 2.0f, 1.5f * s.y);
    mEndOffset = Vector2(s.x / 2.0f, -1.5f * s.y);
    mCurrentOffset = mStartOffset;
}

void Transition_Gadget::setup(float duration, const Kestovar::PropertyList& properties)
{
    setup(duration);
    if (const Kestovar::Property* pause = properties.getValueForKey(tk_pauseLength))
    {
        mPauseLength = pause->asFloat();
    }
    // Without this key mOpen keeps the value it had; with it, only 1 counts as open.
    if (const Kestovar::Property* open = properties.getValueForKey(tk_open))
    {
        mOpen = open->asInt() == 1;
    }

    const Vector2 s = screenSize();
    const float w = s.x;
    // On a screen 1000 high, open starts both halves together at 500, while otherwise they rest
    // apart at 50 and 950.
    const float top = mOpen ? s.y / 2.0f : 0.05f * s.y;
    const float bottom = mOpen ? s.y / 2.0f : 0.95f * s.y;
    // The last factor is the image's height relative to its width. On a screen 1000 wide an arm is
    // 195 by 41.25 and a long arm 300 by 41.25, so they match in height.
    const Vector2 arm(0.195f * w, 0.195f * w * 0.21153846f);
    const Vector2 longArm(0.3f * w, 0.3f * w * 0.1375f);
    struct Piece
    {
        const char* name;
        Vector2 position;
        Vector2 size;
        bool upper;
        int layer;
    };
    // The long arms on the right reuse the left images with a negative width, which mirrors them.
    const Piece pieces[] = {
        {"ui_orb_icon_secret.png", Vector2(0.5f * w, top), Vector2(0.05f * w, 0.05f * w * 1.1904762f), true, 4},
        {"ui_orb_top.png", Vector2(0.5f * w, top), Vector2(0.14f * w, 0.14f * w), true, 3},
        {"ui_orb_bottom.png", Vector2(0.5f * w, bottom), Vector2(0.14f * w, 0.14f * w), false, 2},
        {"ui_orb_arm.png", Vector2(0.35f * w, top), arm, true, 1},
        {"ui_orb_arm.png", Vector2(0.65f * w, top), arm, true, 1},
        {"ui_orb_arm.png", Vector2(0.35f * w, bottom), arm, false, 1},
        {"ui_orb_arm.png", Vector2(0.65f * w, bottom), arm, false, 1},
        {"ui_orb_arm_top_2_left.png", Vector2(0.15f * w, top), longArm, true, 0},
        {"ui_orb_arm_bottom_2_left.png", Vector2(0.15f * w, bottom), longArm, false, 0},
        {"ui_orb_arm_top_2_left.png", Vector2(0.85f * w, top), Vector2(-longArm.x, longArm.y), true, 0},
        {"ui_orb_arm_bottom_2_left.png", Vector2(0.85f * w, bottom), Vector2(-longArm.x, longArm.y), false, 0},
    };
    // Emptied first, so that a repeated setup does not stack a second set of pieces on the first.
    mTextures.clear();
    for (const Piece& p : pieces)
    {
        auto texture = std::make_unique<TransitionTexture>();
        texture->mPosition = p.position;
        texture->mSize = p.size;
        texture->mMovesOpposite = p.upper;
        texture->mTexture = orbTexture(p.name);
        mTextures.emplace_back(std::move(texture), p.layer);
    }
}

// With a duration of 1 and a pause of 0.5 it returns TP_In below 0.5 seconds, TP_Covered once,
// TP_Out until 1.5 and TP_Finished from then on.
unsigned int Transition_Gadget::update(float elapsedSeconds)
{
    mElapsed += elapsedSeconds;
    const float half = mDuration / 2.0f;
    if (mElapsed < half)
    {
        if (mOpen)
        {
            const float t = half > 0.0f ? std::clamp(mElapsed / half, 0.0f, 1.0f) : 1.0f;
            const Vector2 previous = mCurrentOffset;
            // On a screen 1000 high the offset's y runs from 1500 to -1500, so it is 0 at t = 0.5.
            mCurrentOffset = mStartOffset + (mEndOffset - mStartOffset) * t;
            // Pieces are moved by the difference since the last update, which keeps their own
            // starting positions and makes the sum independent of the frame rate.
            const Vector2 change = mCurrentOffset - previous;
            for (auto& [texture, layer] : mTextures)
            {
                texture->mPosition = texture->mPosition + change * (texture->mMovesOpposite ? 2.0f : 1.0f);
            }
        }
        return Kestovar::TP_In;
    }
    // Tested before the end, so TP_Covered is reported even if one long frame jumps past the whole
    // duration; TP_Finished then follows on the next update.
    if (!mCovered)
    {
        mCovered = true;
        return Kestovar::TP_Covered;
    }
    if (mElapsed >= mDuration + mPauseLength)
    {
        mCurrentOffset = mEndOffset;
        return Kestovar::TP_Finished;
    }
    return Kestovar::TP_Out;
}

void Transition_Gadget::draw()
{
    mSpriteBatch.start(Kestovar::SpriteBatch::BATCH_MODE_OPTIMAL_LAYERED);
    const float w = float(int(screenSize().x));
    const float h = float(int(screenSize().y));
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // Bottom is h and top is 0, so y grows downwards, as the positions from setup expect.
    glOrthof(0.0f, w, h, 0.0f, 0.1f, 1.0f);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    // Between the near and far planes.
    glTranslatef(0.0f, 0.0f, -0.5f);
    // Layers go from back to front: long arms, arms, lower orb half, upper half, icon.
    for (int layer = 0; layer < kLayers; ++layer)
    {
        for (const auto& [texture, textureLayer] : mTextures)
        {
            // A piece whose texture is null is left out.
            if (textureLayer == layer && texture->mTexture)
            {
                mSpriteBatch.drawQuad(layer, texture->mTexture, texture->mPosition, 0.0f, texture->mSize,
                                      Kestovar::Color::White, Kestovar::VertexColorBlendMultiply);
            }
        }
    }
    // Flushed while the matrices set above are still in force, before the pop brings back the
    // caller's modelview.
    mSpriteBatch.flush();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
}

} // namespace Zorrit

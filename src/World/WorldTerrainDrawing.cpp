// The terrain on screen: the block buffers the camera sees, drawn straight
// through GL (outline under fill, material by material), and the algae and
// coal decorations through the sprite batch.

#include "World/World.h"

#include "Progress/GameSettings.h"

#include "GameKit/TerrainBlockBuffers.h"

#include "GLExtensions.h"
#include "Graphics/GraphicsGL.h"
#include "Graphics/SpriteBatch.h"

#include <algorithm>
#include <cstddef>

namespace Ondrel
{

using namespace OndrelConstants;
using Kestovar::Color;
using Kestovar::SpriteBatch;
using Kestovar::Vector2;
namespace GraphicsGL = Kestovar::GraphicsGL;

namespace
{

// Points the vertex arrays at the bound buffer: positions and texture
// coordinates for a fill, positions and colours for an outline.
void setPointers(bool fill)
{
    // Stride and second-attribute offset must come from the struct the buffer was filled with.
    // With a buffer bound, the pointer arguments are byte offsets into it, which is why positions
    // start at 0.
    if (fill)
    {
        glVertexPointer(2, GL_FLOAT, sizeof(PositionTextureVert), reinterpret_cast<const void*>(0));
        glTexCoordPointer(2, GL_FLOAT, sizeof(PositionTextureVert),
                          reinterpret_cast<const void*>(offsetof(PositionTextureVert, u)));
    }
    else
    {
        glVertexPointer(2, GL_FLOAT, sizeof(PositionColorVert), reinterpret_cast<const void*>(0));
        glColorPointer(4, GL_UNSIGNED_BYTE, sizeof(PositionColorVert),
                       reinterpret_cast<const void*>(offsetof(PositionColorVert, r)));
    }
}

// Draws one block buffer as a triangle strip.
void drawBuffer(const VBOData& data, bool fill)
{
    // An array object keeps its own pointers and client states, set by the lambda in
    // _uploadTerrainBuffer, so binding it is all the setup this path needs.
    if (data.mArrayObject != 0)
    {
        glBindVertexArrayOES(data.mArrayObject);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, data.mVertexCount);
        // Unbound straight away, so later client-array calls cannot alter this block's object.
        glBindVertexArrayOES(0);
        return;
    }
    // Without vertex array objects the client arrays are set up each time.
    glBindBuffer(GL_ARRAY_BUFFER, data.mBuffer);
    // Fill and outline use opposite second arrays. The unused one has to be switched off, as it
    // could still be on from the previous draw.
    GraphicsGL::enableVertexClientState();
    if (fill)
    {
        GraphicsGL::enableTextureClientState();
        GraphicsGL::disableColorClientState();
    }
    else
    {
        GraphicsGL::disableTextureClientState();
        GraphicsGL::enableColorClientState();
    }
    // This has to follow glBindBuffer, because each pointer call captures the buffer bound at that
    // moment.
    setPointers(fill);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, data.mVertexCount);
}

} // namespace

// Brings one block's GL buffer up to date with its mesh. The flag must match the map the block
// came from, since it selects the vertex list, the stride and the starting capacity.
void World::_uploadTerrainBuffer(VBOData& data, bool fill)
{
    // The upload is skipped only when the mesh is unchanged and a buffer exists. A zero name
    // forces an upload even if the pending flag is clear.
    if (!data.mUploadPending && data.mBuffer != 0)
    {
        return;
    }
    const size_t stride = fill ? sizeof(PositionTextureVert) : sizeof(PositionColorVert);
    const void* vertices = fill ? static_cast<const void*>(data.mFillVertices.data())
                                : static_cast<const void*>(data.mEdgeVertices.data());
    // A buffer starts at the usual largest mesh and grows when a mesh needs
    // more, so no geometry is ever cut off.
    GameKit::uploadTerrainBlockBuffer({data.mBuffer, data.mArrayObject, data.mCapacity}, data.mUsage, vertices,
                                      data.mVertexCount, stride,
                                      fill ? MATERIAL_FILL_MAX_VERTS : MATERIAL_EDGE_MAX_VERTS, [fill] {
                                          glEnableClientState(GL_VERTEX_ARRAY);
                                          glEnableClientState(fill ? GL_TEXTURE_COORD_ARRAY : GL_COLOR_ARRAY);
                                          setPointers(fill);
                                      });
    data.mUploadPending = false;
}

// Frees the GL objects but leaves the vertex lists alone. With the pending flag set, the next draw
// of each block uploads its mesh again.
void World::_deleteTerrainBuffers()
{
    for (auto* maps : {mFillVBOs.get(), mEdgeVBOs.get()})
    {
        if (maps == nullptr)
        {
            continue;
        }
        for (std::map<int, VBOData>& block : maps->mData)
        {
            for (auto& [material, data] : block)
            {
                GameKit::deleteTerrainBlockBuffer({data.mBuffer, data.mArrayObject, data.mCapacity});
                data.mUploadPending = true;
            }
        }
    }
}

// Drops the names without any GL call, which suits buffers whose context no longer exists. The
// capacity is zeroed with them because it described storage that went with the buffer.
void World::_forgetTerrainBuffers()
{
    for (auto* maps : {mFillVBOs.get(), mEdgeVBOs.get()})
    {
        if (maps == nullptr)
        {
            continue;
        }
        for (std::map<int, VBOData>& block : maps->mData)
        {
            for (auto& [material, data] : block)
            {
                data.mArrayObject = 0;
                data.mBuffer = 0;
                data.mCapacity = 0;
                data.mUploadPending = true;
            }
        }
    }
}

// For each material the outlines of all visible blocks are drawn before any fill, so a fill also
// covers outlines that reach in from a neighbouring block. Later materials paint over earlier
// ones.
void World::_drawGrid(SpriteBatch*, const Vector2& cameraCentre, const Vector2& cameraSize)
{
    if (!mGrid || !mVisBlockGrid)
    {
        return;
    }
    GraphicsGL::setBlending(false);
    GraphicsGL::setActiveTexture(0);
    GraphicsGL::setTextureEnvironmentMode(Kestovar::VertexColorBlendMultiply);
    // The first cell comes from the left edge at centre y plus half the height, the last from the
    // right edge at y minus half, so row numbers grow as y falls. Centre (0, 0) with size (100,
    // 60) gives corners (-50, 30) and (50, -30).
    const GridCell first =
        mVisBlockGrid->getCellForPos(Vector2(cameraCentre.x - cameraSize.x / 2, cameraCentre.y + cameraSize.y / 2));
    const GridCell last =
        mVisBlockGrid->getCellForPos(Vector2(cameraCentre.x + cameraSize.x / 2, cameraCentre.y - cameraSize.y / 2));

    const auto forVisibleBlocks = [&](IndexGrid<std::map<int, VBOData>>& maps, int material, bool fill) {
        for (int by = first.mY; by <= last.mY; ++by)
        {
            for (int bx = first.mX; bx <= last.mX; ++bx)
            {
                std::map<int, VBOData>& block = maps.at(bx, by);
                // Looking up with find avoids inserting an empty entry for a material the block
                // lacks.
                const auto found = block.find(material);
                if (found == block.end() || found->second.mVertexCount <= 0)
                {
                    continue;
                }
                // Uploading here means a changed block off screen stays pending until the camera
                // reaches it.
                _uploadTerrainBuffer(found->second, fill);
                if (fill)
                {
                    // Fills carry no colour array and the texture is multiplied by the current
                    // colour, which GL leaves undefined after the outline's colour array was used.
                    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
                }
                drawBuffer(found->second, fill);
            }
        }
    };

    // Material m uses texture slot m - 1, so the list's size is the last usable material: three
    // textures allow m up to 3, slot 2.
    const int materials = std::min(int(mMaterialTextures.size()), int(MT_ROCK_SHADOW));
    for (int m = MT_DIRT; m <= materials; ++m)
    {
        GraphicsGL::setTextureEnabled(false);
        forVisibleBlocks(*mEdgeVBOs, m, false);
        GraphicsGL::setTextureEnabled(true);
        const Kestovar::SharedPtr<Kestovar::Texture>& texture = mMaterialTextures[size_t(m - 1)];
        GraphicsGL::bindTexture(texture && texture->hasGLTexture() ? texture->name_ : 0);
        forVisibleBlocks(*mFillVBOs, m, true);
    }
    // While a buffer stays bound, later code passing client memory would have its pointers read as
    // offsets.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    GraphicsGL::setTextureEnabled(true);
    GraphicsGL::setAlphaBlending(true, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
}

void World::_drawGridSprites(SpriteBatch* batch)
{
    if (batch == nullptr)
    {
        return;
    }
    // A decoration whose texture index has no texture is not drawn.
    const auto textureOf = [](const std::vector<Kestovar::SharedPtr<Kestovar::Texture>>& list, int index) {
        return index >= 0 && index < int(list.size()) ? list[size_t(index)] : Kestovar::SharedPtr<Kestovar::Texture>();
    };
    for (const auto& [cell, dot] : mAlgaeDots)
    {
        const auto texture = textureOf(mAlgaeTextures, dot.mTextureIndex);
        if (texture)
        {
            batch->drawQuad(WORLD_LAYER_TOP_PARTICLES, texture, dot.mPosition, dot.mAngle, dot.mSize, Color::White,
                            Kestovar::VertexColorBlendMultiply);
        }
    }
    for (const auto& [cell, dot] : mCoalDots)
    {
        const auto texture = textureOf(mCoalTextures, dot.mTextureIndex);
        if (texture)
        {
            batch->drawQuad(WORLD_LAYER_TOP_PARTICLES, texture, dot.mPosition, dot.mAngle, dot.mSize, dot.mGlowColor,
                            Kestovar::VertexColorBlendMultiply);
        }
    }
    // The glow is a second pass over the coal, so every glow is queued after every coal sprite.
    // Without its texture the dots above are still drawn.
    const auto glow = textureOf(mEffectTextures, 49);
    if (!glow)
    {
        return;
    }
    const bool grey = GameSettings::currentLevelPackName == "LP_BOLTWICK";
    for (const auto& [cell, dot] : mCoalDots)
    {
        if (!dot.mSparkles)
        {
            continue;
        }
        // Brightness falls as the phase rises: phase 0 gives 256 - 217 = 39, phase 2 gives 18, and
        // phase 5 gives -12, which the clamp turns into 0.
        const int a = 256 - int(dot.mGlowPhase * 10.24f + 217.6f);
        const int c = std::clamp(a, 0, 255);
        const float fc = float(c);
        // The second form mixes nine parts of the grey level with one part of (255, 167, 0). For c
        // = 39 it gives (60, 51, 35), while the grey form gives 35 in each channel; alpha is c in
        // both.
        const Color colour =
            grey ? Color(int(0.9f * fc), int(0.9f * fc), int(0.9f * fc), c)
                 : Color(int(255.0f - 0.9f * (255.0f - fc)), int(167.0f + 0.9f * (fc - 167.0f)), int(0.9f * fc), c);
        batch->drawQuad(WORLD_LAYER_TOP_PARTICLES, glow, dot.mPosition, dot.mAngle, dot.mSize * 3.0f, colour,
                        Kestovar::VertexColorBlendMultiply);
    }
}

} // namespace Ondrel

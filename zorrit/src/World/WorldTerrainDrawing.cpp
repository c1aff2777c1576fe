// The terrain on screen: the block buffers (made at full size once, then
// overwritten from the meshes), the rock mask that shades dirt and rock, and
// the outline and fill passes of each material over the blocks in view,
// through two texture units in combine mode.

#include "World/World.h"

#include "GameKit/TerrainBlockBuffers.h"

#include "GLExtensions.h"
#include "Graphics/GraphicsGL.h"
#include "Graphics/SpriteBatch.h"
#include "Utilities/Logger.h"

#include <algorithm>
#include <cstddef>

namespace Zorrit
{

using namespace ZC;
using Kestovar::Color;
using Kestovar::RenderTexture2D;
using Kestovar::SharedPtr;
using Kestovar::Texture;
using Kestovar::Vector2;
namespace GraphicsGL = Kestovar::GraphicsGL;

namespace
{

constexpr GLsizei kStride = sizeof(PositionTwoTextureColorVert);

// While a buffer is bound, GL reads the pointer argument as a byte offset into that buffer, hence
// the cast from a number.
const void* offset(size_t bytes)
{
    return reinterpret_cast<const void*>(bytes);
}

// Points the client arrays at the bound buffer: positions, the coordinates
// of both units and the colours.
void setPointers()
{
    glVertexPointer(2, GL_FLOAT, kStride, offset(offsetof(PositionTwoTextureColorVert, x)));
    glClientActiveTexture(GL_TEXTURE0);
    glTexCoordPointer(2, GL_FLOAT, kStride, offset(offsetof(PositionTwoTextureColorVert, u0)));
    glClientActiveTexture(GL_TEXTURE1);
    glTexCoordPointer(2, GL_FLOAT, kStride, offset(offsetof(PositionTwoTextureColorVert, u1)));
    // Selecting units for the two coordinate pointers moved GL's client unit; this brings it back
    // in line with the state cache.
    glClientActiveTexture(GLenum(GL_TEXTURE0 + GraphicsGL::getState().activeTexture));
    glColorPointer(4, GL_UNSIGNED_BYTE, kStride, offset(offsetof(PositionTwoTextureColorVert, r)));
}

// What a block's vertex array object records.
void recordArrays()
{
    // These are raw GL calls because the enables are meant for the vertex array object being
    // recorded, not for the state that GraphicsGL tracks.
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    glClientActiveTexture(GL_TEXTURE0);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glClientActiveTexture(GL_TEXTURE1);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    setPointers();
}

// Draws a block buffer as one strip.
void drawBuffer(const VBOData& data)
{
    // The object name is 0 when no vertex array object was made for the block.
    if (data.mArrayObject != 0)
    {
        glBindVertexArrayOES(data.mArrayObject);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, data.mVertexCount);
        // Unbinding at once keeps later client array changes from being written into this block's
        // object.
        glBindVertexArrayOES(0);
        return;
    }
    // Without vertex array objects the client arrays are set up each time;
    // the second unit's array is switched off again after the draw.
    glBindBuffer(GL_ARRAY_BUFFER, data.mBuffer);
    GraphicsGL::enableVertexClientState();
    GraphicsGL::enableColorClientState();
    // The caller's unit is remembered because the array setup below works on unit 0; the last line
    // of the function restores it.
    const int32_t unit = GraphicsGL::getState().activeTexture;
    GraphicsGL::setActiveTexture(0);
    GraphicsGL::enableTextureClientState();
    glClientActiveTexture(GL_TEXTURE1);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glClientActiveTexture(GL_TEXTURE0);
    setPointers();
    glDrawArrays(GL_TRIANGLE_STRIP, 0, data.mVertexCount);
    glClientActiveTexture(GL_TEXTURE1);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glClientActiveTexture(GL_TEXTURE0);
    GraphicsGL::setActiveTexture(unit);
}

// Name 0 is GL's default texture, so a missing texture can be bound like any other without a
// special case.
GLuint nameOf(const SharedPtr<Texture>& texture)
{
    return texture && texture->hasGLTexture() ? texture->name_ : 0;
}

// Sets the colour half of the combiner on the active unit, so the unit must be chosen first.
// GL_MODULATE multiplies the two arguments, GL_ADD sums them and clamps to 1, and GL_REPLACE takes
// the first and ignores the second.
void combine(GLenum function, GLenum source0, GLenum operand0, GLenum source1, GLenum operand1)
{
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
    glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB, GLint(function));
    glTexEnvi(GL_TEXTURE_ENV, GL_SRC0_RGB, GLint(source0));
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_RGB, GLint(operand0));
    glTexEnvi(GL_TEXTURE_ENV, GL_SRC1_RGB, GLint(source1));
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND1_RGB, GLint(operand1));
}

// The alpha half passes one source through unchanged. It relies on combine() having switched the
// unit to GL_COMBINE.
void combineAlpha(GLenum source)
{
    glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_ALPHA, GL_REPLACE);
    glTexEnvi(GL_TEXTURE_ENV, GL_SRC0_ALPHA, GLint(source));
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_ALPHA, GL_SRC_ALPHA);
}

void environmentMode(GLint mode)
{
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, mode);
}

void constantColour(const Color& c)
{
    // Bytes become fractions, 51 giving 0.2, and alpha is always 1 whatever the colour holds.
    const GLfloat colour[4] = {float(c.r) / 255.0f, float(c.g) / 255.0f, float(c.b) / 255.0f, 1.0f};
    glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, colour);
}

// Both units as the state cache keeps them: modulation. The combiners set
// below go around the cache and are put back to modulation when done.
void modulateBothUnits()
{
    // Unit 1 goes first so that unit 0 is the active one afterwards, which the callers count on.
    for (int unit : {1, 0})
    {
        GraphicsGL::setActiveTexture(unit);
        GraphicsGL::setTextureEnvironmentMode(Kestovar::VertexColorBlendMultiply);
        // The cache may already believe that the unit modulates, as the combiners never told it
        // otherwise. The direct call makes sure that GL agrees.
        environmentMode(GL_MODULATE);
    }
}

} // namespace

// Picks the first power of two that gives at least four texels per cell, capped at 1024. 50 cells
// need 200 and get 256; 300 cells would need 1200 and get 1024; zero cells give 2.
int World::rockMaskSide(int cells)
{
    int side = 2;
    while (side < 4 * cells && side < 1024)
    {
        side *= 2;
    }
    return side;
}

unsigned World::_rockMaskTexture() const
{
    // A target GL could not draw into holds no mask: without it the shading
    // takes no texture (never undefined texels).
    const RenderTexture2D* target = rockTarget();
    return target != nullptr && target->isComplete() ? target->name_ : 0;
}

// Brings one block's GL buffer up to date with its mesh. It returns early when nothing changed, so
// the draw loops can call it for each block they draw. The capacity differs between fill and edge
// buffers, so the flag must match the map the data came from.
void World::_uploadBlockBuffer(VBOData& data, bool fill)
{
    if (!data.mUploadPending && data.mBuffer != 0)
    {
        return;
    }
    // recordArrays is handed over as a callback so that the shared uploader can have this vertex
    // layout recorded for the block.
    GameKit::uploadTerrainBlockBuffer({data.mBuffer, data.mArrayObject, data.mCapacity}, GLenum(data.mUsage),
                                      data.mVertices.data(), data.mVertexCount, sizeof(PositionTwoTextureColorVert),
                                      fill ? MATERIAL_FILL_MAX_VERTS : MATERIAL_EDGE_MAX_VERTS, recordArrays);
    // Brings the client unit back to the cached one, then leaves no buffer bound, since later
    // client array pointers would otherwise be taken as offsets into it.
    glClientActiveTexture(GLenum(GL_TEXTURE0 + GraphicsGL::getState().activeTexture));
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    data.mUploadPending = false;
}

void World::_initializeMaterialVBOs()
{
    if (!mFillBuffers || !mEdgeBuffers)
    {
        return;
    }
    for (size_t block = 0; block < mFillBuffers->mData.size(); ++block)
    {
        // Indexing the map creates the entry when a block has none yet. Only these three materials
        // get buffers here.
        for (int material : {MT_DIRT, MT_ROCK, MT_ICE})
        {
            // Rock gets static buffers unless the world asks for dynamic ones; dirt and ice always
            // get dynamic ones.
            const GLenum usage = material == MT_ROCK && !mRockBuffersDynamic ? GL_STATIC_DRAW : GL_DYNAMIC_DRAW;
            for (bool fill : {true, false})
            {
                VBOData& data = (fill ? mFillBuffers : mEdgeBuffers)->mData[block][material];
                data.mUsage = usage;
                // Made at full size; a mesh already there goes in at once.
                data.mUploadPending = true;
                _uploadBlockBuffer(data, fill);
            }
        }
    }
}

void World::_setupRenderTextureBuffer()
{
    // The old target is dropped before the grid check, so without a grid the world ends up with no
    // mask rather than a stale one.
    mRockRenderTexture = SharedPtr<Texture>();
    if (!mGrid)
    {
        return;
    }
    const int width = rockMaskSide(getColumns());
    const int height = rockMaskSide(getRows());
    mRockRenderTexture = SharedPtr<Texture>(
        new RenderTexture2D(unsigned(width), unsigned(height), RenderTexture2D::BufferFormatRGBA8888));
    RenderTexture2D& target = *rockTarget();
    if (target.hasGLTexture())
    {
        GraphicsGL::setActiveTexture(0);
        GraphicsGL::bindTexture(target.name_);
        // Linear filtering softens the coarse mask, and clamping keeps rock at one border from
        // bleeding in at the opposite one when offsets push a coordinate past the edge.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
    // _terrainVertex turns these values into mask coordinates, so vertices built before this point
    // carry the old mapping and have to be rebuilt when the mask size changes.
    mRockMaskRect[0] = target.minU_;
    mRockMaskRect[1] = target.minV_;
    mRockMaskRect[2] = target.maxU_;
    mRockMaskRect[3] = target.maxV_;
    mRockMaskPixels = Vector2(float(width), float(height));
    mRockNeedsRender = true;
}

// Frees the GL objects but keeps the vertex lists. Each block is marked pending and mGraphicsReady
// is cleared, so the next _ensureGraphics can make the buffers again from the same meshes.
void World::_cleanupVboVao()
{
    for (auto* maps : {mFillBuffers.get(), mEdgeBuffers.get()})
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
    mRockRenderTexture = SharedPtr<Texture>();
    mGraphicsReady = false;
}

// Does its work once per context. Without a grid the flag stays false, so a later call can still
// succeed.
void World::_ensureGraphics()
{
    if (!mGraphicsReady && mGrid)
    {
        _initializeMaterialVBOs();
        _setupRenderTextureBuffer();
        mGraphicsReady = true;
    }
}

void World::recreateGraphicsContext()
{
    // The old names belong to the current context: freed, not leaked.
    _cleanupVboVao();
    // The order matters: the new target sets the mask rectangle and pixel size, and the polygons
    // rebuilt next take their mask coordinates from those.
    _ensureGraphics();
    rebuildPolygonsForGrid();
    if (mFluids)
    {
        mFluids->recreateGraphicsContext();
    }
    mRockNeedsRender = true;
}

// Draws the outlines and fills of all rock blocks in plain white on black. The result is the
// silhouette that the dirt and rock passes add, directly or inverted, to their colours.
void World::_renderRockRTT()
{
    RenderTexture2D* target = rockTarget();
    if (target == nullptr || !target->isComplete() || !mGrid)
    {
        return;
    }
    // The clear colour is global GL state, so it is read first and put back right after the mask
    // is cleared to opaque black.
    GLfloat clear[4];
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    target->bind();
    target->setViewport();
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glClearColor(clear[0], clear[1], clear[2], clear[3]);
    // Source times one plus destination times zero: each fragment overwrites what is there.
    GraphicsGL::setAlphaBlending(true, GL_ONE, GL_ZERO);

    const float left = mGrid->mOrigin.x;
    const float top = mGrid->mOrigin.y;
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // The height is negative, so top plus height is the lower edge. World bottom thus lands on the
    // mask's lowest row, as the v coordinate of _terrainVertex expects.
    glOrthof(left, left + mGrid->mWidth, top + mGrid->mHeight, top, 0.1f, 1.0f);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // The vertices have z = 0, which lies in front of the near plane at 0.1. Moving them to 0.11
    // puts them just inside the visible depth.
    glTranslatef(0.0f, 0.0f, -0.11f);

    // Both units give the constant white, whatever they sample.
    modulateBothUnits();
    const GLuint rockFill = mMaterialTextures.size() >= 2 ? nameOf(mMaterialTextures[1]) : 0;
    for (int unit : {1, 0})
    {
        GraphicsGL::setActiveTexture(unit);
        GraphicsGL::setTextureEnabled(true);
        // GL skips a unit without a usable texture, combiner included. The rock fill is bound only
        // to keep the units running; its texels do not reach the result.
        GraphicsGL::bindTexture(rockFill);
        combine(GL_REPLACE, GL_CONSTANT, GL_SRC_COLOR, GL_CONSTANT, GL_SRC_COLOR);
        combineAlpha(GL_CONSTANT);
        constantColour(Color::White);
    }
    if (mMaterialTextures.size() >= 2)
    {
        GridCell first{0, 0};
        GridCell last{mVisBlockGrid->mCellsX - 1, mVisBlockGrid->mCellsY - 1};
        // Passing false for setUp keeps the constant-white combiners, which the normal passes
        // would replace.
        _drawGridMaterialOutline(MT_ROCK, first, last, false);
        _drawGridMaterialFill(MT_ROCK, first, last, false);
    }

    glBindBuffer(GL_ARRAY_BUFFER, 0);
    modulateBothUnits();
    GraphicsGL::setActiveTexture(1);
    GraphicsGL::setTextureEnabled(false);
    GraphicsGL::setActiveTexture(0);
    GraphicsGL::setTextureEnabled(true);
    GraphicsGL::setAlphaBlending(true, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    target->unbind();
    glMatrixMode(GL_MODELVIEW);
}

// Draws the blocks that the view touches, p being its centre and s its size. With p (100, 50) and
// s (40, 20) the corners are (80, 60) and (120, 40), because y points up and the first block is
// the upper left one.
void World::_drawGrid(Kestovar::SpriteBatch*, const Vector2& p, const Vector2& s)
{
    if (!mGrid || !mVisBlockGrid)
    {
        return;
    }
    GraphicsGL::setBlending(false);
    GridCell first = mVisBlockGrid->getCellForPos(Vector2(p.x - s.x / 2, p.y + s.y / 2));
    GridCell last = mVisBlockGrid->getCellForPos(Vector2(p.x + s.x / 2, p.y - s.y / 2));
    modulateBothUnits();
    // Blending is off, so the order settles overlaps: dirt, then rock, then ice, and each
    // material's outline before its fill.
    for (int m = MT_DIRT; m <= MT_ICE && m <= int(mMaterialTextures.size()); ++m)
    {
        GraphicsGL::setTextureEnabled(true);
        _drawGridMaterialOutline(m, first, last, true);
        // The outline pass leaves unit 0 without texturing after rock or ice, so it is switched on
        // again before the fill.
        GraphicsGL::setTextureEnabled(true);
        _drawGridMaterialFill(m, first, last, true);
    }
    modulateBothUnits();
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    GraphicsGL::setActiveTexture(1);
    GraphicsGL::setTextureEnabled(false);
    GraphicsGL::setActiveTexture(0);
    GraphicsGL::setTextureEnabled(true);
    GraphicsGL::setAlphaBlending(true, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
}

void World::_drawGridMaterialOutline(int m, GridCell& first, GridCell& last, bool setUp)
{
    const GLuint rock = _rockMaskTexture();
    // Outline textures are indexed by the material itself, unlike the fill textures, which start
    // at material 1.
    const GLuint outline = m < int(mOutlineTextures.size()) ? nameOf(mOutlineTextures[size_t(m)]) : 0;
    for (int by = first.mY; by <= last.mY; ++by)
    {
        for (int bx = first.mX; bx <= last.mX; ++bx)
        {
            std::map<int, VBOData>& block = mEdgeBuffers->at(bx, by);
            // find() is used so that a block without this material gains no empty entry merely by
            // being drawn.
            const auto found = block.find(m);
            if (found == block.end() || found->second.mVertexCount <= 0)
            {
                continue;
            }
            _uploadBlockBuffer(found->second, false);
            if (setUp)
            {
                GraphicsGL::setActiveTexture(0);
                if (m == MT_DIRT)
                {
                    // The dirt colour where the shifted rock silhouette
                    // covers the rim, white elsewhere.
                    GraphicsGL::setTextureEnabled(true);
                    GraphicsGL::bindTexture(rock);
                    // Unit 0 yields one minus the mask plus the dirt colour, clamped to 1. For a
                    // dirt channel of 0.3, a mask of 1 gives 0.3 and a mask of 0 gives 1.3, cut to
                    // 1. Unit 1 then multiplies this by the outline texture.
                    combine(GL_ADD, GL_TEXTURE, GL_ONE_MINUS_SRC_COLOR, GL_CONSTANT, GL_SRC_COLOR);
                    combineAlpha(GL_PRIMARY_COLOR);
                    constantColour(mMaterialColors[MT_DIRT]);
                    GraphicsGL::setActiveTexture(1);
                    GraphicsGL::setTextureEnabled(true);
                    GraphicsGL::bindTexture(outline);
                    combine(GL_MODULATE, GL_PREVIOUS, GL_SRC_COLOR, GL_TEXTURE, GL_SRC_COLOR);
                    combineAlpha(GL_PREVIOUS);
                }
                else
                {
                    // Rock and ice outlines ignore both the mask and the vertex colour: unit 0 is
                    // off and unit 1 replaces the colour with its texture.
                    GraphicsGL::setTextureEnabled(false);
                    GraphicsGL::setActiveTexture(1);
                    GraphicsGL::setTextureEnabled(true);
                    GraphicsGL::bindTexture(outline);
                    environmentMode(GL_REPLACE);
                }
                GraphicsGL::setActiveTexture(0);
            }
            drawBuffer(found->second);
        }
    }
}

void World::_drawGridMaterialFill(int m, GridCell& first, GridCell& last, bool setUp)
{
    const GLuint rock = _rockMaskTexture();
    const GLuint fillTexture =
        m >= 1 && m <= int(mMaterialTextures.size()) ? nameOf(mMaterialTextures[size_t(m - 1)]) : 0;
    for (int by = first.mY; by <= last.mY; ++by)
    {
        for (int bx = first.mX; bx <= last.mX; ++bx)
        {
            std::map<int, VBOData>& block = mFillBuffers->at(bx, by);
            const auto found = block.find(m);
            if (found == block.end() || found->second.mVertexCount <= 0)
            {
                continue;
            }
            _uploadBlockBuffer(found->second, true);
            GraphicsGL::setActiveTexture(0);
            GraphicsGL::setTextureEnabled(true);
            if (m == MT_DIRT || m == MT_ROCK)
            {
                if (setUp)
                {
                    // Vertex colour plus the mask (rock) or its inverse
                    // (dirt), times the fill texture.
                    GraphicsGL::bindTexture(rock);
                    // With a vertex channel of 0.4, rock under a mask of 1 reaches 1.4, clamped to
                    // 1, and shows the full texture, while a mask of 0 leaves it at 0.4. Dirt uses
                    // the inverse, so it darkens where the shifted silhouette lies.
                    combine(GL_ADD, GL_PRIMARY_COLOR, GL_SRC_COLOR, GL_TEXTURE,
                            m == MT_ROCK ? GL_SRC_COLOR : GL_ONE_MINUS_SRC_COLOR);
                    combineAlpha(GL_PRIMARY_COLOR);
                }
                GraphicsGL::setActiveTexture(1);
                GraphicsGL::setTextureEnabled(true);
                GraphicsGL::bindTexture(fillTexture);
                if (setUp)
                {
                    environmentMode(GL_MODULATE);
                }
            }
            else
            {
                // Ice needs one unit only. Its second coordinate pair belongs to the mask, so unit
                // 1 is switched off rather than left sampling with it.
                GraphicsGL::bindTexture(fillTexture);
                environmentMode(GL_MODULATE);
                GraphicsGL::setActiveTexture(1);
                GraphicsGL::setTextureEnabled(false);
            }
            GraphicsGL::setActiveTexture(0);
            drawBuffer(found->second);
            GraphicsGL::setActiveTexture(1);
            GraphicsGL::setTextureEnabled(false);
            GraphicsGL::setActiveTexture(0);
        }
    }
    // Repeated after the loop because a view with no block of this material never reaches the
    // reset inside it.
    GraphicsGL::setActiveTexture(1);
    GraphicsGL::setTextureEnabled(false);
    GraphicsGL::setActiveTexture(0);
    // Only undone when this call set it up; in the mask pass the constant-white combiner on unit 0
    // has to survive.
    if (setUp)
    {
        environmentMode(GL_MODULATE);
    }
}

} // namespace Zorrit

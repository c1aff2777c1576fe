// Terrain meshing per visibility block: the rebuild passes (collision data,
// then meshes), greedy quads over each fill material and the block buffers'
// vertex copies. The GL objects are made from those copies when the block is
// drawn (WorldTerrainDrawing.cpp).

#include "World/World.h"

#include "GameKit/TerrainStrips.h"

#include <algorithm>

namespace Ondrel
{

using namespace OndrelConstants;
using Kestovar::SharedPtr;
using Kestovar::Texture;
using Kestovar::Vector2;

namespace
{

// Cells along one side of a block, so a full block holds the square of this number.
constexpr int kBlockCells = 1 << VIS_BLOCK_SHIFT_SIZE;

struct TextureRect
{
    // The defaults span the whole texture, so a mesh can still be built when there is no texture
    // to ask.
    float minU = 0.0f;
    float minV = 0.0f;
    float maxU = 1.0f;
    float maxV = 1.0f;
};

TextureRect rectOf(const SharedPtr<Texture>& texture)
{
    TextureRect rect;
    if (texture)
    {
        rect.minU = texture->minU_;
        rect.minV = texture->minV_;
        rect.maxU = texture->maxU_;
        rect.maxV = texture->maxV_;
    }
    return rect;
}

} // namespace

// Materials count from 1 and the list from 0: material 1 reads entry 0, and with four textures
// only 1 to 4 are valid. Anything else, MT_EMPTY included if it is 0, gives an empty pointer,
// which rectOf accepts.
SharedPtr<Texture> World::_materialTexture(int material) const
{
    if (material < 1 || material > int(mMaterialTextures.size()))
    {
        return SharedPtr<Texture>();
    }
    return mMaterialTextures[size_t(material - 1)];
}

// Each cell keeps a separate mask per edge type. Any type other than smoothing and outline reads
// the collision mask.
int World::_edgeMask(int x, int y, EdgeTypeFlag edgeType) const
{
    const MaterialInfo& info = mMaterialInfo->at(x, y);
    switch (edgeType)
    {
        case ETF_SMOOTHING: return info.mSmoothEdges;
        case ETF_OUTLINE: return info.mOutlineEdges;
        default: return info.mCollisionEdges;
    }
}

// Only these four materials are meshed as terrain here; algae, coal and room cells get no polygons
// from this call.
void World::rebuildPolygonsForGrid()
{
    createPolygonsForGrid(std::vector<MaterialType>{MT_DIRT, MT_ROCK, MT_ROCK_HILIGHT, MT_ROCK_SHADOW});
}

namespace
{

// The four rebuild passes over the blocks (rows of blocks outermost): status
// reset, clean-up and edge masks, collision segments, then meshes and the
// links to the nearest edge cells. `wanted` picks the blocks, asked again in
// every pass.
template <class Wanted, class Mesh>
void rebuildPasses(World& world, Wanted wanted, Mesh mesh)
{
    const int blocksX = world.mVisBlockGrid->mCellsX;
    const int blocksY = world.mVisBlockGrid->mCellsY;
    const int columns = world.mGrid->mCellsX;
    const int rows = world.mGrid->mCellsY;
    // A pass finishes on all wanted blocks before the next begins. Meshing looks up to five cells
    // into the following blocks, so their masks and collision data must be ready too. Because
    // `wanted` is asked in every pass, its answer must not change before the last one ends.
    for (int pass = 0; pass < 4; ++pass)
    {
        for (int by = 0; by < blocksY; ++by)
        {
            for (int bx = 0; bx < blocksX; ++bx)
            {
                if (!wanted(bx, by))
                {
                    continue;
                }
                const GridCell block{bx, by};
                switch (pass)
                {
                    case 0:
                        // The clamp keeps blocks that overhang the level inside the grid: with 40
                        // rows and blocks of 16, block row 2 covers rows 32 to 39. A block wholly
                        // outside runs no iterations.
                        for (int y = by * kBlockCells; y < std::min(rows, (by + 1) * kBlockCells); ++y)
                        {
                            for (int x = bx * kBlockCells; x < std::min(columns, (bx + 1) * kBlockCells); ++x)
                            {
                                World::MaterialInfo& info = world.mMaterialInfo->at(x, y);
                                // Derived afresh from the material, so a cell that has been
                                // emptied since the last rebuild becomes open before the collision
                                // passes look at it.
                                info.mCollisionStatus = info.mMaterial != MT_EMPTY ? World::CS_SOLID : World::CS_OPEN;
                            }
                        }
                        break;
                    case 1: world.calculateCollisionForGrid(world.mFillVerts, world.mEdgeVerts, block); break;
                    case 2: world.createCollisionForGrid(world.mFillVerts, world.mEdgeVerts, block); break;
                    default:
                        mesh(block);
                        world._calculateClosestEdgeCellsForVisBlock(block);
                        break;
                }
            }
        }
    }
}

} // namespace

// Rebuilds every block, whether marked dirty or not, for the given materials. Without a grid it
// does nothing.
void World::createPolygonsForGrid(const std::vector<MaterialType>& materials)
{
    if (!mGrid)
    {
        return;
    }
    // The collision passes are handed these same scratch vectors, so they are emptied before the
    // first pass and again for each material.
    mFillVerts.clear();
    mEdgeVerts.clear();
    rebuildPasses(
        *this, [](int, int) { return true; },
        [&](const GridCell& block) {
            for (MaterialType material : materials)
            {
                mFillVerts.clear();
                mEdgeVerts.clear();
                createPolygonsForGrid(mFillVerts, mEdgeVerts, block, material);
            }
        });
}

// Rebuilds only blocks with a non-zero dirty flag. The flags are read in all four passes and are
// not cleared here, so that is left to the caller.
void World::createPolygonsForGrid()
{
    if (!mGrid)
    {
        return;
    }
    rebuildPasses(
        *this, [this](int bx, int by) { return mVisBlockDirty->at(bx, by) != 0; },
        [&](const GridCell& block) {
            for (MaterialType material : {MT_DIRT, MT_ROCK, MT_ROCK_HILIGHT, MT_ROCK_SHADOW})
            {
                // The overload called below copies the entire vectors into one material's buffers.
                // Without clearing, the dirt quads would turn up again in the rock mesh.
                mFillVerts.clear();
                mEdgeVerts.clear();
                createPolygonsForGrid(mFillVerts, mEdgeVerts, block, material);
            }
        });
}

// Appends one material's quads and slopes for one block to the scratch vectors, then copies them
// into the block's records. The cell range excludes endX and endY. No GL call is made;
// mUploadPending marks the copies as newer than the GL objects.
void World::createPolygonsForGrid(std::vector<PositionTextureVert>& fill, std::vector<PositionColorVert>& edge,
                                  const GridCell& block, MaterialType material)
{
    const int columns = mGrid->mCellsX;
    const int rows = mGrid->mCellsY;
    const int startX = block.mX * kBlockCells;
    const int startY = block.mY * kBlockCells;
    const int endX = std::min(columns, startX + kBlockCells);
    const int endY = std::min(rows, startY + kBlockCells);
    const SharedPtr<Texture> texture = _materialTexture(material);

    // Quads stop at the block's border, so each block can be rebuilt without touching its
    // neighbours' fill. Both corner cells passed to the callback belong to the quad.
    GameKit::greedyTerrainQuads(*mMaterialInfo, *mQuadCoverGrid, startX, startY, endX, endY, material,
                                [&](const GridCell& topLeft, const GridCell& bottomRight) {
                                    _createPolyWithGridCells(texture, fill, topLeft, bottomRight);
                                });

    // Slopes and outlines, over the block and five cells beyond it.
    const GridCell from{startX, startY};
    const GridCell to{std::min(columns, endX + 5), std::min(rows, endY + 5)};
    if (material == MT_DIRT)
    {
        _processSmoothingStrips(from, to, MT_DIRT, ConsiderSameDefault(), ETF_SMOOTHING, fill, edge, 3, CL_TERRAIN, -1);
    }
    else
    {
        _processSmoothingStrips(from, to, material, ConsiderSameDefault(), ETF_SMOOTHING, fill, edge, 1, CL_TERRAIN,
                                -1);
        // Plain rock alone gets this second strip pass, with its own rule for which neighbours
        // count as the same. Highlight and shadow stop after smoothing.
        if (material == MT_ROCK)
        {
            _processSmoothingStrips(from, to, MT_ROCK, ConsiderSameRockOutline(), ETF_OUTLINE, fill, edge, 2,
                                    CL_TERRAIN, -1);
        }
    }

    // The block's buffers take the whole mesh, however large.
    if (material == MT_DIRT || material == MT_ROCK)
    {
        VBOData& data = mEdgeVBOs->at(block.mX, block.mY)[material];
        data.mEdgeVertices.assign(edge.begin(), edge.end());
        data.mVertexCount = int(edge.size());
        data.mUploadPending = true;
    }
    // Written even when the mesh is empty: the count becomes 0 and the old vertices go, so a block
    // whose last dirt was dug away stops showing it. The usage hint set by _initializeMaterialVBOs
    // is left alone.
    VBOData& data = mFillVBOs->at(block.mX, block.mY)[material];
    data.mFillVertices.assign(fill.begin(), fill.end());
    data.mVertexCount = int(fill.size());
    data.mUploadPending = true;
}

// Resets every block's records to bare usage hints. The vertex copies are lost as well, so the
// terrain has to be meshed again before it can be drawn; on loading, loadLevelDone does that.
void World::_initializeMaterialVBOs()
{
    if (!mVisBlockGrid)
    {
        return;
    }
    // A lost context took the old GL objects with it; the next draw makes
    // new ones.
    _forgetTerrainBuffers();
    // Dirt is always marked dynamic because it can be dug and its mesh replaced during play; rock
    // is marked so only when mRockBuffersDynamic is set.
    const GLenum rockUsage = mRockBuffersDynamic ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW;
    // Both grids were created with the same block counts, so one flat index reaches the same block
    // in each.
    for (int i = 0; i < mFillVBOs->size(); ++i)
    {
        std::map<int, VBOData>& fills = (*mFillVBOs)[i];
        std::map<int, VBOData>& edges = (*mEdgeVBOs)[i];
        fills.clear();
        edges.clear();
        fills[MT_DIRT].mUsage = GL_DYNAMIC_DRAW;
        edges[MT_DIRT].mUsage = GL_DYNAMIC_DRAW;
        fills[MT_ROCK].mUsage = rockUsage;
        edges[MT_ROCK].mUsage = rockUsage;
        fills[MT_ROCK_HILIGHT].mUsage = rockUsage;
        fills[MT_ROCK_SHADOW].mUsage = rockUsage;
    }
}

// Passes the search on to GameKit and leaves the result in width and height. The unnamed int is
// ignored, here and in the two methods below.
void World::_findLargestQuadFromStartingGridCell(IndexGrid<int>& cover, const GridCell& start, int, int material,
                                                 int& width, int& height, int endX, int endY)
{
    GameKit::findLargestQuad(*mMaterialInfo, cover, start, material, width, height, endX, endY);
}

// Turns the bool from GameKit into 1 or 0; the new width comes back through the reference.
int World::_searchRightWithHeight(IndexGrid<int>& cover, const GridCell& start, int, int material, int height,
                                  int& width, int endX)
{
    return GameKit::growQuadRight(*mMaterialInfo, cover, start, material, height, width, endX) ? 1 : 0;
}

int World::_searchDownWithWidth(IndexGrid<int>& cover, const GridCell& start, int, int material, int width, int& height,
                                int endY)
{
    return GameKit::growQuadDown(*mMaterialInfo, cover, start, material, width, height, endY) ? 1 : 0;
}

// Adds one rectangle covering all cells from topLeft to bottomRight, both included, as six
// vertices of a triangle strip.
void World::_createPolyWithGridCells(const SharedPtr<Texture>& texture, std::vector<PositionTextureVert>& fill,
                                     const GridCell& topLeft, const GridCell& bottomRight)
{
    // Texture coordinates are measured from cell (0, 0) rather than from the quad, so the pattern
    // runs on unbroken across quads and blocks.
    const Vector2 origin = mGrid->getCellPos(GridCell{0, 0});
    const Vector2 first = mGrid->getCellPos(topLeft);
    const Vector2 last = mGrid->getCellPos(bottomRight);
    const float halfWidth = mGrid->mCellWidthAbs * 0.5f;
    const float halfHeight = mGrid->mCellHeightAbs * 0.5f;
    // Cell positions are centres, so each side moves out by half a cell. With cells 2 wide,
    // centres at 7 and 11 give edges at 6 and 12, the full width of three cells.
    const float left = first.x - halfWidth;
    const float right = last.x + halfWidth;
    const float top = first.y + halfHeight;
    const float bottom = last.y - halfHeight;
    const TextureRect rect = rectOf(texture);
    const auto vertex = [&](float x, float y) {
        PositionTextureVert v;
        v.x = x;
        v.y = y;
        // The distance is scaled and then fitted to the texture's own part of the image. With minU
        // 0.5, maxU 1, a scale of 0.1 and x 5 units from the origin, u is 0.5 + 5 * 0.1 * 0.5 =
        // 0.75.
        v.u = rect.minU + (x - origin.x) * mTexScaleU * (rect.maxU - rect.minU);
        v.v = rect.minV + (y - origin.y) * mTexScaleV * (rect.maxV - rect.minV);
        return v;
    };
    const PositionTextureVert topLeftVertex = vertex(left, top);
    const PositionTextureVert bottomRightVertex = vertex(right, bottom);
    // The first and last corners are doubled so that separate quads can share one strip: the
    // repeats form triangles of zero area, which draw nothing between one quad and the next.
    fill.push_back(topLeftVertex);
    fill.push_back(topLeftVertex);
    fill.push_back(vertex(left, bottom));
    fill.push_back(vertex(right, top));
    fill.push_back(bottomRightVertex);
    fill.push_back(bottomRightVertex);
}

// Adds one slope triangle to the same strip as the quads. Its texture lines up with theirs only if
// textureOrigin is the centre of cell (0, 0), the origin _createPolyWithGridCells uses. The last
// parameter is ignored.
void World::_addSmoothingTriangle(const SharedPtr<Texture>& texture, std::vector<PositionTextureVert>& fill,
                                  const Vector2& textureOrigin, const Vector2& p1, const Vector2& p2, const Vector2& p3,
                                  unsigned int)
{
    const TextureRect rect = rectOf(texture);
    const auto vertex = [&](const Vector2& p) {
        PositionTextureVert v;
        v.x = p.x;
        v.y = p.y;
        v.u = rect.minU + (p.x - textureOrigin.x) * mTexScaleU * (rect.maxU - rect.minU);
        v.v = rect.minV + (p.y - textureOrigin.y) * mTexScaleV * (rect.maxV - rect.minV);
        return v;
    };
    const PositionTextureVert first = vertex(p1);
    const PositionTextureVert last = vertex(p3);
    // p1 and p3 are doubled for the same reason as a quad's outer corners, which makes five
    // vertices per triangle.
    fill.push_back(first);
    fill.push_back(first);
    fill.push_back(vertex(p2));
    fill.push_back(last);
    fill.push_back(last);
}

} // namespace Ondrel

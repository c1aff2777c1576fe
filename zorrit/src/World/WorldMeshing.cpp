// The re-meshing driver: the flagged blocks are reset, cleaned up and given
// their edge masks, their collision outlines, then per drawn material their
// fill quads, smoothing triangles and outline strips, and the nearest edge
// cell of every inside cell. Each step runs over every flagged block before
// the next starts, so a block's erosion is finished before any strip is
// walked; the flags are read anew in every step.

#include "World/World.h"

#include "GameKit/TerrainBlocks.h"
#include "GameKit/TerrainCleanup.h"

#include <algorithm>

namespace Zorrit
{

using namespace ZC;

namespace
{

// Rebuilds the terrain's collision and drawing data block by block after a load or a change. Both
// drivers feed rebuildSteps, one taking all blocks and the other only the flagged ones, and hand
// it the function that meshes a block. That function builds each material in the shared scratch
// lists mFillVerts and mEdgeVerts and copies the result into the block's own buffers, marked for
// upload. The dirty flags are read here but not reset, so that is left to the caller.
constexpr int kBlockCells = 1 << VIS_BLOCK_SHIFT_SIZE;

// The four steps over the blocks, rows of blocks outermost; `wanted` picks
// the blocks, asked again in every step.
template <class Wanted, class Mesh>
void rebuildSteps(World& world, Wanted wanted, Mesh mesh)
{
    const int blocksX = world.mBlockDirtyFlags->mWidth;
    const int blocksY = world.mBlockDirtyFlags->mHeight;
    const int columns = world.getColumns();
    const int rows = world.getRows();
    for (int step = 0; step < 4; ++step)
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
                switch (step)
                {
                    case 0:
                        for (int y = by * kBlockCells; y < std::min(rows, (by + 1) * kBlockCells); ++y)
                        {
                            // The bounds are clamped because the last column and row of blocks may
                            // be partly or wholly outside the grid. With blocks of 16 and 40
                            // columns, block 2 covers columns 32 to 39.
                            for (int x = bx * kBlockCells; x < std::min(columns, (bx + 1) * kBlockCells); ++x)
                            {
                                World::MaterialInfo& info = world.cellInfo(x, y);
                                // The status is derived from the material again, since marks left
                                // by the previous pass would otherwise mix with the new edges.
                                info.mCollisionStatus = info.mMaterial != MT_EMPTY ? World::CS_INSIDE : World::CS_OPEN;
                                info.mSegmentMaterial = 0;
                            }
                        }
                        break;
                    case 1: world.calculateCollisionForGrid(block); break;
                    case 2: world.createCollisionForGrid(block); break;
                    // The last step meshes the block and then searches for nearest edges. By now
                    // the collision strips of all wanted blocks have been walked.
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

// Ignores the dirty flags, as a freshly loaded level has to be meshed as a whole.
void World::rebuildPolygonsForGrid()
{
    createPolygonsForGrid(std::vector<int>{MT_DIRT, MT_ROCK, MT_ICE});
}

void World::createPolygonsForGrid(const std::vector<int>& materials)
{
    if (!mGrid)
    {
        return;
    }
    // Emptied before the steps start because the collision step is handed these same two lists,
    // ahead of the first material.
    mFillVerts.clear();
    mEdgeVerts.clear();
    rebuildSteps(
        *this, [](int, int) { return true; },
        [&](const GridCell& block) {
            for (int material : materials)
            {
                // Emptied for each material because the whole list is copied into that material's
                // buffer. Without this, the ice buffer would also hold the dirt and rock meshes.
                mFillVerts.clear();
                mEdgeVerts.clear();
                createPolygonsForGrid(mFillVerts, mEdgeVerts, block, material);
            }
        });
}

// The incremental form, meant for changes to a running level. It does nothing when no grid exists
// or no block is flagged.
void World::createPolygonsForGrid()
{
    if (!mGrid)
    {
        return;
    }
    const auto& flags = mBlockDirtyFlags->mData;
    if (std::none_of(flags.begin(), flags.end(), [](int f) { return f != 0; }))
    {
        return;
    }
    mFillVerts.clear();
    mEdgeVerts.clear();
    rebuildSteps(
        *this, [this](int bx, int by) { return mBlockDirtyFlags->at(bx, by) != 0; },
        [&](const GridCell& block) {
            for (int material : {MT_DIRT, MT_ROCK, MT_ICE})
            {
                mFillVerts.clear();
                mEdgeVerts.clear();
                createPolygonsForGrid(mFillVerts, mEdgeVerts, block, material);
            }
        });
}

void World::calculateCollisionForGrid(const GridCell& block)
{
    const GridCell from{block.mX * kBlockCells, block.mY * kBlockCells};
    // The end cell is exclusive and clamped to the grid. Block (2, 1) starts at cell (2 *
    // kBlockCells, kBlockCells).
    const GridCell to{std::min(getColumns(), from.mX + kBlockCells), std::min(getRows(), from.mY + kBlockCells)};
    _calculateCollisionGrid(from, to);
}

void World::_calculateCollisionGrid(GridCell from, GridCell to)
{
    // Cells that the clean-up removes are emptied through _clearCell, so whatever else that method
    // keeps in step with the material stays in step. The second callback is deliberately empty.
    GameKit::cleanUpTerrain(
        *mMaterialGrid, terrainPolicy(), from, to, [this](const GridCell& cell) { _clearCell(cell); },
        [](MaterialInfo&) {});
}

void World::createCollisionForGrid(const GridCell& block)
{
    const GridCell from{block.mX * kBlockCells, block.mY * kBlockCells};
    const GridCell to{std::min(getColumns(), from.mX + kBlockCells), std::min(getRows(), from.mY + kBlockCells)};
    // One walk serves the whole block instead of one per material. Only the collision flag is
    // passed, so neither triangles nor an outline is asked for.
    _processSmoothingStrips(SAME_ALL, from, to, MT_DIRT, GameKit::EDGE_COLLISION, mFillVerts, mEdgeVerts,
                            GameKit::STRIP_COLLISION, -1);
}

void World::createPolygonsForGrid(std::vector<PositionTwoTextureColorVert>& fill,
                                  std::vector<PositionTwoTextureColorVert>& edge, const GridCell& block, int material)
{
    const int startX = block.mX * kBlockCells;
    const int startY = block.mY * kBlockCells;
    const int endX = std::min(getColumns(), startX + kBlockCells);
    const int endY = std::min(getRows(), startY + kBlockCells);

    // The quads stop at the block's own bounds, so neighbouring blocks do not both cover the same
    // full cells.
    GameKit::greedyTerrainQuads(*mMaterialGrid, *mVisitedGrid, startX, startY, endX, endY, material,
                                [&](const GridCell& topLeft, const GridCell& bottomRight) {
                                    _createPolyWithGridCells(material, fill, topLeft, bottomRight);
                                });

    // Smoothing and outlines reach five cells into the next blocks.
    const GridCell from{startX, startY};
    // The range grows only to the right and downwards, and is clamped. With 40 columns, a block
    // ending at 32 is walked up to 37, and one ending at 40 stays at 40.
    const GridCell to{std::min(endX + 5, getColumns()), std::min(endY + 5, getRows())};
    using GameKit::STRIP_OUTLINE;
    using GameKit::STRIP_TRIANGLES;
    switch (material)
    {
        case MT_DIRT:
        case MT_ICE:
            _processSmoothingStrips(SAME_DEFAULT, from, to, material, GameKit::EDGE_SMOOTHING, fill, edge,
                                    STRIP_TRIANGLES | STRIP_OUTLINE, -1);
            break;
        // Rock takes two walks because its triangles and its outline follow different rules on
        // which neighbours count as the same material. Dirt and ice get both from a single walk.
        case MT_ROCK:
            _processSmoothingStrips(SAME_DEFAULT, from, to, MT_ROCK, GameKit::EDGE_SMOOTHING, fill, edge,
                                    STRIP_TRIANGLES, -1);
            _processSmoothingStrips(SAME_ROCK_OUTLINE, from, to, MT_ROCK, GameKit::EDGE_OUTLINE, fill, edge,
                                    STRIP_OUTLINE, -1);
            break;
        default: break;
    }

    // The block's buffers take the whole mesh, however large.
    if (material >= MT_DIRT && material <= MT_ICE)
    {
        // The map makes the entry on first use. An empty mesh is stored as well, with count 0 and
        // the upload flag set, so an outline disappears once its material is dug away.
        VBOData& edges = mEdgeBuffers->at(block.mX, block.mY)[material];
        edges.mVertices.assign(edge.begin(), edge.end());
        edges.mVertexCount = int(edge.size());
        edges.mUploadPending = true;
    }
    // The fill is stored for whatever material was passed, unlike the edges, which are kept only
    // from MT_DIRT to MT_ICE.
    VBOData& fills = mFillBuffers->at(block.mX, block.mY)[material];
    fills.mVertices.assign(fill.begin(), fill.end());
    fills.mVertexCount = int(fill.size());
    fills.mUploadPending = true;
}

} // namespace Zorrit

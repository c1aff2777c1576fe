// Collision data of the terrain, per visibility block: the clean-up of shapes
// the fluids handle badly, the cells' edge masks, the collision segments along
// the smoothed outlines and the links from solid cells to their nearest edge.

#include "World/World.h"

#include "GameKit/TerrainBlocks.h"
#include "GameKit/TerrainCleanup.h"

#include "Utilities/VectorTools.h"

#include <algorithm>
#include <cmath>

namespace Ondrel
{

using namespace OndrelConstants;
using Kestovar::Vector2;

namespace
{

// The main game's materials as the shared terrain code sees them.
GameKit::TerrainMaterialPolicy makeTerrainPolicy()
{
    using GameKit::allBut;
    using GameKit::materialSet;
    GameKit::TerrainMaterialPolicy policy;
    // Coal belongs to this set but not to openSides, so the two cannot stand in for each other.
    const GameKit::MaterialSet open = materialSet({MT_EMPTY, MT_ALGAE, MT_COAL});
    policy.openSides = materialSet({MT_EMPTY, MT_ALGAE});
    policy.loose = open;
    policy.cornerRules = materialSet({MT_DIRT, MT_ROCK, MT_ROCK_HILIGHT, MT_ROCK_SHADOW});
    policy.lonely = materialSet({MT_ALGAE, MT_COAL});
    policy.rockClass = materialSet({MT_ROCK, MT_ROCK_HILIGHT, MT_ROCK_SHADOW});
    policy.softMaterial = MT_DIRT;
    auto& edges = policy.edges;
    edges[GameKit::EDGE_SMOOTHING][MT_DIRT] = open;
    edges[GameKit::EDGE_OUTLINE][MT_DIRT] = open;
    edges[GameKit::EDGE_COLLISION][MT_DIRT] = open;
    // Each rock kind is smoothed against everything but itself, the other two kinds included,
    // while its outline and collision sets leave all three kinds out.
    for (int rock : {MT_ROCK, MT_ROCK_HILIGHT, MT_ROCK_SHADOW})
    {
        edges[GameKit::EDGE_SMOOTHING][rock] = allBut(rock);
        edges[GameKit::EDGE_OUTLINE][rock] = materialSet({MT_EMPTY, MT_DIRT, MT_ALGAE, MT_COAL});
        edges[GameKit::EDGE_COLLISION][rock] = open;
    }
    // Algae and coal get only an outline set here. Their smoothing and collision entries stay as
    // the policy was constructed.
    for (int decorated : {MT_ALGAE, MT_COAL})
    {
        edges[GameKit::EDGE_OUTLINE][decorated] = materialSet({MT_EMPTY});
    }
    edges[GameKit::EDGE_SMOOTHING][MT_ROOM] = allBut(MT_ROOM);
    edges[GameKit::EDGE_OUTLINE][MT_ROOM] = allBut(MT_ROOM);
    edges[GameKit::EDGE_COLLISION][MT_ROOM] = open;
    // std::copy writes all eight values without checking the target, so this array must not grow
    // longer than policy.smoothingLengths.
    const int lengths[8] = {0, 5, 1, 1, 1, 5, 1, 2};
    std::copy(std::begin(lengths), std::end(lengths), policy.smoothingLengths);
    return policy;
}

} // namespace

const GameKit::TerrainMaterialPolicy& World::terrainPolicy()
{
    // The static is built on the first call and kept until the program ends, so callers may hold
    // on to the reference.
    static const GameKit::TerrainMaterialPolicy policy = makeTerrainPolicy();
    return policy;
}

void World::calculateCollisionForGrid(std::vector<PositionTextureVert>&, std::vector<PositionColorVert>&,
                                      const GridCell& block)
{
    const int blockCells = 1 << VIS_BLOCK_SHIFT_SIZE;
    const GridCell from{block.mX * blockCells, block.mY * blockCells};
    // The end lies one past the last cell of the block and is cut at the grid's size, since the
    // last block of a row or column may be incomplete.
    const GridCell to{std::min(mGrid->mCellsX, from.mX + blockCells), std::min(mGrid->mCellsY, from.mY + blockCells)};
    _calculateCollisionGrid(from, to);
}

void World::_calculateCollisionGrid(GridCell from, GridCell to)
{
    // Cells are cleared through _clearCell so that their algae or coal dots go too and their
    // blocks are flagged for redraw.
    GameKit::cleanUpTerrain(
        *mMaterialInfo, terrainPolicy(), from, to, [this](const GridCell& cell) { _clearCell(cell); },
        [](MaterialInfo& info) { info.mCollisionLayers = 3; });
}

void World::createCollisionForGrid(std::vector<PositionTextureVert>& fill, std::vector<PositionColorVert>& edge,
                                   const GridCell& block)
{
    const int blockCells = 1 << VIS_BLOCK_SHIFT_SIZE;
    const GridCell from{block.mX * blockCells, block.mY * blockCells};
    const GridCell to{std::min(mGrid->mCellsX, from.mX + blockCells), std::min(mGrid->mCellsY, from.mY + blockCells)};
    _processSmoothingStrips(from, to, MT_DIRT, ConsiderSameAll(), ETF_COLLISION, fill, edge, 4, CL_TERRAIN, -1);
    _processSmoothingStrips(from, to, MT_ALGAE, ConsiderSameAlgae(), ETF_OUTLINE, fill, edge, 4, CL_ALGAE, -1);
}

// A cell keeps a single segment. The first one is stored at once, and each later one has to beat
// the one already there.
void World::_considerOutlineForCollision(const GridCell& cell, const Vector2& start, const Vector2& end, const Vector2&,
                                         int layer)
{
    MaterialInfo& info = mMaterialInfo->at(cell.mX, cell.mY);
    // The old status must be read before it is overwritten, or every cell would seem to have a
    // segment already.
    const uint8_t old = info.mCollisionStatus;
    info.mCollisionStatus = CS_EDGE;
    if (old == CS_EDGE)
    {
        // Of two segments the one whose middle passes closest to the cell
        // centre wins.
        const Vector2 centre = mGrid->getCellPos(cell);
        float tOld = 0.0f;
        float tNew = 0.0f;
        Kestovar::VectorTools::closestPointOnLineSegment(info.mSegmentStart, info.mSegmentEnd, centre, tOld);
        Kestovar::VectorTools::closestPointOnLineSegment(start, end, centre, tNew);
        // The t values tell how far along its segment the closest point lies, 0.5 being the
        // middle. With tOld 0.9 and tNew 0.6 the distances are 0.4 and 0.1, so the new segment
        // replaces the old. On a tie the earlier one stays.
        if (std::fabs(0.5f - tOld) <= std::fabs(0.5f - tNew))
        {
            return;
        }
    }
    // Segment and layers are written together, so the layers belong to the segment that won.
    info.mSegmentStart = start;
    info.mSegmentEnd = end;
    info.mCollisionLayers = uint8_t(layer);
}

// The edge cells must already be marked CS_EDGE when this runs, since the search looks for that
// status. Cells that are not solid keep their index untouched.
void World::_calculateClosestEdgeCellsForVisBlock(const GridCell& block)
{
    const int blockCells = 1 << VIS_BLOCK_SHIFT_SIZE;
    const int columns = mGrid->mCellsX;
    const int endX = std::min(columns, (block.mX + 1) * blockCells);
    const int endY = std::min(mGrid->mCellsY, (block.mY + 1) * blockCells);
    for (int y = block.mY * blockCells; y < endY; ++y)
    {
        for (int x = block.mX * blockCells; x < endX; ++x)
        {
            MaterialInfo& info = mMaterialInfo->at(x, y);
            if (info.mCollisionStatus != CS_SOLID)
            {
                continue;
            }
            const GridCell cell{x, y};
            const GridCell found = _getClosestGridCellFromColStatus(cell, GRID_NEAREST_EDGE_SEARCH_MAX_RADIUS, CS_EDGE);
            // Getting the start cell back means that no edge was found, stored as -1. Otherwise
            // the index counts row by row: cell (5, 3) in a grid of 100 columns gives 305.
            info.mClosestEdgeIndex = found == cell ? -1 : found.mY * columns + found.mX;
        }
    }
}

} // namespace Ondrel

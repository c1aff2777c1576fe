#pragma once

#include <cstdint>
#include <initializer_list>

// What each game's terrain materials mean to the shared terrain code: which
// materials are open, loose, drawn or solid, which neighbours make an edge,
// and how far outlines are smoothed. The two games run the same clean-up,
// edge and search code over their own numbering through this table.
namespace GameKit
{

// A set of material numbers 0-15, bit m for material m.
using MaterialSet = uint16_t;

constexpr MaterialSet materialSet(std::initializer_list<int> materials)
{
    MaterialSet set = 0;
    for (int m : materials)
    {
        set = MaterialSet(set | (1u << m));
    }
    return set;
}

constexpr bool inSet(MaterialSet set, int material)
{
    return material >= 0 && material < 16 && (set & (1u << material)) != 0;
}

// Every material but `material`.
constexpr MaterialSet allBut(int material)
{
    return MaterialSet(~(1u << material));
}

// The edge types of a cell's three edge masks.
enum EdgeType
{
    EDGE_SMOOTHING = 0,
    EDGE_OUTLINE = 1,
    EDGE_COLLISION = 2,
    NUM_EDGE_TYPES = 3
};

// Edge mask bits: the sides of a cell. Rows run downwards, so "up" is row - 1.
enum EdgeBit
{
    EDGE_UP = 1,
    EDGE_RIGHT = 2,
    EDGE_DOWN = 4,
    EDGE_LEFT = 8
};

struct TerrainMaterialPolicy
{
    static constexpr int MAX_MATERIALS = 16;

    // A neighbour that makes an empty cell part of an open area: an empty
    // cell with none of them is a closed pocket; one or two set the
    // direction of a tunnel.
    MaterialSet openSides = 0;
    // Cells a tunnel may run through and that do not count as a tunnel wall;
    // the corner rules look for them two cells away.
    MaterialSet loose = 0;
    // The materials the corner rules (occupancy masks 11, 22, 104 and 208)
    // apply to.
    MaterialSet cornerRules = 0;
    // Materials that go when none of their eight neighbours is of the same
    // material (decorated cells).
    MaterialSet lonely = 0;
    // Materials that go when none of their four neighbours is in this class.
    MaterialSet rockClass = 0;
    // The material the pocket, tunnel and 2 x 2 rules clear.
    int softMaterial = 1;
    // By edge type and cell material: the neighbour materials that make the
    // side an edge.
    MaterialSet edges[NUM_EDGE_TYPES][MAX_MATERIALS] = {};
    // Cells per smoothed outline run, by material.
    int smoothingLengths[MAX_MATERIALS] = {};
};

// The 65 occupancy masks at which the clean-up removes a solid cell. The
// occupancy mask of a cell sums the weights of its non-empty neighbours
// inside the grid, the 3 x 3 neighbourhood read row by row from the row above
// (kNeighbourWeights, the centre weighing 0).
inline constexpr int kNeighbourWeights[9] = {1, 2, 4, 8, 0, 16, 32, 64, 128};
inline constexpr int kErosionMasks[] = {
    0,   1,   2,   3,   4,   5,   6,   8,   9,   10,  12,  13,  16,  17,  18,  19,  20,  24,  30,  32,  33,  34,
    36,  40,  42,  48,  54,  57,  60,  62,  64,  65,  66,  68,  71,  72,  75,  80,  84,  96,  102, 108, 110, 120,
    126, 128, 129, 130, 132, 136, 139, 144, 153, 156, 160, 189, 192, 195, 200, 203, 209, 210, 219, 226, 231};
static_assert(sizeof(kErosionMasks) / sizeof(kErosionMasks[0]) == 65);

// The erosion masks as a lookup by mask value 0-255.
struct ErosionTable
{
    bool remove[256] = {};
    constexpr ErosionTable()
    {
        for (int mask : kErosionMasks)
        {
            remove[mask] = true;
        }
    }
};
inline constexpr ErosionTable kErosionTable{};

} // namespace GameKit

// The main game's side of the shared strip walker (GameKit/TerrainStrips.h):
// which cells a strip follows, their edge masks, the fill and outline
// vertices and the collision layer a segment gives its cells.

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

// Gives the shared strip walker its view of the world: the walker asks for cells, masks and
// limits, and hands back triangles, segments and outline vertices. P decides which materials count
// as the same. The host keeps references to the world and to the caller's vertex lists, so it must
// not outlive them.
template <class P>
class StripHost
{
public:
    // Outline colours exist for materials 0 to 4 only; another material gets a default colour
    // instead of an index out of range.
    StripHost(World& world, int material, World::EdgeTypeFlag edgeType, std::vector<PositionTextureVert>& fill,
              std::vector<PositionColorVert>& edge, int layer)
        : mWorld(world), mMaterial(material), mEdgeType(edgeType), mFill(fill), mEdge(edge), mLayer(layer),
          mTexture(world._materialTexture(material)),
          mColour(material >= 0 && material < 5 ? world.mOutlineColors[material] : Kestovar::Color())
    {
    }

    int columns() const { return mWorld.mGrid->mCellsX; }
    int rows() const { return mWorld.mGrid->mCellsY; }
    // Has no bounds test, unlike materialAt, so the cell must lie inside the grid.
    bool same(int x, int y) const { return P::same(mWorld.mMaterialInfo->at(x, y).mMaterial, mMaterial); }
    int edgeMask(int x, int y) const { return mWorld._edgeMask(x, y, mEdgeType); }
    // This grid and the two lists below belong to the world and are shared by all hosts made for
    // it, so one walk must finish before another begins.
    IndexGrid<int>& visited() { return *mWorld.mQuadCoverGrid; }
    std::vector<StripCell>& ring() { return mWorld.mBlockCellScratch; }
    std::vector<Vector2>& polyline() { return mWorld.mBlockCellBits; }
    Vector2 centre(const GridCell& c) const { return mWorld.mGrid->getCellPos(c); }
    Vector2 halfStep() const { return mWorld._halfStep(); }
    // Cells outside the grid read as empty, so the border looks like open space to the walker.
    int materialAt(int x, int y) const
    {
        return mWorld.isInsideGrid(x, y) ? int(mWorld.mMaterialInfo->at(x, y).mMaterial) : int(MT_EMPTY);
    }
    // A run limit of 0 is given for materials outside the table of eight.
    int smoothingLength(int m) const { return m >= 0 && m < 8 ? mWorld.mSmoothingRunLimits[m] : 0; }
    bool capsOpenEnds() const { return mMaterial == MT_DIRT; }
    void triangle(const Vector2& a, const Vector2& b, const Vector2& c)
    {
        mWorld._addSmoothingTriangle(mTexture, mFill, mWorld.mGrid->mOrigin, a, b, c, 0);
    }
    // Passes the segment on for collision with this walk's layer; the strip cell is not needed.
    void segment(const GridCell& cell, const Vector2& a, const Vector2& b, const StripCell&)
    {
        mWorld._considerOutlineForCollision(cell, a, b, Vector2::Zero, mLayer);
    }
    // Half the thickness, since the outline extends to both sides of its line: 3 gives 1.5.
    // Materials without an entry get 0.
    float outlineHalfWidth() const
    {
        return mMaterial >= 0 && mMaterial < 5 ? mWorld.mOutlineThickness[mMaterial] * 0.5f : 0.0f;
    }
    void outlineVertex(const Vector2& p)
    {
        // Appends one vertex per call, in the walker's order, all in the colour chosen at
        // construction.
        PositionColorVert v;
        v.x = p.x;
        v.y = p.y;
        v.r = mColour.r;
        v.g = mColour.g;
        v.b = mColour.b;
        v.a = mColour.a;
        mEdge.push_back(v);
    }

private:
    World& mWorld;
    int mMaterial;
    World::EdgeTypeFlag mEdgeType;
    // The caller's lists: vertices are appended and existing ones kept, so several walks can fill
    // the same list.
    std::vector<PositionTextureVert>& mFill;
    std::vector<PositionColorVert>& mEdge;
    int mLayer;
    SharedPtr<Texture> mTexture;
    Kestovar::Color mColour;
};

} // namespace

// Makes a host for this one call and lets the shared walker go over the cell range. The unnamed P
// argument carries no data; its type alone selects the rule for equal materials.
template <class P>
void World::_processSmoothingStrips(GridCell from, GridCell to, int material, P, EdgeTypeFlag edgeType,
                                    std::vector<PositionTextureVert>& fill, std::vector<PositionColorVert>& edge,
                                    int outputs, int layer, int runLimit)
{
    StripHost<P> host(*this, material, edgeType, fill, edge, layer);
    GameKit::processTerrainStrips(host, from, to, material, outputs, runLimit);
}

// The same setup for a single strip, beginning at a given start cell.
template <class P>
void World::_walkStrip(const GridCell& start, const GridCell& from, const GridCell& to, int material, P,
                       EdgeTypeFlag edgeType, std::vector<PositionTextureVert>& fill,
                       std::vector<PositionColorVert>& edge, int outputs, int layer, int runLimit)
{
    StripHost<P> host(*this, material, edgeType, fill, edge, layer);
    GameKit::walkTerrainStrip(host, start, from, to, material, outputs, runLimit);
}

// The template bodies are in this source file, so other source files can link only against the
// versions instantiated here. A new material rule used elsewhere needs its own line, or linking
// fails.
template void World::_processSmoothingStrips<ConsiderSameDefault>(GridCell, GridCell, int, ConsiderSameDefault,
                                                                  EdgeTypeFlag, std::vector<PositionTextureVert>&,
                                                                  std::vector<PositionColorVert>&, int, int, int);
template void World::_processSmoothingStrips<ConsiderSameRockOutline>(GridCell, GridCell, int, ConsiderSameRockOutline,
                                                                      EdgeTypeFlag, std::vector<PositionTextureVert>&,
                                                                      std::vector<PositionColorVert>&, int, int, int);
template void World::_processSmoothingStrips<ConsiderSameAll>(GridCell, GridCell, int, ConsiderSameAll, EdgeTypeFlag,
                                                              std::vector<PositionTextureVert>&,
                                                              std::vector<PositionColorVert>&, int, int, int);
template void World::_processSmoothingStrips<ConsiderSameAlgae>(GridCell, GridCell, int, ConsiderSameAlgae,
                                                                EdgeTypeFlag, std::vector<PositionTextureVert>&,
                                                                std::vector<PositionColorVert>&, int, int, int);

} // namespace Ondrel

// The sibling world's side of the shared strip walker: which cells belong to
// a walked region, its edge masks, the vertices of its smoothing triangles
// and outlines, and what a cell keeps of a collision segment.

#include "World/World.h"

#include "Utilities/VectorTools.h"

#include <cmath>

namespace Zorrit
{

using namespace ZC;
using Kestovar::Vector2;

namespace
{

// Coal and algae are left out here. SAME_ALL accepts coal through a test of its own, while algae
// falls on the side of the empty cells.
bool isSolidClass(int m)
{
    return m == MT_DIRT || m == MT_ROCK || m == MT_ICE || m == MT_SOLID;
}

// Adapter that lets the shared walker in GameKit read and write this world without knowing its
// type. It owns nothing: the world and both vertex lists are held by reference, so an instance
// must not outlive the call that built it.
class StripHost
{
public:
    StripHost(World& world, World::SameRegion same, int material, GameKit::EdgeType type,
              std::vector<PositionTwoTextureColorVert>& fill, std::vector<PositionTwoTextureColorVert>& edge)
        : mWorld(world), mSame(same), mMaterial(material), mType(type), mFill(fill), mEdge(edge)
    {
    }

    int columns() const { return mWorld.getColumns(); }
    int rows() const { return mWorld.getRows(); }
    bool same(int x, int y) const
    {
        const int m = mWorld.cellInfo(x, y).mMaterial;
        switch (mSame)
        {
            // Only the rock question matters in this mode. Walking rock accepts rock alone;
            // walking any other material accepts everything that is not rock, empty cells
            // included.
            case World::SAME_ROCK_OUTLINE: return (m == MT_ROCK) == (mMaterial == MT_ROCK);
            // Coal belongs to either side, so it never ends a region. For a dirt walk, ice matches
            // (both solid) and algae does not; for a walk of empty cells the algae matches and the
            // ice does not.
            case World::SAME_ALL: return m == MT_COAL || isSolidClass(m) == isSolidClass(mMaterial);
            default: return m == mMaterial;
        }
    }
    int edgeMask(int x, int y) const
    {
        const World::MaterialInfo& info = mWorld.cellInfo(x, y);
        switch (mType)
        {
            case GameKit::EDGE_SMOOTHING: return info.mSmoothEdges;
            case GameKit::EDGE_OUTLINE: return info.mOutlineEdges;
            default: return info.mCollisionEdges;
        }
    }
    // The visited grid, the ring and the polyline are the world's own scratch storage, handed out
    // by reference. A second walk started inside a first one would work on the same containers.
    IndexGrid<int>& visited() { return *mWorld.mVisitedGrid; }
    std::vector<GameKit::StripPoint>& ring() { return mWorld.mStripPoints; }
    std::vector<Vector2>& polyline() { return mWorld.mStripPolyline; }
    Vector2 centre(const GridCell& c) const { return mWorld.mGrid->getCellPos(c); }
    Vector2 halfStep() const { return Vector2(mWorld.mGrid->mHalfCellWidth, -mWorld.mGrid->mHalfCellHeight); }
    int materialAt(int x, int y) const
    {
        // Cells beyond the border read as empty, so a neighbour can be asked for without a bounds
        // check by the caller.
        return mWorld.isInsideGrid(x, y) ? int(mWorld.cellInfo(x, y).mMaterial) : int(MT_EMPTY);
    }
    int smoothingLength(int m) const
    {
        // The range test comes first because the id indexes a fixed table; an id outside it gets
        // length 0.
        return m >= 0 && m < GameKit::TerrainMaterialPolicy::MAX_MATERIALS ? World::terrainPolicy().smoothingLengths[m]
                                                                           : 0;
    }
    bool capsOpenEnds() const { return mMaterial == MT_DIRT; }
    void triangle(const Vector2& a, const Vector2& b, const Vector2& c)
    {
        mWorld._addSmoothingTriangle(mFill, a, b, c, mMaterial);
    }
    void segment(const GridCell& cell, const Vector2& a, const Vector2& b, const GameKit::StripPoint& from)
    {
        // The recorded material is that of the strip point's cell, which need not be the cell that
        // receives the segment.
        mWorld._considerOutlineForCollision(cell, a, b, uint8_t(materialAt(from.mCell.mX, from.mCell.mY)));
    }
    float outlineHalfWidth() const
    {
        // Widths are looked up for ids 0 to 3 only; any other material gets a zero half width.
        return mMaterial >= 0 && mMaterial < 4 ? mWorld.mOutlineWidths[mMaterial] / 2 : 0;
    }
    void outlineVertex(const Vector2& p)
    {
        // For dirt and rock _terrainVertex already puts the mask coordinate in the first pair. Ice
        // has its fill coordinate there, so the mask pair is copied across before the second pair
        // is overwritten; the copy has to come first.
        PositionTwoTextureColorVert v = mWorld._terrainVertex(p, mMaterial);
        // The outline's own texture is sampled at its centre; the first
        // coordinate is the rock mask's.
        if (mMaterial == MT_ICE)
        {
            v.u0 = v.u1;
            v.v0 = v.v1;
        }
        v.u1 = 0.5f;
        v.v1 = 0.5f;
        mEdge.push_back(v);
    }

private:
    World& mWorld;
    World::SameRegion mSame;
    int mMaterial;
    GameKit::EdgeType mType;
    std::vector<PositionTwoTextureColorVert>& mFill;
    std::vector<PositionTwoTextureColorVert>& mEdge;
};

} // namespace

void World::_processSmoothingStrips(SameRegion same, GridCell min, GridCell max, int material, GameKit::EdgeType type,
                                    std::vector<PositionTwoTextureColorVert>& fill,
                                    std::vector<PositionTwoTextureColorVert>& edge, int options, int smoothingLength)
{
    // Without a grid there are no cells to walk, and both vertex lists stay as they were.
    if (!mGrid)
    {
        return;
    }
    StripHost host(*this, same, material, type, fill, edge);
    GameKit::processTerrainStrips(host, min, max, material, options, smoothingLength);
}

// A cell keeps one segment, although several may pass through it. The winner is the one whose
// point closest to the cell centre lies nearest its own middle, so a segment that only touches the
// cell with an end loses.
void World::_considerOutlineForCollision(const GridCell& cell, const Vector2& a, const Vector2& b, uint8_t material)
{
    MaterialInfo& info = mMaterialGrid->at(cell.mX, cell.mY);
    // The old status is read before it is overwritten: only CS_EDGE means that the stored segment
    // is a real rival, and otherwise the new one is taken without comparison.
    const uint8_t old = info.mCollisionStatus;
    info.mCollisionStatus = CS_EDGE;
    if (old == CS_EDGE)
    {
        const Vector2 centre = mGrid->getCellPos(cell);
        float tOld = 0.0f;
        float tNew = 0.0f;
        Kestovar::VectorTools::closestPointOnLineSegment(info.mSegmentStart, info.mSegmentEnd, centre, tOld);
        Kestovar::VectorTools::closestPointOnLineSegment(a, b, centre, tNew);
        // With tOld 0.9 and tNew 0.6 the distances from the middle are 0.4 and 0.1, so the new
        // segment replaces the old. A tie keeps the old one, and so does a comparison with NaN,
        // because the test is written as a negated less-than.
        if (!(std::fabs(0.5f - tNew) < std::fabs(0.5f - tOld)))
        {
            return;
        }
    }
    info.mSegmentStart = a;
    info.mSegmentEnd = b;
    info.mSegmentMaterial = material;
}

PositionTwoTextureColorVert World::_terrainVertex(const Vector2& p, int material) const
{
    PositionTwoTextureColorVert v;
    v.x = p.x;
    v.y = p.y;
    // Colours, mask angles and mask offsets are read for ids 0 to 3; any other material borrows
    // slot 0.
    const int m = material >= 0 && material < 4 ? material : 0;
    const Vector2 topLeft = mGrid->mOrigin;
    // The fill texture's coordinate.
    float minU = 0.0f;
    float minV = 0.0f;
    float maxU = 1.0f;
    float maxV = 1.0f;
    // The texture list starts with dirt, so material n sits at n - 1. Without a texture the full 0
    // to 1 range stays in force.
    if (material >= 1 && material <= int(mMaterialTextures.size()) && mMaterialTextures[size_t(material - 1)])
    {
        const Kestovar::Texture& t = *mMaterialTextures[size_t(material - 1)];
        minU = t.minU_;
        minV = t.minV_;
        maxU = t.maxU_;
        maxV = t.maxV_;
    }
    // The coordinate grows with the distance from the grid origin and is not clamped. With a 0 to
    // 1 range and a scale of 0.1, a point 25 units to the right gets 2.5.
    const float fu = minU + (maxU - minU) * (p.x - topLeft.x) * mTextureScale.x;
    const float fv = minV + (maxV - minV) * (p.y - topLeft.y) * mTextureScale.y;
    // The rock mask's coordinate: the point turned about the world origin.
    const float angle = mRockMaskAngles[m];
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    const float x = p.x * c - p.y * s;
    const float y = p.x * s + p.y * c;
    const float levelWidth = mGrid->mWidth;
    const float levelHeight = mGrid->mHeight; // negative
    // The offsets are in mask pixels, so they are divided by the mask's size to become texture
    // units.
    const float ru = (x - topLeft.x) / levelWidth * (mRockMaskRect[2] - mRockMaskRect[0]) +
                     mRockMaskOffsets[m].x / mRockMaskPixels.x;
    // Since the height is negative, this gives 1 at the top of the level and 0 at the bottom, the
    // way round in which _renderRockRTT draws the mask. At height -200, a point 50 below the top
    // gets 50 / -200 + 1 = 0.75.
    const float rv = ((topLeft.y - y) / levelHeight + 1.0f) * (mRockMaskRect[3] - mRockMaskRect[1]) +
                     mRockMaskOffsets[m].y / mRockMaskPixels.y;
    // The pair order must match the texture units of the fill pass: dirt and rock sample the mask
    // on unit 0 and the fill on unit 1, while ice samples its fill on unit 0.
    if (material == MT_DIRT || material == MT_ROCK)
    {
        v.u0 = ru;
        v.v0 = rv;
        v.u1 = fu;
        v.v1 = fv;
    }
    else
    {
        v.u0 = fu;
        v.v0 = fv;
        v.u1 = ru;
        v.v1 = rv;
    }
    const Kestovar::Color& colour = mMaterialColors[m];
    v.r = colour.r;
    v.g = colour.g;
    v.b = colour.b;
    v.a = colour.a;
    return v;
}

// Appends p0 p0 p1 p2 p2. The doubled ends let separate triangles share one strip: between p2 and
// the next p0 every triangle has two equal corners and covers no pixels.
void World::_addSmoothingTriangle(std::vector<PositionTwoTextureColorVert>& fill, const Vector2& p0, const Vector2& p1,
                                  const Vector2& p2, int material)
{
    const PositionTwoTextureColorVert first = _terrainVertex(p0, material);
    const PositionTwoTextureColorVert last = _terrainVertex(p2, material);
    fill.push_back(first);
    fill.push_back(first);
    fill.push_back(_terrainVertex(p1, material));
    fill.push_back(last);
    fill.push_back(last);
}

// Covers a rectangle of cells with a single quad, reaching half a cell beyond the two corner
// centres. For three cells of width 10 in a row the centres span 20 and the quad 30. The first and
// last vertices are doubled so that it joins the other pieces of the strip without visible
// triangles.
void World::_createPolyWithGridCells(int material, std::vector<PositionTwoTextureColorVert>& fill,
                                     const GridCell& topLeft, const GridCell& bottomRight)
{
    const Vector2 first = mGrid->getCellPos(topLeft);
    const Vector2 last = mGrid->getCellPos(bottomRight);
    const float left = first.x - mGrid->mCellWidthAbs / 2.0f;
    const float right = last.x + mGrid->mCellWidthAbs / 2.0f;
    const float top = first.y + mGrid->mCellHeightAbs / 2.0f;
    const float bottom = last.y - mGrid->mCellHeightAbs / 2.0f;
    const PositionTwoTextureColorVert topLeftVertex = _terrainVertex(Vector2(left, top), material);
    const PositionTwoTextureColorVert bottomRightVertex = _terrainVertex(Vector2(right, bottom), material);
    fill.push_back(topLeftVertex);
    fill.push_back(topLeftVertex);
    fill.push_back(_terrainVertex(Vector2(left, bottom), material));
    fill.push_back(_terrainVertex(Vector2(right, top), material));
    fill.push_back(bottomRightVertex);
    fill.push_back(bottomRightVertex);
}

} // namespace Zorrit

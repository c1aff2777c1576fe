#pragma once

#include "Utilities/Vector2.h"
#include "World/Grid.h"

#include <GLES/gl.h>

#include <cstdint>
#include <vector>

// The records of the terrain mesh: vertex layouts, the per-block buffers and
// the strip walker's working records.
namespace Ondrel
{

// A fill vertex: position and texture coordinate (16 bytes).
struct PositionTextureVert
{
    float x = 0.0f;
    float y = 0.0f;
    float u = 0.0f;
    float v = 0.0f;
};
static_assert(sizeof(PositionTextureVert) == 16);

// An outline vertex: position and colour (12 bytes).
struct PositionColorVert
{
    float x = 0.0f;
    float y = 0.0f;
    uint8_t r = 0;
    uint8_t g = 0;
    uint8_t b = 0;
    uint8_t a = 0;
};
static_assert(sizeof(PositionColorVert) == 12);

// The mesh of one visibility block and one material. Meshing fills the vertex
// copy; the GL objects are made and filled from it the first time the block
// is drawn after a change, so meshing runs without a graphics context.
struct VBOData
{
    GLuint mArrayObject = 0; // vertex array object, 0 until uploaded
    GLuint mBuffer = 0;      // vertex buffer, 0 until uploaded
    int mVertexCount = 0;
    // The vertices (fill or outline, by the map the entry sits in).
    std::vector<PositionTextureVert> mFillVertices;
    std::vector<PositionColorVert> mEdgeVertices;
    // GL_DYNAMIC_DRAW or GL_STATIC_DRAW.
    GLenum mUsage = GL_DYNAMIC_DRAW;
    // The buffer's size in vertices; it grows when a mesh needs more.
    int mCapacity = 0;
    // The vertex copy changed since the last upload.
    bool mUploadPending = false;
};

// One edge cell of a strip.
struct StripCell
{
    GridCell mCell;
    GridCell mAnchorCell;
    int mEdges = 0;
    // 2 plain, 1 step corner to smooth, 0 corner with a fixed point.
    int mCornerState = 2;
    uint8_t mHasPointA = 0;
    uint8_t mHasPointB = 0;
    Kestovar::Vector2 mPointA;
    Kestovar::Vector2 mPointB;
};

// How the strip walker leaves a cell with a given edge mask (index 0 walks
// forward, 1 backward).
struct EdgeWalkInfo
{
    int mNextDirection[2] = {1, 1};
    int mTurnSense[2] = {0, 1};
    Kestovar::Vector2 mCornerOffsetB;
    Kestovar::Vector2 mCornerOffsetA;
    int mRunEdges[2] = {-1, -1};
};

// Which neighbouring materials a strip follows: P(c, m) with c the cell's
// material and m the strip's.
struct ConsiderSameDefault
{
    static bool same(int c, int m) { return c == m; }
};
struct ConsiderSameRockOutline
{
    static bool isRock(int c) { return c >= 2 && c <= 4; }
    static bool same(int c, int m) { return isRock(c) == isRock(m); }
};
struct ConsiderSameAll
{
    static bool isSolid(int c) { return (c >= 1 && c <= 4) || c == 7; }
    static bool same(int c, int m) { return isSolid(c) == isSolid(m); }
};
struct ConsiderSameAlgae
{
    static bool same(int c, int m) { return (c == 5) == (m == 5); }
};

} // namespace Ondrel

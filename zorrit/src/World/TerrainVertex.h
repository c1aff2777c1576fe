#pragma once

#include <cstdint>
#include <map>
#include <vector>

namespace Zorrit
{

// A terrain vertex: position, two texture coordinates and a colour (28
// bytes, attributes at byte offsets 0, 8, 16 and 24).
struct PositionTwoTextureColorVert
{
    float x = 0.0f;
    float y = 0.0f;
    float u0 = 0.0f;
    float v0 = 0.0f;
    float u1 = 0.0f;
    float v1 = 0.0f;
    uint8_t r = 0;
    uint8_t g = 0;
    uint8_t b = 0;
    uint8_t a = 0;
};
static_assert(sizeof(PositionTwoTextureColorVert) == 28);

// The mesh of one terrain block and one material. Meshing fills the vertex
// copy, whole however large; the drawing makes the GL objects at their full
// usual size once and overwrites them from the copy when the block is next
// drawn (they grow only for a mesh larger than usual).
struct VBOData
{
    unsigned mArrayObject = 0; // vertex array object, 0 until made
    unsigned mBuffer = 0;      // vertex buffer, 0 until made
    int mVertexCount = 0;
    // The buffer's room in vertices, and its usage hint (GL_DYNAMIC_DRAW
    // 0x88E8 or GL_STATIC_DRAW 0x88E4).
    int mCapacity = 0;
    unsigned mUsage = 0x88E8;
    std::vector<PositionTwoTextureColorVert> mVertices;
    // The vertex copy changed since the last upload.
    bool mUploadPending = false;
};

} // namespace Zorrit

/*
 * Checks for vertex array object support and deletes a terrain block's GL objects.
 */
#include "GameKit/TerrainBlockBuffers.h"

namespace GameKit
{

bool terrainVertexArrayObjects()
{
    return Kestovar::Host::glExtensionSupport().vertexArrayObject && glGenVertexArraysOES != nullptr;
}

void deleteTerrainBlockBuffer(TerrainBlockBufferNames names)
{
    // The struct holds references, so zeroing its members resets the caller's own fields.
    if (names.mArrayObject != 0)
    {
        glDeleteVertexArraysOES(1, &names.mArrayObject);
        names.mArrayObject = 0;
    }
    if (names.mBuffer != 0)
    {
        glDeleteBuffers(1, &names.mBuffer);
        names.mBuffer = 0;
    }
    names.mCapacity = 0;
}

} // namespace GameKit

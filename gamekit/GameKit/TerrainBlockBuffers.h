#pragma once

// The GL side of a terrain block's mesh, shared by both games: one vertex
// buffer (and, where the driver offers working ones, one vertex array object)
// per block, material and kind. A buffer is made at the usual largest mesh
// the first time it is filled and afterwards only overwritten; it grows only
// when a mesh needs more, so no geometry is ever cut off.

#include "GLExtensions.h"

#include <cstddef>

namespace GameKit
{

// The names and room of one block buffer, as the games keep them.
struct TerrainBlockBufferNames
{
    GLuint& mBuffer;
    GLuint& mArrayObject;
    int& mCapacity;
};

// Whether block buffers get vertex array objects (the host checks that the
// driver's work).
bool terrainVertexArrayObjects();

// Puts `count` vertices of `stride` bytes into the block's buffer, making
// it first when it has no name yet (room for `usual` vertices, `usage` hint)
// and its vertex array object with it; `recordArrays` is called with the
// array object bound (and the buffer) to enable and point the client
// arrays it records. Leaves the array buffer bound.
template <class RecordArrays>
void uploadTerrainBlockBuffer(TerrainBlockBufferNames names, GLenum usage, const void* vertices, int count,
                              size_t stride, int usual, RecordArrays&& recordArrays)
{
    if (names.mBuffer == 0)
    {
        glGenBuffers(1, &names.mBuffer);
        names.mCapacity = 0;
    }
    glBindBuffer(GL_ARRAY_BUFFER, names.mBuffer);
    if (count > names.mCapacity)
    {
        int capacity = usual > count ? usual : count;
        const int grown = names.mCapacity + names.mCapacity / 2;
        capacity = grown > capacity ? grown : capacity;
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(size_t(capacity) * stride), nullptr, usage);
        names.mCapacity = capacity;
    }
    if (count > 0)
    {
        glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(size_t(count) * stride), vertices);
    }
    if (names.mArrayObject == 0 && terrainVertexArrayObjects())
    {
        // The array object keeps its own client-array switches; the state
        // cache keeps those of the default array object.
        glGenVertexArraysOES(1, &names.mArrayObject);
        glBindVertexArrayOES(names.mArrayObject);
        recordArrays();
        glBindVertexArrayOES(0);
    }
}

// Deletes the buffer and its array object (names back to 0, no room).
void deleteTerrainBlockBuffer(TerrainBlockBufferNames names);

} // namespace GameKit

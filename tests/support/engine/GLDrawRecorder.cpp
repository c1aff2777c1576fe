/*
 * Defines the GL array and draw functions itself, so that calls from the test program pass through
 * here before reaching the GL library. The pointer functions remember where each client array
 * lies, and glDrawArrays uses that to copy the vertices together with the current GL state. One
 * process-wide recorder holds both the remembered arrays and the recorded draws. Array pointers
 * are followed even while recording is off; only the draws depend on start() and stop().
 */
#include "support/engine/GLDrawRecorder.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace Kestovar::Testing
{

namespace
{

struct ClientArray
{
    GLint size = 0;
    GLenum type = 0;
    GLsizei stride = 0;
    const void* pointer = nullptr;
};

struct Recorder
{
    bool active = false;
    ClientArray vertex;
    ClientArray texCoord;
    ClientArray colour;
    std::vector<RecordedDraw> draws;
};

// Built on first use, so a GL call made during static initialisation still finds it ready.
Recorder& recorder()
{
    static Recorder r;
    return r;
}

template <class F>
F realFunction(const char* name)
{
    // RTLD_NEXT searches the libraries after this one in load order; a plain lookup by name could
    // return the wrapper itself and recurse without end.
    void* symbol = dlsym(RTLD_NEXT, name);
    if (symbol == nullptr)
    {
        std::fprintf(stderr, "GLDrawRecorder: no %s in the GL library\n", name);
        std::abort();
    }
    return reinterpret_cast<F>(symbol);
}

const unsigned char* element(const ClientArray& array, GLint index, size_t tightSize)
{
    // In GL a stride of 0 means tightly packed: two floats per vertex put index 3 at byte 24,
    // while a stride of 20 puts it at byte 60. The pointer is read as an address in client memory,
    // not as an offset into a buffer object.
    const size_t stride = array.stride != 0 ? static_cast<size_t>(array.stride) : tightSize;
    return static_cast<const unsigned char*>(array.pointer) + stride * static_cast<size_t>(index);
}

// Copies the vertex values at the time of the draw, so the caller may reuse its arrays afterwards
// without changing the record.
void record(GLenum mode, GLint first, GLsizei count)
{
    Recorder& r = recorder();
    RecordedDraw draw;
    draw.mode = mode;
    draw.first = first;
    draw.count = count;
    draw.textured = glIsEnabled(GL_TEXTURE_2D);
    draw.blending = glIsEnabled(GL_BLEND);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &draw.boundTexture);
    glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &draw.textureEnvMode);
    glGetIntegerv(GL_BLEND_SRC, &draw.blendSource);
    glGetIntegerv(GL_BLEND_DST, &draw.blendDestination);
    const bool texArray = glIsEnabled(GL_TEXTURE_COORD_ARRAY);
    const bool colourArray = glIsEnabled(GL_COLOR_ARRAY);
    // With first 4 and count 3 this reads elements 4, 5 and 6; a count of 0 records a draw without
    // vertices.
    for (GLint i = first; i < first + count; ++i)
    {
        PositionTextureColorVert v;
        v.r = v.g = v.b = v.a = 255;
        // Only float positions are read, and components past the second are ignored. The arrays
        // below are likewise skipped when their type or size differs from what is tested.
        if (r.vertex.pointer && r.vertex.type == GL_FLOAT && r.vertex.size >= 2)
        {
            const float* p = reinterpret_cast<const float*>(element(r.vertex, i, sizeof(float) * r.vertex.size));
            v.x = p[0];
            v.y = p[1];
        }
        if (texArray && r.texCoord.pointer && r.texCoord.type == GL_FLOAT && r.texCoord.size >= 2)
        {
            const float* p = reinterpret_cast<const float*>(element(r.texCoord, i, sizeof(float) * r.texCoord.size));
            v.u = p[0];
            v.v = p[1];
        }
        if (colourArray && r.colour.pointer && r.colour.type == GL_UNSIGNED_BYTE && r.colour.size == 4)
        {
            const unsigned char* p = element(r.colour, i, 4);
            v.r = p[0];
            v.g = p[1];
            v.b = p[2];
            v.a = p[3];
        }
        draw.vertices.push_back(v);
    }
    r.draws.push_back(std::move(draw));
}

} // namespace

void GLDrawRecorder::start()
{
    recorder().draws.clear();
    recorder().active = true;
}

// The recorded draws remain readable until the next start().
void GLDrawRecorder::stop()
{
    recorder().active = false;
}

// The reference is to the live list, which start() empties and further recorded draws extend; copy
// it to compare two recordings.
const std::vector<RecordedDraw>& GLDrawRecorder::draws()
{
    return recorder().draws;
}

std::vector<PositionTextureColorVert> GLDrawRecorder::allVertices()
{
    std::vector<PositionTextureColorVert> all;
    for (const RecordedDraw& d : recorder().draws)
    {
        all.insert(all.end(), d.vertices.begin(), d.vertices.end());
    }
    return all;
}

} // namespace Kestovar::Testing

using Kestovar::Testing::recorder;

extern "C" GL_API void GL_APIENTRY glVertexPointer(GLint size, GLenum type, GLsizei stride, const void* pointer)
{
    using Fn = void(GL_APIENTRY*)(GLint, GLenum, GLsizei, const void*);
    static Fn real = Kestovar::Testing::realFunction<Fn>("glVertexPointer");
    // Stored whether or not recording is on, because code may set its arrays before start() and
    // draw after it.
    recorder().vertex = {size, type, stride, pointer};
    real(size, type, stride, pointer);
}

extern "C" GL_API void GL_APIENTRY glTexCoordPointer(GLint size, GLenum type, GLsizei stride, const void* pointer)
{
    using Fn = void(GL_APIENTRY*)(GLint, GLenum, GLsizei, const void*);
    static Fn real = Kestovar::Testing::realFunction<Fn>("glTexCoordPointer");
    recorder().texCoord = {size, type, stride, pointer};
    real(size, type, stride, pointer);
}

extern "C" GL_API void GL_APIENTRY glColorPointer(GLint size, GLenum type, GLsizei stride, const void* pointer)
{
    using Fn = void(GL_APIENTRY*)(GLint, GLenum, GLsizei, const void*);
    static Fn real = Kestovar::Testing::realFunction<Fn>("glColorPointer");
    recorder().colour = {size, type, stride, pointer};
    real(size, type, stride, pointer);
}

extern "C" GL_API void GL_APIENTRY glDrawArrays(GLenum mode, GLint first, GLsizei count)
{
    using Fn = void(GL_APIENTRY*)(GLenum, GLint, GLsizei);
    static Fn real = Kestovar::Testing::realFunction<Fn>("glDrawArrays");
    if (recorder().active)
    {
        // Recorded ahead of the real call, from the same arrays and state that the draw is about
        // to use.
        Kestovar::Testing::record(mode, first, count);
    }
    real(mode, first, count);
}

// The sibling fluids' GL objects: the shared vertex buffer, the two targets
// and the refraction strip's storage.

#include "Fluids/FluidsRenderer.h"

#include "GameKit/FluidTargets.h"

#include "GLExtensions.h"
#include "Graphics/GUI/ScreenCoord.h"
#include "Graphics/GraphicsGL.h"
#include "Utilities/Logger.h"
#include "Utilities/PlatformManager.h"

#include <cstddef>

namespace Zorrit
{

using Kestovar::Logger;
using Kestovar::PositionTextureColorVert;
using Kestovar::RenderTexture2D;
namespace GraphicsGL = Kestovar::GraphicsGL;

// Keeps the vertices of every kind in one GL buffer cut into equal consecutive slices, so a kind's
// slice begins at kind * mVerticesPerKind in both the client copy and the buffer.
// createVertexBuffer has to run first; upload and drawSlice then read mCounts, so a slice and its
// count must be set before either is called. The two targets do not depend on the buffer, and
// createTargets leaves either both of them or neither.
float FluidsRenderer::sRefractionPhase = 0.0f;
bool FluidsRenderer::sUploadWholeBuffer = false;

namespace
{

// The pointers are byte offsets into whatever is bound to GL_ARRAY_BUFFER, so mBuffer must be
// bound first; with no buffer bound GL would read them as client addresses.
void setBufferPointers()
{
    const GLsizei stride = sizeof(PositionTextureColorVert);
    glVertexPointer(2, GL_FLOAT, stride, reinterpret_cast<const void*>(offsetof(PositionTextureColorVert, x)));
    glTexCoordPointer(2, GL_FLOAT, stride, reinterpret_cast<const void*>(offsetof(PositionTextureColorVert, u)));
    glColorPointer(4, GL_UNSIGNED_BYTE, stride, reinterpret_cast<const void*>(offsetof(PositionTextureColorVert, r)));
}

// The entry point is tested as well as the extension flag, because calling it while null would
// crash.
bool haveVertexArrayObjects()
{
    return Kestovar::Host::glExtensionSupport().vertexArrayObject && glGenVertexArraysOES != nullptr;
}

} // namespace

FluidsRenderer::~FluidsRenderer()
{
    releaseVertexBuffer();
    releaseTargets();
}

void FluidsRenderer::createVertexBuffer(int verticesPerKind)
{
    GraphicsGL::setActiveTexture(0);
    mVerticesPerKind = verticesPerKind > 0 ? verticesPerKind : 0;
    // With 100 vertices per kind this holds 300, and the slices start at 0, 100 and 200.
    mVertices.assign(size_t(mVerticesPerKind) * kKinds, PositionTextureColorVert{});
    std::fill(std::begin(mCounts), std::end(mCounts), 0);
    glGenBuffers(1, &mBuffer);
    glBindBuffer(GL_ARRAY_BUFFER, mBuffer);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(mVertices.size() * sizeof(PositionTextureColorVert)), mVertices.data(),
                 GL_DYNAMIC_DRAW);
    if (haveVertexArrayObjects())
    {
        glGenVertexArraysOES(1, &mArrayObject);
        glBindVertexArrayOES(mArrayObject);
        glEnableClientState(GL_VERTEX_ARRAY);
        glClientActiveTexture(GL_TEXTURE0);
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glEnableClientState(GL_COLOR_ARRAY);
        setBufferPointers();
        // Unbound before other code touches the client arrays, or those changes would be recorded
        // in this array object.
        glBindVertexArrayOES(0);
        // The client texture unit is not part of the array object, so it is put back to the unit
        // GraphicsGL has on record.
        glClientActiveTexture(GLenum(GL_TEXTURE0 + GraphicsGL::getState().activeTexture));
    }
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    mCreated = true;
}

void FluidsRenderer::releaseVertexBuffer()
{
    // Names are zeroed once deleted, so a second release, such as the destructor's after an
    // explicit one, deletes nothing.
    if (mArrayObject != 0)
    {
        glDeleteVertexArraysOES(1, &mArrayObject);
        mArrayObject = 0;
    }
    if (mBuffer != 0)
    {
        glDeleteBuffers(1, &mBuffer);
        mBuffer = 0;
    }
    std::fill(std::begin(mCounts), std::end(mCounts), 0);
    mCreated = false;
}

void FluidsRenderer::createTargets()
{
    // The old pair is dropped first, so the early return below leaves usesTargets() false.
    releaseTargets();
    mMemoryClass = Kestovar::PlatformManager::getInstancePtr()->getMemoryTier();
    const GameKit::FluidTargetSizes sizes = GameKit::fluidTargetSizes(mMemoryClass, Kestovar::ScreenCoord::sScreenSize);
    if (!sizes.mUseTargets || sizes.mHalf[0] < 1 || sizes.mHalf[1] < 1)
    {
        return;
    }
    Logger::printf("ZQJ", Logger::Debug, "Fluids::setupRenderTexture() - pre gl error check\n");
    GraphicsGL::checkForError();
    const auto make = [](const int side[2]) {
        return Kestovar::SharedPtr<Kestovar::Texture>(
            new RenderTexture2D(unsigned(side[0]), unsigned(side[1]), RenderTexture2D::BufferFormatRGBA4444));
    };
    mFullTarget = make(sizes.mFull);
    mHalfTarget = make(sizes.mHalf);
    if (!fullTarget()->isComplete() || !halfTarget()->isComplete())
    {
        // A target GL cannot draw into (even after its retry in 8-bit RGBA)
        // would show garbage: the fluids go straight into the frame instead.
        Logger::printf("ZQJ", Logger::Error, "fluid targets unusable; drawing fluids without them\n");
        releaseTargets();
    }
}

void FluidsRenderer::releaseTargets()
{
    mFullTarget = Kestovar::SharedPtr<Kestovar::Texture>();
    mHalfTarget = Kestovar::SharedPtr<Kestovar::Texture>();
}

void FluidsRenderer::upload(int kind)
{
    glBindBuffer(GL_ARRAY_BUFFER, mBuffer);
    const size_t vertex = sizeof(PositionTextureColorVert);
    if (sUploadWholeBuffer)
    {
        // Respecifies the whole store, so the other kinds' slices are sent again as they stand in
        // the copy.
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(mVertices.size() * vertex), mVertices.data(), GL_DYNAMIC_DRAW);
    }
    else if (mCounts[kind] > 0)
    {
        // For kind 2 with 100 vertices per kind and a count of 30, first is 200 and vertices 200
        // to 229 are sent. The same offset serves the copy and the buffer.
        const size_t first = size_t(kind) * size_t(mVerticesPerKind);
        glBufferSubData(GL_ARRAY_BUFFER, GLintptr(first * vertex), GLsizeiptr(size_t(mCounts[kind]) * vertex),
                        mVertices.data() + first);
    }
    // A buffer left bound would turn later client-memory pointers into offsets.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

void FluidsRenderer::drawSlice(int kind) const
{
    const int count = mCounts[kind];
    if (count <= 0)
    {
        return;
    }
    const int first = kind * mVerticesPerKind;
    if (mArrayObject != 0)
    {
        // The array object remembers the buffer its pointers were set from, so nothing else needs
        // binding here.
        glBindVertexArrayOES(mArrayObject);
        glDrawArrays(GL_TRIANGLE_STRIP, first, count);
        glBindVertexArrayOES(0);
        return;
    }
    // Without an array object the pointers are set again for each draw, with the buffer bound
    // beforehand. The client states stay enabled on return.
    glBindBuffer(GL_ARRAY_BUFFER, mBuffer);
    GraphicsGL::setActiveTexture(0);
    GraphicsGL::enableVertexClientState();
    GraphicsGL::enableTextureClientState();
    GraphicsGL::enableColorClientState();
    setBufferPointers();
    glDrawArrays(GL_TRIANGLE_STRIP, first, count);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

} // namespace Zorrit

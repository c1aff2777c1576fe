// The fluid renderer's GL objects: the two off-screen targets, the two vertex
// buffers with their vertex array objects, and the refraction mesh.

#include "Fluids/FluidsRenderer.h"

#include "Progress/GameSettings.h"

#include "GameKit/FluidTargets.h"

#include "GLExtensions.h"
#include "Graphics/GUI/ScreenCoord.h"
#include "Graphics/GraphicsGL.h"
#include "Utilities/Logger.h"
#include "Utilities/PlatformManager.h"

#include <cmath>
#include <cstddef>

namespace Ondrel
{

using Kestovar::Logger;
using Kestovar::PositionTextureColorVert;
using Kestovar::Vector2;
namespace GraphicsGL = Kestovar::GraphicsGL;

// One phase shared by all renderers; _buildRefractionGrid reads it each time it builds the mesh.
float FluidsRenderer::sRefractionPhase = 0.0f;

namespace
{

const char* const kFluidsChannel = "ZQJ";

// Gives 512 for 480 and for 512, and 1 for anything below 2. The value must not exceed 2^30, the
// largest power of two an int holds.
int nextPowerOfTwo(int value)
{
    int p = 1;
    while (p < value)
    {
        p <<= 1;
    }
    return p;
}

bool haveVertexArrayObjects()
{
    // Both are needed: the extension has to be reported and its entry point has to be loaded
    // before it can be called.
    return Kestovar::Host::glExtensionSupport().vertexArrayObject && glGenVertexArraysOES != nullptr;
}

bool haveFramebufferObjects()
{
    return Kestovar::Host::glExtensionSupport().framebufferObject && glGenFramebuffersOES != nullptr;
}

// (Re)specifies the bound texture's image: power-of-two sides, no data.
void specifyImage(int side[2], GLenum format, GLenum type)
{
    // OpenGL ES wants the internal format to equal the format, hence the one argument for both.
    // Without data the texels are undefined until the target is cleared.
    glTexImage2D(GL_TEXTURE_2D, 0, GLint(format), side[0], side[1], 0, format, type, nullptr);
}

// Makes a texture of the given layout, attaches it as the bound framebuffer's
// colour buffer and checks the framebuffer. An incomplete one is reported and
// tried once more with 8-bit RGBA texels. Returns the texture; `complete`
// tells whether the framebuffer can be drawn into.
GLuint makeTargetTexture(int side[2], GLenum format, GLenum type, GLint filter, bool& complete)
{
    GLuint texture = 0;
    glGenTextures(1, &texture);
    GraphicsGL::setActiveTexture(0);
    GraphicsGL::bindTexture(texture);
    // The default minifying filter reads mipmaps; with only level 0 specified the texture would be
    // incomplete, so a filter without mipmaps has to be passed in.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    specifyImage(side, format, type);
    glFramebufferTexture2DOES(GL_FRAMEBUFFER_OES, GL_COLOR_ATTACHMENT0_OES, GL_TEXTURE_2D, texture, 0);
    GLenum status = glCheckFramebufferStatusOES(GL_FRAMEBUFFER_OES);
    if (status != GL_FRAMEBUFFER_COMPLETE_OES)
    {
        Logger::printf(kFluidsChannel, Logger::Error, "failed to make complete framebuffer object %x\n", status);
        specifyImage(side, GL_RGBA, GL_UNSIGNED_BYTE);
        glFramebufferTexture2DOES(GL_FRAMEBUFFER_OES, GL_COLOR_ATTACHMENT0_OES, GL_TEXTURE_2D, texture, 0);
        status = glCheckFramebufferStatusOES(GL_FRAMEBUFFER_OES);
    }
    // Holds the result of the last check, so a target rescued by the second try counts as
    // complete. The texture is returned in either case and the caller has to delete it.
    complete = status == GL_FRAMEBUFFER_COMPLETE_OES;
    return texture;
}

// Clears the bound target to transparent black, leaving the clear colour and
// the colour mask as they were.
void clearTarget()
{
    GLfloat previous[4];
    glGetFloatv(GL_COLOR_CLEAR_VALUE, previous);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glClearColor(previous[0], previous[1], previous[2], previous[3]);
}

} // namespace

// Deletes GL objects if any are left, so the context must be current unless release() ran before.
FluidsRenderer::~FluidsRenderer()
{
    release();
}

// Needs a current GL context. An earlier set of objects has to be released first, because the new
// names overwrite the old ones.
void FluidsRenderer::create(int particlesPerFluid)
{
    // Read first, since the target sizes depend on it.
    mMemoryClass = Kestovar::PlatformManager::getInstancePtr()->getMemoryTier();
    _setupRenderTextureBuffer();
    _initVertexBuffer(particlesPerFluid);
    // Set even when no targets could be made; the vertex buffers exist and the fluids are then
    // drawn directly.
    mCreated = true;
}

// May be called repeatedly: each name is set to 0 once deleted and skipped the next time.
void FluidsRenderer::release()
{
    for (int i = 0; i < 2; ++i)
    {
        if (mVertexArrays[i] != 0)
        {
            glDeleteVertexArraysOES(1, &mVertexArrays[i]);
            mVertexArrays[i] = 0;
        }
        if (mVertexBuffers[i] != 0)
        {
            glDeleteBuffers(1, &mVertexBuffers[i]);
            mVertexBuffers[i] = 0;
        }
    }
    for (GLuint* framebuffer : {&mFluidFramebuffer, &mBackgroundFramebuffer})
    {
        if (*framebuffer != 0)
        {
            glDeleteFramebuffersOES(1, framebuffer);
            // GL may hand out a deleted name again. The state cache has to drop it, or it could
            // take a new framebuffer of that name for the one already bound.
            GraphicsGL::forgetFramebuffer(int32_t(*framebuffer));
            *framebuffer = 0;
        }
    }
    for (GLuint* texture : {&mFluidTexture, &mBackgroundTexture})
    {
        if (*texture != 0)
        {
            glDeleteTextures(1, texture);
            GraphicsGL::forgetTexture(*texture);
            *texture = 0;
        }
    }
    // The counts describe vertices in the buffers just deleted, so they must not outlive them.
    for (auto& counts : mMainCounts)
    {
        std::fill(std::begin(counts), std::end(counts), 0);
    }
    for (auto& counts : mMurkCounts)
    {
        std::fill(std::begin(counts), std::end(counts), 0);
    }
    mWriteBuffer = 0;
    mDrawBuffer = 1;
    mCreated = false;
}

// Makes the full-size fluid target and the smaller background target, or neither. Names left at 0
// mean there are no targets. The framebuffer bound on entry is bound again at the end.
void FluidsRenderer::_setupRenderTextureBuffer()
{
    const int previous = GraphicsGL::getState().framebuffer;
    Logger::printf(kFluidsChannel, Logger::Debug, "Fluids::_setupRenderTextureBuffer() - prev buffer [%d]\n", previous);
    const Vector2 screen = Kestovar::ScreenCoord::sScreenSize;
    const GameKit::FluidTargetSizes sizes = GameKit::fluidTargetSizes(mMemoryClass, screen);
    // The screen size stands when no targets are made; otherwise the size of the fluid target
    // replaces it below.
    mFluidTargetSize[0] = int(screen.x);
    mFluidTargetSize[1] = int(screen.y);
    // Classes between 65 and 127 get no targets either: the direct path
    // draws their fluids.
    if (!sizes.mUseTargets || !haveFramebufferObjects() || mFluidTargetSize[0] < 2 || mFluidTargetSize[1] < 2)
    {
        // Nothing has been bound yet, so there is no binding to restore.
        return;
    }
    mFluidTargetSize[0] = sizes.mFull[0];
    mFluidTargetSize[1] = sizes.mFull[1];
    int fluidSide[2] = {nextPowerOfTwo(mFluidTargetSize[0]), nextPowerOfTwo(mFluidTargetSize[1])};
    // The part of the texture that is really used: a 480 x 320 target in a 512 x 512 texture ends
    // at (0.9375, 0.625).
    mFluidTargetUV =
        Vector2(float(mFluidTargetSize[0]) / float(fluidSide[0]), float(mFluidTargetSize[1]) / float(fluidSide[1]));

    glGenFramebuffersOES(1, &mFluidFramebuffer);
    GraphicsGL::bindFramebuffer(int32_t(mFluidFramebuffer));
    Logger::printf(kFluidsChannel, Logger::Debug, "Fluids::_setupRenderTextureBuffer() - frame buffer 1 [%d]\n",
                   int(mFluidFramebuffer));
    // A target framerate of 0 selects 16-bit texels, half the memory of the 32-bit ones at the
    // cost of colour steps.
    const bool reduced = GameSettings::TargetFramerate == 0;
    bool fluidComplete = false;
    mFluidTexture = makeTargetTexture(fluidSide, GL_RGBA, reduced ? GL_UNSIGNED_SHORT_4_4_4_4 : GL_UNSIGNED_BYTE,
                                      GL_LINEAR, fluidComplete);
    if (fluidComplete)
    {
        // Only a complete framebuffer may be cleared; on another one GL reports an error.
        clearTarget();
    }

    mBackgroundTargetSize[0] = sizes.mHalf[0];
    mBackgroundTargetSize[1] = sizes.mHalf[1];
    int backgroundSide[2] = {nextPowerOfTwo(mBackgroundTargetSize[0]), nextPowerOfTwo(mBackgroundTargetSize[1])};
    mBackgroundTargetUV = Vector2(float(mBackgroundTargetSize[0]) / float(backgroundSide[0]),
                                  float(mBackgroundTargetSize[1]) / float(backgroundSide[1]));
    glGenFramebuffersOES(1, &mBackgroundFramebuffer);
    GraphicsGL::bindFramebuffer(int32_t(mBackgroundFramebuffer));
    Logger::printf(kFluidsChannel, Logger::Debug, "Fluids::_setupRenderTextureBuffer() - frame buffer 2 [%d]\n",
                   int(mBackgroundFramebuffer));
    bool backgroundComplete = false;
    // The background needs no alpha, so it fits 16-bit RGB texels. GL_NEAREST takes single texels
    // without blending neighbours.
    mBackgroundTexture =
        makeTargetTexture(backgroundSide, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, GL_NEAREST, backgroundComplete);
    if (backgroundComplete)
    {
        clearTarget();
    }
    // Done before the clean-up below, so that neither framebuffer is still bound when it is
    // deleted.
    GraphicsGL::bindFramebuffer(previous);

    if (!fluidComplete || !backgroundComplete)
    {
        // Drawing into a target GL refuses would lose the fluids every frame;
        // without both targets they are drawn straight into the frame.
        Logger::printf(kFluidsChannel, Logger::Error, "fluid targets unusable; drawing fluids without them\n");
        // Both are deleted even if just one failed, since the fluids need the pair. No test for 0
        // is needed: all four names were generated above.
        for (GLuint* framebuffer : {&mFluidFramebuffer, &mBackgroundFramebuffer})
        {
            glDeleteFramebuffersOES(1, framebuffer);
            GraphicsGL::forgetFramebuffer(int32_t(*framebuffer));
            *framebuffer = 0;
        }
        for (GLuint* texture : {&mFluidTexture, &mBackgroundTexture})
        {
            glDeleteTextures(1, texture);
            GraphicsGL::forgetTexture(*texture);
            *texture = 0;
        }
    }
}

// The pointers are byte offsets into the buffer bound to GL_ARRAY_BUFFER, so the caller has to
// bind it first. With no buffer bound, GL would read them as memory addresses.
void FluidsRenderer::setBufferPointers()
{
    const GLsizei stride = sizeof(PositionTextureColorVert);
    glVertexPointer(2, GL_FLOAT, stride, reinterpret_cast<const void*>(offsetof(PositionTextureColorVert, x)));
    glTexCoordPointer(2, GL_FLOAT, stride, reinterpret_cast<const void*>(offsetof(PositionTextureColorVert, u)));
    glColorPointer(4, GL_UNSIGNED_BYTE, stride, reinterpret_cast<const void*>(offsetof(PositionTextureColorVert, r)));
}

void FluidsRenderer::_initVertexBuffer(int particlesPerFluid)
{
    // Ten vertices are reserved per particle: 1000 particles give 10000 vertices per fluid, and
    // mTotalVerts is that times kFluidTypes.
    mVertsPerFluid = particlesPerFluid * 10;
    mTotalVerts = particlesPerFluid * 10 * kFluidTypes;
    // As large as one GL buffer, so a full set of vertices fits.
    mVertexScratch.assign(size_t(mTotalVerts), PositionTextureColorVert{});
    for (auto& counts : mMainCounts)
    {
        std::fill(std::begin(counts), std::end(counts), 0);
    }
    for (auto& counts : mMurkCounts)
    {
        std::fill(std::begin(counts), std::end(counts), 0);
    }
    // The two indices start out different, so the buffer being written is not the one being drawn.
    mWriteBuffer = 0;
    mDrawBuffer = 1;
    glGenBuffers(2, mVertexBuffers);
    const bool arrays = haveVertexArrayObjects();
    for (int i = 0; i < 2; ++i)
    {
        glBindBuffer(GL_ARRAY_BUFFER, mVertexBuffers[i]);
        // Only reserves the storage; the contents are undefined, which is why the counts start at
        // 0.
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(size_t(mTotalVerts) * sizeof(PositionTextureColorVert)), nullptr,
                     GL_DYNAMIC_DRAW);
        if (arrays)
        {
            // The array object keeps its own client-array switches; the
            // state cache keeps those of the default array object.
            glGenVertexArraysOES(1, &mVertexArrays[i]);
            glBindVertexArrayOES(mVertexArrays[i]);
            glEnableClientState(GL_VERTEX_ARRAY);
            glClientActiveTexture(GL_TEXTURE0);
            glEnableClientState(GL_TEXTURE_COORD_ARRAY);
            glEnableClientState(GL_COLOR_ARRAY);
            // The array object records the buffer bound now along with each pointer, so drawRange
            // need not bind it again.
            setBufferPointers();
            glBindVertexArrayOES(0);
            // The client-active unit is part of the shared state.
            glClientActiveTexture(GLenum(GL_TEXTURE0 + GraphicsGL::getState().activeTexture));
        }
    }
    // Left bound, it would turn client-memory pointers set by later code into offsets.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

// first and count are in vertices and name one triangle strip in the given buffer.
void FluidsRenderer::drawRange(int buffer, int first, int count) const
{
    if (count <= 0)
    {
        return;
    }
    // Nonzero only where _initVertexBuffer found array objects available; otherwise the pointers
    // are set up again for each draw.
    if (mVertexArrays[buffer] != 0)
    {
        glBindVertexArrayOES(mVertexArrays[buffer]);
        glDrawArrays(GL_TRIANGLE_STRIP, first, count);
        // Back to the default array object, so that later client-array changes do not land in this
        // one.
        glBindVertexArrayOES(0);
        return;
    }
    glBindBuffer(GL_ARRAY_BUFFER, mVertexBuffers[buffer]);
    // The texture coordinate array belongs to a texture unit, so unit 0 is chosen before the array
    // is switched on.
    GraphicsGL::setActiveTexture(0);
    GraphicsGL::enableVertexClientState();
    GraphicsGL::enableTextureClientState();
    GraphicsGL::enableColorClientState();
    setBufferPointers();
    glDrawArrays(GL_TRIANGLE_STRIP, first, count);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

// Rebuilds mRefractionVerts with the current phase. The texture extent passed along is the used
// part of the background texture. alpha should lie in 0 to 255, as the cast keeps only the low 8
// bits: 300 would become 44.
void FluidsRenderer::_buildRefractionGrid(const Vector2& c, const Vector2& s, int alpha)
{
    GameKit::buildRefractionStrip(mRefractionVerts, c, s, mBackgroundTargetUV, uint8_t(alpha), sRefractionPhase);
}

} // namespace Ondrel

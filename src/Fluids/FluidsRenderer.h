#pragma once

#include "Graphics/PositionTextureColorVert.h"
#include "Utilities/Vector2.h"

#include <GLES/gl.h>

#include <vector>

namespace Kestovar
{
class SpriteBatch;
}

namespace Ondrel
{

class Fluids;

// What the fluid renderer's drawing callbacks receive: the sprite batch and
// the view handed to Fluids::renderOffscreenTargets.
struct FluidDrawCallbackParameters
{
    Kestovar::SpriteBatch* mBatch = nullptr;
    Kestovar::Vector2 mViewCentre;
    Kestovar::Vector2 mViewSize;
};

// The GL side of the fluid renderer: the two vertex buffers the particles are
// written into (one filled while the other is drawn), the off-screen fluid
// target whose alpha is thresholded when it goes on screen, the background
// target seen through the water, and the refraction mesh. Fluids makes it on
// its first draw, in the context that is current then; the destructor deletes
// the GL objects (that context must be current, or gone with its objects).
//
// The device memory class decides the path, read once when the resources are
// made: at 64 or below the fluids are drawn straight into the frame; from 128
// they go through the two targets (halved below 512); above 128 the composite
// sharpens the alpha. The device table has no class between 65 and 127; such
// a class gets no targets and takes the direct path, as does a context that
// cannot render into either target.
struct FluidsRenderer
{
    // Fluid types a renderer draws: one vertex range per type.
    static constexpr int kFluidTypes = 5;
    // Phase of the refraction mesh's wobble, shared by every renderer: it
    // starts at 0 and grows by 0.1 with every mesh built.
    static float sRefractionPhase;

    FluidsRenderer() = default;
    ~FluidsRenderer();
    FluidsRenderer(const FluidsRenderer&) = delete;
    FluidsRenderer& operator=(const FluidsRenderer&) = delete;

    // Makes the targets and the vertex buffers for pools of `particlesPerFluid`
    // particles, for the memory class of the platform now.
    void create(int particlesPerFluid);
    // Deletes every GL object this renderer made (its context is current).
    void release();

    void _setupRenderTextureBuffer();
    void _initVertexBuffer(int particlesPerFluid);
    // The refraction lattice over the view (16 x 25 points, 816 strip
    // vertices), its texture coordinates wobbling by the shared phase.
    void _buildRefractionGrid(const Kestovar::Vector2& centre, const Kestovar::Vector2& size, int alpha);

    // True when the fluids go through the off-screen targets.
    bool usesTargets() const { return mFluidFramebuffer != 0 && mBackgroundFramebuffer != 0; }
    // Points the three client arrays at the bound vertex buffer.
    static void setBufferPointers();
    // Draws `count` vertices of buffer `buffer` from `first` as a strip.
    void drawRange(int buffer, int first, int count) const;

    int mMemoryClass = 0;

    GLuint mFluidFramebuffer = 0;
    GLuint mFluidTexture = 0;
    GLuint mBackgroundFramebuffer = 0;
    GLuint mBackgroundTexture = 0;
    int mFluidTargetSize[2] = {0, 0};
    Kestovar::Vector2 mFluidTargetUV;
    int mBackgroundTargetSize[2] = {0, 0};
    Kestovar::Vector2 mBackgroundTargetUV;
    std::vector<Kestovar::PositionTextureColorVert> mRefractionVerts;

    // Vertex room per fluid type (10 per particle), and the whole buffer.
    int mVertsPerFluid = 0;
    int mTotalVerts = 0;
    // CPU copy of one buffer, used when buffers cannot be mapped.
    std::vector<Kestovar::PositionTextureColorVert> mVertexScratch;
    // Vertices written per buffer and fluid type by the main and murk passes;
    // a fluid's murk vertices follow its main ones.
    int mMainCounts[2][kFluidTypes] = {};
    int mMurkCounts[2][kFluidTypes] = {};
    GLuint mVertexBuffers[2] = {0, 0};
    // 0 where vertex array objects are not offered.
    GLuint mVertexArrays[2] = {0, 0};
    int mWriteBuffer = 0;
    int mDrawBuffer = 1;
    bool mCreated = false;
};

} // namespace Ondrel

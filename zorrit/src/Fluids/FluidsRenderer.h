#pragma once

#include "Containers/SharedPtr.h"
#include "Graphics/PositionTextureColorVert.h"
#include "Graphics/Textures/RenderTexture2D.h"
#include "Utilities/Vector2.h"

#include <GLES/gl.h>

#include <vector>

namespace Zorrit
{

// The GL side of the sibling fluids: one vertex buffer (and array object)
// holding a slice per fluid kind, its client-side copy, the full-size fluid
// target and the half-size background target, and the refraction strip.
// Fluids makes it on its first draw, in the context current then; the
// destructor deletes the GL objects (that context must be current, or gone
// with its objects).
struct FluidsRenderer
{
    static constexpr int kKinds = 3;
    // The wobble phase of the refraction strip, shared by every renderer.
    static float sRefractionPhase;
    // Upload the whole vertex copy after every fill instead of the slice
    // just filled (the pixels are the same; the benchmark compares them).
    static bool sUploadWholeBuffer;

    FluidsRenderer() = default;
    ~FluidsRenderer();
    FluidsRenderer(const FluidsRenderer&) = delete;
    FluidsRenderer& operator=(const FluidsRenderer&) = delete;

    // The vertex buffer for `verticesPerKind` vertices of each kind.
    void createVertexBuffer(int verticesPerKind);
    void releaseVertexBuffer();
    // The targets for the memory class now (none below 128, or when a
    // target stays incomplete: then the fluids are drawn straight into the
    // frame).
    void createTargets();
    void releaseTargets();

    bool usesTargets() const { return mFullTarget && mHalfTarget; }
    Kestovar::RenderTexture2D* fullTarget() const { return static_cast<Kestovar::RenderTexture2D*>(mFullTarget.get()); }
    Kestovar::RenderTexture2D* halfTarget() const { return static_cast<Kestovar::RenderTexture2D*>(mHalfTarget.get()); }
    // Sends the kind's slice (or the whole copy) to the buffer.
    void upload(int kind);
    // Draws the kind's slice as one strip.
    void drawSlice(int kind) const;

    int mMemoryClass = 0;
    GLuint mBuffer = 0;
    GLuint mArrayObject = 0;
    int mVerticesPerKind = 0;
    std::vector<Kestovar::PositionTextureColorVert> mVertices;
    int mCounts[kKinds] = {};
    Kestovar::SharedPtr<Kestovar::Texture> mFullTarget;
    Kestovar::SharedPtr<Kestovar::Texture> mHalfTarget;
    std::vector<Kestovar::PositionTextureColorVert> mRefraction;
    bool mCreated = false;
};

} // namespace Zorrit

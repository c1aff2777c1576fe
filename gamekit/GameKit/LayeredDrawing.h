#pragma once

// The steps both worlds draw their layers with: each group of a frame is
// drawn in a layered sprite batch, a little further along z than the last,
// with premultiplied or additive blending.

#include "Graphics/GraphicsGL.h"
#include "Graphics/SpriteBatch.h"

namespace GameKit::LayeredDrawing
{

// Moves the current matrix z further along.
inline void depthStep(float z)
{
    glTranslatef(0.0f, 0.0f, z);
}

inline void startBatch(Kestovar::SpriteBatch* batch)
{
    batch->start(Kestovar::SpriteBatch::BATCH_MODE_OPTIMAL_LAYERED);
}

inline void premultiplied()
{
    Kestovar::GraphicsGL::setAlphaBlending(true, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
}

inline void additive()
{
    Kestovar::GraphicsGL::setAlphaBlending(true, GL_ONE, GL_ONE);
}

} // namespace GameKit::LayeredDrawing

#pragma once

// GL states the last screen drawn in a frame may leave for the first screen
// of the next, for tests that a drawing sets up what it relies on instead of
// drawing with what it finds. Each goes through the engine's state cache, as
// a screen's drawing would.

#include "Graphics/GraphicsGL.h"

#include <GLES/gl.h>

#include <vector>

namespace Kestovar::Testing
{

struct LeftGLState
{
    const char* name;
    bool blending;
    GLenum source;
    GLenum destination;
    VertexColorBlendMode environment;
};

// Blending off over a replacing function, additive, multiplying (with the
// adding texture environment) and a blending to nothing.
const std::vector<LeftGLState>& leftGLStates();

// Leaves GL in `state`, texturing on.
void leaveGLState(const LeftGLState& state);

} // namespace Kestovar::Testing

/*
 * Supplies a fixed set of leftover GL states and applies one through the engine's own setters, so
 * that its state cache agrees with GL.
 */
#include "support/engine/LeftGLState.h"

namespace Kestovar::Testing
{

const std::vector<LeftGLState>& leftGLStates()
{
    static const std::vector<LeftGLState> states = {
        {"blending off, replacing", false, GL_ONE, GL_ZERO, VertexColorBlendMultiply},
        {"additive", true, GL_ONE, GL_ONE, VertexColorBlendMultiply},
        {"multiplying, adding environment", true, GL_DST_COLOR, GL_ONE_MINUS_SRC_ALPHA, VertexColorBlendAdd},
        {"to nothing", true, GL_ZERO, GL_ZERO, VertexColorBlendMultiply},
    };
    return states;
}

void leaveGLState(const LeftGLState& state)
{
    // Sets the blend function even for the state with blending off; the next call then sets the
    // switch itself.
    GraphicsGL::setAlphaBlending(true, state.source, state.destination);
    GraphicsGL::setBlending(state.blending);
    // Texturing and its environment mode belong to the active texture unit, so unit 0 is selected
    // first.
    GraphicsGL::setActiveTexture(0);
    GraphicsGL::setTextureEnabled(true);
    GraphicsGL::setTextureEnvironmentMode(state.environment);
}

} // namespace Kestovar::Testing

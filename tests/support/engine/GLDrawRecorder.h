#pragma once

// Records every glDrawArrays a test program makes (through any code linked
// into it) while recording is on: the primitive, the range, the vertices of
// the range read back through the current client arrays, and the real GL
// state the draw ran with (read with glGet*). The recorded functions are
// defined in the test program itself, in front of the GL library's; each
// forwards to the real one.
//
// Recorded: glDrawArrays (and, to find the vertices, glVertexPointer,
// glTexCoordPointer and glColorPointer).

#include "Graphics/PositionTextureColorVert.h"

#include <GLES/gl.h>

#include <vector>

namespace Kestovar::Testing
{

struct RecordedDraw
{
    GLenum mode = 0;
    GLint first = 0;
    GLsizei count = 0;
    // The vertices first .. first + count - 1; u and v stay 0 when the texture
    // coordinate array is off, the colour white when the colour array is off.
    std::vector<PositionTextureColorVert> vertices;
    bool textured = false;    // GL_TEXTURE_2D enabled
    GLint boundTexture = 0;   // GL_TEXTURE_BINDING_2D
    GLint textureEnvMode = 0; // GL_TEXTURE_ENV_MODE
    bool blending = false;    // GL_BLEND enabled
    GLint blendSource = 0;    // GL_BLEND_SRC
    GLint blendDestination = 0;
};

class GLDrawRecorder
{
public:
    // Starts recording afresh (drops what was recorded).
    static void start();
    static void stop();
    static const std::vector<RecordedDraw>& draws();
    // Vertices of all recorded draws in order, as one list.
    static std::vector<PositionTextureColorVert> allVertices();
};

} // namespace Kestovar::Testing

/*
 * Keeps a record of the fixed-function OpenGL state and skips calls that would set a value already
 * in force. A setter compares its argument with the record, returns when they match, and otherwise
 * updates the record and issues the GL call. Texture settings are held per unit and go to the unit
 * that setActiveTexture chose last. The record is not read back from GL, so code that changes this
 * state directly or deletes bound objects must reset or forget the matching entries.
 */
#include "Graphics/GraphicsGL.h"

#include "GLExtensions.h"
#include "Utilities/Logger.h"
#include "Utilities/StringHelper.h"

#include <string>

namespace Kestovar
{

namespace GraphicsGL
{

namespace
{

void resetUnitOnActive(State::Texture& unit)
{
    unit = State::Texture();
    glDisable(GL_TEXTURE_2D);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glBindTexture(GL_TEXTURE_2D, 0);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
}

void initialise(State& state)
{
    state = State();
    glDisable(GL_BLEND);
    glBlendFunc(GL_ZERO, GL_ZERO);
    for (State::Texture& unit : state.units)
    {
        resetUnitOnActive(unit);
    }
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_COLOR_ARRAY);
    glActiveTexture(GL_TEXTURE0);
    glClientActiveTexture(GL_TEXTURE0);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    for (State::Texture& unit : state.units)
    {
        resetUnitOnActive(unit);
    }
}

State& record()
{
    static State state;
    return state;
}

// Picks the unit by the recorded number with no range check, so setActiveTexture must be given an
// index that exists in State::units.
State::Texture& activeUnit()
{
    State& state = getState();
    return state.units[state.activeTexture];
}

// The flag is a reference to the field inside the record. For texture coordinates GL applies the
// call to the unit chosen by glClientActiveTexture, which is why callers pass the flag of the
// active unit.
void setClientState(bool& flag, bool on, GLenum array)
{
    if (flag == on)
    {
        return;
    }
    flag = on;
    if (on)
    {
        glEnableClientState(array);
    }
    else
    {
        glDisableClientState(array);
    }
}

const char* errorName(GLenum code)
{
    switch (code)
    {
        case GL_INVALID_ENUM: return "Invalid enum";
        case GL_INVALID_VALUE: return "Invalid value";
        case GL_INVALID_OPERATION: return "Invalid operation";
        case GL_STACK_OVERFLOW: return "Stack overflow";
        case GL_STACK_UNDERFLOW: return "Stack underflow";
        case GL_OUT_OF_MEMORY: return "Out of memory";
        default: return "Unknown";
    }
}

} // namespace

// The first call sends GL commands to set the starting values, so a context must be current by
// then; later calls only return the record.
State& getState()
{
    static bool created = false;
    if (!created)
    {
        created = true;
        initialise(record());
    }
    return record();
}

void resetState()
{
    // Marks the record as created. Without this, a reset made before any other call would be
    // followed by a second initialise at the next getState.
    getState();
    initialise(record());
}

void resetTextureBindings()
{
    State& state = getState();
    state.units[0].boundTexture = 0;
    state.units[1].boundTexture = 0;
    state.activeTexture = 0;
}

// Meant for when a texture is deleted. GL then puts 0 back on the units of the current context
// that had it bound, and may hand out the same name again; a stale record would make bindTexture
// skip the new texture.
void forgetTexture(GLuint name)
{
    for (State::Texture& unit : getState().units)
    {
        if (unit.boundTexture == name)
        {
            unit.boundTexture = 0;
        }
    }
}

void forgetFramebuffer(int32_t name)
{
    State& state = getState();
    // Deleting the bound framebuffer returns GL to framebuffer 0, so the record follows.
    if (state.framebuffer == name)
    {
        state.framebuffer = 0;
    }
}

void setBlending(bool on)
{
    State& state = getState();
    if (state.blending == on)
    {
        return;
    }
    state.blending = on;
    if (on)
    {
        glEnable(GL_BLEND);
    }
    else
    {
        glDisable(GL_BLEND);
    }
}

void setAlphaBlending(bool on, GLenum source, GLenum destination)
{
    setBlending(on);
    State& state = getState();
    // The factors are compared and sent only while blending is on. Switching it off leaves them in
    // the record, so switching it back on with the same pair needs no glBlendFunc.
    if (on && (state.blendSource != source || state.blendDestination != destination))
    {
        state.blendSource = source;
        state.blendDestination = destination;
        glBlendFunc(source, destination);
    }
}

void setTextureEnabled(bool on)
{
    State::Texture& unit = activeUnit();
    if (unit.enabled == on)
    {
        return;
    }
    unit.enabled = on;
    if (on)
    {
        glEnable(GL_TEXTURE_2D);
    }
    else
    {
        glDisable(GL_TEXTURE_2D);
    }
}

void enableVertexClientState()
{
    setClientState(getState().vertexArray, true, GL_VERTEX_ARRAY);
}

void disableVertexClientState()
{
    setClientState(getState().vertexArray, false, GL_VERTEX_ARRAY);
}

void enableColorClientState()
{
    setClientState(getState().colorArray, true, GL_COLOR_ARRAY);
}

void disableColorClientState()
{
    setClientState(getState().colorArray, false, GL_COLOR_ARRAY);
}

void enableTextureClientState()
{
    setClientState(activeUnit().coordArray, true, GL_TEXTURE_COORD_ARRAY);
}

void disableTextureClientState()
{
    setClientState(activeUnit().coordArray, false, GL_TEXTURE_COORD_ARRAY);
}

void setActiveTexture(int32_t unit)
{
    State& state = getState();
    if (state.activeTexture == unit)
    {
        return;
    }
    state.activeTexture = unit;
    // Both selectors must move together: glActiveTexture steers binding, enabling and environment
    // calls, glClientActiveTexture steers the coordinate array, and the record has one number for
    // both.
    glActiveTexture(GLenum(GL_TEXTURE0 + unit));
    glClientActiveTexture(GLenum(GL_TEXTURE0 + unit));
}

void bindTexture(GLuint name)
{
    State::Texture& unit = activeUnit();
    if (unit.boundTexture == name)
    {
        return;
    }
    unit.boundTexture = name;
    glBindTexture(GL_TEXTURE_2D, name);
}

void setTextureEnvironmentMode(VertexColorBlendMode mode)
{
    State::Texture& unit = activeUnit();
    if (unit.environmentMode == mode)
    {
        return;
    }
    unit.environmentMode = mode;
    // The add mode sums vertex and texture colour but still multiplies their alpha: reds of 0.3
    // and 0.5 give 0.8, with sums limited to 1 by GL, while alphas of 0.5 and 0.5 give 0.25. The
    // other branch multiplies both, so the same reds give 0.15.
    if (mode == VertexColorBlendAdd)
    {
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
        glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB, GL_ADD);
        glTexEnvi(GL_TEXTURE_ENV, GL_SRC0_RGB, GL_PRIMARY_COLOR);
        glTexEnvi(GL_TEXTURE_ENV, GL_SRC1_RGB, GL_TEXTURE);
        glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_RGB, GL_SRC_COLOR);
        glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND1_RGB, GL_SRC_COLOR);
        glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_ALPHA, GL_MODULATE);
        glTexEnvi(GL_TEXTURE_ENV, GL_SRC0_ALPHA, GL_PRIMARY_COLOR);
        glTexEnvi(GL_TEXTURE_ENV, GL_SRC1_ALPHA, GL_TEXTURE);
        glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_ALPHA, GL_SRC_ALPHA);
        glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND1_ALPHA, GL_SRC_ALPHA);
    }
    else
    {
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    }
}

void setViewport(int32_t x, int32_t y, int32_t width, int32_t height)
{
    State& state = getState();
    if (state.viewportX == x && state.viewportY == y && state.viewportWidth == width && state.viewportHeight == height)
    {
        return;
    }
    state.viewportX = x;
    state.viewportY = y;
    state.viewportWidth = width;
    state.viewportHeight = height;
    glViewport(x, y, width, height);
    Logger::printf(kEngineChannel, Logger::Debug, "viewport %d,%d %d,%d\n", x, y, width, height);
}

void bindFramebuffer(int32_t name)
{
    State& state = getState();
    if (state.framebuffer == name)
    {
        return;
    }
    if (glBindFramebufferOES == nullptr)
    {
        // Without the extension only the window's framebuffer 0 exists.
        Logger::printf(kEngineChannel, Logger::Error, "cannot bind framebuffer %d: no framebuffer objects\n", name);
        return;
    }
    // Recorded only after the extension check, so a refused bind leaves the record on the
    // framebuffer that is still bound.
    state.framebuffer = name;
    glBindFramebufferOES(GL_FRAMEBUFFER_OES, GLuint(name));
}

GLenum checkForError()
{
    // glGetError clears the error it returns, so the code is kept here for both the log and the
    // caller.
    const GLenum code = glGetError();
    if (code == GL_NO_ERROR)
    {
        return 0;
    }
    const std::string rule(90, '#');
    Logger::printf(kEngineChannel, Logger::Debug, "%s\n", rule.c_str());
    Logger::printf(kEngineChannel, Logger::Debug, "OpenGL error: %s [%x]\n", errorName(code), code);
    Logger::printf(kEngineChannel, Logger::Debug, "%s\n", rule.c_str());
    return code;
}

const Extensions& getExtensions()
{
    static Extensions extensions;
    static bool filled = false;
    if (filled)
    {
        return extensions;
    }
    const GLubyte* text = glGetString(GL_EXTENSIONS);
    if (text == nullptr)
    {
        // No current context: ask again next time.
        return extensions;
    }
    filled = true;
    // Whole names are compared after splitting, because searching the raw text could also match a
    // longer name that starts the same way.
    for (const std::string& name : StringHelper::split(reinterpret_cast<const char*>(text), ' '))
    {
        if (name.empty())
        {
            continue;
        }
        Logger::printf(kEngineChannel, Logger::Debug, "%s\n", name.c_str());
        if (name == "GL_OES_mapbuffer")
        {
            extensions.mappedBuffers = true;
            Logger::printf(kEngineChannel, Logger::Debug, "got mapped buffers.\n");
        }
        else if (name == "GL_OES_framebuffer_object")
        {
            extensions.framebufferObjects = true;
            Logger::printf(kEngineChannel, Logger::Debug, "got RTT support.\n");
        }
        else if (name == "GL_IMG_texture_compression_pvrtc")
        {
            extensions.pvrtc = true;
        }
    }
    return extensions;
}

} // namespace GraphicsGL

} // namespace Kestovar

/*
 * Creates a texture that can be drawn into through a framebuffer object, and switches rendering to
 * it and back. initWithSize reserves the padded storage, attaches it and falls back to 8-bit RGBA
 * when the requested format gives no complete framebuffer. bind records the current framebuffer,
 * viewport and matrices in the object, setViewport selects the used area, and unbind puts the
 * recorded state back, so it has to follow a bind. There is one set of saved values, so a second
 * bind of the same object before its unbind overwrites them.
 */
#include "Graphics/Textures/RenderTexture2D.h"

#include "GLExtensions.h"
#include "Graphics/GraphicsGL.h"
#include "Graphics/Textures/TextureFormats.h"
#include "Utilities/Logger.h"

namespace Kestovar
{

namespace
{

// Maps a buffer format to the format and type pair that glTexImage2D takes. A value without a case
// of its own gets the 16-bit 4444 layout.
void bufferLayout(int32_t format, GLenum& glFormat, GLenum& glType)
{
    switch (format)
    {
        case RenderTexture2D::BufferFormatRGBA5551:
            glFormat = GL_RGBA;
            glType = GL_UNSIGNED_SHORT_5_5_5_1;
            break;
        case RenderTexture2D::BufferFormatRGB565:
            glFormat = GL_RGB;
            glType = GL_UNSIGNED_SHORT_5_6_5;
            break;
        case RenderTexture2D::BufferFormatRGBA8888:
            glFormat = GL_RGBA;
            glType = GL_UNSIGNED_BYTE;
            break;
        default:
            glFormat = GL_RGBA;
            glType = GL_UNSIGNED_SHORT_4_4_4_4;
            break;
    }
}

} // namespace

RenderTexture2D::RenderTexture2D(unsigned int width, unsigned int height, BufferFormat format)
    : Texture("Render_To_Texture2D", TextureTypeRenderTexture2D)
{
    initWithSize(width, height, format);
}

RenderTexture2D::RenderTexture2D(unsigned int width, unsigned int height, const TextureSettings& settings,
                                 BufferFormat format)
    : Texture("Render_To_Texture2D", settings, TextureTypeRenderTexture2D)
{
    initWithSize(width, height, format);
    // Has to follow initWithSize, because it needs the GL name and replaces the linear filters set
    // there.
    _applySettings();
}

SharedPtr<Texture> createRenderTexture2D(unsigned int width, unsigned int height, RenderTexture2D::BufferFormat format)
{
    return SharedPtr<Texture>(new RenderTexture2D(width, height, format));
}

RenderTexture2D::~RenderTexture2D()
{
    Logger::printf(kEngineChannel, Logger::Debug,
                   "RenderTexture2D::~RenderTexture2D() - frame buffer [%d] texture [%d] \n", int(framebuffer_),
                   int(name_));
    // The entry point belongs to a GL extension and can be null, so it is tested along with the
    // name. After invalidate both names are empty and the destructor deletes nothing.
    if (framebuffer_ != 0 && glDeleteFramebuffersOES)
    {
        glDeleteFramebuffersOES(1, &framebuffer_);
        GraphicsGL::forgetFramebuffer(int32_t(framebuffer_));
    }
    if (name_ != NO_TEXTURE)
    {
        glDeleteTextures(1, &name_);
        GraphicsGL::forgetTexture(name_);
    }
}

void RenderTexture2D::initWithSize(unsigned int width, unsigned int height, BufferFormat format)
{
    const uint32_t pw = nextPowerOfTwo(width);
    const uint32_t ph = nextPowerOfTwo(height);
    width_ = pw;
    height_ = ph;
    size_ = Vector2(float(width), float(height));
    offset_ = Vector2();
    minU_ = 0.0f;
    minV_ = 0.0f;
    // The used part of the padded storage. If 300x200 is padded to 512x256, maxU_ is 300/512 =
    // 0.586 and maxV_ is 200/256 = 0.781, while size_ stays 300x200. The test for zero avoids a
    // division by zero.
    maxU_ = pw ? float(width) / float(pw) : 0.0f;
    maxV_ = ph ? float(height) / float(ph) : 0.0f;
    flags_ = 0;

    if (!GraphicsGL::getExtensions().framebufferObjects || glGenFramebuffersOES == nullptr)
    {
        Logger::printf(kEngineChannel, Logger::Error,
                       "failed to make complete framebuffer object: no framebuffer objects\n");
        return;
    }

    // Kept so that the caller's framebuffer is bound again on both ways out below.
    const int32_t previous = GraphicsGL::getState().framebuffer;
    glGenFramebuffersOES(1, &framebuffer_);
    GraphicsGL::bindFramebuffer(int32_t(framebuffer_));
    GLuint texture = 0;
    glGenTextures(1, &texture);
    name_ = texture;
    GraphicsGL::bindTexture(name_);
    Logger::printf(kEngineChannel, Logger::Debug, "RenderTexture2D::initWithSize() - tex: %d framebuffer: %d\n",
                   int(name_), int(framebuffer_));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);

    int32_t attempt = format;
    // Runs at most twice. An incomplete RGB565 request is tried again as RGBA8888, while a request
    // that was RGBA8888 from the start gives up after its first failure.
    for (;;)
    {
        GLenum glFormat = GL_RGBA, glType = GL_UNSIGNED_BYTE;
        bufferLayout(attempt, glFormat, glType);
        glTexImage2D(GL_TEXTURE_2D, 0, GLint(glFormat), GLsizei(pw), GLsizei(ph), 0, glFormat, glType, nullptr);
        glFramebufferTexture2DOES(GL_FRAMEBUFFER_OES, GL_COLOR_ATTACHMENT0_OES, GL_TEXTURE_2D, name_, 0);
        const GLenum status = glCheckFramebufferStatusOES(GL_FRAMEBUFFER_OES);
        if (status == GL_FRAMEBUFFER_COMPLETE_OES)
        {
            break;
        }
        Logger::printf(kEngineChannel, Logger::Error, "failed to make complete framebuffer object %x\n", status);
        // Errors the failed attempt raised (a size GL refuses, say).
        for (int i = 0; i < 8 && GraphicsGL::checkForError() != 0; ++i)
        {
        }
        if (attempt != BufferFormatRGBA8888)
        {
            attempt = BufferFormatRGBA8888;
            continue;
        }
        // Incomplete even as 8-bit RGBA: drawing into it would go nowhere.
        GraphicsGL::bindFramebuffer(previous);
        glDeleteFramebuffersOES(1, &framebuffer_);
        GraphicsGL::forgetFramebuffer(int32_t(framebuffer_));
        // Cleared last, since the two calls above need the name. A zero here makes bind refuse the
        // object and the destructor skip the framebuffer; the texture name is kept and deleted
        // there.
        framebuffer_ = 0;
        Logger::printf(kEngineChannel, Logger::Error, "render texture of %ux%u is not used: no complete framebuffer\n",
                       width, height);
        return;
    }

    // Storage created from a null pointer has undefined content, so the texture starts out as
    // transparent black.
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    GraphicsGL::bindFramebuffer(previous);
}

// Saves the state that unbind restores, then makes this framebuffer current. The saving comes
// before the test for a missing framebuffer, so an unbind after a refused bind restores current
// values and not those of an earlier use. The viewport is left as it was; setViewport changes it.
void RenderTexture2D::bind()
{
    const GraphicsGL::State& state = GraphicsGL::getState();
    previousFramebuffer_ = GLuint(state.framebuffer);
    previousViewport_[0] = state.viewportX;
    previousViewport_[1] = state.viewportY;
    previousViewport_[2] = state.viewportWidth;
    previousViewport_[3] = state.viewportHeight;
    glGetFloatv(GL_MODELVIEW_MATRIX, savedModelView_);
    glGetFloatv(GL_PROJECTION_MATRIX, savedProjection_);
    Logger::printf(kEngineChannel, Logger::Debug, "RenderTexture2D::bind() - prev buffer [%d] viewport[%d %d %d %d]\n",
                   int(previousFramebuffer_), previousViewport_[0], previousViewport_[1], previousViewport_[2],
                   previousViewport_[3]);
    Logger::printf(kEngineChannel, Logger::Debug, "RenderTexture2D::bind() - this buffer [%d]\n", int(framebuffer_));
    if (framebuffer_ == 0)
    {
        Logger::printf(kEngineChannel, Logger::Error, "RenderTexture2D::bind() - no complete framebuffer; not bound\n");
        return;
    }
    GraphicsGL::bindFramebuffer(int32_t(framebuffer_));
    Logger::printf(kEngineChannel, Logger::Debug, "RenderTexture2D::bind() - check for error\n");
    GraphicsGL::checkForError();
}

// Restores what the last bind saved. The matrices are loaded over the top of each stack, so the
// stack depth does not change. The projection comes last, which leaves GL_PROJECTION as the
// current matrix mode.
void RenderTexture2D::unbind()
{
    Logger::printf(kEngineChannel, Logger::Debug, "RenderTexture2D::unbind() - prev buffer [%d]\n",
                   int(previousFramebuffer_));
    GraphicsGL::bindFramebuffer(int32_t(previousFramebuffer_));
    GraphicsGL::setViewport(previousViewport_[0], previousViewport_[1], previousViewport_[2], previousViewport_[3]);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glLoadMatrixf(savedModelView_);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glLoadMatrixf(savedProjection_);
}

void RenderTexture2D::setViewport()
{
    // Uses the requested size, not the padded storage, so drawing fills just the area that maxU_
    // and maxV_ describe.
    GraphicsGL::setViewport(0, 0, int32_t(size_.x), int32_t(size_.y));
}

// Drops the names without deleting them, for when they no longer refer to live GL objects. The
// destructor then makes no delete calls.
void RenderTexture2D::invalidate()
{
    framebuffer_ = 0;
    previousFramebuffer_ = 0;
    name_ = NO_TEXTURE;
}

void RenderTexture2D::_applySettings()
{
    Logger::printf("ZQJ", Logger::Debug, "_applySettings...\n");
    if (name_ != NO_TEXTURE)
    {
        // glTexParameteri acts on the bound texture, so the bind has to come first.
        GraphicsGL::bindTexture(name_);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GLint(settings_.minFilter));
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GLint(settings_.magFilter));
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GLint(settings_.wrapU));
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GLint(settings_.wrapV));
    }
    settings_.debugLog();
    Logger::printf("ZQJ", Logger::Debug, "\n");
}

} // namespace Kestovar

#pragma once

// A headless GL context plus a temporary content folder that the file manager
// reads from (ahead of its default handler), for texture tests.

#include "Containers/Callback.h"
#include "GLExtensions.h"
#include "Graphics/GraphicsGL.h"
#include "Graphics/Textures/Texture.h"
#include "IO/FileManager.h"
#include "support/host/HeadlessGLTest.h"
#include "support/host/PngWriter.h"
#include "support/host/TempFolder.h"

#include <string>
#include <vector>

namespace Kestovar::Testing
{

// Counts load callbacks and keeps the names they carried.
class LoadRecorder : public Callback
{
public:
    void invoke(void* data) override { names.push_back(*static_cast<std::string*>(data)); }
    std::vector<std::string> names;
};

// Counts pixel-data callbacks and keeps the last one's record.
class DataRecorder : public Callback
{
public:
    void invoke(void* data) override
    {
        auto* params = static_cast<TextureDataCallbackParameters*>(data);
        ++calls;
        texture = params->texture;
        pixels = params->data;
    }
    int calls = 0;
    Texture* texture = nullptr;
    SharedPtr<ColorArray> pixels;
};

class TextureGLTest : public HeadlessGLTest
{
protected:
    TextureGLTest() : HeadlessGLTest(64, 64) {}

    void SetUp() override
    {
        HeadlessGLTest::SetUp();
        if (HasFatalFailure())
        {
            return;
        }
        GraphicsGL::resetState();
        mHandler.addBasePath(mContent.path(), 0);
        FileManager::getInstancePtr()->addFileHandler(40, &mHandler);
    }

    void TearDown() override
    {
        FileManager::getInstancePtr()->removeFileHandler(&mHandler);
        HeadlessGLTest::TearDown();
    }

    void writeFile(const std::string& name, const std::string& bytes) { mContent.write(name, bytes); }
    void writeFile(const std::string& name, const std::vector<uint8_t>& bytes)
    {
        mContent.write(name, std::string(bytes.begin(), bytes.end()));
    }
    void writePNG(const std::string& name, const std::vector<uint8_t>& rgba, int width, int height)
    {
        mContent.write(name, encodePNG(rgba, width, height));
    }

    // The GL texture's pixels, read through a framebuffer it is attached to:
    // at(x, y) is the texture's pixel x of row y in upload order. An empty
    // image when GL cannot render to the texture.
    PixelImage readTexture(GLuint texture, int width, int height)
    {
        GLuint fbo = 0;
        glGenFramebuffersOES(1, &fbo);
        glBindFramebufferOES(GL_FRAMEBUFFER_OES, fbo);
        glFramebufferTexture2DOES(GL_FRAMEBUFFER_OES, GL_COLOR_ATTACHMENT0_OES, GL_TEXTURE_2D, texture, 0);
        PixelImage image;
        if (glCheckFramebufferStatusOES(GL_FRAMEBUFFER_OES) == GL_FRAMEBUFFER_COMPLETE_OES)
        {
            image = readPixels(0, 0, width, height);
        }
        glBindFramebufferOES(GL_FRAMEBUFFER_OES, GLuint(GraphicsGL::getState().framebuffer));
        glDeleteFramebuffersOES(1, &fbo);
        return image;
    }

    Kestovar::Testing::TempFolder mContent;
    FileManager::FH_StandardFileSystem mHandler;
};

} // namespace Kestovar::Testing

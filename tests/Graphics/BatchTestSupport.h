#pragma once

// A headless GL context set up for sprite-batch tests: screen projection of
// the surface's size, fresh GL state cache, premultiplied blending, small
// textures to draw with, and helpers that read recorded draws as quads.

#include "Graphics/GUI/ScreenCoord.h"
#include "Graphics/GraphicsGL.h"
#include "Graphics/SpriteBatch.h"
#include "Graphics/Textures/Texture.h"
#include "support/GLDrawRecorder.h"
#include "support/HeadlessGLTest.h"

#include <algorithm>
#include <vector>

namespace Kestovar::Testing
{

// The extent of one quad of six recorded vertices.
struct QuadBox
{
    float left, top, right, bottom;
    float minU, minV, maxU, maxV;
};

inline std::vector<QuadBox> quadBoxes(const std::vector<PositionTextureColorVert>& vertices)
{
    std::vector<QuadBox> boxes;
    for (size_t q = 0; q + 6 <= vertices.size(); q += 6)
    {
        QuadBox b{1e30f, 1e30f, -1e30f, -1e30f, 1e30f, 1e30f, -1e30f, -1e30f};
        for (size_t i = q; i < q + 6; ++i)
        {
            const PositionTextureColorVert& v = vertices[i];
            b.left = std::min(b.left, v.x);
            b.right = std::max(b.right, v.x);
            b.top = std::min(b.top, v.y);
            b.bottom = std::max(b.bottom, v.y);
            b.minU = std::min(b.minU, v.u);
            b.maxU = std::max(b.maxU, v.u);
            b.minV = std::min(b.minV, v.v);
            b.maxV = std::max(b.maxV, v.v);
        }
        boxes.push_back(b);
    }
    return boxes;
}

class BatchGLTest : public HeadlessGLTest
{
protected:
    BatchGLTest(int width = 64, int height = 64) : HeadlessGLTest(width, height) {}

    void SetUp() override
    {
        HeadlessGLTest::SetUp();
        if (HasFatalFailure())
        {
            return;
        }
        GraphicsGL::resetState();
        ScreenCoord::setScreen(Vector2(float(surfaceWidth()), float(surfaceHeight())), Vector2(0.0f, 0.0f));
        // Drawings sit at depth -0.11, where screens that push their drawings
        // back put them; the screen projection shows depths -1 to 1.
        SpriteBatch::setDefaultProjectionMatrix();
        glTranslatef(0.0f, 0.0f, -0.11f);
        GraphicsGL::setAlphaBlending(true, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    }

    void TearDown() override
    {
        GLDrawRecorder::stop();
        if (!mNames.empty())
        {
            glDeleteTextures(GLsizei(mNames.size()), mNames.data());
            for (GLuint name : mNames)
            {
                GraphicsGL::forgetTexture(name);
            }
        }
        HeadlessGLTest::TearDown();
    }

    // A 1 x 1 texture of one colour whose image is the given rectangle.
    SharedPtr<Texture> solidTexture(uint8_t r, uint8_t g, uint8_t b, uint8_t a,
                                    const Rect& uv = Rect(0.0f, 0.0f, 1.0f, 1.0f))
    {
        GLuint name = 0;
        glGenTextures(1, &name);
        mNames.push_back(name);
        GraphicsGL::bindTexture(name);
        const uint8_t pixel[4] = {r, g, b, a};
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        SharedPtr<Texture> texture(new Texture("solid", TextureTypeTexture2D));
        texture->name_ = name;
        texture->width_ = 1;
        texture->height_ = 1;
        texture->minU_ = uv.position.x;
        texture->minV_ = uv.position.y;
        texture->maxU_ = uv.position.x + uv.size.x;
        texture->maxV_ = uv.position.y + uv.size.y;
        return texture;
    }

    std::vector<GLuint> mNames;
};

} // namespace Kestovar::Testing

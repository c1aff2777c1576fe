#pragma once

// What the world's drawing tests share: a headless GL fixture with a world
// loaded from a text map, a camera over the whole level as the play screen
// sets it up, GL textures made in the test, and a check that the state cache
// and GL agree after a draw.

#include "World/World.h"
#include "support/game/LevelFolder.h"
#include "support/host/HeadlessGLTest.h"

#include "Graphics/GUI/ScreenCoord.h"
#include "Graphics/GraphicsGL.h"
#include "Graphics/SpriteBatch.h"
#include "Graphics/Textures/Texture.h"
#include "Progress/GameSettings.h"
#include "Utilities/Logger.h"
#include "Utilities/PlatformManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace DrawTest
{

using namespace Ondrel;
using namespace Ondrel::OndrelConstants;
using Kestovar::Color;
using Kestovar::SharedPtr;
using Kestovar::Texture;
using Kestovar::Vector2;
using Kestovar::Testing::PixelImage;
using Kestovar::Testing::Rgba;
namespace GraphicsGL = Kestovar::GraphicsGL;

// GL textures made for a test, deleted with it.
class TestTextures
{
public:
    ~TestTextures() { clear(); }

    // A width x height texture from 8-bit RGBA pixels (rows from the top),
    // linear filtering, clamped at the edges.
    SharedPtr<Texture> make(int width, int height, const std::vector<uint8_t>& rgba, GLint filter = GL_LINEAR)
    {
        GLuint name = 0;
        glGenTextures(1, &name);
        mNames.push_back(name);
        GraphicsGL::setActiveTexture(0);
        GraphicsGL::bindTexture(name);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        SharedPtr<Texture> texture(new Texture("test", Kestovar::TextureTypeTexture2D));
        texture->name_ = name;
        texture->width_ = uint32_t(width);
        texture->height_ = uint32_t(height);
        texture->maxU_ = 1.0f;
        texture->maxV_ = 1.0f;
        return texture;
    }

    // One colour everywhere.
    SharedPtr<Texture> solid(const Rgba& c) { return make(1, 1, {c.r, c.g, c.b, c.a}, GL_NEAREST); }

    // White whose alpha falls linearly from 1 at the middle to 0 at the
    // edge's middle (a cone), premultiplied, side x side texels.
    SharedPtr<Texture> cone(int side = 64)
    {
        std::vector<uint8_t> rgba(size_t(side * side * 4), 255);
        const float half = float(side) / 2.0f;
        for (int y = 0; y < side; ++y)
        {
            for (int x = 0; x < side; ++x)
            {
                const float dx = float(x) + 0.5f - half;
                const float dy = float(y) + 0.5f - half;
                const float a = std::max(0.0f, 1.0f - std::sqrt(dx * dx + dy * dy) / half);
                const uint8_t value = uint8_t(std::lround(a * 255.0f));
                for (int channel = 0; channel < 4; ++channel)
                {
                    rgba[size_t((x + y * side) * 4 + channel)] = value;
                }
            }
        }
        return make(side, side, rgba);
    }

    void clear()
    {
        for (GLuint name : mNames)
        {
            glDeleteTextures(1, &name);
            GraphicsGL::forgetTexture(name);
        }
        mNames.clear();
    }

private:
    std::vector<GLuint> mNames;
};

inline bool near(const Rgba& a, const Rgba& b, int tolerance)
{
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

inline GLint glInt(GLenum what)
{
    GLint value = -1;
    glGetIntegerv(what, &value);
    return value;
}

// The state cache and GL agree on everything the cache records, for both
// texture units, and what goes around the cache is back at the engine's
// defaults: every colour channel writable, no buffer or array object bound.
inline void expectStateAgreesWithCache()
{
    const GraphicsGL::State& s = GraphicsGL::getState();
    EXPECT_EQ(s.blending, bool(glIsEnabled(GL_BLEND)));
    EXPECT_EQ(GLint(s.blendSource), glInt(GL_BLEND_SRC));
    EXPECT_EQ(GLint(s.blendDestination), glInt(GL_BLEND_DST));
    EXPECT_EQ(s.vertexArray, bool(glIsEnabled(GL_VERTEX_ARRAY)));
    EXPECT_EQ(s.colorArray, bool(glIsEnabled(GL_COLOR_ARRAY)));
    EXPECT_EQ(GLint(GL_TEXTURE0 + s.activeTexture), glInt(GL_ACTIVE_TEXTURE));
    EXPECT_EQ(GLint(GL_TEXTURE0 + s.activeTexture), glInt(GL_CLIENT_ACTIVE_TEXTURE));
    for (int unit = 0; unit < 2; ++unit)
    {
        glActiveTexture(GLenum(GL_TEXTURE0 + unit));
        glClientActiveTexture(GLenum(GL_TEXTURE0 + unit));
        const GraphicsGL::State::Texture& u = s.units[unit];
        EXPECT_EQ(u.enabled, bool(glIsEnabled(GL_TEXTURE_2D))) << "unit " << unit;
        EXPECT_EQ(u.coordArray, bool(glIsEnabled(GL_TEXTURE_COORD_ARRAY))) << "unit " << unit;
        EXPECT_EQ(GLint(u.boundTexture), glInt(GL_TEXTURE_BINDING_2D)) << "unit " << unit;
        GLint env = 0;
        glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &env);
        EXPECT_EQ(env, u.environmentMode == Kestovar::VertexColorBlendAdd ? GL_COMBINE : GL_MODULATE)
            << "unit " << unit;
    }
    glActiveTexture(GLenum(GL_TEXTURE0 + s.activeTexture));
    glClientActiveTexture(GLenum(GL_TEXTURE0 + s.activeTexture));
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[0], s.viewportX);
    EXPECT_EQ(viewport[1], s.viewportY);
    EXPECT_EQ(viewport[2], s.viewportWidth);
    EXPECT_EQ(viewport[3], s.viewportHeight);
    EXPECT_EQ(s.framebuffer, glInt(GL_FRAMEBUFFER_BINDING_OES));
    GLboolean mask[4] = {};
    glGetBooleanv(GL_COLOR_WRITEMASK, mask);
    for (GLboolean channel : mask)
    {
        EXPECT_TRUE(channel);
    }
    EXPECT_EQ(glInt(GL_ARRAY_BUFFER_BINDING), 0);
    EXPECT_EQ(glInt(GL_VERTEX_ARRAY_BINDING_OES), 0);
}

// A headless context of 160 x 240 pixels (also the engine's screen size) and
// a world loaded from a text map. Levels of 20 x 30 cells of 0.8 fill it at
// 10 pixels per world unit.
class WorldDrawFixture : public Kestovar::Testing::HeadlessGLTest
{
protected:
    static constexpr int kWidth = 160;
    static constexpr int kHeight = 240;
    static constexpr Rgba kClear{10, 20, 30, 255};

    WorldDrawFixture() : HeadlessGLTest(kWidth, kHeight) {}

    void SetUp() override
    {
        HeadlessGLTest::SetUp();
        if (HasFatalFailure())
        {
            return;
        }
        GraphicsGL::resetState();
        mSavedLogLevel = Kestovar::Logger::mMinimalSeverityToLog;
        Kestovar::Logger::mMinimalSeverityToLog = Kestovar::Logger::Fatal;
        mSavedScreen = Kestovar::ScreenCoord::sScreenSize;
        Kestovar::ScreenCoord::sScreenSize = Vector2(float(kWidth), float(kHeight));
        mSavedMemoryClass = platform()->getMemoryTier();
        mSavedFramerate = GameSettings::TargetFramerate;
        GameSettings::TargetFramerate = 1;
        setMemoryClass(512);
    }

    void TearDown() override
    {
        mWorld.reset(); // its GL objects belong to this test's context
        mTextures.clear();
        platform()->setMemoryTier(mSavedMemoryClass);
        GameSettings::TargetFramerate = mSavedFramerate;
        Kestovar::ScreenCoord::sScreenSize = mSavedScreen;
        Kestovar::Logger::mMinimalSeverityToLog = mSavedLogLevel;
        HeadlessGLTest::TearDown();
    }

    static Kestovar::PlatformManager* platform() { return Kestovar::PlatformManager::getInstancePtr(); }
    static void setMemoryClass(int memoryClass) { platform()->setMemoryTier(memoryClass); }

    void loadLevel(const std::string& map, const std::string& objects = "<Objects/>")
    {
        const std::string path = mLevels.addLevel("drawn" + std::to_string(mCount++), map, objects);
        mWorld = Kestovar::Testing::makeWorld(90);
        const Kestovar::Testing::LevelLoad load = Kestovar::Testing::loadLevel(*mWorld, path);
        ASSERT_TRUE(load.mSuccess) << load.mError;
    }

    Fluids& fluids() { return *mWorld->mFluids; }

    Vector2 cameraCentre() const { return mWorld->mLevelBounds.getCenter(); }
    Vector2 cameraSize() const { return mWorld->mLevelBounds.mMax - mWorld->mLevelBounds.mMin; }

    // The play screen's set-up for the world layer: the camera's projection
    // (near 0.05, far 5) and the model-view pushed back by 0.11.
    void setCamera()
    {
        GraphicsGL::setViewport(0, 0, kWidth, kHeight);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        const Vector2 c = cameraCentre();
        const Vector2 s = cameraSize();
        glOrthof(c.x - s.x / 2, c.x + s.x / 2, c.y - s.y / 2, c.y + s.y / 2, 0.05f, 5.0f);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glTranslatef(0.0f, 0.0f, -0.11f);
    }

    void clearFrame()
    {
        glClearColor(kClear.r / 255.0f, kClear.g / 255.0f, kClear.b / 255.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }

    // One frame as the play screen draws it: the fluids' targets when the
    // memory class is above 64, then the world with the mask.
    PixelImage frame(int mask = World::DRAW_ALL)
    {
        clearFrame();
        setCamera();
        if (platform()->getMemoryTier() > 64)
        {
            fluids().renderOffscreenTargets(&mBatch, cameraCentre(), cameraSize());
        }
        mBatch.start(Kestovar::SpriteBatch::BATCH_MODE_OPTIMAL_LAYERED);
        mWorld->draw(&mBatch, cameraCentre(), cameraSize(), mask);
        mBatch.flush();
        return readSurface();
    }

    PixelImage frames(int count, int mask = World::DRAW_ALL)
    {
        PixelImage image;
        for (int i = 0; i < count; ++i)
        {
            image = frame(mask);
        }
        return image;
    }

    // The world point at the middle of the pixel that holds `point`.
    Vector2 pixelCentre(const Vector2& point) const
    {
        const Vector2 c = cameraCentre();
        const Vector2 s = cameraSize();
        const Vector2 origin = c - s * 0.5f;
        const float x = std::floor((point.x - origin.x) / s.x * float(kWidth)) + 0.5f;
        const float y = std::floor((point.y - origin.y) / s.y * float(kHeight)) + 0.5f;
        return Vector2(origin.x + x * s.x / float(kWidth), origin.y + y * s.y / float(kHeight));
    }

    // The pixel of a world point (GL window coordinates).
    Rgba at(const PixelImage& image, const Vector2& point) const
    {
        const Vector2 c = cameraCentre();
        const Vector2 s = cameraSize();
        const int x = int(std::floor((point.x - (c.x - s.x / 2)) / s.x * float(kWidth)));
        const int y = int(std::floor((point.y - (c.y - s.y / 2)) / s.y * float(kHeight)));
        return image.at(x, y);
    }

    std::unique_ptr<World> mWorld;
    Kestovar::Testing::LevelFolder mLevels;
    TestTextures mTextures;
    Kestovar::SpriteBatch mBatch;
    int mCount = 0;

private:
    int mSavedLogLevel = 0;
    Vector2 mSavedScreen;
    int mSavedMemoryClass = 0;
    int mSavedFramerate = 1;
};

// A 20 x 30 map, all empty but for the listed cells.
inline std::string emptyMap(const std::vector<std::pair<std::pair<int, int>, char>>& cells = {})
{
    std::vector<std::string> rows(30, std::string(20, '.'));
    for (const auto& [cell, c] : cells)
    {
        rows[size_t(cell.second)][size_t(cell.first)] = c;
    }
    std::string map;
    for (const std::string& row : rows)
    {
        map += row + "\n";
    }
    return map;
}

// Distance between two points.
inline float distance(const Vector2& a, const Vector2& b)
{
    return (b - a).length();
}

// Screen coordinates at one point per pixel while a test runs.
class UnitResolutionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mSavedResConvert = Kestovar::ScreenCoord::sResConvert;
        Kestovar::ScreenCoord::sResConvert = Vector2(1.0f, 1.0f);
    }
    void TearDown() override { Kestovar::ScreenCoord::sResConvert = mSavedResConvert; }

    Vector2 mSavedResConvert;
};

} // namespace DrawTest

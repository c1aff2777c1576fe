// The terrain on screen, read back from a headless GL context: fills and
// outlines where the map has soil and rock, only the blocks the camera sees,
// meshes beyond the usual buffer size, re-meshed blocks and the decorations.

#include "WorldTestSupport.h"

#include "Graphics/GraphicsGL.h"
#include "Graphics/SpriteBatch.h"
#include "support/host/HeadlessGLTest.h"

#include <gtest/gtest.h>

using namespace WorldTest;
using Kestovar::SharedPtr;
using Kestovar::Texture;
using Kestovar::Testing::PixelImage;
using Kestovar::Testing::Rgba;
namespace GraphicsGL = Kestovar::GraphicsGL;

namespace
{

constexpr Rgba kBackground{0, 0, 0, 255};
constexpr Rgba kDirt{150, 90, 30, 255};
constexpr Rgba kRock{90, 90, 110, 255};
constexpr Rgba kHilight{200, 200, 220, 255};
constexpr Rgba kShadow{20, 20, 20, 255};
constexpr Rgba kDirtOutline{240, 177, 121, 255};
constexpr Rgba kRockOutline{47, 47, 130, 255};

// 40 x 30 cells of 0.8 drawn into 200 x 150 pixels: 5 pixels a cell.
constexpr int kColumns = 40;
constexpr int kRows = 30;
constexpr int kPixelsPerCell = 5;

class WorldDrawingTest : public Kestovar::Testing::HeadlessGLTest
{
protected:
    WorldDrawingTest() : HeadlessGLTest(kColumns * kPixelsPerCell, kRows * kPixelsPerCell) {}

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
    }

    void TearDown() override
    {
        mWorld.reset(); // its buffers belong to this test's context
        if (!mNames.empty())
        {
            glDeleteTextures(GLsizei(mNames.size()), mNames.data());
            for (GLuint name : mNames)
            {
                GraphicsGL::forgetTexture(name);
            }
        }
        Kestovar::Logger::mMinimalSeverityToLog = mSavedLogLevel;
        HeadlessGLTest::TearDown();
    }

    SharedPtr<Texture> solid(const Rgba& c)
    {
        GLuint name = 0;
        glGenTextures(1, &name);
        mNames.push_back(name);
        GraphicsGL::bindTexture(name);
        const uint8_t pixel[4] = {c.r, c.g, c.b, c.a};
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        SharedPtr<Texture> texture(new Texture("solid", Kestovar::TextureTypeTexture2D));
        texture->name_ = name;
        texture->width_ = 1;
        texture->height_ = 1;
        texture->maxU_ = 1.0f;
        texture->maxV_ = 1.0f;
        return texture;
    }

    // Loads the map with the given number of material textures handed in.
    void loadLevel(const std::string& map, int textures = 4)
    {
        const std::string path = mLevels.addLevel("drawn" + std::to_string(mCount++), map, std::string("<Objects/>"));
        mWorld = Kestovar::Testing::makeWorld(90);
        const Rgba colours[4] = {kDirt, kRock, kHilight, kShadow};
        for (int i = 0; i < textures; ++i)
        {
            mWorld->mMaterialTextures.push_back(solid(colours[i]));
        }
        ASSERT_TRUE(Kestovar::Testing::loadLevel(*mWorld, path).mSuccess);
    }

    // Clears the frame, looks at the whole level and draws the terrain with
    // the camera given (world units).
    PixelImage draw(const Vector2& cameraCentre, const Vector2& cameraSize)
    {
        GraphicsGL::setViewport(0, 0, surfaceWidth(), surfaceHeight());
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        const Kestovar::AABB& bounds = mWorld->mLevelBounds;
        glOrthof(bounds.mMin.x, bounds.mMax.x, bounds.mMin.y, bounds.mMax.y, -1.0f, 1.0f);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        mWorld->_drawGrid(nullptr, cameraCentre, cameraSize);
        return readSurface();
    }
    PixelImage drawAll() { return draw(Vector2::Zero, Vector2(32.0f, 24.0f)); }

    // The middle pixel of a cell.
    static Rgba cell(const PixelImage& image, int x, int y)
    {
        return image.atFromTop(x * kPixelsPerCell + 2, y * kPixelsPerCell + 2);
    }

    std::unique_ptr<World> mWorld;
    Kestovar::Testing::LevelFolder mLevels;
    std::vector<GLuint> mNames;
    int mCount = 0;
    int mSavedLogLevel = 0;
};

// Soil on the left, rock on the right, a highlight patch in the rock.
std::string soilAndRock()
{
    std::string map;
    for (int y = 0; y < kRows; ++y)
    {
        for (int x = 0; x < kColumns; ++x)
        {
            char c = '.';
            if (y >= 10)
            {
                c = x < 20 ? '#' : 'R';
                if (x >= 30 && x < 36 && y >= 20 && y < 26)
                {
                    c = 'H';
                }
            }
            map += c;
        }
        map += '\n';
    }
    return map;
}

TEST_F(WorldDrawingTest, SoilAndRockAreDrawnWhereTheMapHasThem)
{
    loadLevel(soilAndRock());
    const PixelImage image = drawAll();
    EXPECT_EQ(cell(image, 5, 3), kBackground);
    EXPECT_EQ(cell(image, 5, 20), kDirt);
    EXPECT_EQ(cell(image, 15, 28), kDirt);
    EXPECT_EQ(cell(image, 25, 15), kRock);
    EXPECT_EQ(cell(image, 38, 28), kRock); // in the second block
    EXPECT_EQ(cell(image, 32, 22), kHilight);
    // The outlines straddle the top edge of row 10: their upper half shows
    // above the fills.
    EXPECT_EQ(image.atFromTop(5 * kPixelsPerCell + 2, 10 * kPixelsPerCell - 2), kDirtOutline);
    EXPECT_EQ(image.atFromTop(25 * kPixelsPerCell + 2, 10 * kPixelsPerCell - 2), kRockOutline);
    // Rock is drawn after soil: its outline along the soil lies over the soil.
    EXPECT_EQ(image.atFromTop(20 * kPixelsPerCell - 1, 20 * kPixelsPerCell), kRockOutline);
    EXPECT_EQ(image.atFromTop(20 * kPixelsPerCell - 5, 20 * kPixelsPerCell), kDirt);

    // Afterwards: no array buffer, texturing and premultiplied blending on,
    // and the state cache agrees with GL.
    GLint binding = -1;
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &binding);
    EXPECT_EQ(binding, 0);
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
    GLint source = 0;
    GLint destination = 0;
    glGetIntegerv(GL_BLEND_SRC, &source);
    glGetIntegerv(GL_BLEND_DST, &destination);
    EXPECT_EQ(source, GL_ONE);
    EXPECT_EQ(destination, GL_ONE_MINUS_SRC_ALPHA);
    EXPECT_TRUE(GraphicsGL::getState().blending);
    EXPECT_EQ(GraphicsGL::getState().blendSource, GLenum(GL_ONE));
    EXPECT_FALSE(glIsEnabled(GL_VERTEX_ARRAY) && !GraphicsGL::getState().vertexArray);
}

TEST_F(WorldDrawingTest, OnlyTheBlocksTheCameraSeesAreDrawn)
{
    loadLevel(soilAndRock());
    // A small camera over the first block.
    const Vector2 centre = mWorld->mGrid->getCellPos(GridCell{5, 20});
    const PixelImage image = draw(centre, Vector2(4.0f, 4.0f));
    EXPECT_EQ(cell(image, 5, 20), kDirt);
    EXPECT_EQ(cell(image, 25, 15), kRock); // same block, outside the camera
    EXPECT_EQ(cell(image, 38, 28), kBackground);
}

TEST_F(WorldDrawingTest, MaterialsWithoutATextureAreNotDrawn)
{
    loadLevel(soilAndRock(), 2);
    const PixelImage image = drawAll();
    EXPECT_EQ(cell(image, 5, 20), kDirt);
    EXPECT_EQ(cell(image, 25, 15), kRock);
    EXPECT_EQ(cell(image, 32, 22), kBackground);
}

TEST_F(WorldDrawingTest, ABlockBeyondTheUsualBufferIsDrawnWhole)
{
    // A checkerboard of rock and highlight: 3072 vertices of each in the
    // first block; every cell of it shows.
    std::string map;
    for (int y = 0; y < kRows; ++y)
    {
        for (int x = 0; x < kColumns; ++x)
        {
            map += (x + y) % 2 == 0 ? 'R' : 'H';
        }
        map += '\n';
    }
    loadLevel(map);
    const PixelImage image = drawAll();
    int wrong = 0;
    for (int y = 0; y < kRows; ++y)
    {
        for (int x = 0; x < 32; ++x)
        {
            wrong += cell(image, x, y) == ((x + y) % 2 == 0 ? kRock : kHilight) ? 0 : 1;
        }
    }
    EXPECT_EQ(wrong, 0);
}

TEST_F(WorldDrawingTest, ARemeshedBlockIsDrawnAnew)
{
    loadLevel(soilAndRock());
    PixelImage image = drawAll();
    EXPECT_EQ(cell(image, 6, 15), kDirt);
    for (int x = 4; x < 10; ++x)
    {
        for (int y = 12; y < 18; ++y)
        {
            mWorld->_clearCell(GridCell{x, y});
        }
    }
    mWorld->createPolygonsForGrid();
    image = drawAll();
    EXPECT_EQ(cell(image, 6, 15), kBackground);
    EXPECT_EQ(cell(image, 2, 15), kDirt);
    EXPECT_EQ(cell(image, 6, 22), kDirt);
}

TEST_F(WorldDrawingTest, DecorationsWithoutATextureAreSkipped)
{
    std::string map;
    for (int y = 0; y < kRows; ++y)
    {
        map += std::string(kColumns, y >= 10 && y < 14 ? 'A' : '.') + "\n";
    }
    loadLevel(map);
    const Rgba green{20, 200, 40, 255};
    mWorld->mAlgaeTextures.push_back(solid(green));
    // Picks made while the list was empty may name textures that are not
    // there: those dots are left out.
    std::vector<GridCell> shown;
    std::vector<GridCell> hidden;
    for (auto& [cell, dot] : mWorld->mAlgaeDots)
    {
        dot.mTextureIndex = cell.mX % 4 == 0 ? 0 : 3;
        dot.mAngle = 0.0f;
        dot.mSize = Vector2(0.8f, 0.8f);
        (cell.mX % 4 == 0 ? shown : hidden).push_back(cell);
    }
    ASSERT_FALSE(shown.empty());
    ASSERT_FALSE(hidden.empty());
    GraphicsGL::setAlphaBlending(true, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    PixelImage image = drawAll();
    Kestovar::SpriteBatch batch;
    batch.start();
    mWorld->_drawGridSprites(&batch);
    batch.flush();
    image = readSurface();
    for (const GridCell& c : shown)
    {
        EXPECT_EQ(cell(image, c.mX, c.mY), green) << c.mX << "," << c.mY;
    }
    for (const GridCell& c : hidden)
    {
        EXPECT_EQ(cell(image, c.mX, c.mY), kBackground) << c.mX << "," << c.mY;
    }
}

TEST_F(WorldDrawingTest, AfterALostContextTheTerrainIsBuiltAndDrawnAgain)
{
    loadLevel(soilAndRock());
    for (int x = 4; x < 10; ++x)
    {
        for (int y = 12; y < 18; ++y)
        {
            mWorld->_clearCell(GridCell{x, y});
        }
    }
    mWorld->createPolygonsForGrid();
    const PixelImage before = drawAll();
    ASSERT_EQ(cell(before, 6, 15), kBackground);
    ASSERT_EQ(cell(before, 2, 15), kDirt);

    // A lost context takes every GL object with it, and a new context may
    // hand the same names out for something else: the world must forget its
    // old names without deleting them. Here the old buffers stay alive to
    // show that they are left alone.
    std::vector<GLuint> old;
    for (auto* maps : {mWorld->mFillVBOs.get(), mWorld->mEdgeVBOs.get()})
    {
        for (const auto& block : maps->mData)
        {
            for (const auto& [material, data] : block)
            {
                if (data.mBuffer != 0)
                {
                    old.push_back(data.mBuffer);
                }
            }
        }
    }
    ASSERT_FALSE(old.empty());

    mWorld->recreateGraphicsContext();
    const PixelImage after = drawAll();
    int different = 0;
    for (int y = 0; y < kRows; ++y)
    {
        for (int x = 0; x < kColumns; ++x)
        {
            different += cell(after, x, y) == cell(before, x, y) ? 0 : 1;
        }
    }
    EXPECT_EQ(different, 0);
    for (GLuint name : old)
    {
        EXPECT_TRUE(glIsBuffer(name)) << name;
    }
    glDeleteBuffers(GLsizei(old.size()), old.data());
}

} // namespace

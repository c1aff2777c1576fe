// A sibling level on screen, read back from a headless GL context for the
// memory classes 64 (fluids straight into the frame), 128 (half-size fluid
// target) and 512 (full-size target): fluid colours and the refraction
// behind steam and water, ooze by temperature and undistorted, terrain in
// front of fluids, dirt shaded beside rock, a front-layer object over the
// fluid, and the flags.

#include "ZorritWorldSupport.h"

#include "Drawing/SeaweedStrand.h"
#include "Interactive/InteractiveObject.h"
#include "Progress/GameSettings.h"
#include "support/host/HeadlessGLTest.h"

#include "Graphics/GUI/ScreenCoord.h"
#include "Graphics/GraphicsGL.h"
#include "Graphics/SpriteBatch.h"
#include "Graphics/Textures/Texture.h"
#include "Utilities/PlatformManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace ZorritWorldDrawing
{

using namespace ZorritWorldTest;
using Kestovar::Color;
using Kestovar::SharedPtr;
using Kestovar::Texture;
using Kestovar::Testing::PixelImage;
using Kestovar::Testing::Rgba;
namespace GraphicsGL = Kestovar::GraphicsGL;

constexpr Rgba kClear{10, 20, 30, 255};
constexpr Rgba kDirtTexture{200, 150, 100, 255};
constexpr Rgba kRockTexture{120, 120, 160, 255};
constexpr Rgba kBright{100, 0, 0, 255}; // the water backdrop
constexpr Rgba kFront{230, 60, 240, 255};

bool near(const Rgba& a, const Rgba& b, int tolerance)
{
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

Rgba rgba(const Color& c)
{
    return Rgba{c.r, c.g, c.b, c.a};
}

// An object whose front layer is one square of a colour.
class FrontSquare : public InteractiveObject
{
public:
    FrontSquare(SharedPtr<Texture> texture, const Vector2& at) : InteractiveObject(at), mTexture(texture), mAt(at) {}
    void drawBackground(Kestovar::SpriteBatch*, DrawLayer, bool, float) override {}
    void draw(Kestovar::SpriteBatch* batch, DrawLayer layer, bool, float) override
    {
        if (layer == 2)
        {
            batch->drawQuad(mTexture, mAt, 0.0f, Vector2(2.0f, 2.0f), Color::White, Kestovar::VertexColorBlendMultiply);
        }
    }

private:
    SharedPtr<Texture> mTexture;
    Vector2 mAt;
};

// A 160 x 240 context (also the screen size) over a 20 x 30 level of cells
// of 0.8: 10 pixels per world unit.
class ZorritWorldDrawingTest : public Kestovar::Testing::HeadlessGLTest
{
protected:
    static constexpr int kWidth = 160;
    static constexpr int kHeight = 240;

    ZorritWorldDrawingTest() : HeadlessGLTest(kWidth, kHeight) {}

    void SetUp() override
    {
        HeadlessGLTest::SetUp();
        if (HasFatalFailure())
        {
            return;
        }
        GraphicsGL::resetState();
        mSavedLog = Kestovar::Logger::mMinimalSeverityToLog;
        Kestovar::Logger::mMinimalSeverityToLog = Kestovar::Logger::Fatal;
        mSavedScreen = Kestovar::ScreenCoord::sScreenSize;
        Kestovar::ScreenCoord::sScreenSize = Vector2(float(kWidth), float(kHeight));
        mSavedMemoryClass = platform()->getMemoryTier();
        mSavedFramerate = GameSettings::TargetFramerate;
        GameSettings::TargetFramerate = 1;
    }

    void TearDown() override
    {
        mWorld.reset();
        for (GLuint name : mTextureNames)
        {
            glDeleteTextures(1, &name);
            GraphicsGL::forgetTexture(name);
        }
        platform()->setMemoryTier(mSavedMemoryClass);
        GameSettings::TargetFramerate = mSavedFramerate;
        Kestovar::ScreenCoord::sScreenSize = mSavedScreen;
        Kestovar::Logger::mMinimalSeverityToLog = mSavedLog;
        HeadlessGLTest::TearDown();
    }

    static Kestovar::PlatformManager* platform() { return Kestovar::PlatformManager::getInstancePtr(); }

    SharedPtr<Texture> solid(const Rgba& c)
    {
        GLuint name = 0;
        glGenTextures(1, &name);
        mTextureNames.push_back(name);
        GraphicsGL::setActiveTexture(0);
        GraphicsGL::bindTexture(name);
        const uint8_t texel[4] = {c.r, c.g, c.b, c.a};
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, texel);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        SharedPtr<Texture> texture(new Texture("test", Kestovar::TextureTypeTexture2D));
        texture->name_ = name;
        texture->width_ = 1;
        texture->height_ = 1;
        texture->maxU_ = 1.0f;
        texture->maxV_ = 1.0f;
        return texture;
    }

    // Loads a level and gives it the test's textures: solid fills, white
    // outlines and fluid textures, the bright backdrop for the water and
    // none behind the level.
    void load(const std::string& map, int maxWidth = 90)
    {
        mWorld = mFixture.loadFor(map, maxWidth);
        ASSERT_TRUE(mWorld);
        const SharedPtr<Texture> white = solid({255, 255, 255, 255});
        mWorld->mMaterialTextures = {solid(kDirtTexture), solid(kRockTexture), white};
        mWorld->mOutlineTextures = {SharedPtr<Texture>(), white, white, white};
        mWorld->mWaterBackgroundTexture = solid(kBright);
        for (FluidInfo& fluid : mWorld->mFluids->mFluids)
        {
            fluid.mDescription.texture = white;
        }
    }

    Vector2 centre() const
    {
        const Grid& g = *mWorld->mGrid;
        return Vector2(g.mOrigin.x + g.mWidth / 2.0f, g.mOrigin.y + g.mHeight / 2.0f);
    }
    Vector2 size() const { return Vector2(mWorld->mGrid->mWidth, -mWorld->mGrid->mHeight); }
    // The middle of cell (x, y).
    Vector2 cell(float x, float y) const
    {
        const Grid& g = *mWorld->mGrid;
        return Vector2(g.mOrigin.x + (x + 0.5f) * g.mCellWidthAbs, g.mOrigin.y - (y + 0.5f) * g.mCellHeightAbs);
    }

    int addParticle(int type, const Vector2& at, float temperature = 0.0f)
    {
        const int slot = mWorld->mFluids->addParticle(type, 1.0f, at, temperature);
        EXPECT_GE(slot, 0);
        mWorld->mFluids->mFluids[size_t(type)].mParticles->mParticles[size_t(slot)].size = Vector2(2.0f, 2.0f);
        return slot;
    }

    // One frame as the play screen draws it.
    PixelImage frame(int flags = World::DRAW_ALL)
    {
        GraphicsGL::setViewport(0, 0, kWidth, kHeight);
        glClearColor(kClear.r / 255.0f, kClear.g / 255.0f, kClear.b / 255.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        Kestovar::SpriteBatch::setCameraProjectionMatrix(centre(), size());
        glTranslatef(0.0f, 0.0f, -0.11f);
        mBatch.start(Kestovar::SpriteBatch::BATCH_MODE_OPTIMAL_LAYERED);
        mWorld->draw(&mBatch, centre(), size(), flags);
        mBatch.flush();
        return readSurface();
    }

    Rgba at(const PixelImage& image, const Vector2& point) const
    {
        const Vector2 c = centre();
        const Vector2 s = size();
        const int x = int(std::floor((point.x - (c.x - s.x / 2)) / s.x * float(kWidth)));
        const int y = int(std::floor((point.y - (c.y - s.y / 2)) / s.y * float(kHeight)));
        return image.at(x, y);
    }

    // The level loader of the world tests, without its own test body.
    struct Loader : WorldFixture
    {
        void TestBody() override {}
        std::unique_ptr<World> loadFor(const std::string& map, int maxWidth)
        {
            return load(map, "<Objects/>", maxWidth);
        }
    };

    Loader mFixture;
    std::unique_ptr<World> mWorld;
    Kestovar::SpriteBatch mBatch;
    std::vector<GLuint> mTextureNames;

private:
    int mSavedLog = 0;
    Vector2 mSavedScreen;
    int mSavedMemoryClass = 0;
    int mSavedFramerate = 1;
};

// Open rows 0-17, dirt below with a rock pillar in columns 8-11 from row 21
// down.
std::string sceneMap()
{
    std::string map;
    for (int y = 0; y < 30; ++y)
    {
        for (int x = 0; x < 20; ++x)
        {
            map += y < 18 ? '.' : (y >= 21 && x >= 8 && x <= 11 ? 'R' : '#');
        }
        map += '\n';
    }
    return map;
}

TEST_F(ZorritWorldDrawingTest, FluidsTerrainAndObjectsInEachMemoryClass)
{
    for (int memoryClass : {64, 128, 512})
    {
        SCOPED_TRACE(::testing::Message() << "memory class " << memoryClass);
        platform()->setMemoryTier(memoryClass);
        load(sceneMap());
        ASSERT_FALSE(HasFatalFailure());
        const Vector2 water = cell(4.0f, 5.0f);
        const Vector2 hot = cell(10.0f, 5.0f);
        const Vector2 neutral = cell(13.0f, 5.0f);
        const Vector2 cold = cell(16.0f, 5.0f);
        const Vector2 buried = cell(3.0f, 26.0f);
        const Vector2 underObject = cell(4.0f, 10.0f);
        addParticle(FT_WATER, water);
        addParticle(FT_BLACK_OOZE, hot, 5.0f);
        addParticle(FT_BLACK_OOZE, neutral, 0.0f);
        addParticle(FT_BLACK_OOZE, cold, -5.0f);
        addParticle(FT_WATER, buried);
        addParticle(FT_WATER, underObject);
        mWorld->mObjects.push_back(new FrontSquare(solid(kFront), underObject));

        const PixelImage image = frame();
        const FluidDescription& w = mWorld->mFluids->mFluids[FT_WATER].mDescription;
        const FluidDescription& o = mWorld->mFluids->mFluids[FT_BLACK_OOZE].mDescription;
        const bool targets = memoryClass >= 128;
        EXPECT_EQ(mWorld->mFluids->mRenderer->usesTargets(), targets);
        // Water in its base colour; through the target the refraction adds
        // the bright backdrop at grey 150.
        Rgba expectedWater = rgba(w.neutralColor);
        if (targets)
        {
            expectedWater.r = uint8_t(std::min(255, expectedWater.r + kBright.r * 150 / 255));
        }
        const int tolerance = targets ? 12 : 3;
        EXPECT_TRUE(near(at(image, water), expectedWater, tolerance)) << at(image, water);
        // Ooze by its temperature's sign, never distorted.
        EXPECT_TRUE(near(at(image, hot), rgba(o.hotColor), tolerance)) << at(image, hot);
        EXPECT_TRUE(near(at(image, neutral), rgba(o.neutralColor), tolerance)) << at(image, neutral);
        EXPECT_TRUE(near(at(image, cold), rgba(o.coldColor), tolerance)) << at(image, cold);
        // The clear colour where nothing is.
        EXPECT_EQ(at(image, cell(7.0f, 12.0f)), kClear);
        EXPECT_EQ(at(image, cell(18.0f, 1.0f)), kClear);
        // Terrain hides the fluid behind it; the front layer covers the
        // fluid.
        EXPECT_TRUE(near(at(image, buried), kDirtTexture, 3)) << at(image, buried);
        EXPECT_EQ(at(image, underObject), kFront);
        // Without the objects' flag the water shows there.
        const PixelImage noObjects = frame(World::DRAW_TERRAIN | World::DRAW_FLUIDS);
        EXPECT_TRUE(near(at(noObjects, underObject), expectedWater, tolerance)) << at(noObjects, underObject);
        mWorld.reset();
    }
}

// Terrain only: dirt shaded beside rock; the backdrop, the decorations and
// the effect particles still draw.
TEST_F(ZorritWorldDrawingTest, DirtIsDarkerBesideRockAndTheBackdropAndDecorationsStillDraw)
{
    platform()->setMemoryTier(512);
    load(sceneMap());
    ASSERT_FALSE(HasFatalFailure());
    constexpr Rgba kBackdrop{40, 90, 40, 255};
    constexpr Rgba kAlgae{20, 220, 120, 255};
    constexpr Rgba kSpark{250, 250, 0, 255};
    mWorld->mBackgroundTexture = solid(kBackdrop);
    mWorld->mAlgaeTextures = {solid(kAlgae)};
    World::AlgaeDot& dot = mWorld->mAlgaeDots[GridCell{15, 10}];
    dot.mPosition = cell(15.0f, 10.0f);
    dot.mSize = Vector2(1.5f, 1.5f);
    mWorld->mEffectTextures.assign(World::NUM_EFFECT_TEXTURES, SharedPtr<Texture>());
    mWorld->mEffectTextures[0] = solid(kSpark);
    int index = -1;
    mWorld->mEffectParticles->addParticle(1.0f, cell(5.0f, 10.0f), 0.0f, Vector2(1.5f, 1.5f), index);
    const PixelImage image = frame(World::DRAW_TERRAIN);
    EXPECT_EQ(at(image, cell(10.0f, 3.0f)), kBackdrop);
    EXPECT_EQ(at(image, cell(15.0f, 10.0f)), kAlgae);
    EXPECT_EQ(at(image, cell(5.0f, 10.0f)), kSpark);
    ASSERT_TRUE(mWorld->rockTarget() != nullptr);
    // Rock casts the dirt colour (grey 140) on the dirt right of it; far
    // from rock the dirt is its plain texture.
    const Rgba far = at(image, cell(3.0f, 25.0f));
    const Rgba beside = at(image, cell(12.7f, 25.0f));
    EXPECT_TRUE(near(far, kDirtTexture, 3)) << far;
    const Rgba shaded{uint8_t(kDirtTexture.r * 140 / 255), uint8_t(kDirtTexture.g * 140 / 255),
                      uint8_t(kDirtTexture.b * 140 / 255), 255};
    EXPECT_TRUE(near(beside, shaded, 4)) << beside;
}

// The rock mask's side: the next power of two of 4 x cells, from 2 to 1024;
// a level gets a target of those sides.
TEST_F(ZorritWorldDrawingTest, TheRockMaskCoversTheLevelInAPowerOfTwo)
{
    const std::pair<int, int> sides[] = {{0, 2}, {1, 4}, {40, 256}, {60, 256}, {200, 1024}, {256, 1024}, {300, 1024}};
    for (const auto& [cells, side] : sides)
    {
        EXPECT_EQ(World::rockMaskSide(cells), side) << cells << " cells";
    }
    platform()->setMemoryTier(64);
    std::string map;
    for (int y = 0; y < 40; ++y)
    {
        map += std::string(60, y < 30 ? '.' : 'R') + "\n";
    }
    load(map);
    ASSERT_FALSE(HasFatalFailure());
    frame(World::DRAW_TERRAIN);
    ASSERT_TRUE(mWorld->rockTarget() != nullptr);
    EXPECT_TRUE(mWorld->rockTarget()->isComplete());
    EXPECT_EQ(mWorld->rockTarget()->width_, 256u);
    EXPECT_EQ(mWorld->rockTarget()->height_, 256u);
    EXPECT_FALSE(mWorld->mRockNeedsRender);
}

TEST_F(ZorritWorldDrawingTest, ACoalSparkleFadesWithItsGlow)
{
    struct Case
    {
        float glow;
        Rgba colour;
    };
    const Case cases[] = {{0.0f, {61, 52, 35, 39}}, {2.5f, {38, 29, 11, 13}}};
    for (const Case& c : cases)
    {
        EXPECT_EQ(rgba(World::coalSparkleColor(c.glow)), c.colour) << "glow " << c.glow;
    }
}

// A rebuilt context: the world's and the fluids' old GL names are freed
// (each is gone or handed out again), and the level draws as before.
TEST_F(ZorritWorldDrawingTest, ARebuiltContextFreesTheOldNamesAndDrawsAgain)
{
    platform()->setMemoryTier(512);
    load(sceneMap());
    ASSERT_FALSE(HasFatalFailure());
    addParticle(FT_WATER, cell(4.0f, 5.0f));
    const PixelImage before = frame();
    const auto names = [this] {
        std::vector<GLuint> out;
        for (auto* maps : {mWorld->mFillBuffers.get(), mWorld->mEdgeBuffers.get()})
        {
            for (const auto& block : maps->mData)
            {
                for (const auto& [material, data] : block)
                {
                    out.push_back(data.mBuffer);
                }
            }
        }
        out.push_back(mWorld->mFluids->mRenderer->mBuffer);
        return out;
    };
    const std::vector<GLuint> old = names();
    mWorld->recreateGraphicsContext();
    const PixelImage after = frame();
    const std::vector<GLuint> now = names();
    for (GLuint name : old)
    {
        EXPECT_TRUE(!glIsBuffer(name) || std::find(now.begin(), now.end(), name) != now.end()) << name;
    }
    EXPECT_EQ(after.countDiffering(before, 24), 0);
}

// The strand: count 5 makes 6 points and 14 vertices laid out along the
// direction; the root stays where init or setBottomPosition put it.
TEST_F(ZorritWorldDrawingTest, TheStrandsRootMovesOnlyWhenItIsSet)
{
    Kestovar::ScreenCoord::sResConvert = Vector2(1.0f, 2.0f);
    Zorrit::SeaweedStrand strand;
    strand.init(0.5f, 1.0f, 5, Vector2(3.0f, 4.0f), 1.0f, 0.0f, Vector2(1.0f, 0.0f));
    EXPECT_EQ(strand.mParticles.mLiveCount, 6);
    EXPECT_EQ(strand.mVertexCount, 14);
    EXPECT_FLOAT_EQ(strand.mGravity, -600.0f);
    for (int i = 0; i <= 5; ++i)
    {
        EXPECT_NEAR(strand.pointPosition(i).x, 3.0f + 0.2f * float(i), 1e-5f) << i;
        EXPECT_EQ(strand.pointPosition(i).y, 4.0f) << i;
    }
    for (int frame = 0; frame < 60; ++frame)
    {
        strand.update(1.0f / 60.0f);
        ASSERT_EQ(strand.pointPosition(0), Vector2(3.0f, 4.0f));
        ASSERT_EQ(strand.mParticles.mParticles[0].previousPosition, Vector2(3.0f, 4.0f));
    }
    // It hangs below its root, each link near its length.
    EXPECT_LT(strand.pointPosition(5).y, 4.0f - 0.5f);
    strand.setBottomPosition(Vector2(-2.0f, 1.0f));
    EXPECT_EQ(strand.pointPosition(0), Vector2(-2.0f, 1.0f));
    strand.update(1.0f / 60.0f);
    EXPECT_EQ(strand.pointPosition(0), Vector2(-2.0f, 1.0f));
}

// The sideways force on points 1 and 2: 300 sin(3 (t + 0.576)) sin t, 0 at
// t = 0; the other points get none.
TEST_F(ZorritWorldDrawingTest, TheStrandsSwayFollowsItsTime)
{
    for (float t : {0.0f, 1.0f, 4.0f})
    {
        Zorrit::SeaweedStrand strand;
        strand.init(0.5f, 1.0f, 5, Vector2(0.0f, 0.0f), 1.0f, t, Vector2(0.0f, -1.0f));
        strand.mGravity = 0.0f;
        strand._applySpringForces();
        const float expected = 300.0f * std::sin(3.0f * (t + 0.57595867f)) * std::sin(t);
        for (int i = 0; i <= 5; ++i)
        {
            EXPECT_NEAR(strand.mParticles.mParticles[size_t(i)].force.x, i == 1 || i == 2 ? expected : 0.0f, 1e-3f)
                << "t " << t << " point " << i;
        }
    }
}

// A strand drawn with a piece of an atlas samples one whole texture unit
// down from the piece's maximum v, 1 / 5 per link.
TEST_F(ZorritWorldDrawingTest, TheStrandSpansOneTextureUnitFromTheTopOfItsPiece)
{
    Zorrit::SeaweedStrand strand;
    strand.init(0.5f, 1.0f, 5, Vector2(0.0f, 0.0f), 1.0f, 0.0f, Vector2(0.0f, -1.0f));
    SharedPtr<Texture> piece = solid({255, 255, 255, 255});
    piece->minU_ = 0.5f;
    piece->maxU_ = 0.75f;
    piece->minV_ = 0.25f;
    piece->maxV_ = 0.5f;
    strand.setTexture(piece);
    strand.draw(&mBatch);
    // Vertices: point 0's first twice, two per point, point 5's last twice.
    for (int j = 0; j <= 5; ++j)
    {
        const Kestovar::PositionTextureColorVert& left = strand.mVertices[1 + 2 * j];
        const Kestovar::PositionTextureColorVert& right = strand.mVertices[2 + 2 * j];
        EXPECT_NEAR(left.v, 0.5f - 0.2f * float(j), 1e-5f) << j;
        EXPECT_NEAR(right.v, left.v, 1e-6f);
        EXPECT_EQ(left.u, 0.5f);
        EXPECT_EQ(right.u, 0.75f);
    }
    EXPECT_EQ(strand.mVertices[0].v, strand.mVertices[1].v);
    EXPECT_EQ(strand.mVertices[13].v, strand.mVertices[12].v);
}

} // namespace ZorritWorldDrawing

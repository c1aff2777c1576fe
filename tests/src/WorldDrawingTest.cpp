// The world's layers on screen, read back from a headless GL context: which
// groups each mask bit draws, and the depth order that puts the terrain in
// front of the background, the room and the fluids, and the decorations, the
// objects and the effects in front of the terrain; the background tile's
// parallax window and the storyline band.

#include "DrawTestSupport.h"

#include "Interactive/InteractiveObject.h"
#include "support/engine/GLDrawRecorder.h"
#include "support/host/PngWriter.h"

#include "Animation/SkeletalAnimation/CharacterManager.h"
#include "Graphics/Particles/ParticleSet.h"
#include "Graphics/Textures/TextureManager.h"

#include <gtest/gtest.h>

#include <iterator>

using namespace DrawTest;
using Kestovar::Testing::GLDrawRecorder;

namespace
{

const Rgba kDirt{150, 90, 30, 255};
// This colour is constexpr because the band test adds to its channels inside a braced initializer,
// where a narrowing conversion is allowed only for constant expressions.
constexpr Rgba kTile{30, 40, 200, 255};
const Rgba kRoom{200, 0, 200, 255};
const Rgba kSpark{250, 250, 0, 255};
const Rgba kBody{0, 200, 0, 255};
const Rgba kBack{100, 0, 0, 255};
const Rgba kFront{0, 0, 100, 255};
// The result of the fluid drawing with white colour and murk textures, not the colour of a
// texture. A change to how water is shaded changes this value.
const Rgba kWaterPixel{40, 252, 255, 255};

// Points of the scene: soil fills the rows from 20 down (y below -4).
const Vector2 kSoil(-6.0f, -10.0f);
const Vector2 kOpen(6.0f, 9.0f);
// The centre of cell (9, 15), where loadScene puts its water: with cells of 0.8 and the level's
// top left at (-8, 12), x is -8 + 9.5 x 0.8 and y is 12 - 15.5 x 0.8, both -0.4.
const Vector2 kWaterInAir(-0.4f, -0.4f);
const Vector2 kWaterInSoil(-4.0f, -8.0f);
const Vector2 kSparkOnSoil(4.0f, -8.0f);
const Vector2 kSparkInAir(-5.0f, 8.0f);
// The room is 4 x 4 around (5, -4), so it covers y from -6 to -2. This point and the next lie on
// either side of the soil's top at -4.
const Vector2 kRoomInAir(5.0f, -2.5f);
const Vector2 kRoomInSoil(5.0f, -5.5f);
const Vector2 kBodyOnSoil(0.0f, -9.0f);
// Back and front points lie 2 to the left and right of a body point, the same offsets QuadObject
// uses for its quads.
const Vector2 kBackOnSoil(-2.0f, -9.0f);
const Vector2 kFrontOnSoil(2.0f, -9.0f);
const Vector2 kBodyInAir(0.0f, 6.0f);
const Vector2 kBackInAir(-2.0f, 6.0f);

// An object whose three passes each draw one quad: its back part, its body
// and its front part, side by side.
class QuadObject : public InteractiveObject
{
public:
    using InteractiveObject::draw;

    QuadObject(SharedPtr<Texture> back, SharedPtr<Texture> body, SharedPtr<Texture> front, const Vector2& position)
        : mBack(back), mBody(body), mFront(front), mAt(position)
    {
    }
    // The quads are 2 wide and 2 apart, so the passes of one object never cover each other and a
    // pixel tells which pass drew it.
    void drawBackground(Kestovar::SpriteBatch* batch, bool, float) override { quad(batch, mBack, -2.0f); }
    void draw(Kestovar::SpriteBatch* batch, bool, float) override { quad(batch, mBody, 0.0f); }
    void drawForeground(Kestovar::SpriteBatch* batch, bool, float) override { quad(batch, mFront, 2.0f); }

private:
    void quad(Kestovar::SpriteBatch* batch, const SharedPtr<Texture>& texture, float dx)
    {
        // White with multiply blending leaves the texture's colour as it is, so the pixels read
        // back can be compared with the solid colours.
        batch->drawQuad(texture, mAt + Vector2(dx, 0.0f), 0.0f, Vector2(2.0f, 2.0f), Color::White,
                        Kestovar::VertexColorBlendMultiply);
    }

    SharedPtr<Texture> mBack, mBody, mFront;
    Vector2 mAt;
};

class WorldDrawingTest : public WorldDrawFixture
{
protected:
    static constexpr int kCharacterId = 4711;

    void TearDown() override
    {
        // The world points to the actor, so it goes first. The character manager is a singleton
        // that would otherwise keep the actor for the next test. After the mask test the actor is
        // already gone, as its loop removes it each round.
        mWorld.reset();
        Kestovar::CharacterManager::getInstancePtr()->removeSkeletonActorWithID(kCharacterId);
        WorldDrawFixture::TearDown();
    }

    // Soil in the lower third, one water particle in the air and one in the
    // soil, two sparks, the room straddling the soil's top, one object.
    void loadScene(bool room = true)
    {
        std::string map = emptyMap({{{9, 15}, 'w'}});
        for (size_t row = 20; row < 30; ++row)
        {
            // A row takes 21 characters, 20 cells and a line break, so row 20 starts at character
            // 420 and the break is kept. The soil's top is then at y = 12 - 20 x 0.8 = -4.
            map.replace(row * 21, 20, std::string(20, '#'));
        }
        loadLevel(map);
        // A fatal assertion in a helper only returns from that helper, so this check follows
        // loadLevel, and callers of loadScene need the same check before they use the world.
        ASSERT_FALSE(HasFatalFailure());
        const SharedPtr<Texture> white = mTextures.solid({255, 255, 255, 255});
        for (Fluid& fluid : fluids().mFluids)
        {
            fluid.mDescription.mColorTexture = white;
            fluid.mDescription.mMurkTexture = white;
        }
        for (int m = 0; m < 4; ++m)
        {
            // All four materials get one colour, so the expected terrain pixel does not depend on
            // which entry the soil uses.
            mWorld->mMaterialTextures.push_back(mTextures.solid(kDirt));
        }
        Kestovar::FluidParticleSet& water = *fluids().mFluids[FT_WATER].mParticles;
        // The map has a single water cell, so its particle is the first one. Both water particles
        // are enlarged so that the sample points lie well inside them.
        water.mParticles[0].size = Vector2(3.0f, 3.0f);
        const int slot = fluids().addParticle(FT_WATER, 1.0f, kWaterInSoil, 20.0f);
        water.mParticles[size_t(slot)].size = Vector2(3.0f, 3.0f);

        mWorld->mBackgroundTile = mTextures.solid(kTile);
        // Only the first of the slots holds a texture, and the sparks show its colour.
        mWorld->mEffectTextures.assign(60, SharedPtr<Texture>());
        mWorld->mEffectTextures[0] = mTextures.solid(kSpark);
        for (const Vector2& at : {kSparkOnSoil, kSparkInAir})
        {
            int index = -1;
            mWorld->mEffectParticles->addParticle(1.0f, at, 0.0f, Vector2(2.0f, 2.0f), index);
        }

        // The room is drawn only while the world has a character, so the scene needs one even
        // though no pixel of it is checked.
        mWorld->mCharacter = Kestovar::CharacterManager::getInstancePtr()->createSkeletonActorWithID(kCharacterId);
        mWorld->mRoomTexture = mTextures.solid(kRoom);
        mWorld->mRoomOverlayTexture = SharedPtr<Texture>();
        mWorld->mRoomSize = Vector2(4.0f, -4.0f);
        // Without this the position stays at (-1, -1), which means that the level has no room.
        if (room)
        {
            mWorld->mRoomPosition = Vector2(5.0f, -4.0f);
        }
        for (const Vector2& at : {kBodyOnSoil, kBodyInAir})
        {
            mWorld->mObjects.push_back(
                new QuadObject(mTextures.solid(kBack), mTextures.solid(kBody), mTextures.solid(kFront), at));
        }
    }
};

TEST_F(WorldDrawingTest, EachMaskBitDrawsItsGroupsInDepthOrder)
{
    const Vector2 points[] = {kSoil,      kOpen,       kWaterInAir, kWaterInSoil, kSparkOnSoil, kSparkInAir,
                              kRoomInAir, kRoomInSoil, kBodyOnSoil, kBackOnSoil,  kFrontOnSoil, kBackInAir};
    struct Case
    {
        int mask;
        Rgba expected[12]; // in the order of the points
    };
    const Rgba c = kClear;
    const Rgba w = kWaterPixel;
    // Bodies show only when the object and background bits are both set; the object bit alone
    // draws just back and front parts. The sparks belong to the background bit, yet lie over the
    // soil. With all bits set, soil hides the water, the room and the back parts behind it, while
    // sparks, bodies and front parts stay visible.
    const Case cases[] = {
        {World::DRAW_TERRAIN, {kDirt, c, c, kDirt, kDirt, c, c, kDirt, kDirt, kDirt, kDirt, c}},
        {World::DRAW_FLUIDS, {c, c, w, w, c, c, c, c, c, c, c, c}},
        {World::DRAW_OBJECTS, {c, c, c, c, c, c, c, c, c, kBack, kFront, kBack}},
        {World::DRAW_BACKGROUND,
         {kTile, kTile, kTile, kTile, kSpark, kSpark, kTile, kTile, kTile, kTile, kTile, kTile}},
        {World::DRAW_ROOM, {c, c, c, c, c, c, kRoom, kRoom, c, c, c, c}},
        {World::DRAW_OBJECTS | World::DRAW_BACKGROUND,
         {kTile, kTile, kTile, kTile, kSpark, kSpark, kTile, kTile, kBody, kBack, kFront, kBack}},
        {World::DRAW_ALL, {kDirt, kTile, w, kDirt, kSpark, kSpark, kRoom, kDirt, kBody, kDirt, kFront, kBack}},
    };
    // Both memory classes must give the same pixels. The class is set before the scene is loaded,
    // so the world is built under it.
    for (int memoryClass : {64, 512})
    {
        setMemoryClass(memoryClass);
        loadScene();
        ASSERT_FALSE(HasFatalFailure());
        for (const Case& k : cases)
        {
            SCOPED_TRACE(::testing::Message() << "class " << memoryClass << " mask " << k.mask);
            // The fluid target keeps fading trails from one frame to the next, so what is read
            // back can depend on the number of frames drawn.
            const PixelImage image = frames(2, k.mask);
            for (size_t i = 0; i < std::size(points); ++i)
            {
                const Rgba pixel = at(image, points[i]);
                EXPECT_TRUE(near(pixel, k.expected[i], 2)) << "point " << i << ": " << pixel;
            }
        }
        // The next round creates an actor with the same id, so the old world and its actor have to
        // go first, in the same order as in TearDown.
        mWorld.reset();
        Kestovar::CharacterManager::getInstancePtr()->removeSkeletonActorWithID(kCharacterId);
    }
}

TEST_F(WorldDrawingTest, NoRoomIsDrawnWithoutRoomCellsOrWithoutACharacter)
{
    loadScene(false);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(mWorld->mRoomPosition, Vector2(-1.0f, -1.0f));
    EXPECT_EQ(at(frames(1, World::DRAW_ROOM), kRoomInAir), kClear);

    // Setting the position alone makes the room appear, which shows that the missing position was
    // what kept it away. Clearing the character then hides it again.
    mWorld->mRoomPosition = Vector2(5.0f, -4.0f);
    EXPECT_EQ(at(frames(1, World::DRAW_ROOM), kRoomInAir), kRoom);
    mWorld->mCharacter = nullptr;
    EXPECT_EQ(at(frames(1, World::DRAW_ROOM), kRoomInAir), kClear);
}

TEST_F(WorldDrawingTest, AfterALostContextTheTerrainAndTheFluidsDrawAgain)
{
    loadScene(false);
    ASSERT_FALSE(HasFatalFailure());
    // Only these groups are drawn, because the test renews only their textures after the context
    // is lost.
    const int mask = World::DRAW_TERRAIN | World::DRAW_FLUIDS;
    const PixelImage before = frames(2, mask);
    // Without a correct picture beforehand, the comparison after the loss would prove nothing.
    ASSERT_TRUE(near(at(before, kSoil), kDirt, 2)) << at(before, kSoil);
    ASSERT_TRUE(near(at(before, kWaterInAir), kWaterPixel, 2)) << at(before, kWaterInAir);

    // Every GL object goes with the old context; the new one holds nothing
    // yet, so forgetting the test's textures deletes nothing of it.
    ASSERT_TRUE(recreateContext(kWidth, kHeight));
    // State remembered from the old context does not hold for the new one, so it is reset before
    // anything is uploaded.
    GraphicsGL::resetState();
    mTextures.clear();
    mWorld->recreateGraphicsContext();
    const SharedPtr<Texture> white = mTextures.solid({255, 255, 255, 255});
    for (Fluid& fluid : fluids().mFluids)
    {
        fluid.mDescription.mColorTexture = white;
        fluid.mDescription.mMurkTexture = white;
    }
    for (SharedPtr<Texture>& texture : mWorld->mMaterialTextures)
    {
        // Replaced in place rather than appended, so the list keeps its length and each material
        // its index.
        texture = mTextures.solid(kDirt);
    }

    const PixelImage after = frames(2, mask);
    EXPECT_TRUE(near(at(after, kSoil), kDirt, 2)) << at(after, kSoil);
    EXPECT_TRUE(near(at(after, kWaterInAir), kWaterPixel, 2)) << at(after, kWaterInAir);
    EXPECT_EQ(at(after, kOpen), kClear);
}

TEST_F(WorldDrawingTest, TheBackgroundTileFollowsTheCameraAtSevenTenthsAndTheBandDrifts)
{
    loadScene();
    ASSERT_FALSE(HasFatalFailure());
    const float k = mWorld->mBackgroundTileScale;
    // With a scale of zero the window checks below would hold for a tile that never moves.
    ASSERT_GT(k, 0.0f);
    // Four white texels in one row, 4 bytes each. Stretched to the level's width of 16, the
    // texture is 4 high, so the band of twice that height runs from y = 12 down to 4.
    mWorld->mStorylineTileTexture = mTextures.make(4, 1, std::vector<uint8_t>(16, 255));
    mWorld->mElapsedTime = 10.0f;

    // The second camera tells the two layers apart: the tile's window centre moves to (0.5 - 1.4k,
    // 0.5 + 2.1k), while the band's expected numbers stay the same.
    for (const Vector2& camera : {Vector2(0.0f, 0.0f), Vector2(2.0f, -3.0f)})
    {
        SCOPED_TRACE(camera.x);
        const Vector2 size(16.0f, 24.0f);
        clearFrame();
        setCamera();
        GLDrawRecorder::start();
        mBatch.start(Kestovar::SpriteBatch::BATCH_MODE_OPTIMAL_LAYERED);
        mWorld->draw(&mBatch, camera, size, World::DRAW_BACKGROUND);
        // The batch collects quads until it is flushed, so the flush has to come before the
        // recorder stops.
        mBatch.flush();
        GLDrawRecorder::stop();
        const auto& draws = GLDrawRecorder::draws();
        // The tile and the band are the first two draws, in that order; the sparks of the same
        // group may follow.
        ASSERT_GE(draws.size(), 2u);

        // The tile: a quad over the camera rectangle whose texture window,
        // (1, 1) texture units per 1 / k world units, moves 0.7 as far.
        const auto& tile = draws[0].vertices;
        ASSERT_EQ(tile.size(), 6u);
        float minU = 1e9f, maxU = -1e9f, minV = 1e9f, maxV = -1e9f, minX = 1e9f, maxY = -1e9f;
        for (const auto& v : tile)
        {
            minU = std::min(minU, v.u);
            maxU = std::max(maxU, v.u);
            minV = std::min(minV, v.v);
            maxV = std::max(maxV, v.v);
            minX = std::min(minX, v.x);
            maxY = std::max(maxY, v.y);
        }
        EXPECT_NEAR(minX, camera.x - size.x / 2, 1e-4f);
        EXPECT_NEAR(maxY, camera.y + size.y / 2, 1e-4f);
        EXPECT_NEAR(maxU - minU, k * size.x, 1e-5f);
        EXPECT_NEAR(maxV - minV, k * size.y, 1e-5f);
        EXPECT_NEAR((minU + maxU) / 2, 0.5f - 0.7f * k * camera.x, 1e-5f);
        EXPECT_NEAR((minV + maxV) / 2, 0.5f - 0.7f * k * camera.y, 1e-5f);
        EXPECT_EQ(draws[0].blendSource, GL_ONE);
        EXPECT_EQ(draws[0].blendDestination, GL_ONE_MINUS_SRC_ALPHA);

        // The band: the level's width, twice its texture's height at that
        // width, along the top; shifted by 0.0035 per second; added.
        const auto& band = draws[1].vertices;
        ASSERT_EQ(band.size(), 6u);
        float bandMinY = 1e9f, bandMaxY = -1e9f, bandMinU = 1e9f;
        for (const auto& v : band)
        {
            bandMinY = std::min(bandMinY, v.y);
            bandMaxY = std::max(bandMaxY, v.y);
            bandMinU = std::min(bandMinU, v.u);
        }
        EXPECT_NEAR(bandMaxY, 12.0f, 1e-4f);
        EXPECT_NEAR(bandMinY, 12.0f - 2.0f * 4.0f, 1e-4f);
        // Ten seconds of elapsed time at 0.0035 per second.
        EXPECT_NEAR(bandMinU, -0.035f, 1e-5f);
        EXPECT_EQ(draws[1].blendSource, GL_ONE);
        EXPECT_EQ(draws[1].blendDestination, GL_ONE);
    }

    // On screen the band adds 96 of 255 to the tile's colour.
    const PixelImage image = frames(1, World::DRAW_BACKGROUND);
    // The red and green sums are 126 and 136; blue would be 200 + 96 = 296 and stops at 255.
    const Rgba banded{kTile.r + 96, kTile.g + 96, 255, 255};
    EXPECT_TRUE(near(at(image, Vector2(0.0f, 10.0f)), banded, 1)) << at(image, Vector2(0.0f, 10.0f));
    EXPECT_EQ(at(image, Vector2(0.0f, 0.0f)), kTile);
    mWorld->mStorylineTileTexture = SharedPtr<Texture>();
    EXPECT_EQ(at(frames(1, World::DRAW_BACKGROUND), Vector2(0.0f, 10.0f)), kTile);
}

TEST_F(WorldDrawingTest, TheHeatHazeGoesIntoTheFluidTargetsPasses)
{
    const char* const hazePath = "/Textures/coal_haze.png";
    // The file has to be in place before the scene is loaded. It is a 4 x 4 image with four bytes
    // of 255 per pixel.
    mLevels.addFile(hazePath, Kestovar::Testing::encodePNG(std::vector<uint8_t>(4 * 4 * 4, 255), 4, 4));
    loadScene();
    ASSERT_FALSE(HasFatalFailure());
    // A haze particle away from the water: the colour pass writes white into
    // the fluid target's colour only, the alpha pass (10, 10, 10, 10) into its
    // alpha only, which then fades with the trails.
    int index = -1;
    mWorld->mRefractionParticles->addParticle(1.0f, kOpen, 0.0f, Vector2(2.0f, 2.0f), index);
    const FluidsRenderer* r = nullptr;
    int alphas[3] = {};
    for (int& alpha : alphas)
    {
        frames(1, World::DRAW_FLUIDS);
        r = fluids().mRenderer.get();
        GraphicsGL::bindFramebuffer(int32_t(r->mFluidFramebuffer));
        const Vector2 c = cameraCentre();
        const Vector2 s = cameraSize();
        // World position to texel, as a share of the view: in a 16 x 24 view around the origin,
        // (6, 9) lies at 14/16 and 21/24, so 0.875 along both axes. Rows count from the bottom as
        // in GL, so y is not flipped.
        const int x = int((kOpen.x - (c.x - s.x / 2)) / s.x * float(r->mFluidTargetSize[0]));
        const int y = int((kOpen.y - (c.y - s.y / 2)) / s.y * float(r->mFluidTargetSize[1]));
        const Rgba texel = Kestovar::Testing::readPixels(x, y, 1, 1).at(0, 0);
        // Back to the default framebuffer, so the next frame does not start with the fluid target
        // bound.
        GraphicsGL::bindFramebuffer(0);
        EXPECT_EQ(texel.r, 255);
        EXPECT_EQ(texel.g, 255);
        alpha = texel.a;
    }
    // The texture manager outlives the test and would hand this white image to a later test that
    // asks for the same path.
    Kestovar::TextureManager::getManager()->clearTexture(hazePath);
    // 10, then 10 + 10 x (220/255) x (245/255), ...
    EXPECT_NEAR(alphas[0], 10, 1);
    EXPECT_NEAR(alphas[1], 18, 1);
    // The third frame adds 10 to 18.3 x 0.829, which gives about 25. Rounding in each frame adds
    // up, hence the wider tolerance.
    EXPECT_NEAR(alphas[2], 25, 2);
}

} // namespace

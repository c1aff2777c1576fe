// Whole frames of a busy sibling level drawn headless into 640 x 960 pixels,
// as bench_world_drawing draws the main game's: the world with every flag,
// finished with glFinish so that the time includes the GL work (wall-clock
// time). The level is tests/fixtures/Levels/Zorrit/every_material_90x120.txt
// (every material, with steam, water and hot, cold and neutral ooze seeds),
// its fluids settled for a second; the textures are one-texel test textures.
// One run per memory class of the device table (64, 128, 512) and per screen
// size in points (320 x 480 at scale 2, 640 x 960 at scale 1). Counters:
// frames per second and milliseconds per frame. Goal: at least 0.75 x
// bench_world_drawing's frame rate for the same class on the same machine.
//
// BM_BusyLevelFrameWholeUploads repeats the 512 runs with every fluid pass
// uploading the whole vertex copy instead of the slice just filled.

#include "Fluids/FluidsRenderer.h"
#include "Progress/GameSettings.h"
#include "World/World.h"
#include "ZorritTextMap.h"
#include "support/engine/MemoryFileHandler.h"
#include "support/host/PngWriter.h"

#include "Graphics/GUI/ScreenCoord.h"
#include "Graphics/GraphicsGL.h"
#include "Graphics/SpriteBatch.h"
#include "Graphics/Textures/Texture.h"
#include "HeadlessGLContext.h"
#include "Utilities/Logger.h"
#include "Utilities/PlatformManager.h"

#include "support/engine/BenchmarkFrames.h"

#include <benchmark/benchmark.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using namespace Kestovar;

namespace
{

constexpr int kWidth = 640;
constexpr int kHeight = 960;
constexpr const char* kLevel = "/Zorrit/Levels/every_material.png";

bool addLevel(Testing::MemoryFileHandler& files)
{
    std::ifstream in(std::string(KESTOVAR_FIXTURES_DIR) + "/Levels/Zorrit/every_material_90x120.txt");
    std::stringstream text;
    text << in.rdbuf();
    Zorrit::LevelTextMap::Image image;
    std::string error;
    if (!in || !Zorrit::LevelTextMap::parse(text.str(), image, error))
    {
        return false;
    }
    files.setFile(kLevel, Testing::encodePNG(image.rgba, image.width, image.height));
    files.setFile("/Zorrit/Levels/every_material.xml", "<Objects/>");
    return true;
}

class DoneCounter : public Callback
{
public:
    void invoke(void* data) override { mSuccess = static_cast<Zorrit::World::LevelLoadedParameters*>(data)->mSuccess; }
    bool mSuccess = false;
};

// One-texel textures, deleted with the holder.
class Textures
{
public:
    ~Textures()
    {
        for (GLuint name : mNames)
        {
            glDeleteTextures(1, &name);
            GraphicsGL::forgetTexture(name);
        }
    }
    SharedPtr<Texture> solid(uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255)
    {
        GLuint name = 0;
        glGenTextures(1, &name);
        mNames.push_back(name);
        GraphicsGL::bindTexture(name);
        const uint8_t texel[4] = {r, g, b, a};
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, texel);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        SharedPtr<Texture> texture(new Texture("bench", TextureTypeTexture2D));
        texture->name_ = name;
        texture->width_ = 1;
        texture->height_ = 1;
        texture->maxU_ = 1.0f;
        texture->maxV_ = 1.0f;
        return texture;
    }

private:
    std::vector<GLuint> mNames;
};

void busyLevelFrames(benchmark::State& state, bool wholeUploads)
{
    const int memoryClass = int(state.range(0));
    const int scale = int(state.range(1));
    Logger::mMinimalSeverityToLog = Logger::Fatal;
    std::unique_ptr<Host::GLContext> context = Testing::benchmarkContext(state, kWidth, kHeight);
    if (!context)
    {
        return;
    }
    ScreenCoord::setScreen(Vector2(kWidth / scale, kHeight / scale), Vector2(0, 0));
    PlatformManager::getInstancePtr()->setMemoryTier(memoryClass);
    // Devices of 128 MB and less run at 30 frames per second.
    Zorrit::GameSettings::TargetFramerate = memoryClass <= 128 ? 0 : 1;
    Zorrit::FluidsRenderer::sUploadWholeBuffer = wholeUploads;

    Testing::MemoryFileHandler files(5);
    if (!addLevel(files))
    {
        state.SkipWithError("the level fixture could not be read");
        return;
    }
    Textures textures;
    auto world = std::make_unique<Zorrit::World>(0.8f, 90);
    auto* done = new DoneCounter();
    SharedPtr<Callback> callback(done);
    world->loadLevel(kLevel, callback);
    if (!done->mSuccess)
    {
        state.SkipWithError("the busy level did not load");
        return;
    }
    const SharedPtr<Texture> white = textures.solid(255, 255, 255);
    world->mMaterialTextures = {textures.solid(150, 110, 60), textures.solid(110, 110, 120),
                                textures.solid(190, 225, 245)};
    world->mOutlineTextures = {SharedPtr<Texture>(), textures.solid(90, 60, 30), textures.solid(60, 60, 66),
                               textures.solid(175, 228, 248)};
    world->mBackgroundTexture = textures.solid(40, 34, 40);
    world->mWaterBackgroundTexture = textures.solid(100, 90, 100);
    for (Zorrit::FluidInfo& fluid : world->mFluids->mFluids)
    {
        fluid.mDescription.texture = white;
    }
    for (int i = 0; i < 60; ++i)
    {
        world->preUpdate(1.0f / 60.0f);
        world->update(1.0f / 60.0f);
        world->postUpdate(1.0f / 60.0f);
    }
    int particles = 0;
    for (const Zorrit::FluidInfo& fluid : world->mFluids->mFluids)
    {
        particles += fluid.mParticles->mLiveCount;
    }

    const Zorrit::Grid& grid = *world->mGrid;
    const Vector2 centre(grid.mOrigin.x + grid.mWidth / 2.0f, grid.mOrigin.y + grid.mHeight / 2.0f);
    const Vector2 size(grid.mWidth, -grid.mHeight);
    SpriteBatch batch;
    const auto frame = [&] {
        GraphicsGL::setViewport(0, 0, kWidth, kHeight);
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        SpriteBatch::setCameraProjectionMatrix(centre, size);
        glTranslatef(0.0f, 0.0f, -0.11f);
        batch.start(SpriteBatch::BATCH_MODE_OPTIMAL_LAYERED);
        world->draw(&batch, centre, size, Zorrit::World::DRAW_ALL);
        batch.flush();
        glFinish();
    };
    Testing::timeFrames(state, frame);
    state.counters["particles"] = particles;
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    // Frames per millisecond, inverted: milliseconds per frame.
    state.counters["ms_per_frame"] = Testing::msPerFrame(state);
    world.reset(); // its GL objects belong to this context
    Zorrit::FluidsRenderer::sUploadWholeBuffer = false;
}

void BM_BusyLevelFrame(benchmark::State& state)
{
    busyLevelFrames(state, false);
}

void BM_BusyLevelFrameWholeUploads(benchmark::State& state)
{
    busyLevelFrames(state, true);
}

} // namespace

BENCHMARK(BM_BusyLevelFrame)
    ->ArgNames({"memory_class", "points_scale"})
    ->ArgsProduct({{64, 128, 512}, {2, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_BusyLevelFrameWholeUploads)
    ->ArgNames({"memory_class", "points_scale"})
    ->ArgsProduct({{512}, {2, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

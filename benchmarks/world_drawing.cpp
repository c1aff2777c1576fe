// Whole frames of a busy level drawn headless into 640 x 960 pixels, as the
// play screen draws them: the fluids' off-screen pass (above memory class
// 64), then the world with every layer, finished with glFinish so that the
// time includes the GL work (wall-clock time: the GL driver draws on threads
// of its own). Five pools of about 380 particles (settled for a second) in
// chambers of rock and soil with coal and algae pockets, the background and
// the content folder's textures. One run
// per memory class of the device table (64, 128, 512) and per screen size in
// points: 320 x 480 at scale 2 (the high-resolution phone, whose fluid
// targets are sized in points) and 640 x 960 at scale 1 (targets twice as
// wide and tall). Counters: frames per second and milliseconds per frame.

#include "support/game/LevelFolder.h"
#include "support/game/WorldScenes.h"

#include "Graphics/GUI/ScreenCoord.h"
#include "Graphics/GraphicsGL.h"
#include "Graphics/SpriteBatch.h"
#include "HeadlessGLContext.h"
#include "Progress/GameSettings.h"
#include "Utilities/Logger.h"
#include "Utilities/PlatformManager.h"

#include "support/engine/BenchmarkFrames.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

using namespace Kestovar;

namespace
{

constexpr int kWidth = 640;
constexpr int kHeight = 960;

void BM_BusyLevelFrame(benchmark::State& state)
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
    Ondrel::GameSettings::TargetFramerate = memoryClass <= 128 ? 0 : 1;
    Kestovar::Testing::useContentTextures();

    Kestovar::Testing::LevelFolder levels;
    std::unique_ptr<Ondrel::World> world = Kestovar::Testing::makeBusyWorld(levels);
    if (!world)
    {
        state.SkipWithError("the busy level did not load");
        return;
    }
    Ondrel::Fluids& fluids = *world->mFluids;
    for (int i = 0; i < 60; ++i)
    {
        fluids.update(1.0f / 60.0f);
        fluids.updatePerFrame();
    }
    int particles = 0;
    for (const Ondrel::Fluid& fluid : fluids.mFluids)
    {
        particles += fluid.mParticles->mLiveCount;
    }

    const Vector2 centre = world->mLevelBounds.getCenter();
    const Vector2 size = world->mLevelBounds.mMax - world->mLevelBounds.mMin;
    SpriteBatch batch;
    const auto frame = [&] {
        GraphicsGL::setViewport(0, 0, kWidth, kHeight);
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrthof(centre.x - size.x / 2, centre.x + size.x / 2, centre.y - size.y / 2, centre.y + size.y / 2, 0.05f,
                 5.0f);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glTranslatef(0.0f, 0.0f, -0.11f);
        if (memoryClass > 64)
        {
            fluids.renderOffscreenTargets(&batch, centre, size);
        }
        batch.start(SpriteBatch::BATCH_MODE_OPTIMAL_LAYERED);
        world->draw(&batch, centre, size, Ondrel::World::DRAW_ALL);
        batch.flush();
        glFinish();
    };
    Testing::timeFrames(state, frame);
    state.counters["particles"] = particles;
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    // Frames per millisecond, inverted: milliseconds per frame.
    state.counters["ms_per_frame"] = Testing::msPerFrame(state);
    world.reset(); // its GL objects belong to this context
}

} // namespace

BENCHMARK(BM_BusyLevelFrame)
    ->ArgNames({"memory_class", "points_scale"})
    ->ArgsProduct({{64, 128, 512}, {2, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

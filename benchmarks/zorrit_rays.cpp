// The temperature rays' work in one frame of a sibling level: four active
// cold beams, each reflected 12 times between a pair of facing mirrors, in
// a level holding 1,200 fluid particles (400 steam, 400 water, 400 black
// ooze, each in its own rock box away from the beams, so that every beam
// searches every particle and none fires).
//
// - BM_ZorritRays: after one world step (the objects' world shapes built),
//   each frame times the rays' own update (trace, particle search, effects)
//   and the crossing test. The fluids stand still meanwhile: the rays' work
//   does not depend on where the particles are, only on how many there are
//   and that none of them is in a beam. Reports `us_per_frame`; the goal is
//   under 1 ms on one core. The run is refused when a beam does not show
//   its 12 reflections or a ray switched off.

#include "Interactive/TemperatureRay.h"
#include "World/World.h"
#include "ZorritTextMap.h"
#include "support/engine/MemoryFileHandler.h"
#include "support/host/PngWriter.h"

#include "Utilities/Logger.h"
#include "Utilities/Random.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace
{

using Clock = std::chrono::steady_clock;
using Kestovar::Vector2;
using namespace Zorrit;
using ZC::PhysicsUpdateRate;

constexpr int kWidth = 100;
constexpr int kHeight = 80;
constexpr int kRays = 4;
constexpr int kTimedFrames = 300;

// Three closed rock boxes on the right, one per fluid, with walls three
// cells thick.
std::string rayMap()
{
    std::string map;
    for (int y = 0; y < kHeight; ++y)
    {
        for (int x = 0; x < kWidth; ++x)
        {
            const int boxRow = y % 26;
            const bool wall = x >= 50 && y < 78 && (x < 53 || x > 96 || boxRow < 3 || boxRow > 22);
            map += wall ? 'R' : '.';
        }
        map += '\n';
    }
    return map;
}

std::string element(const std::string& name, int column, int row, const std::string& properties)
{
    return "<Object name=\"" + name + "\"><GridLocation value=\"" + std::to_string(column) + "," + std::to_string(row) +
           "\"/><Properties>" + properties + "</Properties></Object>";
}

std::string property(const std::string& key, const std::string& value)
{
    return "<Property name=\"" + key + "\" value=\"" + value + "\"/>";
}

// Per corridor k: a mirror above (its bottom edge reflects), a mirror below
// (its top edge reflects) and a cold ray between them shooting up at 80
// degrees.
std::string rayObjects()
{
    std::string out = "<Objects>";
    for (int k = 0; k < kRays; ++k)
    {
        const int top = 2 + 19 * k;
        const std::string mirror = property("Type", "mirror") + property("Filename", "/Zorrit/Objects/bench_mirror.hs");
        out += element("top" + std::to_string(k), 24, top, mirror + property("MirrorStartPoint", "3"));
        out += element("bottom" + std::to_string(k), 24, top + 16, mirror + property("MirrorStartPoint", "1"));
        out += element("ray" + std::to_string(k), 6, top + 8,
                       property("Type", "temperatureray") + property("Filename", "/Zorrit/Objects/bench_ray.hs") +
                           property("TemperatureType", "cold") + property("RayAngle", "80") +
                           property("RayStartOffset", "0 0"));
    }
    return out + "</Objects>";
}

bool addLevel(Kestovar::Testing::MemoryFileHandler& files)
{
    LevelTextMap::Image image;
    std::string error;
    if (!LevelTextMap::parse(rayMap(), image, error))
    {
        return false;
    }
    files.setFile("/Zorrit/Levels/rays.png", Kestovar::Testing::encodePNG(image.rgba, image.width, image.height));
    files.setFile("/Zorrit/Levels/rays.xml", rayObjects());
    files.setFile("/Zorrit/Objects/bench_mirror.hs",
                  "<InteractiveObject><Shapes><Shape><Point pos=\"-20 -0.5\"/><Point pos=\"-20 0.5\"/>"
                  "<Point pos=\"20 0.5\"/><Point pos=\"20 -0.5\"/></Shape></Shapes></InteractiveObject>");
    files.setFile("/Zorrit/Objects/bench_ray.hs",
                  "<InteractiveObject><Shapes><Shape><Point pos=\"-0.4 -0.4\"/><Point pos=\"-0.4 0.4\"/>"
                  "<Point pos=\"0.4 0.4\"/><Point pos=\"0.4 -0.4\"/></Shape></Shapes></InteractiveObject>");
    return true;
}

class DoneFlag : public Kestovar::Callback
{
public:
    void invoke(void* data) override { mSuccess = static_cast<World::LevelLoadedParameters*>(data)->mSuccess; }
    bool mSuccess = false;
};

std::unique_ptr<World> load()
{
    Kestovar::Random::global().setSeed(7);
    auto world = std::make_unique<World>(0.8f, kWidth);
    auto* done = new DoneFlag();
    Kestovar::SharedPtr<Kestovar::Callback> callback(done);
    world->loadLevel("/Zorrit/Levels/rays.png", callback);
    if (!done->mSuccess)
    {
        return nullptr;
    }
    // 400 particles of each fluid, 40 a row a cell apart, in its box.
    const float cell = world->mGrid->mCellWidthAbs;
    for (int type = 0; type < ZC::NUM_FLUID_TYPES; ++type)
    {
        const Vector2 from = world->mGrid->getCellPos(GridCell{54, 26 * type + 21});
        for (int i = 0; i < ZC::NUM_PARTICLES; ++i)
        {
            world->mFluids->addParticle(type, 1.0f, from + Vector2(cell * float(i % 40), cell * float(i / 40)), 0.0f);
        }
    }
    return world;
}

std::vector<TemperatureRay*> raysOf(World& world)
{
    std::vector<TemperatureRay*> rays;
    for (InteractiveObject* object : world.mObjects)
    {
        if (object->mType == IOT_TEMPERATURE_RAY)
        {
            rays.push_back(static_cast<TemperatureRay*>(object));
        }
    }
    return rays;
}

int liveParticles(World& world)
{
    int live = 0;
    for (int type = 0; type < ZC::NUM_FLUID_TYPES; ++type)
    {
        for (const auto& p : world.mFluids->getParticlesForFluid(type)->mParticles)
        {
            live += p.alive ? 1 : 0;
        }
    }
    return live;
}

void BM_ZorritRays(benchmark::State& state)
{
    Kestovar::Logger::mMinimalSeverityToLog = Kestovar::Logger::Fatal;
    Kestovar::Testing::MemoryFileHandler files(5);
    if (!addLevel(files))
    {
        state.SkipWithError("the ray level does not parse");
        return;
    }
    long frames = 0;
    double total = 0.0;
    double particles = 0.0;
    for (auto _ : state)
    {
        auto world = load();
        if (!world)
        {
            state.SkipWithError("the ray level did not load");
            return;
        }
        const std::vector<TemperatureRay*> rays = raysOf(*world);
        if (rays.size() != size_t(kRays))
        {
            state.SkipWithError("the rays were not made");
            return;
        }
        world->preUpdate(PhysicsUpdateRate);
        world->update(PhysicsUpdateRate);
        world->postUpdate(PhysicsUpdateRate);
        double timed = 0.0;
        for (int f = 0; f < kTimedFrames; ++f)
        {
            const auto start = Clock::now();
            for (TemperatureRay* ray : rays)
            {
                ray->update(PhysicsUpdateRate);
            }
            world->_checkRayCrossings();
            timed += std::chrono::duration<double>(Clock::now() - start).count();
            particles += liveParticles(*world);
        }
        for (TemperatureRay* ray : rays)
        {
            if (!ray->mActive || ray->mRayPath.size() != 13u)
            {

                state.SkipWithError("a beam lost its 12 reflections or switched off");
                return;
            }
        }
        frames += kTimedFrames;
        total += timed;
        state.SetIterationTime(timed);
    }
    state.counters["us_per_frame"] = 1e6 * total / double(frames);
    state.counters["particles"] = particles / double(frames);
}
BENCHMARK(BM_ZorritRays)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);

} // namespace

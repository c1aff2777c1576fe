#pragma once

// A shipped level left to run, as both games' soak tests and the soak
// benchmark play it: loaded into a world of the play screen's size and
// stepped for a minute of game time, idle or with a finger digging strokes
// between random points, while every fluid particle is checked after every
// step. Each game gives its world through a small adapter (SoakWorld).

#include "Graphics/Particles/FluidParticle.h"
#include "IO/FileManager.h"
#include "Utilities/AABB.h"
#include "Utilities/Logger.h"
#include "Utilities/Random.h"
#include "Utilities/Vector2.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <time.h>
#include <vector>

namespace SoakTest
{

// How far outside its level a particle may be after a step and still count
// as in play: the level's longer side, beyond which the world removes it
// (GameKit::PlayLimits), and a cell more for what the step's collisions move
// it after that. Steam rests below the floor and water thrown up falls back
// over the top, or rises in a column from a spout that pours every particle
// on one line, until it is removed there.
inline float soakMargin(const Kestovar::AABB& level)
{
    return std::max(level.mMax.x - level.mMin.x, level.mMax.y - level.mMin.y) + 1.0f;
}

// One game's world, as the soak drives it.
struct SoakWorld
{
    Kestovar::AABB level;
    // One fixed step of the world with the frame around it (touches,
    // the step, the re-mesh).
    std::function<void()> step;
    std::function<void(int finger, const Kestovar::Vector2& at)> touchDown;
    std::function<void(int finger, const Kestovar::Vector2& at, const Kestovar::Vector2& from)> touchMoved;
    std::function<void(int finger, const Kestovar::Vector2& at)> touchUp;
    // Calls the visitor with the position and previous position of every
    // live fluid particle.
    std::function<void(const std::function<void(const Kestovar::Vector2&, const Kestovar::Vector2&)>&)> particles;
};

// A world with the calls both games' worlds answer: preUpdate, update and
// postUpdate with a step, handleTouchDown and handleTouchUp, mFluids with
// getParticlesForFluid. `moved(world, finger, at, from)` passes a finger's
// move on in the order the world takes it.
template <typename World, typename Moved>
SoakWorld soakWorldOf(World& world, const Kestovar::AABB& level, float step, int fluidTypes, Moved moved)
{
    SoakWorld soak;
    soak.level = level;
    soak.step = [&world, step] {
        world.preUpdate(step);
        world.update(step);
        world.postUpdate(step);
    };
    soak.touchDown = [&world](int finger, const Kestovar::Vector2& at) { world.handleTouchDown(finger, at); };
    soak.touchMoved = [&world, moved](int finger, const Kestovar::Vector2& at, const Kestovar::Vector2& from) {
        moved(world, finger, at, from);
    };
    soak.touchUp = [&world](int finger, const Kestovar::Vector2& at) { world.handleTouchUp(finger, at); };
    soak.particles = [&world, fluidTypes](const auto& visit) {
        for (int type = 0; type < fluidTypes; ++type)
        {
            for (const Kestovar::FluidParticle& p : world.mFluids->getParticlesForFluid(type)->mParticles)
            {
                if (p.alive)
                {
                    visit(p.position, p.previousPosition);
                }
            }
        }
    };
    return soak;
}

// The content folders served while it lives (the shipped one, and the
// build's when given), with only fatal lines logged.
class SoakContent
{
public:
    explicit SoakContent(const std::string& source, const std::string& built = std::string())
        : mSeverity(Kestovar::Logger::mMinimalSeverityToLog)
    {
        Kestovar::Logger::mMinimalSeverityToLog = Kestovar::Logger::Fatal;
        mContent.addBasePath(source, 0);
        if (!built.empty())
        {
            mContent.addBasePath(built, 1);
        }
        Kestovar::FileManager::getInstancePtr()->addFileHandler(60, &mContent);
    }
    ~SoakContent()
    {
        Kestovar::FileManager::getInstancePtr()->removeFileHandler(&mContent);
        Kestovar::Logger::mMinimalSeverityToLog = mSeverity;
    }
    SoakContent(const SoakContent&) = delete;
    SoakContent& operator=(const SoakContent&) = delete;

private:
    Kestovar::FileManager::FH_StandardFileSystem mContent;
    int mSeverity;
};

struct SoakResult
{
    int steps = 0;
    // The particles found not finite or out of the level by more than the
    // margin, summed over the steps, and the first one seen.
    long strays = 0;
    std::string firstStray;
    // The farthest any particle was outside the level (0: never outside).
    float farthestOut = 0.0f;
    // The most fluid particles live after a step.
    int mostParticles = 0;
    // Each step's processor time in seconds (this thread's, so that other
    // programs on the machine do not count), in order.
    std::vector<double> stepSeconds;
};

// Steps per second of game time: the play screen's world takes one 1/60 s
// step for each 1/60 s of game time.
constexpr int kStepsPerSecond = 60;

// Runs the world for `seconds` of game time. With `dig` a finger draws a
// stroke of 20 steps between two random points of the level every second
// (from the seeded `random`).
// This thread's processor time, in seconds.
inline double threadSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

inline SoakResult soak(SoakWorld& world, int seconds, bool dig, Kestovar::Random& random)
{
    SoakResult result;
    const float margin = soakMargin(world.level);
    const Kestovar::Vector2 size = world.level.mMax - world.level.mMin;
    Kestovar::Vector2 from;
    Kestovar::Vector2 to;
    Kestovar::Vector2 last;
    for (int step = 0; step < seconds * kStepsPerSecond; ++step)
    {
        const int inSecond = step % kStepsPerSecond;
        if (dig && inSecond == 0)
        {
            from = world.level.mMin + Kestovar::Vector2(size.x * random.fraction(), size.y * random.fraction());
            to = world.level.mMin + Kestovar::Vector2(size.x * random.fraction(), size.y * random.fraction());
            world.touchDown(1, from);
            last = from;
        }
        else if (dig && inSecond <= 20)
        {
            const Kestovar::Vector2 at = from + (to - from) * (float(inSecond) / 20.0f);
            world.touchMoved(1, at, last);
            last = at;
            if (inSecond == 20)
            {
                world.touchUp(1, at);
            }
        }
        const double start = threadSeconds();
        world.step();
        result.stepSeconds.push_back(threadSeconds() - start);
        ++result.steps;
        int live = 0;
        world.particles([&](const Kestovar::Vector2& p, const Kestovar::Vector2& previous) {
            ++live;
            const bool finite =
                std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(previous.x) && std::isfinite(previous.y);
            const float out = finite ? std::max({world.level.mMin.x - p.x, p.x - world.level.mMax.x,
                                                 world.level.mMin.y - p.y, p.y - world.level.mMax.y, 0.0f})
                                     : INFINITY;
            result.farthestOut = std::max(result.farthestOut, out);
            if (!finite || out > margin)
            {
                if (result.strays++ == 0)
                {
                    result.firstStray =
                        "step " + std::to_string(step) + ": (" + std::to_string(p.x) + ", " + std::to_string(p.y) + ")";
                }
            }
        });
        result.mostParticles = std::max(result.mostParticles, live);
    }
    return result;
}

// The median and the worst of a run's step times.
inline double medianOf(std::vector<double> values)
{
    if (values.empty())
    {
        return 0.0;
    }
    std::nth_element(values.begin(), values.begin() + long(values.size() / 2), values.end());
    return values[values.size() / 2];
}

// The digging strokes' seed.
constexpr uint64_t kDiggingSeed = 20240611;

// Every particle in play after every step: the soak's check. How long the
// steps take is the soak benchmark's (benchmarks/soak.cpp): a step that walks
// without bound shows there, and as a run that ends past its test's time.
inline void expectInPlay(const SoakResult& run)
{
    EXPECT_EQ(run.strays, 0) << "first " << run.firstStray << "; farthest out " << run.farthestOut;
}

// The soak's test of one level: loaded by `load(name, error)`, seen through
// `adapt(world)`, a minute idle and half a minute dug.
template <typename Load, typename Adapt>
void expectLevelStaysInPlay(const std::string& name, Load load, Adapt adapt)
{
    std::string error;
    auto world = load(name, error);
    ASSERT_NE(world, nullptr) << error;
    SoakWorld view = adapt(*world);
    Kestovar::Random digging(kDiggingSeed);
    for (const bool dig : {false, true})
    {
        SCOPED_TRACE(dig ? "dug" : "idle");
        expectInPlay(soak(view, dig ? 30 : 60, dig, digging));
    }
}

// The shipped levels of a game: every image of its levels folder, by name.
inline std::vector<std::string> levelsIn(const std::filesystem::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
    {
        if (entry.path().extension() == ".png")
        {
            names.push_back(entry.path().stem().string());
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace SoakTest

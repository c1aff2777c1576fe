#pragma once

// The main game's world for the soak (SoakRun.h): a shipped level loaded as
// the play screen loads it, and the world's steps, touches and particles.

#include "SoakRun.h"

#include "Fluids/Fluids.h"
#include "World/World.h"
#include "support/game/LevelFolder.h"

#include <memory>
#include <string>

namespace SoakTest
{

// "/Levels/<name>.png" in a world of the play screen's size; null (and the
// reason) when it does not load.
inline std::unique_ptr<Ondrel::World> loadOndrelLevel(const std::string& name, std::string& error)
{
    auto world = Kestovar::Testing::makeWorld(90);
    const Kestovar::Testing::LevelLoad load = Kestovar::Testing::loadLevel(*world, "/Levels/" + name + ".png");
    if (!load.mSuccess)
    {
        error = load.mError;
        return nullptr;
    }
    return world;
}

inline SoakWorld adapt(Ondrel::World& world)
{
    SoakWorld soak;
    soak.level = world.mLevelBounds;
    soak.step = [&world] {
        world.preUpdate(Ondrel::PhysicsUpdateRate);
        world.update(Ondrel::PhysicsUpdateRate);
        world.postUpdate(Ondrel::PhysicsUpdateRate);
    };
    soak.touchDown = [&world](int finger, const Kestovar::Vector2& at) { world.handleTouchDown(finger, at); };
    soak.touchMoved = [&world](int finger, const Kestovar::Vector2& at, const Kestovar::Vector2& from) {
        world.handleTouchMoved(finger, at, from);
    };
    soak.touchUp = [&world](int finger, const Kestovar::Vector2& at) { world.handleTouchUp(finger, at); };
    soak.particles = [&world](const auto& visit) {
        for (int type = 0; type < Ondrel::NUM_FLUID_TYPES; ++type)
        {
            const Kestovar::FluidParticleSet& set = *world.mFluids->getParticlesForFluid(type);
            for (const Kestovar::FluidParticle& p : set.mParticles)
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

} // namespace SoakTest

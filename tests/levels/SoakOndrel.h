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
    // Steam leaves over the top of the view, which the play screen keeps
    // at the level's top or above it.
    world->mCeilingHeight = world->mLevelBounds.mMax.y;
    return world;
}

inline SoakWorld adapt(Ondrel::World& world)
{
    return soakWorldOf(world, world.mLevelBounds, Ondrel::OndrelConstants::PhysicsUpdateRate,
                       Ondrel::OndrelConstants::NUM_FLUID_TYPES,
                       [](Ondrel::World& w, int finger, const Kestovar::Vector2& at, const Kestovar::Vector2& from) {
                           w.handleTouchMoved(finger, at, from);
                       });
}

} // namespace SoakTest

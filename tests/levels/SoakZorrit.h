#pragma once

// The sibling game's world for the soak (SoakRun.h): a shipped level loaded
// as the play screen loads it on a phone, and the world's steps, touches and
// particles.

#include "SoakRun.h"

#include "World/World.h"

#include "Containers/Callback.h"

#include <memory>
#include <string>

namespace SoakTest
{

class LoadAnswer : public Kestovar::Callback
{
public:
    void invoke(void* data) override
    {
        const auto* loaded = static_cast<Zorrit::World::LevelLoadedParameters*>(data);
        mAnswered = true;
        mSuccess = loaded->mSuccess && loaded->mError.empty();
        mError = loaded->mError;
    }
    bool mAnswered = false;
    bool mSuccess = false;
    std::string mError;
};

// "/Zorrit/Levels/<name>.png" in the play screen's world on a phone (80
// columns); null (and the reason) when it, or its objects, do not load.
inline std::unique_ptr<Zorrit::World> loadZorritLevel(const std::string& name, std::string& error)
{
    auto world = std::make_unique<Zorrit::World>(0.8f, 80);
    auto* answer = new LoadAnswer();
    const Kestovar::SharedPtr<Kestovar::Callback> callback(answer);
    world->loadLevel("/Zorrit/Levels/" + name + ".png", callback);
    if (!answer->mAnswered || !answer->mSuccess)
    {
        error = answer->mAnswered ? answer->mError : std::string("no answer");
        return nullptr;
    }
    // Steam leaves over the top of the view, which the play screen keeps
    // at the level's top or above it.
    world->mSteamCeiling = world->mWorldBounds.mMax.y;
    return world;
}

inline SoakWorld adapt(Zorrit::World& world)
{
    return soakWorldOf(world, world.mWorldBounds, Zorrit::ZC::PhysicsUpdateRate, Zorrit::ZC::NUM_FLUID_TYPES,
                       [](Zorrit::World& w, int finger, const Kestovar::Vector2& at, const Kestovar::Vector2& from) {
                           w.handleTouchMoved(finger, from, at);
                       });
}

} // namespace SoakTest

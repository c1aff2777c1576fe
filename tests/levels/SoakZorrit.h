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
    return world;
}

inline SoakWorld adapt(Zorrit::World& world)
{
    SoakWorld soak;
    soak.level = world.mWorldBounds;
    soak.step = [&world] {
        world.preUpdate(Zorrit::ZC::PhysicsUpdateRate);
        world.update(Zorrit::ZC::PhysicsUpdateRate);
        world.postUpdate(Zorrit::ZC::PhysicsUpdateRate);
    };
    soak.touchDown = [&world](int finger, const Kestovar::Vector2& at) { world.handleTouchDown(finger, at); };
    soak.touchMoved = [&world](int finger, const Kestovar::Vector2& at, const Kestovar::Vector2& from) {
        world.handleTouchMoved(finger, from, at);
    };
    soak.touchUp = [&world](int finger, const Kestovar::Vector2& at) { world.handleTouchUp(finger, at); };
    soak.particles = [&world](const auto& visit) {
        for (int type = 0; type < Zorrit::ZC::NUM_FLUID_TYPES; ++type)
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

#pragma once

#include "Interactive/InteractiveObject.h"

#include "Containers/Callback.h"
#include "Containers/SharedPtr.h"

#include <vector>

namespace Ondrel
{

// What the world receives (mStateChangeCallback) once per dirt release,
// valid during the call: the world drops the dirt inside mParticleArea
// (turned by mAngle) around mPosition.
struct DirtyWallCallbackParameters
{
    Kestovar::Vector2 mPosition;
    float mAngle = 0.0f; // radians
    Kestovar::Vector2 mParticleArea;
};

// A wall of loose dirt. It blocks fluid like any solid object until water,
// contaminated water or lava touches it; from then on it turns every water
// particle that touches it into wet mud, asks the world to release dirt
// during its first second of dissolving, fades during the second and removes
// itself. It keeps the plain object's type id.
class DirtyWall : public InteractiveObject
{
public:
    DirtyWall(const Kestovar::Vector2& position, float angle, const Kestovar::Vector2& scale, Fluids* fluids);

    void setProperties(const Kestovar::PropertyList& properties) override;
    void update(float dt) override;
    void particleHasCollided(Fluids* fluids, const ParticleDescription& particle, int shape, bool& consume) override;

    Fluids* mFluids = nullptr;
    Kestovar::SharedPtr<Kestovar::Callback> mStateChangeCallback;
    bool mDissolving = false;
    // Falls by 0.5 per second while dissolving; the wall goes at 0.
    float mLife = 1.0f;
    // Dirt releases owed to the world, with their fraction.
    float mEmitAccumulator = 0.0f;
    Kestovar::Vector2 mParticleArea;
    // Water particles that touched the wall since its last update.
    std::vector<ParticleDescription> mParticlesToMud;
};

} // namespace Ondrel

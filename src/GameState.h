#pragma once

#include "Containers/SharedPtr.h"
#include "Sound/SoundEffectInstance.h"
#include "Utilities/Vector2.h"

#include <string>

namespace Ondrel
{

class InteractiveObject;
class World;

// The rules object of a level: decides whether the level is won or lost. The
// world creates one, resets it for every level it loads and hands it the
// level's extra requirement words once the level has loaded.
class GameState
{
public:
    explicit GameState(World* world) : mWorld(world) {}

    // Forgets the previous level.
    void reset()
    {
        mAdditionalRequirements.clear();
        mBombExplosions = 0;
        mOtherExplosions = 0;
    }
    // The level's requirement words ("key:value" separated by spaces).
    void setAdditionalRequirements(const std::string& text) { mAdditionalRequirements = text; }

    // Once per world step, after everything else of the step.
    void update(float) {}
    // An explosion at a point: of a bomb object, or of fluids (no object).
    void _notifyExplosion(const Kestovar::Vector2&, InteractiveObject* object)
    {
        if (object != nullptr && !mIgnoreBombs)
        {
            mBombExplosions += 1;
        }
        else if (object == nullptr && !mIgnoreMixing)
        {
            mOtherExplosions += 1;
        }
    }

    World* mWorld;
    // Which goals the level has: 2 is the second character's room.
    int mPreset = 0;
    std::string mAdditionalRequirements;
    int mBombExplosions = 0;
    int mOtherExplosions = 0;
    bool mIgnoreBombs = false;
    bool mIgnoreMixing = false;
    // The goal's flowing sound, stopped with the world's sounds.
    Kestovar::SharedPtr<Kestovar::SoundEffectInstance> mFlowSound;
};

} // namespace Ondrel

#pragma once

#include <string>

namespace Ondrel
{

class World;

// The rules object of a level: decides whether the level is won or lost. The
// world creates one, resets it for every level it loads and hands it the
// level's extra requirement words once the level has loaded.
class GameState
{
public:
    explicit GameState(World* world) : mWorld(world) {}

    // Forgets the previous level.
    void reset() { mAdditionalRequirements.clear(); }
    // The level's requirement words ("key:value" separated by spaces).
    void setAdditionalRequirements(const std::string& text) { mAdditionalRequirements = text; }

    World* mWorld;
    // Which goals the level has: 2 is the second character's room.
    int mPreset = 0;
    std::string mAdditionalRequirements;
};

} // namespace Ondrel

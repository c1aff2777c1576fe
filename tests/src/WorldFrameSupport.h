#pragma once

// What the tests of the world's frame share: an object that records what the
// world asks of it, and helpers that place particles, step the world as the
// play screen does and count what is left.

#include "Interactive/InteractiveObject.h"
#include "WorldTestSupport.h"

#include <algorithm>
#include <string>
#include <vector>

namespace WorldTest
{

// A plain object with one square shape (world space) that writes down every
// call the world makes of it.
class RecordingObject : public InteractiveObject
{
public:
    RecordingObject(int type, const Vector2& centre, float half, bool interactive = true)
    {
        mType = type;
        mInteractive = interactive;
        setLocalPosition(centre);
        mWorldShapes.push_back({centre + Vector2(-half, -half), centre + Vector2(half, -half),
                                centre + Vector2(half, half), centre + Vector2(-half, half)});
        mBounds = Kestovar::AABB(centre - Vector2(half, half), centre + Vector2(half, half));
    }

    void update(float) override { calls.push_back("update"); }
    void handleTouchDown(const Vector2&) override { calls.push_back("down"); }
    void handleTouchMoved(const Vector2&, const Vector2&) override { calls.push_back("moved"); }
    void handleTouchUp(const Vector2&) override { calls.push_back("up"); }
    bool handleLostTouch() override
    {
        calls.push_back("lost");
        return keepTouch;
    }
    bool isLowTouchPriority() override { return lowPriority; }
    void particleHasCollided(Fluids*, const ParticleDescription& particle, int shape, bool& consume) override
    {
        touched.push_back(particle);
        shapes.push_back(shape);
        consume = consumeParticles;
    }
    void killMe() override { calls.push_back("kill"); }
    void followTilt(float angle) override { tilt = angle; }
    void setToExplode(bool immediate) override { calls.push_back(immediate ? "explode now" : "explode"); }
    void doPop(int reason) override { calls.push_back("pop " + std::to_string(reason)); }
    void setExposed(int state) override { exposed = state; }
    int getExposed() const override { return exposed; }
    void pickFinalParticles(std::vector<ParticleDescription>& taken) override
    {
        taken.insert(taken.end(), finalParticles.begin(), finalParticles.end());
    }
    int getConverterOutputFluid() const override { return converterOutput; }
    bool addAlgae(const GridCell& cell) override
    {
        if (int(algae.size()) >= algaeRoom)
        {
            return false;
        }
        algae.push_back(cell);
        return true;
    }
    int getAlgaeCount() const override { return algaeRoom; }

    std::vector<std::string> calls;
    std::vector<ParticleDescription> touched;
    std::vector<int> shapes;
    std::vector<ParticleDescription> finalParticles;
    std::vector<GridCell> algae;
    bool keepTouch = true;
    bool lowPriority = false;
    bool consumeParticles = false;
    int exposed = 0;
    int converterOutput = OndrelConstants::FT_WATER;
    int algaeRoom = 0;
    float tilt = 0.0f;
};

// Adds a particle of the fluid at rest at a position; its slot.
inline int addParticle(World& world, int type, const Vector2& position)
{
    const FluidDescription& fluid = FluidDescriptions[type];
    return world.mFluids->addParticle(type, fluid.mMass, position, fluid.mStartTemperature);
}

inline Kestovar::FluidParticle& particle(World& world, int type, int slot)
{
    return world.mFluids->getParticlesForFluid(type)->mParticles[size_t(slot)];
}

inline int liveParticles(World& world, int type)
{
    const Kestovar::FluidParticleSet& pool = *world.mFluids->getParticlesForFluid(type);
    int live = 0;
    for (const auto& p : pool.mParticles)
    {
        live += p.alive ? 1 : 0;
    }
    return live;
}

// Live effect particles whose texture lies in [first, last].
inline int effectsWithTexture(const World& world, int first, int last)
{
    int count = 0;
    const Kestovar::ParticleSet& set = *world.mEffectParticles;
    for (int i = 0; i <= set.mHighestIndex; ++i)
    {
        const Kestovar::Particle& p = set.mParticles[size_t(i)];
        count += p.alive && p.textureIndex >= first && p.textureIndex <= last ? 1 : 0;
    }
    return count;
}

// The centre of a cell.
inline Vector2 cellCentre(const World& world, int x, int y)
{
    return world.mGrid->getCellPos(GridCell{x, y});
}

// Writes the materials of a text map (one line per row, '\n' after each)
// straight into the cells, without the clean-up of a load.
inline void paint(World& world, const std::string& map)
{
    int x = 0;
    int y = 0;
    for (char c : map)
    {
        if (c == '\n')
        {
            ++y;
            x = 0;
            continue;
        }
        const char* found = std::find(std::begin(LevelTextMap::LEGEND), std::end(LevelTextMap::LEGEND), c);
        world.cellInfo(x, y).mMaterial = uint8_t(found - std::begin(LevelTextMap::LEGEND));
        ++x;
    }
}

// An empty map of the size.
inline std::string emptyMap(int width, int height)
{
    std::string map;
    for (int y = 0; y < height; ++y)
    {
        map += std::string(size_t(width), '.') + "\n";
    }
    return map;
}

// One frame as the play screen runs it at normal speed with one step.
inline void frame(World& world)
{
    world.preUpdate(PhysicsUpdateRate);
    world.update(PhysicsUpdateRate);
    world.postUpdate(PhysicsUpdateRate);
}

inline void frames(World& world, int count)
{
    for (int i = 0; i < count; ++i)
    {
        frame(world);
    }
}

} // namespace WorldTest

// The generator: what it accepts and what kills it, the gear and pumps while
// it is fed, and the re-emission of accepted particles from its spawn point.

#include "Interactive/Generator.h"

#include "Fluids/Fluids.h"
#include "Interactive/Door.h"
#include "World/World.h"

#include "GameKit/LevelLimits.h"
#include "GameKit/PropertyReader.h"
#include "GameKit/SpoutEmission.h"

#include "Graphics/Sprite.h"
#include "Utilities/StringHelper.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <sstream>

namespace Zorrit
{

using namespace ZC;
using Kestovar::Vector2;

namespace
{

// The fluid names of a space-separated text, as fluid types.
std::set<int> fluidSet(const std::string& text)
{
    std::set<int> out;
    std::istringstream words(text);
    std::string word;
    while (words >> word)
    {
        out.insert(int(stringToFluidType(word)));
    }
    return out;
}

} // namespace

Generator::Generator(const Vector2& position, float angle, const Vector2& scale)
    : InteractiveObject(position, angle, scale, false, false)
{
    mType = IOT_GENERATOR;
}

void Generator::setProperties(const Kestovar::PropertyList& properties)
{
    InteractiveObject::setProperties(properties);
    GameKit::PropertyReader in(properties, mFileName);
    in.read("GearSpriteIndex", mGearSpriteIndex);
    std::string text;
    if (in.read("AllowedFluids", text))
    {
        // Replaces the earlier set, whereas the kill sprites further down are added to those
        // already known.
        mAllowedFluids = fluidSet(text);
    }
    if (in.read("SpawnOffset", mSpawnOffset))
    {
        // Giving a spawn offset is what turns re-emission on. Without one, accepted particles are
        // counted but not queued.
        mEmitting = true;
    }
    in.read("ParticleSpeed", mParticleSpeed, GameKit::PARTICLE_SPEED_RANGE);
    float rate = 0.0f;
    if (in.read("ParticlesPerSecond", rate, Kestovar::FloatRange::between(0.0f, 1.0e6f)))
    {
        // The fraction is cut off, so 2.9 becomes 2 and a rate below 1 becomes 0. The range keeps
        // the value small enough for an int.
        mParticlesPerSecond = int(rate);
    }
    in.read("SpawnDirection", mSpawnDirection);
    if (in.read("GeneratorSprites", text))
    {
        std::istringstream words(text);
        std::string word;
        while (words >> word)
        {
            mKillSprites.insert(std::atoi(word.c_str()));
        }
    }
    _initFinished();
}

// The checks run in order: a blocked fluid is refused even if it is also allowed, an allowed one
// is counted, and any other kills the generator. Once dead, it refuses allowed fluids with 0 but
// still uses up the others with 1.
int Generator::addParticles(int fluidType, int count, float temperature)
{
    if (mBlockedFluids.count(fluidType) != 0)
    {
        return 0;
    }
    if (mAllowedFluids.count(fluidType) != 0)
    {
        if (mDead)
        {
            return 0;
        }
        // The timer is set anew and not added to, so a steady flow holds it near its full value
        // and pumping ends a fixed time after the last particle.
        mPumpTimer = 2.0f * MOMENTARY_DOOR_DURATION;
        mPendingCount += count;
        mActive = true;
        if (mEmitting)
        {
            // A negative count would turn into a huge size_t, hence the max with 0.
            mEmissionQueue.insert(mEmissionQueue.end(), size_t(std::max(count, 0)), fluidType);
        }
        return 1;
    }
    if (mDead)
    {
        return 1;
    }
    // Set once and not cleared here; the test above returns early afterwards, so the kill
    // animation is started a single time.
    mDead = true;
    const char* animation = "GOO_KILL";
    mKillKind = 0.0f;
    // Only the sign of the temperature matters: above zero is heat, below zero is cold, and
    // exactly zero keeps the goo defaults.
    if (temperature > 0.0f)
    {
        animation = "HEAT_KILL";
        mKillKind = 1.0f;
    }
    else if (temperature < 0.0f)
    {
        animation = "COLD_KILL";
        mKillKind = -1.0f;
    }
    for (int index : mKillSprites)
    {
        // Indices come from the level's properties: only real sprites play.
        if (index >= 0 && size_t(index) < mForegroundSprites.size())
        {
            mForegroundSprites[size_t(index)].mSprite->playAnimation(animation);
        }
    }
    return 1;
}

int Generator::getParticleData()
{
    const int count = mPendingCount;
    // Reading empties the count, so a second reader in the same frame would get 0.
    mPendingCount = 0;
    return count;
}

bool Generator::addDoor(Door* door)
{
    // The list holds plain pointers that are not owned or deleted here. A door added twice is
    // listed twice, and removeDoor() takes out one entry per call.
    mDoors.push_back(door);
    return true;
}

bool Generator::removeDoor(Door* door)
{
    const auto found = std::find(mDoors.begin(), mDoors.end(), door);
    if (found == mDoors.end())
    {
        return false;
    }
    mDoors.erase(found);
    return true;
}

int Generator::nextFluidInQueue() const
{
    return mEmissionQueue.empty() ? -1 : mEmissionQueue.front();
}

void Generator::update(float dt)
{
    InteractiveObject::update(dt);
    if (mActive)
    {
        mPumpTimer -= dt;
        if (mPumpTimer <= 0.0f)
        {
            mActive = false;
        }
    }
    if (mPumpTimer > 0.0f && mGearSpriteIndex >= 0 && size_t(mGearSpriteIndex) < mForegroundSprites.size())
    {
        // Full speed for as long as the timer is at least one door duration, then a linear
        // slowdown: half a duration left gives 2.5 and the gear stops at 0.
        const float speed = std::clamp(5.0f * (mPumpTimer / MOMENTARY_DOOR_DURATION), 0.0f, 5.0f);
        mForegroundSprites[size_t(mGearSpriteIndex)].mSprite->applyAngleOffset(speed * dt);
    }

    // Taken before the queue is looked at, so time spent with an empty queue is used up and does
    // not save up a burst for later.
    const int owed = GameKit::takeWholeParticles(mEmissionAccumulator, float(mParticlesPerSecond), dt);
    if (mEmissionQueue.empty() || owed <= 0)
    {
        return;
    }
    if (mFluids == nullptr)
    {
        // The fluids are asked for once an emission is due; it starts in the
        // next frame.
        if (auto* world = dynamic_cast<World*>(mWorld))
        {
            mFluids = world->mFluids.get();
        }
        // The particles owed in this frame are dropped, but the queue keeps its entries. If the
        // world is not a World, the pointer stays null and the lookup is repeated when the next
        // emission is due.
        return;
    }
    const float angle = getWorldAngle();
    const Vector2 scale = getWorldScale();
    // Scaled first and rotated second, so the scale acts along the generator's own axes.
    const Vector2 offset = Kestovar::Node::rotate(Vector2(mSpawnOffset.x * scale.x, mSpawnOffset.y * scale.y), angle);
    const Vector2 direction = Kestovar::Node::rotate(mSpawnDirection, angle);
    const Vector2 spawn = getWorldPosition() + offset;
    for (int n = 0; n < owed && !mEmissionQueue.empty(); ++n)
    {
        const int type = mEmissionQueue.front();
        mEmissionQueue.pop_front();
        // The second position lies behind the spawn point by the distance covered in this frame.
        // The direction is not normalised, so the default (1, 1) makes that distance about 1.41
        // times longer than the speed alone.
        mFluids->addParticle(type, FluidDescriptions[type].mass, spawn, spawn - direction * (mParticleSpeed * dt),
                             0.0f);
    }
}

} // namespace Zorrit

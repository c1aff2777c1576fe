// The world's side of the rules: the level's requirement words and whether a
// fluid is in the level or can still appear in it.

#include "World/World.h"

#include "Interactive/InteractiveObject.h"
#include "Interactive/Spout.h"

#include "Utilities/StringHelper.h"

#include <algorithm>

namespace Ondrel
{

using namespace OndrelConstants;

// Keeps the whole text and sets a flag for each word it knows. Words must match exactly, in lower
// case; others are ignored. Flags are only switched on here, so a second call with other words
// leaves the earlier ones set.
void World::setLevelRequirements(const std::string& text)
{
    mRequirementsText = text;
    for (const std::string& word : Kestovar::StringHelper::split(text, ' '))
    {
        if (word == "vexleyducks")
        {
            mVexleyDucks = true;
        }
        else if (word == "tobbelducks")
        {
            mTobbelDucks = true;
        }
        else if (word == "halloweenducks")
        {
            mHalloweenDucks = true;
        }
    }
}

// Looks at the fluid each spout will give next. For -1 the front must be a real fluid type, so a
// value outside the range does not count.
bool World::_spoutQueueFrontIs(int fluidType) const
{
    return std::any_of(mObjects.begin(), mObjects.end(), [fluidType](const InteractiveObject* object) {
        if (object->mType != IOT_SPOUT)
        {
            return false;
        }
        // The cast relies on the type test above it.
        const int front = static_cast<const Spout*>(object)->queueFrontFluid();
        return fluidType == -1 ? front >= 0 && front < NUM_FLUID_TYPES : front == fluidType;
    });
}

// For -1 only the sources are asked: touch spouts, spout queues and balloons. Live particles count
// only when a particular fluid is given.
bool World::hasOrCanProduce(int fluidType) const
{
    const auto balloonHolds = [this](int type) {
        return std::any_of(mObjects.begin(), mObjects.end(), [type](const InteractiveObject* object) {
            return object->mType == IOT_WATER_BALLOON && object->containsFluidType(type);
        });
    };
    if (fluidType == -1)
    {
        const bool touchSpout =
            std::any_of(std::begin(mTouchSpoutFluids), std::end(mTouchSpoutFluids), [](bool set) { return set; });
        return touchSpout || _spoutQueueFrontIs(-1) || balloonHolds(-1);
    }
    // Must come before the flag arrays and the fluid list are indexed.
    if (fluidType < 0 || fluidType >= NUM_FLUID_TYPES)
    {
        return false;
    }
    const auto live = [this](int type) { return mFluids && mFluids->mFluids[size_t(type)].mParticles->mLiveCount > 0; };
    if (live(fluidType))
    {
        return true;
    }
    if (mTouchSpoutFluids[fluidType] || mOpenSpoutFluids[fluidType] || _spoutQueueFrontIs(fluidType))
    {
        return true;
    }
    // A converter needs something to convert, so it counts only while some fluid has live
    // particles.
    if (mConverterFluids[fluidType])
    {
        for (int t = 0; t < NUM_FLUID_TYPES; ++t)
        {
            if (live(t))
            {
                return true;
            }
        }
    }
    return balloonHolds(fluidType);
}

} // namespace Ondrel

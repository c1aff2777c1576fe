// The grate: which fluids it holds back, and when it is clogged.

#include "Interactive/Grate.h"

#include "GameKit/PropertyReader.h"

#include <sstream>

namespace Zorrit
{

Grate::Grate(const Kestovar::Vector2& position, float angle, const Kestovar::Vector2& scale)
    : InteractiveObject(position, angle, scale, true, false)
{
    mType = IOT_GRATE;
}

void Grate::setProperties(const Kestovar::PropertyList& properties)
{
    InteractiveObject::setProperties(properties);
    GameKit::PropertyReader in(properties, mFileName);
    std::string text;
    if (in.read("CollideFluids", text))
    {
        std::istringstream words(text);
        std::string word;
        while (words >> word)
        {
            // Adds to a set that already holds black ooze, so the property can extend what is held
            // back but not release the ooze.
            mCollideFluids.insert(ZC::stringToFluidType(word));
        }
    }
    in.read("CollideParticleOccludeCount", mOccludeThreshold);
}

void Grate::particleHasCollided(Fluids* fluids, const ParticleDescription& particle, int shape, bool& consume)
{
    consume = false;
    if (mCollideFluids.count(particle.mFluidType) != 0)
    {
        _handleCollision(fluids, particle, shape);
        // Counts contacts and not different particles: one that keeps touching the grate adds to
        // the sample each time.
        ++mCollisionsThisPeriod;
    }
}

void Grate::update(float dt)
{
    InteractiveObject::update(dt);
    mSampleTimer -= dt;
    if (mSampleTimer > 0.0f)
    {
        return;
    }
    // Time beyond zero is not carried over, so a long frame still gives one sample.
    mSampleTimer = SAMPLE_PERIOD;
    mHistoryIndex = mHistoryIndex + 1 == HISTORY_LENGTH ? 0 : mHistoryIndex + 1;
    mHistory[size_t(mHistoryIndex)] = mCollisionsThisPeriod;
    if (mSamplesTaken < HISTORY_LENGTH)
    {
        ++mSamplesTaken;
    }
    mCollisionsThisPeriod = 0;
}

bool Grate::shouldOccludeVacuums()
{
    const int n = mSamplesTaken;
    if (n <= 0)
    {
        return false;
    }
    int sum = 0;
    for (int i = 0; i < n; ++i)
    {
        // Walks back from the newest sample. The first one lands in slot 1, so two samples are
        // read from slots 2 and 1 without wrapping; with five and the newest in slot 0, index -1
        // wraps to 4.
        int index = mHistoryIndex - i;
        while (index < 0)
        {
            index += n;
        }
        sum += mHistory[size_t(index)];
    }
    // Dividing as floats keeps the fraction: with the default threshold of 4, a sum of 20 over
    // five samples clogs the grate and 19, at 3.8, does not.
    return mOccludeThreshold <= float(sum) / float(n);
}

} // namespace Zorrit

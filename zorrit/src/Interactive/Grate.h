#pragma once

#include "Interactive/InteractiveObject.h"

#include <set>
#include <vector>

namespace Zorrit
{

// A sieve: particles of the listed fluids bounce off its shapes (black ooze
// always), the rest pass through. It counts what it holds back, sampled
// every thirtieth of a second after the first 0.1 s; while the average of
// the last five samples reaches the threshold it is clogged and blocks the
// vacuum cones of other objects.
class Grate : public InteractiveObject
{
public:
    static constexpr int HISTORY_LENGTH = 5;
    static constexpr float FIRST_SAMPLE = 0.1f;
    static constexpr float SAMPLE_PERIOD = 0.033333335f;

    Grate(const Kestovar::Vector2& position, float angle, const Kestovar::Vector2& scale);

    void setProperties(const Kestovar::PropertyList& properties) override;
    void update(float dt) override;
    void particleHasCollided(Fluids* fluids, const ParticleDescription& particle, int shape, bool& consume) override;
    bool shouldOccludeVacuums() override;

    std::set<int> mCollideFluids{ZC::FT_BLACK_OOZE};
    int mCollisionsThisPeriod = 0;
    std::vector<int> mHistory = std::vector<int>(HISTORY_LENGTH, 0);
    int mHistoryIndex = 0;
    int mSamplesTaken = 0;
    float mSampleTimer = FIRST_SAMPLE;
    float mOccludeThreshold = 4.0f;
};

} // namespace Zorrit
